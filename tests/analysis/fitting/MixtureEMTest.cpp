#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "CellGridTesting.h"
#include "MixtureFitTesting.h"
#include "core/NumberText.h"
#include "core/SortStats.h"
#include "fitting/MixtureEM.h"
#include "fitting/MixtureEMSteps.h"

using namespace quillon;
using namespace quillon::testing;

namespace {

// Values at bin centres of [0, 10) in ten unit bins, with the given counts;
// the first value is 0 (counted in bin 0) and a last value 10 sits on the
// last edge, where it is not counted. So n = sum(counts) + 1.
TTab1d ValuesWithBinCounts(const std::vector<int>& counts) {
  TTab1d x{0.0f};
  for (std::size_t b = 0; b < counts.size(); ++b)
    for (int k = (b == 0 ? 1 : 0); k < counts[b]; ++k) x.push_back(static_cast<float>(b) + 0.5f);
  x.push_back(static_cast<float>(counts.size()));
  return x;
}

}  // namespace

TEST(MixtureHistogram, BinCountIsNearestSquareRoot) {
  const struct { int n, bins; } cases[] = {{0, 0}, {1, 1}, {2, 1}, {6, 2}, {7, 3}, {100, 10}, {12625, 112}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(HistogramBinCount(c.n), c.bins);
  }
}

TEST(MixtureHistogram, CountsCentresAndEdges) {
  TTab2d H;
  // Width 2: edges 2 and 4; the maximum 4 lies on the last edge and is left out.
  DataHistogram(TTab1d{0, 1, 2, 3, 4}, H, 2);
  EXPECT_EQ(H[0], (std::vector<long double>{1, 3}));
  EXPECT_EQ(H[1], (std::vector<long double>{2, 2}));

  // Equal values: width 0, every count 0, every centre the value.
  DataHistogram(TTab1d{5, 5, 5}, H, 2);
  EXPECT_EQ(H[0], (std::vector<long double>{5, 5}));
  EXPECT_EQ(H[1], (std::vector<long double>{0, 0}));
}

TEST(MixtureDensitiesTest, WeightedDensitiesAndTheirSum) {
  const float alpha[] = {0.25f, 0.75f}, mi[] = {0.0f, 2.0f}, sigma[] = {1.0f, 0.5f};
  TTab2d D;
  MixtureDensities(TTab1d{0.0f, 2.0f}, 2, alpha, mi, sigma, D);
  ASSERT_EQ(D.size(), 3u);
  // Closed form: weight / (sigma sqrt(2 pi)) exp(-(x - mean)^2 / (2 sigma^2)),
  // to single-float accuracy of the factors.
  const auto density = [](double w, double m, double s, double x) {
    return w / (s * std::sqrt(2 * std::numbers::pi)) * std::exp(-(x - m) * (x - m) / (2 * s * s));
  };
  for (int i = 0; i < 2; ++i) {
    const double x = 2.0 * i;
    EXPECT_NEAR(D[0][i], density(0.25, 0, 1, x), 1e-7 * density(0.25, 0, 1, x));
    EXPECT_NEAR(D[1][i], density(0.75, 2, 0.5, x), 1e-7 * density(0.75, 2, 0.5, x));
    EXPECT_EQ(D[2][i], D[0][i] + D[1][i]);
  }
}

TEST(MixtureStart, DataBasedStartTakesPeaksHighestFirstAndWraps) {
  // N = 100, ten bins of width 1: peaks of 20 at bin 3 and 30 at bin 7; the
  // other interior bins are no strict maxima.
  const TTab1d x = ValuesWithBinCounts({5, 5, 5, 20, 5, 5, 5, 30, 5, 14});
  ASSERT_EQ(x.size(), 100u);
  const struct {
    int K;
    std::vector<float> means, weights;
  } cases[] = {
      {1, {7.5f}, {1.0f}},
      {3, {7.5f, 3.5f, 7.5f}, {30.0f / 80, 20.0f / 80, 30.0f / 80}},
      {5, {7.5f, 3.5f, 7.5f, 3.5f, 7.5f}, {30.0f / 130, 20.0f / 130, 30.0f / 130, 20.0f / 130, 30.0f / 130}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.K);
    const TMixture m = InitialMixtureFromData(x, c.K);
    EXPECT_EQ(m.mi, c.means);
    EXPECT_EQ(m.sigma, TTab1d(static_cast<std::size_t>(c.K), 1.0f));
    for (int j = 0; j < c.K; ++j) EXPECT_FLOAT_EQ(m.alpha[j], c.weights[j]);
  }
}

