#pragma once
// The imported table as the grid of the import page sees it: reads and
// writes the analysis's cells in place, so even a large table costs no copy.
#include <QAbstractTableModel>

#include "table/GridTable.h"

namespace quillon {

class TImportTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TImportTableModel(TGridTable& table, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The table is about to change as a whole (import, clear) and has changed:
  // between the two calls the views read nothing of it.
  void BeginTableChange() { beginResetModel(); }
  void EndTableChange();

 private:
  bool Inside(const QModelIndex& index) const;

  TGridTable& Table;
  QStringList Headers;
};

}  // namespace quillon
