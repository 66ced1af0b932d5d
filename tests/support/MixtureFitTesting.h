#pragma once
// Samples and fit runs for the tests of the EM fit.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "fitting/MixtureEM.h"

namespace quillon::testing {

struct TGeneratingComponent {
  double weight, mean, deviation;
};

// n values of a Gaussian mixture, ascending. Box-Muller on the project's
// engine and UniformDraw, so the sample depends on the seed only.
inline TTab1d MixtureSample(std::uint64_t seed, int n,
                            std::initializer_list<TGeneratingComponent> components) {
  TRandomEngine engine(seed);
  TTab1d x;
  x.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    double pick = UniformDraw(engine);
    const TGeneratingComponent* chosen = components.begin();
    for (const auto& c : components) {
      chosen = &c;
      if (pick < c.weight) break;
      pick -= c.weight;
    }
    const double u1 = 1.0 - UniformDraw(engine);  // (0, 1]: the logarithm stays finite
    const double u2 = UniformDraw(engine);
    const double normal = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.141592653589793 * u2);
    x.push_back(static_cast<float>(chosen->mean + chosen->deviation * normal));
  }
  std::sort(x.begin(), x.end());
  return x;
}

struct TFitSettings {
  int K = 2;
  bool isRand = false;
  bool isZero = false;
  float prec = 1e-5f;
  int maxIter = 1000;
  std::uint64_t seed = 1;  // of the random start
};

// One finished (or aborted) fit: the task and its decompositions table.
struct TFitRun {
  TSingleFitResults task;
  TGridTable table;
};

using TFitFunction = TFitOutcome (*)(const TFitDataSet&, const TSingleFitResults&, TRandomEngine&,
                                     const std::atomic<bool>&);

inline TFitRun RunFit(TFitFunction fit, const TTab1d& x, const TFitSettings& s, bool abortSet = false,
                      char separator = '.') {
  TFitDataSet data(1);
  data[0].Data = x;
  data[0].NRow = static_cast<std::int32_t>(x.size());
  TFitRun run;
  run.task.SampleLab = "Sample";
  run.task.Ncomp = s.K;
  run.task.NRow = data[0].NRow;
  run.task.IsRand = s.isRand;
  run.task.IsZero = s.isZero;
  run.task.EMPrec = s.prec;
  run.task.EMMaxIter = s.maxIter;
  TRandomEngine rng(s.seed);
  const std::atomic<bool> abort{abortSet};
  RecordFitOutcome(run.task, fit(data, run.task, rng, abort));
  run.table = DecompositionsTableOf({run.task}, separator);
  return run;
}

}  // namespace quillon::testing
