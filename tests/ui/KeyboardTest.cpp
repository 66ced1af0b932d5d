// The main window and its small windows driven by the keyboard alone, as a
// user without a mouse drives them; and the ways a table arrives besides the
// open dialog (a dropped file, the command line, the clipboard).
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include "Appearance.h"
#include "DesktopCommandLine.h"
#include "DesktopSettings.h"
#include "FrameImportData.h"
#include "LocalHttpServer.h"
#include "NetWindows.h"
#include "TableLoading.h"
#include "WindowAbout.h"
#include "WindowFeedback.h"
#include "WindowFitDetails.h"
#include "WindowMain.h"
#include "WindowUpdates.h"
#include "WindowWelcome.h"
#include "settings/SettingsFile.h"

using namespace quillon;

namespace {

const QString TwoSamples = QString(QUILLON_FIXTURES) + "/cli_two_groups.txt";  // Gene, S1, S2; 200 rows

// A main window of its own settings folder (not a first run, so no welcome)
// with the stored language, active and ready for keys.
class TKeyWindow {
 public:
  explicit TKeyWindow(int language = 0, const QByteArray& config = {}) {
    TStoredSettings stored = DefaultStoredSettings(2);
    stored.Language = language;
    TRecordingLog log;
    SaveSettings(SettingsFilePath(Folder.path().toStdString()), stored, log);
    if (!config.isEmpty()) {
      QFile conf(Folder.filePath("quillon.conf"));
      if (conf.open(QIODevice::WriteOnly)) conf.write(config);
    }
    Window = std::make_unique<TMainWindow>(nullptr, Folder.path());
    Window->WorkerCount = 2;
    Window->show();
    Activate(Window.get());
  }
  ~TKeyWindow() {
    Window.reset();
    ApplyLanguage(0);
  }
  TMainWindow& operator*() { return *Window; }
  TMainWindow* operator->() { return Window.get(); }

  static bool Activate(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
  }
  template <typename T>
  T* Control(const char* name) {
    T* control = Window->findChild<T*>(name);
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }
  // Tab from the focused control; the name of the one that has it then.
  static QString Tab() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The edit inside a spin box stands for the spin box.
    const QWidget* focus = QApplication::focusWidget();
    while (focus != nullptr && focus->objectName().startsWith("qt_")) focus = focus->parentWidget();
    return focus ? focus->objectName() : QString();
  }

