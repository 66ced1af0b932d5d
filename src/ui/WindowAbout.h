#pragma once
// The "About" window: the program's name, credits, contact and citation.
#include <QDialog>

#include "Links.h"

class QPlainTextEdit;

namespace quillon {

class TAboutWindow : public QDialog {
  Q_OBJECT

 public:
  TAboutWindow(const TLinkConfig& links, QWidget* mainWindow);
  void SetLinkLog(TLinkLog log) { LinkLog = std::move(log); }

 public slots:
  void AppNameClick();
  void Label3Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();

  TLinkConfig Links;
  TLinkLog LinkLog;
  TLinkLabel* AppName = nullptr;
  TLinkLabel* Label3 = nullptr;
  QPlainTextEdit* Citation = nullptr;
};

}  // namespace quillon
