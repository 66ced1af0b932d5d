// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parts of the main window around the pages: the side menu with one
// entry per wizard step, the progress panel of a run, and the table
// reader's progress and "Cancel" in the status bar. Each shows what the
// window tells it and reports clicks; the rules of the steps are the window's.
#include <QFrame>
#include <QObject>
#include <array>
#include <functional>

#include "WizardSteps.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolButton;

namespace quillon {

// "SideMenu": the entries of WizardSteps, the log's below a separator.
// Entries start locked (neither selectable nor enabled).
class TSideMenu : public QFrame {
  Q_OBJECT

 public:
  explicit TSideMenu(QWidget* parent);
  // The entry of step number; null for the start screen.
  QToolButton* Entry(int step) const;
  // Selectable and enabled: it reacts to a click.
  bool Selectable(int step) const;
  void SetLocked(int step, bool locked);
  // Only step's entry is checked (none for the start screen); it becomes selectable.
  void Select(int step);

 signals:
  void EntryClicked(int step);

 private:
  std::array<QToolButton*, WizardSteps.size()> Entries = {};
  std::array<bool, WizardSteps.size()> Open = {};
};

// "NavigationLayout": "<<  Previous", the step label and "Next  >>"; hidden
// and both buttons disabled at start.
class TNavigationBar : public QWidget {
  Q_OBJECT

 public:
  explicit TNavigationBar(QWidget* parent);
  // "Step 2:  Configuration" for a step of the wizard, in the current language.
  void ShowStep(int step);

  QPushButton* BPrev = nullptr;
  QPushButton* BNext = nullptr;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QLabel* PageLabel = nullptr;
  int Step = 0;
};

// "ProgresPanel" (its established name, one s short): what the run does,
// its progress bar and percentage, and "Cancel" (Button2).
class TRunProgressPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TRunProgressPanel(QWidget* parent);
  void ShowActivity(const QString& activity);
  void ShowProgress(float percent, const QString& activity);
  void Reset();
  QPushButton* CancelButton() const { return Button2; }

 private:
  QLabel* GeneNameLabel = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QLabel* AnalysisPrctLabel = nullptr;
  QPushButton* Button2 = nullptr;
};

// The page area's blank page ("BlankPage"): the start screen's large "Start
// new analysis" (BNewAnalysis), or the progress panel of a run, centred.
class TStartPage : public QWidget {
  Q_OBJECT

 public:
  explicit TStartPage(QWidget* parent);
  QPushButton* BNewAnalysis = nullptr;
  TRunProgressPanel* ProgresPanel = nullptr;
};

// The status bar's line (the latest log line) and, while a table is read,
// its progress and "Cancel" under the busy cursor.
class TLoadStatus : public QObject {
  Q_OBJECT

 public:
  // percent: how far the reading is, 0 to 100, or -1 when not known.
  TLoadStatus(QStatusBar& bar, std::function<int()> percent);
  // Gives back the busy cursor of a reading still shown.
  ~TLoadStatus() override;
  TLoadStatus(const TLoadStatus&) = delete;
  TLoadStatus& operator=(const TLoadStatus&) = delete;

  void ShowLine(const QString& status);
  void SetLoading(bool loading);

 signals:
  void CancelClicked();

 private:
  void ShowPercent();

  std::function<int()> Percent;
  QLabel* StatusLabel = nullptr;
  QProgressBar* LoadProgressBar = nullptr;
  QPushButton* BCancelLoad = nullptr;
  QTimer* Timer = nullptr;
  bool BusyCursor = false;
};

}  // namespace quillon
