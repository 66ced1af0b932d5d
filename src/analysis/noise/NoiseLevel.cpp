/*
 * Chooses the noise level for the fitted mixtures and words the log lines about it.
 * SelectNoiseLevel gets a pick for the method, looks up its level in the stored intersection rows
 * and, for a single model, also works out the levels of the other automatic methods. With several
 * individual samples it takes the lowest first-component level instead. NaN means no level all the
 * way through. LevelsNote and ExtremeResultWarning report on those entries and also show their
 * Kept counts, which SelectNoiseLevel does not fill in.
 */
#include "noise/NoiseLevel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/NumberText.h"
#include "noise/IntersectionChoice.h"
#include "noise/KMeans.h"

namespace quillon {

namespace {

constexpr int KMeansRestarts = 10;

// Component i as the point (weight, mean, deviation), unscaled; a missing
// parameter is NaN, which the clustering rejects.
TTab2d ComponentPoints(const TFitResult& result) {
  // A parameter list shorter than Kcomp yields NaN instead of a read past its end.
  const auto value = [](const TTab1d& v, std::size_t i) {
    return i < v.size() ? static_cast<long double>(v[i]) : std::nanl("");
  };
  TTab2d points;
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(result.Kcomp, 0)); ++i)
    points.push_back({value(result.alpha, i), value(result.mi, i), value(result.sigma, i)});
  return points;
}

TModelPick PickKMeans(const TFitResult& result, TRandomEngine& engine) {
  const TTab2d points = ComponentPoints(result);
  const int K = static_cast<int>(points.size());
  // A failed clustering leaves these labels as they are, all in one cluster.
  TKMeansClustering clustering;
  clustering.Labels.assign(points.size(), 0);
  // A mixture of one component already fails, since two clusters need two points. All labels then
  // agree, LabelBoundary reports 0, and the pick has no row.
  KMeansClusters({.Points = points, .N = K, .M = 3, .K = 2, .Restarts = KMeansRestarts}, clustering, engine);
  return PickFromLabels(result, clustering.Labels);
}

double RowLevel(const TFitResult& result, int row) {
  // Catches both the -1 of a pick without a row and a manual index past the stored rows.
  if (row < 0 || row >= StoredRows(result)) return std::nan("");
  return result.IStab[static_cast<std::size_t>(row)][0];
}

// A K-means pick draws from a generator seeded with seed, or from the random
// device without one.
TModelPick PickByMethod(const TFitResult& result, TNoiseMethod method, const TNoiseChoice& choice,
                        std::optional<std::uint64_t> seed) {
  switch (method) {
    case TNoiseMethod::KMeans: {
      // The engine is created anew for each pick, so for a given seed and model K-means gives the
      // same result whether it is the chosen method or only listed for comparison.
      TRandomEngine engine(seed ? *seed : RandomDeviceSeed());
      return PickKMeans(result, engine);
    }
    case TNoiseMethod::Top3:
      return PickTop3(result);
    case TNoiseMethod::First:
      return PickFirst(result);
    case TNoiseMethod::Manual:
      return PickManual(result, choice.ManualCount, choice.ManualIndex);
  }
  return {};
}

}  // namespace

const char* MethodText(TNoiseMethod method) {
  switch (method) {
    case TNoiseMethod::KMeans:
      return "K-means";
    case TNoiseMethod::Top3:
      return "Top-3";
    case TNoiseMethod::First:
      return "First";
    case TNoiseMethod::Manual:
      return "Manual";
  }
  return "";
}

