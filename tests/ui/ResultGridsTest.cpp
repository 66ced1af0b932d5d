/*
 * Checks how analysis results reach the user through the fit details window and the filtered-table
 * page: in the grids, on the clipboard and in saved files. The tests fill the tables of a
 * TAnalysis by hand, with no run behind them, show them in the window or page, and compare what
 * its model, its label, the clipboard or a file then holds. Grids show numbers as the tables hold
 * them, while copying and saving write them with the decimal mark in DecimSym. Each test builds
 * its own analysis; the clipboard is shared between them.
 */
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "FrameResults.h"
#include "TableActions.h"
#include "WindowFitDetails.h"
#include "core/AnalysisLog.h"

using namespace quillon;

namespace {

// Rows is set from this call's rows while Data is appended to, so the two agree only when the
// table starts out empty.
void Fill(TGridTable& table, std::vector<std::string> headers,
          const std::vector<std::vector<std::string>>& rows) {
  table.Headers = std::move(headers);
  // Counted from the stored headers, because the parameter has already been moved from.
  table.Cols = static_cast<int>(table.Headers.size());
  for (const auto& row : rows) table.Data.AppendRow(row);
  table.Rows = static_cast<int>(rows.size());
}

// Both fit tables with a decimal-comma cell each, and a filtered table.
void FillTables(TAnalysis& analysis) {
  Fill(analysis.NoiseLevelTable, NoiseLevelTableHeaders(),
       {{"A", "0,25", "-12.5", "2", "1.23456; 2.34567", "0.5; 0.5", "1; 3", "0.2; 0.4"}});
  // The second row carries "NA" and three empty cells, which must come through a copy unchanged,
  // the empty ones as bare tabs.
  Fill(analysis.DecompositionsTable, DecompositionsTableHeaders(),
       {{"A", "2", "1.5E3", "40", "0.5; 0.5", "1; 3", "0.2; 0.4"}, {"A", "3", "NA", "41", "", "", ""}});
  Fill(analysis.FilteredTable, {"Name", "S1"}, {{"g1", "0,25"}, {"", "7.5"}});
}

// Opened without the Text flag, so the "\r\n" line ends stay in the result on every platform. A
// file that cannot be opened gives a marker text, which is easy to spot in a failed comparison.
QString Saved(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString("<unreadable>");
}

}  // namespace

