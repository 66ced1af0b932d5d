#include "WindowMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <exception>
#include <thread>

#include "Appearance.h"
#include "AutoFigures.h"
#include "BackgroundSaver.h"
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
#include "QueuedCall.h"
#include "RunHandOver.h"
#include "TableActions.h"
#include "WindowFitDetails.h"
#include "fitting/FitData.h"
#include "noise/Filtration.h"
#include "noise/NoiseLevel.h"
#include "run/AnalysisSteps.h"
#include "run/StabilityCheck.h"
#include "table/TableExport.h"

namespace quillon {

namespace {

// The platform tells which download this is.
const char* const Caption =
    "Quillon ver. " QUILLON_SHORT_VERSION " " QUILLON_PLATFORM "  (" QUILLON_RELEASE_DATE ")";
const char* const EntryCaptions[6] = {"Input data", "Configuration", "Mixture model", "Filtered data",
                                      "",           "Analysis Log"};
constexpr int ClientWidth = 734;
constexpr int ClientHeight = 474;

// The user's decimal separator, from the system's number format. The library
// reads no locale; it is handed this character. A separator outside ASCII
// (the Arabic one) falls back to the point.
char SystemDecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  return point == "," ? ',' : '.';
}

// The message box's text for chosen columns that do not parse: the reason
// the log gives, and what can be done about it on the import page.
QString PreparationRefusal(const TPrepareOutcome& prepared) {
  const QString problem = CellToString(prepared.Problem);
  if (prepared.BadRow < 0 || prepared.Thousands) return problem + ".";
  return Tr("Invalid data format.") + "\n" + problem + ".\n\n" +
         (prepared.BadIsMissing
              ? Tr("Check \"%1\" to leave the rows with missing values out of the fitting, or fill in the "
                   "cell.")
                    .arg(Tr("Skip rows with missing values"))
              : Tr("Correct the cell in the table, or leave its column out of the data columns."));
}

int LogicalProcessors() {
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : static_cast<int>(count);
}

}  // namespace

// The analysis reports through this sink from any thread; lines reach the
// window on its own thread, queued when they come from elsewhere.
class TWindowLog : public TLogSink {
 public:
  explicit TWindowLog(TMainWindow& window) : Window(window) {}
  void AddLogLine(const std::string& message) override {
    const TLogLine line = FormatLogLine(
        message, Window.AnalysisState ? Window.AnalysisState->Clock() : std::chrono::system_clock::now());
    if (QThread::currentThread() == Window.thread()) {
      Window.ShowLogLine(line);
    } else {
      TMainWindow* window = &Window;
      QueueCall(window, [window, line] { window->ShowLogLine(line); });
    }
  }

 private:
  TMainWindow& Window;
};

// Hands a run's updates to the window's thread (see TRunHandOver); before the
// window's thread waits for a run to end (closing the window), ReleaseDriver
// lets the driver run its remaining updates itself, away from every widget.
class TWindowRunObserver : public TRunObserver {
 public:
  explicit TWindowRunObserver(TMainWindow& window) : Window(window), HandOver(window) {}

  void RunOnMainThread(const std::function<void()>& fn) override { HandOver.Run(fn); }

  void Progress(float percent, const std::string& activity) override {
    if (OnWindowThread()) Window.RunProgress(percent, QString::fromStdString(activity));
  }

  void Finished(const TRunOutcome& outcome) override {
    if (OnWindowThread()) Window.ShowRunEnd(outcome);
  }

  // The window's thread is about to wait for the run's end.
  void ReleaseDriver() { HandOver.Release(); }

 private:
  bool OnWindowThread() const { return QThread::currentThread() == Window.thread(); }

  TMainWindow& Window;
  TRunHandOver HandOver;
};

