// Text from a table, a file name, the configuration or the network is shown
// as the characters it holds, never as markup: markup would let a table
// header or a reply make the program read any local file (an image tag
// naming /dev/zero or a pipe). Each place is fed an image tag that names a
// real picture; shown as markup the picture would be loaded and make the
// place as tall as the picture.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <functional>

#include "../chart/ChartTesting.h"
#include "FrameImportData.h"
#include "LocalHttpServer.h"
#include "MixtureChart.h"
#include "NetWindowTesting.h"
#include "TableActions.h"
#include "TableLoading.h"
#include "WindowFeedback.h"
#include "WindowMain.h"
#include "WindowUpdates.h"

using namespace quillon;

namespace {

constexpr int PictureSize = 240;
// No slash, so that it can stand in a file name too; the picture lies in the
// working folder, against which a relative image source is resolved.
const QString Picture = "probe.png";
const QString Hostile = "<img src=\"" + Picture + "\">";

// Shown as markup, the label would hold the picture and be at least as tall.
bool ShowsLiterally(QLabel* label) {
  if (!label) return false;
  label->ensurePolished();
  const bool ok = label->text().contains(Hostile) && label->sizeHint().height() < PictureSize / 2;
  if (!ok)
    qWarning("label %s: \"%s\", %d pixels high", qPrintable(label->objectName()), qPrintable(label->text()),
             label->sizeHint().height());
  return ok;
}

// Closes every modal window that opens (a first run's welcome window).
class TModalCloser {
 public:
  TModalCloser() {
    Timer.setInterval(20);
    QObject::connect(&Timer, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    Timer.start();
  }

 private:
  QTimer Timer;
};

QMessageBox* OpenBox(const QString& name) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->objectName() == name && box->isVisible())
      return box;
  return nullptr;
}

}  // namespace

class UntrustedTextTest : public QObject {
  Q_OBJECT

  QTemporaryDir Folder;
  QString StartFolder;

 private slots:
  void initTestCase() {
    QVERIFY(Folder.isValid());
    QImage picture(PictureSize, PictureSize, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(Folder.filePath(Picture)));
    StartFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Folder.path()));
    // The probe works: as markup, the tag shows the picture.
    QLabel markup(Hostile);
    QVERIFY(markup.sizeHint().height() >= PictureSize);
  }
  void cleanupTestCase() { QDir::setCurrent(StartFolder); }

  void updateReplyInTheChangeNotesAndTheStatusLine() {
    test::TLocalHttpServer server(200, ("2.3|" + Hostile + ";second|F|U").toStdString());
    test::TConfigFile config("UpdateServiceUrl=" + server.Url() + "\n");
    TModalCloser welcome;
    QStringList log;  // outlives the window, which logs as it closes
    TMainWindow window(nullptr, config.FolderText());
    connect(&window, &TMainWindow::LogLineAdded, &window, [&](const QString& line) { log << line; });
    window.show();
    window.findChild<QAction*>("MenuUpdates")->trigger();
    auto* updates = window.findChild<TUpdatesWindow*>("UpdatesWindow");
    QSignalSpy finished(updates, &TUpdatesWindow::CheckFinished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(updates->findChild<QPlainTextEdit*>("ChangeNotes")->toPlainText(),
             "- " + Hostile + "\n- second");
    QVERIFY(log.last().contains(Hostile));
    QVERIFY(ShowsLiterally(window.findChild<QLabel*>("StatusLabel")));
  }

  void tableHeaderInTheRefusalBoxAndAFileNameInTheStatusLine() {
    const QString table = Folder.filePath(Hostile + ".txt");
    std::ofstream(QFile::encodeName(table).toStdString())
        << "Name\t" << Hostile.toStdString() << "\nr1\t1.5\nr2\tnot a number\nr3\t2.5\n";
    TMainWindow window;
    window.show();
    window.findChild<QPushButton*>("BNewAnalysis")->click();
    QVERIFY(quillon::test::LoadFile(*window.ImportPage(), table));
    QVERIFY(ShowsLiterally(window.findChild<QLabel*>("StatusLabel")));

    auto* columns = window.findChild<QListWidget*>("ColumnList");
    QCOMPARE(columns->item(1)->text(), Hostile);
    columns->item(1)->setCheckState(Qt::Checked);
    window.findChild<QPushButton*>("BNext")->click();
    QMessageBox* box = OpenBox("InputMessageBox");
    QVERIFY(box);
    QVERIFY(ShowsLiterally(box->findChild<QLabel*>("qt_msgbox_label")));
    box->close();
  }

  // The analysis name becomes part of every result's file name: control
  // characters in the table's file name are not proposed, nor taken when
  // pasted into the box.
  void controlCharactersKeptOutOfTheAnalysisName() {
    const QString table = Folder.filePath("run\0012\x1b.txt");
    std::ofstream(QFile::encodeName(table).toStdString()) << "Name\tS1\nr1\t1.5\nr2\t2.5\n";
    TMainWindow window;
    window.show();
    window.findChild<QPushButton*>("BNewAnalysis")->click();
    QVERIFY(quillon::test::LoadFile(*window.ImportPage(), table));
    auto* name = window.findChild<QLineEdit*>("EditProjName");
    QCOMPARE(name->text(), "run_2_");
    name->insert("a\tb");
    QCOMPARE(name->text(), "run_2_");
    name->insert("-7");
    QCOMPARE(name->text(), "run_2_-7");
  }

  // A table that cannot be saved: the box quotes the path the user chose.
  void chosenPathInTheSaveFailureBox() {
    TGridTable table;
    const QString path = Folder.filePath("no such folder/" + Hostile + ".txt");
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      seen = box->text().contains(Hostile) && ShowsLiterally(box->findChild<QLabel*>("qt_msgbox_label"));
      box->close();
    });
    const QString saved =
        SaveTableAs(nullptr, table, TDecimalSymbol::Dot, path, [](QWidget*, const QString& p) { return p; });
    QVERIFY(saved.isEmpty());
    QVERIFY(seen);
  }

  // Qt draws a chart title as markup: loaded, the red picture would show.
  void sampleNameInTheChartTitle() {
    TMixtureChart chart;
    chart.resize(640, 420);
    TFitResult result = testing::TwoGroupResult(400);
    result.SampleName = Hostile.toStdString();
    chart.Draw(result, 50.0, false);
    chart.show();
    QCOMPARE(chart.Title(), Hostile + " - 2 components");
    const QImage image = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) red += image.pixel(x, y) == qRgb(255, 0, 0);
    QCOMPARE(red, 0);
  }

  void configuredLinkInTheFeedbackWindow() {
    test::TConfigFile config(("FeedbackPageUrl=" + Hostile + "\n").toStdString());
    TFeedbackWindow window;
    window.SetConfigPath(config.PathText());
    window.show();
    QVERIFY(ShowsLiterally(window.findChild<QLabel*>("Label1")));
  }
};

QTEST_MAIN(UntrustedTextTest)
#include "UntrustedTextTest.moc"
