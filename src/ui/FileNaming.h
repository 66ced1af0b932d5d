// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the window's file dialogs open and what they propose, and the list of
// recent tables under "File".
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QMenu;

namespace quillon {

class TFileNaming {
 public:
  // programFolder: where the dialogs open before any file was chosen.
  explicit TFileNaming(QString programFolder) : ProgramFolder(std::move(programFolder)) {}

  // The dialogs open in the folder of the table loaded or the file saved last.
  void RememberFolder(const QString& file);
  // That folder with its trailing separator; empty before any.
  QString LastFolder() const { return Folder; }
  // folder + analysis name + " [" + what + "].txt" in the last folder (the
  // program's before any).
  QString ProposedName(const QString& analysisName, const QString& what) const;
  // The same for the figure of a sample, whose name may hold characters no
  // file name takes.
  QString ProposedFigureName(const QString& analysisName, const QString& sample) const;

 private:
  QString ProgramFolder;
  QString Folder;  // with its trailing separator; empty: the program's folder
};

// file goes first in recent (newest first), once, and the list keeps at
// most RecentTableCount names.
void AddRecentTable(QStringList& recent, const QString& file);
// The items of "Recent tables": "&1 PATH" ... (the digit is the item's key),
// named MenuRecent1 ...; open runs with the chosen file.
void FillRecentMenu(QMenu& menu, const QStringList& recent, const std::function<void(const QString&)>& open);

}  // namespace quillon
