#pragma once
// Columns named on the command line, resolved against the imported table's headers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::cli {

struct TColumnMatch {
  std::vector<int> Columns;  // 0-based, ascending
  bool Range = false;        // the text was a range of positions
};

// The columns text means: every header equal to it, else the 1-based
// position it spells out, else a range of positions ("2-9"). A header wins
// over a position because sample names are often numbers ("01005").
TColumnMatch MatchColumns(const std::vector<std::string>& headers, std::string_view text);

// The first column MatchColumns finds, ranges aside.
std::optional<int> FindColumn(const std::vector<std::string>& headers, std::string_view text);

struct TColumnResolution {
  std::vector<bool> Flags;  // one per table column
  std::string Error;        // empty on success
};

// One flag per header, set for every column of items (names, positions or
// ranges). A name that several columns carry is an error naming them.
TColumnResolution ResolveDataColumns(const std::vector<std::string>& headers,
                                     const std::vector<std::string>& items);

struct TAnnotationResolution {
  int Column = -1;  // -1 for no annotation column
  std::string Error;
};

// "none" or a column name or position.
TAnnotationResolution ResolveAnnotationColumn(const std::vector<std::string>& headers,
                                              const std::string& text);

}  // namespace quillon::cli
