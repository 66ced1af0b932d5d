#pragma once
// Chosen models for the chart tests: a two-group sample with its mixture.
#include <string>

#include "MixtureFitTesting.h"
#include "core/Records.h"
#include "fitting/SampleCurve.h"

namespace quillon::testing {

// n values around 2 and 6 with the two-component model that fits them and
// the given intersection positions (component i to i + 1, alternately).
inline TFitResult TwoGroupResult(int n, std::initializer_list<float> intersections = {4.0f},
                                 float noise = 4.0f) {
  TFitResult r;
  r.SampleName = "Sample A";
  r.Histogram = SampleHistogram(MixtureSample(7, n, {{0.5, 2.0, 0.5}, {0.5, 6.0, 1.0}}));
  r.Nrow = n;
  r.Kcomp = 2;
  r.alpha = {0.5f, 0.5f};
  r.mi = {2.0f, 6.0f};
  r.sigma = {0.5f, 1.0f};
  r.Noise = noise;
  int row = 0;
  for (float x : intersections) {
    r.IStab[row] = {x, static_cast<float>(row % 2), static_cast<float>((row + 1) % 2)};
    ++row;
  }
  r.ISct = row;
  return r;
}

}  // namespace quillon::testing
