#pragma once
// How stable each automatic method's noise level is over many seeds: the
// levels' median and range, the groups they fall into, and which rows the
// filtration keeps under every seed, under none and under some.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/AnalysisSettings.h"

namespace quillon {

// Levels whose neighbours in ascending order lie within this share of the
// larger magnitude of the two belong to one group.
inline constexpr double LevelGroupGap = 0.01;

// A run of levels, each within LevelGroupGap of the next.
struct TLevelGroup {
  double Low = 0.0;
  double High = 0.0;
  double Median = 0.0;  // the level the group stands for ("near 7.6")
  int Seeds = 0;        // seeds whose level fell into it
};

// Single-linkage groups of the levels: sorted ascending, a level joins the
// group of the one below it when it exceeds it by at most LevelGroupGap
// times the larger of their magnitudes (so 7.60 and 7.67 join, 7.60 and 7.70
// do not; a chain of close levels can span more than 1 %). NaN levels (seeds
// without a level) are left out. Groups come in ascending order.
std::vector<TLevelGroup> GroupLevels(std::vector<double> levels);

// The median of the levels that are not NaN (the mean of the middle two for
// an even count); NaN when there is none.
double MedianLevel(std::vector<double> levels);

// One automatic method over every seed.
struct TMethodStability {
  TNoiseMethod Method = TNoiseMethod::KMeans;
  std::vector<double> Levels;  // one per seed, in seed order; NaN where the method finds none
  int NoLevel = 0;             // seeds without a level
  double Median = std::numeric_limits<double>::quiet_NaN();
  double Low = std::numeric_limits<double>::quiet_NaN();
  double High = std::numeric_limits<double>::quiet_NaN();
  std::vector<TLevelGroup> Groups;
  // Per table row, the seeds whose level the chosen filtration keeps it at
  // (with "Add result into new column": does not mark it "0"). Only seeds
  // with a level count, so a row kept under every seed has the count
  // Levels.size() - NoLevel. Empty when the rows could not be judged.
  std::vector<int> KeptBy;
  int KeptAlways = 0;
  int KeptNever = 0;
  int KeptSometimes = 0;  // the rows whose verdict depends on the seed
  bool RowsJudged() const { return !KeptBy.empty(); }
};

// Fills the summary of method from its levels (one per seed) and, for the
// seeds with a level, the rows kept at it (kept[s] empty for a seed without
// a level; all empty when the table could not be judged).
TMethodStability SummariseMethod(TNoiseMethod method, std::vector<double> levels,
                                 const std::vector<std::vector<bool>>& kept);

struct TStabilityReport {
  int Seeds = 0;
  std::uint64_t BaseSeed = 0;  // the run's seed; the first repeat uses it as it is
  TFiltrationMethod Filtration = TFiltrationMethod::RemoveLow;
  int Rows = 0;  // rows of the table
  // K-means, Top-3 and First; only First with several individual samples,
  // where its lowest sample level is the table's.
  std::vector<TMethodStability> Methods;
};

// The seed of repeat r of a stability check from the run's seed: the run's
// own for r = 0, so the check includes the run as it was, and well-mixed
// derived seeds after it.
std::uint64_t StabilitySeed(std::uint64_t runSeed, int repeat);

// The numbers of a method's stability as the notes show them, for any front
// end that words them its own way.
struct TStabilityTexts {
  std::string Range;   // "7.41–10.83", or the one level; empty when no seed has a level
  std::string Median;  // in the range's decimals; empty when no seed has a level
  // Per group, in ascending order: its share of the seeds ("65 %") and its
  // median with the decimals that tell the groups apart ("7.6").
  std::vector<std::string> Shares;
  std::vector<std::string> Near;
  std::string NoLevelShare;       // share of the seeds without a level; empty when every seed has one
  std::string SeedDependentRows;  // "1,402"; empty when the rows were not judged
};
TStabilityTexts StabilityTexts(const TMethodStability& method, int seeds, char decimalSeparator);

// "   Note: over 20 seeds K-means gives 7.41–10.83: 65 % near 7.6, 35 % near
// 10.8; 1,402 rows depend on the seed", numbers with decimalSeparator.
std::string StabilityNote(const TMethodStability& method, int seeds, char decimalSeparator);

// The note of every method of the report, in its order.
std::vector<std::string> StabilityNotes(const TStabilityReport& report, char decimalSeparator);

}  // namespace quillon
