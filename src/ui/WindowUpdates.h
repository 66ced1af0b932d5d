#pragma once
// "Updates": asks the maker's web service for newer versions whenever it is
// shown and lists them with their change notes. Until the reply has been
// read it only says that it is checking.
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include "NetWindow.h"
#include "Services.h"

namespace quillon {

class TUpdatesWindow : public TNetWindow {
  Q_OBJECT

 public:
  // over: the window to centre on (the main window).
  explicit TUpdatesWindow(QWidget* over = nullptr);

 signals:
  // Lines for the analysis log: the service's reply or why there is none.
  void LogLines(const QStringList& lines);
  void LinkRequested(const QString& url);
  // A check ended (shown, failed or found nothing); for observers and tests.
  void CheckFinished();

 public slots:
  void FormShow();
  void VersionsListBoxItemClick(QListWidgetItem* item);
  void Button1Click();
  void Button2Click();

 protected:
  void Shown() override { FormShow(); }
  void SetWaiting(bool waiting) override;

 private:
  void ShowUpdates(const net::TUpdateCheckResult& result);
  void Fill(net::TUpdatesData updates);
  // The change notes of one version; the page is filled only when its
  // version is chosen, however long the list.
  void ShowPage(int index);

  net::TUpdatesData Updates;
  QWidget* Content;
  QWidget* WaitingPanel;
  QLabel* LCurrVer;
  QLabel* LNewVer;
  QListWidget* VersionsListBox;
  QFrame* TabControlUpdateLog;
  QPlainTextEdit* ChangeNotes;
  QPushButton* Button1;
  QPushButton* Button2;
};

}  // namespace quillon