// Each test declares the log before the analysis and the analysis before the window or page.
// Destruction runs the other way, so the grid models do not outlive the tables they read.
class ResultGridsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each case expects one whole line of output. With the dot, the cell "0,25" becomes "0.25"; with
  // the comma, "-12.5" becomes "-12,5", while whole numbers and the "; " between list items stay
  // as they are. The symbol travels as an int and is cast back in the test.
  void fitDetailsCopyAndSaveTheSelectedTab_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("symbol");
    QTest::addColumn<QString>("line");
    QTest::addRow("noise level, dot") << 0 << int(TDecimalSymbol::Dot)
                                      << "A\t0.25\t-12.5\t2\t1.23456; 2.34567\t0.5; 0.5\t1; 3\t0.2; 0.4\r\n";
    QTest::addRow("noise level, comma")
        << 0 << int(TDecimalSymbol::Comma)
        << "A\t0,25\t-12,5\t2\t1,23456; 2,34567\t0,5; 0,5\t1; 3\t0,2; 0,4\r\n";
    QTest::addRow("decompositions, dot") << 1 << int(TDecimalSymbol::Dot) << "A\t3\tNA\t41\t\t\t\r\n";
    QTest::addRow("decompositions, comma")
        << 1 << int(TDecimalSymbol::Comma) << "A\t2\t1,5E3\t40\t0,5; 0,5\t1; 3\t0,2; 0,4\r\n";
  }
  void fitDetailsCopyAndSaveTheSelectedTab() {
    QFETCH(int, tab);
    QFETCH(int, symbol);
    QFETCH(QString, line);
    TRecordingLog log;
    TAnalysis analysis(log);
    FillTables(analysis);
    analysis.DecimSym = TDecimalSymbol(symbol);
    TFitDetailsWindow window(analysis);
    QCOMPARE(window.windowTitle(), QString("Fit details"));
    auto* tabs = window.findChild<QTabWidget*>("TabControl");
    QCOMPARE(tabs->tabText(0), QString("Noise level"));
    QCOMPARE(tabs->tabText(1), QString("Decompositions"));
    QCOMPARE(tabs->tabPosition(), QTabWidget::South);
    // Both buttons act on the current tab, so it is chosen before either is clicked.
    tabs->setCurrentIndex(tab);

    window.findChild<QPushButton*>("Copy")->click();
    const QString copied = QApplication::clipboard()->text();
    QVERIFY2(copied.contains(line), qPrintable(copied));
    QVERIFY(copied.startsWith(tab == 0 ? "Sample\tNoise Lev\tBIC" : "Sample\tNb of comp\tBIC\tIterations"));

    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath("table.txt");
    window.AskFileName = [&](QWidget*, const QString&) { return file; };
    window.findChild<QPushButton*>("Button3")->click();
    QCOMPARE(Saved(file), copied);
    // A cancelled dialog writes nothing.
    QFile::remove(file);
    // An empty name is what a cancelled dialog gives. The file from the first save had to be
    // removed before this, or the check below would find it.
    window.AskFileName = [](QWidget*, const QString&) { return QString(); };
    window.findChild<QPushButton*>("Button3")->click();
    QVERIFY(!QFile::exists(file));
  }

  void gridsReadTheTablesInPlace() {
    TRecordingLog log;
    TAnalysis analysis(log);
    TFitDetailsWindow window(analysis);
    auto* grid = window.findChild<QTableView*>("WynTabPrecise");
    // Attached while the table is still empty, so that it watches the model through the filling,
    // refreshing and clearing below and reports broken model rules as test failures.
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(grid->model()->rowCount(), 0);
    QCOMPARE(grid->model()->columnCount(), 7);
    QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QString("Iterations"));
    FillTables(analysis);
    QCOMPARE(grid->model()->rowCount(), 0);  // rows appear when the run has ended
    window.RefreshTables();
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(0, 2).data().toString(), QString("1.5E3"));
    // Changed with no RefreshTables after it: the new text shows at once because the model reads
    // cells from the table itself. Only the row count waits for a refresh.
    analysis.DecompositionsTable.Data.SetCell(0, 2, "7");
    QCOMPARE(grid->model()->index(0, 2).data().toString(), QString("7"));
    analysis.ClearResults();
    window.RefreshTables();
    QCOMPARE(grid->model()->rowCount(), 0);
    QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 21);
  }

  // Cell bytes read as the import grid reads them (UTF-8, else Windows-1252)
  // in every result grid and on the clipboard, which also carries the bytes
  // themselves, so a paste back into the program loses none.
  void eightBitNamesShowAndCopyAsTheImportShowsThem() {
    TRecordingLog log;
    TAnalysis analysis(log);
    Fill(analysis.NoiseLevelTable, NoiseLevelTableHeaders(),
         {{"S\xe9rie 1", "0.25", "", "", "", "", "", ""}});
    // One table mixes both encodings, so the choice is made cell by cell. "\xe9" followed by "r"
    // is not valid UTF-8 and reads as Windows-1252 "é", while "\xc3\xa9" is valid UTF-8 for the
    // same letter. "\x80" reads as "€", which Latin-1 would not give.
    Fill(analysis.FilteredTable, {"Name", "S\xe9rie 1", "Caf\xc3\xa9"},
         {{"g\x80", "0.25", "1"}, {"d\xc3\xa9j\xc3\xa0", "7.5", "2"}});
    TFiltrationOutcome outcome;
    outcome.Done = true;
    TResultsFrame page(analysis);
    page.ShowFiltration(outcome);
    TFitDetailsWindow window(analysis);
    window.RefreshTables();
    const QAbstractItemModel* filtered = page.findChild<QTableView*>("FilteredTab")->model();
    QCOMPARE(filtered->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Série 1"));
    QCOMPARE(filtered->headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("Café"));
    QCOMPARE(filtered->index(0, 0).data().toString(), QString::fromUtf8("g€"));
    QCOMPARE(filtered->index(1, 0).data().toString(), QString::fromUtf8("déjà"));
    QCOMPARE(window.findChild<QTableView*>("WynTab")->model()->index(0, 0).data().toString(),
             QString::fromUtf8("Série 1"));

    page.findChild<QPushButton*>("BCopyTab")->click();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    QCOMPARE(copied->text(), QString::fromUtf8("Name\tSérie 1\tCafé\r\ng€\t0.25\t1\r\ndéjà\t7.5\t2\r\n"));
    // In the text both spellings of "é" look alike; here each keeps its own bytes, one for "Série"
    // and two for "Café".
    QCOMPARE(copied->data(TableBytesMimeType),
             QByteArray("Name\tS\xe9rie 1\tCaf\xc3\xa9\r\ng\x80\t0.25\t1\r\nd\xc3\xa9j\xc3\xa0\t7.5\t2\r\n"));
    window.findChild<QPushButton*>("Copy")->click();
    QVERIFY(QApplication::clipboard()->text().startsWith(QString::fromUtf8("Sample\tNoise Lev")));
    QVERIFY(QApplication::clipboard()->text().contains(QString::fromUtf8("\r\nSérie 1\t0.25")));
  }

  void filteredPageShowsTheFiltration() {
    TRecordingLog log;
    TAnalysis analysis(log);
    TResultsFrame page(analysis);
    auto* label = page.findChild<QLabel*>("LabelSummary");
    QCOMPARE(label->text(), QString("Filtered rows:"));
    QCOMPARE(page.findChild<QPushButton*>("BCopyTab")->text(), QString("Copy table"));
    QCOMPARE(page.findChild<QPushButton*>("BSaveTab")->text(), QString("Save table"));
    FillTables(analysis);
    TFiltrationOutcome outcome;
    outcome.Done = true;
    outcome.Summary = "Filtered rows: 1 out of 3 (33.3%)";
    // The numbers fit the table filled above: 3 rows in, 1 filtered out, 2 left in the grid, and 1
    // of 3 is the 33.3% of the summary.
    outcome.RowsIn = 3;
    outcome.Filtered = 1;
    page.ShowFiltration(outcome);
    QCOMPARE(label->text(), QString("Filtered rows: 1 out of 3 (33.3%)"));
    auto* grid = page.findChild<QTableView*>("FilteredTab");
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("S1"));
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QString("0,25"));  // shown as held

    // The symbol is switched after the page was filled, here and again before saving, so it has to
    // be read at the moment of each copy or save. The row without a name must still begin with its
    // tab.
    analysis.DecimSym = TDecimalSymbol::Dot;
    page.findChild<QPushButton*>("BCopyTab")->click();
    QCOMPARE(QApplication::clipboard()->text(), QString("Name\tS1\r\ng1\t0.25\r\n\t7.5\r\n"));
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath("filtered.txt");
    analysis.DecimSym = TDecimalSymbol::Comma;
    page.AskFileName = [&](QWidget*, const QString&) { return file; };
    page.findChild<QPushButton*>("BSaveTab")->click();
    QCOMPARE(Saved(file), QString("Name\tS1\r\ng1\t0,25\r\n\t7,5\r\n"));

    page.ClearResults();
    QCOMPARE(label->text(), QString("Filtered rows:"));
  }
};

// The widgets and the clipboard need the QApplication that this macro creates.
QTEST_MAIN(ResultGridsTest)
#include "ResultGridsTest.moc"
