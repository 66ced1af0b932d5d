#pragma once
// "Feedback": sends a bug report or feature suggestion to the maker's web
// service, or a plain message by mail. A sending that has started goes on
// when the window is closed, and its outcome is still reported.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include "Links.h"
#include "NetWindow.h"
#include "Services.h"

namespace quillon {

class TFeedbackWindow : public TNetWindow {
  Q_OBJECT

 public:
  explicit TFeedbackWindow(QWidget* over = nullptr);

 signals:
  void LinkRequested(const QString& url);
  // Lines for the analysis log: how a sending ended.
  void LogLines(const QStringList& lines);
  // A sending ended, delivered or not; for observers and tests.
  void SendFinished(bool delivered);

 public slots:
  void BugMsgTypeChange(int index);
  void Button9Click();
  void Button10Click();
  void Button1Click();
  void Label1Click();

 protected:
  void Shown() override;
  void SetWaiting(bool waiting) override;
  void changeEvent(QEvent* event) override;

 private:
  void Sent(const net::TSendResult& result);

  QComboBox* BugMsgType;
  QLabel* PriorityLabel;
  QComboBox* BugPriority;
  QLineEdit* BugTitle;
  QLabel* BugDescLabel;
  QPlainTextEdit* BugMessage;
  QLineEdit* BugName;
  QLineEdit* BugEmail;
  QLabel* LinkIntro;  // the line before Label1, shown with it
  TLinkLabel* Label1;
  QPushButton* Button9;
  QPushButton* Button10;
  QPushButton* Button1;
};

}  // namespace quillon
