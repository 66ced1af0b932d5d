#include "noise/QValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/SortStats.h"

namespace quillon {

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Distinct values in ascending order with the number of values up to each.
struct TCountedValues {
  TTab1d Distinct;
  std::vector<int> Cumulative;
};

// The ECDF of m values from their distinct values and cumulative counts, into
// reused rows (proportions, positions). The proportions go through the
// product-limit form (no censoring), so F_k is c_k / m up to the rounding of
// the product.
void CdfFromCounts(const TCountedValues& counted, int m, std::vector<long double>& proportions,
                   std::vector<long double>& positions) {
  const std::size_t u = counted.Distinct.size();
  proportions.resize(u == 0 ? 0 : u + 1);
  positions.resize(proportions.size());
  if (u == 0) return;
  proportions[0] = 0.0L;
  positions[0] = counted.Distinct[0];
  double survival = 1.0;
  int previous = 0;
  for (std::size_t k = 0; k < u; ++k) {
    const int c = counted.Cumulative[k];
    survival *= 1.0 - static_cast<double>(c - previous) / static_cast<double>(m - previous);
    previous = c;
    proportions[k + 1] = static_cast<float>(1.0 - survival);
    positions[k + 1] = counted.Distinct[k];
  }
}

// pi0 at each lambda from the ECDF of m counted values; the buffers are reused
// from call to call, as the bootstrap makes many.
struct TPi0Work {
  std::vector<long double> Proportions, Positions, Survival;

  TTab1d Pi0(const TCountedValues& counted, int m, const TTab1d& lambdas) {
    CdfFromCounts(counted, m, Proportions, Positions);
    Survival.resize(Proportions.size());
    for (std::size_t k = 0; k < Survival.size(); ++k) Survival[k] = 1.0L - Proportions[k];
    return Pi0AtLambdas(Positions, Survival, lambdas);
  }
};

// Groups ascending values into distinct values with cumulative counts; also
// returns the group of each position in sorted.
TCountedValues CountSorted(const std::vector<long double>& sorted, std::vector<int>* groupOfRank) {
  TCountedValues counted;
  const std::size_t m = sorted.size();
  if (groupOfRank) groupOfRank->resize(m);
  for (std::size_t i = 0; i < m; ++i) {
    if (groupOfRank) (*groupOfRank)[i] = static_cast<int>(counted.Distinct.size());
    if (i + 1 == m || sorted[i] != sorted[i + 1]) {
      counted.Distinct.push_back(static_cast<float>(sorted[i]));
      counted.Cumulative.push_back(static_cast<int>(i + 1));
    }
  }
  return counted;
}

}  // namespace

TTab2d EmpiricalCdf(const TTab1d& values) {
  TTab1d sorted;
  sorted.reserve(values.size());
  for (const float v : values)
    if (!std::isnan(v)) sorted.push_back(v);
  QuickSortSingles(sorted, static_cast<int>(sorted.size()) - 1);
  const std::vector<long double> wide(sorted.begin(), sorted.end());
  TTab2d cdf(2);
  CdfFromCounts(CountSorted(wide, nullptr), static_cast<int>(sorted.size()), cdf[0], cdf[1]);
  return cdf;
}

TTab1d LambdaGrid() {
  TTab1d lambdas(95);
  for (int i = 1; i <= 95; ++i) lambdas[static_cast<std::size_t>(i - 1)] = static_cast<float>(i * 0.01);
  return lambdas;
}

TTab1d Pi0AtLambdas(const std::vector<long double>& x, const std::vector<long double>& y,
                    const TTab1d& lambdas) {
  TTab1d pi0(lambdas.size(), NaN);
  if (x.empty()) return pi0;
  const std::size_t u = x.size() - 1;
  for (std::size_t l = 0; l < lambdas.size(); ++l) {
    const long double lambda = lambdas[l];
    // Counting the positions equal to lambda as below it keeps lambda = smallest
    // value defined; at an inner position both readings interpolate to the same y.
    std::size_t i = static_cast<std::size_t>(std::upper_bound(x.begin(), x.end(), lambda) - x.begin());
    if (i == u + 1 && lambda == x[u]) i = u;
    if (i < 1 || i > u || x[i] == x[i - 1] || lambda == 1.0L) continue;
    const long double w = (lambda - x[i - 1]) / (x[i] - x[i - 1]);
    const long double survival = y[i - 1] + (y[i] - y[i - 1]) * w;
    pi0[l] = static_cast<float>(survival / (1.0L - lambda));
  }
  return pi0;
}

