/*
 * Turns a row of values into the p-value of a t-test against mu0. RowTTest reduces the row to t,
 * StudentTailProbability maps t to a point z in [0, 1], and IncompleteBeta evaluates the
 * probability there with LogGamma and BetaContinuedFraction. No state is kept between calls, and a
 * NaN t passes through the chain to a NaN result.
 */
#include "noise/TTest.h"

#include <cmath>
#include <limits>

namespace quillon {

float LogGamma(float x) {
  static constexpr double Coefficients[6] = {76.18009172947146,  -86.50532032941677,    24.01409824083091,
                                             -1.231739572450155, 0.1208650973866179e-2, -0.5395239384953e-5};
  const double xx = x;
  double tmp = xx + 5.5;
  tmp -= (xx + 0.5) * std::log(tmp);
  double series = 1.000000000190015;
  for (int j = 0; j < 6; ++j) series += Coefficients[j] / (xx + j + 1);
  // The series approximates Gamma(x + 1), so dividing by xx brings it back to Gamma(x). Working in
  // logarithms avoids the overflow Gamma itself would meet in a float from about x = 36.
  return static_cast<float>(std::log(2.5066282746310005 * series / xx) - tmp);
}

float BetaContinuedFraction(float a, float b, float x) {
  constexpr int MaxIterations = 100;
  constexpr double Epsilon = 3e-7;
  constexpr double Floor = 1e-30;
  // Keeps zero out of the denominators: c is divided by in the next step and d is a reciprocal.
  const auto floored = [](double v) { return std::fabs(v) < Floor ? Floor : v; };

  const double xx = x, aa = a, bb = b;
  const double qab = aa + bb, qap = aa + 1.0, qam = aa - 1.0;
  double c = 1.0;
  double d = 1.0 / floored(1.0 - qab * xx / qap);
  double h = d;
  // Each round applies the even and then the odd term of the fraction; convergence is judged on
  // the odd one.
  for (int m = 1; m <= MaxIterations; ++m) {
    const int m2 = 2 * m;
    double coefficient = m * (bb - m) * xx / ((qam + m2) * (aa + m2));
    d = 1.0 / floored(1.0 + coefficient * d);
    c = floored(1.0 + coefficient / c);
    h *= d * c;
    coefficient = -(aa + m) * (qab + m) * xx / ((aa + m2) * (qap + m2));
    d = 1.0 / floored(1.0 + coefficient * d);
    c = floored(1.0 + coefficient / c);
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1.0) < Epsilon) break;
  }
  return static_cast<float>(h);
}

float IncompleteBeta(float a, float b, float x) {
  const double z = x;
  double front = 0.0;
  // At the end points log would be infinite; a zero front factor gives exactly 0 at z = 0 and 1 at
  // z = 1.
  if (z != 0.0 && z != 1.0)
    front = std::exp(static_cast<double>(LogGamma(a + b)) - LogGamma(a) - LogGamma(b) + a * std::log(z) +
                     b * std::log(1.0 - z));
  // The fraction settles quickly only below this bound; above it the symmetry I_z(a, b) = 1 -
  // I_(1-z)(b, a) is used.
  if (z < (static_cast<double>(a) + 1.0) / (static_cast<double>(a) + b + 2.0))
    return static_cast<float>(front * BetaContinuedFraction(a, b, x) / a);
  return static_cast<float>(1.0 - front * BetaContinuedFraction(b, a, static_cast<float>(1.0 - z)) / b);
}

float StudentTailProbability(int nu, bool twoSided, float t) {
  const double n = nu;
  const float z = static_cast<float>(n / (n + static_cast<double>(t) * t));
  const float both = IncompleteBeta(static_cast<float>(n / 2.0), 0.5f, z);
  return twoSided ? both : both / 2.0f;
}

float RowTTest(const std::vector<double>& values, TTestTail tail, float mu0) {
  const std::size_t n = values.size();
  if (n < 2) return std::numeric_limits<float>::quiet_NaN();
  long double sum = 0.0L;
  for (const double v : values) sum += v;
  const long double mean = sum / static_cast<long double>(n);
  long double squares = 0.0L;
  for (const double v : values) squares += (v - mean) * (v - mean);
  const long double sd = std::sqrt(squares / static_cast<long double>(n - 1));
  const long double se = sd / std::sqrt(static_cast<long double>(n));
  // For the values 1, 2, 3 and mu0 = 0, the mean is 2, sd 1 and t about 3.46; with nu = 2, z is 2
  // / 14 and the two-sided p about 0.074.
  const float t = static_cast<float>((mean - mu0) / se);
  const int nu = static_cast<int>(n) - 1;

  switch (tail) {
    case TTestTail::Left: {
      const float beyond = StudentTailProbability(nu, false, t);
      // The tail beyond |t| is the lower one only for t <= 0; for a positive t, P(T <= t) is its
      // complement.
      return t <= 0.0f ? beyond : 1.0f - beyond;
    }
    case TTestTail::Right: {
      const float beyond = StudentTailProbability(nu, false, t);
      return t >= 0.0f ? beyond : 1.0f - beyond;
    }
    case TTestTail::Both:
      return StudentTailProbability(nu, true, t);
  }
  return std::numeric_limits<float>::quiet_NaN();
}

}  // namespace quillon
