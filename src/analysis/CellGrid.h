#pragma once
// Rows x Cols text cells held compactly. A table of millions of cells as one
// std::string each costs 32 bytes a cell plus a heap block for every longer
// cell, and first touching that much fresh memory is what makes reading a
// large table slow. Here all cell bytes share one buffer, each row's cells
// lying back to back, and a cell costs only the end of its bytes within its
// row. Cells are 8-bit bytes kept exactly as given.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class TCellGrid {
 public:
  // Offsets are 32-bit: no grid holds more cell text than this.
  static constexpr std::size_t MaxTextBytes = UINT32_MAX;

  // One row, for grid[row][col] reads; valid while the grid is not changed.
  class TRow {
   public:
    const std::string_view operator[](std::size_t col) const { return Grid->Cell(Row, col); }
    std::size_t size() const { return Grid->ColCount(); }

   private:
    friend class TCellGrid;
    TRow(const TCellGrid& grid, std::size_t row) : Grid(&grid), Row(row) {}
    const TCellGrid* Grid;
    std::size_t Row;
  };

  std::size_t RowCount() const { return RowStarts.size(); }
  std::size_t ColCount() const { return Cols; }
  bool Empty() const { return RowStarts.empty(); }

  // rows rows of cols empty cells; the previous cells go. Throws
  // std::length_error when rows x cols cells cannot be counted.
  void Assign(std::size_t rows, std::size_t cols);
  // Room for this many bytes of cell text in all, so that filling a grid
  // whose text size is known never moves the text.
  void ReserveText(std::size_t bytes) { Text.reserve(bytes); }

  // The cell's bytes; row < RowCount() and col < ColCount(). The view is
  // valid until the grid is next changed. Const, so that grid[r][c] = text,
  // which would only change a copy of the view, does not compile.
  const std::string_view Cell(std::size_t row, std::size_t col) const;
  TRow operator[](std::size_t row) const { return TRow(*this, row); }

  // Replaces every cell of a row. The new bytes are added to the text, which
  // grows by doubling; the row's old bytes stay unused until Clear. The cells
  // may be views into this grid. Throws std::out_of_range for a row past the
  // end, std::invalid_argument unless there are ColCount() cells, and
  // std::length_error beyond MaxTextBytes of text.
  void SetRow(std::size_t row, std::span<const std::string_view> cells);
  // Replaces one cell (its row is written afresh); errors as SetRow.
  void SetCell(std::size_t row, std::size_t col, std::string_view text);

  // Adds a row at the end. The first row of a grid without rows sets the
  // column count; later rows must have that many cells (else
  // std::invalid_argument).
  void AppendRow(std::span<const std::string_view> cells);
  void AppendRow(std::initializer_list<std::string_view> cells) { AppendRow({cells.begin(), cells.size()}); }
  void AppendRow(const std::vector<std::string>& cells);

  // Keeps the first rows rows; nothing happens when there are not more.
  void TruncateRows(std::size_t rows);
  // No rows, no columns, and the memory given back.
  void Clear() { *this = TCellGrid(); }

  // Same shape and the same bytes in every cell, however they are stored.
  friend bool operator==(const TCellGrid& a, const TCellGrid& b);

 private:
  using TEnd = std::uint32_t;

  std::string Text;
  std::vector<std::uint32_t> RowStarts;  // offset in Text of each row's first byte
  std::vector<TEnd> Ends;                // per cell, row by row: end of its bytes from its row's start
  std::size_t Cols = 0;
};

}  // namespace quillon
