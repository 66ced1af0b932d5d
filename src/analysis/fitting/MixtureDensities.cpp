#include <cmath>

#include "fitting/MixtureEM.h"
#include "fitting/MixtureEMSteps.h"

namespace quillon {

int HistogramBinCount(int n) {
  return n > 0 ? static_cast<int>(std::nearbyint(std::sqrt(static_cast<double>(n)))) : 0;
}

void MixtureDensities(std::span<const float> x, int K, const float* alpha, const float* mi,
                      const float* sigma, TTab2d& D) {
  const std::size_t n = x.size();
  D.assign(static_cast<std::size_t>(K) + 1, std::vector<long double>(n, 0.0L));
  for (int j = 0; j < K; ++j) {
    const auto [a, q] = DensityFactors(alpha[j], sigma[j]);
    auto& row = D[static_cast<std::size_t>(j)];
    for (std::size_t i = 0; i < n; ++i) {
      const long double d = static_cast<long double>(x[i]) - mi[j];
      row[i] = a * std::exp(-(d * d) / q);
    }
  }
  auto& sum = D[static_cast<std::size_t>(K)];
  for (std::size_t i = 0; i < n; ++i)
    for (int j = 0; j < K; ++j) sum[i] += D[static_cast<std::size_t>(j)][i];
}

void DataHistogram(std::span<const float> x, TTab2d& H, int B) {
  H.assign(2, std::vector<long double>(static_cast<std::size_t>(B), 0.0L));
  if (x.empty() || B <= 0) return;
  const float lo = x.front(), hi = x.back();
  // The width rounded once to a single float (the difference of two floats is
  // exact in extended precision, not always in single).
  const float w = static_cast<float>((static_cast<long double>(hi) - lo) / B);
  for (int b = 0; b < B; ++b)
    H[0][static_cast<std::size_t>(b)] = (b + 1) * static_cast<long double>(w) + lo - w / 2.0L;
  // x is ascending, so the bin of each value is at or after the previous one.
  int b = 0;
  for (const float value : x) {
    while (b < B && !(lo + (b + 1) * static_cast<long double>(w) > value)) ++b;
    if (b == B) break;  // on or past the last edge: this and every later value is left out
    H[1][static_cast<std::size_t>(b)] += 1;
  }
}

}  // namespace quillon
