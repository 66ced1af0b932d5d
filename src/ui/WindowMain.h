#pragma once
// The program's only main window: the wizard over the analysis pages, the
// side menu, the navigation bar, the main menu, the progress panel of a run
// and the status line. The analysis, its runs and automatic saving live in
// the session (AnalysisSession.h); the window hands it what the pages chose
// and shows what it reports.
#include <QIcon>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "AnalysisSession.h"
#include "FileNaming.h"
#include "WizardSteps.h"

class QAction;
class QMenu;
class QPushButton;
class QWidget;
class QStackedWidget;

namespace quillon {

class TDesktopSettings;
class TImportDataFrame;
class TSettingsFrame;
class TLogFrame;
class TCompFrame;
class TResultsFrame;
class TFitDetailsWindow;
struct TNoiseSelection;
class TNetWindows;
class TSideMenu;
class TNavigationBar;
class TRunProgressPanel;
class TLoadStatus;

class TMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The wizard's steps by their numbers (WizardSteps.h).
  enum TStep : int {
    StartScreen = StartScreenStep,
    InputData = WizardSteps[0].Number,
    Configuration = WizardSteps[1].Number,
    MixtureModel = WizardSteps[2].Number,
    FilteredData = WizardSteps[3].Number,
    Log = WizardSteps[4].Number
  };

  // settingsFolder holds the settings file, read at creation and written at
  // the end; without one (windows made by tests) nothing is read or written.
  explicit TMainWindow(QWidget* parent = nullptr, const QString& settingsFolder = {});
  // Cancels a run that is still going and waits for its threads.
  ~TMainWindow() override;

  TAnalysisSession& Session() { return *AnalysisSession; }
  TAnalysis& Analysis() { return AnalysisSession->Analysis(); }
  int WizardStep() const { return Step; }
  // A run or a stability check is going.
  bool Running() const { return AnalysisSession->Running(); }

  TImportDataFrame* ImportPage() const { return ImportFrame; }
  TSettingsFrame* SettingsPage() const { return SettingsFrame; }
  TLogFrame* LogPage() const { return LogFrame; }
  TCompFrame* CompPage() const { return CompFrame; }
  TResultsFrame* ResultsPage() const { return ResultsFrame; }
  // The non-modal "Fit details" window, made on first use.
  TFitDetailsWindow& FitDetails();
  // The icon of a side menu entry (steps 1 to 4 and 6), for the icon sets.
  void SetSideMenuIcon(int step, const QIcon& icon);
  // An entry that reacts to a click: selectable and enabled.
  bool EntrySelectable(int step) const;

  // The folder of the program; the save dialog starts there.
  QString ProgramFolder() const { return ProgramDir; }
  // Worker threads per run; 0 counts as 1.
  int WorkerCount = 1;
  // The program-wide settings, the settings file and the small windows.
  TDesktopSettings& Preferences() const { return *Prefs; }
  // The update check and feedback windows, made on first use.
  TNetWindows& NetWindows();

  // Leaves the start screen when needed and loads file, as "Load data" does
  // with the file chosen (drop, the command line, the recent tables); asks
  // first about results not saved.
  bool LoadTable(const QString& file);
  // Asks before an action ("exit", "start a new analysis", "load another
  // table") ends a run (Yes / No) or drops results that were not saved
  // (Save / Discard / Cancel); true when it may go on (or nothing is at stake).
  bool ConfirmDiscard(const QString& action);
  // The filtered table is still being written by automatic saving.
  bool SavingTable() const { return AnalysisSession->SavingTable(); }
  // A completed run whose results were neither saved automatically nor by hand.
  bool ResultsUnsaved() const { return AnalysisSession->ResultsUnsaved(); }

  // Appends one stamped line to the log page and the status line. Main
  // thread; the analysis reports through Analysis().Log, which may be called
  // from any thread.
  void AddLogLine(const QString& message);

 signals:
  // A run completed and its results are in Analysis() and on the mixture-model
  // page. Emitted before the window returns to idle.
  void RunCompleted(const TRunOutcome& outcome);
  // Any run ended (completed, cancelled or failed), after the window returned to idle.
  void RunEnded(TRunStatus status);
  // A stability check ended (completed, cancelled or failed), after the
  // window returned to idle.
  void StabilityChecked(TRunStatus status);
  // The log received a line (full stamped text).
  void LogLineAdded(const QString& line);
  // The figures automatic saving writes in the background after a noise
  // level selection are in place, or failed (and the log says so).
  void FiguresWritten();
  // The filtered table automatic saving writes in the background is in
  // place, or failed; the log says which.
  void FilteredTableWritten();

