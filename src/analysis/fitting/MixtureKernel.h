#pragma once
// The inner loops of EM: one E step (densities, log-likelihood, single-float
// responsibilities and their first two sums) and the spread sum of the M step.
// Internal to the fit; MixtureEM.cpp drives it.
//
// Densities and exponentials are computed in double precision, vectorised,
// with every sum carried as a compensated double pair (TwoSum) and combined in
// extended precision. That keeps the results of the extended-precision fit:
// a responsibility is rounded to a single float anyway, and compensated sums
// are at least as accurate as extended ones. A value whose mixture density is
// too small for double precision to give its responsibilities to single-float
// accuracy is recomputed entirely in extended precision, so far outliers keep
// the density (or the 0) that extended arithmetic gives them.
#include <span>
#include <vector>

#include "fitting/MixtureEMSteps.h"

namespace quillon {

// Accumulators per sum: one AVX-512 register, two AVX2 or four SSE2 ones. The
// loops run over whole groups of KernelLanes values, so value arrays are padded.
inline constexpr std::size_t KernelLanes = 8;

// A sum carried as KernelLanes compensated pairs: s the running double sums,
// c the exact rounding errors of their additions (Knuth's TwoSum), so each pair
// holds its part of the sum to about twice double precision.
struct TLaneSum {
  double s[KernelLanes];
  double c[KernelLanes];
};

// A component's density factors in the form the vectorised loop uses.
struct TKernelComponent {
  double a;        // weight / (deviation sqrt(2 pi)), from single floats
  double negInvQ;  // -1 / (2 deviation^2)
  double mean;
};

// Instruction set of the kernel's loops. All give bit-identical results (same
// lane layout, no fused multiply-add), so a fit does not depend on the processor.
enum class TKernelIsa { Baseline, Avx2, Avx512 };

// The best instruction set this processor runs.
TKernelIsa BestKernelIsa();

class TEMKernel {
 public:
  // Workspace for the values x (kept by reference; must outlive the kernel)
  // and K components. Everything the iterations need is allocated here.
  TEMKernel(std::span<const float> x, int K, TKernelIsa isa = BestKernelIsa());

  // E step at the mixture (K weights, means, deviations): returns the
  // log-likelihood, the sum of ln D[K][i] over the values whose mixture density
  // is above 0 (minus infinity when there is none), and sums each component's
  // responsibilities r (single floats, 0 where the mixture density is 0) into
  // S = sum r and T = sum x r and the spread sums that SquaredDeviationSum
  // needs. No value's responsibilities are kept, so the workspace does not
  // grow with the number of values.
  long double EStep(const float* alpha, const float* mi, const float* sigma);

  long double SumR(int j) const { return sumR_[static_cast<std::size_t>(j)]; }
  long double SumXR(int j) const { return sumXR_[static_cast<std::size_t>(j)]; }

  // Sum of (x_i - mean)^2 r_i over component j's responsibilities of the last
  // E step, for any mean (the updated one); never negative.
  long double SquaredDeviationSum(int j, float mean) const;

 private:
  // Recomputes value i in extended precision (mixture density below double range).
  void ExtendedValue(std::size_t i, const float* mi);

  std::span<const float> x_;
  int K_;
  TKernelIsa isa_;
  // Per component: S = sum r, T = sum x r, and Q = sum (x - c)^2 r about
  // the mean c of the last E step.
  std::vector<long double> sumR_, sumXR_, sumQ_;
  std::vector<float> tail_;            // the last block's values, padded with 0
  std::vector<float> r_;               // responsibilities of one block, K rows
  std::vector<double> block_;          // one block's densities, totals, inverses and values
  std::vector<long double> extended_;  // one value's component densities (fallback)
  std::vector<TKernelComponent> components_;
  std::vector<TDensityFactors> factors_;
  std::vector<TLaneSum> laneSums_;  // per component: S, T, Q
  long double extendedL_ = 0.0L;    // log-likelihood share of the recomputed values
  std::size_t positive_ = 0;        // values with a mixture density above 0
};

}  // namespace quillon
