#include "table/CellGrid.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace quillon {

namespace {

template <typename To, typename From>
void Widen(std::vector<To>& to, std::vector<From>& from) {
  to.assign(from.begin(), from.end());
  from = {};
}

// Tens of megabytes of cells touched page by page cost more in page faults
// than in writing them; huge pages, where the system gives them on request,
// take 512 times fewer.
void AdviseHugePages(void* data, std::size_t bytes) {
  constexpr std::size_t Huge = std::size_t{2} << 20;
  // std::align moves the start up to the first huge-page boundary and takes
  // what that skipped off the length; only whole huge pages are advised.
  void* first = data;
  std::size_t space = bytes;
  if (std::align(Huge, Huge, first, space) != nullptr) madvise(first, space & ~(Huge - 1), MADV_HUGEPAGE);
}

// Resizes ends, asking for huge pages first when it grows into fresh memory.
// It grows at least twofold, as the vector would by itself: a table built row
// by row would otherwise copy all its ends once per row.
template <typename T>
void ResizeEnds(std::vector<T>& ends, std::size_t n) {
  if (n > ends.capacity()) {
    ends.reserve(std::max(n, 2 * ends.capacity()));
    AdviseHugePages(ends.data(), ends.capacity() * sizeof(T));
  }
  ends.resize(n);
}

template <typename T>
void StoreEnds(std::vector<T>& to, std::size_t first, std::span<const std::uint32_t> ends) {
  std::transform(ends.begin(), ends.end(), to.begin() + static_cast<std::ptrdiff_t>(first),
                 [](std::uint32_t end) { return static_cast<T>(end); });
}

}  // namespace

void TCellGrid::TEnds::Set(std::size_t first, std::span<const std::uint32_t> ends) {
  // Ends rise along a row, so its last one decides the width.
  const std::uint32_t largest = ends.empty() ? 0 : ends.back();
  if (Width == 1 && largest > UINT8_MAX) {
    Widen(Short, Narrow);
    Width = 2;
  }
  if (Width == 2 && largest > UINT16_MAX) {
    Widen(Long, Short);
    Width = 4;
  }
  if (Width == 1)
    StoreEnds(Narrow, first, ends);
  else if (Width == 2)
    StoreEnds(Short, first, ends);
  else
    StoreEnds(Long, first, ends);
}

void TCellGrid::TEnds::Resize(std::size_t n) {
  if (Width == 1)
    ResizeEnds(Narrow, n);
  else if (Width == 2)
    ResizeEnds(Short, n);
  else
    ResizeEnds(Long, n);
}

TCellGrid TCellGrid::Select(const TCellGrid& source, std::optional<std::vector<std::uint32_t>> rows,
                            std::vector<std::int32_t> columns, std::vector<std::uint8_t> marks,
                            std::vector<std::string> markTexts) {
  if (source.Sel) {
    // A selection of a selection is rare (nothing filters a filtered table):
    // it is made of a copy of the inner one rather than chained.
    TCellGrid owned = source;
    owned.Own();
    return Select(owned, std::move(rows), std::move(columns), std::move(marks), std::move(markTexts));
  }
  const std::size_t sourceRows = source.RowCount();
  if (rows)
    for (const std::uint32_t row : *rows)
      if (row >= sourceRows) throw std::out_of_range("TCellGrid::Select: no such row");
  const std::size_t rowCount = rows ? rows->size() : sourceRows;
  TCellGrid grid;
  grid.Cols = columns.size();
  if (rowCount == 0 || columns.empty()) {
    // No cell to share (and a grid without rows has no columns to check).
    grid.Assign(rowCount, grid.Cols);
    return grid;
  }
  for (const std::int32_t col : columns) {
    if (col >= 0 && static_cast<std::size_t>(col) >= source.Cols)
      throw std::out_of_range("TCellGrid::Select: no such column");
    if (col < 0 && marks.size() != rowCount)
      throw std::out_of_range("TCellGrid::Select: a row without a mark");
  }
  for (const std::uint8_t mark : marks)
    if (mark >= markTexts.size()) throw std::out_of_range("TCellGrid::Select: no such mark");

  auto selection = std::make_shared<TSelection>();
  selection->Source = source.Store;
  selection->SourceCols = source.Cols;
  selection->RowCount = rowCount;
  selection->Rows = std::move(rows);
  selection->Columns = std::move(columns);
  selection->Marks = std::move(marks);
  selection->MarkTexts = std::move(markTexts);
  grid.Sel = std::move(selection);
  return grid;
}