 public slots:
  void HideFrames();
  void UpdateTabs();
  void BNextClick();
  void BPrevClick();
  void BNewAnalysisClick();
  void Button2Click();
  void SideMenuItem1Click();
  void SideMenuItem2Click();
  void SideMenuItem3Click();
  void SideMenuItem4Click();
  void SideMenuLogClick();
  void MenuImportDataClick();
  void MenuPrefClick();
  void MenuExitClick();
  void MenuClearResClick();
  void MenuNewAnalysisClick();
  void MenuAboutClick();
  void MenuUpdatesClick();
  void MenuFeedbackClick();
  void ClearResults();
  void NewAnalysis();
  void SetIdleState(bool idle);
  // Enables "Next  >>" by the rules of the current step.
  void UpdateNextButton();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void TakeProgramSettings();
  void TableSaved(const QString& file);
  void RememberRecent(const QString& file);
  void RebuildRecentMenu();
  // Runs a handler that calls the library; what it throws is logged and shown
  // (the action's name and the reason) instead of ending the program.
  bool Guarded(const QString& action, const std::function<void()>& handler);
  void BuildMenu();
  void BuildPages();
  void ConnectSession();
  void SideMenuClick(int step);
  void SetEntryLocked(int step, bool locked);
  QWidget* PageOf(int step) const;
  // A noise level choice changed on the mixture-model page.
  void SelectNoiseLevelAgain();
  // The chart's colours and marker, and one figure per sample with automatic saving.
  void ShowNoiseSelection(const TNoiseSelection& selection);
  // "Next" reached "Filtered data".
  void FilterTable();
  void ShowLogLine(const QString& text, const QString& status);
  void ModelData();
  void PrepareConfiguration();
  void RunProgress(float percent, const QString& activity);
  void ShowRunEnd(const TRunOutcome& outcome);
  // The run refused to start: its columns no longer parse.
  void ShowRunRefusal();
  // A cancelled or failed run gave the earlier results back: the pages show them again.
  void ShowEarlierResults();
  // The last run repeated with seeds seeds on the workers, as a run: with
  // the progress panel and Cancel.
  void CheckStability(int seeds);
  void StabilityFinished(const TStabilityOutcome& outcome);
  // Cancels a run that is still going and waits for its end without the
  // window's thread serving it.
  void StopRun(TRunStatus status = TRunStatus::Interrupted);
  void FormShow();
  // A table is being read: the busy cursor, the progress and its "Cancel"
  // in the status line, and no other load or page change meanwhile.
  void SetLoadingState(bool loading);

  QString ProgramDir;
  QString SettingsDir;
  TFileNaming Naming;
  bool ClosingConfirmed = false;
  TNetWindows* Net = nullptr;
  TDesktopSettings* Prefs = nullptr;
  int Step = InputData;
  bool Shown = false;
  bool MenuReacts = true;

  TAnalysisSession* AnalysisSession = nullptr;

  TSideMenu* SideMenu = nullptr;
  TNavigationBar* NavigationLayout = nullptr;
  QPushButton* BPrev = nullptr;
  QPushButton* BNext = nullptr;
  QWidget* FormDisplayPanel = nullptr;
  QStackedWidget* Pages = nullptr;
  TRunProgressPanel* ProgresPanel = nullptr;
  QPushButton* BNewAnalysis = nullptr;
  TLoadStatus* Status = nullptr;

  TImportDataFrame* ImportFrame = nullptr;
  TSettingsFrame* SettingsFrame = nullptr;
  TLogFrame* LogFrame = nullptr;
  TCompFrame* CompFrame = nullptr;
  TResultsFrame* ResultsFrame = nullptr;
  TFitDetailsWindow* Details = nullptr;

  QAction* MenuImportData = nullptr;
  QMenu* MenuRecent = nullptr;
  QAction* MenuPref = nullptr;
  QAction* MenuExit = nullptr;
  QAction* MenuClearRes = nullptr;
  QAction* MenuNewAnalysis = nullptr;
  QAction* MenuAbout = nullptr;
  QAction* MenuUpdates = nullptr;
  QAction* MenuFeedback = nullptr;
};

}  // namespace quillon
