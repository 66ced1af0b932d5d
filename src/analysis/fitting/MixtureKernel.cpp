#include "fitting/MixtureKernel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "fitting/MixtureEMSteps.h"

namespace quillon {
namespace {

constexpr std::size_t Lanes = KernelLanes;
// Values per E-step block: the block's densities stay in the first-level cache.
constexpr std::size_t BlockValues = 256;

// Mixture densities from here up are handled in double precision. A component
// whose responsibility reaches the smallest single float (2^-149) then has a
// density of at least 2^-949, a normal double, so its quotient keeps double
// accuracy. Anything smaller (far outliers) is recomputed in extended precision.
constexpr double DoubleRangeFloor = 0x1p-800;
// Exponents below this are clamped, which keeps 2^k a normal double. A clamped
// exponential (about 2^-1021, times a factor below 400) is far below
// DoubleRangeFloor, so a value that needed it goes to the extended
// recomputation, or its component's responsibility rounds to 0 either way.
constexpr double ExpArgFloor = -708.0;

constexpr double Log2E = 0x1.71547652b82fep0;
// ln 2 in two parts; the high part has trailing zero bits so k Ln2Hi is exact for |k| < 2^11.
constexpr double Ln2Hi = 0x1.62e42fee00000p-1;
constexpr double Ln2Lo = 0x1.a39ef35793c76p-33;
// Adding 1.5 * 2^52 rounds to an integer and leaves it in the low mantissa bits.
constexpr double RoundShift = 0x1.8p52;
constexpr long double Ln2Extended = 0.6931471805599453094172321214581765680755L;

long double ExtendedTotal(const TLaneSum& sum) {
  long double total = 0.0L;
  for (std::size_t l = 0; l < Lanes; ++l) total += static_cast<long double>(sum.s[l]) + sum.c[l];
  return total;
}

// What one E step works on. The per-iteration sums are kept across blocks.
struct TEStepWork {
  float* r;  // the block's responsibilities, K rows of BlockValues
  int K;
  const TKernelComponent* components;
  double* block;        // K + 3 rows of BlockValues
  TLaneSum* sums;       // per component: S, T and Q (see TEMKernel)
  TLaneSum* logSum;     // sum of the mantissa logarithms
  double* exponentSum;  // Lanes exact sums of binary exponents
};

// The vector types below are never passed or returned by value: their calling
// convention differs between instruction sets, and a by-value AVX vector in
// a function of the baseline set would change the ABI. The helpers take
// references and write their results into them, all of them inlined; bits
// are reinterpreted with __builtin_bit_cast, std::bit_cast being a function.

// GCC vector types of W doubles, the native width of a variant: 2 for SSE2,
// 4 for AVX2, 8 for AVX-512. Each group of Lanes values is Lanes / W vectors,
// so the lane layout of the sums, and every result, is the same in all variants.
template <int W>
struct TSimd {
  // typedef: GCC 12 ignores a dependent vector_size on an alias-declaration.
  typedef double V __attribute__((vector_size(W * sizeof(double))));
  typedef std::uint64_t Bits __attribute__((vector_size(W * sizeof(double))));
  typedef std::int64_t Mask __attribute__((vector_size(W * sizeof(double))));
  typedef float Singles __attribute__((vector_size(W * sizeof(float))));
};

template <int W>
struct TVecOps {
  using V = typename TSimd<W>::V;
  using Bits = typename TSimd<W>::Bits;
  using Mask = typename TSimd<W>::Mask;
  using Singles = typename TSimd<W>::Singles;
  static constexpr std::size_t Groups = Lanes / W;

  [[gnu::always_inline]] static void Load(V& v, const double* p) { std::memcpy(&v, p, sizeof v); }
  [[gnu::always_inline]] static void Store(double* p, const V& v) { std::memcpy(p, &v, sizeof v); }
  [[gnu::always_inline]] static void LoadSingles(V& out, const float* p) {
    Singles v;
    std::memcpy(&v, p, sizeof v);
    out = __builtin_convertvector(v, V);
  }
  // Rounds to single floats, stores them and gives back the rounded values
  // (read back: GCC 12 widens a register of singles in two halves).
  [[gnu::always_inline]] static void StoreAsSingles(float* p, const V& v, V& rounded) {
    const Singles single = __builtin_convertvector(v, Singles);
    std::memcpy(p, &single, sizeof single);
    LoadSingles(rounded, p);
  }