TEST(MixtureStart, DataBasedStartTieAndPeaklessOrders) {
  const struct {
    const char* name;
    std::vector<int> counts;
    std::vector<float> means;  // of K = 3
  } cases[] = {
      // Equal peaks: the higher bin comes first.
      {"equal peaks", {5, 20, 5, 5, 20, 5, 5, 5, 5, 24}, {4.5f, 1.5f, 4.5f}},
      // No interior strict maximum: every bin by count, highest first, equal
      // counts lower bin first.
      {"monotone", {1, 2, 4, 6, 8, 10, 13, 16, 19, 20}, {9.5f, 8.5f, 7.5f}},
      {"flat", {10, 10, 10, 10, 10, 10, 10, 10, 10, 9}, {0.5f, 1.5f, 2.5f}},
      {"plateau", {11, 30, 30, 4, 4, 4, 4, 4, 4, 4}, {1.5f, 2.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TTab1d x = ValuesWithBinCounts(c.counts);
    ASSERT_EQ(x.size(), 100u);  // ten bins
    EXPECT_EQ(InitialMixtureFromData(x, 3).mi, c.means);
  }
}

TEST(MixtureStart, RandomStartDrawsWeightMeanDeviationPerComponent) {
  const TTab1d x{-1.0f, 0.5f, 3.0f};
  TRandomEngine rng(42), expected(42);
  const int K = 4;
  const TMixture m = InitialMixtureRandom(x, K, rng);
  double sum = 0;
  std::vector<double> u1(K);
  for (int j = 0; j < K; ++j) {
    u1[j] = static_cast<float>(UniformDraw(expected));
    const double u2 = UniformDraw(expected), u3 = UniformDraw(expected);
    sum += u1[j];
    EXPECT_EQ(m.mi[j], static_cast<float>(u2 * 4.0 - 1.0));
    EXPECT_EQ(m.sigma[j], static_cast<float>(u3 * 2.0 + 0.2));
    EXPECT_GE(m.mi[j], -1.0f);
    EXPECT_LT(m.mi[j], 3.0f);
    EXPECT_GE(m.sigma[j], 0.2f);
    EXPECT_LT(m.sigma[j], 2.2f);
  }
  for (int j = 0; j < K; ++j) EXPECT_FLOAT_EQ(m.alpha[j], static_cast<float>(u1[j] / sum));
  EXPECT_EQ(rng(), expected());  // exactly three draws per component
}

TEST(MixtureEMSteps, StopTestInPercentNeverOnFirstIteration) {
  const struct {
    long double previous, current;
    float prec;
    bool stops;
  } cases[] = {
      {-1000.0L, -999.9999999L, 1e-5f, true},  // 1e-8 percent
      {-1000.0L, -999.99L, 1e-5f, false},      // 1e-3 percent
      {-1000.0L, -1000.0L, 1e-5f, true},
      {-1000.0L, -1000.0L, 0.0f, false},  // EMPrec 0 never stops
      {0.0L, 0.0L, 1e-5f, false},         // first iteration
      {0.0L, -5.0L, 1.0f, false},
      {20.0L, 20.0000001L, 1e-5f, true},  // positive log-likelihoods too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.current));
    EXPECT_EQ(EMConverged(c.previous, c.current, c.prec), c.stops);
  }
}

TEST(MixtureEMSteps, BicCountsParametersAndAbsoluteLogLikelihood) {
  EXPECT_NEAR(MixtureBIC(-100.0L, 100, 3, false), std::log(100.0L) * 8 + 200, 1e-15L);
  EXPECT_NEAR(MixtureBIC(-100.0L, 100, 3, true), std::log(100.0L) * 7 + 200, 1e-15L);
  EXPECT_NEAR(MixtureBIC(25.0L, 10, 1, false), std::log(10.0L) * 2 + 50, 1e-15L);
}

TEST(MixtureEMSteps, DeviationUpdateIsFloored) {
  EXPECT_EQ(UpdatedDeviation(0.0L, 4.0L), DeviationFloor);
  EXPECT_EQ(UpdatedDeviation(1e-12L, 1.0L), DeviationFloor);
  EXPECT_EQ(UpdatedDeviation(5.0L, 0.0L), DeviationFloor);  // empty component
  EXPECT_EQ(UpdatedDeviation(9.0L, 4.0L), 1.5f);
  EXPECT_EQ(DeviationFloor, 0.001f);
}

TEST(FitMixtureEMTest, SingleComponentReachesSampleMeanAndPopulationDeviation) {
  const TTab1d x = MixtureSample(7, 500, {{1.0, 4.0, 0.7}});
  long double sum = 0, squares = 0;
  for (const float v : x) sum += v;
  const long double mean = sum / x.size();
  for (const float v : x) squares += (v - mean) * (v - mean);
  const float deviation = static_cast<float>(std::sqrt(squares / x.size()));  // divisor N

  const TFitRun run = RunFit(FitMixtureEM, x, {.K = 1, .maxIter = 1});
  ASSERT_TRUE(run.task.IsDone);
  EXPECT_EQ(run.task.EMiters, 1);
  EXPECT_EQ(run.task.alpha[0], 1.0f);
  // One single-float rounding apart at most (the sums are formed in another order).
  EXPECT_NEAR(run.task.mi[0], static_cast<float>(mean), 4.0 * 0x1p-23);
  EXPECT_NEAR(run.task.sigma[0], deviation, 0.7 * 0x1p-23);
}

TEST(FitMixtureEMTest, ZeroComponentKeepsMeanZeroAndBicUsesOneParameterLess) {
  const TTab1d x = MixtureSample(11, 800, {{0.4, 0.3, 0.5}, {0.6, 5.0, 1.0}});
  for (int iterations = 1; iterations <= 4; ++iterations) {
    SCOPED_TRACE(iterations);
    const TFitRun run = RunFit(FitMixtureEM, x, {.K = 3, .isZero = true, .maxIter = iterations});
    EXPECT_EQ(std::count(run.task.mi.begin(), run.task.mi.end(), 0.0f), 1);
  }

  // At convergence the last E step was at the final parameters, so the BIC
  // follows from their log-likelihood, computed here in extended precision.
  const TFitRun run = RunFit(FitMixtureEM, x, {.K = 2, .isZero = true, .prec = 1e-7f});
  ASSERT_TRUE(run.task.IsDone);
  ASSERT_LT(run.task.EMiters, 1000);
  TTab2d D;
  MixtureDensities(x, 2, run.task.alpha.data(), run.task.mi.data(), run.task.sigma.data(), D);
  long double L = 0;
  for (const long double d : D[2]) L += std::log(d);
  const long double expected = std::log(static_cast<long double>(x.size())) * (3 * 2 - 2) + 2 * std::fabs(L);
  EXPECT_NEAR(run.task.BIC, static_cast<float>(expected), 1e-6 * expected);
  EXPECT_EQ(run.table.Data[0][2], Format3(expected, '.'));
}

TEST(FitMixtureEMTest, RowTextsOfEqualValues) {
  // Four equal values: no bin counts a value, so the single component starts
  // at the value with weight 1 and deviation 1. The first M step floors the
  // deviation; the second E step gives L = 4 ln(1 / (0.001 sqrt(2 pi))), and
  // the third repeats it and stops: 2 iterations, BIC = 2 ln 4 + 2 L = 50.6831.
  const TFitRun run = RunFit(FitMixtureEM, TTab1d(4, 2.0f), {.K = 1}, false, ',');
  ASSERT_TRUE(run.task.IsDone);
  EXPECT_EQ(run.table.Cols, 7);
  EXPECT_EQ(run.table.Rows, 1);
  ASSERT_EQ(run.table.Data.RowCount(), 1u);
  EXPECT_EQ(quillon::test::CellsOf(run.table.Data[0]),
            (std::vector<std::string>{"Sample", "1", "50,683", "2", "1,000", "2,000", "0,001"}));
  EXPECT_EQ(run.task.EMiters, 2);
  EXPECT_FLOAT_EQ(run.task.BIC, 50.6831223f);
}

TEST(FitMixtureEMTest, TinySamplesFitWithoutFailing) {
  const struct {
    const char* name;
    TTab1d x;
    int K;
    bool isRand;
  } cases[] = {
      {"one value, data start", {3.0f}, 2, false},
      {"one value, random start", {3.0f}, 2, true},
      {"two values, data start", {1.0f, 2.0f}, 2, false},
      {"two values, random start", {1.0f, 2.0f}, 3, true},
      {"equal values, random start", TTab1d(50, -1.5f), 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TFitRun run = RunFit(FitMixtureEM, c.x, {.K = c.K, .isRand = c.isRand});
    ASSERT_TRUE(run.task.IsDone);
    EXPECT_EQ(run.table.Rows, 1);
    float weights = 0;
    for (int j = 0; j < c.K; ++j) {
      weights += run.task.alpha[j];
      EXPECT_GE(run.task.sigma[j], DeviationFloor);
      EXPECT_GE(run.task.mi[j], c.x.front());
      EXPECT_LE(run.task.mi[j], c.x.back());
    }
    EXPECT_NEAR(weights, 1.0f, 1e-6f);
    EXPECT_TRUE(std::isfinite(run.task.BIC));
  }
}

TEST(FitMixtureEMTest, MissingValuesAndBadRecordsFailBeforeAnyIteration) {
  const TTab1d some{1.0f, 2.0f, 3.0f};
  const struct {
    const char* name;
    int sampIdx, nRow, K;
  } cases[] = {
      {"no values", 0, 0, 2},
      {"more values than the sample", 0, 4, 2},
      {"no such sample", 1, 3, 2},
      {"no component", 0, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFitDataSet data(1);
    data[0].Data = c.nRow == 0 ? TTab1d{} : some;
    data[0].NRow = static_cast<std::int32_t>(data[0].Data.size());
    TSingleFitResults task;
    task.SampIdx = c.sampIdx;
    task.NRow = c.nRow;
    task.Ncomp = c.K;
    task.EMMaxIter = 10;
    TRandomEngine rng(1);
    const std::atomic<bool> abort{false};
    EXPECT_THROW(FitMixtureEM(data, task, rng, abort), TFitFailure);
    EXPECT_FALSE(task.IsDone);
  }
}

TEST(FitMixtureEMTest, AbortLeavesTaskNotDoneAndWritesNoRow) {
  const TTab1d x = MixtureSample(3, 200, {{1.0, 0.0, 1.0}});
  const TFitRun run = RunFit(FitMixtureEM, x, {.K = 2}, true);
  EXPECT_FALSE(run.task.IsDone);
  EXPECT_EQ(run.table.Rows, 0);
  EXPECT_TRUE(run.table.Data.Empty());
}

// A value at 1e6 stretches the histogram so far that the start puts every
// component (deviation 1) thousands of units from the data: no value has a
// mixture density above 0 even in extended precision, every weight becomes 0
// and stays so. Such a fit explains nothing; its likelihood is 0, so its BIC is
// infinite rather than the ln N k of an empty log-likelihood sum, which would
// beat every real fit in model selection.
TEST(FitMixtureEMTest, FitThatExplainsNoValueGetsInfiniteBic) {
  TTab1d x = MixtureSample(6, 400, {{1.0, 3.0, 1.0}});
  x.push_back(1e6f);
  const TFitRun run = RunFit(FitMixtureEM, x, {.K = 2, .maxIter = 50});
  ASSERT_TRUE(run.task.IsDone);
  EXPECT_EQ(run.task.alpha, TTab1d(2, 0.0f));
  EXPECT_EQ(run.task.EMiters, 50);  // the stop test is never met
  EXPECT_EQ(run.task.BIC, std::numeric_limits<float>::infinity());
  EXPECT_EQ(run.table.Data[0][2], "INF");
}

TEST(FitMixtureEMTest, CapEndsFitAsDoneWithCapIterations) {
  const TTab1d x = MixtureSample(5, 300, {{0.5, 0.0, 1.0}, {0.5, 3.0, 1.0}});
  const TFitRun run = RunFit(FitMixtureEM, x, {.K = 2, .prec = 0.0f, .maxIter = 7});
  EXPECT_TRUE(run.task.IsDone);
  EXPECT_EQ(run.task.EMiters, 7);
  EXPECT_EQ(run.table.Data[0][3], "7");
  EXPECT_TRUE(std::is_sorted(run.task.mi.begin(), run.task.mi.end()));
}

// The fit against a plain double-precision textbook EM written here, from the
// same start and for the same number of iterations, on a well-separated
// three-component sample. The fit rounds parameters and responsibilities to
// single floats each iteration (about 1e-7 relative); separated components
// keep that from growing, hence 1e-4 on parameters of order 1 to 10.
TEST(FitMixtureEMTest, AgreesWithTextbookEM) {
  const TTab1d x = MixtureSample(2024, 3000, {{0.3, 2.0, 0.5}, {0.5, 6.0, 0.8}, {0.2, 11.0, 0.6}});
  const int K = 3, iterations = 300;
  const TMixture start = InitialMixtureFromData(x, K);
  std::vector<double> w(start.alpha.begin(), start.alpha.end()), m(start.mi.begin(), start.mi.end()),
      s(start.sigma.begin(), start.sigma.end());
  const std::size_t n = x.size();
  std::vector<std::vector<double>> resp(K, std::vector<double>(n));
  for (int t = 0; t < iterations; ++t) {
    for (std::size_t i = 0; i < n; ++i) {
      double total = 0;
      for (int j = 0; j < K; ++j) {
        const double z = (x[i] - m[j]) / s[j];
        resp[j][i] = w[j] / (s[j] * std::sqrt(2 * std::numbers::pi)) * std::exp(-0.5 * z * z);
        total += resp[j][i];
      }
      for (int j = 0; j < K; ++j) resp[j][i] = total > 0 ? resp[j][i] / total : 0;
    }
    for (int j = 0; j < K; ++j) {
      double nj = 0, sx = 0, sxx = 0;
      for (std::size_t i = 0; i < n; ++i) {
        nj += resp[j][i];
        sx += resp[j][i] * x[i];
      }
      w[j] = nj / n;
      m[j] = nj > 0 ? sx / nj : 0;
      for (std::size_t i = 0; i < n; ++i) sxx += resp[j][i] * (x[i] - m[j]) * (x[i] - m[j]);
      s[j] = std::max(nj > 0 ? std::sqrt(sxx / nj) : 0.0, 0.001);
    }
  }
  TMixture textbook{TTab1d(w.begin(), w.end()), TTab1d(m.begin(), m.end()), TTab1d(s.begin(), s.end())};
  SortComponentsByMean(textbook.alpha, textbook.mi, textbook.sigma, K);

  const TFitRun run = RunFit(FitMixtureEM, x, {.K = K, .prec = 0.0f, .maxIter = iterations});
  for (int j = 0; j < K; ++j) {
    SCOPED_TRACE(j);
    EXPECT_NEAR(run.task.alpha[j], textbook.alpha[j], 1e-4);
    EXPECT_NEAR(run.task.mi[j], textbook.mi[j], 1e-4);
    EXPECT_NEAR(run.task.sigma[j], textbook.sigma[j], 1e-4);
  }
  // And the separated components are found.
  EXPECT_NEAR(run.task.mi[0], 2.0, 0.05);
  EXPECT_NEAR(run.task.mi[1], 6.0, 0.05);
  EXPECT_NEAR(run.task.mi[2], 11.0, 0.05);
}
