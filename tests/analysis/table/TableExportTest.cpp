/*
 * Checks how a TGridTable becomes text and a file: cells are joined by tabs, lines end with CR LF,
 * and the decimal symbol changes in numeric cells only. GridTableText gives the text;
 * SaveGridTable writes the same bytes and returns an empty string on success or the reason for a
 * failure. The tests of saving also read the file back, since a failed save has to leave the
 * earlier one as it was. The last test goes from file to table and back to show that the bytes
 * survive.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CellGridTesting.h"
#include "TempFolder.h"
#include "table/TableExport.h"
#include "table/TableImport.h"

using namespace quillon;
using quillon::test::ReadBytes;
using quillon::test::TableOf;
using quillon::test::TTempFolder;

// Differs from IsNumericText in the import tests: a lower-case exponent and a plus sign are
// refused here, while blanks and semicolons between numbers are accepted.
TEST(TableExport, IsNumericListText) {
  const struct {
    const char* text;
    bool numeric;
  } cases[] = {
      {"", true},       {"1.23456; 2.34567", true},
      {"-1,5E3", true}, {" ", true},
      {"1.5e3", false}, {"+3", false},
      {"NA", false},    {"1\t2", false},
      {"NAN", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsNumericListText(c.text), c.numeric);
  }
}

TEST(TableExport, SanitizeFileName) {
  EXPECT_EQ(SanitizeFileName("A/B:C*D"), "A_B_C_D");
  EXPECT_EQ(SanitizeFileName("/\\:*?><|"), "________");
  EXPECT_EQ(SanitizeFileName("Average signal [1].x"), "Average signal [1].x");
  // An octal escape takes at most three digits, so "\0011" is the control byte 1 followed by the
  // character 1, which stays.
  EXPECT_EQ(SanitizeFileName("S\0011\x1b[31m\x7f"), "S_1_[31m_");
}

TEST(TableExport, FileNamesOfAutomaticSaving) {
  EXPECT_EQ(NoiseLevelTableFileName("/d/", "Run: 1"), "/d/Run: 1 [Noise level table].txt");
  EXPECT_EQ(DecompositionsTableFileName("/d/", "Run"), "/d/Run [Decompositions table].txt");
  EXPECT_EQ(FilteredTableFileName("", "Run"), "Run [Filtered Data].txt");
  // Only the caption is cleaned: the slash in "Run/1" is kept as part of the path, while "a/b?"
  // becomes "a_b_".
  EXPECT_EQ(FigureFileName("/d/", "Run/1", "S1 a/b?", TFigureFormat::Emf), "/d/Run/1 (S1 a_b_).emf");
  // The extension is the format's, also after a caption that holds a dot.
  EXPECT_EQ(FigureFileName("", "Run", "v1.2", TFigureFormat::Png), "Run (v1.2).png");
  EXPECT_EQ(FigureFileName("/d/", "Run", "S", TFigureFormat::Svg), "/d/Run (S).svg");
  EXPECT_EQ(FigureFileName("/d/", "Run", "S", TFigureFormat::Pdf), "/d/Run (S).pdf");
}

// Headers stay as written with either symbol, even when they look like numbers. In a numeric cell
// every comma is replaced, not just the last one, so "1,234.5" becomes "1.234.5".
TEST(TableExport, TableText) {
  const struct {
    const char* what;
    TGridTable table;
    TDecimalSymbol symbol;
    std::string text;
  } cases[] = {
      {"dot converts numeric cells only", TableOf({"0,5", "S"}, {{"0,25", "1,234.5"}, {"a,b", "NA"}}),
       TDecimalSymbol::Dot, "0,5\tS\r\n0.25\t1.234.5\r\na,b\tNA\r\n"},
      {"comma converts lists, leaves lower-case exponents",
       TableOf({"0.5", "Intersection points", "x"}, {{"1.5E3", "1.23456; 2.34567", "1.5e3"}}),
       TDecimalSymbol::Comma, "0.5\tIntersection points\tx\r\n1,5E3\t1,23456; 2,34567\t1.5e3\r\n"},
      {"empty first cell keeps its field", TableOf({"A", "B"}, {{"", "1"}}), TDecimalSymbol::Dot,
       "A\tB\r\n\t1\r\n"},
      {"tabs and line breaks inside cells are not escaped", TableOf({"A"}, {{"x\ty\r\nz"}}),
       TDecimalSymbol::Dot, "A\r\nx\ty\r\nz\r\n"},
      {"headers without rows", TableOf({"A", "B", "C"}, {}), TDecimalSymbol::Dot, "A\tB\tC\r\n"},
      {"empty table", TGridTable{}, TDecimalSymbol::Comma, "\r\n"},
      {"rows and headers shorter than the counts give empty fields",
       [] {
         TGridTable table = TableOf({"A"}, {{"1"}});
         // Both counts are now one larger than what the table holds. The text follows the counts,
         // so each line gets a tab for the second column and a line with a lone tab stands for the
         // second row.
         table.Cols = 2;
         table.Rows = 2;
         return table;
       }(),
       TDecimalSymbol::Dot, "A\t\r\n1\t\r\n\t\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GridTableText(c.table, c.symbol), c.text);
  }
}

TEST(TableExport, ClearedTableKeepsItsNamesButWritesOneEmptyLine) {
  TGridTable table = TableOf({"Sample", "BIC"}, {{"S1", "1.5"}});
  table.Nums = {{1.5f}};
  table.HeadersNum = {"BIC"};
  ClearGridTable(table);
  EXPECT_TRUE(table.Data.Empty());
  EXPECT_EQ(table.Rows, 0);
  EXPECT_EQ(table.Cols, 0);
  EXPECT_EQ(table.Headers, (std::vector<std::string>{"Sample", "BIC"}));
  EXPECT_EQ(table.Nums, (TValueGrid{{1.5f}}));
  EXPECT_EQ(table.HeadersNum, (std::vector<std::string>{"BIC"}));
  // The two names are still in Headers, but the text goes by Cols, which is 0, and leaves just the
  // line end.
  EXPECT_EQ(GridTableText(table, TDecimalSymbol::Dot), "\r\n");
}

TEST(TableExport, SaveWritesTheTableTextAndReplacesTheFile) {
  TTempFolder folder;
  // Large enough to be written in several pieces.
  TGridTable table = TableOf({"Sample", "Value"}, {});
  for (int r = 0; r < 100'000; ++r) table.Data.AppendRow({"S" + std::to_string(r), "0," + std::to_string(r)});
  // AppendRow fills Data alone, and the text goes by Rows, so without this line the new rows would
  // be missing from it.
  table.Rows = static_cast<std::int32_t>(table.Data.RowCount());
  // The old file is longer than the new text of about 1.6 million bytes, so any part of it left
  // standing would show up in the comparison.
  const std::string path = folder.Write("out.txt", std::string(3'000'000, 'x'));

  EXPECT_EQ(SaveGridTable(table, path, TDecimalSymbol::Dot), "");
  EXPECT_EQ(ReadBytes(path), GridTableText(table, TDecimalSymbol::Dot));

  EXPECT_EQ(SaveGridTable(TGridTable{}, path, TDecimalSymbol::Dot), "");
  EXPECT_EQ(ReadBytes(path), "\r\n");
}

TEST(TableExport, SaveOnAFullDiskKeepsTheEarlierFile) {
  TTempFolder folder;
  TGridTable table = TableOf({"Sample", "Value"}, {});
  // These rows come to about 1.4 million bytes, enough to pass the limit of 1,048,583 bytes set
  // below.
  for (int r = 0; r < 100'000; ++r) table.Data.AppendRow({"S" + std::to_string(r), std::to_string(r)});
  table.Rows = static_cast<std::int32_t>(table.Data.RowCount());
  const std::string path = folder.Write("out.txt", "earlier\r\n");
  // The disk fills up in the second piece of the text.
  const TDiskFullForTesting diskFull((std::size_t{1} << 20) + 7);
  EXPECT_EQ(SaveGridTable(table, path, TDecimalSymbol::Dot),
            "Cannot write file " + path + ": No space left on device");
  EXPECT_EQ(ReadBytes(path), "earlier\r\n");
  // Nothing but the earlier file may remain, so a partly written temporary file would fail here.
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"out.txt"});
}

TEST(TableExport, SaveReportsWhyItCouldNotWrite) {
  TTempFolder folder;
  std::filesystem::create_directory(folder.File("taken"));
  const struct {
    const char* what;
    std::string path;
    std::string reason;
  } cases[] = {
      {"missing folder", folder.File("none/out.txt"),
       "Cannot write file " + folder.File("none/out.txt") + ": No such file or directory"},
      {"a folder", folder.File("taken"), "Cannot write file " + folder.File("taken") + ": Is a directory"},
      {"no name", "", "No file name was given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SaveGridTable(TableOf({"A"}, {{"1"}}), c.path, TDecimalSymbol::Dot), c.reason);
  }
  // A device is no place for a table (the full disk's own failure is the
  // atomic writer's test).
  if (std::filesystem::exists("/dev/full")) {
    // The reason names the device rather than a lack of space, which shows that the target's kind
    // is what stops the save.
    EXPECT_EQ(SaveGridTable(TableOf({"A"}, {{"1"}}), "/dev/full", TDecimalSymbol::Dot),
              "Cannot write file /dev/full: Is a device, not a regular file");
  }
}

TEST(TableExport, EightBitTableSurvivesImportAndExport) {
  // Latin-1 bytes that are not valid UTF-8, CR LF line ends and point decimals:
  // the exported text is the file itself.
  const std::string fixture = QUILLON_FIXTURES "/eight_bit_names.txt";
  TGridTable imported;
  TRecordingLog log;
  ASSERT_TRUE(ImportTableFile(fixture, imported, '.', log).Complete);
  EXPECT_EQ(imported.Headers[1], "S\xe9rie 1");
  // The comparison is byte for byte and would fail if the import turned the Latin-1 bytes into
  // UTF-8 or trimmed anything the export cannot put back.
  EXPECT_EQ(GridTableText(imported, TDecimalSymbol::Dot), ReadBytes(fixture));

  TTempFolder folder;
  const std::string saved = folder.File("saved.txt");
  ASSERT_EQ(SaveGridTable(imported, saved, TDecimalSymbol::Dot), "");
  TGridTable again;
  ImportTableFile(saved, again, '.', log);
  EXPECT_EQ(again.Headers, imported.Headers);
  EXPECT_EQ(quillon::test::RowsOf(again.Data), quillon::test::RowsOf(imported.Data));
}
