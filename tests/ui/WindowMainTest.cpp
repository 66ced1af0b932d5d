// The main window driven through its controls' names, offscreen.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "Appearance.h"
#include "DesktopSettings.h"
#include "FrameComp.h"
#include "FrameImportData.h"
#include "FrameResults.h"
#include "FrameSettings.h"
#include "MixtureChart.h"
#include "NetWindows.h"
#include "ProgramVersion.h"
#include "Screenshots.h"
#include "SmallFileSystem.h"
#include "TableLoading.h"
#include "WindowAbout.h"
#include "WindowFeedback.h"
#include "WindowFitDetails.h"
#include "WindowMain.h"
#include "WindowSettings.h"
#include "WindowUpdates.h"
#include "WindowWelcome.h"

using quillon::TMainWindow;
using quillon::TRunStatus;

namespace {

// TwoSamples is built from Fixtures, so the two must stay in this order: constants of one source
// are initialised from top to bottom.
const QString Fixtures = QUILLON_FIXTURES;
const QString TwoSamples = Fixtures + "/cli_two_groups.txt";  // Gene, S1, S2; 200 rows

// Looks a control up by type and object name at any depth. A missing one ends the test program,
// because a helper that returns a value cannot use QVERIFY, which returns nothing. Where a control
// may rightly be absent, such as the warning box, the tests call findChild themselves.
template <typename T>
T* Control(QWidget& window, const char* name) {
  T* control = window.findChild<T*>(name);
  if (control == nullptr) qFatal("no control %s", name);
  return control;
}

// The log page's text without empty lines, so the last entry is the line logged last. A line
// starts with a stamp such as "[12:34:56] "; a message that itself begins with three spaces
// therefore shows four after the bracket, which is why tests look for "]    ".
QStringList MemoLines(QWidget& window) {
  return Control<QPlainTextEdit>(window, "MemoLog")->toPlainText().split('\n', Qt::SkipEmptyParts);
}

// Runs body once the next modal dialog is up (a file dialog of the window).
void WhenModal(std::function<void(QDialog*)> body) {
  // Has to be called before the action that opens the dialog: a modal dialog may hold its caller
  // in an event loop of its own, and from there the timer still fires. The timer lives on the heap
  // as it outlasts this call. While no dialog is up it goes on polling and would take a later one,
  // so arm it just where a dialog is sure to follow. Whatever body refers to must still exist
  // then.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, body] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      // Stopped before body runs, since body may itself run an event loop and would be entered
      // again. Deletion is put off because the timer is still emitting and owns the function being
      // run.
      timer->stop();
      timer->deleteLater();
      body(dialog);
    }
  });
  timer->start(20);
}

}  // namespace

