/*
 * Declares a modal dialog that keeps its two link labels as members, because the click handlers
 * read the addresses from them.
 */
#pragma once
// The "Welcome" window, shown once on the first run.
#include <QDialog>

#include "Links.h"

class QPushButton;

namespace quillon {

class TWelcomeWindow : public QDialog {
  Q_OBJECT

 public:
  TWelcomeWindow(const TLinkConfig& links, QWidget* mainWindow);
  // Handed to OpenLink on each later click on either link.
  void SetLinkLog(TLinkLog log) { LinkLog = std::move(log); }

 public slots:
  void BOkClick();
  void Label8Click();
  void Label11Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TLinkLog LinkLog;
  TLinkLabel* Label8 = nullptr;
  TLinkLabel* Label11 = nullptr;
  QPushButton* BOk = nullptr;
};

}  // namespace quillon
