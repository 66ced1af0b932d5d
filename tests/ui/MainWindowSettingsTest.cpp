// The main window with a settings file: first run, keeping the user's
// choices between starts, the stored page controls and language, and the
// main window drawn in every look.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "Appearance.h"
#include "DesktopSettings.h"
#include "FrameImportData.h"
#include "FrameSettings.h"
#include "LocalHttpServer.h"
#include "NetWindowTesting.h"
#include "Screenshots.h"
#include "TableLoading.h"
#include "WindowFeedback.h"
#include "WindowMain.h"
#include "WindowUpdates.h"
#include "settings/SettingsFile.h"

using namespace quillon;

namespace {

// Runs act on the next modal window that opens (the welcome or settings
// window shown by exec) and counts the windows it met.
class TModalDriver {
 public:
  explicit TModalDriver(std::function<void(QWidget*)> act) : Act(std::move(act)) {
    Timer.setInterval(20);
    QObject::connect(&Timer, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        Met << modal->objectName();
        Act(modal);
      }
    });
    Timer.start();
  }
  QStringList Met;

 private:
  std::function<void(QWidget*)> Act;
  QTimer Timer;
};

void ClickButton(QWidget* window, const char* name) {
  QTest::mouseClick(window->findChild<QPushButton*>(name), Qt::LeftButton);
}

std::string FilePath(const QTemporaryDir& folder) { return SettingsFilePath(folder.path().toStdString()); }

// What a stored control shows: a list's item, a spin box's value, a button's check.
int Shown(const QWidget* window, const char* name) {
  const QObject* control = window->findChild<QObject*>(name);
  if (auto* list = qobject_cast<const QComboBox*>(control)) return list->currentIndex();
  if (auto* spin = qobject_cast<const QSpinBox*>(control)) return spin->value();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->isChecked();
  qFatal("no stored control %s", name);
}

}  // namespace

class MainWindowSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { qApp->setStyleSheet({}); }

  void FirstRunShowsTheWelcomeOnceAndWritesACompleteFile() {
    QTemporaryDir folder;
    TModalDriver driver([](QWidget* modal) { ClickButton(modal, "BOk"); });
    {
      TMainWindow window(nullptr, folder.path());
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      QCOMPARE(driver.Met, QStringList{"WelcomeWindow"});
    }
    const TSettingsLoad load = LoadSettings(FilePath(folder), {});
    QVERIFY(load.FileExists);
    QVERIFY(load.ReadToEnd);
    QCOMPARE(load.Values, DefaultStoredSettings(std::max(1, QThread::idealThreadCount())));
    {
      TMainWindow again(nullptr, folder.path());
      again.show();
      QVERIFY(QTest::qWaitForWindowExposed(&again));
    }
    QCOMPARE(driver.Met, QStringList{"WelcomeWindow"});
  }

  void ChoicesOfTheSettingsWindowAreKeptForTheNextStart() {
    QTemporaryDir folder;
    TRecordingLog log;
    QVERIFY(SaveSettings(FilePath(folder), DefaultStoredSettings(1), log));  // not a first run
    {
      TMainWindow window(nullptr, folder.path());
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      TModalDriver driver([](QWidget* modal) {
        modal->findChild<QComboBox*>("ComboStyle")->setCurrentIndex(1);
        modal->findChild<QSpinBox*>("MaxCPUNr")->setValue(1);
        modal->findChild<QComboBox*>("CDecimSym")->setCurrentIndex(1);
        modal->findChild<QLineEdit*>("ERandomSeed")->setText("18446744073709551615");
        ClickButton(modal, "BOk");
      });
      window.findChild<QAction*>("MenuPref")->trigger();
      QCOMPARE(driver.Met, QStringList{"SettingsWindow"});
      QCOMPARE(window.WorkerCount, 1);
      // The next table saved or copied takes the comma.
      QCOMPARE(window.Analysis().DecimSym, TDecimalSymbol::Comma);
      window.findChild<QSpinBox*>("SInnitialCond")->setValue(3);
    }
    const TStoredSettings saved = LoadSettings(FilePath(folder), {}).Values;
    QCOMPARE(saved.Style, 1);
    QCOMPARE(saved.WorkerCount, 1);
    QCOMPARE(saved.DecimSym, 1);
    QCOMPARE(saved.InitialConditions, 3);
    QCOMPARE(saved.Seed, std::optional<std::uint64_t>(18446744073709551615ull));

    qApp->setStyleSheet({});
    TMainWindow again(nullptr, folder.path());
    QCOMPARE(again.findChild<QSpinBox*>("SInnitialCond")->value(), 3);
    QCOMPARE(again.WorkerCount, 1);
    QCOMPARE(again.Analysis().DecimSym, TDecimalSymbol::Comma);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(AppliedIconStyle(&again), 1);
    QCOMPARE(again.findChild<QToolButton*>("SideMenuItem1")->icon().cacheKey(), MenuIcon(0).cacheKey());
  }

  // A settings file that cannot be read whole is not lost when the program
  // writes its own at the end: it is kept once, beside it, and the log says so.
  void AMalformedSettingsFileIsKeptBesideTheNewOne() {
    QTemporaryDir folder;
    const QString path = QString::fromStdString(FilePath(folder));
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("<Program><Interface><Style Value=\"1\"/>");  // cut short
    }
    QStringList log;
    {
      TMainWindow window(nullptr, folder.path());
      connect(&window, &TMainWindow::LogLineAdded, &window, [&](const QString& line) { log << line; });
    }
    QVERIFY2(log.join('\n').contains("] Malformed settings file kept as: " + path + ".bad"),
             qPrintable(log.join('\n')));
    QFile kept(path + ".bad");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("<Program><Interface><Style Value=\"1\"/>"));
    QVERIFY(LoadSettings(FilePath(folder), {}).ReadToEnd);
    // The file written is well-formed: the next end keeps nothing more.
    log.clear();
    { TMainWindow again(nullptr, folder.path()); }
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);
  }

  // Loaded tables are listed under File, newest first, and kept for the next start.
  void RecentTablesAreKeptBetweenStarts() {
    QTemporaryDir folder;
    TRecordingLog log;
    QVERIFY(SaveSettings(FilePath(folder), DefaultStoredSettings(1), log));
    const QString first = QUILLON_FIXTURES "/cli_two_groups.txt",
                  second = QUILLON_FIXTURES "/five_groups.txt";
    {
      TMainWindow window(nullptr, folder.path());
      QVERIFY(!window.findChild<QMenu*>("MenuRecent")->isEnabled());
      for (const QString& file : {first, second, first})
        QVERIFY(quillon::test::WaitForLoad(*window.ImportPage(), [&] { QVERIFY(window.LoadTable(file)); }));
    }
    QCOMPARE(LoadSettings(FilePath(folder), {}).Values.RecentTables,
             (std::vector<std::string>{QFileInfo(first).absoluteFilePath().toStdString(),
                                       QFileInfo(second).absoluteFilePath().toStdString()}));
    TMainWindow again(nullptr, folder.path());
    auto* menu = again.findChild<QMenu*>("MenuRecent");
    QVERIFY(menu->isEnabled());
    QCOMPARE(menu->actions().size(), 2);
    QVERIFY(quillon::test::WaitForLoad(*again.ImportPage(),
                                       [&] { again.findChild<QAction*>("MenuRecent2")->trigger(); }));
    QCOMPARE(again.WizardStep(), int(TMainWindow::InputData));
    QCOMPARE(again.ImportPage()->AnalysisName(), QString("five_groups"));
  }

  // Every control the file keeps, set to a value other than its default, is
  // shown by its page after a start and written back unchanged at the end.
  void EveryStoredControlTravelsThroughTheFile() {
    TStoredSettings stored = DefaultStoredSettings(3);
    stored.Style = 2;
    stored.DecimSym = 1;
    stored.FilterType = 2;
    stored.InitialConditions = 37;
    stored.KMin = 3;
    stored.KMax = 6;
    stored.PrecisionItem = 6;
    stored.Iterations = 1234;
    stored.ZeroComp = true;
    stored.AutoSave = true;
    stored.NoiseMethodCode = NoiseCodeManual;
    stored.FilterTestCode = FilterTestTTest;
    stored.SigLevelItem = 3;
    stored.MultiTest = true;
    stored.InterMarkAll = true;
    stored.FigureStyle = 1;
    stored.Seed = 4242;
    const struct {
      const char* Name;
      int Value;
    } controls[] = {
        {"ComboFilterType", 2},  {"SInnitialCond", 37},   {"SKcomp_min", 3},    {"SKcomp_max", 6},
        {"CEMprecision", 6},     {"SIterations", 1234},   {"CZeroComp", 1},     {"SaveCheckBox", 1},
        {"RFindNoiseManual", 1}, {"RFindNoiseKMeans", 0}, {"RFilterTtest", 1},  {"RFilterSimple", 0},
        {"SigLevel", 3},         {"CMultiTest", 1},       {"CInterMarkAll", 1}, {"ComboFigureStyle", 1}};
    QTemporaryDir folder;
    TRecordingLog log;
    QVERIFY(SaveSettings(FilePath(folder), stored, log));
    {
      const TMainWindow defaults;
      TMainWindow window(nullptr, folder.path());
      for (const auto& control : controls) {
        QVERIFY2(Shown(&defaults, control.Name) != control.Value, control.Name);
        QVERIFY2(Shown(&window, control.Name) == control.Value, control.Name);
      }
      QCOMPARE(window.WorkerCount, 3);
    }
    const TSettingsLoad load = LoadSettings(FilePath(folder), {});
    QVERIFY(load.ReadToEnd);
    QCOMPARE(load.Values, stored);
  }

  void StoredPolishSwitchesTheWindowsTexts() {
    QTemporaryDir folder;
    TStoredSettings polish = DefaultStoredSettings(1);
    polish.Language = 1;
    TRecordingLog log;
    QVERIFY(SaveSettings(FilePath(folder), polish, log));
    TMainWindow window(nullptr, folder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.findChild<QPushButton*>("BNext")->text(), QString("Następny  >>"));
    QCOMPARE(window.findChild<QPushButton*>("BPrev")->text(), QString("<<  Poprzedni"));
    ApplyLanguage(0);
    QCOMPARE(window.findChild<QPushButton*>("BNext")->text(), QString("Next  >>"));
  }

  // Pipes in place of the settings file and quillon.conf: the window starts
  // without waiting on them (a guard opens both pipes after 20 s, which ends
  // such a wait, so the test fails rather than hangs), and they stay pipes.
  void PipesInPlaceOfTheSettingsFilesAreNotWaitedOn() {
    QTemporaryDir folder;
    const QStringList pipes{QString::fromStdString(FilePath(folder)), folder.filePath("quillon.conf")};
    for (const QString& pipe : pipes) QCOMPARE(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    std::atomic<bool> started{false}, released{false};
    std::thread guard([&] {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!started) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (std::chrono::steady_clock::now() < limit) continue;
        released = true;
        for (const QString& pipe : pipes) {
          const int both = ::open(pipe.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
          if (both >= 0) ::close(both);
        }
      }
    });
    {
      TModalDriver welcome([](QWidget* modal) { modal->close(); });
      TMainWindow window(nullptr, folder.path());
      window.show();
      started = true;
      guard.join();
      QVERIFY(!released);
      QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    for (const QString& pipe : pipes) QVERIFY(std::filesystem::is_fifo(pipe.toStdString()));
  }

  // The help menu reaches the service named in quillon.conf beside the
  // settings file, and the reply lands in the analysis log.
  void HelpMenuOpensTheNetworkWindows() {
    test::TLocalHttpServer server(200, "2.3|new chart|F|U");
    test::TConfigFile config("UpdateServiceUrl=" + server.Url() + "\n");
    QStringList log;  // outlives the window, which logs as it closes
    TMainWindow window(nullptr, config.FolderText());
    connect(&window, &TMainWindow::LogLineAdded, &window, [&](const QString& line) { log << line; });
    TModalDriver welcome([](QWidget* modal) { modal->close(); });  // a first run greets
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.findChild<QAction*>("MenuUpdates")->trigger();
    auto* updates = window.findChild<TUpdatesWindow*>("UpdatesWindow");
    QVERIFY(updates && updates->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(log.join('\n').contains("2.3"), 15000);
    test::TakeMessage();

    window.findChild<QAction*>("MenuFeedback")->trigger();
    auto* feedback = window.findChild<TFeedbackWindow*>();
    QVERIFY(feedback && feedback->isVisible());
  }

  void MainWindowDrawnInEveryLook() {
    // Pictures for a person to look at.
    QUILLON_SCREENSHOTS_ONLY();
    TMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.BNewAnalysisClick();
    window.findChild<QAbstractButton*>("CZeroComp")->setChecked(true);
    for (int style = 0; style < StyleCount; ++style) {
      ApplyInterface(&window, style);
      QApplication::processEvents();
      const QString name = QString("main-window-%1-%2.png").arg(style).arg(StyleNames()[style].remove(' '));
      QVERIFY(window.grab().save(test::ScreenshotPath(name)));
      QWidget* page = window.SettingsPage();
      page->resize(640, 470);
      QVERIFY(page->grab().save(test::ScreenshotPath("configuration-page-" + name)));
    }
    ApplyInterface(&window, 0);
  }
};

QTEST_MAIN(MainWindowSettingsTest)
#include "MainWindowSettingsTest.moc"