  // exp(y) for y <= 0 (exp(ExpArgFloor) below it; NaN stays NaN): Cody-Waite
  // reduction y = k ln 2 + r with |r| <= ln 2 / 2, a degree-11 polynomial (the
  // Chebyshev fit of exp on that interval, 2e-17 relative with these rounded
  // coefficients), 2^k from exponent bits. About one ulp.
  [[gnu::always_inline]] static void ExpOfNonPositive(const V& argument, V& out) {
    const V y = argument < ExpArgFloor ? V{} + ExpArgFloor : argument;
    const V shifted = y * Log2E + RoundShift;
    const V k = shifted - RoundShift;
    const V r = (y - k * Ln2Hi) - k * Ln2Lo;
    V p = V{} + 0x1.af631d60cefdcp-26;
    p = p * r + 0x1.28b405cda9f62p-22;
    p = p * r + 0x1.71ddf57468efap-19;
    p = p * r + 0x1.a01991ac32710p-16;
    p = p * r + 0x1.a01a01b1438c7p-13;
    p = p * r + 0x1.6c16c187fbffdp-10;
    p = p * r + 0x1.111111110f225p-7;
    p = p * r + 0x1.555555554f0cep-5;
    p = p * r + 0x1.555555555555ap-3;
    p = p * r + 0x1.0000000000011p-1;
    p = p * r + 1.0;
    p = p * r + 1.0;
    // k is in -1021 .. 0 here, so k + 1023 is a valid biased exponent.
    const Bits kBits = __builtin_bit_cast(Bits, shifted) - std::bit_cast<std::uint64_t>(RoundShift);
    out = p * __builtin_bit_cast(V, (kBits + 1023u) << 52);
  }

  // ln v = exponent ln 2 + lnMantissa for positive normal doubles v, with the
  // mantissa m in [sqrt(1/2), sqrt(2)): lnMantissa = 2 atanh(s), s = (m - 1) / (m + 1),
  // |s| <= 0.172, series to s^21 (truncation below 1e-17 relative). The
  // exponent comes back as a double so that its sum stays exact.
  [[gnu::always_inline]] static void SplitLog(const V& v, V& exponent, V& lnMantissa) {
    const Bits bits = __builtin_bit_cast(Bits, v);
    V m = __builtin_bit_cast(V, (bits & 0x000fffffffffffffu) | 0x3ff0000000000000u);
    V e = __builtin_bit_cast(V, (bits >> 52) | 0x4330000000000000u) - (0x1p52 + 1023.0);
    const Mask high = m > 0x1.6a09e667f3bcdp0;  // sqrt(2)
    m = high ? m * 0.5 : m;
    e = high ? e + 1.0 : e;
    const V f = m - 1.0;  // exact
    const V s = f / (2.0 + f);
    const V w = s * s;
    V p = V{} + 2.0 / 21.0;
    p = p * w + 2.0 / 19.0;
    p = p * w + 2.0 / 17.0;
    p = p * w + 2.0 / 15.0;
    p = p * w + 2.0 / 13.0;
    p = p * w + 2.0 / 11.0;
    p = p * w + 2.0 / 9.0;
    p = p * w + 2.0 / 7.0;
    p = p * w + 2.0 / 5.0;
    p = p * w + 2.0 / 3.0;
    lnMantissa = (s + s) + s * w * p;
    exponent = e;
  }

  // A TLaneSum held in registers.
  struct TSum {
    V s[Groups], c[Groups];
  };
  [[gnu::always_inline]] static void ToRegisters(TSum& v, const TLaneSum& sum) {
    for (std::size_t g = 0; g < Groups; ++g) {
      Load(v.s[g], sum.s + g * W);
      Load(v.c[g], sum.c + g * W);
    }
  }
  [[gnu::always_inline]] static void ToMemory(TLaneSum& sum, const TSum& v) {
    for (std::size_t g = 0; g < Groups; ++g) {
      Store(sum.s + g * W, v.s[g]);
      Store(sum.c + g * W, v.c[g]);
    }
  }
  // TwoSum: the rounding error of s + v is exact and goes into c.
  [[gnu::always_inline]] static void Add(TSum& sum, std::size_t g, const V& v) {
    const V t = sum.s[g] + v;
    const V vPart = t - sum.s[g];
    const V sPart = t - vPart;
    sum.c[g] += (sum.s[g] - sPart) + (v - vPart);
    sum.s[g] = t;
  }

