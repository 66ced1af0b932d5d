#include "fitting/ModelSelection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>

#include "core/NumberText.h"
#include "core/SortStats.h"
#include "fitting/FitData.h"
#include "fitting/Intersections.h"
#include "fitting/MixtureEM.h"
#include "fitting/SampleCurve.h"

namespace quillon {

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();

// Indices of the finished tasks of one sample, in list order. A task that did
// not finish has no model to read and takes no part in the choice.
std::vector<std::vector<std::size_t>> FinishedTasksBySample(const TFitQueue& queue, std::size_t samples) {
  std::vector<std::vector<std::size_t>> bySample(samples);
  for (std::size_t t = 0; t < queue.size(); ++t) {
    const TSingleFitResults& task = queue[t];
    const std::size_t k = static_cast<std::size_t>(task.Ncomp);
    if (task.IsDone && task.SampIdx >= 0 && static_cast<std::size_t>(task.SampIdx) < samples &&
        task.alpha.size() == k && task.mi.size() == k && task.sigma.size() == k)
      bySample[static_cast<std::size_t>(task.SampIdx)].push_back(t);
  }
  return bySample;
}

// The component count whose median BIC over the initial conditions is
// smallest; equal medians keep the smaller count. When no median compares
// (all NaN), the smallest count that has tasks.
int ChooseComponentCount(const TFitQueue& queue, const std::vector<std::size_t>& tasks, int kmin, int kmax) {
  int chosen = -1, firstWithTasks = -1;
  float best = Infinity;
  TTab1d bics;
  for (int k = kmin; k <= kmax; ++k) {
    bics.clear();
    for (const std::size_t t : tasks)
      if (queue[t].Ncomp == k) bics.push_back(queue[t].BIC);
    if (bics.empty()) continue;
    if (firstWithTasks < 0) firstWithTasks = k;
    const float median = MedianOf(bics, static_cast<int>(bics.size()) - 1);
    if (median < best) {
      best = median;
      chosen = k;
    }
  }
  return chosen < 0 ? firstWithTasks : chosen;
}

// The task of that count with the smallest BIC, the first one on equal values
// (the first one too when no BIC compares). -1 when there is no such task.
long ChooseStart(const TFitQueue& queue, const std::vector<std::size_t>& tasks, int k) {
  long chosen = -1, first = -1;
  float best = Infinity;
  for (const std::size_t t : tasks) {
    if (queue[t].Ncomp != k) continue;
    if (first < 0) first = static_cast<long>(t);
    if (queue[t].BIC < best) {
      best = queue[t].BIC;
      chosen = static_cast<long>(t);
    }
  }
  return chosen < 0 ? first : chosen;
}

// Bin width of the sample's histogram times N: turns densities into expected
// counts per bin. With fewer than two bins there is no second centre to
// measure the width from, so it is taken from the range itself.
// Values whose densities are held at a time: 16,384 x (k + 1) x 16 bytes.
constexpr std::size_t DensityBlock = std::size_t{1} << 14;

float HistogramScale(std::span<const float> x) {
  const int n = static_cast<int>(x.size());
  const int bins = HistogramBinCount(n);
  if (n == 0 || bins == 0) return 0.0f;
  if (bins < 2) {
    const float width = (x.back() - x.front()) / static_cast<float>(bins);
    return static_cast<float>(static_cast<long double>(width) * n);
  }
  TTab2d histogram;
  DataHistogram(x, histogram, bins);
  return static_cast<float>((histogram[0][1] - histogram[0][0]) * n);
}

// Chooses the model of sample s, records it in the assembly's results, noise
// level table and page lists, and returns the sample's noise value (+inf when
// it has no intersection). D is working space reused across samples.
float AssembleSample(const TFitDataSet& fitData, const TFitQueue& queue, std::size_t s,
                     const std::vector<std::size_t>& finished, const TFitSettings& settings, char sep,
                     TAssembly& assembly, TTab2d& D) {
  // A collapsed fit is no candidate, neither for its count's median BIC nor
  // as the start taken; when every fit collapsed there is nothing better to
  // offer, and the log says so.
  std::vector<std::size_t> candidates;
  for (const std::size_t t : finished)
    if (!IsDegenerateFit(queue[t], settings.MinSupport)) candidates.push_back(t);
  const std::vector<std::size_t>& tasks = candidates.empty() ? finished : candidates;
  const int k = ChooseComponentCount(queue, tasks, settings.KMin, settings.KMax);
  const long chosenIndex = ChooseStart(queue, tasks, k);
  if (chosenIndex < 0) throw std::invalid_argument("AssembleFitResults: no finished task for a sample");
  const TSingleFitResults& chosen = queue[static_cast<std::size_t>(chosenIndex)];

  const TTab1d& data = fitData[s].Data;
  const std::span<const float> x(data);
  const float scale = HistogramScale(x);

  // The densities of a million values would take (k + 1) x 16 MB at once:
  // they are computed and walked block by block instead.
  long double peak = 0.0L;
  TIntersectionWalk walk(k, scale, chosen.mi, sep);
  for (std::size_t begin = 0; begin < x.size(); begin += DensityBlock) {
    const std::span<const float> block = x.subspan(begin, std::min(DensityBlock, x.size() - begin));
    MixtureDensities(block, k, chosen.alpha.data(), chosen.mi.data(), chosen.sigma.data(), D);
    for (const long double density : D[static_cast<std::size_t>(k)])
      if (density * scale > peak) peak = density * scale;
    walk.Add(block, D);
  }
  assembly.CurvePeak = peak == 0.0L ? 1.0 : static_cast<double>(peak);

  TIntersections cuts = std::move(walk).Result();
  for (std::string& item : cuts.Items) assembly.ManualLevelItems.push_back(std::move(item));

  TFitResult& result = assembly.FitResults[s];
  result.SampleName = chosen.SampleLab;
  result.Noise = cuts.Noise;
  result.Kcomp = k;
  result.Nrow = static_cast<std::int32_t>(data.size());
  result.ISct = cuts.Count;
  result.alpha = chosen.alpha;
  result.mi = chosen.mi;
  result.sigma = chosen.sigma;
  result.Histogram = SampleHistogram(x);
  result.IStab = cuts.Table;

  assembly.SetAside.push_back({chosen.SampleLab, static_cast<int>(finished.size()),
                               static_cast<int>(finished.size() - candidates.size())});
  assembly.ChartItems.push_back(chosen.SampleLab);
  assembly.ChosenTasks.push_back(static_cast<std::size_t>(chosenIndex));

  assembly.NoiseLevelTable.Data.AppendRow({chosen.SampleLab, cuts.Found ? Format5(cuts.Noise, sep) : "NA",
                                           Format3(chosen.BIC, sep), std::to_string(k),
                                           cuts.Found ? cuts.Text : "NA", FormatList3(chosen.alpha, sep),
                                           FormatList3(chosen.mi, sep), FormatList3(chosen.sigma, sep)});
  ++assembly.NoiseLevelTable.Rows;
  return cuts.Found ? cuts.Noise : Infinity;
}

}  // namespace

