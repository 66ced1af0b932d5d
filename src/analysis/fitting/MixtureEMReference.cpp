/*
 * Runs EM over a full table of extended densities and leaves the start and the outcome to
 * FitMixtureTask. Each E step fills D from the current mixture; the M step reads only D and x
 * while it overwrites that mixture, so it must follow an E step.
 */
#include "fitting/MixtureEMReference.h"

#include <cmath>
#include <limits>

#include "fitting/MixtureEMSteps.h"

namespace quillon {
namespace {

TEMRun ExtendedEMLoop(std::span<const float> x, TMixture& m, bool isZero, int maxIter, float prec,
                      const std::atomic<bool>& abort) {
  const std::size_t N = x.size();
  const int K = static_cast<int>(m.alpha.size());
  TTab2d D;
  TTab1d r(N);
  const auto eStep = [&] {
    MixtureDensities(x, K, m.alpha.data(), m.mi.data(), m.sigma.data(), D);
    long double L = 0.0L;
    std::size_t positive = 0;
    for (const long double mixture : D[static_cast<std::size_t>(K)]) {
      // A density of 0 is skipped, as its logarithm would make the whole sum minus infinity.
      if (mixture > 0) {
        L += std::log(mixture);
        ++positive;
      }
    }
    return positive == 0 ? -std::numeric_limits<long double>::infinity() : L;
  };
  const auto mStep = [&] {
    const auto& mixture = D[static_cast<std::size_t>(K)];
    for (int j = 0; j < K; ++j) {
      const auto& component = D[static_cast<std::size_t>(j)];
      for (std::size_t i = 0; i < N; ++i)
        r[i] = mixture[i] == 0 ? 0.0f : static_cast<float>(component[i] / mixture[i]);
      long double S = 0.0L, T = 0.0L;
      for (std::size_t i = 0; i < N; ++i) {
        S += r[i];
        T += static_cast<long double>(x[i]) * r[i];
      }
      m.alpha[j] = UpdatedWeight(S, static_cast<int>(N));
      m.mi[j] = UpdatedMean(S, T, isZero && j == 0);
      long double V = 0.0L;
      for (std::size_t i = 0; i < N; ++i) {
        // The mean is the one just stored, already rounded to a single float, so this pass cannot
        // join the one above.
        const long double d = static_cast<long double>(x[i]) - m.mi[j];
        V += d * d * r[i];
      }
      m.sigma[j] = UpdatedDeviation(V, S);
    }
  };
  return IterateEM(maxIter, prec, abort, eStep, mStep);
}

}  // namespace

TFitOutcome FitMixtureEMReference(const TFitDataSet& fitData, const TSingleFitResults& task,
                                  TRandomEngine& rng, const std::atomic<bool>& abort) {
  return FitMixtureTask(ExtendedEMLoop, fitData, task, rng, abort);
}

}  // namespace quillon
