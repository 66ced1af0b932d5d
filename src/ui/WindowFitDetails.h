#pragma once
// The "Fit details" window: the noise level table and the decompositions
// table of the last run, each in its own tab, with Copy and Save of the
// table whose tab is selected. Not modal; the grids read the tables in place.
#include <QWidget>

#include "TableActions.h"
#include "run/Analysis.h"

class QTabWidget;
class QTableView;

namespace quillon {

class TGridTableModel;

class TFitDetailsWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TFitDetailsWindow(const TAnalysis& analysis, QWidget* parent = nullptr);

  // The tables changed (a run ended, results were cleared): show their rows.
  void RefreshTables();
  // Shows the window centred on owner and raises it.
  void ShowCentredOn(const QWidget* owner);

  // Where Save asks for a file name; tests put their own in.
  TAskFileName AskFileName = AskTableFileName;
  // The file name Save proposes for a table called what.
  std::function<QString(const QString& what)> ProposedName = [](const QString& what) {
    return ProposedFileName(QString(), QString(), what);
  };

 signals:
  // "Save" wrote the selected table to fileName.
  void TableSaved(const QString& fileName);

 private:
  void CopyClick();
  void Button3Click();
  const TGridTable& SelectedTable() const;

  const TAnalysis& Analysis;
  QTabWidget* TabControl = nullptr;
  TGridTableModel* NoiseModel = nullptr;
  TGridTableModel* DecompositionsModel = nullptr;
};

}  // namespace quillon
