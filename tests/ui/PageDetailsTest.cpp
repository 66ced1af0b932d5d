// Small promises of the pages: the log page keeps its newest line in view,
// the column list draws the annotation column disabled, saying why, and a
// noise level method gives the same level each time it is chosen.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>
#include <cmath>

#include "Appearance.h"
#include "FrameImportData.h"
#include "FrameLog.h"
#include "TableLoading.h"
#include "WindowMain.h"

using namespace quillon;

class PageDetailsTest : public QObject {
  Q_OBJECT

 private slots:
  // The page opens on its newest line from its start, follows new lines,
  // and leaves a reader who scrolled back where they are.
  void logPageFollowsItsNewestLine() {
    TLogFrame page;
    page.resize(500, 300);
    for (int i = 0; i < 200; ++i)
      page.AppendLine(QString("[10:00:00] line %1 ").arg(i) + QString(300, QChar('x')));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto* memo = page.findChild<QPlainTextEdit*>("MemoLog");
    QScrollBar* down = memo->verticalScrollBar();
    QVERIFY(down->maximum() > 0);
    QCOMPARE(down->value(), down->maximum());
    QCOMPARE(memo->horizontalScrollBar()->value(), 0);
    page.AppendLine("[10:00:01] newest");
    QCOMPARE(down->value(), down->maximum());

    down->setValue(0);  // the reader goes back to the first lines
    page.AppendLine("[10:00:02] newer still");
    QCOMPARE(down->value(), 0);
    page.hide();
    page.show();  // coming back to the page shows the newest again
    QCOMPARE(down->value(), down->maximum());
  }

  // Whichever column names the rows is drawn disabled and unchecked in the
  // column list, with a tooltip in the window's language; the others are
  // usable.
  void annotationColumnIsDisabledAndSaysWhy_data() {
    QTest::addColumn<int>("annotation");  // item of the annotation list; 0 is none
    QTest::addColumn<int>("language");
    QTest::addRow("first column") << 1 << 0;
    QTest::addRow("a sample column") << 2 << 0;
    QTest::addRow("none") << 0 << 0;
    QTest::addRow("Polish") << 1 << 1;
  }
  void annotationColumnIsDisabledAndSaysWhy() {
    QFETCH(int, annotation);
    QFETCH(int, language);
    ApplyLanguage(language);
    const auto english = qScopeGuard([] { ApplyLanguage(0); });
    TMainWindow w;
    w.show();
    w.findChild<QPushButton*>("BNewAnalysis")->click();
    QVERIFY(test::LoadFile(*w.ImportPage(), QString(QUILLON_FIXTURES) + "/cli_two_groups.txt"));
    w.findChild<QComboBox*>("AnnotationColumn")->setCurrentIndex(annotation);
    auto* list = w.findChild<QListWidget*>("ColumnList");
    QCOMPARE(list->count(), 3);
    for (int row = 0; row < list->count(); ++row) {
      QListWidgetItem* item = list->item(row);
      const bool isAnnotation = row == annotation - 1;
      QCOMPARE(bool(item->flags() & Qt::ItemIsEnabled), !isAnnotation);
      if (!isAnnotation) {
        QVERIFY(item->toolTip().isEmpty());
        continue;
      }
      QCOMPARE(item->checkState(), Qt::Unchecked);
      QCOMPARE(item->foreground().color(), list->palette().color(QPalette::Disabled, QPalette::Text));
      QVERIFY2(item->toolTip().startsWith(language == 1 ? "To jest kolumna adnotacji"
                                                        : "This is the annotation column"),
               qPrintable(item->toolTip()));
    }
  }

  // The noise level of a method is a function of the run's seed: choosing
  // another method and then the first again gives the first level back.
  void methodChosenAgainGivesItsLevelAgain() {
    TMainWindow w;
    w.WorkerCount = 2;
    w.show();
    w.findChild<QPushButton*>("BNewAnalysis")->click();
    QVERIFY(test::LoadFile(*w.ImportPage(), QString(QUILLON_EXAMPLES) + "/ALL_8samples_head.txt"));
    w.findChild<QPushButton*>("BNext")->click();
    w.findChild<QSpinBox*>("SInnitialCond")->setValue(2);
    w.findChild<QSpinBox*>("SKcomp_min")->setValue(2);
    w.findChild<QSpinBox*>("SKcomp_max")->setValue(6);
    QSignalSpy ended(&w, &TMainWindow::RunEnded);
    w.findChild<QPushButton*>("BNext")->click();
    QVERIFY(ended.wait(120000));
    const double first = w.Analysis().SelectedNoiseLevel;
    QVERIFY(!std::isnan(first));
    for (int again = 0; again < 3; ++again) {
      w.findChild<QRadioButton*>("RFindNoiseFirst")->click();
      w.findChild<QRadioButton*>("RFindNoiseKMeans")->click();
      QCOMPARE(w.Analysis().SelectedNoiseLevel, first);
    }
  }
};

QTEST_MAIN(PageDetailsTest)
#include "PageDetailsTest.moc"
