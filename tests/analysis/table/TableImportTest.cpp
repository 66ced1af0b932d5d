/*
 * Checks the way from a table's bytes to a TGridTable, for files, text in memory and streams,
 * plain or gzip-packed. A plain file's bytes pass twice, once to count lines and once to read
 * cells. TImport runs one file import over a table with old contents and keeps table, log and
 * result together. An input that is refused leaves an empty table and a reason in the log, while a
 * line with a wrong number of cells leaves a loaded but incomplete table. Clocks, limits, stop
 * flags and a hook between the passes are handed in, so tests can bring about durations and
 * failures at will.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "CellGridTesting.h"
#include "TempFolder.h"
#include "table/TableImport.h"

using namespace quillon;
using quillon::test::GridOf;
using quillon::test::RowsOf;
using quillon::test::TTempFolder;

namespace {

using TRows = std::vector<std::vector<std::string>>;

// A clock that returns this one moment on every call makes each import last no time, which is why
// the expected summaries can say "<1s".
const TTimePoint Noon = std::chrono::system_clock::from_time_t(1'800'000'000);

// Builds the summary line an import is expected to log. The duration brings its own trailing
// blank, so a caller that passes another one has to end it the same way, as in "1m 5s ".
std::string Summary(int cols, int rows, int detected, const std::string& duration = "<1s ") {
  return "   Table loaded in " + duration + " with " + std::to_string(cols) + " column(s) and " +
         std::to_string(rows) + " row(s). Detected " + std::to_string(detected) + " data column(s)";
}

const std::string Mismatch = "   Error: Number of data columns doesnt match number of headers";
const std::string Generic = "   Generic column names were added";
const std::string Inappropriate = "   Inappropriate data format";

// A table left over from an earlier import, so that a failed import shows it
// does not keep anything of it.
TGridTable StaleTable() {
  TGridTable table;
  table.Data = GridOf({{"old", "1"}});
  table.Nums = {{1.0f}};
  table.Rows = 1;
  table.Cols = 2;
  table.Headers = {"Old", "S"};
  table.HeadersNum = {"S"};
  return table;
}

// Runs an import in its constructor and keeps all that came out of it. Table and Log are
// initialized before the constructor's body, so the import starts from the stale table and an
// empty log.
struct TImport {
  TGridTable Table = StaleTable();
  TRecordingLog Log;
  TImportResult Result;

  TImport(
      const std::string& path, char decimalSeparator = '.', TClock clock = [] { return Noon; }) {
    Result = ImportTableFile(path, Table, decimalSeparator, Log, THeaderMode::Automatic, clock);
  }
};

// What a refused import must leave: no rows, no columns and none of the stale table's names or
// numbers. Headers are cleared as well, unlike with ClearGridTable, which keeps them. The log is
// left to the caller, because the reason differs from case to case.
void ExpectEmpty(const TImport& import) {
  EXPECT_FALSE(import.Result.Loaded);
  EXPECT_FALSE(import.Result.Complete);
  EXPECT_TRUE(import.Result.DataColumns.empty());
  EXPECT_EQ(import.Result.AnalysisName, "");
  EXPECT_EQ(import.Table.Rows, 0);
  EXPECT_EQ(import.Table.Cols, 0);
  EXPECT_TRUE(import.Table.Data.Empty());
  EXPECT_TRUE(import.Table.Headers.empty());
  EXPECT_TRUE(import.Table.Nums.empty());
  EXPECT_TRUE(import.Table.HeadersNum.empty());
}

}  // namespace

// The test does not ask for one well-formed number: an empty text and "1.234.5" pass. Blanks and
// tabs do not, so a cell has to be trimmed before it is tested.
TEST(TableImport, IsNumericText) {
  const struct {
    const char* text;
    bool numeric;
  } cases[] = {
      {"", true},   {"1.5E3", true}, {"-0,25", true}, {"1.234.5", true}, {"1.5e3", true},
      {"+3", true}, {"NA", false},   {" 1", false},   {"1\t", false},    {"\xb5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsNumericText(c.text), c.numeric);
  }
}

// The name runs from the last slash to the first dot after it. So "set1.final.txt" gives "set1",
// the dot in the folder "/runs.v2" cuts nothing, and a file name that begins with a dot gives an
// empty name.
TEST(TableImport, AnalysisNameFromFileName) {
  const struct {
    const char* file;
    const char* name;
  } cases[] = {
      {"/data/Expression data.txt", "Expression data"},
      {"set1.final.txt", "set1"},
      {"/data/data", "data"},
      {"/runs.v2/table", "table"},
      {"/data/.hidden.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(AnalysisNameFromFileName(c.file), c.name);
  }
}

// The count is that of the line feeds, plus one for a last line that has no line feed but holds
// more than padding. A carriage return alone ends no line, so "a\rb\rc\r" is one line.
TEST(TableImport, CountFileLines) {
  TTempFolder folder;
  // The NUL is added as a string of its own, since a literal passed without a length would end at
  // it.
  const std::string padding = "\x1A" + std::string(1, '\0') + "\x08";
  const struct {
    const char* what;
    std::string bytes;
    int lines;
  } cases[] = {
      {"empty", "", 0},
      {"one line without line feed", "a", 1},
      {"one line", "a\n", 1},
      {"last line without line feed", "a\nb", 2},
      {"two lines", "a\r\nb\r\n", 2},
      {"empty last line", "a\nb\n\n", 3},
      {"padding after the last line feed", "a\nb\n" + padding, 2},
      {"padding after an unended line", "a\nb" + padding, 2},
      {"carriage returns only", "a\rb\rc\r", 1},
      {"unended line beyond 64 KiB", std::string(70'000, 'x') + "\n" + std::string(70'000, 'y'), 2},
      // Only the last 64 KiB are scanned back: an unended line hidden behind
      // more padding than that is not counted.
      {"padding longer than 64 KiB", "a\nb" + std::string(70'000, '\0'), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CountFileLines(folder.Write("count.txt", c.bytes)), c.lines);
  }
  // A path that cannot be read counts as 0 lines, just like an empty file, so a caller cannot tell
  // the two apart by the count.
  EXPECT_EQ(CountFileLines(folder.File("missing.txt")), 0);
  EXPECT_EQ(CountFileLines(folder.File("")), 0);  // the folder itself
}

TEST(TableImport, ReadsTables) {
  const struct {
    const char* what;
    std::string bytes;
    char separator;
    // A header line one cell shorter than the rows gets an empty name in front, so "S1\tS2" above
    // three cells becomes "", "S1", "S2". Tabs that pad the end of the header add no columns, and
    // blanks around inner names are kept although those around data cells are trimmed.
    std::vector<std::string> headers;
    TRows data;
    // The second data row decides, or the only row if there is just one. In the case with a Note
    // column holding "x", "4" and "y", that column counts as data for its "4", while S1 does not
    // for its "NA". An empty cell passes as a number. With more than one column, the first is
    // never a data column, even when its cells are numbers.
    std::vector<bool> dataColumns;
    // False when a line had a wrong number of cells. Such a table still counts as loaded, so
    // callers have to look at both flags.
    bool complete;
    std::vector<std::string> log;  // after "[1] Data import"
  } cases[] = {
      {"header and two rows",
       "Gene\tS1\tS2\nA\t1\t2\nB\t3\t4\n",
       '.',
       {"Gene", "S1", "S2"},
       {{"A", "1", "2"}, {"B", "3", "4"}},
       {false, true, true},
       true,
       {Summary(3, 2, 2)}},
      {"no header",
       "1\t2\n3\t4\n",
       '.',
       {"Column1", "Column2"},
       {{"1", "2"}, {"3", "4"}},
       {false, true},
       true,
       {Summary(2, 2, 1), Generic}},
      {"empty inner header cell is an unnamed column",
       "Gene\t\tS2\nA\t1\t2\n",
       '.',
       {"Gene", "", "S2"},
       {{"A", "1", "2"}},
       {false, true, true},
       true,
       {Summary(3, 1, 2)}},
      {"header with leading tab names every column but the first",
       "\tS1\tS2\nA\t1\t2\nB\t3\t4\n",
       '.',
       {"", "S1", "S2"},
       {{"A", "1", "2"}, {"B", "3", "4"}},
       {false, true, true},
       true,
       {Summary(3, 2, 2)}},
      {"header one cell short names every column but the first",
       "S1\tS2\r\nA\t1\t2\r\nB\t3\t4\r\n",
       '.',
       {"", "S1", "S2"},
       {{"A", "1", "2"}, {"B", "3", "4"}},
       {false, true, true},
       true,
       {Summary(3, 2, 2)}},
      {"byte-order mark goes",
       "\xEF\xBB\xBFProbe\tS1\nA\t1\nB\t2\n",
       '.',
       {"Probe", "S1"},
       {{"A", "1"}, {"B", "2"}},
       {false, true},
       true,
       {Summary(2, 2, 1)}},
      {"empty last value before the line end, tabs padding lines",
       "Gene\tS1\tS2\t\nA\t1\t\nB\t3\t4\t\t\n\t5\t6\n",
       '.',
       {"Gene", "S1", "S2"},
       {{"A", "1", ""}, {"B", "3", "4"}, {"", "5", "6"}},
       {false, true, true},
       true,
       {Summary(3, 3, 2)}},
      {"lower-case exponent and plus sign are numbers",
       "Gene\tS1\tS2\nA\t1\t2\nB\t7.5e0\t+7.5\n",
       '.',
       {"Gene", "S1", "S2"},
       {{"A", "1", "2"}, {"B", "7.5e0", "+7.5"}},
       {false, true, true},
       true,
       {Summary(3, 2, 2)}},
      {"a column left out for one cell is named",
       "Gene\tS1\tS2\tNote\nA\t1\t2\tx\nB\tNA\t3\t4\nC\t4\t5\ty\n",
       '.',
       {"Gene", "S1", "S2", "Note"},
       {{"A", "1", "2", "x"}, {"B", "NA", "3", "4"}, {"C", "4", "5", "y"}},
       {false, false, true, true},
       true,
       {Summary(4, 3, 2),
        "   Note: Column \"S1\" was not taken as a data column for its cell \"NA\" in row 2, although most "
        "of its cells are numbers"}},
      {"one column", "S1\n5\n7\n", '.', {"S1"}, {{"5"}, {"7"}}, {true}, true, {Summary(1, 2, 1)}},
      {"last line without line feed",
       "Gene\tS1\nA\t1\nB\t2",
       '.',
       {"Gene", "S1"},
       {{"A", "1"}, {"B", "2"}},
       {false, true},
       true,
       {Summary(2, 2, 1)}},
      {"CR LF line ends",
       "Gene\tS1\r\nA\t1\r\nB\t2\r\n",
       '.',
       {"Gene", "S1"},
       {{"A", "1"}, {"B", "2"}},
       {false, true},
       true,
       {Summary(2, 2, 1)}},
      {"cells trimmed, inner header cells not",
       "Gene\t S1 \tS2\nA\t  1 \t2\t\nB \t2\t3\n",
       '.',
       {"Gene", " S1 ", "S2"},
       {{"A", "1", "2"}, {"B", "2", "3"}},
       {false, true, true},
       true,
       {Summary(3, 2, 2)}},
      {"blank cells and padded cells",
       "Gene\tS1\tS2\tS3\nA\t \t \t1,5\t\t\n B\x01\t\t2\t \x7f"
       "3 \r\n",
       '.',
       {"Gene", "S1", "S2", "S3"},
       {{"A", "", "", "1,5"},
        {"B", "", "2",
         "\x7f"
         "3"}},
       {false, true, true, false},
       true,
       {Summary(4, 2, 2)}},
      {"extra cell in a later data row",
       "Gene\tS1\nA\t1\nB\t3\t4\nC\t5\n",
       '.',
       {"Gene", "S1"},
       {{"A", "1"}, {"", ""}, {"", ""}},
       {false, true},
       false,
       {Mismatch, "   Line 3 has 3 cell(s) where the table has 2 column(s)", Summary(2, 3, 1)}},
      {"ragged second data row",
       "Gene\tS1\tS2\nA\t1\tx\nB\t3\nC\t5\t6\n",
       '.',
       {"Gene", "S1", "S2"},
       {{"A", "1", "x"}, {"", "", ""}, {"", "", ""}},
       {false, true, true},
       false,
       {Mismatch, "   Line 3 has 2 cell(s) where the table has 3 column(s)", Summary(3, 3, 2)}},
      {"short first data row",
       "Gene\tS1\tS2\nA\t1\nB\t3\t4\n",
       '.',
       {"Gene", "S1", "S2"},
       {{"", "", ""}, {"", "", ""}},
       {false, true, true},
       false,
       {Mismatch, "   Line 2 has 2 cell(s) where the table has 3 column(s)", Summary(3, 2, 2)}},
      {"blank lines at the end are no rows",
       "Gene\tS1\r\nA\t1\r\nB\t2\r\n\r\n \t \r\n\n",
       '.',
       {"Gene", "S1"},
       {{"A", "1"}, {"B", "2"}},
       {false, true},
       true,
       {Summary(2, 2, 1)}},
      {"a blank line between rows is a row of empty cells",
       "Gene\tS1\nA\t1\n\nB\t2\n",
       '.',
       {"Gene", "S1"},
       {{"A", "1"}, {"", ""}, {"B", "2"}},
       {false, true},
       true,
       {Summary(2, 3, 1)}},
      {"single data row decides the data columns",
       "Gene\tS1\tS2\nA\t1\tx\n",
       '.',
       {"Gene", "S1", "S2"},
       {{"A", "1", "x"}},
       {false, true, false},
       true,
       {Summary(3, 1, 1)}},
      {"commas stay as written",
       "Gene\tS,1\n1005_at,x.y\t0,25\nB\t1,234.5\n",
       '.',
       {"Gene", "S,1"},
       {{"1005_at,x.y", "0,25"}, {"B", "1,234.5"}},
       {false, true},
       true,
       {Summary(2, 2, 1)}},
      {"points stay as written",
       "Gene\tS.1\nENSG00000000005.6\t0.25\nB\t1.5\n",
       ',',
       {"Gene", "S.1"},
       {{"ENSG00000000005.6", "0.25"}, {"B", "1.5"}},
       {false, true},
       true,
       {Summary(2, 2, 1)}},
      {"NUL bytes inside cells and at the end",
       std::string("Gene\tS1\nA\0B\t1\nC\t2\0\0", 20),
       '.',
       {"Gene", "S1"},
       {{std::string("A\0B", 3), "1"}, {"C", "2"}},
       {false, true},
       true,
       {Summary(2, 2, 1)}},
  };
  TTempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case writes over the same file, whose name gives the analysis name "Case table"
    // expected for all of them.
    const TImport import(folder.Write("Case table.txt", c.bytes), c.separator);
    EXPECT_EQ(import.Table.Headers, c.headers);
    EXPECT_EQ(RowsOf(import.Table.Data), c.data);
    // The row count comes from the counted lines, so it includes the rows that stay empty after a
    // bad line.
    EXPECT_EQ(import.Table.Rows, static_cast<int>(c.data.size()));
    EXPECT_EQ(import.Table.Cols, static_cast<int>(c.headers.size()));
    // The import drops the stale numbers but puts no new ones in their place: the cells are stored
    // as text, and a "0,25" keeps its comma.
    EXPECT_TRUE(import.Table.Nums.empty());
    EXPECT_TRUE(import.Result.Loaded);
    EXPECT_EQ(import.Result.Complete, c.complete);
    EXPECT_EQ(import.Result.DataColumns, c.dataColumns);
    EXPECT_EQ(import.Result.DataColumnCount,
              static_cast<int>(std::count(c.dataColumns.begin(), c.dataColumns.end(), true)));
    // The first column serves as the annotation column as soon as there is another one; a single
    // column is data, and -1 says that there is no annotation.
    EXPECT_EQ(import.Result.AnnotationColumn, c.headers.size() > 1 ? 0 : -1);
    EXPECT_EQ(import.Result.AnalysisName, "Case table");
    // No case has a real header named "Column1", so finding that name means the names were made
    // up.
    EXPECT_EQ(import.Result.GenericNames, c.headers[0] == "Column1");
    std::vector<std::string> log{"[1] Data import"};
    log.insert(log.end(), c.log.begin(), c.log.end());
    // The whole log is compared, so order counts: the complaint about a bad line comes before the
    // summary, and the notes on column names and left-out columns come after it.
    EXPECT_EQ(import.Log.Messages(), log);
  }
}

TEST(TableImport, RejectsUnusableFiles) {
  TTempFolder folder;
  std::filesystem::create_directory(folder.File("folder.txt"));
  // 500 columns over 100,000 blank lines would be 50 million empty cells.
  std::string wideHeader = "Gene";
  // Adds S1 to S499 behind "Gene", which makes 500 columns.
  for (int k = 1; k < 500; ++k) wideHeader += "\tS" + std::to_string(k);
  // The files are written while this array is built, so all of them exist before the first import
  // runs. Where a message names the file, File gives the path that Write used for the same name.
  const struct {
    const char* what;
    std::string path;
    std::string message;
  } cases[] = {
      {"empty file", folder.Write("empty.txt", ""), Inappropriate},
      {"one line", folder.Write("one.txt", "Gene\tS1\n"), Inappropriate},
      {"one unended line", folder.Write("unended.txt", "Gene\tS1"), Inappropriate},
      {"carriage returns only", folder.Write("cr.txt", "Gene\tS1\rA\t1\rB\t2\r"), Inappropriate},
      {"blank first line", folder.Write("blank.txt", " \t \nA\t1\nB\t2\n"), Inappropriate},
      {"empty first line", folder.Write("emptyfirst.txt", "\nA\t1\nB\t2\n"), Inappropriate},
      {"missing file", folder.File("missing.txt"),
       "   Error: Cannot read file " + folder.File("missing.txt") + ": No such file or directory"},
      {"a folder", folder.File("folder.txt"),
       "   Error: Cannot read file " + folder.File("folder.txt") + ": Is a directory"},
      {"far too many blank lines",
       folder.Write("blank lines.txt", wideHeader + "\n" + std::string(100'000, '\n')),
       "   Error: Too many short lines for 500 column(s) in file " + folder.File("blank lines.txt") +
           "; the table was not loaded"},
      {"single line of 10 MB", folder.Write("long.txt", std::string(10'000'000, '7')), Inappropriate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TImport import(c.path);
    ExpectEmpty(import);
    // Exactly two lines are expected, so a refused file must not be followed by a summary or a
    // second complaint.
    EXPECT_EQ(import.Log.Messages(), (std::vector<std::string>{"[1] Data import", c.message}));
  }
}

TEST(TableImport, HeaderChoice) {
  // Sample names made of digits look like numbers to the test of any number;
  // the automatic choice tells them by what stands below them.
  const std::string digits = "Probe\t01005\t01010\nA\t7.5\t8.25\nB\t6.5\t9.75\n";
  const std::string wholeBelow = "Probe\t01005\t01010\nA\t7\t8\nB\t6\t9\n";
  // Nothing marks this first line as names: it has no leading zeros, and the rows below hold whole
  // numbers too. The automatic choice therefore leaves it as data and gives no note.
  const std::string plainWhole = "Gene\t1\t2\nA\t7\t8\nB\t6\t9\n";
  const std::string note =
      "   Note: The first line was read as data, but its cells in the data columns are whole numbers and the "
      "rows "
      "below are not: if they are column names (sample numbers), choose that the first line holds column "
      "names";
  // Expected when the rows below are whole numbers as well, so that the leading zeros are the only
  // sign of names.
  const std::string zerosNote =
      "   Note: The first line was read as data, but its cells in the data columns are whole numbers with "
      "leading zeros: if they are column names (sample numbers), choose that the first line holds column "
      "names";
  // Builds the note for a first line that was taken as names, with the sign that decided it in the
  // middle. The table called digits shows both signs, leading zeros and fractions below, and its
  // note gives the fractions as the reason.
  const auto namesNote = [](const std::string& why) {
    return "   Note: The first line was read as column names: its cells in the data columns are whole "
           "numbers" +
           why +
           ", so they are taken for sample numbers; to read it as data, choose that the first line holds no "
           "column names";
  };
  const struct {
    const char* what;
    std::string bytes;
    THeaderMode header;
    std::vector<std::string> headers;
    TRows data;
    std::vector<std::string> log;  // after the summary line
  } cases[] = {
      {"automatic reads whole numbers above fractions as names, and says so",
       digits,
       THeaderMode::Automatic,
       {"Probe", "01005", "01010"},
       {{"A", "7.5", "8.25"}, {"B", "6.5", "9.75"}},
       {namesNote(" and the rows below are not")}},
      {"automatic reads whole numbers with leading zeros as names above counts",
       wholeBelow,
       THeaderMode::Automatic,
       {"Probe", "01005", "01010"},
       {{"A", "7", "8"}, {"B", "6", "9"}},
       {namesNote(" with leading zeros")}},
      {"automatic keeps plain whole numbers above whole numbers as data",
       plainWhole,
       THeaderMode::Automatic,
       {"Column1", "Column2", "Column3"},
       {{"Gene", "1", "2"}, {"A", "7", "8"}, {"B", "6", "9"}},
       {Generic}},
      {"the test of any number reads digit names as data, with a note",
       digits,
       THeaderMode::AnyNumber,
       {"Column1", "Column2", "Column3"},
       {{"Probe", "01005", "01010"}, {"A", "7.5", "8.25"}, {"B", "6.5", "9.75"}},
       {Generic, note}},
      {"the test of any number, leading zeros above counts",
       wholeBelow,
       THeaderMode::AnyNumber,
       {"Column1", "Column2", "Column3"},
       {{"Probe", "01005", "01010"}, {"A", "7", "8"}, {"B", "6", "9"}},
       {Generic, zerosNote}},
      {"no note for plain whole numbers above whole numbers",
       plainWhole,
       THeaderMode::AnyNumber,
       {"Column1", "Column2", "Column3"},
       {{"Gene", "1", "2"}, {"A", "7", "8"}, {"B", "6", "9"}},
       {Generic}},
      {"names",
       digits,
       THeaderMode::Names,
       {"Probe", "01005", "01010"},
       {{"A", "7.5", "8.25"}, {"B", "6.5", "9.75"}},
       {}},
      {"data, chosen: no note",
       digits,
       THeaderMode::Data,
       {"Column1", "Column2", "Column3"},
       {{"Probe", "01005", "01010"}, {"A", "7.5", "8.25"}, {"B", "6.5", "9.75"}},
       {Generic}},
      {"data on a line of names",
       "Gene\tS1\nA\t1\n",
       THeaderMode::Data,
       {"Column1", "Column2"},
       {{"Gene", "S1"}, {"A", "1"}},
       {Generic}},
  };
  TTempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TGridTable table;
    TRecordingLog log;
    // The clock stands still here as well, though the summary line that carries the duration is
    // taken off before the comparison.
    const TImportResult result =
        ImportTableFile(folder.Write("t.txt", c.bytes), table, '.', log, c.header, [] { return Noon; });
    EXPECT_EQ(table.Headers, c.headers);
    EXPECT_EQ(RowsOf(table.Data), c.data);
    EXPECT_EQ(result.GenericNames, c.headers[0] == "Column1");
    // Two expected lines occur only where generic names come with a note that the line may hold
    // names after all. When the line was taken as names there is at most one, and NamesLikely is
    // false.
    EXPECT_EQ(result.NamesLikely, c.log.size() > 1);
    std::vector<std::string> lines = log.Messages();
    // The erase below needs two messages to remove, the opening line and the summary, so a shorter
    // log has to end the test here.
    ASSERT_GE(lines.size(), 2u);
    lines.erase(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(lines, c.log);
  }
}

TEST(TableImport, CompressedFilesPipesAndTextInMemory) {
  TTempFolder folder;
  const std::string text = "\xEF\xBB\xBFGene\tS1\nA\t1\nB\t2\n";
  const TRows rows{{"A", "1"}, {"B", "2"}};
  // Two gzip members, as concatenated files and block-compressing tools give.
  const std::string packed = folder.File("t.tsv.gz");
  {
    gzFile out = gzopen(packed.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Twelve bytes are the three of the byte-order mark, the eight of the header line and the "A"
    // of the first row. The members thus meet in the middle of a line, and a reader that stopped
    // after the first one would lose both rows.
    gzwrite(out, text.data(), 12);
    gzclose(out);
    // Append mode makes zlib add a second member behind the finished first one instead of
    // replacing it.
    out = gzopen(packed.c_str(), "ab");
    gzwrite(out, text.data() + 12, static_cast<unsigned>(text.size() - 12));
    gzclose(out);
  }
  {
    const TImport import(packed);
    EXPECT_EQ(import.Table.Headers, (std::vector<std::string>{"Gene", "S1"}));
    EXPECT_EQ(RowsOf(import.Table.Data), rows);
    // The name ends at the first dot, so both endings of "t.tsv.gz" go.
    EXPECT_EQ(import.Result.AnalysisName, "t");
  }
  {
    std::ifstream in(packed, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The same call takes plain and packed bytes and has to tell them apart by their content, as
    // the label "standard input" says nothing about it.
    for (const std::string& source : {text, bytes}) {
      TGridTable table;
      TRecordingLog log;
      const TImportResult result = ImportTableText(source, "standard input", table, '.', log);
      EXPECT_TRUE(result.Complete);
      // The label only serves messages: text in memory has no file name from which an analysis
      // name could be taken.
      EXPECT_EQ(result.AnalysisName, "");
      EXPECT_EQ(RowsOf(table.Data), rows);
    }
  }

  std::string cut;
  {
    std::ifstream in(packed, std::ios::binary);
    cut.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Twenty bytes hold the ten of the gzip header and only a beginning of the first member's
    // data, so unpacking runs out of input before the member is complete.
    cut.resize(20);
  }
  const std::string fifo = folder.File("pipe");
  // No one opens the pipe for writing, so an ordinary open for reading would block. The import has
  // to refuse it by its kind for this test to end at all.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* what;
    std::string path;
    std::string message;
  } failures[] = {
      {"cut gzip", folder.Write("cut.gz", cut),
       "   Error: Cannot read file " + folder.File("cut.gz") + ": the gzip"},
      {"UTF-16", folder.Write("wide.txt", std::string("\xFF\xFEG\0e\0\n\0", 8)),
       "   Error: File " + folder.File("wide.txt") +
           " is not UTF-8 or a single-byte text (looks like UTF-16)"},
      {"UTF-16 without its mark", folder.Write("wide2.txt", std::string("G\0e\0\t\0S\0\n\0A\0", 12)),
       "   Error: File " + folder.File("wide2.txt") +
           " is not UTF-8 or a single-byte text (looks like UTF-16)"},
      {"a pipe", fifo, "   Error: " + fifo + " is not a regular file"},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.what);
    const TImport import(c.path);
    ExpectEmpty(import);
    // The next line reads the second message, so a log without one must stop the test first.
    ASSERT_EQ(import.Log.Messages().size(), 2u);
    // Only the beginning is compared: the expected text for the cut gzip breaks off at "the gzip",
    // and the rest of that message is left open.
    EXPECT_EQ(import.Log.Messages()[1].substr(0, c.message.size()), c.message);
  }
}

// gzip data of text, one member.
std::string Packed(const std::string& text) {
  // compressBound allows for the smaller zlib wrapper, so some bytes are added for the gzip header
  // and trailer. The size has to be ample, since deflate is called just once below.
  uLongf size = compressBound(static_cast<uLong>(text.size())) + 32;
  std::string packed(size, '\0');
  z_stream stream{};
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
  // own.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(size);
  deflate(&stream, Z_FINISH);
  // The buffer was sized for the worst case; zero bytes left behind the member would become part
  // of the test's input.
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

// A source read once to its end (standard input): a table comes in whole,
// plain or packed, and one that passes the limits ends with a message that
// names the source and the limit, before it is held whole.
TEST(TableImport, StreamsEndAtTheirLimits) {
  // The loop below brings this past 5,000 bytes, well over the limit of 1,000, while each line
  // stays far below the 100 allowed for one. Only the limit on the whole can stop it.
  std::string large = "Gene\tS1\n";
  while (large.size() < 5'000) large += "Probe" + std::to_string(large.size()) + "\t1.5\n";
  const std::string small = "Gene\tS1\nA\t1\nB\t2\n";
  const struct {
    const char* what;
    std::string bytes;
    // The first limits the unpacked bytes of the whole input, the second those of a single line. A
    // value of 64 << 10 is 65,536, so a line of 70,000 bytes passes it.
    std::uint64_t maxBytes, maxLine;
    std::string message;  // the last log line; empty: the table is read
  } cases[] = {
      {"a table", small, 1'000, 100, ""},
      {"a packed table", Packed(small), 1'000, 100, ""},
      {"a table beyond the largest", large, 1'000, 100,
       "   Error: standard input is too large: it holds more than 1000 bytes, and tables of more than "
       "1000 bytes cannot be loaded"},
      {"packed, unpacking beyond the largest", Packed(large), 1'000, 100,
       "   Error: standard input is too large: it unpacks to more than 1000 bytes, and tables of more than "
       "1000 bytes cannot be loaded"},
      {"zero bytes and no line end", std::string(300'000, '\0'), 1 << 20, 64 << 10,
       "   Error: standard input has a line longer than 64 KiB: it is not a text table"},
      {"a long line late", small + std::string(70'000, 'x') + "\n", 1 << 20, 64 << 10,
       "   Error: standard input has a line longer than 64 KiB: it is not a text table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), stream);
    // The position stands at the end after writing, and C also asks for a repositioning between
    // writing to and reading from the same stream.
    std::rewind(stream);
    TReadLimits limits;
    limits.MaxBytes = c.maxBytes;
    limits.MaxLineBytes = c.maxLine;
    TGridTable table = StaleTable();
    TRecordingLog log;
    const TImportResult result =
        ImportTableStream(stream, "standard input", table, '.', log, THeaderMode::Automatic, limits);
    std::fclose(stream);
    EXPECT_FALSE(result.Stopped);
    if (c.message.empty()) {
      EXPECT_TRUE(result.Complete);
      EXPECT_EQ(RowsOf(table.Data), (TRows{{"A", "1"}, {"B", "2"}}));
      continue;
    }
    EXPECT_FALSE(result.Loaded);
    // In the case of the late long line, good rows come before the bad one, and they must not stay
    // in the table either.
    EXPECT_TRUE(table.Data.Empty());
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"[1] Data import", c.message}));
  }
  // The same rule holds for a file; its size alone is checked first.
  TTempFolder folder;
  TGridTable table;
  TRecordingLog log;
  TReadLimits limits;
  // Only the limit for a line is lowered. The 300,000 zero bytes hold no line feed, so they form
  // one line longer than 65,536 bytes.
  limits.MaxLineBytes = 64 << 10;
  const std::string zeros = folder.Write("zeros.bin", std::string(300'000, '\0'));
  ImportTableFile(
      zeros, table, '.', log, THeaderMode::Automatic, [] { return Noon; }, limits);
  EXPECT_EQ(log.Messages().back(),
            "   Error: File " + zeros + " has a line longer than 64 KiB: it is not a text table");
}

// A stop request ends the reading of a pipe whose writer sends part of a
// table and then nothing, without closing it.
TEST(TableImport, AStopEndsTheReadingOfAPipeThatNeverEnds) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string start = "Gene\tS1\nA\t1\n";
  // The writing end stays open after this, so the reader gets two whole lines and then waits, with
  // no end of file to release it.
  ASSERT_EQ(write(ends[1], start.data(), start.size()), static_cast<ssize_t>(start.size()));
  std::FILE* stream = fdopen(ends[0], "rb");
  ASSERT_NE(stream, nullptr);
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::condition_variable changed;
  bool returned = false;
  // Set only by the stopper thread when it had to close the writing end itself. It is read after
  // the join, which orders the two threads.
  bool writerClosed = false;
  std::thread stopper([&] {
    // Gives the import time to take in the first bytes and wait for more, so that the stop meets a
    // reading under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    // Should the reading not see the stop, closing the pipe ends it anyway
    // rather than leaving the test hanging.
    std::unique_lock<std::mutex> guard(lock);
    // The predicate covers a return that comes before the wait begins, in which case no
    // notification would follow. The wait gives false only if the import is still running after 20
    // seconds.
    if (!changed.wait_for(guard, std::chrono::seconds(20), [&] { return returned; })) {
      writerClosed = true;
      ::close(ends[1]);
    }
  });
  TReadLimits limits;
  // The limits hold a pointer to the flag, so the flag has to live until the import returns.
  limits.Stop = &stop;
  TGridTable table = StaleTable();
  TRecordingLog log;
  const TImportResult result =
      ImportTableStream(stream, "standard input", table, '.', log, THeaderMode::Automatic, limits);
  {
    // The flag is set under the mutex, so the stopper cannot test it and then miss the
    // notification that comes right after.
    std::lock_guard<std::mutex> guard(lock);
    returned = true;
  }
  changed.notify_all();
  stopper.join();
  // If the stopper had to close the pipe, the import ended through the end of its input and not
  // through the stop, which counts as a failure.
  EXPECT_FALSE(writerClosed);
  // The descriptor is closed once only: the stopper may have done it already, and its number could
  // by then belong to something else.
  if (!writerClosed) ::close(ends[1]);
  std::fclose(stream);
  EXPECT_TRUE(result.Stopped);
  EXPECT_FALSE(result.Loaded);
  EXPECT_TRUE(table.Data.Empty());
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{"[1] Data import", "   The reading of standard input was stopped"}));
}

// The window watches a reading's progress and may stop it: a plain file's
// and a text's bytes pass twice (counted, then read), and a stop before the
// first block leaves no table and says so.
TEST(TableImport, ProgressAndStopOfFilesAndText) {
  TTempFolder folder;
  const std::string text = "Gene\tS1\tS2\nA\t1\t2\nB\t3\t4\n";
  const std::string path = folder.Write("t.txt", text);
  for (const bool fromFile : {true, false}) {
    SCOPED_TRACE(fromFile ? "file" : "text");
    // Messages put the word "File" before a path, but use the label of a text as it was given.
    const std::string source = fromFile ? "File " + path : std::string("clipboard");
    // Wraps both ways in behind one call, so that the checks below hold for a file and for a text
    // with the same limits.
    const auto import = [&](TReadLimits limits, TGridTable& table, TRecordingLog& log) {
      const TClock clock = [] { return Noon; };
      return fromFile
                 ? ImportTableFile(path, table, '.', log, THeaderMode::Automatic, clock, limits)
                 : ImportTableText(text, "clipboard", table, '.', log, THeaderMode::Automatic, clock, limits);
    };
    std::atomic<std::uint64_t> progress{0};
    TReadLimits watched;
    watched.Progress = &progress;
    TGridTable table;
    TRecordingLog log;
    EXPECT_TRUE(import(watched, table, log).Complete);
    // The text has 23 bytes, so the counter ends at 46. A display that compares it with the size
    // has to reckon with twice the size.
    EXPECT_EQ(progress.load(), 2 * text.size());

    // The flag is already set when the import starts, so it must be looked at before the first
    // block is taken.
    const std::atomic<bool> stop{true};
    TReadLimits stopped;
    stopped.Stop = &stop;
    TGridTable stale = StaleTable();
    TRecordingLog stopLog;
    const TImportResult result = import(stopped, stale, stopLog);
    EXPECT_TRUE(result.Stopped);
    EXPECT_FALSE(result.Loaded);
    EXPECT_TRUE(stale.Data.Empty());
    EXPECT_EQ(stopLog.Messages(),
              (std::vector<std::string>{"[1] Data import", "   The reading of " + source + " was stopped"}));
  }
}

// The line count and the cells are two passes over a file: one that changes
// in between (cut short at a line end, still being written, rewritten in
// place) is refused, never loaded with other or fewer rows than counted.
TEST(TableImport, AFileChangedBetweenThePassesIsRefused) {
  std::string text = "Gene\tS1\n";
  for (int i = 0; i < 4000; ++i) text += "g" + std::to_string(i) + "\t" + std::to_string(i) + ".5\n";
  // The position just behind a line feed past the middle. A file cut there still consists of
  // whole, well-formed lines, so only the comparison with the first pass can show that rows are
  // gone. Three bytes further on, the cut leaves a short last line with no tab.
  const std::size_t halfway = text.find('\n', text.size() / 2) + 1;
  // Returns the change as a function of the path, because the path is known only once each case
  // has its folder. The size is copied into it, as the parameter is gone by the time the change
  // runs.
  const auto cut = [](std::size_t size) {
    return [size](const std::string& path) { std::filesystem::resize_file(path, size); };
  };
  // The stream is a temporary that closes at the end of the statement, so the new line is in the
  // file before the second pass begins.
  const auto append = [](const std::string& path) { std::ofstream(path, std::ios::app) << "late\t1\n"; };
  const auto rewrite = [&](const std::string& path) {
    std::string other = text;
    // The second byte from the end is the 5 of "3999.5". Replacing it keeps the size and the
    // number of lines, so neither can give the change away.
    other[text.size() - 2] = '7';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << other;
    // Coarse time stamps could leave the time as it was.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
  };
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
  } cases[] = {
      {"cut at a line end", cut(halfway)},
      {"cut within a line", cut(halfway + 3)},
      {"grown", append},
      {"rewritten, same size", rewrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempFolder folder;
    const std::string path = folder.Write("t.txt", text);
    TReadLimits limits;
    // Runs after the lines are counted and before the cells are read, the one moment when a change
    // could make the two disagree.
    limits.BetweenPasses = [&] { c.change(path); };
    TGridTable table = StaleTable();
    TRecordingLog log;
    const TImportResult result = ImportTableFile(
        path, table, '.', log, THeaderMode::Automatic, [] { return Noon; }, limits);
    EXPECT_FALSE(result.Loaded);
    // The result carries the problem without the log's indent and "Error:", for a caller that
    // shows it elsewhere.
    EXPECT_EQ(result.Problem, "file " + path + " changed while being read; the table was not loaded");
    EXPECT_TRUE(table.Data.Empty());
    // (A cut within a line is also logged as the short line it left.)
    EXPECT_EQ(log.Messages().back(),
              "   Error: File " + path + " changed while being read; the table was not loaded");
  }
  // Unchanged, the same file loads whole.
  TTempFolder folder;
  TReadLimits limits;
  // A hook that does nothing shows that the refusals above come from the changed file and not from
  // the hook being set.
  limits.BetweenPasses = [] {};
  TGridTable table;
  TRecordingLog log;
  const std::string path = folder.Write("t.txt", text);
  EXPECT_TRUE(ImportTableFile(
                  path, table, '.', log, THeaderMode::Automatic, [] { return Noon; }, limits)
                  .Complete);
  EXPECT_EQ(table.Rows, 4000);
}

TEST(TableImport, RefusesFilesBeyondFourGiBWithoutReadingThem) {
  TTempFolder folder;
  // Sparse: it takes no room and holds only zeros.
  const std::string path = folder.Write("huge.txt", "Gene\tS1\nA\t1\n");
  // Sets the size to 4,294,967,296 bytes, exactly the 4.0 GiB of the message. The shift needs a
  // 64-bit type, as a 32-bit int cannot be shifted by 32. Importing the file has to end at its
  // size, without going through the zeros.
  std::filesystem::resize_file(path, std::uintmax_t{1} << 32);
  const TImport import(path);
  ExpectEmpty(import);
  EXPECT_EQ(import.Log.Messages(),
            (std::vector<std::string>{"[1] Data import", "   Error: File " + path +
                                                             " is too large (4.0 GiB): tables of more "
                                                             "than 4 GiB cannot be loaded"}));
}

TEST(TableImport, UnreadableFileIsReported) {
  TTempFolder folder;
  const std::string path = folder.Write("locked.txt", "Gene\tS1\nA\t1\n");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  // A user such as root can open the file despite its permissions, and then there is no failure to
  // report. Trying the open answers this for whatever user runs the test.
  if (std::ifstream(path).is_open()) GTEST_SKIP() << "permissions do not bind this user";
  const TImport import(path);
  ExpectEmpty(import);
  EXPECT_EQ(import.Log.Messages(),
            (std::vector<std::string>{"[1] Data import",
                                      "   Error: Cannot read file " + path + ": Permission denied"}));
}

TEST(TableImport, ReadsLinesLongerThanItsBuffer) {
  TTempFolder folder;
  // Ten million bytes in one cell, so the line spans many blocks. It also shows that the limit for
  // a line, when none is set, lies above this length.
  const std::string cell(10'000'000, '7');
  const TImport import(folder.Write("wide.txt", "Gene\tS1\nA\t" + cell + "\nB\t1\n"));
  // The checks below index both rows, so a table without them has to stop the test here.
  ASSERT_EQ(import.Table.Rows, 2);
  EXPECT_EQ(import.Table.Data[0][1], cell);
  EXPECT_EQ(import.Table.Data[1][1], "1");
  EXPECT_TRUE(import.Result.Complete);
}

TEST(TableImport, SummaryCarriesTheImportsDuration) {
  TTempFolder folder;
  // Counts the clock's calls. The first gives the start, and every later one gives 65 seconds
  // after it, so the logged duration is 1m 5s however often the clock is read again.
  int calls = 0;
  const TImport import(folder.Write("t.txt", "Gene\tS1\nA\t1\nB\t2\n"), '.',
                       [&] { return Noon + std::chrono::seconds(calls++ == 0 ? 0 : 65); });
  EXPECT_EQ(import.Log.Messages().back(), Summary(2, 2, 1, "1m 5s "));
}

TEST(TableImport, RealExpressionTable) {
  // Its sample names are digits only ("01005"): the automatic choice reads
  // them as names, where the test of any number took the line for data.
  const TImport import(QUILLON_FIXTURES "/all8/ALL_8samples_every32.tsv");
  EXPECT_EQ(import.Table.Rows, 395);
  EXPECT_EQ(import.Table.Cols, 9);
  EXPECT_FALSE(import.Result.GenericNames);
  // Says that the names in use are numbers. GenericNames stays false at the same time, because
  // they come from the first line and were not made up.
  EXPECT_TRUE(import.Result.NumberNames);
  EXPECT_TRUE(import.Result.Complete);
  EXPECT_EQ(import.Result.DataColumnCount, 8);
  EXPECT_EQ(import.Result.AnnotationColumn, 0);
  EXPECT_EQ(import.Result.AnalysisName, "ALL_8samples_every32");
  // Names are kept as text; read as numbers, they would lose their leading zeros.
  EXPECT_EQ(import.Table.Headers[1], "01005");
  EXPECT_EQ(import.Table.Headers[8], "04016");
  EXPECT_EQ(import.Table.Data[0][0], "1000_at");
  EXPECT_EQ(import.Table.Data[0][1], "7.59732298116387");
  // Row 394 is the last of the 395, so its first and last cells show that the table was read to
  // its end and in order.
  EXPECT_EQ(import.Table.Data[394][0], "AFFX-MurFAS_at");
  EXPECT_EQ(import.Table.Data[394][8], "3.44671014418035");
}