// Holds one window at a time in Window. The test library calls init before and cleanup after each
// test function and each of its data rows, and cleanup also runs when a failed check has left the
// function early, so no window, run or loading passes on to the next test.
class WindowMainTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TMainWindow> Window;

  // A second call within a test destroys the window before it, and with it every control and
  // reference taken from it. The worker count is fixed so that a run does not depend on the
  // processors of the machine.
  TMainWindow& Open() {
    Window = std::make_unique<TMainWindow>();
    Window->WorkerCount = 2;
    Window->show();
    return *Window;
  }
  // The start screen left and the two-sample table loaded.
  TMainWindow& OpenWithTable(const QString& file = TwoSamples) {
    // The table is in place when this returns: callers read its rows and click "Next" straight
    // away. A fixture that does not load ends the program, as no test could go on without it.
    TMainWindow& w = Open();
    Control<QPushButton>(w, "BNewAnalysis")->click();
    if (!quillon::test::LoadFile(*w.ImportPage(), file)) qFatal("fixture not loaded");
    return w;
  }
  // Few and short fits, so that a run ends within moments.
  static void QuickSettings(TMainWindow& w) {
    // One to three components. The two bounds push each other when they cross; with the minimum
    // set to 1 first, the maximum of 3 cannot collide with it. Precision and iterations are left
    // as they are, so after LongSettings they keep the long values.
    Control<QSpinBox>(w, "SInnitialCond")->setValue(1);
    Control<QSpinBox>(w, "SKcomp_min")->setValue(1);
    Control<QSpinBox>(w, "SKcomp_max")->setValue(3);
  }
  // Many long fits, so that a run is still going when the test acts on it.
  static void LongSettings(TMainWindow& w) {
    // One to ten components with 10000 iterations. Tests that use this cancel the run or destroy
    // the window and do not wait for it to complete.
    Control<QSpinBox>(w, "SInnitialCond")->setValue(1000);
    Control<QSpinBox>(w, "SKcomp_max")->setValue(10);
    Control<QSpinBox>(w, "SKcomp_min")->setValue(1);
    Control<QComboBox>(w, "CEMprecision")->setCurrentIndex(7);
    Control<QSpinBox>(w, "SIterations")->setValue(10000);
  }
  // Whether the side menu would let the user go to this step; the log counts as a step too.
  static bool Unlocked(TMainWindow& w, int step) { return w.EntrySelectable(step); }
  // From the table through the configuration to the end of a quick run,
  // with or without automatic saving.
  static bool QuickRun(TMainWindow& w, bool autoSave = false) {
    // Expects the input page with a table loaded. The first "Next" leads to the configuration, the
    // second starts the run. The result tells that the run ended in time, not how: the status
    // carried by RunEnded is not looked at here.
    Control<QPushButton>(w, "BNext")->click();
    QuickSettings(w);
    Control<QCheckBox>(w, "SaveCheckBox")->setChecked(autoSave);
    // Both spies are set up before the click, or a signal sent early would be missed.
    QSignalSpy ended(&w, &TMainWindow::RunEnded);
    QSignalSpy written(&w, &TMainWindow::FiguresWritten);
    Control<QPushButton>(w, "BNext")->click();
    // A spy's wait counts signals that arrive during the wait. The figures may have been written
    // while RunEnded was awaited, so the list is looked at first; without that, the wait would run
    // its full minute and fail.
    if (!ended.wait(60000)) return false;
    // The run's files take their names once its figures are written.
    return !autoSave || !written.isEmpty() || written.wait(60000);
  }

 private slots:
  // Native file dialogs are no Qt widgets: WhenModal would not see them and their name field could
  // not be filled. Qt's own dialogs make both possible.
  void initTestCase() { QApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
  // The clipboard belongs to the whole program, so text copied by one test would still be there
  // for the next. The paste tests for "no text" rely on it being empty.
  void init() { QApplication::clipboard()->clear(); }
  // Destroying the window here, not in the next Open, also ends whatever a failed test left
  // running.
  void cleanup() { Window.reset(); }

  void startScreenIgnoresTheSideMenu() {
    TMainWindow& w = Open();
    // The caption names the platform the program was built for.
    QCOMPARE(w.windowTitle(), QString("Quillon ver. 2.2 " QUILLON_PLATFORM "  (28.02.16)"));
    QVERIFY(Control<QPushButton>(w, "BNewAnalysis")->isVisible());
    QVERIFY(!Control<QWidget>(w, "NavigationLayout")->isVisible());
    // click() also works on a button that is not on view, so the handlers themselves have to
    // ignore it. The step stays InputData, its value from creation, while the start screen covers
    // the page; this is why the page's visibility is checked along with the step.
    for (const char* name :
         {"SideMenuItem1", "SideMenuItem2", "SideMenuItem3", "SideMenuItem4", "SideMenuLog"}) {
      w.findChild<QToolButton*>(name)->click();
      QCOMPARE(w.WizardStep(), int(TMainWindow::InputData));  // as set at creation, unseen
      QVERIFY(!Control<QWidget>(w, "ImportDataFrame")->isVisible());
    }
    QVERIFY(!Control<QAction>(w, "MenuNewAnalysis")->isEnabled());
    QVERIFY(!Control<QAction>(w, "MenuClearRes")->isEnabled());
    // Clock times and the number of cores differ from run to run and are matched as digits. The
    // anchors at both ends hold the rest of the first log line to the exact wording.
    QVERIFY(MemoLines(w).constFirst().contains(QRegularExpression(
        R"(^\[\d\d:\d\d:\d\d\] Quillon ver\. 2\.2 started at \d\d:\d\d \[detected \d+ processor core\(s\)\]$)")));

    Control<QPushButton>(w, "BNewAnalysis")->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::InputData));
    QVERIFY(Control<QWidget>(w, "ImportDataFrame")->isVisible());
    QCOMPARE(Control<QLabel>(w, "PageLabel")->text(), QString("Step 1:  Input data"));
    // No table yet, so there is nothing to go on with, and the first step has nothing before it.
    QVERIFY(!Control<QPushButton>(w, "BNext")->isEnabled());
    QVERIFY(!Control<QPushButton>(w, "BPrev")->isEnabled());
    // Leaving the start screen opens the log at once, but the configuration waits for a table that
    // "Next" has accepted.
    QVERIFY(Unlocked(w, TMainWindow::Log));
    QVERIFY(!Unlocked(w, TMainWindow::Configuration));
    QVERIFY(Control<QAction>(w, "MenuNewAnalysis")->isEnabled());
  }

  // The whole way through: import, configuration, a run, and back.
  void wizardRunsToTheMixtureModelAndBack() {
    TMainWindow& w = OpenWithTable();
    auto* next = Control<QPushButton>(w, "BNext");
    auto* prev = Control<QPushButton>(w, "BPrev");
    QCOMPARE(Control<QLineEdit>(w, "EditProjName")->text(), QString("cli_two_groups"));
    // Loading checks the data columns by itself, so "Next" is ready without any choice by the
    // user.
    QVERIFY(next->isEnabled());
    QVERIFY(!prev->isEnabled());

    next->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::Configuration));
    QCOMPARE(Control<QLabel>(w, "PageLabel")->text(), QString("Step 2:  Configuration"));
    QVERIFY(next->isEnabled());
    QVERIFY(prev->isEnabled());
    // The scale is detected when the columns are taken over, that is on the way from the table to
    // the configuration.
    QVERIFY(MemoLines(w).join('\n').contains("   Detected scale: "));
    QuickSettings(w);

    QSignalSpy ended(&w, &TMainWindow::RunEnded);
    next->click();
    // During a run what would change its table or its step is switched off, while "Exit" stays
    // available. These checks run before the event loop does, so the click itself has to switch
    // the controls.
    QVERIFY(Control<QWidget>(w, "ProgresPanel")->isVisible());
    QVERIFY(!next->isEnabled());
    QVERIFY(!prev->isEnabled());
    QVERIFY(!Control<QAction>(w, "MenuImportData")->isEnabled());
    QVERIFY(Control<QAction>(w, "MenuExit")->isEnabled());
    QVERIFY(ended.wait(60000));
    // RunEnded carries the status as its first argument; it is unpacked from a QVariant, so the
    // type must be known to Qt's meta system.
    QCOMPARE(ended.constFirst().constFirst().value<TRunStatus>(), TRunStatus::Completed);
    QCOMPARE(w.WizardStep(), int(TMainWindow::MixtureModel));
    QVERIFY(w.CompPage()->isVisible());
    QVERIFY(!Control<QWidget>(w, "ProgresPanel")->isVisible());
    // A level of NaN means that no noise level is selected, and without one there is nothing to
    // filter with. The test compares the button with the level and does not presume that the fit
    // gives one.
    QCOMPARE(next->isEnabled(), !std::isnan(w.Analysis().SelectedNoiseLevel));
    QVERIFY(prev->isEnabled());
    QVERIFY(Control<QAction>(w, "MenuClearRes")->isEnabled());
    QVERIFY(MemoLines(w).join('\n').contains("   Analysis of was completed. Total time: "));
    QVERIFY(!w.Analysis().FitResults.empty());

    prev->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::Configuration));
    prev->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::InputData));
    QVERIFY(!prev->isEnabled());
    QVERIFY(Unlocked(w, TMainWindow::MixtureModel));  // going back undoes nothing
    // The side menu goes straight from step 1 to step 3, as an unlocked step can be entered from
    // anywhere.
    Control<QToolButton>(w, "SideMenuItem3")->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::MixtureModel));

    // "Clear results" returns to the table and locks the later steps.
    Control<QAction>(w, "MenuClearRes")->trigger();
    QCOMPARE(w.WizardStep(), int(TMainWindow::InputData));
    QVERIFY(!Unlocked(w, TMainWindow::Configuration));
    QVERIFY(!Unlocked(w, TMainWindow::MixtureModel));
    QVERIFY(w.Analysis().FitResults.empty());
    // The table outlives its results: all 200 rows are still there for another run.
    QCOMPARE(w.Analysis().ImportedTable.Rows, 200);

    // The log page has no navigation bar and is left through the side menu.
    Control<QToolButton>(w, "SideMenuLog")->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::Log));
    QVERIFY(!Control<QWidget>(w, "NavigationLayout")->isVisible());
    Control<QToolButton>(w, "SideMenuItem1")->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::InputData));

    // No answer to a dialog is prepared here: the results were cleared above, so the window has
    // nothing to ask about before it starts afresh.
    Control<QAction>(w, "MenuNewAnalysis")->trigger();
    QCOMPARE(w.WizardStep(), int(TMainWindow::StartScreen));
    QVERIFY(Control<QPushButton>(w, "BNewAnalysis")->isVisible());
    // Unlike "Clear results", a new analysis drops the table, empties the column list and locks
    // even the log again.
    QCOMPARE(w.Analysis().ImportedTable.Rows, 0);
    QCOMPARE(Control<QListWidget>(w, "ColumnList")->count(), 0);
    QVERIFY(!Unlocked(w, TMainWindow::Log));
  }

  // The mixture-model page shows the run, judges again when a choice
  // changes, and "Next" filters with the level shown.
  void mixtureModelPageFollowsTheRunAndFilters() {
    TMainWindow& w = OpenWithTable();
    QVERIFY(QuickRun(w));
    auto* samples = Control<QComboBox>(w, "ChartCombo");
    // One entry in the box for each fitted sample.
    QCOMPARE(samples->count(), int(w.Analysis().FitResults.size()));
    quillon::TMixtureChart& chart = w.CompPage()->Chart();
    QVERIFY(!chart.PointsAt(2).isEmpty());  // the mixture curve
    // Each automatic method's level beside it; Top-3 needs more components than this model has.
    for (const char* name : {"LabelLevelKMeans", "LabelLevelTop3", "LabelLevelFirst"})
      QVERIFY2(Control<QLabel>(w, name)->isVisible(), name);
    // The label gives the level together with how many of the table's 200 rows it concerns.
    QVERIFY(Control<QLabel>(w, "LabelLevelKMeans")->text().contains(" of 200 rows ("));
    QVERIFY(Control<QLabel>(w, "LabelLevelFirst")->text().contains(" of 200 rows ("));

    Control<QRadioButton>(w, "RFindNoiseFirst")->click();
    QVERIFY(MemoLines(w).join('\n').contains("   Method: First"));
    const double level = w.Analysis().SelectedNoiseLevel;
    // Checked first, since the comparison and the filtration below both need a real level.
    QVERIFY(!std::isnan(level));
    // The chart has to follow the choice: the level it draws must be the one the analysis now
    // holds, because that is the one "Next" filters with.
    QCOMPARE(chart.PointsAt(13).size(), 2);
    QCOMPARE(chart.PointsAt(13).constFirst().x(), level);

    Control<QPushButton>(w, "BNext")->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::FilteredData));
    auto* grid = Control<QTableView>(w, "FilteredTab");
    QCOMPARE(grid->model()->rowCount(), w.Analysis().FilteredTable.Rows);
    // Strictly between 0 and 200: a filter that removed everything, or nothing at all, would fail
    // here.
    QVERIFY(grid->model()->rowCount() > 0 && grid->model()->rowCount() < 200);
    QVERIFY(Control<QLabel>(w, "LabelSummary")->text().startsWith("Filtered rows: "));

    Control<QToolButton>(w, "SideMenuItem3")->click();
    Control<QPushButton>(w, "BResDetails")->click();
    // The details window stays open until the end of the test so that clearing can be seen to
    // empty it as well.
    auto& details = w.FitDetails();
    QVERIFY(details.isVisible());
    const auto tables = details.findChildren<QTableView*>();
    QVERIFY(!tables.isEmpty() && tables.constFirst()->model()->rowCount() > 0);

    // Everything filled from the results must go with them: sample box, level labels, chart,
    // filtered grid and the open details window. One left filled would show figures the analysis
    // no longer has.
    Control<QAction>(w, "MenuClearRes")->trigger();
    QCOMPARE(samples->count(), 0);
    QVERIFY(Control<QLabel>(w, "LabelLevelKMeans")->isHidden());
    QVERIFY(chart.PointsAt(2).isEmpty());
    QCOMPARE(grid->model()->rowCount(), 0);
    QCOMPARE(tables.constFirst()->model()->rowCount(), 0);
  }

  // With automatic saving every selection writes one figure per sample
  // beside the input and names the pattern in the log. The run's tables and
  // figures take their names together at its end: no temporary file stays.
  void automaticSavingWritesTheFigures() {
    QTemporaryDir folder;
    // Results are written beside the input, so the fixture is copied into a folder that is removed
    // afterwards. The space in the name has to survive in every file name built from it.
    const QString input = folder.filePath("two groups.txt");
    QVERIFY(QFile::copy(TwoSamples, input));
    TMainWindow& w = OpenWithTable(input);
    QVERIFY(QuickRun(w, true));
    const QString figure = folder.filePath("two groups (Average signal).emf");
    QVERIFY(QFileInfo(figure).size() > 0);
    // The log gives one pattern with "(Sample)" in it for the whole set, however many samples
    // there are.
    QVERIFY(MemoLines(w).join('\n').contains("   Figure(s) were saved to: " + folder.filePath("two groups") +
                                             " (Sample).emf"));
    // The whole listing is compared, hidden files included, so a temporary file left behind fails
    // the test just as a missing result does.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"two groups (Average signal).emf", "two groups [Decompositions table].txt",
                          "two groups [Noise level table].txt", "two groups.txt"}));

    // The filtered table is written off the window's thread; its line follows the filtration's.
    QSignalSpy saved(&w, &TMainWindow::FilteredTableWritten);
    Control<QPushButton>(w, "BNext")->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::FilteredData));
    QVERIFY(saved.wait(60000));
    // By the time the signal arrives, the window must already count the writing as over.
    QVERIFY(!w.SavingTable());
    const QString filtered = folder.filePath("two groups [Filtered Data].txt");
    const QStringList log = MemoLines(w);
    const QStringList savedLines = log.filter("   Results table was saved to: ");
    // Exactly one such line, and it is the last in the log: the table is reported once, after the
    // filtration's own lines.
    QCOMPARE(savedLines.size(), 1);
    QVERIFY2(savedLines.constFirst().endsWith("]    Results table was saved to: " + filtered),
             qPrintable(log.join('\n')));
    QCOMPARE(log.last(), savedLines.constFirst());
    QFile file(filtered);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // One line break for each row and one for the line of column names.
    QCOMPARE(file.readAll().count('\n'), w.Analysis().FilteredTable.Rows + 1);
  }

  // The window going away at once while a worker works for it: a run still
  // parsing its columns is stopped and waited for; the filtered table being
  // written is written whole, with no part file left.
  void destroyedWhileAWorkerWorks_data() {
    QTest::addColumn<bool>("saving");
    QTest::addRow("run starting") << false;
    QTest::addRow("filtered table being written") << true;
  }
  // Both rows destroy the window without returning to the event loop after the last click, so the
  // worker is caught at work or just about to begin.
  void destroyedWhileAWorkerWorks() {
    QFETCH(bool, saving);
    QTemporaryDir folder;
    const QString input = folder.filePath("two groups.txt");
    QVERIFY(QFile::copy(TwoSamples, input));
    TMainWindow& w = OpenWithTable(input);
    int rows = -1;
    if (saving) {
      QVERIFY(QuickRun(w, true));
      Control<QPushButton>(w, "BNext")->click();
      QCOMPARE(w.WizardStep(), int(TMainWindow::FilteredData));
      // Read now, because the analysis goes away with the window.
      rows = w.Analysis().FilteredTable.Rows;
    } else {
      Control<QPushButton>(w, "BNext")->click();
      QuickSettings(w);
      Control<QPushButton>(w, "BNext")->click();
      // True within the click: the run counts as running from its start, before its columns are
      // parsed.
      QVERIFY(w.Running());
    }
    Window.reset();
    // Delivers what the workers posted before they ended. An event still aimed at the destroyed
    // window would show up here as a crash.
    QCoreApplication::sendPostedEvents();
    // A run that had barely started leaves no file to look at; for that row, getting this far
    // without a crash or a hang is the test.
    if (!saving) return;
    QFile file(folder.filePath("two groups [Filtered Data].txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count('\n'), rows + 1);
    // Part files carry ".part-" in their names and are searched for among the hidden files too.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(".part-").size(), 0);
  }

  // The figures are written while the window answers; whatever ends the
  // window or the analysis meanwhile finds them written in full first (the
  // run's tables with them), and nothing is left half-done.
  void figuresInProgressAreFinishedFirst_data() {
    QTest::addColumn<QString>("action");
    QTest::addRow("close") << "close";
    QTest::addRow("destroy") << "destroy";
    QTest::addRow("new run") << "new run";
  }
  // Three endings, one expected folder. Each has to finish the figures by itself, as the test does
  // not wait for FiguresWritten.
  void figuresInProgressAreFinishedFirst() {
    QFETCH(QString, action);
    QTemporaryDir folder;
    const QString input = folder.filePath("two groups.txt");
    QVERIFY(QFile::copy(TwoSamples, input));
    TMainWindow& w = OpenWithTable(input);
    Control<QPushButton>(w, "BNext")->click();
    QuickSettings(w);
    Control<QComboBox>(w, "ComboFilterType")->setCurrentIndex(3);  // a figure per sample
    Control<QCheckBox>(w, "SaveCheckBox")->setChecked(true);
    QSignalSpy ended(&w, &TMainWindow::RunEnded);
    QSignalSpy written(&w, &TMainWindow::FiguresWritten);
    Control<QPushButton>(w, "BNext")->click();
    QVERIFY(ended.wait(60000));
    // The run has ended but its figures are still being written. This moment is what the test
    // needs: with the figures done already, the endings below would prove nothing.
    QVERIFY(w.Session().WritingFigures());
    QVERIFY(written.isEmpty());
    const QStringList expected = {"two groups (S1).emf", "two groups (S2).emf",
                                  "two groups [Decompositions table].txt",
                                  "two groups [Noise level table].txt", "two groups.txt"};
    if (action == "close") {
      QVERIFY(w.close());
      // The signal came during close(), as no event loop was run by the test in between. The log
      // line must be there as well, so the outcome was handled in full and not just the files.
      QCOMPARE(written.count(), 1);
      QVERIFY(MemoLines(w).join('\n').contains("   Figure(s) were saved to: "));
    } else if (action == "destroy") {
      // With the window gone, the folder is what remains to be judged.
      Window.reset();
    } else {
      // Back to the configuration and on again. The new run may start once the figures of the
      // first are complete, hence one signal and a run under way at the same time.
      Control<QPushButton>(w, "BPrev")->click();
      Control<QPushButton>(w, "BNext")->click();
      QCOMPARE(written.count(), 1);
      QVERIFY(w.Running());
    }
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
  }

  // A figure that does not fit on the disk: the log and a box say so, and
  // the run's results (tables and figures) stay out, with no part file left.
  void fullDiskUnderTheFiguresIsReported() {
    QTemporaryDir folder;
    const QString diskFolder = folder.filePath("disk");
    // Declared after the folder it is placed in, so it is destroyed before that folder.
    const quillon::test::TSmallFileSystem disk(diskFolder.toStdString(), "64k");
    // Without the small disk there is no lack of space to test, so the test is skipped and does
    // not pass silently.
    if (!disk.Mounted()) QSKIP("a small file system cannot be mounted here (needs root)");
    const QString input = diskFolder + "/two groups.txt";
    QVERIFY(QFile::copy(TwoSamples, input));
    {
      // Of the 64 KiB the filler takes 32, and the input and the file system itself need a share
      // of the rest. The block closes the file, so its bytes are on the disk before the run
      // begins.
      QFile filler(diskFolder + "/filler");  // room for the tables, not for a figure
      QVERIFY(filler.open(QIODevice::WriteOnly));
      filler.write(QByteArray(32 * 1024, 'f'));
    }
    TMainWindow& w = OpenWithTable(input);
    Control<QPushButton>(w, "BNext")->click();
    QuickSettings(w);
    Control<QCheckBox>(w, "SaveCheckBox")->setChecked(true);
    QString box;
    // Prepared before the run, since the box may come up during either wait below. The text is
    // taken before the box is closed.
    WhenModal([&box](QDialog* dialog) {
      if (auto* message = qobject_cast<QMessageBox*>(dialog)) box = message->text();
      dialog->reject();
    });
    QSignalSpy ended(&w, &TMainWindow::RunEnded);
    QSignalSpy written(&w, &TMainWindow::FiguresWritten);
    Control<QPushButton>(w, "BNext")->click();
    QVERIFY(ended.wait(60000));
    // FiguresWritten is also sent when the writing failed; it marks the end, not success.
    QVERIFY(!written.isEmpty() || written.wait(60000));
    QVERIFY2(box.contains("No space left on device"), qPrintable(box));
    QVERIFY(MemoLines(w).join('\n').contains("   Error: Cannot write file " + diskFolder +
                                             "/two groups (Average signal).emf: No space left on device"));
    // The tables did fit, yet they are absent too: a run's files take their names together, so one
    // figure that fails keeps them all out.
    QCOMPARE(QDir(diskFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"filler", "two groups.txt"}));
  }

  // "Decimal symbol used in result data" chosen in the settings window
  // reaches every table: the two a run saves automatically, the filtered
  // table saved at the filtration, and all three saved by hand.
  void savedTablesTakeTheDecimalSymbol_data() {
    QTest::addColumn<int>("symbol");
    QTest::addRow("dot") << 0;
    QTest::addRow("comma") << 1;
  }
  // The symbol is chosen before the run, as the run's own tables are written at its end without
  // another chance to choose.
  void savedTablesTakeTheDecimalSymbol() {
    QFETCH(int, symbol);
    QTemporaryDir folder;
    const QString input = folder.filePath("groups.txt");
    QVERIFY(QFile::copy(TwoSamples, input));
    TMainWindow& w = OpenWithTable(input);
    // The settings window is modal, so the answer has to be prepared before the menu entry opens
    // it.
    WhenModal([&](QDialog* settings) {
      settings->findChild<QComboBox*>("CDecimSym")->setCurrentIndex(symbol);
      settings->findChild<QPushButton*>("BOk")->click();
    });
    Control<QAction>(w, "MenuPref")->trigger();
    QVERIFY(QuickRun(w, true));
    // This method gives a level for the fixture, which "Next" needs to filter.
    Control<QRadioButton>(w, "RFindNoiseFirst")->click();
    QSignalSpy saved(&w, &TMainWindow::FilteredTableWritten);
    Control<QPushButton>(w, "BNext")->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::FilteredData));
    QVERIFY(saved.wait(60000));

    QStringList files = {"groups [Noise level table].txt", "groups [Decompositions table].txt",
                         "groups [Filtered Data].txt"};
    // AskFileName takes the place of the save dialog: it returns the chosen path, and no dialog
    // opens.
    w.ResultsPage()->AskFileName = [&](QWidget*, const QString&) { return folder.filePath("filtered.txt"); };
    Control<QPushButton>(w, "BSaveTab")->click();
    auto* tabs = w.FitDetails().findChild<QTabWidget*>("TabControl");
    for (int tab : {0, 1}) {
      const QString name = QString("details %1.txt").arg(tab);
      // The function refers to name, which lives for one pass of the loop; the click that calls it
      // has to come in the same pass.
      w.FitDetails().AskFileName = [&](QWidget*, const QString&) { return folder.filePath(name); };
      tabs->setCurrentIndex(tab);
      w.FitDetails().findChild<QPushButton*>("Button3")->click();
      files << name;
    }
    files << "filtered.txt";
    // A symbol counts between two digits, as in 1.5 or 1,5, so dots in names or text do not
    // matter. Each file must hold the chosen form and none of the other; the second check finds a
    // single column that was missed.
    const QRegularExpression point(R"(\d\.\d)"), comma(R"(\d,\d)");
    for (const QString& name : files) {
      QFile file(folder.filePath(name));
      QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
      const QString text = QString::fromUtf8(file.readAll());
      QVERIFY2(text.contains(symbol == 1 ? comma : point), qPrintable(name));
      QVERIFY2(!text.contains(symbol == 1 ? point : comma), qPrintable(name + ":\n" + text.left(400)));
    }
  }

  // Every row left out for a missing value leaves nothing to fit: refused on
  // the input page, the columns that left nothing unchecked.
  void aTableWithNoRowLeftToFitIsRefused() {
    // S2 keeps its numbers. One missing value in any data column is enough to leave a row out, so
    // "NA" throughout S1 takes away all 200 rows.
    TMainWindow& w = OpenWithTable();
    Control<QCheckBox>(w, "CheckSkipMissing")->setChecked(true);
    QAbstractItemModel* grid = Control<QTableView>(w, "ExprDataGrid")->model();
    // Every cell is set through the grid's model, the way an edit by the user would reach the
    // table.
    for (int row = 0; row < grid->rowCount(); ++row) QVERIFY(grid->setData(grid->index(row, 1), "NA"));
    Control<QPushButton>(w, "BNext")->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::InputData));
    auto* box = w.findChild<QMessageBox*>("InputMessageBox");
    QVERIFY(box != nullptr);
    QCOMPARE(box->text(),
             QString("Every row has a missing value in the data columns: no row is left to fit."));
    // The log has the same sentence as the box, with "Error: " before it and without the closing
    // full stop.
    QVERIFY(MemoLines(w).last().endsWith(
        "]    Error: Every row has a missing value in the data columns: no row is left to fit"));
    auto* columns = Control<QListWidget>(w, "ColumnList");
    // The unchecked columns are what switches "Next" off: the same refusal cannot be run into
    // again without a new choice.
    for (int i = 0; i < columns->count(); ++i) QCOMPARE(columns->item(i)->checkState(), Qt::Unchecked);
    QVERIFY(!Control<QPushButton>(w, "BNext")->isEnabled());
    box->button(QMessageBox::Ok)->click();
  }

  void cancelledRunReturnsToConfiguration() {
    TMainWindow& w = OpenWithTable();
    Control<QPushButton>(w, "BNext")->click();
    LongSettings(w);
    QSignalSpy ended(&w, &TMainWindow::RunEnded);
    Control<QPushButton>(w, "BNext")->click();
    // Waits until the run is really at work, by its progress or by its label, so that the
    // cancelling does not hit a run that is still preparing.
    QTRY_VERIFY_WITH_TIMEOUT(Control<QProgressBar>(w, "ProgressBar")->value() > 0 ||
                                 Control<QLabel>(w, "GeneNameLabel")->text() == "Fitting models...",
                             20000);
    Control<QPushButton>(w, "Button2")->click();
    QVERIFY(ended.wait(60000));
    // An interrupted run ends with the same signal as a completed one; the status tells them
    // apart.
    QCOMPARE(ended.constFirst().constFirst().value<TRunStatus>(), TRunStatus::Interrupted);
    // There was no earlier run to go back to, so the user lands on the configuration and both
    // result steps are locked. With earlier results it is different, see
    // cancelledReRunKeepsTheResults.
    QCOMPARE(w.WizardStep(), int(TMainWindow::Configuration));
    QVERIFY(w.SettingsPage()->isVisible());
    QVERIFY(!Unlocked(w, TMainWindow::MixtureModel));
    QVERIFY(!Unlocked(w, TMainWindow::FilteredData));
    QVERIFY(Control<QPushButton>(w, "BNext")->isEnabled());
    QVERIFY(w.Analysis().FitResults.empty());
    const QString log = MemoLines(w).join('\n');
    QVERIFY(
        log.contains(QRegularExpression(R"(\] {3}Analysis of was interrupetd after (\d+[dhms] )+|<1s )")));

    // And it runs again.
    QuickSettings(w);
    // Emptied, so that constFirst below is the status of the second run and not the interruption
    // of the first.
    ended.clear();
    Control<QPushButton>(w, "BNext")->click();
    QVERIFY(ended.wait(60000));
    QCOMPARE(ended.constFirst().constFirst().value<TRunStatus>(), TRunStatus::Completed);
  }

  // Closing the window (or "Exit", or "Start new analysis") while workers
  // fit asks first; once confirmed the run is cancelled and its threads are
  // waited for before the analysis goes. Declined, the run goes on.
  void closingDuringARunEndsIt_data() {
    // In the row "destroy" no question is asked, so its confirm value plays no part.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("confirm");
    QTest::addRow("close") << "close" << true;
    QTest::addRow("close, declined") << "close" << false;
    QTest::addRow("exit by Ctrl+Q") << "exit" << true;
    QTest::addRow("start new analysis") << "new" << true;
    QTest::addRow("start new analysis, declined") << "new" << false;
    QTest::addRow("destroy") << "destroy" << true;
  }
  void closingDuringARunEndsIt() {
    QFETCH(QString, action);
    QFETCH(bool, confirm);
    TMainWindow& w = OpenWithTable();
    Control<QPushButton>(w, "BNext")->click();
    LongSettings(w);
    Control<QPushButton>(w, "BNext")->click();
    // The label changes when the fitting begins; from here on there are worker threads to be
    // stopped.
    QTRY_VERIFY_WITH_TIMEOUT(Control<QLabel>(w, "GeneNameLabel")->text() == "Fitting models...", 20000);
    QVERIFY(w.Running());
    QString asked;
    // Destroying asks nothing. A timer set for it would find no dialog, go on polling and answer
    // one of a later test.
    if (action != "destroy")
      WhenModal([&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // Should a different dialog come up, its object name is recorded, so the failed comparison
        // below says what it was.
        asked = box ? box->windowTitle() + ": " + box->text() : dialog->objectName();
        if (box) box->button(confirm ? QMessageBox::Yes : QMessageBox::No)->click();
      });
    // close() returns whether the window accepted: false means that the user declined and the
    // window stays.
    if (action == "close") QCOMPARE(w.close(), confirm);
    if (action == "exit") {
      // A shortcut works in the active window, and activation is a request that takes effect
      // later, so it is waited for.
      w.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&w));
      QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    }
    if (action == "new") Control<QAction>(w, "MenuNewAnalysis")->trigger();
    if (action != "destroy") {
      // The question names what would follow: "start a new analysis" for the menu entry, "exit"
      // for the other two.
      QCOMPARE(asked, QString("Quillon: An analysis is running. Cancel it and %1?")
                          .arg(action == "new" ? "start a new analysis" : "exit"));
      // Once confirmed, the run is already over when the action returns; once declined, it has not
      // been touched.
      QCOMPARE(w.Running(), !confirm);
    }
    if (action == "new" && confirm) {
      QCOMPARE(w.WizardStep(), int(TMainWindow::StartScreen));
      QVERIFY(Control<QPushButton>(w, "BNewAnalysis")->isVisible());
      QVERIFY(!Control<QWidget>(w, "ProgresPanel")->isVisible());
    }
    // In the declined rows the run is still going, so here the destruction itself has to end it.
    Window.reset();
    // The run's threads are joined: its queued updates are all posted, and
    // delivering them must find no window.
    QCoreApplication::sendPostedEvents();
  }

  // With automatic saving off, results not saved are not dropped unasked;
  // once a table is saved (and logged) nothing is asked any more.
  void unsavedResultsAreNotDroppedUnasked() {
    TMainWindow& w = OpenWithTable();
    QVERIFY(QuickRun(w));
    QVERIFY(w.ResultsUnsaved());
    QString asked;
    // "Cancel" is given as the answer, so the window has to stay open and close() returns false.
    WhenModal([&](QDialog* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      asked = box->text();
      box->button(QMessageBox::Cancel)->click();
    });
    QVERIFY(!w.close());
    QCOMPARE(asked, QString("The results of the analysis have not been saved. Save them before you exit?"));
    QVERIFY(!w.Analysis().FitResults.empty());

    QTemporaryDir folder;
    const QString file = folder.filePath("levels.txt");
    w.FitDetails().AskFileName = [&](QWidget*, const QString&) { return file; };
    // Saves one table of the fit details by hand. That is enough for the results to count as
    // saved.
    w.FitDetails().findChild<QPushButton*>("Button3")->click();
    QVERIFY(!w.ResultsUnsaved());
    QVERIFY(MemoLines(w).last().endsWith("]    Table saved: " + QDir::toNativeSeparators(file)));
    // No answer is prepared this time: if the window still asked, nobody would reply and the test
    // would hang here.
    QVERIFY(w.close());
  }

  // Every way of bringing in another table asks first about results not
  // saved: Cancel keeps table and results, Discard drops them, Save writes
  // them beside the table (as automatic saving names them) and goes on.
  void loadingOverUnsavedResultsAsks_data() {
    // Each way is tried with "Cancel". "load" and "ctrl+o" have no other row, as after any other
    // answer they would go on to a file dialog.
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("answer");
    for (const char* way : {"load", "ctrl+o", "paste", "recent", "drop"})
      QTest::addRow("%s, cancelled", way) << QString(way) << int(QMessageBox::Cancel);
    QTest::addRow("recent, discarded") << "recent" << int(QMessageBox::Discard);
    QTest::addRow("paste, discarded") << "paste" << int(QMessageBox::Discard);
    QTest::addRow("drop, saved") << "drop" << int(QMessageBox::Save);
  }
  // The question comes before the reading starts, and the results go when the new table arrives.
  // So the test looks at what "Cancel" left alone, and for the other answers at what the folder
  // holds afterwards.
  void loadingOverUnsavedResultsAsks() {
    QFETCH(QString, way);
    QFETCH(int, answer);
    QTemporaryDir folder;
    const QString input = folder.filePath("two groups.txt");
    const QString other = folder.filePath("other.txt");
    QVERIFY(QFile::copy(TwoSamples, input));
    // The same table under another name: enough to tell the dropped file from the analysed one in
    // the listings below.
    QVERIFY(QFile::copy(Fixtures + "/cli_two_groups.txt", other));
    TMainWindow& w = OpenWithTable(input);
    QVERIFY(QuickRun(w));
    QVERIFY(w.ResultsUnsaved());
    const double level = w.Analysis().SelectedNoiseLevel;
    // Set for every row, though the paste alone reads it. Two rows under a header are a table the
    // window accepts.
    QApplication::clipboard()->setText("Gene\tA\tB\ng1\t1.5\t2\ng2\t3\t4.25\n");
    QString asked;
    WhenModal([&](QDialog* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      // Should a file dialog open without the question, it is closed and asked stays empty, so the
      // comparison fails and the test does not hang.
      if (box == nullptr) return dialog->reject();
      asked = box->text();
      box->button(QMessageBox::StandardButton(answer))->click();
    });
    QSignalSpy finished(w.ImportPage(), &quillon::TImportDataFrame::LoadFinished);
    QSignalSpy figures(&w, &TMainWindow::FiguresWritten);
    if (way == "load") {
      Control<QToolButton>(w, "SideMenuItem1")->click();
      Control<QPushButton>(w, "BLoadTab")->click();
    } else if (way == "ctrl+o") {
      Control<QAction>(w, "MenuImportData")->trigger();
    } else if (way == "paste") {
      Control<QToolButton>(w, "SideMenuItem1")->click();
      Control<QPushButton>(w, "BPasteTab")->click();
    } else if (way == "recent") {
      Control<QAction>(w, "MenuRecent1")->trigger();  // the table loaded last
    } else {
      // A drop is played by hand: the window must accept the entering drag, then it gets the drop.
      // The question may come after the drop event has returned, hence the wait for it, and mime
      // has to live that long.
      QMimeData mime;
      mime.setUrls({QUrl::fromLocalFile(other)});
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&w, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&w, &drop);
      QTRY_VERIFY(!asked.isEmpty());
    }
    QCOMPARE(asked,
             QString("The results of the analysis have not been saved. Save them before you load another "
                     "table?"));
    // Nothing may have begun: no reading ended and none is under way, the level is the same, the
    // step is still unlocked and the results still count as unsaved.
    if (answer == QMessageBox::Cancel) {
      QVERIFY(finished.isEmpty() && !w.ImportPage()->Loading());
      QCOMPARE(w.Analysis().SelectedNoiseLevel, level);
      QVERIFY(w.ResultsUnsaved());
      QVERIFY(Unlocked(w, TMainWindow::MixtureModel));
      return;
    }
    // The reading runs beside the window and may be done by now, so the spy's list is looked at
    // before waiting.
    QVERIFY(!finished.isEmpty() || finished.wait(20000));
    QVERIFY(finished.constFirst().constFirst().toBool());
    QVERIFY(w.Analysis().FitResults.empty());
    QVERIFY(!w.ResultsUnsaved());
    if (answer == QMessageBox::Save) {
      // The saving includes the figures, which are written after the tables; listing the folder
      // earlier could miss them.
      QVERIFY(!figures.isEmpty() || figures.wait(30000));
      // The files carry the name of the analysed table, "two groups", although "other" is loaded
      // by now: the names are those of the analysis that made the results.
      QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
               (QStringList{"other.txt", "two groups (Average signal).emf",
                            "two groups [Decompositions table].txt", "two groups [Noise level table].txt",
                            "two groups.txt"}));
    } else {
      QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
               (QStringList{"other.txt", "two groups.txt"}));
    }
  }

  // A re-run cancelled gives the run before back: its page, chart and level
  // stay in view and can be worked on; nothing was lost by stopping.
  void cancelledReRunKeepsTheResults() {
    // A first complete run supplies the level and the chart title that have to be found unchanged
    // after the second is cancelled.
    TMainWindow& w = OpenWithTable();
    QVERIFY(QuickRun(w));
    const double level = w.Analysis().SelectedNoiseLevel;
    const QString title = w.CompPage()->Chart().Title();
    Control<QPushButton>(w, "BPrev")->click();
    // Set after going back, so that they apply to the second run alone; the fits kept from the
    // first are untouched by them.
    LongSettings(w);
    QSignalSpy ended(&w, &TMainWindow::RunEnded);
    Control<QPushButton>(w, "BNext")->click();
    QTRY_VERIFY_WITH_TIMEOUT(Control<QLabel>(w, "GeneNameLabel")->text() == "Fitting models...", 20000);
    Control<QPushButton>(w, "Button2")->click();
    QVERIFY(ended.wait(60000));
    QCOMPARE(ended.constFirst().constFirst().value<TRunStatus>(), TRunStatus::Interrupted);
    // With earlier results at hand the window returns to their page, where a cancelled first run
    // would return to the configuration.
    QCOMPARE(w.WizardStep(), int(TMainWindow::MixtureModel));
    QVERIFY(w.CompPage()->isVisible());
    QVERIFY(Unlocked(w, TMainWindow::MixtureModel));
    QCOMPARE(w.Analysis().SelectedNoiseLevel, level);
    QCOMPARE(w.CompPage()->Chart().Title(), title);
    QCOMPARE(Control<QComboBox>(w, "ChartCombo")->count(), 1);
    // Getting the results back does not make them saved, so the window will still ask before
    // dropping them.
    QVERIFY(w.ResultsUnsaved());
    QVERIFY(MemoLines(w).join('\n').contains("   Analysis of was interrupetd after "));
    // Still worked on: another method, then the filtration.
    Control<QRadioButton>(w, "RFindNoiseFirst")->setChecked(true);
    QVERIFY(Control<QPushButton>(w, "BNext")->isEnabled());
    Control<QPushButton>(w, "BNext")->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::FilteredData));
    QVERIFY(w.Analysis().FilteredTable.Rows > 0);
  }

  // A table is read away from the window's thread: meanwhile the status line
  // shows the progress and "Cancel" under the busy cursor, and nothing else
  // can start; "Cancel" leaves the table and the results as they were.
  void loadingCanBeCancelledAndKeepsWhatWasShown() {
    QTemporaryDir dir;
    const QString big = dir.filePath("big.txt");
    // About 31 bytes a line make some 9 MB, so the reading takes long enough to be seen and
    // cancelled.
    constexpr int BigRows = 300000;
    {
      QFile file(big);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QByteArray text = "Gene\tS1\tS2\tS3\tS4\n";
      for (int i = 0; i < BigRows; ++i) text += "gene" + QByteArray::number(i) + "\t1.25\t2.5\t3.75\t5.125\n";
      file.write(text);
    }
    TMainWindow& w = OpenWithTable();
    // Gives the window results that a cancelled loading must not cost.
    QVERIFY(QuickRun(w));
    QVERIFY(!w.Analysis().FitResults.empty());
    auto* cancel = Control<QPushButton>(w, "BCancelLoad");
    auto* progress = Control<QProgressBar>(w, "LoadProgressBar");
    QVERIFY(!cancel->isVisible() && !progress->isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);

    QSignalSpy finished(w.ImportPage(), &quillon::TImportDataFrame::LoadFinished);
    // The results are unsaved, so LoadTable asks first. "Discard" agrees to lose them to the new
    // table; as that table never arrives here, they must still be there below.
    WhenModal(
        [](QDialog* dialog) { qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Discard)->click(); });
    QVERIFY(w.LoadTable(big));
    // The window goes to the input page and shows the loading before the event loop runs again, so
    // these checks need no wait.
    QCOMPARE(w.WizardStep(), int(TMainWindow::InputData));
    QVERIFY(cancel->isVisible() && progress->isVisible());
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QVERIFY(!Control<QPushButton>(w, "BNext")->isEnabled());
    QVERIFY(!Control<QPushButton>(w, "BLoadTab")->isEnabled());
    QVERIFY(!Control<QAction>(w, "MenuImportData")->isEnabled());
    QVERIFY(!Control<QWidget>(w, "SideMenu")->isEnabled());
    QVERIFY(!w.LoadTable(TwoSamples));  // one reading at a time
    cancel->click();  // no event is served before it: the reading cannot have been taken yet
    // LoadFinished also comes for a cancelled reading, with false as its argument.
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.constFirst().constFirst().toBool(), false);

    // The old table, its analysis name, the results and the unlocked steps are all as before, and
    // the controls switched off for the loading are back.
    QCOMPARE(w.Analysis().ImportedTable.Rows, 200);
    QCOMPARE(Control<QLineEdit>(w, "EditProjName")->text(), QString("cli_two_groups"));
    QVERIFY(!w.Analysis().FitResults.empty());
    QVERIFY(Unlocked(w, TMainWindow::MixtureModel));
    QVERIFY(Control<QPushButton>(w, "BNext")->isEnabled());
    QVERIFY(Control<QPushButton>(w, "BLoadTab")->isEnabled());
    QVERIFY(!cancel->isVisible() && !progress->isVisible());
    // The override cursor applies to the whole program, so one left behind would show in every
    // window.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The reader saw the stop, or had just ended and its table was set aside.
    const QString last = MemoLines(w).constLast();
    QVERIFY2(last.endsWith("]    The reading of File " + big + " was stopped") ||
                 last.endsWith("]    The loading was cancelled; the table read was set aside"),
             qPrintable(last));

    // Not cancelled, the same file replaces the table and the results.
    QVERIFY(quillon::test::LoadFile(*w.ImportPage(), big));
    QCOMPARE(w.Analysis().ImportedTable.Rows, BigRows);
    QVERIFY(w.Analysis().FitResults.empty());
    QCOMPARE(Control<QLineEdit>(w, "EditProjName")->text(), QString("big"));
  }

  // No page widens the window when it first shows its results: the
  // mixture-model page's levels, shown after a run, wrap in their column.
  void theWindowKeepsItsSizeAcrossPages() {
    TMainWindow& w = OpenWithTable();
    // The size is taken once the window is really on view, as it may still change while it is
    // first laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QSize size = w.size();
    QVERIFY(QuickRun(w));
    QVERIFY(Control<QLabel>(w, "LabelLevelKMeans")->isVisible());
    for (const char* entry :
         {"SideMenuItem3", "SideMenuItem1", "SideMenuItem2", "SideMenuItem4", "SideMenuLog"}) {
      Control<QToolButton>(w, entry)->click();
      // A layout asks for a new size through posted events. Without serving them the comparison
      // would see the size from before.
      QApplication::processEvents();
      QVERIFY2(w.size() == size, entry);
    }
  }

  // An action is a list of steps parted by semicolons. In "annotation n" the number is the entry
  // of the box, where 0 means no annotation column, so entry 2 is column 1. Last row: all columns
  // are unchecked, column 1 is checked, then it becomes the annotation. It is disabled and loses
  // its check, column 0 is free but unchecked, and with no data column left "Next" goes off.
  void columnRules_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("checked");  // per column: 1 checked, 0 not, -1 disabled
    QTest::addColumn<bool>("next");
    QTest::addRow("as loaded") << "" << QList<int>{-1, 1, 1} << true;
    QTest::addRow("no annotation column") << "annotation 0" << QList<int>{0, 1, 1} << true;
    QTest::addRow("select all, no annotation") << "annotation 0;select" << QList<int>{1, 1, 1} << true;
    QTest::addRow("select all keeps the annotation") << "select" << QList<int>{-1, 1, 1} << true;
    QTest::addRow("unselect all") << "unselect" << QList<int>{-1, 0, 0} << false;
    QTest::addRow("one checked again") << "unselect;check 2" << QList<int>{-1, 0, 1} << true;
    QTest::addRow("annotation takes the only data column")
        << "unselect;check 1;annotation 2" << QList<int>{0, -1, 0} << false;
  }
  void columnRules() {
    QFETCH(QString, action);
    QFETCH(QList<int>, checked);
    QFETCH(bool, next);
    TMainWindow& w = OpenWithTable();
    auto* list = Control<QListWidget>(w, "ColumnList");
    // Empty parts are skipped, so the action "" takes no step and checks the table as loaded.
    for (const QString& step : action.split(';', Qt::SkipEmptyParts)) {
      const QStringList parts = step.split(' ');
      if (parts[0] == "annotation")
        Control<QComboBox>(w, "AnnotationColumn")->setCurrentIndex(parts[1].toInt());
      if (parts[0] == "select") Control<QPushButton>(w, "BSelAll")->click();
      if (parts[0] == "unselect") Control<QPushButton>(w, "BUnSelAll")->click();
      if (parts[0] == "check") list->item(parts[1].toInt())->setCheckState(Qt::Checked);
    }
    QCOMPARE(list->count(), checked.size());
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      // The enabled flag is looked at first: a disabled column is -1 whatever its check, and the
      // line after the comparison makes sure that it is not checked as well.
      const int state = !(item->flags() & Qt::ItemIsEnabled) ? -1 : item->checkState() == Qt::Checked ? 1 : 0;
      QCOMPARE(state, checked[i]);
      if (state == -1) QCOMPARE(item->checkState(), Qt::Unchecked);
    }
    QCOMPARE(Control<QPushButton>(w, "BNext")->isEnabled(), next);
  }

  // "Load data" leaves the start screen and loads through the open dialog,
  // which also offers every file (tables often end in .tsv).
  void loadDataFromTheMenu() {
    QTemporaryDir dir;
    // Two dots in the name: the analysis name is expected to be what stands before the first,
    // "set1".
    const QString file = dir.filePath("set1.final.tsv");
    QVERIFY(QFile::copy(TwoSamples, file));
    TMainWindow& w = Open();
    QStringList filters;
    WhenModal([&](QDialog* dialog) {
      auto* open = qobject_cast<QFileDialog*>(dialog);
      filters = open->nameFilters();
      // "fileNameEdit" is the name field inside Qt's own file dialog. The full path typed there
      // makes the dialog's current folder irrelevant.
      open->findChild<QLineEdit*>("fileNameEdit")->setText(file);
      dialog->accept();
    });
    QVERIFY(quillon::test::WaitForLoad(*w.ImportPage(),
                                       [&] { Control<QAction>(w, "MenuImportData")->trigger(); }));
    QCOMPARE(filters, QStringList({"Tables (*.txt *.tsv *.tab *.csv *.gz)", "All files (*)"}));
    QCOMPARE(w.WizardStep(), int(TMainWindow::InputData));
    QCOMPARE(Control<QLineEdit>(w, "EditProjName")->text(), QString("set1"));
    // The folder is kept with a slash at its end, ready for a file name to be added.
    QCOMPARE(QString::fromStdString(w.ImportPage()->Choices().OutputFolder),
             QFileInfo(file).absolutePath() + "/");
    QVERIFY(Control<QPushButton>(w, "BNext")->isEnabled());

    // Ctrl+O opens the dialog again, in the loaded table's folder; the log's
    // save dialog opens there too, proposing the analysis name.
    QString folder, proposed;
    WhenModal([&](QDialog* dialog) {
      folder = qobject_cast<QFileDialog*>(dialog)->directory().absolutePath();
      dialog->reject();
    });
    // Key presses reach a shortcut in the active window, so the activation is waited for here and
    // again before Ctrl+S.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(folder, QFileInfo(file).absolutePath());
    Control<QToolButton>(w, "SideMenuLog")->click();
    WhenModal([&](QDialog* dialog) {
      folder = qobject_cast<QFileDialog*>(dialog)->directory().absolutePath();
      proposed = QFileInfo(qobject_cast<QFileDialog*>(dialog)->selectedFiles().value(0)).fileName();
      dialog->reject();
    });
    // Emptied, so that the folder seen in the open dialog cannot pass for that of the save dialog.
    folder.clear();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(folder, QFileInfo(file).absolutePath());
    QCOMPARE(proposed, QString("set1 [Analysis Log].txt"));
  }

  void oneColumnTableIsItsOwnData() {
    QTemporaryDir dir;
    QFile file(dir.filePath("values.final.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Value\n1.5\n2.5\n3.5\n");
    // Closed before loading: until then the text may still sit in the file's buffer.
    file.close();
    TMainWindow& w = OpenWithTable(file.fileName());
    // With several columns the first is taken for the annotation. With a single one that would
    // leave no data, so it is checked as data and no annotation is chosen.
    QCOMPARE(Control<QComboBox>(w, "AnnotationColumn")->currentText(), QString("[no annotation column]"));
    QCOMPARE(Control<QListWidget>(w, "ColumnList")->item(0)->checkState(), Qt::Checked);
    QCOMPARE(Control<QLineEdit>(w, "EditProjName")->text(), QString("values"));
  }

  // With one column checked, type 3 is the one that remains and the box is locked; with two the
  // choice is open and starts at 0.
  void filterTypeFollowsCheckedColumns_data() {
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("filterType");
    QTest::addColumn<bool>("listEnabled");
    QTest::addRow("one") << 1 << 3 << false;
    QTest::addRow("two") << 2 << 0 << true;
  }
  void filterTypeFollowsCheckedColumns() {
    QFETCH(int, checked);
    QFETCH(int, filterType);
    QFETCH(bool, listEnabled);
    TMainWindow& w = OpenWithTable();
    auto* combo = Control<QComboBox>(w, "ComboFilterType");
    // Index 2 is the outcome of neither row, so the entry to the configuration must set the type
    // itself.
    combo->setCurrentIndex(2);  // as a settings file may have left it
    if (checked == 1) Control<QListWidget>(w, "ColumnList")->item(2)->setCheckState(Qt::Unchecked);
    Control<QPushButton>(w, "BNext")->click();
    QCOMPARE(combo->currentIndex(), filterType);
    QCOMPARE(combo->isEnabled(), listEnabled);
    // The first 30 characters are enough to tell the two descriptions apart: "data o" against "the
    // av".
    QCOMPARE(Control<QLabel>(w, "LabelFilterDesc")->text().left(30),
             QString(filterType == 3 ? "This option is based on data o" : "This option is based on the av"));
    QCOMPARE(Control<QWidget>(w, "DescBlock3")->height(), 0);

    // Back, the other count, and forward again.
    Control<QPushButton>(w, "BPrev")->click();
    // Column 2 is switched over, so a row that began with one checked column now has two and the
    // other way round; the expected type and lock are swapped too. This shows that a locked box is
    // opened again.
    Control<QListWidget>(w, "ColumnList")->item(2)->setCheckState(checked == 1 ? Qt::Checked : Qt::Unchecked);
    Control<QPushButton>(w, "BNext")->click();
    QCOMPARE(combo->currentIndex(), filterType == 3 ? 0 : 3);
    QCOMPARE(combo->isEnabled(), !listEnabled);
  }

  // A fresh page has 2 and 8, as the last two rows show. A minimum of 9 passes the maximum of 8
  // and takes it along to 9; a maximum of 1 pulls the minimum down to 1. The value 11 lies past
  // the box's range and is cut to 10, which leaves the minimum at 2.
  void componentBoundsFollowEachOther_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addRow("minimum above the maximum") << "SKcomp_min" << 9 << 9 << 9;
    QTest::addRow("maximum below the minimum") << "SKcomp_max" << 1 << 1 << 1;
    QTest::addRow("equal bounds") << "SKcomp_max" << 2 << 2 << 2;
    QTest::addRow("minimum inside") << "SKcomp_min" << 5 << 5 << 8;
    QTest::addRow("maximum past its range") << "SKcomp_max" << 11 << 2 << 10;
  }
  // Tested on the page alone, without a window. Settings() is compared as well, since that is what
  // a run would be given.
  void componentBoundsFollowEachOther() {
    QFETCH(QString, box);
    QFETCH(int, value);
    QFETCH(int, min);
    QFETCH(int, max);
    quillon::TSettingsFrame page;
    page.findChild<QSpinBox*>(box)->setValue(value);
    QCOMPARE(page.SKcomp_min->value(), min);
    QCOMPARE(page.SKcomp_max->value(), max);
    QCOMPARE(page.Settings().KMin, min);
    QCOMPARE(page.Settings().KMax, max);
  }

  void descriptionTopicsExpandOneAtATime() {
    quillon::TSettingsFrame page;
    page.show();
    // Starts with all topics closed, whatever the page shows when it is new.
    page.HideAllDescTexts();
    auto* title3 = page.findChild<QLabel*>("LabelTitle3");
    // Offscreen there is no mouse to move, so the events are sent straight to the labels. The
    // pointer enters over the picture and leaves over the title: both belong to topic 3 and must
    // act alike.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(page.findChild<QLabel*>("Image3"), &enter);
    // The height tells open from closed: zero for four topics, the full height for the third,
    // which is entry 2 of the list counted from zero.
    for (int topic = 1; topic <= 5; ++topic)
      QCOMPARE(page.findChild<QWidget*>(QString("DescBlock%1").arg(topic))->height(),
               topic == 3 ? quillon::TSettingsFrame::DescHeights[2] : 0);
    QVERIFY(title3->font().bold());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(title3, &leave);
    QVERIFY(!title3->font().bold());
    for (int topic = 1; topic <= 5; ++topic)
      QCOMPARE(page.findChild<QWidget*>(QString("DescBlock%1").arg(topic))->height(), 0);
  }

  // 100 characters are shown whole. Of 101 the first 100 remain and three dots follow, which makes
  // 103: the shortened line is the longer one.
  void statusLineShortensLongLines_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("shown");
    QTest::addRow("100 characters") << 100 << 100;
    QTest::addRow("101 characters") << 101 << 103;
  }
  void statusLineShortensLongLines() {
    QFETCH(int, length);
    QFETCH(int, shown);
    TMainWindow& w = Open();
    const QString message(length, 'x');
    w.AddLogLine(message);
    const QString status = Control<QLabel>(w, "StatusLabel")->text();
    QVERIFY(status.contains(QRegularExpression(R"(^\[\d\d:\d\d:\d\d\] x+(\.\.\.)?$)")));
    // The stamp "[hh:mm:ss] " takes 11 characters, which are not part of the message.
    QCOMPARE(status.size() - 11, shown);
    // The shortening concerns the status line alone; the log keeps the message in full, behind the
    // same stamp.
    QCOMPARE(MemoLines(w).constLast(), status.left(11) + message);
  }

  void logPageClearsCopiesAndSaves() {
    TMainWindow& w = Open();
    Control<QPushButton>(w, "BNewAnalysis")->click();
    // Removes the lines logged at the start, so that the three below are the whole log.
    Control<QPushButton>(w, "Button1")->click();  // "Clear"
    w.AddLogLine("[1] Data import");
    w.AddLogLine("   one");
    w.AddLogLine("   two");
    QCOMPARE(MemoLines(w).size(), 3);
    Control<QPushButton>(w, "ButtonCopy")->click();
    // The clipboard gets the lines with their stamps and without a line break at the end.
    QCOMPARE(QApplication::clipboard()->text(), MemoLines(w).join('\n'));

    QTemporaryDir dir;
    // Given without an ending: the saved file is expected with ".txt" added.
    const QString target = dir.filePath("saved");
    WhenModal([target](QDialog* dialog) {
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(target);
      dialog->accept();
    });
    Control<QPushButton>(w, "Button3")->click();
    QFile saved(target + ".txt");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Split at the line feed, so the carriage return stays at the end of each piece. Three ended
    // lines give four pieces, the last of them empty.
    const QList<QByteArray> lines = saved.readAll().split('\n');
    QCOMPARE(lines.size(), 4);  // three lines, each ended by CR LF
    QVERIFY(lines[0].endsWith("] [1] Data import\r"));
    QVERIFY(lines[2].endsWith("]    two\r"));
    QVERIFY(lines[3].isEmpty());
  }

  // A pasted table has no file to be named after and gets "NewAnalysis". With no text on the
  // clipboard the table before, its name and its 200 rows stay.
  void pasteReadsTheClipboard_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("logged");
    QTest::addRow("a table") << "Gene\tA\tB\ng1\t1.5\t2\ng2\t3\t4.25\n"
                             << "NewAnalysis" << 2 << "";
    QTest::addRow("no text") << ""
                             << "cli_two_groups" << 200 << "   Inappropriate data format";
  }
  void pasteReadsTheClipboard() {
    QFETCH(QString, clipboard);
    QFETCH(QString, name);
    QFETCH(int, rows);
    QFETCH(QString, logged);
    TMainWindow& w = OpenWithTable();
    // For the row without text nothing is set: init has emptied the clipboard.
    if (!clipboard.isEmpty()) QApplication::clipboard()->setText(clipboard);
    // The outcome is not checked here, since one of the two rows loads nothing; the comparisons
    // below judge both.
    quillon::test::WaitForLoad(*w.ImportPage(), [&] { Control<QPushButton>(w, "BPasteTab")->click(); });
    QCOMPARE(Control<QLineEdit>(w, "EditProjName")->text(), name);
    QCOMPARE(w.Analysis().ImportedTable.Rows, rows);
    if (!logged.isEmpty()) QVERIFY(MemoLines(w).constLast().endsWith("] " + logged));
    // A paste keeps the folder of the file loaded before it.
    QCOMPARE(QString::fromStdString(w.ImportPage()->Choices().OutputFolder),
             QFileInfo(TwoSamples).absolutePath() + "/");
  }

  // Cells show as UTF-8 when they are, else as Windows-1252, and an edit is
  // written back in the cell's own encoding.
  void gridEditsKeepTheCellEncoding() {
    TMainWindow& w = OpenWithTable(Fixtures + "/eight_bit_names.txt");
    QAbstractItemModel* model = Control<QTableView>(w, "ExprDataGrid")->model();
    // Watches the model from here on and turns any breach of Qt's model rules, such as a wrong
    // change signal, into a test failure.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Série 1"));
    QCOMPARE(model->data(model->index(0, 0)).toString(), QString("µ-actin"));
    QVERIFY(model->setData(model->index(0, 0), QString("€-actin")));
    // In Windows-1252 the euro sign is the single byte 0x80; in UTF-8 it would take three. The
    // cell read as Windows-1252 before, so the edit must be stored in that form or the column
    // would mix encodings.
    QCOMPARE(w.Analysis().ImportedTable.Data.Cell(0, 0), std::string_view("\x80-actin"));
    QCOMPARE(model->data(model->index(0, 0)).toString(), QString("€-actin"));
    // Row 99 is beyond the table: the edit has to be refused, not written somewhere.
    QVERIFY(!model->setData(model->index(99, 0), QString("outside")));
  }

  // Sample names made of digits: the automatic test reads the header as
  // data and says so; "First line holds column names" reads it as names.
  void headerChoiceOnDigitNames() {
    TMainWindow& w = OpenWithTable(Fixtures + "/digit_sample_names.txt");
    auto* check = Control<QCheckBox>(w, "CheckHeaderNames");
    auto* list = Control<QListWidget>(w, "ColumnList");
    QVERIFY(!check->isChecked());
    // 41 rows with the first line counted as data, 40 once it is read as names.
    QCOMPARE(w.Analysis().ImportedTable.Rows, 41);
    QVERIFY(MemoLines(w).join('\n').contains("   Note: The first line was read as data"));
    list->item(3)->setCheckState(Qt::Unchecked);  // a choice to keep across the reread

    // The click reads the table again on another thread, so the new rows are there after the wait
    // and not after the click.
    QVERIFY(quillon::test::WaitForLoad(*w.ImportPage(), [&] { check->click(); }));
    QCOMPARE(w.Analysis().ImportedTable.Rows, 40);
    // The names are text: the leading zero of "01005" would be lost if it passed through a number.
    QCOMPARE(list->item(1)->text(), QString("01005"));
    QCOMPARE(Control<QComboBox>(w, "AnnotationColumn")->currentText(), QString("Probe"));
    QCOMPARE(w.ImportPage()->CheckedCount(), 3);  // the generic names are gone, so the rule decides
    QCOMPARE(w.ImportPage()->Choices().Header, quillon::THeaderMode::Names);
    QCOMPARE(Control<QLineEdit>(w, "EditProjName")->text(), QString("digit_sample_names"));
    list->item(3)->setCheckState(Qt::Unchecked);

    // And back: the first line is data again.
    QVERIFY(quillon::test::WaitForLoad(*w.ImportPage(), [&] { check->click(); }));
    // Switching back gives the first line its place among the rows again, so the choice can be
    // undone without loading the file anew.
    QCOMPARE(w.Analysis().ImportedTable.Rows, 41);
    QCOMPARE(w.ImportPage()->Choices().Header, quillon::THeaderMode::Data);
  }

  // The note on digit names is a box on the page whose button reads the
  // first line as names; it goes once the line is names, and stays away
  // when the user chose data.
  void headerBoxReadsDigitNamesAsNames() {
    TMainWindow& w = OpenWithTable(Fixtures + "/digit_sample_names.txt");
    auto* box = Control<QFrame>(w, "PanelHeaderNames");
    auto* check = Control<QCheckBox>(w, "CheckHeaderNames");
    QVERIFY(box->isVisible());
    QCOMPARE(Control<QLabel>(w, "LabelHeaderNames")->text(),
             QString("The first line looks like sample names. Read it as names?"));
    QVERIFY(quillon::test::KeepScreenshot(w.grab(), "1-input-data-header-names.png"));

    // The button in the box does the same as the check box: it reads the table again, and the
    // check box follows.
    QVERIFY(quillon::test::WaitForLoad(*w.ImportPage(),
                                       [&] { Control<QPushButton>(w, "BHeaderNames")->click(); }));
    QVERIFY(check->isChecked());
    QCOMPARE(w.Analysis().ImportedTable.Rows, 40);
    QCOMPARE(Control<QListWidget>(w, "ColumnList")->item(1)->text(), QString("01005"));
    QVERIFY(!box->isVisible());

    QVERIFY(quillon::test::WaitForLoad(*w.ImportPage(), [&] { check->click(); }));
    QCOMPARE(w.Analysis().ImportedTable.Rows, 41);
    // The first line looks like names as much as before, but the user has now turned that reading
    // down, so the question is not put again.
    QVERIFY(!box->isVisible());
    // A table whose first line holds plain names shows no box.
    TMainWindow& named = OpenWithTable();
    // w, box and check belong to the window that was just replaced and must not be used from here
    // on.
    QVERIFY(!Control<QFrame>(named, "PanelHeaderNames")->isVisible());
  }

  // A cell of a data column edited into a word: "Next" stops on the table.
  void editedCellThatIsNoNumberStopsOnTheTable() {
    TMainWindow& w = OpenWithTable();
    QAbstractItemModel* model = Control<QTableView>(w, "ExprDataGrid")->model();
    // Row index 4 is row 5 of the table and column 1 is S1, a checked data column; a word in an
    // unchecked one would be no obstacle.
    QVERIFY(model->setData(model->index(4, 1), QString("high")));
    Control<QPushButton>(w, "BNext")->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::InputData));
    QVERIFY(!Unlocked(w, TMainWindow::Configuration));
    QVERIFY(MemoLines(w).join('\n').contains("   Error: Invalid data format"));
    // Correcting the cell is enough: "Next" parses the columns afresh each time, so the table need
    // not be loaded again.
    QVERIFY(model->setData(model->index(4, 1), QString("2.5")));
    Control<QPushButton>(w, "BNext")->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::Configuration));
  }

  // A table with a missing value in each data column ("NA" in row 5, an
  // empty last cell in row 7, both low rows): by default "Next" stops on the
  // table naming the first; "Skip rows with missing values" runs without both
  // rows and hands them unjudged to the filtered table, which keeps them.
  void missingValuesStopOrAreSkipped_data() {
    // One table, two choices: with the box unchecked "Next" is refused, with it checked the same
    // table runs to the end.
    QTest::addColumn<bool>("skip");
    QTest::addRow("fail") << false;
    QTest::addRow("skip") << true;
  }
  void missingValuesStopOrAreSkipped() {
    QFETCH(bool, skip);
    QTemporaryDir folder;
    QFile source(TwoSamples);
    QVERIFY(source.open(QIODevice::ReadOnly));
    // Entry 0 holds the column names, so entry 5 is data row 5.
    QList<QByteArray> lines = source.readAll().split('\n');
    QList<QByteArray> row5 = lines[5].split('\t');
    row5[1] = "NA";
    lines[5] = row5.join('\t');
    // Cuts behind the last tab, not before it: the line keeps its three cells with the last one
    // empty. Without the tab it would be a line with a cell too few, which is another error.
    lines[7].truncate(lines[7].lastIndexOf('\t') + 1);
    QFile table(folder.filePath("gaps.txt"));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write(lines.join('\n'));
    table.close();

    TMainWindow& w = OpenWithTable(table.fileName());
    auto* skipBox = Control<QCheckBox>(w, "CheckSkipMissing");
    QVERIFY(skipBox->isVisible());
    QVERIFY(!skipBox->isChecked());  // missing values stop a run unless asked otherwise
    QCOMPARE(w.ImportPage()->CheckedCount(), 2);
    skipBox->setChecked(skip);
    QSignalSpy ended(&w, &TMainWindow::RunEnded);
    Control<QPushButton>(w, "BNext")->click();
    const QString log = MemoLines(w).join('\n');
    if (!skip) {
      QCOMPARE(w.WizardStep(), int(TMainWindow::InputData));
      QVERIFY(!Unlocked(w, TMainWindow::Configuration));
      const QString where = "   Row 5, column \"S1\": missing value \"NA\"";
      QVERIFY2(log.contains(where), qPrintable(log));
      // The place is logged last, so it is what the status line is left showing.
      QVERIFY(Control<QLabel>(w, "StatusLabel")->text().endsWith(where));
      QVERIFY(w.Analysis().FitResults.empty());
      return;
    }
    QCOMPARE(w.WizardStep(), int(TMainWindow::Configuration));
    // Row 5 for S1 and row 7 for S2: a gap in either data column takes the whole row out of the
    // fitting, hence 2.
    QVERIFY2(log.contains("   Rows with missing values left out of the fitting: 2"), qPrintable(log));
    QuickSettings(w);
    Control<QPushButton>(w, "BNext")->click();
    QVERIFY(ended.wait(60000));
    QCOMPARE(ended.constFirst().constFirst().value<TRunStatus>(), TRunStatus::Completed);
    QVERIFY(!w.Analysis().FitResults.empty());
    // Counted when the columns were chosen, not again when the run parsed them.
    QCOMPARE(MemoLines(w).filter("Rows with missing values left out of the fitting").size(), 1);
    QVERIFY(Control<QPushButton>(w, "BNext")->isEnabled());
    Control<QPushButton>(w, "BNext")->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::FilteredData));
    QVERIFY(MemoLines(w).join('\n').contains("   Rows not judged for a missing value:  2 (kept)"));
    const quillon::TGridTable& filtered = w.Analysis().FilteredTable;
    QStringList kept;
    // The first column holds the row names; they show which rows came through the filter.
    for (int j = 0; j < filtered.Rows; ++j) kept << QString::fromUtf8(filtered.Data.Cell(j, 0));
    // Their low neighbours are filtered; they themselves stay.
    QVERIFY(!kept.contains("g001") && !kept.contains("g003"));
    // Both rows are low and would have been filtered had they been judged. A missing value is no
    // ground for dropping a row, so they are kept.
    QVERIFY(kept.contains("g005") && kept.contains("g007"));
  }

  // Input the window refuses gets a warning box over it that says what the
  // log says, and the wizard stays where the input can be corrected. action:
  // "load" the text as a file (none: a file that is not there), "paste" it
  // ("": the clipboard holds no text), or write it into row 5 of "S1" before
  // "Next" to the configuration ("next") or, once there, to the run ("run").
  // In box, %1 is the file's path.
  void refusedInputShowsAMessageBox_data() {
    // box is the exact text shown to the user, logged the matching log line without its stamp.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("logged");
    QTest::addRow("unreadable file") << "load" << QByteArray()
                                     << "Cannot read file %1: No such file or directory."
                                     << "   Error: Cannot read file %1: No such file or directory";
    QTest::addRow("file read in part")
        << "load" << QByteArray("Gene\tS1\tS2\ng1\t1\t2\ng2\t3\ng3\t5\t6\n")
        << "The file %1 was read only in part: line 3 has 2 cell(s) where the "
           "table has 3 column(s). Its columns cannot be analysed: correct the "
           "table and load it again."
        << "   Line 3 has 2 cell(s) where the table has 3 column(s)";
    // A single line of cells: the text has tabs but no second line, so it holds no table.
    QTest::addRow("pasted text that is no table") << "paste" << QByteArray("Gene\tS1\tS2\n")
                                                  << "Inappropriate data format: the pasted text holds no "
                                                     "table. A table needs at least two lines of cells "
                                                     "separated by tabs."
                                                  << "   Inappropriate data format";
    QTest::addRow("nothing to paste")
        << "paste" << QByteArray() << "Inappropriate data format: the clipboard holds no text to paste."
        << "   Inappropriate data format";
    // The log gives the bare place and reason; the box puts the general error before it and what
    // to do about it after it.
    QTest::addRow("a cell that is no number")
        << "next" << QByteArray("high")
        << "Invalid data format.\nRow 5, column \"S1\": \"high\" is not a number.\n\nCorrect the cell in the "
           "table, or leave its column out of the data columns."
        << "   Row 5, column \"S1\": \"high\" is not a number";
    QTest::addRow("a missing value, not skipped")
        << "next" << QByteArray("NA")
        << "Invalid data format.\nRow 5, column \"S1\": missing value \"NA\".\n\nCheck \"Skip rows with "
           "missing "
           "values\" to leave the rows with missing values out of the fitting, or fill in the cell."
        << "   Row 5, column \"S1\": missing value \"NA\"";
    QTest::addRow("a cell edited before the run") << "run" << QByteArray("1.2.3")
                                                  << "Invalid data format.\nRow 5, column \"S1\": \"1.2.3\" "
                                                     "is not a number.\n\nCorrect the cell in the "
                                                     "table, or leave its column out of the data columns."
                                                  << "   Row 5, column \"S1\": \"1.2.3\" is not a number";
  }
  // The box does not stop the program, so the test goes on while it is open and inspects it like
  // any other widget.
  void refusedInputShowsAMessageBox() {
    QFETCH(QString, action);
    QFETCH(QByteArray, input);
    QFETCH(QString, box);
    QFETCH(QString, logged);
    QTemporaryDir folder;
    const QString file = folder.filePath("table.txt");
    TMainWindow& w = OpenWithTable();
    QVERIFY(w.findChild<QMessageBox*>() == nullptr);  // a table read whole is no cause for one
    QAbstractItemModel* grid = Control<QTableView>(w, "ExprDataGrid")->model();
    if (action == "load") {
      // A null array means that no file is written, so that the loading meets a path where nothing
      // exists. An empty but non-null one would be a file without content.
      if (!input.isNull()) {
        QFile table(file);
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write(input);
      }
      QVERIFY(!quillon::test::LoadFile(*w.ImportPage(), file));
    } else if (action == "paste") {
      if (!input.isEmpty()) QApplication::clipboard()->setText(QString::fromUtf8(input));
      quillon::test::WaitForLoad(*w.ImportPage(), [&] { Control<QPushButton>(w, "BPasteTab")->click(); });
    } else {
      if (action == "run") {
        Control<QPushButton>(w, "BNext")->click();
        QCOMPARE(w.WizardStep(), int(TMainWindow::Configuration));
        QuickSettings(w);
      }
      // The edit is made after the configuration was reached in the "run" rows, so the columns
      // were fine at the first "Next" and it is the run that finds the bad cell.
      QVERIFY(grid->setData(grid->index(4, 1), QString::fromUtf8(input)));
      // A run parses its columns on its own thread and ends at once when they do not parse.
      QSignalSpy ended(&w, &TMainWindow::RunEnded);
      Control<QPushButton>(w, "BNext")->click();
      // Refused at the first "Next", the input is reported within the click. Refused by a run, it
      // is known once the worker has parsed the columns, so RunEnded is waited for, with the
      // status of a run that did not start.
      if (action == "run") {
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.constFirst().constFirst().value<TRunStatus>(), TRunStatus::NotStarted);
        QVERIFY(!w.Running());
      }
      // Both ways lead back to the table, where the cell can be corrected, and the configuration
      // is locked until "Next" accepts the columns again.
      QCOMPARE(w.WizardStep(), int(TMainWindow::InputData));
      QVERIFY(!Unlocked(w, TMainWindow::Configuration));
    }
    const QString path = QDir::toNativeSeparators(file);
    // The path is known just now, as the folder is new for each row; it is put in with the
    // system's own separators, as the messages show it.
    box.replace("%1", path);
    logged.replace("%1", path);
    const QStringList log = MemoLines(w);
    // The text holds dots, quotes and brackets, which have meaning in a pattern, so it is escaped.
    // Bound to the end of the stamp and the end of the line, it cannot match as part of a longer
    // message.
    QVERIFY2(!log.filter(QRegularExpression("\\] " + QRegularExpression::escape(logged) + "$")).isEmpty(),
             qPrintable(log.join('\n')));
    // Once, and a run that never started logs no start.
    QCOMPARE(log.filter(QRegularExpression("\\] " + QRegularExpression::escape(logged) + "$")).size(), 1);
    QVERIFY2(log.filter("[2] Model fitting").isEmpty(), qPrintable(log.join('\n')));

    const QList<QMessageBox*> boxes = w.findChildren<QMessageBox*>();
    // One refusal gives one box, even when the run found it after the configuration had let the
    // table pass.
    QCOMPARE(boxes.size(), 1);
    QMessageBox* shown = boxes.constFirst();
    QCOMPARE(shown->objectName(), QString("InputMessageBox"));
    QCOMPARE(shown->text(), box);
    QCOMPARE(shown->icon(), QMessageBox::Warning);
    QCOMPARE(shown->windowTitle(), QString("Quillon"));
    // Not for the other rows: an empty clipboard leaves the table loaded before in use, and a bad
    // cell leaves its columns checked for another try.
    if (action == "load" || (action == "paste" && !input.isEmpty())) {
      // Refused input leaves nothing to analyse: no column can be checked
      // (a table read in part stays in view) and "Next" stays off.
      QVERIFY(!Control<QPushButton>(w, "BNext")->isEnabled());
      auto* columns = Control<QListWidget>(w, "ColumnList");
      for (int i = 0; i < columns->count(); ++i) {
        QCOMPARE(columns->item(i)->checkState(), Qt::Unchecked);
        QVERIFY(!(columns->item(i)->flags() & Qt::ItemIsEnabled));
      }
      // "Select all" must not get round the refusal by checking the disabled columns.
      Control<QPushButton>(w, "BSelAll")->click();
      QVERIFY(!Control<QPushButton>(w, "BNext")->isEnabled());
    }
    QCOMPARE(shown->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    // Over the window, which it holds until "OK", but without holding up the program.
    QVERIFY(shown->isVisible());
    // Modal for its window and opened without waiting for the answer: the code that showed it has
    // long returned, which is why this test could read the log first.
    QCOMPARE(shown->windowModality(), Qt::WindowModal);
    QVERIFY(QApplication::activeModalWidget() == shown);
    shown->button(QMessageBox::Ok)->click();
    // The box is deleted after it closes, through the event loop, so its disappearance is waited
    // for.
    QTRY_VERIFY(w.findChildren<QMessageBox*>().isEmpty());
  }

  // An invalid size means that the window keeps the one it opens with. Language 1 is Polish, 0
  // English.
  void screenshotsOfEveryPage_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("language");
    QTest::addRow("default") << QSize() << 0;
    QTest::addRow("1280x720") << QSize(1280, 720) << 0;
    QTest::addRow("polish") << QSize() << 1;
  }
  void screenshotsOfEveryPage() {
    QUILLON_SCREENSHOTS_ONLY();
    QFETCH(QSize, size);
    QFETCH(int, language);
    // Set before the window is created, so that it is built with its texts in that language.
    quillon::ApplyLanguage(language);
    // The language belongs to the whole program. The guard puts English back even when a failed
    // check leaves the function early.
    const auto english = qScopeGuard([] { quillon::ApplyLanguage(0); });
    TMainWindow& w = Open();
    if (size.isValid()) w.resize(size);
    const QString suffix =
        (size.isValid() ? QString("-%1x%2").arg(size.width()).arg(size.height()) : "-default") +
        (language == 1 ? "-pl" : "");
    // Serves pending layout and paint events first, or the picture could show the page half
    // arranged. A failed save is recorded as a failure but returns from this function alone, so
    // the remaining pictures are still taken.
    auto shot = [&](const QString& name) {
      QApplication::processEvents();
      QVERIFY(w.grab().save(quillon::test::ScreenshotPath(name + suffix + ".png")));
    };
    shot("0-start");
    Control<QPushButton>(w, "BNewAnalysis")->click();
    QVERIFY(quillon::test::LoadFile(*w.ImportPage(), QString(QUILLON_EXAMPLES) + "/ALL_8samples_head.txt"));
    shot("1-input-data");
    // A refused cell: the box over the window, drawn where it stands.
    QAbstractItemModel* grid = Control<QTableView>(w, "ExprDataGrid")->model();
    // Kept to be put back: the run for the later pictures needs the cell to be a number again.
    const QString cell = grid->data(grid->index(4, 1)).toString();
    QVERIFY(grid->setData(grid->index(4, 1), QString("high")));
    Control<QPushButton>(w, "BNext")->click();
    auto* refusal = w.findChild<QMessageBox*>("InputMessageBox");
    QVERIFY(refusal != nullptr);
    QApplication::processEvents();
    QImage screen = w.grab().toImage();
    // The box is a window of its own and is not part of what grab() returns for the main one. It
    // is drawn in afterwards, at its place on the screen turned into the main window's
    // coordinates.
    QPainter(&screen).drawPixmap(w.mapFromGlobal(refusal->mapToGlobal(QPoint(0, 0))), refusal->grab());
    QVERIFY(screen.save(quillon::test::ScreenshotPath("1-input-data-refused" + suffix + ".png")));
    refusal->button(QMessageBox::Ok)->click();
    QVERIFY(grid->setData(grid->index(4, 1), cell));
    Control<QPushButton>(w, "BNext")->click();
    shot("2-configuration");
    QEvent enter(QEvent::Enter);
    // Opens a topic's description as a pointer over its picture would, and the leave event below
    // closes it before the next picture.
    QApplication::sendEvent(w.findChild<QLabel*>("Image2"), &enter);
    shot("2-configuration-description");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.findChild<QLabel*>("Image2"), &leave);
    // A long run, so that there is progress to photograph; it is cancelled straight after.
    LongSettings(w);
    QSignalSpy ended(&w, &TMainWindow::RunEnded);
    Control<QPushButton>(w, "BNext")->click();
    QTRY_VERIFY_WITH_TIMEOUT(Control<QProgressBar>(w, "ProgressBar")->value() > 0, 20000);
    shot("3-progress");
    Control<QPushButton>(w, "Button2")->click();
    QVERIFY(ended.wait(60000));
    QuickSettings(w);
    // The interruption of the first run is taken off the list. The wait below is for the end of
    // the second, whose results fill the pictures that follow.
    ended.clear();
    Control<QPushButton>(w, "BNext")->click();
    QVERIFY(ended.wait(60000));
    shot("3-mixture-model");
    // The question before unsaved results go, and the open dialog.
    for (const char* name : {"3-confirm-new-analysis", "1-open-dialog"}) {
      // Prepared anew for each of the two dialogs. The question is answered with "Cancel", so the
      // results stay for the pictures that come after it.
      WhenModal([&, name](QDialog* dialog) {
        QVERIFY(dialog->grab().save(quillon::test::ScreenshotPath(name + suffix + ".png")));
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
          box->button(QMessageBox::Cancel)->click();
        else
          dialog->reject();
      });
      if (QString(name).startsWith("3"))
        Control<QAction>(w, "MenuNewAnalysis")->trigger();
      else
        w.ImportPage()->OpenLoadDialog();  // "Load" would ask about the results first
    }
    Control<QPushButton>(w, "BResDetails")->click();
    QApplication::processEvents();
    QVERIFY(w.FitDetails().grab().save(quillon::test::ScreenshotPath("3-fit-details" + suffix + ".png")));
    w.FitDetails().close();
    // Without a noise level "Next" is off and there is no filtered page to show; the picture is
    // then left out and the test goes on.
    if (Control<QPushButton>(w, "BNext")->isEnabled()) {
      Control<QPushButton>(w, "BNext")->click();
      shot("4-filtered-data");
    }
    Control<QToolButton>(w, "SideMenuLog")->click();
    shot("6-analysis-log");
    // The loading of a table: the progress and "Cancel" in the status line.
    Control<QToolButton>(w, "SideMenuItem1")->click();
    QSignalSpy loaded(w.ImportPage(), &quillon::TImportDataFrame::LoadFinished);
    // ImportFile starts the reading and returns, so the picture after it can catch the progress;
    // LoadFile would wait until it is over.
    QVERIFY(w.ImportPage()->ImportFile(QString(QUILLON_EXAMPLES) + "/ALL_8samples_head.txt"));
    shot("1-input-data-loading");
    // A small table may be read before the picture is taken.
    QVERIFY(!loaded.isEmpty() || loaded.wait(20000));
    // The other windows, as they look over the main window.
    auto window = [&](QWidget* other, const QString& name) {
      // Shown, drawn and hidden one after the other, so that no window is left open beside the
      // next. The pictures are of the window alone, without the main window behind it.
      other->show();
      QApplication::processEvents();
      QVERIFY(other->grab().save(quillon::test::ScreenshotPath(name + suffix + ".png")));
      other->hide();
    };
    window(w.Preferences().AboutWindow(), "window-about");
    window(w.Preferences().WelcomeWindow(), "window-welcome");
    window(w.Preferences().SettingsWindow(), "window-settings");
    window(w.NetWindows().UpdatesWindow(), "window-updates");
    window(w.NetWindows().FeedbackWindow(), "window-feedback");
  }
};

QTEST_MAIN(WindowMainTest)
#include "WindowMainTest.moc"