int BootstrapRounds(int m) { return m <= 10000 ? 1000 : 100; }

TTab1d QValues(const TTab1d& p, TRandomEngine& engine, const std::atomic<bool>* stop) {
  TTab1d q(p.size(), NaN);
  std::vector<std::size_t> defined;
  defined.reserve(p.size());
  for (std::size_t i = 0; i < p.size(); ++i)
    if (!std::isnan(p[i])) defined.push_back(i);
  const int m = static_cast<int>(defined.size());
  if (m == 0) return q;

  // Ascending order with each value's entry in `defined`; it gives the ranks and
  // the groups of equal values that the bootstrap counts into.
  TTab2d order(2, std::vector<long double>(defined.size()));
  for (std::size_t d = 0; d < defined.size(); ++d) {
    order[0][d] = p[defined[d]];
    order[1][d] = static_cast<long double>(d);
  }
  QuickSortPairTable(order);
  std::vector<int> groupOfRank;
  const TCountedValues counted = CountSorted(order[0], &groupOfRank);

  const TTab1d lambdas = LambdaGrid();
  const int lambdaTop = static_cast<int>(lambdas.size()) - 1;
  TPi0Work work;
  const TTab1d pi0 = work.Pi0(counted, m, lambdas);
  const float pi0Min = MinIgnoringNaN(pi0, lambdaTop);

  // A resample's sorted values are fixed by how often each distinct value was
  // drawn, so counting draws per group gives exactly the ECDF that sorting the
  // resample would, in linear time.
  std::vector<int> groupOfEntry(defined.size());
  for (std::size_t r = 0; r < defined.size(); ++r)
    groupOfEntry[static_cast<std::size_t>(order[1][r])] = groupOfRank[r];
  std::vector<int> draws(counted.Distinct.size());
  TCountedValues resample;
  TTab1d mse(lambdas.size(), 0.0f);
  const int rounds = BootstrapRounds(m);
  for (int round = 0; round < rounds; ++round) {
    // A round of millions of values takes a good part of a second.
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return TTab1d(p.size(), NaN);
    std::fill(draws.begin(), draws.end(), 0);
    for (int k = 0; k < m; ++k)
      ++draws[static_cast<std::size_t>(groupOfEntry[UniformIndex(engine, static_cast<std::uint64_t>(m))])];
    resample.Distinct.clear();
    resample.Cumulative.clear();
    int cumulative = 0;
    for (std::size_t g = 0; g < draws.size(); ++g) {
      if (draws[g] == 0) continue;
      cumulative += draws[g];
      resample.Distinct.push_back(counted.Distinct[g]);
      resample.Cumulative.push_back(cumulative);
    }
    const TTab1d pi0Star = work.Pi0(resample, m, lambdas);
    for (std::size_t l = 0; l < lambdas.size(); ++l) {
      if (std::isnan(pi0Star[l])) {
        mse[l] = NaN;
      } else if (!std::isnan(mse[l])) {
        const float d = pi0Star[l] - pi0Min;
        mse[l] += d * d;
      }
    }
  }

  const float mseMin = MinIgnoringNaN(mse, lambdaTop);
  float pi0Chosen = NaN;
  for (std::size_t l = 0; l < lambdas.size(); ++l)
    if (!std::isnan(mse[l]) && mse[l] == mseMin && (std::isnan(pi0Chosen) || pi0[l] < pi0Chosen))
      pi0Chosen = pi0[l];

  // Raw q-values in rank order, then the running minimum from the top rank down.
  TTab1d ranked(defined.size());
  for (std::size_t r = 0; r < defined.size(); ++r)
    ranked[r] = static_cast<float>(static_cast<double>(pi0Chosen) * m * static_cast<double>(order[0][r]) /
                                   static_cast<double>(r + 1));
  for (std::size_t r = defined.size() - 1; r-- > 0;)
    if (ranked[r + 1] < ranked[r]) ranked[r] = ranked[r + 1];
  for (std::size_t r = 0; r < defined.size(); ++r)
    q[defined[static_cast<std::size_t>(order[1][r])]] = ranked[r];
  return q;
}

}  // namespace quillon
