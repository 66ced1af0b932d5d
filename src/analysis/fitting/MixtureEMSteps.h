#pragma once
// The steps of one EM fit that the fast fit and its extended-precision
// reference share: the two starts, the stop test, the per-component update of
// the M step and the task around the iteration loop (BIC, sort, table row,
// outcome fields). Internal to the fitting; tests use the pieces directly.
#include <atomic>
#include <span>

#include "fitting/MixtureEM.h"

namespace quillon {

// A mixture of K components: weights, means and standard deviations.
struct TMixture {
  TTab1d alpha, mi, sigma;
};

// Floor of every fitted standard deviation (the single float nearest 0.001).
constexpr float DeviationFloor = 0.001f;

// The single-float factors of a component's weighted density a exp(-(x - mean)^2 / q):
// a = alpha / (sigma sqrt(2 pi)) and q = 2 sigma^2, with sqrt(2 pi) as a single float.
struct TDensityFactors {
  float a, q;
};
inline TDensityFactors DensityFactors(float alpha, float sigma) {
  constexpr float sqrtTwoPi = static_cast<float>(2.506628274631000502415765284811045253L);
  return {alpha / (sigma * sqrtTwoPi), 2.0f * sigma * sigma};
}

// Start from the histogram of x (ascending, at least one value) with
// HistogramBinCount bins: component j takes the (j mod p)-th highest of the p
// interior peaks (equal counts: the higher bin first), mean at its bin centre,
// weight its count, deviation 1; weights are then divided by their sum. Without
// a peak every bin counts as one, taken by count, highest first (equal counts:
// the lower bin first); when no bin counts a value (all values equal) the
// weights are equal.
TMixture InitialMixtureFromData(std::span<const float> x, int K);

// Random start: for each component three draws U1, U2, U3 on [0, 1), weight
// U1, mean U2 (max - min) + min, deviation 2 U3 + 0.2; weights then divided by
// their sum. x ascending, at least one value.
TMixture InitialMixtureRandom(std::span<const float> x, int K, TRandomEngine& rng);

// Stop test of the iteration with log-likelihood L after one with Lprev: the
// relative change in percent is below prec. Never true when Lprev is 0, so the
// first iteration never stops.
bool EMConverged(long double Lprev, long double L, float prec);

// BIC = ln N k + 2 |L| with k = 3K - 1 free parameters (3K - 2 with a mean held at 0).
long double MixtureBIC(long double L, int N, int K, bool isZero);

// The M-step update of one component from its responsibility sums S = sum r,
// T = sum x r and, once the mean is known, V = sum (x - mean)^2 r, over N values.
inline float UpdatedWeight(long double S, int N) { return static_cast<float>(S / N); }
inline float UpdatedMean(long double S, long double T, bool heldAtZero) {
  if (heldAtZero || !(S > 0)) return 0.0f;
  return static_cast<float>(T / S);
}
float UpdatedDeviation(long double V, long double S);

// How an iteration loop ended: the log-likelihood of its last E step (0 when
// there was none), the number of completed M steps, and whether it stopped on
// the abort flag. An E step in which no value has a mixture density above 0
// has likelihood 0: its L is minus infinity, not the empty sum 0, so that a
// fit which explains no value gets an infinite BIC instead of the best one.
// The stop test treats both alike (never met).
struct TEMRun {
  long double L = 0.0L;
  int iterations = 0;
  bool aborted = false;
};

// The iteration control of EM: eStep() returns the log-likelihood at the
// current parameters, mStep() updates them from that E step. Stops before the
// M step when the stop test is met, after maxIter M steps, or at once when
// abort is seen set (read once per iteration; a relaxed read is enough).
template <class EStep, class MStep>
TEMRun IterateEM(int maxIter, float prec, const std::atomic<bool>& abort, EStep eStep, MStep mStep) {
  TEMRun run;
  long double Lprev = 0.0L;
  while (run.iterations < maxIter) {
    if (abort.load(std::memory_order_relaxed)) {
      run.aborted = true;
      return run;
    }
    run.L = eStep();
    if (EMConverged(Lprev, run.L, prec)) break;
    mStep();
    Lprev = run.L;
    ++run.iterations;
  }
  return run;
}

// The EM iterations from m (updated in place) on x until the stop test or
// maxIter, reading abort once per iteration.
using TEMLoop = TEMRun (*)(std::span<const float> x, TMixture& m, bool isZero, int maxIter, float prec,
                           const std::atomic<bool>& abort);

// FitMixtureEM with the given iteration loop: checks the sample (read in
// place), starts, iterates and returns the outcome (see FitMixtureEM).
TFitOutcome FitMixtureTask(TEMLoop loop, const TFitDataSet& fitData, const TSingleFitResults& task,
                           TRandomEngine& rng, const std::atomic<bool>& abort);

}  // namespace quillon
