/*
 * Moves the user through the analysis steps and keeps pages, menus and buttons in line with the
 * current step and with whether a run is going. Step holds the page to show; handlers change it
 * and then call UpdateTabs, which brings the side menu, the page and the navigation bar after it.
 * Choices pass from the pages to the session, and its signals come back to handlers here that fill
 * the pages. SetIdleState switches between busy and idle, and when idle picks the page by how the
 * last run ended. The pages refer to the session's analysis, so the session is built before them.
 */
#include "WindowMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <thread>

#include "Appearance.h"
#include "CellText.h"
#include "DesktopSettings.h"
#include "FrameComp.h"
#include "FrameImportData.h"
#include "FrameLog.h"
#include "FrameResults.h"
#include "FrameSettings.h"
#include "HandlerGuard.h"
#include "MessageBoxes.h"
#include "NetWindows.h"
#include "ProgramVersion.h"
#include "TableActions.h"
#include "WindowChrome.h"
#include "WindowFitDetails.h"

namespace quillon {

namespace {

// The platform tells which download this is.
const char* const Caption =
    "Quillon ver. " QUILLON_SHORT_VERSION " " QUILLON_PLATFORM "  (" QUILLON_RELEASE_DATE ")";
// The size of the area between menu bar and status bar; the constructor adds the heights of those
// two bars to ClientHeight.
constexpr int ClientWidth = 734;
constexpr int ClientHeight = 474;

// The user's decimal separator, from the system's number format. The library
// reads no locale; it is handed this character. A separator outside ASCII
// (the Arabic one) falls back to the point.
char SystemDecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  return point == "," ? ',' : '.';
}

int LogicalProcessors() {
  // The standard library may return 0 when the count cannot be found; 1 then stands in, so the
  // settings and the start line in the log get a usable number.
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : static_cast<int>(count);
}

// Returns the widget with its own type, so a widget can be made, named and stored in one
// expression. The names matter beyond display: Ctrl+S finds its button by object name.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

}  // namespace

