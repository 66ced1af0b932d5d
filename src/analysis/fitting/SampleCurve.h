#pragma once
// A sample's chart as numbers: the histogram of its values and the fitted
// curves scaled to it. The desktop chart, the figure files and the R and
// Python front ends all draw from these, so they show the same picture.
#include <span>
#include <vector>

#include "core/Records.h"

namespace quillon {

// The histogram of values: sqrt(n) bins (at least one) from the smallest to
// the largest value, as model selection counts them.
TSampleHistogram SampleHistogram(std::span<const float> values);

// Where the curves' evenly spread positions end: at the largest value, or
// one step short of it (the desktop chart's grid).
enum class TCurveGrid { ToLargest, StepShortOfLargest };

// The histogram and, at Points positions from the smallest value, every
// component's weighted density and their sum, scaled to expected counts per
// bin. Empty for a model without a histogram or for fewer than 2 points.
struct TSampleCurve {
  std::vector<double> BinCentres, Counts;
  double BinWidth = 0;
  std::vector<double> X;
  std::vector<std::vector<double>> Components;  // one per component, ascending mean
  std::vector<double> Mixture;
};
TSampleCurve SampleCurve(const TFitResult& model, int points = 400, TCurveGrid grid = TCurveGrid::ToLargest);

}  // namespace quillon
