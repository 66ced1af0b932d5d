#pragma once
// A read-only grid over one result table: cells are read from the table when
// shown, never copied. The row and column counts are taken when Refresh is
// called (the table may change only on the main thread, and the owner calls
// Refresh after each change), and every read checks the table's own bounds.
#include <QAbstractTableModel>
#include <QStringList>

#include "table/GridTable.h"

namespace quillon {

class TGridTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // headers: fixed column titles; empty to take the table's own Headers.
  TGridTableModel(const TGridTable& table, QStringList headers, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Takes the table's current size (and headers) after it has changed.
  void Refresh();

 private:
  const TGridTable& Table;
  const QStringList FixedHeaders;
  QStringList Headers;
  int Rows = 0;
};

}  // namespace quillon
