#pragma once
// The main window's hooks for the update check and the feedback form: the
// two windows, made on first use and owned by the main window, with their
// replies sent to the analysis log and their links opened by OpenLink.
#include <QObject>
#include <QString>
#include <QStringList>

#include "Links.h"

namespace quillon {

class TUpdatesWindow;
class TFeedbackWindow;

class TNetWindows : public QObject {
  Q_OBJECT

 public:
  // configFolder: the folder of quillon.conf (the settings file's folder);
  // log: adds one line to the analysis log.
  TNetWindows(QWidget* mainWindow, const QString& configFolder, TLinkLog log);

  // "Check for updates": shows the window, which asks the service again.
  void OpenUpdatesWindow();
  // "Feedback".
  void OpenFeedbackWindow();

  TUpdatesWindow* UpdatesWindow();
  TFeedbackWindow* FeedbackWindow();

 private:
  void AddLogLines(const QStringList& lines);

  QWidget* MainWindow;
  QString ConfigPath;
  TLinkLog Log;
  TUpdatesWindow* Updates = nullptr;
  TFeedbackWindow* Feedback = nullptr;
};

}  // namespace quillon