 private:
  QTemporaryDir Folder;
  std::unique_ptr<TMainWindow> Window;
};

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
  void init() { QApplication::clipboard()->clear(); }

  // Alt and a menu's key opens it, in each language; Escape closes it again.
  void menuKeysOpenTheirMenus_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("menu");
    QTest::addRow("Alt+F") << 0 << int(Qt::Key_F) << "MenuFile";
    QTest::addRow("Alt+A") << 0 << int(Qt::Key_A) << "MenuAnalysis";
    QTest::addRow("Alt+H") << 0 << int(Qt::Key_H) << "MenuHelp";
    QTest::addRow("Polish Alt+P") << 1 << int(Qt::Key_P) << "MenuFile";
    QTest::addRow("Polish Alt+A") << 1 << int(Qt::Key_A) << "MenuAnalysis";
    QTest::addRow("Polish Alt+C") << 1 << int(Qt::Key_C) << "MenuHelp";
  }
  void menuKeysOpenTheirMenus() {
    QFETCH(int, language);
    QFETCH(int, key);
    QFETCH(QString, menu);
    TKeyWindow w(language);
    auto* opened = w.Control<QMenu>(menu.toLatin1().constData());
    QTest::keyClick(&*w, Qt::Key(key), Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(opened->isVisible(), 5000);
    QTest::keyClick(opened, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!opened->isVisible(), 5000);
  }

  // Return presses "Next  >>" from the fields of each page (a field that
  // takes no Return hands it on) until the filtered table, where "Next" is
  // done; the run between is one of few fits.
  void returnWalksTheWizard() {
    TKeyWindow w;
    w.Control<QPushButton>("BNewAnalysis")->click();
    QVERIFY(test::LoadFile(*w->ImportPage(), TwoSamples));
    w.Control<QLineEdit>("EditProjName")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(w->WizardStep(), int(TMainWindow::Configuration));
    w.Control<QSpinBox>("SInnitialCond")->setValue(1);
    w.Control<QSpinBox>("SKcomp_min")->setValue(1);
    w.Control<QSpinBox>("SKcomp_max")->setValue(3);
    w.Control<QSpinBox>("SIterations")->setFocus();
    QSignalSpy ended(&*w, &TMainWindow::RunEnded);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(w->WizardStep(), int(TMainWindow::MixtureModel));
    QVERIFY(ended.wait(60000));
    QTRY_VERIFY_WITH_TIMEOUT(w.Control<QPushButton>("BNext")->isEnabled(), 5000);
    w.Control<QWidget>("RFindNoiseKMeans")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(w->WizardStep(), int(TMainWindow::FilteredData));
    QTest::keyClick(&*w, Qt::Key_Return);
    QCOMPARE(w->WizardStep(), int(TMainWindow::FilteredData));
  }

  // Tab goes down each page's controls and leaves the grid rather than
  // walking its cells; a parameter's description shows while its control
  // has the focus.
  void tabGoesDownThePages() {
    TKeyWindow w;
    w.Control<QPushButton>("BNewAnalysis")->click();
    QVERIFY(test::LoadFile(*w->ImportPage(), TwoSamples));
    w.Control<QPushButton>("BLoadTab")->setFocus();
    QStringList order;
    for (int i = 0; i < 11; ++i) order << TKeyWindow::Tab();
    QCOMPARE(order.mid(0, 10),
             QStringList({"BPasteTab", "BClearTab", "EditProjName", "CheckHeaderNames", "CheckSkipMissing",
                          "AnnotationColumn", "ColumnList", "BSelAll", "BUnSelAll", "ExprDataGrid"}));
    QVERIFY2(!w.Control<QTableView>("ExprDataGrid")->isAncestorOf(QApplication::focusWidget()) &&
                 order.last() != "ExprDataGrid",
             qPrintable(order.last()));

    w.Control<QPushButton>("BNext")->click();
    auto* block = w.Control<QWidget>("DescBlock2");
    QCOMPARE(block->height(), 0);
    w.Control<QComboBox>("ComboFilterType")->setFocus();
    order.clear();
    for (int i = 0; i < 8; ++i) order << TKeyWindow::Tab();
    QCOMPARE(order, QStringList({"ComboScale", "SInnitialCond", "SKcomp_min", "SKcomp_max", "CEMprecision",
                                 "SIterations", "CZeroComp", "SaveCheckBox"}));
    w.Control<QSpinBox>("SInnitialCond")->setFocus();
    QTRY_VERIFY(block->height() > 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(block->height(), 0);
    QVERIFY(w.Control<QWidget>("DescBlock3")->height() > 0);  // the component range's own
  }

  // Escape closes each small window, in front of the main window.
  void escapeClosesTheSmallWindows_data() {
    QTest::addColumn<QString>("window");
    for (const char* name : {"fit details", "welcome", "about", "updates", "feedback"})
      QTest::addRow("%s", name) << name;
  }
  void escapeClosesTheSmallWindows() {
    QFETCH(QString, window);
    // The update service holds its answer, so the window stays up waiting.
    test::TLocalHttpServer silent(200, "", true);
    TKeyWindow w(0, "UpdateServiceUrl=" + QByteArray::fromStdString(silent.Url()) + "\n");
    QWidget* shown = window == "fit details" ? static_cast<QWidget*>(&w->FitDetails())
                     : window == "welcome"   ? static_cast<QWidget*>(w->Preferences().WelcomeWindow())
                     : window == "about"     ? static_cast<QWidget*>(w->Preferences().AboutWindow())
                     : window == "updates"   ? static_cast<QWidget*>(w->NetWindows().UpdatesWindow())
                                             : static_cast<QWidget*>(w->NetWindows().FeedbackWindow());
    shown->show();
    QVERIFY(TKeyWindow::Activate(shown));
    QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!shown->isVisible(), 5000);
    silent.Release();
  }

  // A table arrives by a file dropped on the window, by the command line's
  // FILE (loaded as the window starts), or by Ctrl+V on the input page; a
  // field that takes text keeps Ctrl+V for itself.
  void tablesArriveWithoutTheOpenDialog_data() {
    QTest::addColumn<QString>("way");
    QTest::addRow("dropped file") << "drop";
    QTest::addRow("command line") << "start";
    QTest::addRow("Ctrl+V on the page") << "paste";
    QTest::addRow("Ctrl+V in the name field") << "paste into the name";
  }
  void tablesArriveWithoutTheOpenDialog() {
    QFETCH(QString, way);
    QTemporaryDir dir;
    const QString file = dir.filePath("dropped.final.txt");
    QVERIFY(QFile::copy(TwoSamples, file));
    TKeyWindow w;
    TImportDataFrame& page = *w->ImportPage();
    bool loaded = false;
    if (way == "drop") {
      QMimeData mime;
      mime.setUrls({QUrl::fromLocalFile(file)});
      QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&*w, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      loaded = test::WaitForLoad(page, [&] {
        QApplication::sendEvent(&*w, &drop);
        QTRY_VERIFY(page.Loading() || page.AnalysisName() == "dropped");
      });
    } else if (way == "start") {
      const QByteArray path = file.toLocal8Bit();
      const char* argv[] = {"quillon", path.constData()};
      const auto start = DesktopStartFile(2, argv);
      QVERIFY(start.has_value());
      loaded = test::WaitForLoad(page, [&] { w->LoadTable(QString::fromLocal8Bit(start->c_str())); });
    } else {
      QFile table(TwoSamples);
      QVERIFY(table.open(QIODevice::ReadOnly));
      // In the name field Ctrl+V pastes a name (which holds no tab or line break, as a table does).
      QApplication::clipboard()->setText(way == "paste" ? QString::fromUtf8(table.readAll())
                                                        : QString("pasted name"));
      w.Control<QPushButton>("BNewAnalysis")->click();
      QWidget* focus = way == "paste" ? static_cast<QWidget*>(w.Control<QPushButton>("BLoadTab"))
                                      : w.Control<QLineEdit>("EditProjName");
      focus->setFocus();
      QTRY_VERIFY(focus->hasFocus());
      loaded = test::WaitForLoad(page, [&] { QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier); });
      if (way != "paste") {
        QVERIFY(!loaded);
        QVERIFY(w.Control<QLineEdit>("EditProjName")->text().contains("pasted name"));
        return;
      }
      QCOMPARE(page.AnalysisName(), QString("NewAnalysis"));
    }
    QVERIFY(loaded);
    QCOMPARE(w->WizardStep(), int(TMainWindow::InputData));
    if (way != "paste") QCOMPARE(page.AnalysisName(), QString("dropped"));
  }

  // Ctrl+S saves what the page shows, through a dialog in the table's folder
  // that proposes the analysis name and what is saved.
  void ctrlSProposesANameBesideTheTable_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("proposed");
    QTest::addRow("mixture model") << int(TMainWindow::MixtureModel) << "two.final [Average signal].png";
    QTest::addRow("filtered data") << int(TMainWindow::FilteredData) << "two.final [Filtered Data].txt";
    QTest::addRow("analysis log") << int(TMainWindow::Log) << "two.final [Analysis Log].txt";
  }
  void ctrlSProposesANameBesideTheTable() {
    QFETCH(int, step);
    QFETCH(QString, proposed);
    QTemporaryDir dir;
    const QString file = dir.filePath("two.final.txt");
    QVERIFY(QFile::copy(TwoSamples, file));
    TKeyWindow w;
    QVERIFY(test::WaitForLoad(*w->ImportPage(), [&] { w->LoadTable(file); }));
    w.Control<QLineEdit>("EditProjName")->setText("two.final");
    w.Control<QPushButton>("BNext")->click();
    w.Control<QSpinBox>("SInnitialCond")->setValue(1);
    w.Control<QSpinBox>("SKcomp_min")->setValue(1);
    w.Control<QSpinBox>("SKcomp_max")->setValue(3);
    QSignalSpy ended(&*w, &TMainWindow::RunEnded);
    w.Control<QPushButton>("BNext")->click();
    QVERIFY(ended.wait(60000));
    if (step == TMainWindow::FilteredData) w.Control<QPushButton>("BNext")->click();
    if (step == TMainWindow::Log) w.Control<QToolButton>("SideMenuLog")->click();
    QCOMPARE(w->WizardStep(), step);
    QString folder, name;
    auto* timer = new QTimer(&*w);
    connect(timer, &QTimer::timeout, [&, timer] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        timer->stop();
        folder = dialog->directory().absolutePath();
        name = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        dialog->reject();
      }
    });
    timer->start(20);
    QVERIFY(TKeyWindow::Activate(&*w));
    QTest::keyClick(&*w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(folder, QFileInfo(file).absolutePath());
    QCOMPARE(name, proposed);
  }

  // What the command line names as the table to load: the first argument
  // that is no option, or the one after "--".
  void startFileOfTheCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");  // empty: none
    QTest::addRow("none") << QStringList{} << "";
    QTest::addRow("a file") << QStringList{"t.txt"} << "t.txt";
    QTest::addRow("after --") << QStringList{"--", "-odd.txt"} << "-odd.txt";
    QTest::addRow("-- alone") << QStringList{"--"} << "";
    QTest::addRow("an option") << QStringList{"--bogus"} << "";
    QTest::addRow("option, then file") << QStringList{"--bogus", "t.txt"} << "t.txt";
  }
  void startFileOfTheCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    std::vector<QByteArray> bytes{"quillon"};
    for (const QString& a : arguments) bytes.push_back(a.toLocal8Bit());
    std::vector<const char*> argv;
    for (const QByteArray& b : bytes) argv.push_back(b.constData());
    const auto start = DesktopStartFile(static_cast<int>(argv.size()), argv.data());
    QCOMPARE(start ? QString::fromStdString(*start) : QString(), file);
  }
};

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
