#include "TableChoices.h"

#include <charconv>

namespace quillon::cli {

std::optional<int> FindColumn(const std::vector<std::string>& headers, std::string_view text) {
  for (std::size_t k = 0; k < headers.size(); ++k)
    if (headers[k] == text) return static_cast<int>(k);
  long long position = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), position);
  if (!text.empty() && ec == std::errc() && end == text.data() + text.size() && position >= 1 &&
      position <= static_cast<long long>(headers.size()))
    return static_cast<int>(position - 1);
  return std::nullopt;
}

namespace {

std::string NoSuchColumn(const char* option, std::string_view text, std::size_t columnCount) {
  return std::string(option) + ": the table has no column named '" + std::string(text) +
         "' and no column at that position (it has " + std::to_string(columnCount) + " columns)";
}

}  // namespace

TColumnResolution ResolveDataColumns(const std::vector<std::string>& headers,
                                     const std::vector<std::string>& items) {
  TColumnResolution resolution;
  resolution.Flags.assign(headers.size(), false);
  for (const auto& item : items) {
    const auto column = FindColumn(headers, item);
    if (!column) {
      resolution.Error = NoSuchColumn("--columns", item, headers.size());
      return resolution;
    }
    resolution.Flags[static_cast<std::size_t>(*column)] = true;
  }
  return resolution;
}

TAnnotationResolution ResolveAnnotationColumn(const std::vector<std::string>& headers,
                                              const std::string& text) {
  TAnnotationResolution resolution;
  if (text == "none") return resolution;
  const auto column = FindColumn(headers, text);
  if (!column)
    resolution.Error = NoSuchColumn("--annotation", text, headers.size());
  else
    resolution.Column = *column;
  return resolution;
}

}  // namespace quillon::cli
