#include "table/CellGrid.h"

#include <algorithm>
#include <stdexcept>

namespace quillon {

void TCellGrid::TEnds::Set(std::size_t first, std::span<const std::uint32_t> ends) {
  if (!Wide && !ends.empty() && ends.back() > UINT16_MAX) {
    Long.assign(Short.begin(), Short.end());
    Short = {};
    Wide = true;
  }
  if (Wide)
    std::copy(ends.begin(), ends.end(), Long.begin() + static_cast<std::ptrdiff_t>(first));
  else
    std::transform(ends.begin(), ends.end(), Short.begin() + static_cast<std::ptrdiff_t>(first),
                   [](std::uint32_t end) { return static_cast<std::uint16_t>(end); });
}

void TCellGrid::TEnds::Resize(std::size_t n) {
  if (Wide)
    Long.resize(n);
  else
    Short.resize(n);
}

void TCellGrid::Assign(std::size_t rows, std::size_t cols) {
  if (cols != 0 && rows > RowStarts.max_size() / cols) throw std::length_error("TCellGrid: too many cells");
  Text.clear();
  RowStarts.assign(rows, 0);
  Ends = TEnds();
  Ends.Resize(rows * cols);
  Cols = cols;
}

std::string& TCellGrid::RoomFor(std::size_t bytes, std::string& grown) {
  if (bytes > MaxTextBytes - Text.size())
    throw std::length_error("TCellGrid: more cell text than it can hold");
  if (Text.capacity() - Text.size() >= bytes) return Text;
  grown.reserve(std::min(std::max(Text.size() + bytes, 2 * Text.capacity()), MaxTextBytes));
  grown.append(Text);
  return grown;
}

void TCellGrid::CheckRow(std::size_t row, std::size_t cells) const {
  if (row >= RowCount()) throw std::out_of_range("TCellGrid: no such row");
  if (cells != Cols) throw std::invalid_argument("TCellGrid: wrong number of cells for a row");
}

void TCellGrid::FinishRow(std::size_t row, std::size_t start, std::span<const std::uint32_t> ends,
                          std::string& out, std::string& grown) {
  Ends.Set(row * Cols, ends);
  if (&out == &grown) Text.swap(grown);
  RowStarts[row] = static_cast<std::uint32_t>(start);
}

void TCellGrid::SetRow(std::size_t row, std::span<const std::string_view> cells) {
  CheckRow(row, cells.size());
  std::vector<std::uint32_t> ends(cells.size());
  std::size_t bytes = 0;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    bytes += cells[k].size();
    if (bytes > MaxTextBytes) throw std::length_error("TCellGrid: more cell text than it can hold");
    ends[k] = static_cast<std::uint32_t>(bytes);
  }
  std::string grown;
  std::string& out = RoomFor(bytes, grown);
  const std::size_t start = out.size();
  for (const std::string_view cell : cells) out.append(cell);
  FinishRow(row, start, ends, out, grown);
}

void TCellGrid::SetPackedRow(std::size_t row, std::string_view bytes, std::span<const std::uint32_t> ends) {
  CheckRow(row, ends.size());
  if (!std::is_sorted(ends.begin(), ends.end()) || (ends.empty() ? 0 : ends.back()) != bytes.size())
    throw std::invalid_argument("TCellGrid::SetPackedRow: cell ends do not fit the bytes");
  std::string grown;
  std::string& out = RoomFor(bytes.size(), grown);
  const std::size_t start = out.size();
  out.append(bytes);
  FinishRow(row, start, ends, out, grown);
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
  try {
    Ends.Resize(RowStarts.size() * Cols);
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
  Ends.Resize(rows * Cols);
}

bool operator==(const TCellGrid& a, const TCellGrid& b) {
  if (a.RowCount() != b.RowCount() || a.ColCount() != b.ColCount()) return false;
  for (std::size_t r = 0; r < a.RowCount(); ++r)
    for (std::size_t c = 0; c < a.ColCount(); ++c)
      if (a.Cell(r, c) != b.Cell(r, c)) return false;
  return true;
}

}  // namespace quillon
