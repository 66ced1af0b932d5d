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

// The clipboard format that carries a copied table's bytes unchanged.
inline constexpr const char* TableBytesMimeType = "application/x-quillon-table";

// Puts the table text on the clipboard as Unicode text, and its bytes as
// TableBytesMimeType.
void CopyTableToClipboard(const TGridTable& table, TDecimalSymbol symbol);

// Asks for a file name ("Text [*.txt]", default extension ".txt", asking
// before overwriting), opening in the folder of proposed with its name
// filled in; empty when cancelled.
using TAskFileName = std::function<QString(QWidget* parent, const QString& proposed)>;
QString AskTableFileName(QWidget* parent, const QString& proposed);

// Where a save dialog opens and what it proposes: folder (with its trailing
// separator) + analysis name + " [" + what + "].txt", or "[what].txt" alone
// without a name.
QString ProposedFileName(const QString& folder, const QString& analysisName, const QString& what);

// Asks for a name and writes the table there; a failure is shown in a
// message box. Returns the name written, empty when cancelled or failed.
QString SaveTableAs(QWidget* parent, const TGridTable& table, TDecimalSymbol symbol, const QString& proposed,
                    const TAskFileName& ask);

// The look every result grid shares: rows 21 high, columns 70 wide.
void SetUpResultGrid(QTableView& grid, int fontPoints);
// Widens the columns whose title does not fit; after the columns change.
void FitHeaderTitles(QTableView& grid);

}  // namespace quillon
