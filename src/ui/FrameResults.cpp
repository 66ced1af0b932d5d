/*
 * Shows the analysis's filtered table in a grid with a one-line summary, and copies or saves that
 * table. The frame owns no results: it keeps a reference to the analysis, which must outlive it,
 * and has the model refreshed whenever the table has changed. Copy and Save read the table itself,
 * not the grid.
 */
#include "FrameResults.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "Appearance.h"
#include "GridTableModel.h"
#include "core/NumberText.h"

namespace quillon {

TResultsFrame::TResultsFrame(const TAnalysis& analysis, QWidget* parent)
    : QWidget(parent), Analysis(analysis) {
  setObjectName("FrameResults");
  auto* layout = new QVBoxLayout(this);
  Model = new TGridTableModel(analysis.FilteredTable, {}, this);
  Grid = new QTableView;
  Grid->setObjectName("FilteredTab");
  Grid->setModel(Model);
  SetUpResultGrid(*Grid, 11);
  layout->addWidget(Grid, 1);

  auto* bottom = new QHBoxLayout;
  LabelSummary = new QLabel("Filtered rows:");
  LabelSummary->setObjectName("LabelSummary");
  auto* copy = new QPushButton("Copy table");
  copy->setObjectName("BCopyTab");
  auto* save = new QPushButton("Save table");
  save->setObjectName("BSaveTab");
  bottom->addWidget(LabelSummary, 1);
  bottom->addWidget(copy);
  bottom->addWidget(save);
  layout->addLayout(bottom);
  connect(copy, &QPushButton::clicked, this,
          [this] { CopyTableToClipboard(Analysis.FilteredTable, Analysis.DecimSym); });
  connect(save, &QPushButton::clicked, this, [this] {
    // Both callbacks are read at the click, so they may be replaced after construction. An empty
    // result means there is no saved file to report.
    const QString name = SaveTableAs(this, Analysis.FilteredTable, Analysis.DecimSym,
                                     ProposedName("Filtered Data"), AskFileName);
    if (!name.isEmpty()) emit TableSaved(name);
  });
}

void TResultsFrame::ShowFiltration(const TFiltrationOutcome& outcome) {
  if (!outcome.Done) return;
  Model->Refresh();
  FitHeaderTitles(*Grid);
  // The library's summary line, composed here again in the window's language.
  const int count = outcome.Filtered + outcome.Marked;
  // Marked rows count as filtered: 120 filtered and 30 marked out of 1000 give 150 and 15.0%.
  // Without input rows the share is 0 rather than a division by zero.
  const double share = outcome.RowsIn > 0 ? 100.0 * count / outcome.RowsIn : 0.0;
  LabelSummary->setText(Tr("Filtered rows: %1 out of %2 (%3%)")
                            .arg(QString::number(count), QString::number(outcome.RowsIn),
                                 QString::fromStdString(FormatFixed(share, 1, Analysis.DecimalSeparator))));
}

void TResultsFrame::Refresh() { Model->Refresh(); }

// Does not empty the table; it rereads it, so the table must be emptied first.
void TResultsFrame::ClearResults() {
  Model->Refresh();
  LabelSummary->setText(Tr("Filtered rows:"));
}

}  // namespace quillon
