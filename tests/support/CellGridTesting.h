#pragma once
// Grids to and from plain rows of strings, which tests write as literals and
// GoogleTest prints readably when a comparison fails.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "table/CellGrid.h"
#include "table/GridTable.h"

namespace quillon::test {

using TRows = std::vector<std::vector<std::string>>;

inline TCellGrid GridOf(const TRows& rows) {
  TCellGrid grid;
  for (const auto& row : rows) grid.AppendRow(row);
  return grid;
}

inline std::vector<std::string> CellsOf(TCellGrid::TRow row) {
  std::vector<std::string> cells;
  for (std::size_t c = 0; c < row.size(); ++c) cells.emplace_back(row[c]);
  return cells;
}

inline TRows RowsOf(const TCellGrid& grid) {
  TRows rows;
  for (std::size_t r = 0; r < grid.RowCount(); ++r) rows.push_back(CellsOf(grid[r]));
  return rows;
}

// A table of headers and cell texts as an import leaves it before any column
// is parsed.
inline TGridTable TableOf(std::vector<std::string> headers, const TRows& rows) {
  TGridTable table;
  table.Cols = static_cast<std::int32_t>(headers.size());
  table.Rows = static_cast<std::int32_t>(rows.size());
  table.Headers = std::move(headers);
  table.Data = GridOf(rows);
  return table;
}

}  // namespace quillon::test
