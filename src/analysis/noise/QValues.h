#pragma once
// Storey's q-values: the multiple testing correction of the t-test filtering,
// with the proportion of true null hypotheses pi0 estimated on a grid of
// lambda values and lambda chosen by bootstrap.
#include <atomic>

#include "core/Arrays.h"
#include "core/Random.h"

namespace quillon {

// The empirical distribution function of the defined values (NaN values are
// left out): row 0 holds the proportions, row 1 the positions. Column 0 is
// (0, smallest value); column k >= 1 is (F_k, x_k) for the k-th smallest
// distinct value x_k, F_k the share of values not above it (product-limit form).
// Both rows are empty when no value is defined.
TTab2d EmpiricalCdf(const TTab1d& values);

// The lambda grid 0.01, 0.02, ..., 0.95.
TTab1d LambdaGrid();

// Storey's pi0(lambda) = (share of values above lambda) / (1 - lambda) for each
// lambda, interpolating the survival values y (1 - F) linearly between the ECDF
// positions x (both of one EmpiricalCdf's length). NaN below the smallest or
// above the largest position, and at lambda = 1.
TTab1d Pi0AtLambdas(const std::vector<long double>& x, const std::vector<long double>& y,
                    const TTab1d& lambdas);

// The number of bootstrap rounds for m p-values: 1000 up to 10000 values, else 100.
int BootstrapRounds(int m);

// The q-value of every p-value, in the order of p: pi0 * m * p / rank, made
// monotone in rank order and not capped at 1. m counts the defined p-values; a
// NaN p-value gets a NaN q-value, and all are NaN when no lambda gives an
// estimate. The bootstrap resamples with engine. A stop seen between its
// rounds ends it early with every q-value NaN.
TTab1d QValues(const TTab1d& p, TRandomEngine& engine, const std::atomic<bool>* stop = nullptr);

}  // namespace quillon