TMainWindow::TMainWindow(QWidget* parent, const QString& settingsFolder) : QMainWindow(parent) {
  setObjectName("MainWindow");
  setWindowTitle(Caption);
  ProgramDir = QCoreApplication::applicationDirPath();
  SettingsDir = settingsFolder;

  LogSink = std::make_unique<TWindowLog>(*this);
  Saver = std::make_unique<TBackgroundSaver>();
  AnalysisState = std::make_unique<TAnalysis>(*LogSink, SystemDecimalSeparator());

  BuildMenu();
  BuildSideMenu();
  BuildPages();

  StatusLabel = new QLabel(this);
  StatusLabel->setObjectName("StatusLabel");
  StatusLabel->setTextFormat(Qt::PlainText);  // log lines quote files and replies
  QFont statusFont = StatusLabel->font();
  statusFont.setPixelSize(11 * 4 / 3);
  StatusLabel->setFont(statusFont);
  // A long log line must never widen the window.
  StatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  statusBar()->setObjectName("StatusBar1");
  statusBar()->addWidget(StatusLabel, 1);
  LoadProgressBar = new QProgressBar(this);
  LoadProgressBar->setObjectName("LoadProgressBar");
  LoadProgressBar->setFixedWidth(160);
  LoadProgressBar->setFormat("%p%");
  BCancelLoad = new QPushButton("Cancel", this);
  BCancelLoad->setObjectName("BCancelLoad");
  BCancelLoad->setToolTip("Stop reading the table; the page keeps what it showed");
  statusBar()->addPermanentWidget(LoadProgressBar);
  statusBar()->addPermanentWidget(BCancelLoad);
  LoadProgressBar->hide();
  BCancelLoad->hide();
  LoadTimer = new QTimer(this);
  LoadTimer->setInterval(100);
  connect(LoadTimer, &QTimer::timeout, this, &TMainWindow::ShowLoadProgress);
  connect(BCancelLoad, &QPushButton::clicked, ImportFrame, &TImportDataFrame::CancelLoading);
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

  Step = InputData;
  WorkerCount = LogicalProcessors();
  Prefs = new TDesktopSettings(this, {*SettingsFrame, *CompFrame}, settingsFolder, LogicalProcessors(),
                               [this](const QString& line) { AddLogLine(line); });
  Prefs->Load();
  TakeProgramSettings();
  connect(Prefs, &TDesktopSettings::ProgramSettingsChanged, this, &TMainWindow::TakeProgramSettings);
  MenuImportData->setEnabled(true);
  RebuildRecentMenu();
  setAcceptDrops(true);

  resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

TMainWindow::~TMainWindow() {
  Closing = true;
  // The reading logs through this window's sink, which goes with it.
  ImportFrame->ShutdownLoading();
  // Results saved automatically are written in full, as asked.
  CompFrame->FinishFigures();
  Saver->Finish();
  if (BusyCursor) QApplication::restoreOverrideCursor();
  StopRun();
  Prefs->Save();
}

void TMainWindow::BuildMenu() {
  menuBar()->setObjectName("MainMenu");
  auto action = [this](QMenu* menu, const char* name, const char* text, void (TMainWindow::*slot)()) {
    QAction* item = menu->addAction(text);
    item->setObjectName(name);
    connect(item, &QAction::triggered, this, slot);
    return item;
  };
  // "&" marks each entry's key (Alt+F opens File); it is not part of the text.
  QMenu* file = menuBar()->addMenu("&File");
  file->setObjectName("MenuFile");
  MenuImportData = action(file, "MenuImportData", "&Load data", &TMainWindow::MenuImportDataClick);
  MenuImportData->setShortcut(QKeySequence::Open);
  MenuRecent = file->addMenu("&Recent tables");
  MenuRecent->setObjectName("MenuRecent");
  file->addSeparator();
  MenuPref = action(file, "MenuPref", "&Settings", &TMainWindow::MenuPrefClick);
  file->addSeparator();
  MenuExit = action(file, "MenuExit", "E&xit", &TMainWindow::MenuExitClick);
  MenuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  QMenu* analysis = menuBar()->addMenu("&Analysis");
  analysis->setObjectName("MenuAnalysis");
  MenuClearRes = action(analysis, "MenuClearRes", "&Clear results", &TMainWindow::MenuClearResClick);
  analysis->addSeparator();
  MenuNewAnalysis =
      action(analysis, "MenuNewAnalysis", "Start &new analysis", &TMainWindow::MenuNewAnalysisClick);
  MenuClearRes->setEnabled(false);
  MenuNewAnalysis->setEnabled(false);
  QMenu* help = menuBar()->addMenu("&Help");
  help->setObjectName("MenuHelp");
  MenuAbout = action(help, "MenuAbout", "&About", &TMainWindow::MenuAboutClick);
  help->addSeparator();
  MenuUpdates = action(help, "MenuUpdates", "Check for &updates", &TMainWindow::MenuUpdatesClick);
  help->addSeparator();
  MenuFeedback = action(help, "MenuFeedback", "&Feedback", &TMainWindow::MenuFeedbackClick);

  // Ctrl+S saves what the page shows: the filtered table, the chart, the log.
  auto* save = new QAction(this);
  save->setObjectName("ShortcutSave");
  save->setShortcut(QKeySequence::Save);
  addAction(save);
  connect(save, &QAction::triggered, this, [this] {
    const char* button = Step == FilteredData ? "BSaveTab" : Step == MixtureModel ? "BSavePlot" : nullptr;
    QWidget* page = PageOf(Step);
    if (Step == Log) button = "Button3";
    if (auto* b = button && page ? page->findChild<QPushButton*>(button) : nullptr; b && b->isEnabled())
      b->click();
  });
}

void TMainWindow::keyPressEvent(QKeyEvent* event) {
  // Return that no control took presses "Next  >>" where it can be pressed.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == 0 && BNext->isVisible() && BNext->isEnabled()) {
    BNext->click();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TMainWindow::BuildSideMenu() {
  SideMenu = new QFrame(this);
  SideMenu->setObjectName("SideMenu");
  SideMenu->setFixedWidth(89);
  auto* layout = new QVBoxLayout(SideMenu);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const QStyle::StandardPixmap icons[6] = {QStyle::SP_DialogOpenButton,
                                           QStyle::SP_FileDialogDetailedView,
                                           QStyle::SP_FileDialogContentsView,
                                           QStyle::SP_FileDialogListView,
                                           QStyle::SP_CustomBase,
                                           QStyle::SP_FileDialogInfoView};
  const char* names[6] = {"SideMenuItem1", "SideMenuItem2", "SideMenuItem3", "SideMenuItem4", "",
                          "SideMenuLog"};
  void (TMainWindow::*handlers[6])() = {&TMainWindow::SideMenuItem1Click,
                                        &TMainWindow::SideMenuItem2Click,
                                        &TMainWindow::SideMenuItem3Click,
                                        &TMainWindow::SideMenuItem4Click,
                                        nullptr,
                                        &TMainWindow::SideMenuLogClick};
  for (int i = 0; i < 6; ++i) {
    if (i == 4) {
      auto* separator = new QFrame(SideMenu);
      separator->setObjectName("SideMenuSeparator1");
      separator->setFixedHeight(8);
      separator->setFrameShape(QFrame::HLine);
      separator->setFrameShadow(QFrame::Sunken);
      layout->addWidget(separator);
      continue;
    }
    auto* entry = new QToolButton(SideMenu);
    entry->setObjectName(names[i]);
    entry->setText(EntryCaptions[i]);
    entry->setIcon(style()->standardIcon(icons[i]));
    entry->setIconSize(QSize(32, 32));
    entry->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    entry->setCheckable(true);
    entry->setAutoRaise(true);
    entry->setFixedSize(89, 80);
    entry->setEnabled(false);
    connect(entry, &QToolButton::clicked, this, handlers[i]);
    SideEntries[i] = entry;
    layout->addWidget(entry);
  }
  layout->addStretch();
}

QWidget* TMainWindow::BuildProgressPanel() {
  auto* panel = new QFrame(FormDisplayPanel);
  panel->setObjectName("ProgresPanel");  // the control's established name, one s short
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setFixedWidth(360);
  GeneNameLabel = new QLabel(panel);
  GeneNameLabel->setObjectName("GeneNameLabel");
  ProgressBar = new QProgressBar(panel);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  AnalysisPrctLabel = new QLabel("0", panel);
  AnalysisPrctLabel->setObjectName("AnalysisPrctLabel");
  Button2 = new QPushButton("Cancel", panel);
  Button2->setObjectName("Button2");
  connect(Button2, &QPushButton::clicked, this, &TMainWindow::Button2Click);
  auto* percent = new QHBoxLayout;
  percent->addStretch();
  percent->addWidget(AnalysisPrctLabel);
  percent->addWidget(new QLabel("%  complete", panel));
  percent->addStretch();
  auto* layout = new QVBoxLayout(panel);
  layout->addWidget(GeneNameLabel);
  layout->addWidget(ProgressBar);
  layout->addLayout(percent);
  layout->addWidget(Button2, 0, Qt::AlignHCenter);
  panel->hide();
  return panel;
}

void TMainWindow::BuildPages() {
  NavigationLayout = new QWidget(this);
  NavigationLayout->setObjectName("NavigationLayout");
  BPrev = new QPushButton("<<  Previous", NavigationLayout);
  BPrev->setObjectName("BPrev");
  BNext = new QPushButton("Next  >>", NavigationLayout);
  BNext->setObjectName("BNext");
  PageLabel = new QLabel("Input data", NavigationLayout);
  PageLabel->setObjectName("PageLabel");
  PageLabel->setAlignment(Qt::AlignCenter);
  QFont labelFont = PageLabel->font();
  labelFont.setBold(true);
  PageLabel->setFont(labelFont);
  auto* nav = new QHBoxLayout(NavigationLayout);
  nav->setContentsMargins(6, 4, 6, 4);
  nav->addWidget(BPrev);
  nav->addWidget(PageLabel, 1);
  nav->addWidget(BNext);
  BPrev->setEnabled(false);
  BNext->setEnabled(false);
  NavigationLayout->hide();
  connect(BPrev, &QPushButton::clicked, this, &TMainWindow::BPrevClick);
  connect(BNext, &QPushButton::clicked, this, &TMainWindow::BNextClick);

  FormDisplayPanel = new QWidget(this);
  FormDisplayPanel->setObjectName("FormDisplayPanel");
  Pages = new QStackedWidget(FormDisplayPanel);
  auto* panelLayout = new QVBoxLayout(FormDisplayPanel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(Pages);

  // No page: the start screen's button or the progress panel of a run.
  auto* blank = new QWidget(Pages);
  blank->setObjectName("BlankPage");
  BNewAnalysis = new QPushButton("Start new analysis", blank);
  BNewAnalysis->setObjectName("BNewAnalysis");
  BNewAnalysis->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  BNewAnalysis->setIconSize(QSize(48, 48));
  BNewAnalysis->setMinimumSize(240, 96);
  QFont big = BNewAnalysis->font();
  big.setPointSizeF(big.pointSizeF() * 1.4);
  BNewAnalysis->setFont(big);
  connect(BNewAnalysis, &QPushButton::clicked, this, &TMainWindow::BNewAnalysisClick);
  ProgresPanel = BuildProgressPanel();
  ProgresPanel->setParent(blank);
  auto* blankLayout = new QGridLayout(blank);
  blankLayout->addWidget(BNewAnalysis, 0, 0, Qt::AlignCenter);
  blankLayout->addWidget(ProgresPanel, 0, 0, Qt::AlignCenter);
  Pages->addWidget(blank);

  // Created in this order so that the configuration page is complete before
  // the import page may ask about it.
  ResultsFrame = new TResultsFrame(*AnalysisState, Pages);
  CompFrame = new TCompFrame(*AnalysisState, Pages);
  LogFrame = new TLogFrame(Pages);
  ImportFrame = new TImportDataFrame(*AnalysisState, Pages);
  SettingsFrame = new TSettingsFrame(Pages);
  for (QWidget* page :
       std::initializer_list<QWidget*>{ResultsFrame, CompFrame, LogFrame, ImportFrame, SettingsFrame})
    Pages->addWidget(page);
  Pages->setCurrentIndex(0);

  ImportFrame->OpenFolder = [this] { return DialogFolder; };
  ResultsFrame->ProposedName = [this](const QString& what) { return ProposedName(what); };
  CompFrame->ProposedName = [this](const QString& sample) {
    // A sample's name may hold characters no file name takes.
    return ProposedName(QString::fromLocal8Bit(SanitizeFileName(sample.toLocal8Bit().toStdString())));
  };
  connect(ResultsFrame, &TResultsFrame::TableSaved, this, &TMainWindow::TableSaved);
  connect(ImportFrame, &TImportDataFrame::FileLoaded, this, [this](const QString& file) {
    RememberDialogFolder(file);
    RememberRecent(file);
  });
  connect(LogFrame, &TLogFrame::SaveRequested, this, [this] {
    const QString name = AskSaveFileName(ProposedName("Analysis Log"));
    if (name.isEmpty()) return;
    RememberDialogFolder(name);
    if (LogFrame->SaveTo(name)) return;
    AddLogLine("   Error: the log could not be written to " + name);
    ShowInputWarning(this, Tr("The log could not be written to %1.").arg(QDir::toNativeSeparators(name)));
  });
  connect(ImportFrame, &TImportDataFrame::ChoicesChanged, this, &TMainWindow::UpdateNextButton);
  connect(ImportFrame, &TImportDataFrame::Cleared, this, &TMainWindow::ClearResults);
  connect(CompFrame, &TCompFrame::NoiseChoiceChanged, this, &TMainWindow::SelectNoiseLevelAgain);
  connect(CompFrame, &TCompFrame::DetailsRequested, this, [this] { FitDetails().ShowCentredOn(this); });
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
  AnalysisState->DecimSym = Prefs->Program.DecimSym == 1 ? TDecimalSymbol::Comma : TDecimalSymbol::Dot;
}

TFitDetailsWindow& TMainWindow::FitDetails() {
  if (!Details) {
    Details = new TFitDetailsWindow(*AnalysisState, this);
    Details->ProposedName = [this](const QString& what) { return ProposedName(what); };
    connect(Details, &TFitDetailsWindow::TableSaved, this, &TMainWindow::TableSaved);
  }
  return *Details;
}

bool TMainWindow::Guarded(const QString& action, const std::function<void()>& handler) {
  return RunGuarded(
      this, action, [this](const QString& line) { AddLogLine(line); }, handler);
}

TFiltrationSettings TMainWindow::RunFiltration() const {
  TFiltrationSettings filtration = CompFrame->FiltrationSettings();
  // The run's seed, so that a selection or filtration on its results repeats.
  if (!filtration.Seed) filtration.Seed = AnalysisState->Settings.Seed;
  return filtration;
}

void TMainWindow::SelectNoiseLevelAgain() {
  // Only finished results can be judged again; a run in progress selects on
  // its own when it completes.
  if (Running() || AnalysisState->FitResults.empty()) return;
  Guarded("The noise level selection", [this] {
    const std::atomic<bool> notStopped{false};
    ShowNoiseSelection(SelectNoiseLevel(*AnalysisState, CompFrame->NoiseChoice(), notStopped,
                                        AnalysisState->Settings.Seed, RunFiltration()));
  });
  UpdateNextButton();
}

void TMainWindow::ShowNoiseSelection(const TNoiseSelection& selection) {
  CompFrame->ShowNoiseSelection(selection);
  const TAnalysis& a = *AnalysisState;
  if (!selection.Ran || std::isnan(selection.Level) || !a.Settings.AutoSave) return;
  // While a run's completion shows its selection, the figures join the run's
  // files, which then take their names once the figures are written.
  const bool ofRun = RunResults != nullptr;
  const QString saved = QString::fromLocal8Bit("   Figure(s) were saved to: " + a.Settings.OutputFolder +
                                               a.Settings.AnalysisName + " (Sample).emf");
  CompFrame->WriteFigures(
      TFigureFormat::Emf, std::move(RunResults), [this, ofRun, saved](const TFigureOutcome& outcome) {
        // A set of the figures alone that cannot be put in place is their failure.
        const std::string failure = !outcome.Error.empty() || ofRun ? outcome.Error : outcome.CommitError;
        if (failure.empty()) {
          AddLogLine(saved);
        } else {
          const QString error = QString::fromLocal8Bit(failure);
          AddLogLine("   Error: " + error);
          if (!Closing) ExecMessageBox(this, QMessageBox::Warning, error);
        }
        if (ofRun && !outcome.Committed) ResultsNotSaved(outcome.CommitError);
        emit FiguresWritten();
      });
}

bool TMainWindow::SavingTable() const { return Saver->Busy(); }

void TMainWindow::FilterTable() {
  TAnalysis& a = *AnalysisState;
  const TFiltrationOutcome outcome =
      FilterRowsUnsaved(a, a.SelectedNoiseLevel, CompFrame->NoiseChoice().Filtration, RunFiltration());
  ResultsFrame->ShowFiltration(outcome);
  if (!outcome.Done || !a.Settings.AutoSave) return;
  // Formatting and writing a large table takes a while: a worker does it,
  // on a copy (which shares the cells), and the line saying so follows.
  Saver->Save(
      [table = a.FilteredTable, import = a.Import, symbol = a.DecimSym](TLogSink& log) {
        std::vector<std::string> saved;
        SaveFilteredTable(table, import, symbol, log, saved);
      },
      [this](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) AnalysisState->Log.AddLogLine(line);
        emit FilteredTableWritten();
      });
}

void TMainWindow::SetSideMenuIcon(int step, const QIcon& icon) {
  if (QToolButton* entry = Entry(step)) entry->setIcon(icon);
}

QToolButton* TMainWindow::Entry(int step) const {
  return step >= 1 && step <= 6 && step != 5 ? SideEntries[step - 1] : nullptr;
}

QWidget* TMainWindow::PageOf(int step) const {
  switch (step) {
    case InputData:
      return ImportFrame;
    case Configuration:
      return SettingsFrame;
    case MixtureModel:
      return CompFrame;
    case FilteredData:
      return ResultsFrame;
    case Log:
      return LogFrame;
    default:
      return nullptr;
  }
}

bool TMainWindow::EntrySelectable(int step) const {
  return Entry(step) != nullptr && Selectable[step - 1] && Entry(step)->isEnabled();
}

void TMainWindow::SetEntryLocked(int step, bool locked) {
  if (QToolButton* entry = Entry(step)) {
    Selectable[step - 1] = !locked;
    entry->setEnabled(!locked);
    if (locked) entry->setChecked(false);
  }
}

void TMainWindow::RememberDialogFolder(const QString& file) {
  DialogFolder = QFileInfo(file).absolutePath() + QDir::separator();
}

QString TMainWindow::ProposedName(const QString& what) const {
  return ProposedFileName(DialogFolder.isEmpty() ? ProgramDir + QDir::separator() : DialogFolder,
                          ImportFrame->AnalysisName(), what);
}

void TMainWindow::TableSaved(const QString& file) {
  RememberDialogFolder(file);
  Unsaved = false;
  AddLogLine("   Table saved: " + QDir::toNativeSeparators(file));
}

void TMainWindow::RememberRecent(const QString& file) {
  QStringList& recent = Prefs->Program.RecentTables;
  recent.removeAll(file);
  recent.prepend(file);
  while (recent.size() > static_cast<qsizetype>(RecentTableCount)) recent.removeLast();
  RebuildRecentMenu();
}

void TMainWindow::RebuildRecentMenu() {
  MenuRecent->clear();
  const QStringList& recent = Prefs->Program.RecentTables;
  for (int i = 0; i < recent.size(); ++i) {
    const QString file = recent.at(i);
    // The digit is the item's key; a "&" of the path is shown, not taken as one.
    QAction* item = MenuRecent->addAction(QString("&%1 %2").arg(i + 1).arg(QString(file).replace("&", "&&")));
    item->setObjectName(QString("MenuRecent%1").arg(i + 1));
    connect(item, &QAction::triggered, this, [this, file] { LoadTable(file); });
  }
  MenuRecent->setEnabled(!recent.isEmpty() && MenuReacts);
}

bool TMainWindow::LoadTable(const QString& file) {
  if (Running() || ImportFrame->Loading() || file.isEmpty()) return false;
  if (!BNewAnalysis->isHidden()) {
    BNewAnalysisClick();  // the start screen is left as "Load data" leaves it
  } else {
    Step = InputData;
    UpdateTabs();
  }
  return ImportFrame->ImportFile(file);
}

bool TMainWindow::ConfirmDiscard(const QString& action) {
  QString question;
  if (Running())
    question = Tr("An analysis is running. Cancel it and %1?").arg(Tr(action));
  else if (Unsaved)
    question = Tr("The results of the analysis have not been saved. Discard them and %1?").arg(Tr(action));
  else
    return true;
  QMessageBox box(QMessageBox::Question, BoxTitle, question, QMessageBox::Yes | QMessageBox::No, this);
  box.setObjectName("ConfirmMessageBox");
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!Running() && !ImportFrame->Loading() && urls.size() == 1 && urls.constFirst().isLocalFile())
    event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.constFirst().isLocalFile()) return;
  event->acceptProposedAction();
  const QString file = urls.constFirst().toLocalFile();
  // Loaded once the drop has ended, so the dragging program is not held up.
  QTimer::singleShot(0, this, [this, file] { LoadTable(file); });
}

