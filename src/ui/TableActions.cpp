#include "TableActions.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QTableView>
#include <algorithm>

#include "Appearance.h"
#include "CellText.h"
#include "MessageBoxes.h"

namespace quillon {

void CopyTableToClipboard(const TGridTable& table, TDecimalSymbol symbol) {
  const std::string text = GridTableText(table, symbol);
  auto* mime = new QMimeData;
  // Other programs get the cells as the grids show them; a paste into this
  // program gets the very bytes back, whatever their encoding.
  mime->setText(TableTextToString(text));
  mime->setData(TableBytesMimeType, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  QApplication::clipboard()->setMimeData(mime);
}

QString ProposedFileName(const QString& folder, const QString& analysisName, const QString& what) {
  const QString name = analysisName.trimmed();
  return folder + (name.isEmpty() ? "[" + what + "].txt" : name + " [" + what + "].txt");
}

QString AskTableFileName(QWidget* parent, const QString& proposed) {
  const QFileInfo place(proposed);
  QFileDialog dialog(parent, Tr("Save"), place.absolutePath(), Tr("Text [*.txt] (*.txt)"));
  dialog.selectFile(place.fileName());
  dialog.setObjectName("SaveDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("txt");
  dialog.setOption(QFileDialog::DontUseNativeDialog,
                   QApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

QString SaveTableAs(QWidget* parent, const TGridTable& table, TDecimalSymbol symbol, const QString& proposed,
                    const TAskFileName& ask) {
  QString name = ask(parent, proposed);
  if (name.isEmpty()) return {};
  const std::string error = SaveGridTable(table, QFile::encodeName(name).toStdString(), symbol);
  if (!error.empty()) {
    ExecMessageBox(parent, QMessageBox::Critical, QString::fromLocal8Bit(error));
    return {};
  }
  return name;
}

void FitHeaderTitles(QTableView& grid) {
  // Columns are 70 wide unless their title needs more.
  QHeaderView* header = grid.horizontalHeader();
  for (int c = 0; c < header->count(); ++c)
    header->resizeSection(c, std::max(70, header->fontMetrics().horizontalAdvance(
                                              grid.model()->headerData(c, Qt::Horizontal).toString()) +
                                              16));
}

void SetUpResultGrid(QTableView& grid, int fontPoints) {
  // The same text size and cut-off cells as the import page's grid, so a
  // number shows its leading digits rather than an ellipsis.
  QFont font = grid.font();
  font.setPixelSize(fontPoints * 4 / 3);
  grid.setFont(font);
  grid.setTextElideMode(Qt::ElideNone);
  grid.setWordWrap(false);
  grid.verticalHeader()->setMinimumSectionSize(1);
  grid.verticalHeader()->setDefaultSectionSize(21);
  grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid.horizontalHeader()->setDefaultSectionSize(70);
  grid.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid.setTabKeyNavigation(false);  // Tab leaves the grid instead of walking its cells
  grid.setSelectionMode(QAbstractItemView::ContiguousSelection);
}

}  // namespace quillon
