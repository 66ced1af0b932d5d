/*
 * Shows two result tables of an analysis, noise levels and decompositions, on separate tabs of a
 * window of its own. Each tab's view reads its table through a model, and RefreshTables makes both
 * models take up new content. Copy and Save act on the table of the tab in front, which
 * SelectedTable picks by the tab's index.
 */
#include "WindowFitDetails.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "Appearance.h"
#include "GridTableModel.h"

namespace quillon {

namespace {

QStringList Titles(const std::vector<std::string>& headers) {
  QStringList titles;
  for (const std::string& header : headers) titles << QString::fromStdString(header);
  return titles;
}

}  // namespace

TFitDetailsWindow::TFitDetailsWindow(const TAnalysis& analysis, QWidget* parent)
    : QWidget(parent, Qt::Window), Analysis(analysis) {
  setObjectName("WindowFitDetails");
  setWindowTitle("Fit details");
  CloseOnEscape(this);
  resize(720, 420);
  auto* layout = new QVBoxLayout(this);

  TabControl = new QTabWidget;
  TabControl->setObjectName("TabControl");
  TabControl->setTabPosition(QTabWidget::South);
  NoiseModel = new TGridTableModel(analysis.NoiseLevelTable, Titles(NoiseLevelTableHeaders()), this);
  DecompositionsModel =
      new TGridTableModel(analysis.DecompositionsTable, Titles(DecompositionsTableHeaders()), this);
  // Gives both views the same setup; the model is attached first, so that the header titles exist
  // when they are fitted.
  auto grid = [&](const char* name, TGridTableModel* model, const char* tab) {
    auto* view = new QTableView;
    view->setObjectName(name);
    view->setModel(model);
    SetUpResultGrid(*view, 11);
    FitHeaderTitles(*view);
    TabControl->addTab(view, tab);
  };
  // The order matters: SelectedTable and Button3Click take index 1 to be the decompositions.
  grid("WynTab", NoiseModel, "Noise level");
  grid("WynTabPrecise", DecompositionsModel, "Decompositions");
  layout->addWidget(TabControl, 1);

  auto* buttons = new QHBoxLayout;
  auto* copy = new QPushButton("Copy");
  copy->setObjectName("Copy");
  auto* save = new QPushButton("Save");
  save->setObjectName("Button3");
  buttons->addStretch(1);
  buttons->addWidget(copy);
  buttons->addWidget(save);
  layout->addLayout(buttons);
  connect(copy, &QPushButton::clicked, this, [this] { CopyClick(); });
  connect(save, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void TFitDetailsWindow::RefreshTables() {
  // Both are refreshed, whichever tab is in front, so switching tabs never shows an older run.
  NoiseModel->Refresh();
  DecompositionsModel->Refresh();
}

void TFitDetailsWindow::ShowCentredOn(const QWidget* owner) {
  if (owner) {
    const QRect frame = owner->frameGeometry();
    // Half the window's size is taken off the owner's centre: at 720 by 420, a centre of (800,
    // 500) puts the corner at (440, 290). Without an owner the position is left alone.
    move(frame.center() - QPoint(width() / 2, height() / 2));
  }
  show();
  // For a window that is already open show() changes nothing, so it is brought to the front here.
  raise();
  activateWindow();
}

// The analysis object holds the decompositions table of the last completed
// run only; a running fit appends to its own table, so reading this one never
// races with the workers.
const TGridTable& TFitDetailsWindow::SelectedTable() const {
  return TabControl->currentIndex() == 1 ? Analysis.DecompositionsTable : Analysis.NoiseLevelTable;
}

void TFitDetailsWindow::CopyClick() { CopyTableToClipboard(SelectedTable(), Analysis.DecimSym); }

void TFitDetailsWindow::Button3Click() {
  const QString name = SaveTableAs(
      this, SelectedTable(), Analysis.DecimSym,
      ProposedName(TabControl->currentIndex() == 1 ? "Decompositions table" : "Noise level table"),
      AskFileName);
  // An empty name means no file was saved, so nothing is announced.
  if (!name.isEmpty()) emit TableSaved(name);
}

}  // namespace quillon