TAssembly AssembleFitResults(const TFitDataSet& fitData, const TFitQueue& queue, const TFitSettings& settings,
                             int sampleCount, char decimalSeparator, const std::atomic<bool>& abort) {
  TAssembly assembly;
  const char sep = decimalSeparator;
  assembly.NoiseLevelTable.Headers = NoiseLevelTableHeaders();
  assembly.NoiseLevelTable.Cols = static_cast<std::int32_t>(NoiseLevelTableHeaders().size());
  assembly.DecompositionsTable = DecompositionsTableOf(queue, sep, settings.MinSupport);

  const std::size_t samples = static_cast<std::size_t>(std::max(sampleCount, 0));
  if (samples > fitData.size())
    throw std::invalid_argument("AssembleFitResults: fit data missing for a sample");
  assembly.FitResults.assign(samples, TFitResult{});
  const auto tasksBySample = FinishedTasksBySample(queue, samples);

  TTab1d noiseValues;  // per sample; +inf for one without intersections
  TTab2d D;
  for (std::size_t s = 0; s < samples; ++s) {
    if (abort.load(std::memory_order_relaxed)) return assembly;
    noiseValues.push_back(AssembleSample(fitData, queue, s, tasksBySample[s], settings, sep, assembly, D));
  }

  const float lowest = MinIgnoringNaN(noiseValues, static_cast<int>(noiseValues.size()) - 1);
  const bool anyFound = !std::isnan(lowest) && lowest != Infinity;
  assembly.NoiseLevelTable.Data.AppendRow(
      {"Minimum", anyFound ? Format5(lowest, sep) : "NA", "", "", "", "", "", ""});
  ++assembly.NoiseLevelTable.Rows;

  // Several individual samples have no common list of points; their smallest
  // noise value stands for them all.
  if (settings.FilterType == TFilterType::IndividualSample && samples > 1) {
    assembly.ManualLevelItems.clear();
    if (anyFound) assembly.ManualLevelItems.push_back(Format5(lowest, sep));
  }
  assembly.ManualSelected = assembly.ManualLevelItems.empty() ? -1 : 0;
  assembly.Complete = true;
  return assembly;
}

}  // namespace quillon