std::string_view TCellGrid::SelectedCell(std::size_t row, std::size_t col) const {
  const TSelection& s = *Sel;
  const std::int32_t source = s.Columns[col];
  if (source < 0) return s.MarkTexts[s.Marks[row]];
  const std::size_t sourceRow = s.Rows ? (*s.Rows)[row] : row;
  return s.Source->Cell(sourceRow, static_cast<std::size_t>(source), s.SourceCols);
}

TCellGrid::TStore& TCellGrid::Own() {
  if (Sel) {
    TCellGrid owned;
    owned.Assign(RowCount(), Cols);
    std::vector<std::string_view> cells(Cols);
    for (std::size_t r = 0; r < RowCount(); ++r) {
      for (std::size_t c = 0; c < Cols; ++c) cells[c] = SelectedCell(r, c);
      owned.SetRow(r, cells);
    }
    *this = std::move(owned);
  } else if (!Store) {
    Store = std::make_shared<TStore>();
  } else if (Store.use_count() > 1) {
    Store = std::make_shared<TStore>(*Store);
  }
  return *Store;
}

void TCellGrid::Assign(std::size_t rows, std::size_t cols, std::size_t rowBytes) {
  if (cols != 0 && rows > std::vector<std::uint32_t>().max_size() / cols)
    throw std::length_error("TCellGrid: too many cells");
  Sel.reset();
  // Assigning replaces every cell, so nothing of a shared store is kept.
  Store = std::make_shared<TStore>();
  Store->RowStarts.assign(rows, 0);
  Store->Ends.WidthFor(rowBytes);
  Store->Ends.Resize(rows * cols);
  Cols = cols;
}

void TCellGrid::ReserveText(std::size_t bytes) {
  std::string& text = Own().Text;
  text.reserve(bytes);
  AdviseHugePages(text.data(), text.capacity());
}

std::string& TCellGrid::RoomFor(TStore& store, std::size_t bytes, std::string& grown) {
  std::string& text = store.Text;
  if (bytes > MaxTextBytes - text.size())
    throw std::length_error("TCellGrid: more cell text than it can hold");
  if (text.capacity() - text.size() >= bytes) return text;
  grown.reserve(std::min(std::max(text.size() + bytes, 2 * text.capacity()), MaxTextBytes));
  grown.append(text);
  return grown;
}

void TCellGrid::CheckRow(std::size_t row, std::size_t cells) const {
  if (row >= RowCount()) throw std::out_of_range("TCellGrid: no such row");
  if (cells != Cols) throw std::invalid_argument("TCellGrid: wrong number of cells for a row");
}

void TCellGrid::FinishRow(TStore& store, std::size_t row, std::size_t start,
                          std::span<const std::uint32_t> ends, std::string& out, std::string& grown) {
  store.Ends.Set(row * Cols, ends);
  if (&out == &grown) store.Text.swap(grown);
  store.RowStarts[row] = static_cast<std::uint32_t>(start);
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
  // The cells may be views into the text a selection shares, which Own lets
  // go of; it lives on until they are copied. (A store that Own replaces
  // because it is shared lives on in its other owner.)
  const std::shared_ptr<const TSelection> keepSelection = Sel;
  TStore& store = Own();
  std::string grown;
  std::string& out = RoomFor(store, bytes, grown);
  const std::size_t start = out.size();
  for (const std::string_view cell : cells) out.append(cell);
  FinishRow(store, row, start, ends, out, grown);
}

