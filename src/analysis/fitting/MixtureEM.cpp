#include "fitting/MixtureEM.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/NumberText.h"
#include "core/SortStats.h"
#include "fitting/FitSupport.h"
#include "fitting/MixtureEMSteps.h"
#include "fitting/MixtureKernel.h"

namespace quillon {

TMixture InitialMixtureFromData(std::span<const float> x, int K) {
  const int B = HistogramBinCount(static_cast<int>(x.size()));
  TTab2d H;
  DataHistogram(x, H, B);
  const auto& counts = H[1];

  // Peaks as (count, bin) in ascending bin order.
  TTab2d P = MakeTab2d(2, 0);
  for (int u = 1; u + 1 < B; ++u) {
    if (counts[u] > counts[u - 1] && counts[u] > counts[u + 1]) {
      P[0].push_back(counts[u]);
      P[1].push_back(u);
    }
  }
  // Without a peak every bin stands in for one. Listing them from the last bin
  // down makes the stable sort below put the lower bin first among equal counts.
  if (P[0].empty()) {
    for (int b = B - 1; b >= 0; --b) {
      P[0].push_back(counts[b]);
      P[1].push_back(b);
    }
  }
  const int p = static_cast<int>(P[0].size());
  SortPairTableBubble(P, p - 1);

  TMixture m{TTab1d(K), TTab1d(K), TTab1d(K, 1.0f)};
  double sum = 0.0;
  for (int j = 0; j < K; ++j) {
    // Place 0 is the last entry (the highest count), wrapping when K > p.
    const std::size_t entry = static_cast<std::size_t>(p - 1 - j % p);
    const auto bin = static_cast<std::size_t>(P[1][entry]);
    m.mi[j] = static_cast<float>(H[0][bin]);
    m.alpha[j] = static_cast<float>(P[0][entry]);
    sum += m.alpha[j];
  }
  // A zero sum only happens without a peak when no value is counted (all
  // values equal, so zero bin width). Zero weights would leave every value
  // without density, a fit that can never explain anything; equal weights
  // start the components on the value itself.
  for (auto& weight : m.alpha)
    weight = sum > 0 ? static_cast<float>(weight / sum) : static_cast<float>(1.0 / K);
  return m;
}

TMixture InitialMixtureRandom(std::span<const float> x, int K, TRandomEngine& rng) {
  const double lo = x.front(), hi = x.back();
  TMixture m{TTab1d(K), TTab1d(K), TTab1d(K)};
  double sum = 0.0;
  for (int j = 0; j < K; ++j) {
    const double u1 = UniformDraw(rng);
    const double u2 = UniformDraw(rng);
    const double u3 = UniformDraw(rng);
    m.alpha[j] = static_cast<float>(u1);
    m.mi[j] = static_cast<float>(u2 * (hi - lo) + lo);
    m.sigma[j] = static_cast<float>(u3 * 2.0 + 0.2);
    sum += m.alpha[j];
  }
  for (auto& weight : m.alpha) weight = static_cast<float>(weight / sum);
  return m;
}

bool EMConverged(long double Lprev, long double L, float prec) {
  return Lprev != 0 && static_cast<long double>(prec) > 100 * std::fabs((L - Lprev) / Lprev);
}

long double MixtureBIC(long double L, int N, int K, bool isZero) {
  const int parameters = isZero ? 3 * K - 2 : 3 * K - 1;
  return std::log(static_cast<long double>(N)) * parameters + 2 * std::fabs(L);
}

float UpdatedDeviation(long double V, long double S) {
  const float deviation = S > 0 ? static_cast<float>(std::sqrt(V / S)) : DeviationFloor;
  return deviation < DeviationFloor ? DeviationFloor : deviation;
}

TFitOutcome FitMixtureTask(TEMLoop loop, const TFitDataSet& fitData, const TSingleFitResults& task,
                           TRandomEngine& rng, const std::atomic<bool>& abort) {
  // Records that do not describe a sample would index out of range: fail the
  // task like a sample without values rather than read past the data.
  if (task.SampIdx < 0 || static_cast<std::size_t>(task.SampIdx) >= fitData.size())
    throw TFitFailure("the task names no sample of the fit data");
  const TTab1d& data = fitData[static_cast<std::size_t>(task.SampIdx)].Data;
  const int N = task.NRow, K = task.Ncomp;
  if (N <= 0) throw TFitFailure("the sample has no values to fit");
  if (static_cast<std::size_t>(N) > data.size())
    throw TFitFailure("the task has more values than its sample");
  if (K < 1) throw TFitFailure("a mixture needs at least one component");

  const std::span<const float> x(data.data(), static_cast<std::size_t>(N));
  TMixture m = task.IsRand ? InitialMixtureRandom(x, K, rng) : InitialMixtureFromData(x, K);
  if (task.IsZero) m.mi[0] = 0.0f;

  TFitOutcome outcome;
  const TEMRun run = loop(x, m, task.IsZero, task.EMMaxIter, task.EMPrec, abort);
  if (run.aborted) return outcome;

  SortComponentsByMean(m.alpha, m.mi, m.sigma, K);
  outcome.Done = true;
  outcome.Alpha = std::move(m.alpha);
  outcome.Mean = std::move(m.mi);
  outcome.Sigma = std::move(m.sigma);
  outcome.Bic = MixtureBIC(run.L, N, K, task.IsZero);
  outcome.Iterations = run.iterations;
  return outcome;
}

void RecordFitOutcome(TSingleFitResults& task, const TFitOutcome& outcome) {
  task.IsDone = outcome.Done;
  if (!outcome.Done) return;
  task.alpha = outcome.Alpha;
  task.mi = outcome.Mean;
  task.sigma = outcome.Sigma;
  task.EMiters = outcome.Iterations;
  task.BIC = static_cast<float>(outcome.Bic);
  task.BICExact = outcome.Bic;
}

TGridTable DecompositionsTableOf(const TFitQueue& queue, char decimalSeparator, int minSupport) {
  TGridTable table;
  table.Headers = DecompositionsTableHeaders();
  std::vector<std::size_t> order;
  bool anyDegenerate = false;
  for (std::size_t t = 0; t < queue.size(); ++t)
    if (queue[t].IsDone) {
      order.push_back(t);
      anyDegenerate = anyDegenerate || IsDegenerateFit(queue[t], minSupport);
    }
  if (anyDegenerate) table.Headers.emplace_back(DegenerateColumnTitle);
  table.Cols = static_cast<std::int32_t>(table.Headers.size());
  // The list holds each sample's tasks by initial condition, then component
  // count; a stable sort keeps the initial conditions in order within a count.
  std::stable_sort(order.begin(), order.end(), [&queue](std::size_t a, std::size_t b) {
    if (queue[a].SampIdx != queue[b].SampIdx) return queue[a].SampIdx < queue[b].SampIdx;
    return queue[a].Ncomp < queue[b].Ncomp;
  });
  const char sep = decimalSeparator;
  for (const std::size_t t : order) {
    const TSingleFitResults& task = queue[t];
    std::vector<std::string> row{task.SampleLab,
                                 std::to_string(task.Ncomp),
                                 Format3(task.BICExact, sep),
                                 std::to_string(task.EMiters),
                                 FormatList3(task.alpha, sep),
                                 FormatList3(task.mi, sep),
                                 FormatList3(task.sigma, sep)};
    if (anyDegenerate) row.emplace_back(IsDegenerateFit(task, minSupport) ? "yes" : "no");
    table.Data.AppendRow(row);
    ++table.Rows;
  }
  return table;
}

namespace {

// The iterations on the vectorised kernel: one E step pass that also sums
// each component's responsibilities, then per component one pass for its spread.
TEMRun KernelEMLoop(std::span<const float> x, TMixture& m, bool isZero, int maxIter, float prec,
                    const std::atomic<bool>& abort) {
  const int N = static_cast<int>(x.size());
  const int K = static_cast<int>(m.alpha.size());
  TEMKernel kernel(x, K);
  return IterateEM(
      maxIter, prec, abort, [&] { return kernel.EStep(m.alpha.data(), m.mi.data(), m.sigma.data()); },
      [&] {
        for (int j = 0; j < K; ++j) {
          const long double S = kernel.SumR(j);
          m.alpha[j] = UpdatedWeight(S, N);
          m.mi[j] = UpdatedMean(S, kernel.SumXR(j), isZero && j == 0);
          m.sigma[j] = UpdatedDeviation(kernel.SquaredDeviationSum(j, m.mi[j]), S);
        }
      });
}

}  // namespace

TFitOutcome FitMixtureEM(const TFitDataSet& fitData, const TSingleFitResults& task, TRandomEngine& rng,
                         const std::atomic<bool>& abort) {
  return FitMixtureTask(KernelEMLoop, fitData, task, rng, abort);
}

}  // namespace quillon
