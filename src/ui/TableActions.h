#pragma once
// Copy and Save of a result table, shared by the "Fit details" window and
// the "Filtered data" page.
#include <QString>
#include <functional>

#include "table/GridTable.h"
#include "table/TableExport.h"

class QTableView;
class QWidget;

namespace quillon {

// Puts the table text on the clipboard as Unicode text.
void CopyTableToClipboard(const TGridTable& table, TDecimalSymbol symbol);

// Asks for a file name ("Text [*.txt]", default extension ".txt", asking
// before overwriting, starting in folder); empty when cancelled.
using TAskFileName = std::function<QString(QWidget* parent, const QString& folder)>;
QString AskTableFileName(QWidget* parent, const QString& folder);

// Asks for a name and writes the table there; a failure is shown in a
// message box. Returns the name written, empty when cancelled or failed.
QString SaveTableAs(QWidget* parent, const TGridTable& table, TDecimalSymbol symbol, const QString& folder,
                    const TAskFileName& ask);

// The look every result grid shares: rows 21 high, columns 70 wide.
void SetUpResultGrid(QTableView& grid, int fontPoints);
// Widens the columns whose title does not fit; after the columns change.
void FitHeaderTitles(QTableView& grid);

}  // namespace quillon
