#pragma once
// Rows x Cols text cells held compactly. A table of millions of cells as one
// std::string each costs 32 bytes a cell plus a heap block for every longer
// cell, and first touching that much fresh memory is what makes reading a
// large table slow. Here all cell bytes share one buffer, each row's cells
// lying back to back, and a cell costs only the end of its bytes within its
// row: 1 byte while every row's text is under 256 bytes, 2 under 64 KiB, 4
// after. Cells are 8-bit bytes kept exactly as given.
//
// Copies share their cells until one of them changes (a copy is cheap), and a
// grid can be a selection of another grid's rows and columns, sharing its
// text: the filtered table of a million rows would otherwise hold a second
// copy of most of the imported one.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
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

  std::size_t RowCount() const { return Sel ? Sel->RowCount : Store ? Store->RowStarts.size() : 0; }
  std::size_t ColCount() const { return Cols; }
  bool Empty() const { return RowCount() == 0; }

  // The grid of rows `rows` (every row, in order, when there is no list) of
  // source, with the columns `columns` (each a column of source, or -1 for a
  // column whose cell in row r is markTexts[marks[r]]). No cell text is
  // copied. Throws std::out_of_range for a row, column or mark that is not
  // there.
  static TCellGrid Select(const TCellGrid& source, std::optional<std::vector<std::uint32_t>> rows,
                          std::vector<std::int32_t> columns, std::vector<std::uint8_t> marks = {},
                          std::vector<std::string> markTexts = {});

  // rows rows of cols empty cells; the previous cells go. rowBytes, when
  // known, bounds the text of every row to come, so that the cell ends take
  // their final width at once rather than being widened (and copied) by the
  // first long row. Throws std::length_error when rows x cols cells cannot
  // be counted.
  void Assign(std::size_t rows, std::size_t cols, std::size_t rowBytes = 0);
  // Room for this many bytes of cell text in all, so that filling a grid
  // whose text size is known never moves the text.
  void ReserveText(std::size_t bytes);

  // The cell's bytes; row < RowCount() and col < ColCount(). The view is
  // valid until the grid is next changed. Const, so that grid[r][c] = text,
  // which would only change a copy of the view, does not compile.
  const std::string_view Cell(std::size_t row, std::size_t col) const {
    if (Sel) [[unlikely]]
      return SelectedCell(row, col);
    return Store->Cell(row, col, Cols);
  }
  TRow operator[](std::size_t row) const { return TRow(*this, row); }

  // Replaces every cell of a row. The new bytes are added to the text, which
  // grows by doubling; the row's old bytes stay unused until Clear. The cells
  // may be views into this grid. Throws std::out_of_range for a row past the
  // end, std::invalid_argument unless there are ColCount() cells, and
  // std::length_error beyond MaxTextBytes of text.
  void SetRow(std::size_t row, std::span<const std::string_view> cells);
  // SetRow for cells given back to back: cell k is bytes [ends[k - 1],
  // ends[k]), the first from 0, and the ends rise to bytes.size(). Throws
  // std::invalid_argument for ends that do not.
  void SetPackedRow(std::size_t row, std::string_view bytes, std::span<const std::uint32_t> ends);
  // SetPackedRow for cells that pack(out) writes back to back at out, which
  // has room for `room` bytes, with the end of each in ends (ColCount() of
  // them): the cells are written where they stay instead of being packed
  // elsewhere and copied. pack returns whether the row is to be taken; the
  // row keeps its cells when it is not. Errors as SetPackedRow, and
  // std::length_error when the room does not fit in MaxTextBytes.
  template <typename TPack>
  bool PackRow(std::size_t row, std::size_t room, std::span<const std::uint32_t> ends, TPack&& pack) {
    char* const out = OpenRow(row, ends.size(), room);
    bool taken = false;
    try {
      taken = pack(out);
    } catch (...) {
      CloseRow(row, room, ends, false);
      throw;
    }
    CloseRow(row, room, ends, taken);
    return taken;
  }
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
  // No rows, no columns, and the memory given back (unless a copy or a
  // selection still shares it).
  void Clear() { *this = TCellGrid(); }

  // Same shape and the same bytes in every cell, however they are stored.
  friend bool operator==(const TCellGrid& a, const TCellGrid& b);

 private:
  // Per cell, row by row, the end of its bytes counted from its row's start,
  // in as few bytes as the longest row needs: one while every row's text is
  // under 256 bytes (a table of ten samples), two under 64 KiB, four after.
  class TEnds {
   public:
    std::size_t Get(std::size_t cell) const {
      return Width == 1 ? Narrow[cell] : Width == 2 ? Short[cell] : Long[cell];
    }
    // Stores the ends of cells from `first` on, widening every end first
    // when one does not fit.
    void Set(std::size_t first, std::span<const std::uint32_t> ends);
    // n ends; new ones are 0.
    void Resize(std::size_t n);
    // Of a grid without ends yet: wide enough for rows of this many bytes.
    void WidthFor(std::size_t rowBytes) { Width = rowBytes > UINT16_MAX ? 4 : rowBytes > UINT8_MAX ? 2 : 1; }

   private:
    std::vector<std::uint8_t> Narrow;
    std::vector<std::uint16_t> Short;
    std::vector<std::uint32_t> Long;
    int Width = 1;
  };

  // The cells of a grid that holds its own text.
  struct TStore {
    std::string Text;
    std::vector<std::uint32_t> RowStarts;  // offset in Text of each row's first byte
    TEnds Ends;

    const std::string_view Cell(std::size_t row, std::size_t col, std::size_t cols) const {
      const std::size_t cell = row * cols + col;
      const std::size_t begin = col == 0 ? 0 : Ends.Get(cell - 1);
      return std::string_view(Text.data() + RowStarts[row] + begin, Ends.Get(cell) - begin);
    }
  };
  struct TSelection {
    std::shared_ptr<const TStore> Source;
    std::size_t SourceCols = 0;
    std::size_t RowCount = 0;
    std::optional<std::vector<std::uint32_t>> Rows;  // none: every source row
    std::vector<std::int32_t> Columns;
    std::vector<std::uint8_t> Marks;
    std::vector<std::string> MarkTexts;
  };

  std::string_view SelectedCell(std::size_t row, std::size_t col) const;
  // The store to change: a fresh one when it is shared with a copy or a
  // selection, and the cells of a selection copied into it first.
  TStore& Own();
  // The string to append bytes more bytes of text to: the store's text when
  // it has room, otherwise `grown`, a larger copy of it. Bytes to be copied
  // may lie in the text, so the caller swaps `grown` in only once they are
  // written.
  std::string& RoomFor(TStore& store, std::size_t bytes, std::string& grown);
  void CheckRow(std::size_t row, std::size_t cells) const;
  // PackRow's halves: room bytes added to the text for the row's cells, then
  // cut to the bytes they took (or to none when the row is not taken).
  char* OpenRow(std::size_t row, std::size_t cells, std::size_t room);
  void CloseRow(std::size_t row, std::size_t room, std::span<const std::uint32_t> ends, bool taken);
  // Points the row at its bytes, written to `out` from `start` on.
  void FinishRow(TStore& store, std::size_t row, std::size_t start, std::span<const std::uint32_t> ends,
                 std::string& out, std::string& grown);

  std::shared_ptr<TStore> Store;  // null for a grid without cells or a selection
  std::shared_ptr<const TSelection> Sel;
  std::size_t Cols = 0;
};

}  // namespace quillon
