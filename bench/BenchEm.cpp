// quillon-bench em: the EM fit against its extended-precision reference, in
// nanoseconds per value x component x iteration (100 forced iterations). Times
// are the thread's processor time, so that other processes on a shared
// machine count less; the fast fit takes the best of five runs.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

#include "Bench.h"
#include "fitting/MixtureEM.h"
#include "fitting/MixtureEMReference.h"

namespace {

using namespace quillon;

constexpr int Iterations = 100;

// n values of a three-component mixture on a log2-like scale, ascending.
TFitDataSet MakeSample(int n) {
  std::mt19937_64 engine(20261215);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> pick;
  TFitData data;
  for (int i = 0; i < n; ++i) {
    const double u = pick(engine);
    const double value = u < 0.5   ? 4.0 + 0.8 * normal(engine)
                         : u < 0.8 ? 7.0 + 1.0 * normal(engine)
                                   : 10.5 + 0.7 * normal(engine);
    data.Data.push_back(static_cast<float>(value));
  }
  std::sort(data.Data.begin(), data.Data.end());
  data.NRow = n;
  return {data};
}

using TFit = TFitOutcome (*)(const TFitDataSet&, const TSingleFitResults&, TRandomEngine&,
                             const std::atomic<bool>&);

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Processor seconds of the fastest of `repeats` fits.
double TimeFit(TFit fit, const TFitDataSet& sample, int K, int repeats) {
  double best = 1e300;
  for (int repeat = 0; repeat < repeats; ++repeat) {
    TSingleFitResults task;
    task.SampleLab = "bench";
    task.Ncomp = K;
    task.NRow = sample[0].NRow;
    task.EMPrec = 0.0f;  // never met: every fit runs to the cap
    task.EMMaxIter = Iterations;
    TRandomEngine rng(1);
    const std::atomic<bool> abort{false};
    const double start = ThreadSeconds();
    const TFitOutcome outcome = fit(sample, task, rng, abort);
    best = std::min(best, ThreadSeconds() - start);
    if (outcome.Iterations != Iterations)
      std::fprintf(stderr, "em: fit stopped after %d iterations\n", outcome.Iterations);
  }
  return best;
}

int RunEm(const std::vector<std::string>&) {
  for (const int n : {10000, 50000, 200000}) {
    const TFitDataSet sample = MakeSample(n);
    for (const int K : {2, 5, 8}) {
      const double perUnit = 1e9 / (static_cast<double>(n) * K * Iterations);
      const double fast = TimeFit(FitMixtureEM, sample, K, 5) * perUnit;
      const double reference = TimeFit(FitMixtureEMReference, sample, K, 1) * perUnit;
      std::printf("em N=%d K=%d fast_ns=%.1f reference_ns=%.1f ratio=%.1f\n", n, K, fast, reference,
                  reference / fast);
      std::fflush(stdout);
    }
  }
  return 0;
}

const bench::TRegisterCommand reg("em", RunEm);

}  // namespace
