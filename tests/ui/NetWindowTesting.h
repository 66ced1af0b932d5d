#pragma once
// What the tests of the network windows share: a configuration file in a
// folder of its own, the message boxes the windows show, and snapshots.
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "Screenshots.h"
#include "TempFolder.h"

namespace quillon::test {

// quillon.conf with the given lines in a temporary folder.
class TConfigFile {
 public:
  explicit TConfigFile(const std::string& lines) { Path = Folder.Write("quillon.conf", lines); }
  QString PathText() const { return QString::fromStdString(Path); }
  QString FolderText() const { return QString::fromStdString(Folder.Str()); }

 private:
  TTempFolder Folder;
  std::string Path;
};

// The text of the network message box on screen ("" if none), which is
// closed.
inline QString TakeMessage() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box && box->objectName() == "NetMessageBox" && box->isVisible()) {
      const QString text = box->text();
      box->close();
      return text;
    }
  }
  return QString();
}

// Under make screenshots, saves the window as name.png.
inline void Snapshot(QWidget& window, const QString& name) {
  QApplication::processEvents();
  QVERIFY(KeepScreenshot(window.grab(), name + ".png"));
}

}  // namespace quillon::test
