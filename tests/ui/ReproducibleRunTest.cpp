// One seed, one table: the desktop program and the command line write the
// same three tables byte for byte.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "DesktopSettings.h"
#include "FrameImportData.h"
#include "TableLoading.h"
#include "WindowMain.h"

using quillon::TMainWindow;

class ReproducibleRunTest : public QObject {
  Q_OBJECT

  static QByteArray Bytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing " + file.toUtf8() + ">");
  }

 private slots:
  void windowAndCommandLineGiveTheSameTablesForOneSeed() {
    QTemporaryDir desktop, command;
    const QString input = desktop.filePath("groups.txt");
    QVERIFY(QFile::copy(QUILLON_FIXTURES "/cli_two_groups.txt", input));

    // The command line with its defaults, which are the window's.
    QProcess cli;
    cli.start(QUILLON_CLI, {"--seed", "4242", "--out", command.path(), input});
    QVERIFY(cli.waitForFinished(120000));
    QCOMPARE(cli.exitCode(), 0);
    QVERIFY(cli.readAllStandardError().contains("   Random seed: 4242"));

    TMainWindow w;
    w.WorkerCount = 2;  // the seed decides, not the number of workers
    w.Preferences().Program.Seed = 4242;
    w.show();
    w.findChild<QPushButton*>("BNewAnalysis")->click();
    QVERIFY(quillon::test::LoadFile(*w.ImportPage(), input));
    w.findChild<QPushButton*>("BNext")->click();
    w.findChild<QCheckBox*>("SaveCheckBox")->setChecked(true);
    QSignalSpy ended(&w, &TMainWindow::RunEnded);
    QSignalSpy written(&w, &TMainWindow::FiguresWritten);
    w.findChild<QPushButton*>("BNext")->click();
    QVERIFY(ended.wait(120000));
    // The run's tables take their names with its figures.
    QVERIFY(!written.isEmpty() || written.wait(120000));
    QCOMPARE(w.Analysis().Settings.Seed, std::optional<std::uint64_t>(4242));
    QSignalSpy saved(&w, &TMainWindow::FilteredTableWritten);
    w.findChild<QPushButton*>("BNext")->click();
    QCOMPARE(w.WizardStep(), int(TMainWindow::FilteredData));
    QVERIFY(saved.wait(120000));

    for (const char* table : {"groups [Noise level table].txt", "groups [Decompositions table].txt",
                              "groups [Filtered Data].txt"}) {
      const QByteArray mine = Bytes(desktop.filePath(table));
      QVERIFY2(mine.size() > 40, table);
      QVERIFY2(mine == Bytes(QDir(command.path()).filePath(table)), table);
    }
  }
};

QTEST_MAIN(ReproducibleRunTest)
#include "ReproducibleRunTest.moc"
