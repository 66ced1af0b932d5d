#pragma once
// Grids to and from plain rows of strings, which tests write as literals and
// GoogleTest prints readably when a comparison fails.
#include <string>
#include <vector>

#include "CellGrid.h"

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

}  // namespace quillon::test