  // One block of `count` values x (count a multiple of Lanes, the last
  // `count - valid` of them padding). Returns the number of values whose
  // mixture density is below DoubleRangeFloor (or NaN); they get responsibility
  // 0 and no share of the sums, and are left to the extended recomputation.
  [[gnu::always_inline]] static std::size_t EStepBlock(const TEStepWork& w, const float* values,
                                                       std::size_t count, std::size_t valid) {
    const int K = w.K;
    double* total = w.block + static_cast<std::size_t>(K) * BlockValues;
    double* inverse = total + BlockValues;
    // The block's values widened once, for all the component loops.
    double* x = inverse + BlockValues;
    for (std::size_t i = 0; i < count; i += W) {
      V widened;
      LoadSingles(widened, values + i);
      Store(x + i, widened);
    }

    for (int j = 0; j < K; ++j) {
      const TKernelComponent c = w.components[j];
      double* density = w.block + static_cast<std::size_t>(j) * BlockValues;
      for (std::size_t i = 0; i < count; i += W) {
        V d;
        Load(d, x + i);
        d = d - c.mean;
        V e;
        ExpOfNonPositive(d * d * c.negInvQ, e);
        const V v = c.a * e;
        Store(density + i, v);
        if (j == 0) {
          Store(total + i, v);
        } else {
          V sum;
          Load(sum, total + i);
          Store(total + i, sum + v);
        }
      }
    }
    // Padding: mixture density 1 (logarithm 0) and component densities 0.
    for (std::size_t i = valid; i < count; ++i) {
      total[i] = 1.0;
      for (int j = 0; j < K; ++j) w.block[static_cast<std::size_t>(j) * BlockValues + i] = 0.0;
    }

    // ln of the mixture densities: each lane multiplies up the mantissas (in
    // [1, 2), so at most 2^(BlockValues / Lanes) per block) and sums the binary
    // exponents exactly; one logarithm per lane and block then finishes it. A
    // product's rounding costs no more than a logarithm's.
    Mask inRangeCount{};
    V product[Groups], exponentSum[Groups];
    for (std::size_t g = 0; g < Groups; ++g) {
      product[g] = V{} + 1.0;
      Load(exponentSum[g], w.exponentSum + g * W);
    }
    for (std::size_t i = 0; i < count; i += Lanes) {
      for (std::size_t g = 0; g < Groups; ++g) {
        V t;
        Load(t, total + i + g * W);
        const Mask inRange = t >= DoubleRangeFloor;
        inRangeCount -= inRange;  // true is -1
        Store(inverse + i + g * W, inRange ? 1.0 / t : V{} + 0.0);
        const Bits bits = __builtin_bit_cast(Bits, inRange ? t : V{} + 1.0);
        product[g] *= __builtin_bit_cast(V, (bits & 0x000fffffffffffffu) | 0x3ff0000000000000u);
        exponentSum[g] += __builtin_bit_cast(V, (bits >> 52) | 0x4330000000000000u) - (0x1p52 + 1023.0);
      }
    }
    TSum logSum;
    ToRegisters(logSum, *w.logSum);
    for (std::size_t g = 0; g < Groups; ++g) {
      V exponent, lnMantissa;
      SplitLog(product[g], exponent, lnMantissa);
      Store(w.exponentSum + g * W, exponentSum[g] + exponent);
      Add(logSum, g, lnMantissa);
    }
    ToMemory(*w.logSum, logSum);

    for (int j = 0; j < K; ++j) {
      const double* density = w.block + static_cast<std::size_t>(j) * BlockValues;
      float* r = w.r + static_cast<std::size_t>(j) * BlockValues;
      const double mean = w.components[j].mean;
      TLaneSum* sums = w.sums + 3 * static_cast<std::size_t>(j);
      TSum sumR, sumXR;
      ToRegisters(sumR, sums[0]);
      ToRegisters(sumXR, sums[1]);
      for (std::size_t i = 0; i < count; i += Lanes) {
        for (std::size_t g = 0; g < Groups; ++g) {
          const std::size_t at = i + g * W;
          V density_at, inverse_at, x_at, rv;
          Load(density_at, density + at);
          Load(inverse_at, inverse + at);
          Load(x_at, x + at);
          StoreAsSingles(r + at, density_at * inverse_at, rv);
          Add(sumR, g, rv);
          Add(sumXR, g, x_at * rv);  // exact: two 24-bit significands
        }
      }
      ToMemory(sums[0], sumR);
      ToMemory(sums[1], sumXR);
      // A pass of its own over the block, still in the first-level cache,
      // keeps every sum in registers.
      TSum sumQ;
      ToRegisters(sumQ, sums[2]);
      for (std::size_t i = 0; i < count; i += Lanes) {
        for (std::size_t g = 0; g < Groups; ++g) {
          const std::size_t at = i + g * W;
          V d, rAt;
          Load(d, x + at);
          d = d - mean;
          LoadSingles(rAt, r + at);
          Add(sumQ, g, d * d * rAt);
        }
      }
      ToMemory(sums[2], sumQ);
    }

    std::size_t inRangeTotal = 0;
    for (int l = 0; l < W; ++l) inRangeTotal += static_cast<std::size_t>(inRangeCount[l]);
    return count - inRangeTotal;
  }
};

std::size_t EStepBlockBaseline(const TEStepWork& w, const float* x, std::size_t count, std::size_t valid) {
  return TVecOps<2>::EStepBlock(w, x, count, valid);
}
// The wider layouts exist for x86 processors only; elsewhere every
// instruction set runs the baseline layout, which gives the same bits.
#if defined(__x86_64__) || defined(__i386__)
#define QUILLON_KERNEL_X86 1
[[gnu::target("avx2")]] std::size_t EStepBlockAvx2(const TEStepWork& w, const float* x, std::size_t count,
                                                   std::size_t valid) {
  return TVecOps<4>::EStepBlock(w, x, count, valid);
}
[[gnu::target("avx512f")]] std::size_t EStepBlockAvx512(const TEStepWork& w, const float* x,
                                                        std::size_t count, std::size_t valid) {
  return TVecOps<8>::EStepBlock(w, x, count, valid);
}
#else
#define QUILLON_KERNEL_X86 0
constexpr auto EStepBlockAvx2 = EStepBlockBaseline;
constexpr auto EStepBlockAvx512 = EStepBlockBaseline;
#endif
}  // namespace

TKernelIsa BestKernelIsa() {
#if QUILLON_KERNEL_X86
  static const TKernelIsa best = __builtin_cpu_supports("avx512f") ? TKernelIsa::Avx512
                                 : __builtin_cpu_supports("avx2")  ? TKernelIsa::Avx2
                                                                   : TKernelIsa::Baseline;
  return best;
#else
  return TKernelIsa::Baseline;
#endif
}

TEMKernel::TEMKernel(std::span<const float> x, int K, TKernelIsa isa)
    : x_(x),
      K_(K),
      isa_(isa),
      sumR_(static_cast<std::size_t>(K)),
      sumXR_(static_cast<std::size_t>(K)),
      sumQ_(static_cast<std::size_t>(K)),
      tail_(BlockValues, 0.0f),
      r_(static_cast<std::size_t>(K) * BlockValues),
      block_((static_cast<std::size_t>(K) + 3) * BlockValues),
      extended_(static_cast<std::size_t>(K)),
      components_(static_cast<std::size_t>(K)),
      factors_(static_cast<std::size_t>(K)),
      laneSums_(3 * static_cast<std::size_t>(K)) {
  // The loops run over whole groups of lanes: the last block reads a padded
  // copy of its values rather than past the end of the sample.
  const std::size_t lastBlock = x.size() / BlockValues * BlockValues;
  std::copy(x.begin() + static_cast<std::ptrdiff_t>(lastBlock), x.end(), tail_.begin());
}

void TEMKernel::ExtendedValue(std::size_t i, const float* mi) {
  // The densities exactly as MixtureDensities forms them, then the
  // responsibilities. A density that is surely 0 (weight 0, or an exponent
  // beyond extended range, about -11400) skips the costly exponential: a fit
  // whose components all lie far from the data sends every value here.
  constexpr long double beyondExtendedRange = 11500.0L;
  const long double xi = x_[i];
  long double total = 0.0L;
  for (int j = 0; j < K_; ++j) {
    const long double d = xi - mi[j];
    const auto& f = factors_[static_cast<std::size_t>(j)];
    const long double z = (d * d) / f.q;
    const bool zero = z > beyondExtendedRange || (f.a == 0 && !std::isnan(z));
    extended_[static_cast<std::size_t>(j)] = zero ? 0.0L : f.a * std::exp(-z);
    total += extended_[static_cast<std::size_t>(j)];
  }
  if (total > 0) {
    extendedL_ += std::log(total);
    ++positive_;
  }
  for (int j = 0; j < K_; ++j) {
    const std::size_t at = static_cast<std::size_t>(j);
    const float r = total == 0 ? 0.0f : static_cast<float>(extended_[at] / total);
    const long double d = xi - mi[j];
    sumR_[at] += r;
    sumXR_[at] += xi * r;
    sumQ_[at] += d * d * r;
  }
}

long double TEMKernel::EStep(const float* alpha, const float* mi, const float* sigma) {
  for (int j = 0; j < K_; ++j) {
    const TDensityFactors f = DensityFactors(alpha[j], sigma[j]);
    factors_[static_cast<std::size_t>(j)] = f;
    components_[static_cast<std::size_t>(j)] = {f.a, -1.0 / static_cast<double>(f.q), mi[j]};
  }
  for (auto& sum : laneSums_) sum = TLaneSum{};
  TLaneSum logSum{};
  double exponentSum[Lanes] = {};
  extendedL_ = 0.0L;
  positive_ = 0;
  for (auto* sums : {&sumR_, &sumXR_, &sumQ_}) std::fill(sums->begin(), sums->end(), 0.0L);

  const TEStepWork work{r_.data(),        K_,      components_.data(), block_.data(),
                        laneSums_.data(), &logSum, exponentSum};
  const auto blockFn = isa_ == TKernelIsa::Avx512 ? EStepBlockAvx512
                       : isa_ == TKernelIsa::Avx2 ? EStepBlockAvx2
                                                  : EStepBlockBaseline;
  const std::size_t n = x_.size();
  for (std::size_t first = 0; first < n; first += BlockValues) {
    const std::size_t valid = std::min(BlockValues, n - first);
    const std::size_t count = (valid + Lanes - 1) / Lanes * Lanes;
    const float* x = valid == BlockValues ? x_.data() + first : tail_.data();
    const std::size_t outside = blockFn(work, x, count, valid);
    positive_ += valid - outside;
    if (outside == 0) continue;
    for (std::size_t i = first; i < first + valid; ++i) {
      const double total = block_[static_cast<std::size_t>(K_) * BlockValues + (i - first)];
      if (!(total >= DoubleRangeFloor)) ExtendedValue(i, mi);
    }
  }

  long double exponents = 0.0L;
  for (const double e : exponentSum) exponents += e;
  for (int j = 0; j < K_; ++j) {
    const std::size_t at = static_cast<std::size_t>(j);
    sumR_[at] += ExtendedTotal(laneSums_[3 * at]);
    sumXR_[at] += ExtendedTotal(laneSums_[3 * at + 1]);
    sumQ_[at] += ExtendedTotal(laneSums_[3 * at + 2]);
  }
  if (positive_ == 0) return -std::numeric_limits<long double>::infinity();
  return exponents * Ln2Extended + ExtendedTotal(logSum) + extendedL_;
}

long double TEMKernel::SquaredDeviationSum(int j, float mean) const {
  // The E step summed the spread about the mean it used, c; about the new
  // mean c + e it is Q - 2 e D + e^2 S with D = sum (x - c) r = T - c S. This
  // spares keeping every value's responsibilities for a pass after the new
  // means are known. The sums are compensated, so the cancellation costs
  // nothing a single float would show until the component has collapsed onto
  // the deviation floor anyway.
  const std::size_t at = static_cast<std::size_t>(j);
  const long double c = components_[at].mean;
  const long double e = static_cast<long double>(mean) - c;
  const long double D = sumXR_[at] - c * sumR_[at];
  const long double spread = sumQ_[at] - 2.0L * e * D + e * e * sumR_[at];
  return spread > 0 ? spread : 0.0L;
}

}  // namespace quillon