void TCellGrid::SetPackedRow(std::size_t row, std::string_view bytes, std::span<const std::uint32_t> ends) {
  CheckRow(row, ends.size());
  if (!std::is_sorted(ends.begin(), ends.end()) || (ends.empty() ? 0 : ends.back()) != bytes.size())
    throw std::invalid_argument("TCellGrid::SetPackedRow: cell ends do not fit the bytes");
  const std::shared_ptr<const TSelection> keepSelection = Sel;
  TStore& store = Own();
  std::string grown;
  std::string& out = RoomFor(store, bytes.size(), grown);
  const std::size_t start = out.size();
  out.append(bytes);
  FinishRow(store, row, start, ends, out, grown);
}

char* TCellGrid::OpenRow(std::size_t row, std::size_t cells, std::size_t room) {
  CheckRow(row, cells);
  std::string& text = Own().Text;
  if (room > MaxTextBytes - text.size())
    throw std::length_error("TCellGrid: more cell text than it can hold");
  if (text.capacity() - text.size() < room)
    text.reserve(std::min(std::max(text.size() + room, 2 * text.capacity()), MaxTextBytes));
  // Zeroing a line's worth of bytes that the cache holds anyway costs
  // little beside the cells written there.
  text.resize(text.size() + room);
  return text.data() + text.size() - room;
}

void TCellGrid::CloseRow(std::size_t row, std::size_t room, std::span<const std::uint32_t> ends, bool taken) {
  TStore& store = *Store;
  const std::size_t start = store.Text.size() - room;
  const std::size_t bytes = ends.empty() ? 0 : ends.back();
  if (!taken || !std::is_sorted(ends.begin(), ends.end()) || bytes > room) {
    store.Text.resize(start);
    if (!taken) return;
    throw std::invalid_argument("TCellGrid::PackRow: cell ends do not fit the bytes");
  }
  store.Text.resize(start + bytes);
  store.Ends.Set(row * Cols, ends);
  store.RowStarts[row] = static_cast<std::uint32_t>(start);
}

void TCellGrid::SetCell(std::size_t row, std::size_t col, std::string_view text) {
  if (row >= RowCount() || col >= Cols) throw std::out_of_range("TCellGrid::SetCell: no such cell");
  std::vector<std::string_view> cells(Cols);
  for (std::size_t k = 0; k < Cols; ++k) cells[k] = k == col ? text : Cell(row, k);
  SetRow(row, cells);
}

void TCellGrid::AppendRow(std::span<const std::string_view> cells) {
  const std::size_t rows = RowCount();
  if (rows == 0)
    Cols = cells.size();
  else if (cells.size() != Cols)
    throw std::invalid_argument("TCellGrid::AppendRow: wrong number of cells");
  const std::shared_ptr<const TSelection> keepSelection = Sel;
  TStore& store = Own();
  store.RowStarts.push_back(0);
  try {
    store.Ends.Resize((rows + 1) * Cols);
    SetRow(rows, cells);
  } catch (...) {
    TruncateRows(rows);
    throw;
  }
}

void TCellGrid::AppendRow(const std::vector<std::string>& cells) {
  const std::vector<std::string_view> views(cells.begin(), cells.end());
  AppendRow(views);
}

void TCellGrid::TruncateRows(std::size_t rows) {
  if (rows >= RowCount()) return;
  TStore& store = Own();
  store.RowStarts.resize(rows);
  store.Ends.Resize(rows * Cols);
}

bool operator==(const TCellGrid& a, const TCellGrid& b) {
  if (a.RowCount() != b.RowCount() || a.ColCount() != b.ColCount()) return false;
  for (std::size_t r = 0; r < a.RowCount(); ++r)
    for (std::size_t c = 0; c < a.ColCount(); ++c)
      if (a.Cell(r, c) != b.Cell(r, c)) return false;
  return true;
}

}  // namespace quillon
