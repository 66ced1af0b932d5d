#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSvgRenderer>
#include <QtTest>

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
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    cli.setProcessEnvironment(environment);
    cli.start(QUILLON_CLI_EXE, args);
    QVERIFY(cli.waitForFinished(120000));
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    QCOMPARE(cli.exitCode(), 0);
    const QString json = QString::fromLocal8Bit(cli.readAllStandardOutput());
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
};

QTEST_MAIN(CliFiguresTest)
#include "CliFiguresTest.moc"