TNoiseSelection SelectNoiseLevel(const TFitResults& results, TFilterType filterType,
                                 const TNoiseChoice& choice, const std::atomic<bool>& abort,
                                 std::optional<std::uint64_t> seed, char decimalSeparator) {
  TNoiseSelection selection;
  selection.Method = choice.Method;
  // Returning before Ran is set distinguishes a selection that did not take place from one that
  // found no level.
  if (results.empty() || abort.load()) return selection;
  selection.Ran = true;

  const TFitResult& first = results.front();
  // With one model per sample every sample gets the first-component level, and
  // the lowest of them serves the whole table.
  const bool perSample = filterType == TFilterType::IndividualSample && results.size() > 1;
  const TNoiseMethod method = perSample ? TNoiseMethod::First : choice.Method;
  selection.Method = method;

  // This pick of the first model also supplies the noise flags and colours below, even when
  // another sample ends up setting the level.
  const TModelPick pick = PickByMethod(first, method, choice, seed);
  double level = RowLevel(first, pick.Row);
  // The other automatic methods on the same model; the chosen one keeps its
  // own pick, so a K-means entry never differs from the chosen K-means level.
  if (!perSample)
    for (const TNoiseMethod other : {TNoiseMethod::KMeans, TNoiseMethod::Top3, TNoiseMethod::First}) {
      TMethodLevel& entry = selection.Levels.emplace_back();
      entry.Method = other;
      // With Manual chosen no entry equals the method, so all three are worked out here.
      entry.Level = other == method ? level : RowLevel(first, PickByMethod(first, other, choice, seed).Row);
    }
  // Stored before the loop below can lower level, so that entry 0 remains the first sample's own.
  selection.SampleLevels.push_back(level);
  if (perSample) {
    for (std::size_t s = 1; s < results.size(); ++s) {
      const TFitResult& sample = results[s];
      const double own = RowLevel(sample, PickFirst(sample).Row);
      selection.SampleLevels.push_back(own);
      // Samples without a level are passed over. The NaN test on level is needed because no number
      // compares less than NaN: levels NaN, 7.2 and 6.8 end at 6.8.
      if (!std::isnan(own) && (std::isnan(level) || own < level)) level = own;
    }
  }

  // An undecided pick (Manual with an empty list) leaves flags and colours empty and the method
  // blank in the log.
  if (pick.Decided) {
    // The colours follow the filtration method, not the noise method: the same noise component is
    // red when low rows are removed and green when high ones are.
    const TComponentColours colours = ComponentColours(choice.Filtration);
    selection.NoiseComponents = pick.Noise;
    for (const bool noise : pick.Noise) selection.Colours.push_back(noise ? colours.Noise : colours.Signal);
  }

  auto& log = selection.LogLines;
  log.push_back("[3] Noise level selection");
  log.push_back(std::string("   Method: ") + (pick.Decided ? MethodText(method) : ""));
  if (std::isnan(level))
    log.push_back("   Noise level could not be selected");
  else
    log.push_back("   Selected noise level:  " + Format5(level, decimalSeparator));
  selection.Level = level;
  selection.NextEnabled = !std::isnan(level);
  return selection;
}

std::string LevelsNote(const std::vector<TMethodLevel>& levels, int rows, char decimalSeparator) {
  if (levels.empty()) return "";
  std::string note = "   Note: levels by method:";
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const TMethodLevel& entry = levels[i];
    note += std::string(i == 0 ? " " : "; ") + MethodText(entry.Method) + " ";
    if (std::isnan(entry.Level)) {
      note += "none";
      continue;
    }
    note += Format5(entry.Level, decimalSeparator);
    // The count is optional and is left out of the text when unset. For 1000 kept of 4000 rows the
    // note reads "keeps 1000 rows (25.0%)".
    if (entry.Kept) {
      const double share = rows > 0 ? 100.0 * *entry.Kept / rows : 0.0;
      note += " keeps " + std::to_string(*entry.Kept) + " rows (" + FormatFixed(share, 1, decimalSeparator) +
              "%)";
    }
  }
  return note;
}

std::string ExtremeResultWarning(int kept, int rows, TNoiseMethod chosen,
                                 const std::vector<TMethodLevel>& levels, char decimalSeparator) {
  // Only the two extremes go on, no row kept or every row kept. Leaving for rows <= 0 also keeps
  // the division below from having a zero divisor.
  if (rows <= 0 || (kept > 0 && kept < rows)) return "";
  std::string warning =
      "Warning: the noise level keeps " +
      (kept <= 0 ? "no row of " + std::to_string(rows) : "every row (" + std::to_string(rows) + ")");
  std::string others;
  for (const TMethodLevel& entry : levels) {
    // The chosen method is what the warning is about, so only the alternatives are listed; with
    // Manual chosen that is every entry.
    if (entry.Method == chosen) continue;
    others += std::string(others.empty() ? "" : ", ") + MethodText(entry.Method) + " ";
    if (entry.Kept)
      others += FormatFixed(100.0 * *entry.Kept / rows, 1, decimalSeparator) + "%";
    else
      others += std::isnan(entry.Level) ? "no level" : "not counted";
  }
  // Levels is empty for several individual samples, and the warning then ends after its first
  // clause.
  if (!others.empty()) warning += "; rows kept by the other methods: " + others;
  return warning;
}

}  // namespace quillon
