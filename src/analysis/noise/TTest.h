#pragma once
// The one-sample Student t-test of a table row against a reference level, with
// the regularised incomplete beta function behind its tail probabilities
// (betai, betacf and gammln as published in Numerical Recipes). Arguments and
// results are single floats; the internals are wider where noted.
#include <vector>

namespace quillon {

enum class TTestTail { Left, Right, Both };

// p-value of the one-sample t-test of values (every entry defined) against mu0:
// Left gives P(T <= t), Right P(T >= t), Both P(|T| >= |t|), with T Student
// distributed on n - 1 degrees of freedom. NaN for fewer than two values; a
// zero spread gives 0 or 1 by the side of the mean (NaN when it equals mu0).
float RowTTest(const std::vector<double>& values, TTestTail tail, float mu0);

// P(|T| >= |t|) for twoSided, else half of it (the tail beyond |t|); nu >= 1.
float StudentTailProbability(int nu, bool twoSided, float t);

// The regularised incomplete beta function I_x(a, b), for x in [0, 1] and a, b > 0.
float IncompleteBeta(float a, float b, float x);

// The continued fraction of I_x(a, b) by the modified Lentz method: at most 100
// iterations to a relative change below 3e-7; the last estimate when it does not settle.
float BetaContinuedFraction(float a, float b, float x);

// ln Gamma(x) for x > 0 by the six-term Lanczos series (relative error below 2e-10
// before the rounding to single precision).
float LogGamma(float x);

}  // namespace quillon
