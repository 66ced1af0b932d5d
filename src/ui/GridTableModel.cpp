/*
 * Answers a view's questions about a table held by reference, turning a cell's bytes into text at
 * the moment it is asked for. Sizes and titles are cached instead: Refresh takes them between
 * beginResetModel and endResetModel, and rowCount, columnCount and headerData answer from that
 * cache until the next Refresh. The table must outlive the model, and data checks the table's
 * present bounds because the cached sizes may be older than the table.
 */
#include "GridTableModel.h"

#include "CellText.h"

namespace quillon {

// FixedHeaders is declared before Headers in the class, so it is already filled when Headers
// copies it; swapping the two declarations would copy an unconstructed list.
TGridTableModel::TGridTableModel(const TGridTable& table, QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), Table(table), FixedHeaders(std::move(headers)), Headers(FixedHeaders) {
  // Without this call Rows would stay 0 and the grid would look empty until the owner's first
  // Refresh.
  Refresh();
}

// A valid parent is a cell, and cells of a flat table have no children; answering Rows there would
// make the model look like an endless tree.
int TGridTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Rows; }

int TGridTableModel::columnCount(const QModelIndex& parent) const {
  // The titles decide the width, not Table.Cols: five fixed titles over a table of three columns
  // give five columns, the last two of them blank because data refuses those cells.
  return parent.isValid() ? 0 : static_cast<int>(Headers.size());
}

QVariant TGridTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const auto row = static_cast<std::size_t>(index.row()), col = static_cast<std::size_t>(index.column());
  // Both the declared size and the stored data are checked, since either may be the smaller one. A
  // valid index is never negative, so the casts above cannot wrap round.
  if (Table.Data.Empty() || index.row() >= Table.Rows || index.column() >= Table.Cols ||
      row >= Table.Data.RowCount() || col >= Table.Data.ColCount())
    return {};
  const std::string_view cell = Table.Data.Cell(row, col);
  return CellToString(cell);
}

QVariant TGridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Sections count from 0 while the rows are shown numbered from 1.
  if (orientation == Qt::Vertical) return section + 1;
  // value() gives an empty string for a section outside the list, where indexing would be
  // undefined.
  return Headers.value(section);
}

void TGridTableModel::Refresh() {
  // Has to come before Headers and Rows change: it tells the views to drop the indexes they hold,
  // which may point past the new size.
  beginResetModel();
  // Only titles taken from the table are rebuilt; fixed ones were copied in the constructor and
  // never change.
  if (FixedHeaders.isEmpty()) {
    Headers.clear();
    // Stops at the shorter of the two: with Cols 4 and three names the model has three columns,
    // and the fourth is not shown.
    for (int c = 0; c < Table.Cols && c < static_cast<int>(Table.Headers.size()); ++c)
      Headers << CellToString(Table.Headers[c]);
  }
  // The smaller count wins, so a table that declares 100 rows but stores 80 shows 80.
  Rows = Table.Data.Empty() ? 0 : std::min<int>(Table.Rows, static_cast<int>(Table.Data.RowCount()));
  endResetModel();
}

}  // namespace quillon