TMainWindow::TMainWindow(QWidget* parent, const QString& settingsFolder)
    : QMainWindow(parent), ProgramDir(QCoreApplication::applicationDirPath()), Naming(ProgramDir) {
  setObjectName("MainWindow");
  setWindowTitle(Caption);
  SettingsDir = settingsFolder;
  // Made before BuildPages, which hands the session's TAnalysis to several pages by reference.
  AnalysisSession = new TAnalysisSession(SystemDecimalSeparator(), this);

  BuildMenu();
  SideMenu = new TSideMenu(this);
  connect(SideMenu, &TSideMenu::EntryClicked, this, &TMainWindow::SideMenuClick);
  BuildPages();

  // Needs both the status bar and ImportFrame, so it comes after BuildPages; the percentage is
  // fetched through the callback whenever the status line asks.
  Status = new TLoadStatus(*statusBar(), [this] { return ImportFrame->LoadPercent(); });
  connect(Status, &TLoadStatus::CancelClicked, ImportFrame, &TImportDataFrame::CancelLoading);
  connect(ImportFrame, &TImportDataFrame::LoadStarted, this, [this] { SetLoadingState(true); });
  connect(ImportFrame, &TImportDataFrame::LoadFinished, this, [this] { SetLoadingState(false); });

  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(SideMenu);
  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  right->addWidget(NavigationLayout);
  right->addWidget(FormDisplayPanel, 1);
  layout->addLayout(right, 1);
  setCentralWidget(central);
  ConnectSession();

  Step = InputData;
  WorkerCount = LogicalProcessors();
  // Takes references to two pages, so it cannot be made before BuildPages.
  Prefs = new TDesktopSettings(this, {*SettingsFrame, *CompFrame}, settingsFolder, LogicalProcessors(),
                               [this](const QString& line) { AddLogLine(line); });
  Prefs->Load();
  // Called by hand because ProgramSettingsChanged is connected only on the next line; it replaces
  // the WorkerCount set above with the one in the preferences.
  TakeProgramSettings();
  connect(Prefs, &TDesktopSettings::ProgramSettingsChanged, this, &TMainWindow::TakeProgramSettings);
  MenuImportData->setEnabled(true);
  RebuildRecentMenu();
  setAcceptDrops(true);

  // The pages get the client size whatever the style's bars need: with a menu bar and a status bar
  // of 22 pixels each, the window becomes 734 by 474 + 44 = 518.
  resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

TMainWindow::~TMainWindow() {
  AnalysisSession->Closing = true;
  // The reading logs through the session's sink, which goes with the window.
  ImportFrame->ShutdownLoading();
  // Results saved automatically are written in full, as asked.
  AnalysisSession->FinishSaving();
  StopRun();
  // Saving the settings may log (a malformed file kept aside), which the
  // window still shows; what the session reports after that finds no window.
  Prefs->Save();
  // The session is a child of the window and is deleted by the base class after this body has
  // ended. Still connected, a late signal could reach handlers of a window whose own part is
  // already gone.
  AnalysisSession->disconnect(this);
}

void TMainWindow::ConnectSession() {
  TAnalysisSession* s = AnalysisSession;
  connect(s, &TAnalysisSession::LogLineAdded, this, &TMainWindow::ShowLogLine);
  connect(s, &TAnalysisSession::RunProgress, this, &TMainWindow::RunProgress);
  connect(s, &TAnalysisSession::RunFinishing, this, &TMainWindow::ShowRunEnd);
  // The details window reads the tables in place, so it is refreshed before RunEnded is passed on;
  // whoever listens then finds its rows up to date.
  connect(s, &TAnalysisSession::RunEnded, this, [this](TRunStatus status) {
    if (Details) Details->RefreshTables();
    emit RunEnded(status);
  });
  connect(s, &TAnalysisSession::StabilityFinished, this, &TMainWindow::StabilityFinished);
  connect(s, &TAnalysisSession::FiguresWritten, this, [this](const TFigureOutcome& outcome) {
    if (outcome.Error.empty()) CompFrame->ShowLastSample();
    emit FiguresWritten();
  });
  connect(s, &TAnalysisSession::FilteredTableWritten, this, &TMainWindow::FilteredTableWritten);
  connect(s, &TAnalysisSession::SavingFailed, this,
          [this](const QString& reason) { ExecMessageBox(this, QMessageBox::Warning, reason); });
}

void TMainWindow::BuildMenu() {
  menuBar()->setObjectName("MainMenu");
  // Makes one menu entry, names it and connects it. The slots take no argument, so the checked
  // flag that triggered carries is dropped by the connection.
  auto action = [this](QMenu* menu, const char* name, const char* text, void (TMainWindow::*slot)()) {
    QAction* item = menu->addAction(text);
    item->setObjectName(name);
    connect(item, &QAction::triggered, this, slot);
    return item;
  };
  // "&" marks each entry's key (Alt+F opens File); it is not part of the text.
  QMenu* file = Named(menuBar()->addMenu("&File"), "MenuFile");
  MenuImportData = action(file, "MenuImportData", "&Load data", &TMainWindow::MenuImportDataClick);
  MenuImportData->setShortcut(QKeySequence::Open);
  MenuRecent = Named(file->addMenu("&Recent tables"), "MenuRecent");
  file->addSeparator();
  MenuPref = action(file, "MenuPref", "&Settings", &TMainWindow::MenuPrefClick);
  file->addSeparator();
  MenuExit = action(file, "MenuExit", "E&xit", &TMainWindow::MenuExitClick);
  MenuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  QMenu* analysis = Named(menuBar()->addMenu("&Analysis"), "MenuAnalysis");
  MenuClearRes = action(analysis, "MenuClearRes", "&Clear results", &TMainWindow::MenuClearResClick);
  analysis->addSeparator();
  MenuNewAnalysis =
      action(analysis, "MenuNewAnalysis", "Start &new analysis", &TMainWindow::MenuNewAnalysisClick);
  // Both wait for something to act on: SetIdleState(true) enables "Clear results" after a run, and
  // BNewAnalysisClick enables "Start new analysis" when the start screen is left.
  MenuClearRes->setEnabled(false);
  MenuNewAnalysis->setEnabled(false);
  QMenu* help = Named(menuBar()->addMenu("&Help"), "MenuHelp");
  MenuAbout = action(help, "MenuAbout", "&About", &TMainWindow::MenuAboutClick);
  help->addSeparator();
  MenuUpdates = action(help, "MenuUpdates", "Check for &updates", &TMainWindow::MenuUpdatesClick);
  help->addSeparator();
  MenuFeedback = action(help, "MenuFeedback", "&Feedback", &TMainWindow::MenuFeedbackClick);

  // Ctrl+S saves what the page shows: the filtered table, the chart, the log.
  auto* save = Named(new QAction(this), "ShortcutSave");
  save->setShortcut(QKeySequence::Save);
  // A shortcut works only when its action belongs to a widget; this one has no menu entry, so the
  // window itself takes it.
  addAction(save);
  connect(save, &QAction::triggered, this, [this] {
    // The shortcut presses the page's own save button, so both ways of saving run the same code.
    // With Step at FilteredData, for example, "BSaveTab" is looked up on ResultsFrame. Steps
    // without such a button leave the pointer null, and a disabled button is passed over.
    const char* button = Step == FilteredData ? "BSaveTab" : Step == MixtureModel ? "BSavePlot" : nullptr;
    QWidget* page = PageOf(Step);
    if (Step == Log) button = "Button3";
    if (auto* b = button && page ? page->findChild<QPushButton*>(button) : nullptr; b && b->isEnabled())
      b->click();
  });
}

// The keypad's Enter carries KeypadModifier, which is masked out so that it counts like Return.
// With Ctrl, Shift or Alt held, the key goes on to the base class.
void TMainWindow::keyPressEvent(QKeyEvent* event) {
  // Return that no control took presses "Next  >>" where it can be pressed.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == 0 && BNext->isVisible() && BNext->isEnabled()) {
    BNext->click();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TMainWindow::BuildPages() {
  // The bar owns both buttons; the window keeps pointers to them to connect and enable them.
  NavigationLayout = new TNavigationBar(this);
  BPrev = NavigationLayout->BPrev;
  BNext = NavigationLayout->BNext;
  connect(BPrev, &QPushButton::clicked, this, &TMainWindow::BPrevClick);
  connect(BNext, &QPushButton::clicked, this, &TMainWindow::BNextClick);

  FormDisplayPanel = Named(new QWidget(this), "FormDisplayPanel");
  Pages = new QStackedWidget(FormDisplayPanel);
  auto* panelLayout = new QVBoxLayout(FormDisplayPanel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(Pages);

  // No page: the start screen's button or the progress panel of a run.
  auto* blank = new TStartPage(Pages);
  BNewAnalysis = blank->BNewAnalysis;
  ProgresPanel = blank->ProgresPanel;
  connect(BNewAnalysis, &QPushButton::clicked, this, &TMainWindow::BNewAnalysisClick);
  connect(ProgresPanel->CancelButton(), &QPushButton::clicked, this, &TMainWindow::Button2Click);
  // Has to be the first page added: HideFrames shows index 0 and relies on this page being there.
  Pages->addWidget(blank);

  // Created in this order so that the configuration page is complete before
  // the import page may ask about it.
  TAnalysis& analysis = AnalysisSession->Analysis();
  ResultsFrame = new TResultsFrame(analysis, Pages);
  CompFrame = new TCompFrame(analysis, Pages);
  LogFrame = new TLogFrame(Pages);
  ImportFrame = new TImportDataFrame(analysis, Pages);
  SettingsFrame = new TSettingsFrame(Pages);
  for (QWidget* page :
       std::initializer_list<QWidget*>{ResultsFrame, CompFrame, LogFrame, ImportFrame, SettingsFrame})
    Pages->addWidget(page);
  Pages->setCurrentIndex(0);

  ImportFrame->OpenFolder = [this] { return Naming.LastFolder(); };
  // During a run the answer is no without a question. Without the first test, ConfirmDiscard would
  // offer to cancel the run, which this callback does not do.
  ImportFrame->MayReplaceTable = [this] { return !Running() && ConfirmDiscard("load another table"); };
  ResultsFrame->ProposedName = [this](const QString& what) {
    return Naming.ProposedName(ImportFrame->AnalysisName(), what);
  };
  CompFrame->ProposedName = [this](const QString& sample) {
    return Naming.ProposedFigureName(ImportFrame->AnalysisName(), sample);
  };
  connect(ResultsFrame, &TResultsFrame::TableSaved, this, &TMainWindow::TableSaved);
  connect(ImportFrame, &TImportDataFrame::FileLoaded, this, [this](const QString& file) {
    Naming.RememberFolder(file);
    RememberRecent(file);
  });
  connect(LogFrame, &TLogFrame::SaveRequested, this, [this] {
    const QString name =
        AskTableFileName(this, Naming.ProposedName(ImportFrame->AnalysisName(), "Analysis Log"));
    // An empty name means no file was chosen. Otherwise the folder is remembered before writing,
    // so it is proposed again even if the write fails.
    if (name.isEmpty()) return;
    Naming.RememberFolder(name);
    if (LogFrame->SaveTo(name)) return;
    AddLogLine("   Error: the log could not be written to " + name);
    ShowInputWarning(this, Tr("The log could not be written to %1.").arg(QDir::toNativeSeparators(name)));
  });
  connect(ImportFrame, &TImportDataFrame::ChoicesChanged, this, &TMainWindow::UpdateNextButton);
  connect(ImportFrame, &TImportDataFrame::Cleared, this, &TMainWindow::ClearResults);
  connect(CompFrame, &TCompFrame::NoiseChoiceChanged, this, &TMainWindow::SelectNoiseLevelAgain);
  connect(CompFrame, &TCompFrame::DetailsRequested, this, [this] { FitDetails().ShowCentredOn(this); });
  // An exception can leave the check half started, so the handler stops whatever is going and then
  // gives the controls back through SetIdleState, which also chooses the page.
  connect(CompFrame, &TCompFrame::StabilityRequested, this, [this](int seeds) {
    if (!Guarded("The stability check", [&] { CheckStability(seeds); })) {
      StopRun();
      SetIdleState(true);
    }
  });
}

// The settings window's values reach the next run (workers) and the next table
// saved or copied, by hand or automatically (decimal symbol).
void TMainWindow::TakeProgramSettings() {
  WorkerCount = Prefs->Program.WorkerCount;
  // A stored value of 1 means the comma; any other value gives the point.
  Analysis().DecimSym = Prefs->Program.DecimSym == 1 ? TDecimalSymbol::Comma : TDecimalSymbol::Dot;
}

// Details stays null until the first call, so code that merely refreshes the window tests the
// pointer instead of calling this, which would create it. The main window is its parent and
// deletes it.
TFitDetailsWindow& TMainWindow::FitDetails() {
  if (!Details) {
    Details = new TFitDetailsWindow(Analysis(), this);
    Details->ProposedName = [this](const QString& what) {
      return Naming.ProposedName(ImportFrame->AnalysisName(), what);
    };
    connect(Details, &TFitDetailsWindow::TableSaved, this, &TMainWindow::TableSaved);
  }
  return *Details;
}

// The result tells callers whether the handler ran through. On false they undo what they had
// begun, such as moving Step back or stopping a run.
bool TMainWindow::Guarded(const QString& action, const std::function<void()>& handler) {
  return RunGuarded(
      this, action, [this](const QString& line) { AddLogLine(line); }, handler);
}

void TMainWindow::SelectNoiseLevelAgain() {
  // While a run is going the results are not settled, and without fits there is nothing to choose
  // from; the changed choice is then read from CompFrame when the next run starts.
  if (Running() || Analysis().FitResults.empty()) return;
  Guarded("The noise level selection", [this] {
    ShowNoiseSelection(
        AnalysisSession->SelectAgain(CompFrame->NoiseChoice(), CompFrame->FiltrationSettings()));
  });
  // SelectedNoiseLevel decides whether "Next" is allowed on this page, so the button is checked
  // again, also when the selection threw.
  UpdateNextButton();
}

// FigureLook is read after the page has taken the selection, so the session gets the look that
// belongs to it.
void TMainWindow::ShowNoiseSelection(const TNoiseSelection& selection) {
  CompFrame->ShowNoiseSelection(selection);
  AnalysisSession->SelectionShown(selection, CompFrame->FigureLook());
}

void TMainWindow::FilterTable() {
  ResultsFrame->ShowFiltration(
      AnalysisSession->Filter(CompFrame->NoiseChoice().Filtration, CompFrame->FiltrationSettings()));
}

void TMainWindow::SetSideMenuIcon(int step, const QIcon& icon) {
  if (QToolButton* entry = SideMenu->Entry(step)) entry->setIcon(icon);
}

QWidget* TMainWindow::PageOf(int step) const {
  // The order has to follow WizardSteps, since a step's index there picks the page here:
  // MixtureModel is WizardSteps[2] and so gets CompFrame. The assertion catches a differing count
  // but not a swapped order. A negative index, for a step outside the list, gives no page.
  QWidget* const pages[] = {ImportFrame, SettingsFrame, CompFrame, ResultsFrame, LogFrame};
  static_assert(std::size(pages) == WizardSteps.size());
  const int index = WizardStepIndex(step);
  return index < 0 ? nullptr : pages[index];
}

bool TMainWindow::EntrySelectable(int step) const { return SideMenu->Selectable(step); }

void TMainWindow::SetEntryLocked(int step, bool locked) { SideMenu->SetLocked(step, locked); }

void TMainWindow::TableSaved(const QString& file) {
  Naming.RememberFolder(file);
  AnalysisSession->TableSaved(file);
}

void TMainWindow::RememberRecent(const QString& file) {
  AddRecentTable(Prefs->Program.RecentTables, file);
  RebuildRecentMenu();
}

void TMainWindow::RebuildRecentMenu() {
  FillRecentMenu(*MenuRecent, Prefs->Program.RecentTables, [this](const QString& file) { LoadTable(file); });
  // MenuReacts is false during a run, so a rebuild in that time leaves the menu disabled;
  // SetIdleState enables it again afterwards if the list has entries.
  MenuRecent->setEnabled(!Prefs->Program.RecentTables.isEmpty() && MenuReacts);
}

bool TMainWindow::LoadTable(const QString& file) {
  if (Running() || ImportFrame->Loading() || file.isEmpty()) return false;
  if (!ConfirmDiscard("load another table")) return false;
  // isHidden tells whether the button itself was hidden. isVisible would also be false while the
  // window or the page around it is not shown, as when a table is loaded before the first show.
  if (!BNewAnalysis->isHidden()) {
    BNewAnalysisClick();  // the start screen is left as "Load data" leaves it
  } else {
    Step = InputData;
    UpdateTabs();
  }
  return ImportFrame->ImportFile(file);
}

// The run is asked about first, then unsaved results. A yes to cancelling does not stop the run;
// the caller does that, as closeEvent and MenuNewAnalysisClick do with StopRun.
bool TMainWindow::ConfirmDiscard(const QString& action) {
  if (Running())
    return AskBeforeDropping(this, Tr("An analysis is running. Cancel it and %1?").arg(Tr(action)),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  if (!ResultsUnsaved()) return true;
  const auto answer = AskBeforeDropping(
      this, Tr("The results of the analysis have not been saved. Save them before you %1?").arg(Tr(action)),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  // Discard lets the action go on and Cancel stops it; only Save reaches the lines below. If
  // saving fails, the reason is shown and the result is false, so the results stay in place.
  if (answer != QMessageBox::Save) return answer == QMessageBox::Discard;
  const QString error = AnalysisSession->SaveResults(CompFrame->FigureLook());
  if (error.isEmpty()) return true;
  ExecMessageBox(this, QMessageBox::Critical, error);
  return false;
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // The drag is accepted for exactly one local file while nothing runs or loads; two files or a
  // web address are refused.
  if (!Running() && !ImportFrame->Loading() && urls.size() == 1 && urls.constFirst().isLocalFile())
    event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only the shape of the drop is tested again here. Whether a run or a load is going is tested in
  // LoadTable, at the moment the file is really loaded.
  if (urls.size() != 1 || !urls.constFirst().isLocalFile()) return;
  event->acceptProposedAction();
  const QString file = urls.constFirst().toLocalFile();
  // Loaded once the drop has ended, so the dragging program is not held up.
  QTimer::singleShot(0, this, [this, file] { LoadTable(file); });
}

// The session hands the line back through its LogLineAdded signal to ShowLogLine, which fills the
// log page and the status line.
void TMainWindow::AddLogLine(const QString& message) { AnalysisSession->AddLogLine(message); }

void TMainWindow::ShowLogLine(const QString& text, const QString& status) {
  LogFrame->AppendLine(text);
  Status->ShowLine(status);
  emit LogLineAdded(text);
}

void TMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Show events also come when a hidden window is shown again; the flag keeps centring, the start
  // line and the locking to the first time.
  if (!Shown) {
    Shown = true;
    FormShow();
  }
}

void TMainWindow::FormShow() {
  // Subtracting the window's own centre turns the screen's centre into a top left corner. On a
  // free area of 1920 by 1040 at the origin, a 734 by 518 window goes to (959 - 366, 519 - 258) =
  // (593, 261).
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  Prefs->FirstShow();
  AddLogLine(QString("Quillon ver. " QUILLON_SHORT_VERSION " started at %1 [detected %2 processor core(s)]")
                 .arg(QTime::currentTime().toString("hh:mm"))
                 .arg(LogicalProcessors()));
  // The start screen offers no step yet; BNewAnalysisClick unlocks the data and log entries.
  for (const TWizardStep& step : WizardSteps) SetEntryLocked(step.Number, true);
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  // Once closing was agreed to, a further close event does not ask again.
  if (!ClosingConfirmed && !ConfirmDiscard("exit")) {
    event->ignore();
    return;
  }
  ClosingConfirmed = true;
  AnalysisSession->Closing = true;
  AnalysisSession->FinishSaving();
  StopRun();
  QMainWindow::closeEvent(event);
}

void TMainWindow::HideFrames() { Pages->setCurrentIndex(0); }

// Shows whatever Step says, so handlers set Step before calling this. The blank page is selected
// first and remains for a step without a page. A step that is its own predecessor is the first
// one, which disables "Back".
void TMainWindow::UpdateTabs() {
  SideMenu->Select(Step);
  NavigationLayout->ShowStep(Step);
  HideFrames();
  if (QWidget* page = PageOf(Step)) Pages->setCurrentWidget(page);
  UpdateNextButton();
  BPrev->setEnabled(!Running() && PreviousWizardStep(Step) != Step);
  NavigationLayout->setVisible(Step != StartScreen && Step != Log);
}

// On the data page the import page decides. Later steps need an analysis name that is not blank ("
// " trims to nothing), and the mixture-model page also needs a selected noise level, where NaN
// stands for none.
void TMainWindow::UpdateNextButton() {
  bool allowed = !Running() && NextWizardStep(Step) != Step;
  if (allowed && Step == InputData) {
    allowed = ImportFrame->NextAllowed();
  } else if (allowed) {
    allowed = !ImportFrame->AnalysisName().trimmed().isEmpty() &&
              (Step != MixtureModel || !std::isnan(Analysis().SelectedNoiseLevel));
  }
  BNext->setEnabled(allowed);
}

// Step moves first and the new step's work follows, so each branch has to bring the window back to
// a fitting page when its work throws.
void TMainWindow::BNextClick() {
  Step = NextWizardStep(Step);
  UpdateTabs();
  if (Step == Configuration) {
    if (!Guarded("Reading the data columns", [this] { PrepareConfiguration(); })) {
      Step = InputData;
      UpdateTabs();
    }
  } else if (Step == MixtureModel) {
    if (!Guarded("The start of the analysis", [this] { ModelData(); })) {
      // The failed status makes SetIdleState below take its Failed branch. Results are dropped
      // beforehand unless an earlier run's were kept, which that branch then shows again.
      StopRun(TRunStatus::Failed);
      if (!AnalysisSession->EarlierResultsKept()) AnalysisSession->DropResults();
      SetIdleState(true);
    }
  } else if (Step == FilteredData) {
    if (!Guarded("The filtration", [this] { FilterTable(); })) {
      Step = MixtureModel;
      UpdateTabs();
    }
  }
}

void TMainWindow::BPrevClick() {
  Step = PreviousWizardStep(Step);
  UpdateTabs();
}

void TMainWindow::PrepareConfiguration() {
  const TImportChoices import = ImportFrame->Choices();
  const TPrepareOutcome prepared = AnalysisSession->PrepareColumns(import);
  if (!prepared.Ok) {
    // Set before ClearResults, which ends in UpdateTabs and so shows the page Step names. The
    // message box comes last and opens over the data page.
    Step = InputData;
    if (prepared.NoRowLeft) ImportFrame->UncheckColumns();
    ClearResults();
    ShowPreparationRefusal(this, prepared);
    return;
  }
  SettingsFrame->SetScale(prepared.Scale);
  SettingsFrame->HideAllDescTexts();
  SettingsFrame->SetFilterTypeForColumns(import.CheckedCount());
}

// Also called by LoadTable and MenuImportDataClick, and may run again when the start screen has
// already been left. The hidden button is what tells LoadTable that it has.
void TMainWindow::BNewAnalysisClick() {
  MenuNewAnalysis->setEnabled(true);
  NavigationLayout->show();
  SideMenu->SetLocked(InputData, false);
  BNewAnalysis->hide();
  SetEntryLocked(Log, false);
  Step = InputData;
  UpdateTabs();
}

void TMainWindow::SideMenuClick(int step) {
  if (!MenuReacts || !EntrySelectable(step)) {
    UpdateTabs();  // a click on a locked entry leaves the selection as it was
    return;
  }
  Step = step;
  UpdateTabs();
}

void TMainWindow::SideMenuItem1Click() { SideMenuClick(InputData); }
void TMainWindow::SideMenuItem2Click() { SideMenuClick(Configuration); }
void TMainWindow::SideMenuItem3Click() { SideMenuClick(MixtureModel); }
void TMainWindow::SideMenuItem4Click() { SideMenuClick(FilteredData); }
void TMainWindow::SideMenuLogClick() { SideMenuClick(Log); }

void TMainWindow::MenuImportDataClick() {
  if (!ConfirmDiscard("load another table")) return;
  BNewAnalysisClick();
  ImportFrame->OpenLoadDialog();
}

// The settings, about, updates and feedback windows are wired in here.
void TMainWindow::MenuPrefClick() { Prefs->OpenSettingsWindow(); }
void TMainWindow::MenuAboutClick() { Prefs->OpenAboutWindow(); }
void TMainWindow::MenuUpdatesClick() { NetWindows().OpenUpdatesWindow(); }
void TMainWindow::MenuFeedbackClick() { NetWindows().OpenFeedbackWindow(); }

TNetWindows& TMainWindow::NetWindows() {
  // quillon.conf lives beside the settings file; a window made without a
  // settings folder still reads the one of an installed program.
  if (!Net)
    Net = new TNetWindows(this, SettingsDir.isEmpty() ? DesktopSettingsFolder(ProgramDir) : SettingsDir,
                          [this](const QString& line) { AddLogLine(line); });
  return *Net;
}

void TMainWindow::MenuExitClick() { close(); }

void TMainWindow::MenuClearResClick() {
  Step = InputData;
  ClearResults();
}

void TMainWindow::MenuNewAnalysisClick() {
  if (!ConfirmDiscard("start a new analysis")) return;
  // Asked again because the run may have ended while the question was open. StopRun waits on the
  // window's thread, so the idle state is restored here before everything is cleared.
  if (Running()) {
    StopRun();
    SetIdleState(true);
  }
  NewAnalysis();
}

// The session is emptied first, because the details window reads its tables in place and would
// otherwise refresh to the old rows. Step is left alone: the caller sets it to the page that
// UpdateTabs is to show.
void TMainWindow::ClearResults() {
  AnalysisSession->ClearResults();
  CompFrame->ClearResults();
  ResultsFrame->ClearResults();
  if (Details) Details->RefreshTables();
  for (int step : {Configuration, MixtureModel, FilteredData}) SetEntryLocked(step, true);
  HideFrames();
  UpdateTabs();
}

void TMainWindow::NewAnalysis() {
  ClearResults();
  ImportFrame->BClearTabClick();
  NavigationLayout->hide();
  SetEntryLocked(InputData, true);
  SetEntryLocked(Log, true);
  BNewAnalysis->show();
  HideFrames();
  // ClearResults above still ran with the old step; the final UpdateTabs with StartScreen settles
  // the blank page and hides the navigation bar.
  Step = StartScreen;
  UpdateTabs();
}

void TMainWindow::ModelData() {
  TFitSettings settings = SettingsFrame->Settings();
  settings.Seed = Prefs->Program.Seed;  // none: the run draws one and logs it
  CompFrame->ClearSampleList();
  AnalysisSession->WorkerCount = WorkerCount;
  AnalysisSession->StartRun(ImportFrame->Choices(), settings, CompFrame->NoiseChoice(),
                            CompFrame->FiltrationSettings(), true);
  // Comes after StartRun, so an exception there leaves the window out of the busy state. The
  // activity text follows, since SetIdleState resets the panel.
  SetIdleState(false);
  ProgresPanel->ShowActivity(Tr("Preparing data..."));
  if (Details) Details->RefreshTables();  // the run set the last run's tables aside
}

void TMainWindow::ShowRunRefusal() {
  // The chosen columns no longer parse (a cell was edited): back to the table.
  const TPrepareOutcome& refusal = AnalysisSession->Refusal();
  if (refusal.NoRowLeft) ImportFrame->UncheckColumns();
  // For a run that never started, this goes back to the data page and clears the results; the
  // reason is shown on top of that.
  SetIdleState(true);
  ShowPreparationRefusal(this, refusal);
}

void TMainWindow::RunProgress(float percent, const QString& activity) {
  ProgresPanel->ShowProgress(percent, Tr(activity));
}

// Results are shown and RunCompleted is sent before the window turns idle. Results that could not
// be shown are dropped first, since SetIdleState then chooses the page. The noise level selection
// follows once the page is in view, and an error in it does not cost the fits.
void TMainWindow::ShowRunEnd(const TRunOutcome& outcome) {
  if (outcome.Status == TRunStatus::NotStarted) return ShowRunRefusal();
  const bool completed = outcome.Status == TRunStatus::Completed;
  const bool shown = completed && Guarded("Showing the results", [&] {
                       CompFrame->ShowAssembly(outcome.Assembly);
                       emit RunCompleted(outcome);
                     });
  if (completed && !shown) AnalysisSession->DropResults();
  SetIdleState(true);
  if (shown) Guarded("The noise level selection", [&] { ShowNoiseSelection(outcome.Noise); });
}

void TMainWindow::ShowEarlierResults() {
  Guarded("Showing the results", [this] {
    CompFrame->ShowAssembly(AnalysisSession->ShownAssembly());
    // Calls the page directly instead of the window's own ShowNoiseSelection, so the session is
    // not told of the same selection a second time.
    CompFrame->ShowNoiseSelection(AnalysisSession->ShownSelection());
    ResultsFrame->Refresh();
  });
}

void TMainWindow::CheckStability(int seeds) {
  AnalysisSession->WorkerCount = WorkerCount;
  // The window turns busy only if the session accepted the check; otherwise no end would be
  // reported to turn it idle again.
  if (AnalysisSession->CheckStability(seeds, CompFrame->NoiseChoice().Filtration,
                                      CompFrame->FiltrationSettings()))
    SetIdleState(false);
}

void TMainWindow::StabilityFinished(const TStabilityOutcome& outcome) {
  // Comes before the report because going idle may fill or clear the page anew, which could wipe a
  // report already shown.
  SetIdleState(true);
  if (outcome.Status == TRunStatus::Completed) CompFrame->ShowStability(outcome.Report);
  emit StabilityChecked(outcome.Status);
}

void TMainWindow::StopRun(TRunStatus status) { AnalysisSession->Stop(status); }

// Leaves the window as it is: ShowRunEnd or StabilityFinished turns it idle when the session
// reports the end.
void TMainWindow::Button2Click() { AnalysisSession->Cancel(); }

void TMainWindow::SetLoadingState(bool loading) {
  Status->SetLoading(loading);
  // Combined with MenuReacts, so the end of a load does not enable entries that a run has
  // disabled.
  SideMenu->setEnabled(!loading && MenuReacts);
  MenuImportData->setEnabled(!loading && MenuReacts);
  MenuRecent->setEnabled(!loading && MenuReacts && !Prefs->Program.RecentTables.isEmpty());
  UpdateNextButton();
}

void TMainWindow::SetIdleState(bool idle) {
  ProgresPanel->Reset();
  ProgresPanel->setVisible(!idle);
  // A rough setting for both buttons; on the way to idle every branch below reaches UpdateTabs,
  // which sets them again by the rules of the step.
  BNext->setEnabled(idle);
  BPrev->setEnabled(idle);
  MenuReacts = idle;
  SideMenu->setEnabled(idle);
  // "Start new analysis" stays: it asks, then cancels the run.
  for (QAction* item : {MenuImportData, MenuPref, MenuClearRes, MenuAbout, MenuUpdates, MenuFeedback})
    item->setEnabled(idle);
  MenuRecent->setEnabled(idle && !Prefs->Program.RecentTables.isEmpty());
  if (!idle) {
    // The blank page holds the progress panel, so it has to be in front during a run.
    HideFrames();
    return;
  }
  const TAnalysis& a = Analysis();
  // True only for individual filtering with several columns: three checked columns give true, a
  // single one gives false.
  const bool onlyFirstComponent =
      a.Settings.FilterType == TFilterType::IndividualSample && a.Import.CheckedCount() > 1;
  CompFrame->SetIdleState(onlyFirstComponent);
  switch (AnalysisSession->LastRunStatus()) {
    case TRunStatus::Completed:
      Step = MixtureModel;
      UpdateTabs();
      break;
    case TRunStatus::Interrupted:
    case TRunStatus::Failed:
      if (AnalysisSession->EarlierResultsKept()) {
        // The run before stays in view: nothing was lost by stopping this one.
        ShowEarlierResults();
        Step = MixtureModel;
        UpdateTabs();
        break;
      }
      // Without earlier results the user returns to the settings, from where the run can be
      // started again. Step is set first because ClearResults shows its page.
      Step = Configuration;
      ClearResults();
      break;
    case TRunStatus::NotStarted:
      Step = InputData;
      ClearResults();
      break;
  }
}

}  // namespace quillon
