/*
 * Turns column texts from the command line into 0-based indices by trying header names first, then
 * a 1-based position, then a range where ranges are allowed. One private matcher does this for the
 * public functions, which differ in how they treat no match and several matches. The two Resolve
 * functions report either case as a text in Error, while the other two hand back an empty result
 * or the first match.
 */
#include "TableChoices.h"

#include <charconv>

namespace quillon::cli {

namespace {

// The whole text must be a number from 1 to columnCount: with 5 columns "3" gives 2, while "0",
// "6", "3x" and a number too large for long long give nothing.
std::optional<int> PositionOf(std::string_view text, std::size_t columnCount) {
  long long position = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), position);
  if (!text.empty() && ec == std::errc() && end == text.data() + text.size() && position >= 1 &&
      position <= static_cast<long long>(columnCount))
    return static_cast<int>(position - 1);
  return std::nullopt;
}

std::string NoSuchColumn(const char* option, std::string_view text, std::size_t columnCount) {
  return std::string(option) + ": the table has no column named '" + std::string(text) +
         "' and no column at that position (it has " + std::to_string(columnCount) + " columns)";
}

std::string SeveralColumns(const char* option, std::string_view text, const std::vector<int>& columns) {
  std::string positions;
  for (const int k : columns) positions += (positions.empty() ? "" : ", ") + std::to_string(k + 1);
  return std::string(option) + ": " + std::to_string(columns.size()) + " columns are named '" +
         std::string(text) + "' (positions " + positions + "); name them by position";
}

// The columns text names: every header equal to it, else its 1-based
// position, else (with ranges) a range of positions "2-9".
TColumnMatch Match(const std::vector<std::string>& headers, std::string_view text, bool ranges) {
  TColumnMatch match;
  for (std::size_t k = 0; k < headers.size(); ++k)
    if (headers[k] == text) match.Columns.push_back(static_cast<int>(k));
  // A name match ends the search, so a header such as "2-9" is never read as a range.
  if (!match.Columns.empty()) return match;
  if (const auto position = PositionOf(text, headers.size())) {
    match.Columns.push_back(*position);
    return match;
  }
  // Splits at the first dash. "2-4" gives indices 1, 2 and 3; a reversed range such as "4-2", or
  // one with an end outside the table, leaves the match empty.
  const std::size_t dash = text.find('-');
  if (!ranges || dash == std::string_view::npos) return match;
  const auto first = PositionOf(text.substr(0, dash), headers.size());
  const auto last = PositionOf(text.substr(dash + 1), headers.size());
  if (first && last && *first <= *last) {
    for (int k = *first; k <= *last; ++k) match.Columns.push_back(k);
    // Tells ResolveDataColumns that several columns are intended here and do not come from a
    // repeated header.
    match.Range = true;
  }
  return match;
}

}  // namespace

std::optional<int> FindColumn(const std::vector<std::string>& headers, std::string_view text) {
  const TColumnMatch match = Match(headers, text, false);
  if (match.Columns.empty()) return std::nullopt;
  return match.Columns[0];
}

TColumnMatch MatchColumns(const std::vector<std::string>& headers, std::string_view text) {
  return Match(headers, text, true);
}

TColumnResolution ResolveDataColumns(const std::vector<std::string>& headers,
                                     const std::vector<std::string>& items) {
  TColumnResolution resolution;
  // Items that overlap set the same flag again, so a column named twice counts once. After an
  // error the flags of earlier items stay set, so Error has to be read first.
  resolution.Flags.assign(headers.size(), false);
  for (const auto& item : items) {
    const TColumnMatch match = Match(headers, item, true);
    if (match.Columns.empty()) {
      resolution.Error = NoSuchColumn("--columns", item, headers.size());
      return resolution;
    }
    if (match.Columns.size() > 1 && !match.Range) {
      resolution.Error = SeveralColumns("--columns", item, match.Columns);
      return resolution;
    }
    for (const int k : match.Columns) resolution.Flags[static_cast<std::size_t>(k)] = true;
  }
  return resolution;
}

TAnnotationResolution ResolveAnnotationColumn(const std::vector<std::string>& headers,
                                              const std::string& text) {
  TAnnotationResolution resolution;
  // Tested before the headers, so a column headed "none" can be chosen only by its position.
  if (text == "none") return resolution;
  const TColumnMatch match = Match(headers, text, false);
  if (match.Columns.empty())
    resolution.Error = NoSuchColumn("--annotation", text, headers.size());
  else if (match.Columns.size() > 1)
    resolution.Error = SeveralColumns("--annotation", text, match.Columns);
  else
    resolution.Column = match.Columns[0];
  return resolution;
}

}  // namespace quillon::cli
