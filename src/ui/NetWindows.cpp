/*
 * Creates the update window and the feedback window when they are first needed and connects both
 * to the same two outlets: log lines go to Log, and requested links go through OpenLink with its
 * scheme check. Later openings reuse the same windows, so their content and connections last as
 * long as the main window. Code that needs a window should go through UpdatesWindow or
 * FeedbackWindow, since the pointers are null before the first use.
 */
#include "NetWindows.h"

#include "ServiceConfig.h"
#include "WindowFeedback.h"
#include "WindowUpdates.h"

namespace quillon {

namespace {

// show() alone does nothing for a window that is already visible behind another one; raise()
// brings it to the front and activateWindow() asks for the keyboard focus.
void Raise(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

// The main window is the QObject parent and so deletes this object. The configuration path is
// worked out once here and handed to each window on its creation; the windows read the file
// themselves.
TNetWindows::TNetWindows(QWidget* mainWindow, const QString& configFolder, TLinkLog log)
    : QObject(mainWindow),
      MainWindow(mainWindow),
      ConfigPath(QString::fromStdString(net::ServiceConfigPath(configFolder.toStdString()))),
      Log(std::move(log)) {}

// The pointer is a plain one and is reused on every call, so the window must only be hidden on
// closing, never deleted, while this object lives.
TUpdatesWindow* TNetWindows::UpdatesWindow() {
  if (!Updates) {
    Updates = new TUpdatesWindow(MainWindow);
    Updates->SetConfigPath(ConfigPath);
    connect(Updates, &TUpdatesWindow::LogLines, this, &TNetWindows::AddLogLines);
    // Passing this as the context ends the connection when this object is destroyed, so the lambda
    // cannot run with a dangling pointer.
    connect(Updates, &TUpdatesWindow::LinkRequested, this,
            [this](const QString& url) { OpenLink(url, Log); });
  }
  return Updates;
}

TFeedbackWindow* TNetWindows::FeedbackWindow() {
  if (!Feedback) {
    // Parented to the main window and not to this object, so the feedback window is centred on the
    // main window and owned by it.
    Feedback = new TFeedbackWindow(MainWindow);
    Feedback->SetConfigPath(ConfigPath);
    connect(Feedback, &TFeedbackWindow::LogLines, this, &TNetWindows::AddLogLines);
    connect(Feedback, &TFeedbackWindow::LinkRequested, this,
            [this](const QString& url) { OpenLink(url, Log); });
  }
  return Feedback;
}

// A window that is already visible gets no new show event from show(), so the check is started
// directly in that case; a hidden one gets its event from Raise below.
void TNetWindows::OpenUpdatesWindow() {
  // Each opening asks again, also when the window is open already.
  if (UpdatesWindow()->isVisible()) Updates->FormShow();
  // Updates cannot be null here, because the condition above created the window through
  // UpdatesWindow().
  Raise(Updates);
}

// Log may be an empty function, and calling that would throw; the lines are then dropped.
// Otherwise each line is passed on separately and in order.
void TNetWindows::AddLogLines(const QStringList& lines) {
  if (Log)
    for (const QString& line : lines) Log(line);
}

void TNetWindows::OpenFeedbackWindow() { Raise(FeedbackWindow()); }

}  // namespace quillon
