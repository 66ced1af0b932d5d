#pragma once
// Choosing the noise level among the intersection points of the chosen models.
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/AnalysisSettings.h"
#include "core/Records.h"

namespace quillon {

// Opaque ARGB colours of component curves.
constexpr std::uint32_t ColourLightRed = 0xFFFD5757;
constexpr std::uint32_t ColourLightGreen = 0xFF87E7A2;
constexpr std::uint32_t ColourBlue = 0xFF5AA2EE;

// The level one automatic method gives on the chosen models, and the rows the
// chosen filtration keeps at it (or does not mark "0"), so that a user sees
// how much the choice of method matters.
struct TMethodLevel {
  TNoiseMethod Method = TNoiseMethod::KMeans;
  double Level = std::numeric_limits<double>::quiet_NaN();  // NaN: the method finds none
  std::optional<int> Kept;                                  // unset without a level or a table to judge
};

struct TNoiseSelection {
  bool Ran = false;  // false when there were no results or the run was stopped
  // The method that picked the level: "First" for several individual samples
  // whatever was asked, else the asked one.
  TNoiseMethod Method = TNoiseMethod::KMeans;
  double Level = std::numeric_limits<double>::quiet_NaN();
  // Of the first sample's model, one per component; both empty when the method
  // decided nothing ("Manual" with an empty list), and the curves keep their colours.
  std::vector<bool> NoiseComponents;
  std::vector<std::uint32_t> Colours;
  std::vector<double> SampleLevels;  // each sample's own level (NaN when none)
  // K-means, Top-3 and First side by side on the same models, the chosen
  // method's entry being the chosen level; empty with several individual
  // samples, where only First applies. Kept is filled by whoever holds the
  // table (see CountKeptRows).
  std::vector<TMethodLevel> Levels;
  bool NextEnabled = false;
  std::vector<std::string> LogLines;  // for the analysis log, in order
  // What a front end shows beside the results ("Warning: ..."), also in the
  // log lines; filled by whoever holds the table (see ExtremeResultWarning).
  std::vector<std::string> Warnings;
};

// Picks the level by choice.Method from results (the chosen model of every
// sample of a run with filterType); the log lines give numbers with
// decimalSeparator. The clustering of "K-means" draws from a generator seeded
// with seed, or from the random device without one.
TNoiseSelection SelectNoiseLevel(const TFitResults& results, TFilterType filterType,
                                 const TNoiseChoice& choice, const std::atomic<bool>& abort,
                                 std::optional<std::uint64_t> seed, char decimalSeparator);

// The log's note on the side-by-side levels ("   Note: ..."), rows being the
// table's row count; empty without levels.
std::string LevelsNote(const std::vector<TMethodLevel>& levels, int rows, char decimalSeparator);

// The warning for a level that keeps no row or every one of rows (kept as
// TMethodLevel::Kept counts), naming the rows the other methods of levels
// keep: such a result is rarely what a user asked for. Empty for any other
// result and for a table without rows.
std::string ExtremeResultWarning(int kept, int rows, TNoiseMethod chosen,
                                 const std::vector<TMethodLevel>& levels, char decimalSeparator);

// "K-means", "Top-3", "First", "Manual": the method's name in the log.
const char* MethodText(TNoiseMethod method);

}  // namespace quillon
