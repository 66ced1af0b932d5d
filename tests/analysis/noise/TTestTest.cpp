#include "noise/TTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace quillon;

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;

// Closed forms of the Student distribution function F(t) for small degrees of
// freedom (Johnson, Kotz and Balakrishnan, Continuous Univariate Distributions,
// vol. 2, ch. 28), evaluated in extended precision.
long double StudentCdf(int nu, long double t) {
  switch (nu) {
    case 1:
      return 0.5L + std::atan(t) / Pi;
    case 2:
      return 0.5L + t / (2.0L * std::sqrt(2.0L + t * t));
    case 3: {
      const long double s = t / std::sqrt(3.0L);
      return 0.5L + (s / (1.0L + s * s) + std::atan(s)) / Pi;
    }
    case 4: {
      const long double q = 1.0L + t * t / 4.0L;
      return 0.5L + 0.375L * t / std::sqrt(q) * (1.0L - t * t / (12.0L * q));
    }
  }
  return NAN;
}

// The routines round to single precision at every stage and the continued
// fraction stops at a relative change of 3e-7; 8 single-float epsilons of
// relative error (about 1e-6) covers both.
void ExpectNearRelative(long double expected, float actual) {
  EXPECT_NEAR(actual, static_cast<double>(expected), 8 * 1.2e-7 * std::fabs(static_cast<double>(expected)));
}

}  // namespace

TEST(StudentTailProbability, MatchesClosedFormsForOneToFourDegreesOfFreedom) {
  for (int nu = 1; nu <= 4; ++nu) {
    for (const float t : {0.1f, 0.5f, 1.0f, 2.0f, 3.5f, 7.0f, 25.0f}) {
      SCOPED_TRACE("nu " + std::to_string(nu) + ", t " + std::to_string(t));
      const long double upper = 1.0L - StudentCdf(nu, t);
      ExpectNearRelative(upper, StudentTailProbability(nu, false, t));
      ExpectNearRelative(2.0L * upper, StudentTailProbability(nu, true, t));
      // Symmetric in t.
      EXPECT_EQ(StudentTailProbability(nu, true, -t), StudentTailProbability(nu, true, t));
    }
  }
}

TEST(StudentTailProbability, MatchesPublishedCriticalValues) {
  // Two-sided critical values of the t-table (e.g. Fisher and Yates, Statistical
  // Tables, table III), given to three decimals: the probabilities hold to the
  // rounding of t.
  struct TCase {
    int nu;
    float t;
    double twoSided;
  } cases[] = {{1, 12.706f, 0.05}, {4, 2.776f, 0.05},  {10, 2.228f, 0.05},  {10, 3.169f, 0.01},
               {30, 2.042f, 0.05}, {30, 2.750f, 0.01}, {120, 1.980f, 0.05}, {5, 6.869f, 0.001}};
  for (const auto& c : cases) {
    SCOPED_TRACE("nu " + std::to_string(c.nu) + ", t " + std::to_string(c.t));
    EXPECT_NEAR(StudentTailProbability(c.nu, true, c.t), c.twoSided, 0.002 * c.twoSided);
  }
}

TEST(StudentTailProbability, ZeroStatisticGivesOne) {
  EXPECT_EQ(StudentTailProbability(3, true, 0.0f), 1.0f);
  EXPECT_EQ(StudentTailProbability(3, false, 0.0f), 0.5f);
}

TEST(IncompleteBeta, MatchesClosedForms) {
  struct TCase {
    float a, b, x;
    long double expected;
  } cases[] = {
      {1, 1, 0.3f, 0.3L},                                          // I_x(1, 1) = x
      {3, 1, 0.7f, std::pow(0.7L, 3)},                             // I_x(a, 1) = x^a
      {1, 4, 0.2f, 1.0L - std::pow(0.8L, 4)},                      // I_x(1, b) = 1 - (1 - x)^b
      {2, 2, 0.25f, 0.0625L * (3.0L - 0.5L)},                      // I_x(2, 2) = x^2 (3 - 2x)
      {2, 2, 0.9f, 0.81L * (3.0L - 1.8L)},                         // the other branch
      {0.5f, 0.5f, 0.1f, 2.0L / Pi * std::asin(std::sqrt(0.1L))},  // arcsine law
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("a " + std::to_string(c.a) + ", b " + std::to_string(c.b) + ", x " + std::to_string(c.x));
    ExpectNearRelative(c.expected, IncompleteBeta(c.a, c.b, c.x));
  }
  EXPECT_EQ(IncompleteBeta(3, 2, 0.0f), 0.0f);
  EXPECT_EQ(IncompleteBeta(3, 2, 1.0f), 1.0f);
  // Swapping a and b mirrors x: I_x(a, b) = 1 - I_(1-x)(b, a).
  EXPECT_NEAR(IncompleteBeta(3, 2, 0.25f), 1.0f - IncompleteBeta(2, 3, 0.75f), 1e-6f);
}

TEST(LogGamma, MatchesTheStandardLibrary) {
  for (const float x : {0.5f, 1.0f, 1.5f, 2.0f, 3.7f, 10.0f, 60.5f, 500.0f}) {
    SCOPED_TRACE(x);
    // Near the zeros of ln Gamma (x = 1, 2) the relative error is meaningless.
    const long double expected = std::lgamma(static_cast<long double>(x));
    EXPECT_NEAR(LogGamma(x), static_cast<double>(expected), 1e-6 + 8 * 1.2e-7 * std::fabs(expected));
  }
}

TEST(RowTTest, TailsOfTheRowOneTwoThree) {
  const std::vector<double> row{1, 2, 3};
  // Against its own mean t = 0: half the mass on each side.
  EXPECT_EQ(RowTTest(row, TTestTail::Left, 2.0f), 0.5f);
  EXPECT_EQ(RowTTest(row, TTestTail::Right, 2.0f), 0.5f);
  EXPECT_EQ(RowTTest(row, TTestTail::Both, 2.0f), 1.0f);

  // Against 5: t = -3 / (1 / sqrt 3) = -5.196 on two degrees of freedom.
  const long double t = -3.0L * std::sqrt(3.0L);
  const long double left = StudentCdf(2, static_cast<float>(t));
  EXPECT_NEAR(static_cast<double>(left), 0.01755, 5e-6);
  ExpectNearRelative(left, RowTTest(row, TTestTail::Left, 5.0f));
  ExpectNearRelative(1.0L - left, RowTTest(row, TTestTail::Right, 5.0f));
  ExpectNearRelative(2.0L * left, RowTTest(row, TTestTail::Both, 5.0f));
}

TEST(RowTTest, UndefinedAndDegenerateRows) {
  EXPECT_TRUE(std::isnan(RowTTest({4.0}, TTestTail::Left, 1.0f)));
  EXPECT_TRUE(std::isnan(RowTTest({}, TTestTail::Left, 1.0f)));
  EXPECT_TRUE(std::isnan(RowTTest({1.0, NAN, 3.0}, TTestTail::Left, 1.0f)));
  // No spread: the mean is certainly below (above) the reference, or undecidable.
  EXPECT_EQ(RowTTest({3, 3, 3}, TTestTail::Left, 5.0f), 0.0f);
  EXPECT_EQ(RowTTest({3, 3, 3}, TTestTail::Left, 1.0f), 1.0f);
  EXPECT_TRUE(std::isnan(RowTTest({3, 3, 3}, TTestTail::Left, 3.0f)));
}
