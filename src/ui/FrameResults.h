#pragma once
// The "Filtered data" page: the filtered table, its summary, Copy and Save.
#include <QWidget>

#include "TableActions.h"
#include "noise/Filtration.h"
#include "run/Analysis.h"

class QLabel;
class QTableView;

namespace quillon {

class TGridTableModel;

class TResultsFrame : public QWidget {
  Q_OBJECT

 public:
  explicit TResultsFrame(const TAnalysis& analysis, QWidget* parent = nullptr);

  // A filtration has rebuilt the table: new columns, rows and summary.
  void ShowFiltration(const TFiltrationOutcome& outcome);
  // Results cleared: no rows, the first summary text.
  void ClearResults();
  // The table was set aside and given back (a cancelled run): its rows again.
  void Refresh();

  TAskFileName AskFileName = AskTableFileName;
  // The file name Save proposes for a table called what.
  std::function<QString(const QString& what)> ProposedName = [](const QString& what) {
    return ProposedFileName(QString(), QString(), what);
  };

 signals:
  // "Save table" wrote the table to fileName.
  void TableSaved(const QString& fileName);

 private:
  const TAnalysis& Analysis;
  TGridTableModel* Model = nullptr;
  QLabel* LabelSummary = nullptr;
  QTableView* Grid = nullptr;
};

}  // namespace quillon
