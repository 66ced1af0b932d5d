#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "MixtureFitTesting.h"
#include "fitting/SampleCurve.h"

namespace quillon {
namespace {

TFitResult TwoGroups(const TTab1d& values) {
  TFitResult model;
  model.Kcomp = 2;
  model.alpha = {0.5f, 0.5f};
  model.mi = {2.0f, 6.0f};
  model.sigma = {0.5f, 1.0f};
  model.Histogram = SampleHistogram(values);
  return model;
}

TEST(SampleHistogram, ValuesInAnyOrderGiveTheHistogramOfTheSortedOnes) {
  TTab1d values = quillon::testing::MixtureSample(3, 500, {{0.5, 2.0, 0.5}, {0.5, 6.0, 1.0}});
  std::sort(values.begin(), values.end());
  const TSampleHistogram sorted = SampleHistogram(values);
  std::reverse(values.begin(), values.end());
  const TSampleHistogram reversed = SampleHistogram(values);
  EXPECT_EQ(reversed.Counts, sorted.Counts);
  EXPECT_EQ(reversed.Centres, sorted.Centres);
  EXPECT_EQ(sorted.Centres.size(), 22u);  // round(sqrt(500))
  // Every value but the largest (on the last edge) is counted.
  EXPECT_EQ(std::accumulate(sorted.Counts.begin(), sorted.Counts.end(), 0.0), 499.0);
  EXPECT_EQ(SampleHistogram({}).Values, 0);
}

TEST(SampleCurve, TheGridEndsAtTheLargestValueOrOneStepShort) {
  const TTab1d values = quillon::testing::MixtureSample(5, 400, {{0.5, 2.0, 0.5}, {0.5, 6.0, 1.0}});
  const TFitResult model = TwoGroups(values);
  const float lo = model.Histogram.Smallest, hi = model.Histogram.Largest;
  for (const auto& [grid, last] : {std::pair{TCurveGrid::ToLargest, hi},
                                   std::pair{TCurveGrid::StepShortOfLargest, hi - (hi - lo) / 100}}) {
    const TSampleCurve curve = SampleCurve(model, 100, grid);
    ASSERT_EQ(curve.X.size(), 100u);
    EXPECT_EQ(curve.X.front(), lo);
    EXPECT_NEAR(curve.X.back(), last, 1e-5 * hi);
    ASSERT_EQ(curve.Components.size(), 2u);
    for (std::size_t j : {0u, 50u, 99u})
      EXPECT_NEAR(curve.Mixture[j], curve.Components[0][j] + curve.Components[1][j],
                  1e-9 * (1 + curve.Mixture[j]));
    EXPECT_EQ(curve.Counts, model.Histogram.Counts);
  }
}

TEST(SampleCurve, AModelWithoutHistogramOrTooFewPointsGivesNone) {
  TFitResult empty = TwoGroups({});
  EXPECT_TRUE(SampleCurve(empty).X.empty());
  EXPECT_TRUE(SampleCurve(TwoGroups({1.0f, 2.0f, 3.0f}), 1).X.empty());
}

}  // namespace
}  // namespace quillon
