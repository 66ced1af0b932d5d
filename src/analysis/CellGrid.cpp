/*
 * Keeps all cell text in one shared buffer and finds a cell from its row's start and the ends
 * stored for that row. Cell text is written only by SetRow, which appends the row's bytes and then
 * points the row at them; SetCell and both AppendRow forms prepare its arguments. Replaced bytes
 * stay in the buffer and still count towards MaxTextBytes.
 */
#include "CellGrid.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quillon {

void TCellGrid::Assign(std::size_t rows, std::size_t cols) {
  // Dividing instead of multiplying keeps the check itself from overflowing; zero columns skip it.
  if (cols != 0 && rows > Ends.max_size() / cols) throw std::length_error("TCellGrid: too many cells");
  Text.clear();
  RowStarts.assign(rows, 0);
  Ends.assign(rows * cols, 0);
  Cols = cols;
}

const std::string_view TCellGrid::Cell(std::size_t row, std::size_t col) const {
  const std::size_t cell = row * Cols + col;
  // For a row of "ab", "" and "cde" the ends are 2, 2 and 5, so column 2 begins at 2 and is 3
  // bytes long.
  const std::size_t begin = col == 0 ? 0 : Ends[cell - 1];
  return std::string_view(Text.data() + RowStarts[row] + begin, Ends[cell] - begin);
}

void TCellGrid::SetRow(std::size_t row, std::span<const std::string_view> cells) {
  if (row >= RowCount()) throw std::out_of_range("TCellGrid::SetRow: no such row");
  if (cells.size() != Cols) throw std::invalid_argument("TCellGrid::SetRow: wrong number of cells");
  std::size_t bytes = 0;
  for (const std::string_view cell : cells) bytes += cell.size();
  const std::size_t start = Text.size();
  if (bytes > MaxTextBytes - start) throw std::length_error("TCellGrid: more cell text than it can hold");

  // When the text must move, the cells are copied from the old buffer before
  // it goes, since they may lie in it.
  std::string grown;
  std::string* out = &Text;
  if (Text.capacity() - start < bytes) {
    grown.reserve(std::min(std::max(start + bytes, 2 * Text.capacity()), MaxTextBytes));
    grown.append(Text);
    out = &grown;
  }
  TEnd* ends = Ends.data() + row * Cols;
  for (const std::string_view cell : cells) {
    // No append here reallocates, so cells that are views into Text stay readable throughout the
    // loop.
    out->append(cell);
    *ends++ = static_cast<TEnd>(out->size() - start);
  }
  if (out == &grown) Text.swap(grown);
  RowStarts[row] = static_cast<std::uint32_t>(start);
}

void TCellGrid::SetCell(std::size_t row, std::size_t col, std::string_view text) {
  if (row >= RowCount() || col >= Cols) throw std::out_of_range("TCellGrid::SetCell: no such cell");
  std::vector<std::string_view> cells(Cols);
  for (std::size_t k = 0; k < Cols; ++k) cells[k] = k == col ? text : Cell(row, k);
  SetRow(row, cells);
}

void TCellGrid::AppendRow(std::span<const std::string_view> cells) {
  if (RowStarts.empty())
    Cols = cells.size();
  else if (cells.size() != Cols)
    throw std::invalid_argument("TCellGrid::AppendRow: wrong number of cells");
  RowStarts.push_back(0);
  // If the row is refused or memory runs out, the half-added row is removed, so RowStarts and Ends
  // keep matching.
  try {
    Ends.resize(RowStarts.size() * Cols);
    SetRow(RowStarts.size() - 1, cells);
  } catch (...) {
    TruncateRows(RowStarts.size() - 1);
    throw;
  }
}

void TCellGrid::AppendRow(const std::vector<std::string>& cells) {
  const std::vector<std::string_view> views(cells.begin(), cells.end());
  AppendRow(views);
}

void TCellGrid::TruncateRows(std::size_t rows) {
  if (rows >= RowCount()) return;
  RowStarts.resize(rows);
  Ends.resize(rows * Cols);
}

// Compared cell by cell, because equal grids may hold their bytes in a different order with unused
// ones between.
bool operator==(const TCellGrid& a, const TCellGrid& b) {
  if (a.RowCount() != b.RowCount() || a.ColCount() != b.ColCount()) return false;
  for (std::size_t r = 0; r < a.RowCount(); ++r)
    for (std::size_t c = 0; c < a.ColCount(); ++c)
      if (a.Cell(r, c) != b.Cell(r, c)) return false;
  return true;
}

}  // namespace quillon