QString TMainWindow::AskSaveFileName(const QString& proposedName) {
  const QFileInfo place(proposedName);
  QFileDialog dialog(this, Tr("Save"), proposedName.isEmpty() ? ProgramDir : place.absolutePath());
  dialog.setObjectName("SaveDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(Tr("Text [*.txt] (*.txt)"));
  dialog.setDefaultSuffix("txt");
  dialog.setOption(QFileDialog::DontUseNativeDialog,
                   QApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
  if (!proposedName.isEmpty()) dialog.selectFile(place.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

void TMainWindow::AddLogLine(const QString& message) { AnalysisState->Log.AddLogLine(message.toStdString()); }

void TMainWindow::ShowLogLine(const TLogLine& line) {
  const QString text = CellToString(line.Text);
  LogFrame->AppendLine(text);
  StatusLabel->setText(CellToString(line.Status));
  emit LogLineAdded(text);
}

void TMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!Shown) {
    Shown = true;
    FormShow();
  }
}

void TMainWindow::FormShow() {
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
  Prefs->FirstShow();
  AddLogLine(QString("Quillon ver. " QUILLON_SHORT_VERSION " started at %1 [detected %2 processor core(s)]")
                 .arg(QTime::currentTime().toString("hh:mm"))
                 .arg(LogicalProcessors()));
  for (int step : {1, 2, 3, 4, 6}) SetEntryLocked(step, true);
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  if (!ClosingConfirmed && !ConfirmDiscard("exit")) {
    event->ignore();
    return;
  }
  ClosingConfirmed = true;
  Closing = true;
  CompFrame->FinishFigures();
  Saver->Finish();
  StopRun();
  QMainWindow::closeEvent(event);
}

void TMainWindow::HideFrames() { Pages->setCurrentIndex(0); }

void TMainWindow::UpdateTabs() {
  for (QToolButton* entry : SideEntries)
    if (entry != nullptr) entry->setChecked(false);
  if (QToolButton* entry = Entry(Step)) {
    Selectable[Step - 1] = true;
    entry->setEnabled(true);
    entry->setChecked(true);
    ShowPageLabel();
  }
  HideFrames();
  if (QWidget* page = PageOf(Step)) Pages->setCurrentWidget(page);
  UpdateNextButton();
  BPrev->setEnabled(!Running() && Step != StartScreen && Step != InputData && Step != Log);
  NavigationLayout->setVisible(Step != StartScreen && Step != Log);
}

void TMainWindow::ShowPageLabel() {
  // Built from the entry's caption, in the language the entry shows.
  if (Entry(Step) != nullptr)
    PageLabel->setText(Tr("Step %1:  %2").arg(QString::number(Step), Tr(EntryCaptions[Step - 1])));
}

void TMainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) ShowPageLabel();
}

