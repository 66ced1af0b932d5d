/*
 * Holds the common life of a window that makes network requests: placing it over its parent
 * window, showing a waiting state and dropping a pending request on closing. StartRequest in the
 * header sets the waiting state, and either the finished request or hideEvent clears it. Show and
 * hide events sent by the window system, as on minimising, are passed over, so only the program's
 * own showing and closing start or end anything.
 */
#include "NetWindow.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>

#include "Appearance.h"
#include "MessageBoxes.h"

namespace quillon {

void ShowNetMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  // The icon tells error from information; the title names the program, as
  // every other box of it does.
  OpenMessageBox(parent, icon, BoxTitle, Tr(text), "NetMessageBox");
}

// Qt::Window makes this a window of its own although it has a parent; over still owns it and
// deletes it.
TNetWindow::TNetWindow(QWidget* over, const QString& waitText, TOnClose onClose)
    : QWidget(over, Qt::Window), Over(over), OnClose(onClose) {
  CloseOnEscape(this);
  // Created without a parent: the derived window has to put it into its layout, which also takes
  // over ownership. Left out of a layout it would appear as a separate window and be deleted by
  // nobody.
  WaitIndicator = new QWidget;
  WaitIndicator->setObjectName("WaitIndicator");
  auto* bar = new QProgressBar;
  // An empty range turns the bar into a busy indicator, as the length of an exchange is not known.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedWidth(100);
  auto* layout = new QHBoxLayout(WaitIndicator);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(new QLabel(waitText));
  // Hidden explicitly, because a child that was never hidden would appear together with its parent
  // window.
  WaitIndicator->setVisible(false);
}

// Reads the file at each call, so a changed setting counts from the next request on without a
// restart.
net::TServiceConfig TNetWindow::Config() const { return net::LoadServiceConfig(ConfigPath.toStdString()); }

void TNetWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window system sends such an event when a minimised window is restored; going on would move
  // the window away from where the user put it and run Shown a second time.
  if (event->spontaneous()) return;
  if (Over) {
    const QRect frame = Over->frameGeometry();
    // Puts the two centres together: with the frame's centre at (600, 400) and a window of 400 by
    // 300, the corner goes to (400, 250).
    move(frame.center() - QPoint(width() / 2, height() / 2));
  }
  // Called last, so a derived class finds the window already in place.
  Shown();
}

void TNetWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Minimising is spontaneous and leaves the request running. With Finish the request also
  // survives a real close, and its callback clears the waiting state later.
  if (event->spontaneous() || OnClose == TOnClose::Finish) return;
  Request.Abandon();
  // An abandoned request never runs its callback, which is what normally ends the waiting state;
  // without this line Waiting() would stay true when the window is opened again.
  SetWaiting(false);
}

}  // namespace quillon
