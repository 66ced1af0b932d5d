#pragma once
// "Updates": asks the maker's web service for newer versions whenever it is
// shown and lists them with their change notes.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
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
  void Fill(const net::TUpdatesData& updates);

  QLabel* LCurrVer;
  QLabel* LNewVer;
  QListWidget* VersionsListBox;
  QStackedWidget* TabControlUpdateLog;
  QPushButton* Button1;
  QPushButton* Button2;
};

}  // namespace quillon