void TMainWindow::UpdateNextButton() {
  bool allowed = !Running() && Step != StartScreen && Step != FilteredData && Step != Log;
  if (allowed && Step == InputData) {
    allowed = ImportFrame->NextAllowed();
  } else if (allowed) {
    allowed = !ImportFrame->AnalysisName().trimmed().isEmpty() &&
              (Step != MixtureModel || !std::isnan(AnalysisState->SelectedNoiseLevel));
  }
  BNext->setEnabled(allowed);
}

void TMainWindow::BNextClick() {
  ++Step;
  UpdateTabs();
  if (Step == Configuration) {
    if (!Guarded("Reading the data columns", [this] { PrepareConfiguration(); })) {
      Step = InputData;
      UpdateTabs();
    }
  } else if (Step == MixtureModel) {
    if (!Guarded("The start of the analysis", [this] { ModelData(); })) {
      StopRun();
      LastRunStatus = TRunStatus::Failed;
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
  --Step;
  UpdateTabs();
}

void TMainWindow::PrepareConfiguration() {
  TAnalysis& a = *AnalysisState;
  a.Import = ImportFrame->Choices();
  TPrepareOutcome prepared;
  try {
    // Checked here, kept by none: every run parses its columns again, and
    // for a large table the values weigh half its text.
    prepared = PrepareNumericTable(a.ImportedTable, a.Import.DataColumns, true, a.DecimalSeparator, a.Log,
                                   a.Import.Missing, TParsedValues::Drop);
  } catch (const std::exception& failure) {
    a.Log.AddLogLine(std::string("   Error: the data columns cannot be read: ") + failure.what());
    prepared = TPrepareOutcome{};
    prepared.Problem = std::string("The data columns cannot be read: ") + failure.what();
  }
  if (!prepared.Ok) {
    Step = InputData;
    if (prepared.NoRowLeft) ImportFrame->UncheckColumns();
    ClearResults();
    ShowInputWarning(this, PreparationRefusal(prepared));
    return;
  }
  SettingsFrame->SetScale(prepared.Scale);
  SettingsFrame->HideAllDescTexts();
  SettingsFrame->SetFilterTypeForColumns(a.Import.CheckedCount());
}

void TMainWindow::BNewAnalysisClick() {
  MenuNewAnalysis->setEnabled(true);
  NavigationLayout->show();
  Selectable[0] = true;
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
  BNewAnalysisClick();
  ImportFrame->BLoadTabClick();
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
  if (Running()) {
    StopRun();
    LastRunStatus = TRunStatus::Interrupted;
    SetIdleState(true);
  }
  NewAnalysis();
}

void TMainWindow::ClearResults() {
  Unsaved = false;
  AnalysisState->ClearResults();
  CompFrame->ClearResults();
  ResultsFrame->ClearResults();
  if (Details) Details->RefreshTables();
  for (int step : {2, 3, 4}) SetEntryLocked(step, true);
  HideFrames();
  SideEntries[0]->setChecked(true);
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
  Step = StartScreen;
  UpdateTabs();
}

void TMainWindow::ModelData() {
  TAnalysis& a = *AnalysisState;
  a.Import = ImportFrame->Choices();
  TFitSettings settings = SettingsFrame->Settings();
  settings.Seed = Prefs->Program.Seed;  // none: the run draws one and logs it
  settings.AnalysisName = a.Import.AnalysisName;
  settings.OutputFolder = a.Import.OutputFolder;
  const TNoiseChoice choice = CompFrame->NoiseChoice();
  // The last run's files are in place before this run can write its own.
  CompFrame->FinishFigures();
  // Made now rather than when the run ends, where the window has more to do.
  if (settings.AutoSave) CompFrame->PrepareFigureWriter();
  CompFrame->ClearSampleList();

  EndRun();
  RunResults = std::make_unique<TCommitSet>();
  Observer = std::make_unique<TWindowRunObserver>(*this);
  Run = std::make_unique<TAnalysisRun>(a, settings, choice, WorkerCount, *Observer);
  Run->SetFiltration(CompFrame->FiltrationSettings());
  Run->SetResultFiles(RunResults.get());
  RunFinished = false;
  LastRunStatus = TRunStatus::NotStarted;
  SetIdleState(false);
  GeneNameLabel->setText(Tr("Preparing data..."));
  // The columns are parsed again on the run's own thread: a large table
  // would hold the window up. A refusal comes back as the run's end.
  Run->StartInBackground();
  if (Details) Details->RefreshTables();  // the run emptied the last run's tables
}

void TMainWindow::ShowRunRefusal() {
  // The chosen columns no longer parse (a cell was edited): back to the table.
  const QString refusal = PreparationRefusal(Run->Preparation());
  if (Run->Preparation().NoRowLeft) ImportFrame->UncheckColumns();
  RunFinished = true;
  LastRunStatus = TRunStatus::NotStarted;
  PutResultsInPlace(false);
  SetIdleState(true);
  ShowInputWarning(this, refusal);
  emit RunEnded(TRunStatus::NotStarted);
  // The run is still inside this call; it is destroyed once the call returned.
  QTimer::singleShot(0, this, &TMainWindow::EndRun);
}

void TMainWindow::RunProgress(float percent, const QString& activity) {
  GeneNameLabel->setText(Tr(activity));
  const int whole = static_cast<int>(std::lround(percent));
  ProgressBar->setValue(whole);
  AnalysisPrctLabel->setText(QString::number(whole));
}

void TMainWindow::ShowRunEnd(const TRunOutcome& outcome) {
  if (outcome.Status == TRunStatus::NotStarted) return ShowRunRefusal();
  RunFinished = true;
  LastRunStatus = outcome.Status;
  const bool shown = outcome.Status == TRunStatus::Completed && Guarded("Showing the results", [&] {
                       CompFrame->ShowAssembly(outcome.Assembly);
                       emit RunCompleted(outcome);
                     });
  if (outcome.Status == TRunStatus::Completed && !shown) {
    LastRunStatus = TRunStatus::Failed;
    AnalysisState->ClearResults();
  }
  SetIdleState(true);
  if (shown) Guarded("The noise level selection", [&] { ShowNoiseSelection(outcome.Noise); });
  Unsaved = shown && !AnalysisState->Settings.AutoSave;
  PutResultsInPlace(shown);
  if (Details) Details->RefreshTables();
  emit RunEnded(outcome.Status);
  // The run is still inside this call; it is destroyed once the call returned.
  QTimer::singleShot(0, this, &TMainWindow::EndRun);
}

void TMainWindow::CheckStability(int seeds) {
  if (Running() || AnalysisState->FitResults.empty()) return;
  EndRun();
  RestoreFiltrationValues(*AnalysisState, RunFiltration());
  Observer = std::make_unique<TWindowRunObserver>(*this);
  // Once the window waits for the check's end (closing), the driver completes
  // the check on its own thread, where no widget may be touched.
  Check = std::make_unique<TStabilityCheck>(*AnalysisState, seeds, CompFrame->NoiseChoice().Filtration,
                                            RunFiltration(), WorkerCount, *Observer,
                                            [this](const TStabilityOutcome& outcome) {
                                              if (QThread::currentThread() == thread())
                                                StabilityFinished(outcome);
                                            });
  RunFinished = false;
  SetIdleState(false);
  if (!Check->Start()) {
    RunFinished = true;
    Check.reset();
    Observer.reset();
    SetIdleState(true);
  }
}

void TMainWindow::StabilityFinished(const TStabilityOutcome& outcome) {
  RunFinished = true;
  SetIdleState(true);
  if (outcome.Status == TRunStatus::Completed) CompFrame->ShowStability(outcome.Report);
  emit StabilityChecked(outcome.Status);
  // The check is still inside this call; it is destroyed once the call returned.
  QTimer::singleShot(0, this, &TMainWindow::EndRun);
}

void TMainWindow::PutResultsInPlace(bool completed) {
  const std::unique_ptr<TCommitSet> results = std::move(RunResults);
  if (!results || !completed || results->Commit()) return;
  ResultsNotSaved(results->Error());
}

void TMainWindow::ResultsNotSaved(const std::string& reason) {
  AddLogLine("   Error: The results were not saved; earlier files of their names were kept: " +
             QString::fromLocal8Bit(reason));
}

void TMainWindow::EndRun() {
  if (!RunFinished) return;
  Run.reset();
  Check.reset();
  Observer.reset();
}

void TMainWindow::StopRun() {
  if (!Run && !Check) return;
  Observer->ReleaseDriver();
  if (Run) Run->Cancel();
  if (Check) Check->Cancel();
  Run.reset();
  Check.reset();
  Observer.reset();
  PutResultsInPlace(false);
  RunFinished = true;
}

void TMainWindow::Button2Click() {
  if (RunFinished) return;
  if (Run) Run->Cancel();
  if (Check) Check->Cancel();
}

void TMainWindow::SetLoadingState(bool loading) {
  if (loading != BusyCursor) {
    // The busy cursor, not the waiting one: "Cancel" can still be clicked.
    if (loading)
      QApplication::setOverrideCursor(Qt::BusyCursor);
    else
      QApplication::restoreOverrideCursor();
    BusyCursor = loading;
  }
  LoadProgressBar->setVisible(loading);
  BCancelLoad->setVisible(loading);
  SideMenu->setEnabled(!loading && MenuReacts);
  MenuImportData->setEnabled(!loading && MenuReacts);
  MenuRecent->setEnabled(!loading && MenuReacts && !Prefs->Program.RecentTables.isEmpty());
  if (loading) {
    ShowLoadProgress();
    LoadTimer->start();
  } else {
    LoadTimer->stop();
  }
  UpdateNextButton();
}

void TMainWindow::ShowLoadProgress() {
  const int percent = ImportFrame->LoadPercent();
  // A packed table's unpacked size is not known: the bar only shows it works.
  LoadProgressBar->setRange(0, percent < 0 ? 0 : 100);
  if (percent >= 0) LoadProgressBar->setValue(percent);
}

void TMainWindow::SetIdleState(bool idle) {
  ProgressBar->setValue(0);
  AnalysisPrctLabel->setText("0");
  ProgresPanel->setVisible(!idle);
  BNext->setEnabled(idle);
  BPrev->setEnabled(idle);
  MenuReacts = idle;
  SideMenu->setEnabled(idle);
  // "Start new analysis" stays: it asks, then cancels the run.
  for (QAction* item : {MenuImportData, MenuPref, MenuClearRes, MenuAbout, MenuUpdates, MenuFeedback})
    item->setEnabled(idle);
  MenuRecent->setEnabled(idle && !Prefs->Program.RecentTables.isEmpty());
  if (!idle) {
    HideFrames();
    return;
  }
  const TAnalysis& a = *AnalysisState;
  const bool onlyFirstComponent =
      a.Settings.FilterType == TFilterType::IndividualSample && a.Import.CheckedCount() > 1;
  CompFrame->SetIdleState(onlyFirstComponent);
  switch (LastRunStatus) {
    case TRunStatus::Completed:
      Step = MixtureModel;
      UpdateTabs();
      break;
    case TRunStatus::Interrupted:
    case TRunStatus::Failed:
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
