/*
 * Condenses the noise levels found under many seeds into a median, a range, groups of close levels
 * and counts of rows by how often they are kept, then words the result. SummariseMethod does the
 * counting, StabilityTexts formats its numbers, and StabilityNote joins those strings into one
 * sentence. A NaN level stands for a seed without a level throughout: it is counted apart and left
 * out of the statistics. StabilitySeed supplies the seed for each repeat.
 */
#include "noise/LevelStability.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/NumberText.h"
#include "core/Random.h"
#include "noise/NoiseLevel.h"

namespace quillon {

namespace {

// Marks the stream of repeat seeds apart from the tasks' own derived seeds.
constexpr std::uint64_t StabilityStream = 0x53544142494C4954ULL;

// NaN has to go before sorting, since it breaks the strict ordering std::sort relies on.
std::vector<double> DefinedAscending(std::vector<double> levels) {
  std::erase_if(levels, [](double v) { return std::isnan(v); });
  std::sort(levels.begin(), levels.end());
  return levels;
}

// Takes the half-open range begin..end, which must not be empty. For begin 3 and end 7, mid is 5
// and the result is the mean of entries 4 and 5.
double MedianOfSorted(const std::vector<double>& sorted, std::size_t begin, std::size_t end) {
  const std::size_t n = end - begin;
  const std::size_t mid = begin + n / 2;
  return n % 2 == 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2.0;
}

// Decimals that show the largest magnitude with three significant digits,
// and never fewer than two.
int RangeDecimals(double largestMagnitude) {
  // Written as a negated comparison so that NaN also ends here.
  if (!(largestMagnitude > 0.0) || largestMagnitude >= 1.0) return 2;
  // For 0.0234 the logarithm is about -1.63, its floor -2, and the result 4 decimals.
  return 2 - static_cast<int>(std::floor(std::log10(largestMagnitude)));
}

// "1,402" (with a decimal comma: "1.402").
std::string CountText(int count, char decimalSeparator) {
  const std::string digits = std::to_string(count < 0 ? -count : count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in where the digits still to come are a multiple of three: in 1402 that is
    // before the 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += decimalSeparator == ',' ? '.' : ',';
    text += digits[i];
  }
  return count < 0 ? "-" + text : text;
}

std::string PercentText(int part, int whole) {
  // Each share is rounded by itself, halves upwards (1 of 8 gives 13 %), so the shares of a note
  // need not add up to 100.
  const long percent = whole > 0 ? std::lround(100.0 * part / whole) : 0;
  return std::to_string(percent) + " %";
}

}  // namespace

std::vector<TLevelGroup> GroupLevels(std::vector<double> levels) {
  const std::vector<double> sorted = DefinedAscending(std::move(levels));
  std::vector<TLevelGroup> groups;
  std::size_t begin = 0;
  // Runs one step past the last level so that the final group is closed by the same code; the size
  // test comes first and keeps sorted[i] from being read there. Levels 10.0, 10.1 and 10.3 give
  // two groups, as 0.1 is within 0.101 but 0.2 exceeds 0.103.
  for (std::size_t i = 1; i <= sorted.size(); ++i) {
    const bool ends =
        i == sorted.size() ||
        sorted[i] - sorted[i - 1] > LevelGroupGap * std::max(std::fabs(sorted[i]), std::fabs(sorted[i - 1]));
    if (!ends) continue;
    TLevelGroup& group = groups.emplace_back();
    group.Low = sorted[begin];
    group.High = sorted[i - 1];
    group.Median = MedianOfSorted(sorted, begin, i);
    group.Seeds = static_cast<int>(i - begin);
    begin = i;
  }
  return groups;
}

double MedianLevel(std::vector<double> levels) {
  const std::vector<double> sorted = DefinedAscending(std::move(levels));
  return sorted.empty() ? std::nan("") : MedianOfSorted(sorted, 0, sorted.size());
}

TMethodStability SummariseMethod(TNoiseMethod method, std::vector<double> levels,
                                 const std::vector<std::vector<bool>>& kept) {
  TMethodStability summary;
  summary.Method = method;
  summary.NoLevel =
      static_cast<int>(std::count_if(levels.begin(), levels.end(), [](double v) { return std::isnan(v); }));
  summary.Median = MedianLevel(levels);
  summary.Groups = GroupLevels(levels);
  // Groups ascend, so the outer ends of the first and last are the extremes of all levels.
  if (!summary.Groups.empty()) {
    summary.Low = summary.Groups.front().Low;
    summary.High = summary.Groups.back().High;
  }
  // Moved only now, because the calls above still read levels.
  summary.Levels = std::move(levels);

  // Every seed with a level must have its verdicts, of one length; otherwise
  // the rows stay unjudged rather than counted from part of the seeds.
  std::size_t rows = 0;
  int judged = 0;
  for (std::size_t s = 0; s < summary.Levels.size(); ++s) {
    if (std::isnan(summary.Levels[s])) continue;
    // Returning here leaves KeptBy empty, which is how RowsJudged tells that there are no counts.
    // The first seed with a level sets the row count the others must match.
    if (s >= kept.size() || kept[s].empty() || (judged > 0 && kept[s].size() != rows)) return summary;
    rows = kept[s].size();
    ++judged;
  }
  if (judged == 0) return summary;
  summary.KeptBy.assign(rows, 0);
  for (std::size_t s = 0; s < summary.Levels.size(); ++s) {
    if (std::isnan(summary.Levels[s])) continue;
    for (std::size_t j = 0; j < rows; ++j) summary.KeptBy[j] += kept[s][j] ? 1 : 0;
  }
  for (const int count : summary.KeptBy) {
    // The comparison is with the seeds that have a level, not with all: with 20 seeds of which 2
    // have none, a count of 18 means kept always.
    if (count == judged)
      ++summary.KeptAlways;
    else if (count == 0)
      ++summary.KeptNever;
    else
      ++summary.KeptSometimes;
  }
  return summary;
}

std::uint64_t StabilitySeed(std::uint64_t runSeed, int repeat) {
  if (repeat == 0) return runSeed;
  // The inner derivation selects the stability stream and the outer one the repeat within it.
  // Deriving from runSeed by the repeat number alone would coincide with other derivations from it
  // that use the same small number.
  return DeriveSeed(DeriveSeed(runSeed, StabilityStream), static_cast<std::uint64_t>(repeat));
}

TStabilityTexts StabilityTexts(const TMethodStability& method, int seeds, char decimalSeparator) {
  TStabilityTexts texts;
  if (method.NoLevel > 0) texts.NoLevelShare = PercentText(method.NoLevel, seeds);
  if (method.RowsJudged()) texts.SeedDependentRows = CountText(method.KeptSometimes, decimalSeparator);
  // The two texts above do not need a level, so they are set before this return.
  if (method.Groups.empty()) return texts;

  const int decimals = RangeDecimals(std::max(std::fabs(method.Low), std::fabs(method.High)));
  const std::string low = FormatFixed(method.Low, decimals, decimalSeparator);
  const std::string high = FormatFixed(method.High, decimals, decimalSeparator);
  // The texts are compared, not the values: 7.411 and 7.413 both print as 7.41 and appear once.
  texts.Range = low == high ? low : low + "\u2013" + high;
  texts.Median = FormatFixed(method.Median, decimals, decimalSeparator);

  // One decimal fewer than the range where that still tells the groups apart.
  for (int d = std::max(decimals - 1, 0); d <= decimals + 6; ++d) {
    texts.Near.clear();
    for (const TLevelGroup& group : method.Groups)
      texts.Near.push_back(FormatFixed(group.Median, d, decimalSeparator));
    // Medians 1.02 and 1.04 both print as 1.0 with one decimal, so the loop goes on to two. If the
    // last attempt still shows duplicates, its texts stand.
    if (std::set<std::string>(texts.Near.begin(), texts.Near.end()).size() == texts.Near.size()) break;
  }
  for (const TLevelGroup& group : method.Groups) texts.Shares.push_back(PercentText(group.Seeds, seeds));
  return texts;
}

std::string StabilityNote(const TMethodStability& method, int seeds, char decimalSeparator) {
  std::string note = "   Note: over " + std::to_string(seeds) + " seeds " + MethodText(method.Method);
  if (method.Groups.empty()) return note + " finds no level";
  const TStabilityTexts texts = StabilityTexts(method, seeds, decimalSeparator);
  note += " gives " + texts.Range + ":";
  // Shares and Near run in parallel, one entry per group.
  for (std::size_t g = 0; g < texts.Near.size(); ++g)
    note += std::string(g == 0 ? " " : ", ") + texts.Shares[g] + " near " + texts.Near[g];
  if (!texts.NoLevelShare.empty()) note += ", " + texts.NoLevelShare + " none";

  if (method.RowsJudged()) {
    const int some = method.KeptSometimes;
    note += some == 0   ? "; no row depends on the seed"
            : some == 1 ? "; 1 row depends on the seed"
                        : "; " + texts.SeedDependentRows + " rows depend on the seed";
  }
  return note;
}

std::vector<std::string> StabilityNotes(const TStabilityReport& report, char decimalSeparator) {
  std::vector<std::string> notes;
  for (const TMethodStability& method : report.Methods)
    notes.push_back(StabilityNote(method, report.Seeds, decimalSeparator));
  return notes;
}

}  // namespace quillon
