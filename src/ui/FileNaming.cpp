// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileNaming.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "TableActions.h"
#include "settings/SettingsFile.h"
#include "table/TableExport.h"

namespace quillon {

// The separator is added because absolutePath normally ends without one: "/data/run.txt" is
// remembered as "/data/".
void TFileNaming::RememberFolder(const QString& file) {
  Folder = QFileInfo(file).absolutePath() + QDir::separator();
}

QString TFileNaming::ProposedName(const QString& analysisName, const QString& what) const {
  return ProposedFileName(Folder.isEmpty() ? ProgramFolder + QDir::separator() : Folder, analysisName, what);
}

// Cleans the sample name alone; the analysis name goes on as it is given.
QString TFileNaming::ProposedFigureName(const QString& analysisName, const QString& sample) const {
  return ProposedName(analysisName,
                      QString::fromLocal8Bit(SanitizeFileName(sample.toLocal8Bit().toStdString())));
}

void AddRecentTable(QStringList& recent, const QString& file) {
  // Removing first moves a reopened table to the front: adding c to a, b, c gives c, a, b. Paths
  // are compared as text.
  recent.removeAll(file);
  recent.prepend(file);
  while (recent.size() > static_cast<qsizetype>(RecentTableCount)) recent.removeLast();
}

void FillRecentMenu(QMenu& menu, const QStringList& recent, const std::function<void(const QString&)>& open) {
  // The menu is filled anew each time, so old items must go first.
  menu.clear();
  for (int i = 0; i < recent.size(); ++i) {
    const QString& file = recent.at(i);
    // The digit is the item's key; a "&" of the path is shown, not taken as one.
    QAction* item = menu.addAction(QString("&%1 %2").arg(i + 1).arg(QString(file).replace("&", "&&")));
    item->setObjectName(QString("MenuRecent%1").arg(i + 1));
    // The lambda copies the path, because file refers into recent, which may change before the
    // item is chosen.
    QObject::connect(item, &QAction::triggered, &menu, [open, file] { open(file); });
  }
}

}  // namespace quillon
