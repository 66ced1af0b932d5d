#pragma once
// The program's only main window: the wizard over the analysis pages, the
// side menu, the navigation bar, the main menu, the progress panel of a run
// and the status line. It owns the one TAnalysis object of the program and
// the run that works on it.
#include <QIcon>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "core/AnalysisSettings.h"
#include "run/Analysis.h"
#include "run/RunDriver.h"

class QAction;
class QMenu;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QFileDialog;
class QWidget;
class QStackedWidget;
class QTimer;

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
class TWindowLog;
class TWindowRunObserver;
class TStabilityCheck;
class TBackgroundSaver;
struct TStabilityOutcome;

class TMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The wizard's steps; 5 is never used (the side menu's fifth entry is a separator).
  enum TStep : int {
    StartScreen = 0,
    InputData = 1,
    Configuration = 2,
    MixtureModel = 3,
    FilteredData = 4,
    Log = 6
  };

  // settingsFolder holds the settings file, read at creation and written at
  // the end; without one (windows made by tests) nothing is read or written.
  explicit TMainWindow(QWidget* parent = nullptr, const QString& settingsFolder = {});
  // Cancels a run that is still going and waits for its threads.
  ~TMainWindow() override;

  TAnalysis& Analysis() { return *AnalysisState; }
  int WizardStep() const { return Step; }
  // A run or a stability check is going.
  bool Running() const { return (Run != nullptr || Check != nullptr) && !RunFinished; }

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

  // The shared save dialog of the log page and the result tables: "Text
  // [*.txt]" files, ".txt" added, asks before overwriting. Returns the chosen
  // file name or an empty string.
  QString AskSaveFileName(const QString& proposedName = {});
  // The folder of the program; the save dialog starts there.
  QString ProgramFolder() const { return ProgramDir; }
  // Worker threads per run; 0 counts as 1.
  int WorkerCount = 1;
  // The program-wide settings, the settings file and the small windows.
  TDesktopSettings& Preferences() const { return *Prefs; }
  // The update check and feedback windows, made on first use.
  TNetWindows& NetWindows();

  // Leaves the start screen when needed and loads file, as "Load data" does
  // with the file chosen (drop, the command line, the recent tables).
  bool LoadTable(const QString& file);
  // Asks before an action ("exit", "start a new analysis") ends a run or
  // drops results that were not saved; true when it may go on (or nothing
  // is at stake).
  bool ConfirmDiscard(const QString& action);
  // The filtered table is still being written by automatic saving.
  bool SavingTable() const;
  // A completed run whose results were neither saved automatically nor by hand.
  bool ResultsUnsaved() const { return Unsaved; }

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
  void changeEvent(QEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  friend class TWindowRunObserver;
  friend class TWindowLog;

  void TakeProgramSettings();
  void ShowPageLabel();
  // The file dialogs open in the loaded table's folder, then in the last chosen.
  void RememberDialogFolder(const QString& file);
  QString ProposedName(const QString& what) const;
  void TableSaved(const QString& file);
  void RememberRecent(const QString& file);
  void RebuildRecentMenu();
  // Runs a handler that calls the library; what it throws is logged and shown
  // (the action's name and the reason) instead of ending the program.
  bool Guarded(const QString& action, const std::function<void()>& handler);
  // The mixture-model page's filtration settings, seeded by the last run.
  TFiltrationSettings RunFiltration() const;
  void BuildMenu();
  void BuildSideMenu();
  void BuildPages();
  QWidget* BuildProgressPanel();
  void SideMenuClick(int step);
  void SetEntryLocked(int step, bool locked);
  QToolButton* Entry(int step) const;
  QWidget* PageOf(int step) const;
  // A noise level choice changed on the mixture-model page.
  void SelectNoiseLevelAgain();
  // The chart's colours and marker, and one figure per sample with automatic saving.
  void ShowNoiseSelection(const TNoiseSelection& selection);
  // "Next" reached "Filtered data".
  void FilterTable();
  void ShowLogLine(const TLogLine& line);
  void ModelData();
  void PrepareConfiguration();
  void RunProgress(float percent, const QString& activity);
  void ShowRunEnd(const TRunOutcome& outcome);
  // The run refused to start: its columns no longer parse.
  void ShowRunRefusal();
  // The last run repeated with seeds seeds on the workers, as a run: with
  // the progress panel and Cancel.
  void CheckStability(int seeds);
  void StabilityFinished(const TStabilityOutcome& outcome);
  // The run's tables and figures take their names together once a completed
  // run wrote them all; otherwise the earlier files of those names stay.
  void PutResultsInPlace(bool completed);
  void ResultsNotSaved(const std::string& reason);
  void EndRun();
  // Cancels a run that is still going and waits for its end without the
  // window's thread serving it.
  void StopRun();
  void FormShow();
  // A table is being read: the busy cursor, the progress and its "Cancel"
  // in the status line, and no other load or page change meanwhile.
  void SetLoadingState(bool loading);
  void ShowLoadProgress();

  QString ProgramDir;
  QString SettingsDir;
  QString DialogFolder;  // with its trailing separator; empty: the program's folder
  bool Unsaved = false;
  bool ClosingConfirmed = false;
  bool Closing = false;  // no more message boxes
  TNetWindows* Net = nullptr;
  TDesktopSettings* Prefs = nullptr;
  int Step = InputData;
  bool Shown = false;
  bool MenuReacts = true;

  std::unique_ptr<TWindowLog> LogSink;
  std::unique_ptr<TBackgroundSaver> Saver;  // of the filtered table
  std::unique_ptr<TAnalysis> AnalysisState;
  std::unique_ptr<TWindowRunObserver> Observer;
  std::unique_ptr<TAnalysisRun> Run;
  std::unique_ptr<TStabilityCheck> Check;  // a stability check instead of a run
  std::unique_ptr<TCommitSet> RunResults;  // the results the run wrote, waiting for their names
  bool RunFinished = true;                 // of the run or the check
  TRunStatus LastRunStatus = TRunStatus::NotStarted;

  QWidget* SideMenu = nullptr;
  QToolButton* SideEntries[6] = {};  // steps 1 to 4, the separator's slot (unused), 6
  bool Selectable[6] = {};
  QWidget* NavigationLayout = nullptr;
  QPushButton* BPrev = nullptr;
  QPushButton* BNext = nullptr;
  QLabel* PageLabel = nullptr;
  QWidget* FormDisplayPanel = nullptr;
  QStackedWidget* Pages = nullptr;
  QWidget* ProgresPanel = nullptr;
  QLabel* GeneNameLabel = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QLabel* AnalysisPrctLabel = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* BNewAnalysis = nullptr;
  QLabel* StatusLabel = nullptr;
  QProgressBar* LoadProgressBar = nullptr;
  QPushButton* BCancelLoad = nullptr;
  QTimer* LoadTimer = nullptr;
  bool BusyCursor = false;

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
