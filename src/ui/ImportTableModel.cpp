/*
 * Lets a view show and edit the cells of a table held by reference, converting between cell bytes
 * and text on each read and write. Inside guards the reads, the writes and the item flags, so an
 * index that no longer fits the table is harmless. The row count comes live from the table, but
 * the column count is that of Headers, which only EndTableChange fills. A change of the whole
 * table therefore has to be enclosed by BeginTableChange and EndTableChange.
 */
#include "ImportTableModel.h"

#include "CellText.h"

namespace quillon {

// Headers starts empty, so the model reports no columns until the first EndTableChange, even if
// the table already holds data. The table is not owned and must outlive the model.
TImportTableModel::TImportTableModel(TGridTable& table, QObject* parent)
    : QAbstractTableModel(parent), Table(table) {}

// Requires the cell to lie within both the declared size and the stored data. isValid comes first
// because it rules out negative positions, which the casts to std::size_t would turn into huge
// ones.
bool TImportTableModel::Inside(const QModelIndex& index) const {
  return index.isValid() && index.row() < Table.Rows && index.column() < Table.Cols &&
         static_cast<std::size_t>(index.row()) < Table.Data.RowCount() &&
         static_cast<std::size_t>(index.column()) < Table.Data.ColCount();
}

// Read from the table at each call, so the table's row count must not change outside a
// BeginTableChange and EndTableChange pair, or the views would work with a count they were never
// told of.
int TImportTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Table.Rows; }

int TImportTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Headers.size());
}

QVariant TImportTableModel::data(const QModelIndex& index, int role) const {
  // EditRole gets the same text as DisplayRole, so an editor opens with the cell's present content
  // instead of an empty field.
  if ((role != Qt::DisplayRole && role != Qt::EditRole) || !Inside(index)) return {};
  return CellToString(Table.Data.Cell(index.row(), index.column()));
}

bool TImportTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // False tells the view that the edit was not taken; the table is untouched in that case.
  if (role != Qt::EditRole || !Inside(index)) return false;
  // A view into the table and not a copy, so it is used only before SetCell replaces the cell.
  const std::string_view old = Table.Data.Cell(index.row(), index.column());
  const QByteArray bytes = StringToCell(value.toString(), old);
  // The string_view points into bytes, which has to live until this call returns; passing the
  // result of StringToCell through a view in one step less would be easy to get wrong.
  Table.Data.SetCell(index.row(), index.column(), std::string_view(bytes.constData(), bytes.size()));
  // Names both roles because data answers both from the cell just written; without the signal
  // other views of this model would keep showing the old text.
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

QVariant TImportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  // The bounds are tested here because indexing a list outside its range is undefined; an unknown
  // section gets an empty QVariant.
  return section >= 0 && section < Headers.size() ? QVariant(Headers[section]) : QVariant();
}

Qt::ItemFlags TImportTableModel::flags(const QModelIndex& index) const {
  // A cell outside the table can be neither selected nor edited, which matches setData refusing
  // it.
  if (!Inside(index)) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

// Closes the reset that BeginTableChange opened, so it must be called exactly once after each of
// those calls, also when the table ended up empty.
void TImportTableModel::EndTableChange() {
  Headers.clear();
  for (const std::string& name : Table.Headers) Headers << CellToString(name);
  // Makes the column count equal to Table.Cols whatever the number of names: five columns with
  // three names get two blank titles, and surplus names are cut off.
  Headers.resize(Table.Cols);
  // Comes last because the views ask for the new sizes and titles as soon as the reset ends.
  endResetModel();
}

}  // namespace quillon
