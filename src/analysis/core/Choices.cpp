// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Choices.h"

#include <array>
#include <stdexcept>

namespace quillon {

namespace {

// The order is the configuration page's list; a new row goes at the end, as
// settings files store the item index.
constexpr std::array<TSummaryChoice, 5> Summaries{{
    {TFilterType::Signal, "S", "S - Signal Mean (Log)", 0, "Average signal", "Average signal (log2)",
     "Średni sygnał (log2)",
     "This option is based on the average value of each feature (rows) across all samples (columns) in log2 "
     "scale. It is recommended for datasets in which expected differentially expressed genes have high "
     "signal.",
     "signal mean (log)", SignalSummary, false, true, false},
    {TFilterType::Variance, "V", "V - Variance", 1, "Signal variance", "Signal variance (log2)",
     "Wariancja sygnału (log2)",
     "This option is based on the variance of all features (rows) across all samples (columns) in linear "
     "scale. This is the most universal option applicable to most datasets.",
     "variance", VarianceSummary, true, false, false},
    // "Sgnal" misspelt on purpose: figure file names and tables have always carried it.
    {TFilterType::LogVariance, "LV", "LV - Log Variance", 2, "Sgnal log variance",
     "Signal log variance (log2)", "Wariancja logarytmu sygnału (log2)",
     "This option is based on the variance of all features (rows) across all samples (columns) in log2 "
     "scale. "
     "It is recommended for datasets with small number of differentially expressed genes.",
     "log variance", LogVarianceSummary, true, false, false},
    {TFilterType::IndividualSample, "IS", "IS - Individual Sample", 3, "", "", "",
     "This option is based on data of individual samples which are modeled separately. The final noise level "
     "is the minimal value selected from those obtained for individual samples.",
     "every sample apart", nullptr, false, true, false},
    {TFilterType::Counts, "C", "C - Counts (log CPM)", 4, "Mean log CPM", "Mean counts per million (log2)",
     "Średnia liczba odczytów na milion (log2)",
     "This option is meant for tables of read counts (RNA-seq). Each feature (row) is summarised by its mean "
     "log2 counts per million across all samples (columns), with the library sizes taken from the column "
     "sums and a prior count added, so that zeros and small counts are treated alike and deeper libraries "
     "do not weigh more.",
     "mean log2 counts per million", CountsSummary, false, false, true},
}};

}  // namespace

// The span views the constant table itself, which has static storage, so it stays valid for the
// whole run; its rows come in the order of the list.
std::span<const TSummaryChoice> SummaryChoices() { return Summaries; }

// Searches by Type instead of using the enumerator as an index, so the order of the rows and that
// of the enumeration need not agree. The result refers to the table's own row and never dangles.
const TSummaryChoice& SummaryChoiceOf(TFilterType type) {
  for (const TSummaryChoice& choice : Summaries)
    if (choice.Type == type) return choice;
  // Reached only by a type without a row, such as an enumerator added without one or a value cast
  // from an integer.
  throw std::invalid_argument("no summarisation of this type");
}

// The match is exact and case-sensitive: "LV" gives LogVariance, while "lv", " LV" and an empty
// text give nullopt.
std::optional<TFilterType> SummaryOfKeyword(std::string_view keyword) {
  for (const TSummaryChoice& choice : Summaries)
    if (choice.Keyword == keyword) return choice.Type;
  return std::nullopt;
}

// Compares the stored codes rather than indexing with code, so a number outside the table finds no
// row instead of reading past it: 3 gives IndividualSample, 5 and -1 give nullopt.
std::optional<TFilterType> SummaryOfSettingsCode(int code) {
  for (const TSummaryChoice& choice : Summaries)
    if (choice.SettingsCode == code) return choice.Type;
  return std::nullopt;
}

std::string SummaryKeywordList(std::string_view separator, bool quoted) {
  std::string list;
  for (const TSummaryChoice& choice : Summaries) {
    // An empty list marks the first row, which works because each keyword has at least one
    // character. The separator so stands between keywords and never at either end.
    if (!list.empty()) list += separator;
    // The copy into a std::string is needed because a literal and a string_view cannot be joined
    // with +, and both branches must have one type.
    list += quoted ? "\"" + std::string(choice.Keyword) + "\"" : std::string(choice.Keyword);
  }
  return list;
}

}  // namespace quillon
