#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtTest>

#include "FigureTexts.h"
#include "SmallFileSystem.h"

namespace {

struct TCliRun {
  int Exit = -1;
  QString Out, Err;
};

// quillon-cli with args, without a display.
TCliRun RunCli(const QStringList& args) {
  QProcess cli;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("QT_QPA_PLATFORM");
  cli.setProcessEnvironment(environment);
  cli.start(QUILLON_CLI_EXE, args);
  if (!cli.waitForFinished(120000)) return {};
  return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
          QString::fromLocal8Bit(cli.readAllStandardOutput()),
          QString::fromLocal8Bit(cli.readAllStandardError())};
}

}  // namespace

// quillon-cli's --figures on a real table: one readable file per sample,
// listed among the result files, drawn without a display.
class CliFiguresTest : public QObject {
  Q_OBJECT

 private slots:
  void oneReadableFigurePerSample_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("files");
    QTest::addRow("emf by default") << "" << QStringList{"run (S1).emf", "run (S2).emf"};
    QTest::addRow("png") << "png" << QStringList{"run (S1).png", "run (S2).png"};
    QTest::addRow("svg") << "svg" << QStringList{"run (S1).svg", "run (S2).svg"};
    QTest::addRow("none") << "none" << QStringList{};
  }
  void oneReadableFigurePerSample() {
    QFETCH(QString, kind);
    QFETCH(QStringList, files);
    QTemporaryDir folder;
    QStringList args{"--out", folder.path(), "--name", "run", "--filter", "IS", "--seed", "1", "--json"};
    if (!kind.isEmpty()) args << "--figures" << kind;
    args << QUILLON_FIXTURES "/cli_two_groups.txt";
    const TCliRun run = RunCli(args);
    const QString& err = run.Err;
    QCOMPARE(run.Exit, 0);
    const QString& json = run.Out;
    QStringList figures = QDir(folder.path()).entryList({"*.emf", "*.png", "*.svg", "*.pdf"}, QDir::Files);
    QCOMPARE(figures, files);
    for (const QString& file : files) {
      const QString path = QDir(folder.path()).filePath(file);
      QVERIFY2(json.contains(file), qPrintable(json));
      if (file.endsWith(".png")) QCOMPARE(QImage(path).size(), QSize(800, 500));
      if (file.endsWith(".svg")) QVERIFY(QSvgRenderer(path).isValid());
      if (file.endsWith(".emf")) {
        QFile emf(path);
        QVERIFY(emf.open(QIODevice::ReadOnly));
        QCOMPARE(emf.read(44).mid(40, 4), QByteArray(" EMF"));
      }
    }
    if (!files.isEmpty()) QVERIFY2(err.contains("Figure(s) were saved to: "), qPrintable(err));
  }

  // A run with figures writes its filtered table before it starts drawing
  // (the table's cells then go), yet its log keeps the order of a run
  // without figures, the figures' line coming before the filtration, and
  // its tables are the same; so with a stability check, which keeps the
  // cells for its own fits.
  void figuresKeepTheLogOrderAndTheTables_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addRow("default") << QStringList{};
    QTest::addRow("individual samples, marking") << QStringList{"--filter", "IS", "--filtration", "mark"};
    QTest::addRow("stability check") << QStringList{"--stability", "2", "--stability-table"};
  }
  void figuresKeepTheLogOrderAndTheTables() {
    QFETCH(QStringList, options);
    QTemporaryDir folder;
    const QString table = QUILLON_FIXTURES "/cli_two_groups.txt";
    const QStringList common = QStringList{"--name", "run", "--seed", "3", "--kmax", "4"} + options;
    const TCliRun drawn = RunCli(common + QStringList{"--out", folder.filePath("drawn"), table});
    const TCliRun plain =
        RunCli(common + QStringList{"--out", folder.filePath("plain"), "--figures", "none", table});
    QCOMPARE(drawn.Exit, 0);
    QCOMPARE(plain.Exit, 0);
    const auto steps = [](const QString& log) {
      QStringList lines;
      for (QString line : log.split('\n', Qt::SkipEmptyParts)) {
        line.remove(QRegularExpression("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
        line.replace(QRegularExpression("/(drawn|plain)/"), "/out/");
        // Durations and the start time differ from run to run.
        if (!line.contains(" in ") && !line.contains("time") && !line.contains("start:")) lines << line;
      }
      return lines;
    };
    QStringList expected = steps(plain.Err);
    const QString figureLine = "   Figure(s) were saved to: ";
    const qsizetype filtration = expected.indexOf("[4] Filtration");
    QVERIFY2(filtration > 0, qPrintable(plain.Err));
    expected.insert(filtration, figureLine);
    QStringList got = steps(drawn.Err);
    for (QString& line : got)
      if (line.startsWith(figureLine)) line = figureLine;
    QCOMPARE(got.mid(0, got.size() - 1), expected.mid(0, expected.size() - 1));  // the last names the files
    for (const QString& name : QDir(folder.filePath("plain")).entryList({"*.txt"}, QDir::Files)) {
      QFile a(folder.filePath("plain/" + name)), b(folder.filePath("drawn/" + name));
      QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
      QVERIFY2(a.readAll() == b.readAll(), qPrintable(name));
    }
  }

  // Each of eight samples' figures draws its own title, "<sample> - <K>
  // components", as read back from what the file shows (the PNG's pixels
  // are checked in the figure file tests).
  void everyFigureShowsItsOwnSamplesTitle_data() {
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"svg", "emf", "pdf"}) QTest::addRow("%s", kind) << kind;
  }
  void everyFigureShowsItsOwnSamplesTitle() {
    QFETCH(QString, kind);
    QTemporaryDir folder;
    const TCliRun run = RunCli({"--out", folder.path(), "--name", "run", "--filter", "IS", "--seed", "1",
                                "--kmax", "4", "--init", "3", "--header", "yes", "--json", "--figures", kind,
                                QUILLON_FIXTURES "/all8/ALL_8samples_every32.tsv"});
    QVERIFY2(run.Exit == 0 || run.Exit == 5, qPrintable(run.Err));
    const QJsonArray samples = QJsonDocument::fromJson(run.Out.toUtf8()).object().value("samples").toArray();
    QCOMPARE(samples.size(), 8);
    for (const QJsonValue& value : samples) {
      const QJsonObject sample = value.toObject();
      const QString name = sample.value("name").toString();
      const QString file = folder.filePath("run (" + name + ")." + kind);
      const auto texts = quillon::test::FigureTexts(file);
      if (!texts) QSKIP("the reader of this format is not installed");
      QCOMPARE(quillon::test::ChartTitleIn(*texts),
               QString("%1 - %2 components").arg(name).arg(sample.value("components").toInt()));
    }
  }

  // Size, resolution and look as asked: a PNG of 8.5 x 6 cm at 300 dpi is
  // 1004 x 709 pixels, states its resolution and has the white paper ground;
  // sizes that cannot hold a chart are refused before anything runs.
  void sizeResolutionAndLook() {
    QTemporaryDir folder;
    const TCliRun run = RunCli({"--out", folder.path(), "--name", "run", "--seed", "1", "--kmax", "3",
                                "--figures", "png", "--figure-size", "8.5x6cm", "--dpi", "300",
                                "--figure-style", "paper", QUILLON_FIXTURES "/cli_two_groups.txt"});
    QCOMPARE(run.Exit, 0);
    const QImage png(folder.filePath("run (Average signal).png"));
    QCOMPARE(png.size(), QSize(1004, 709));
    QCOMPARE(png.dotsPerMeterX(), 11811);
    QCOMPARE(png.pixel(2, 2), QRgb(0xFFFFFFFF));  // white to the edges
    for (const QStringList& refused :
         {QStringList{"--figure-size", "10x10"}, QStringList{"--figure-size", "8x"},
          QStringList{"--figure-size", "3x2ft"}, QStringList{"--dpi", "20"},
          // The default size in pixels at this resolution is what is too small.
          QStringList{"--dpi", "1000"}, QStringList{"--figure-style", "print"}}) {
      const TCliRun bad = RunCli(refused + QStringList{QUILLON_FIXTURES "/cli_two_groups.txt"});
      QCOMPARE(bad.Exit, 2);
      QVERIFY2(bad.Err.contains(refused.front()), qPrintable(bad.Err));
    }
  }

  // A disk that fills up under the figures: the run fails with exit 1 and
  // the disk's reason, puts no result in place and leaves no part file.
  void fullDiskFailsTheRun_data() {
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"emf", "svg", "pdf", "png"}) QTest::addRow("%s", kind) << kind;
  }
  void fullDiskFailsTheRun() {
    QFETCH(QString, kind);
    QTemporaryDir folder;
    const QString out = folder.filePath("disk");
    const quillon::test::TSmallFileSystem disk(out.toStdString(), "64k");
    if (!disk.Mounted()) QSKIP("a small file system cannot be mounted here (needs root)");
    {
      // Room for the tables, not for a figure.
      QFile filler(out + "/filler");
      QVERIFY(filler.open(QIODevice::WriteOnly));
      filler.write(QByteArray(40 * 1024, 'f'));
    }
    const TCliRun run = RunCli({"--out", out, "--name", "run", "--filter", "IS", "--seed", "1", "--kmax", "3",
                                "--figures", kind, QUILLON_FIXTURES "/cli_two_groups.txt"});
    QCOMPARE(run.Exit, 1);
    QVERIFY2(run.Err.contains("No space left on device"), qPrintable(run.Err));
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});
  }
};

QTEST_MAIN(CliFiguresTest)
#include "CliFiguresTest.moc"
