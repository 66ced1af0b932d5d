/*
 * Checks the q-value code against hand-worked examples and against a slow second implementation
 * kept here. Both go the same way: p-values become an empirical distribution, its survival yields
 * a pi0 estimate at each lambda, bootstrap resamples pick one of these, and a pass over the ranks
 * turns it into q-values. Results are compared exactly, not within a tolerance, so the random
 * draws and the rounding to float must agree too. An engine advances as it is used, hence runs to
 * be compared each get their own engine with the same seed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "noise/QValues.h"

using namespace quillon;

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();

std::vector<long double> Survival(const TTab2d& cdf) {
  std::vector<long double> y;
  for (const long double f : cdf[0]) y.push_back(1.0L - f);
  return y;
}

// Storey's procedure written the plain way: every bootstrap resample is drawn
// value by value and sorted, ranks come from a stable sort.
TTab1d ReferenceQValues(const TTab1d& p, TRandomEngine& engine) {
  const int m = static_cast<int>(p.size());
  const TTab1d lambdas = LambdaGrid();
  const TTab2d cdf = EmpiricalCdf(p);
  const TTab1d pi0 = Pi0AtLambdas(cdf[1], Survival(cdf), lambdas);
  // NaN means "none yet" and stays if pi0 is undefined at every lambda.
  float pi0Min = NaN;
  for (const float v : pi0)
    if (!std::isnan(v) && (std::isnan(pi0Min) || v < pi0Min)) pi0Min = v;
  TTab1d mse(lambdas.size(), 0.0f);
  for (int round = 0; round < BootstrapRounds(m); ++round) {
    TTab1d resample(p.size());
    // One draw per value, round after round: another order or number of draws would give other
    // resamples from the same seed.
    for (auto& v : resample) v = p[UniformIndex(engine, static_cast<std::uint64_t>(m))];
    const TTab2d star = EmpiricalCdf(resample);
    const TTab1d pi0Star = Pi0AtLambdas(star[1], Survival(star), lambdas);
    for (std::size_t l = 0; l < mse.size(); ++l) {
      // One resample without an estimate rules the lambda out for good, since later rounds add
      // nothing to a NaN.
      if (std::isnan(pi0Star[l]))
        mse[l] = NaN;
      else if (!std::isnan(mse[l]))
        mse[l] += (pi0Star[l] - pi0Min) * (pi0Star[l] - pi0Min);
    }
  }
  float mseMin = NaN, chosen = NaN;
  for (const float v : mse)
    if (!std::isnan(v) && (std::isnan(mseMin) || v < mseMin)) mseMin = v;
  // Among lambdas with equal error the smallest pi0 wins. If mseMin is NaN no comparison holds and
  // chosen stays NaN.
  for (std::size_t l = 0; l < mse.size(); ++l)
    if (mse[l] == mseMin && (std::isnan(chosen) || pi0[l] < chosen)) chosen = pi0[l];

  std::vector<std::size_t> order(p.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return p[a] < p[b]; });
  TTab1d q(p.size(), NaN);
  if (std::isnan(chosen)) return q;
  float running = std::numeric_limits<float>::infinity();
  // From the largest p down, so that a q-value never exceeds that of a larger p. With chosen 0.5
  // and p = 0.01, 0.03, 0.04 the raw values are 0.015, 0.0225, 0.02, and the middle one is lowered
  // to 0.02.
  for (std::size_t r = order.size(); r-- > 0;) {
    const float raw =
        static_cast<float>(static_cast<double>(chosen) * m * p[order[r]] / static_cast<double>(r + 1));
    running = std::min(running, raw);
    q[order[r]] = running;
  }
  return q;
}

// m p-values: a share drawn uniformly (true nulls), the rest near 0.
TTab1d MixedPValues(int m, double nullShare, std::uint64_t seed) {
  TRandomEngine engine(seed);
  TTab1d p(static_cast<std::size_t>(m));
  for (auto& v : p) {
    // Drawn before the choice below, so both kinds of value use two draws. For u = 0.5 the small
    // kind gives 0.00125.
    const double u = UniformDraw(engine);
    v = static_cast<float>(UniformDraw(engine) < nullShare ? u : u * u * u * 0.01);
  }
  return p;
}

}  // namespace

TEST(EmpiricalCdf, CountsDistinctValues) {
  const TTab2d cdf = EmpiricalCdf({0.5f, 0.9f, 0.2f, 0.5f});
  ASSERT_EQ(cdf.size(), 2u);
  EXPECT_EQ(cdf[0], (std::vector<long double>{0.0L, 0.25L, 0.75L, 1.0L}));
  // Float literals on purpose: the positions are widened floats, and 0.2L would differ from 0.2f.
  EXPECT_EQ(cdf[1], (std::vector<long double>{0.2f, 0.2f, 0.5f, 0.9f}));
}

TEST(EmpiricalCdf, LeavesOutUndefinedValues) {
  EXPECT_EQ(EmpiricalCdf({NaN, 0.4f, NaN, 0.1f}), (TTab2d{{0.0L, 0.5L, 1.0L}, {0.1f, 0.1f, 0.4f}}));
  EXPECT_EQ(EmpiricalCdf({NaN}), (TTab2d{{}, {}}));
  EXPECT_EQ(EmpiricalCdf({}), (TTab2d{{}, {}}));
}

TEST(Pi0AtLambdas, InterpolatesTheSurvivalInsideTheRangeOfValues) {
  // p = 0.2, 0.5, 0.5, 0.9: positions 0.2, 0.2, 0.5, 0.9, survival 1, 0.75, 0.25, 0.
  const TTab2d cdf = EmpiricalCdf({0.2f, 0.5f, 0.5f, 0.9f});
  const TTab1d lambdas{0.1f, 0.2f, 0.35f, 0.5f, 0.9f, 0.95f};
  const TTab1d pi0 = Pi0AtLambdas(cdf[1], Survival(cdf), lambdas);
  EXPECT_TRUE(std::isnan(pi0[0]));  // below the smallest value
  // Two positions coincide at 0.2; the survival after the step, 0.75, counts, not the 1 before it.
  EXPECT_FLOAT_EQ(pi0[1], 0.75f / 0.8f);
  EXPECT_FLOAT_EQ(pi0[2], 0.5f / 0.65f);  // halfway between 0.2 and 0.5
  EXPECT_FLOAT_EQ(pi0[3], 0.25f / 0.5f);
  EXPECT_EQ(pi0[4], 0.0f);          // at the largest value
  EXPECT_TRUE(std::isnan(pi0[5]));  // above it
}

TEST(Pi0AtLambdas, NoEstimateFromASingleDistinctValue) {
  const TTab2d cdf = EmpiricalCdf({0.5f, 0.5f});
  for (const float pi0 : Pi0AtLambdas(cdf[1], Survival(cdf), LambdaGrid())) EXPECT_TRUE(std::isnan(pi0));
}

TEST(QValues, BootstrapRoundsAndLambdaGrid) {
  EXPECT_EQ(BootstrapRounds(10000), 1000);
  EXPECT_EQ(BootstrapRounds(10001), 100);
  const TTab1d grid = LambdaGrid();
  ASSERT_EQ(grid.size(), 95u);
  EXPECT_EQ(grid.front(), 0.01f);
  EXPECT_EQ(grid.back(), 0.95f);
}

TEST(QValues, AgreeWithThePlainProcedure) {
  for (const int m : {1, 7, 300}) {
    SCOPED_TRACE(m);
    TTab1d p = MixedPValues(m, 0.6, 11);
    // With a single value there is no p[1] to write to.
    if (m > 1) p[1] = p[0];  // a tie
    TRandomEngine engine(5), referenceEngine(5);
    const TTab1d q = QValues(p, engine);
    const TTab1d expected = ReferenceQValues(p, referenceEngine);
    ASSERT_EQ(q.size(), expected.size());
    if (m == 300) {
      // Guards against a comparison in which both sides are merely NaN.
      ASSERT_FALSE(std::isnan(q[0]));
    }
    for (std::size_t i = 0; i < q.size(); ++i) {
      if (std::isnan(expected[i]))
        EXPECT_TRUE(std::isnan(q[i])) << i;
      else
        EXPECT_EQ(q[i], expected[i]) << i;
    }
  }
}

TEST(QValues, MonotoneInPAndEqualForEqualP) {
  TTab1d p = MixedPValues(2000, 0.7, 3);
  p[10] = p[20] = p[30] = 0.25f;
  TRandomEngine engine(9);
  const TTab1d q = QValues(p, engine);
  EXPECT_EQ(q[10], q[20]);
  EXPECT_EQ(q[20], q[30]);
  std::vector<std::size_t> order(p.size());
  std::iota(order.begin(), order.end(), 0);
  // An unstable sort will do, as tied p-values must have equal q-values in whatever order they
  // land.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return p[a] < p[b]; });
  for (std::size_t r = 1; r < order.size(); ++r) ASSERT_LE(q[order[r - 1]], q[order[r]]);
}

TEST(QValues, NotCappedAtOne) {
  // p-values crowded towards 1 give pi0 above 1 at every lambda, so the largest
  // q-value is pi0 times the largest p-value.
  TRandomEngine draw(21);
  TTab1d p(400);
  for (auto& v : p) v = static_cast<float>(1.0 - 0.4 * UniformDraw(draw) * UniformDraw(draw));
  // Lies below the first lambda, 0.01, so no lambda falls under the smallest p-value, where pi0
  // would be NaN.
  p[0] = 0.001f;
  TRandomEngine engine(4);
  const TTab1d q = QValues(p, engine);
  EXPECT_GT(*std::max_element(q.begin(), q.end()), 1.0f);
}

TEST(QValues, UndefinedPValuesStayOutOfTheEstimate) {
  const TTab1d p = MixedPValues(50, 0.5, 8);
  TTab1d withGaps = p;
  withGaps.insert(withGaps.begin() + 3, NaN);
  withGaps.push_back(NaN);
  // Equal seeds give equal q-values only if the NaN entries neither count towards m nor change the
  // draws.
  TRandomEngine a(2), b(2);
  const TTab1d q = QValues(p, a);
  const TTab1d qGaps = QValues(withGaps, b);
  ASSERT_EQ(qGaps.size(), 52u);
  EXPECT_TRUE(std::isnan(qGaps[3]));
  EXPECT_TRUE(std::isnan(qGaps[51]));
  // Cuts out indices 3 and 51, leaving the 50 defined values in their order.
  TTab1d defined(qGaps.begin(), qGaps.begin() + 3);
  defined.insert(defined.end(), qGaps.begin() + 4, qGaps.end() - 1);
  EXPECT_EQ(defined, q);
}

TEST(QValues, UndefinedWithoutAnyEstimate) {
  TRandomEngine engine(1);
  // A single distinct value gives no pi0 at any lambda, hence no q-value.
  for (const float q : QValues({0.3f, 0.3f, 0.3f}, engine)) EXPECT_TRUE(std::isnan(q));
  EXPECT_TRUE(QValues({}, engine).empty());
  for (const float q : QValues({NaN, NaN}, engine)) EXPECT_TRUE(std::isnan(q));
}
