// Real files in, exact results out: tables as R, pandas, spreadsheets and
// labs write them, run through the whole command line. For each file the exit
// status, the chosen columns, the message's key words, and that every kept
// row (annotation cell and data cells) leaves byte for byte as it came.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliTestSupport.h"

namespace quillon::cli {
namespace {

using test::Fixture;
using test::RunCliWith;
using test::TTempFolder;

// These arguments stand in front of each case's own. The fixed seed and single thread keep a run
// repeatable, and the small counts keep the many full runs short.
const std::vector<std::string> Quick{"--init", "2",      "--kmin", "2",         "--kmax",
                                     "3",      "--seed", "1",      "--threads", "1"};

std::vector<std::string> Split(const std::string& line, char separator = '\t') {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, separator)) cells.push_back(cell);
  // getline yields no cell after a final separator, so "g7\t3.1\t" would give two cells instead of
  // three. The empty last cell is added here; an empty line still gives no cells.
  if (!line.empty() && line.back() == separator) cells.emplace_back();
  return cells;
}

// The two-group fixture's rows as name, S1, S2.
std::vector<std::vector<std::string>> BaseRows() {
  // Opened afresh on each call, with the header line read and dropped. Table indexes cells 1 and 2
  // of every row, so the fixture needs at least three cells per line.
  std::ifstream in(Fixture("cli_two_groups.txt"));
  std::string line;
  std::getline(in, line);
  std::vector<std::vector<std::string>> rows;
  while (std::getline(in, line)) rows.push_back(Split(line));
  return rows;
}

// A table text: header, then the base rows with the annotation from `name`
// and cells changed by `cell` (row, column 1 or 2, text) -> text.
std::string Table(const std::string& header, const std::function<std::string(std::size_t)>& name,
                  const std::function<std::string(std::size_t, int, const std::string&)>& cell = nullptr,
                  const std::string& end = "\n") {
  // The header must bring its own line end, since `end` closes only the data rows; an empty header
  // gives rows alone.
  std::string text = header;
  const auto rows = BaseRows();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string a = rows[r][1], b = rows[r][2];
    if (cell) {
      // `r` counts from 0 without the header. The returned text goes in unescaped, so a tab inside
      // it opens a further column.
      a = cell(r, 1, a);
      b = cell(r, 2, b);
    }
    text += name(r) + "\t" + a + "\t" + b + end;
  }
  return text;
}

std::string Read(const std::string& path) {
  // Binary mode keeps each CR, which the row check needs to see on any platform.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every row of the filtered table is an input row: its annotation cell and
// its data cells are the input's bytes (the input has point decimals, which
// the saved table keeps). Returns the number of rows checked.
int ExpectKeptRowsAsInput(const std::string& input, const std::string& filtered, bool marked,
                          std::size_t annotation = 0) {
  // Keyed by the annotation cell, so the names must be unique within the input: a repeated one
  // would replace the earlier row, and a kept copy of that row would then be reported as changed.
  std::map<std::string, std::vector<std::string>> rows;
  std::istringstream in(input);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    // The input may end its lines with LF or CR LF. Stripping the CR first also turns a line
    // holding only a CR into an empty one, which is skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    auto cells = Split(line);
    const std::string key = cells[annotation];
    // Without the annotation cell the rest are the data cells in file order, wherever the
    // annotation column stood.
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(annotation));
    rows[key] = cells;
  }
  std::istringstream out(filtered);
  std::getline(out, line);
  int checked = 0;
  while (std::getline(out, line)) {
    // getline has taken the LF, so a CR must be left: the saved table is expected to end its lines
    // with CR LF whatever the input used.
    EXPECT_EQ(line.back(), '\r');
    line.pop_back();
    auto cells = Split(line);
    const std::string key = cells[0];
    // In a marked table a further cell follows the annotation and has no counterpart in the input,
    // so two cells go instead of one. A row "g5, mark, NA, 3.1" is compared as "NA, 3.1".
    cells.erase(cells.begin(), cells.begin() + (marked ? 2 : 1));
    const auto found = rows.find(key);
    EXPECT_NE(found, rows.end()) << "annotation cell changed: " << key;
    // EXPECT_NE does not stop the test, so the end iterator has to be kept from being
    // dereferenced.
    if (found != rows.end()) {
      EXPECT_EQ(cells, found->second) << key;
    }
    ++checked;
  }
  // The count lets the caller tell a table whose rows all match from one with no rows, where the
  // loop would check nothing.
  return checked;
}

TEST(CliImport, RealFilesInExactResultsOut) {
  TTempFolder folder;
  const auto write = [&](const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is handed out. Binary mode keeps CR LF, NUL and the byte-order mark as given.
    std::ofstream(folder.File(name), std::ios::binary) << text;
    return folder.File(name);
  };
  const auto plain = [](std::size_t r) { return "g" + std::to_string(r); };
  const std::string gene = "Gene\tS1\tS2\n";

  // Feature IDs with points and commas, which no separator rule may touch.
  const std::string ids = write("ids.tsv", Table(gene, [](std::size_t r) {
                                  // Row 0 is named "1000_at,x.y" and row 1 "ENSG10000000001.6", so
                                  // both a comma and a point occur in annotation cells.
                                  return r % 2 ? "ENSG" + std::to_string(10000000000 + r) + ".6"
                                               : std::to_string(1000 + r) + "_at,x.y";
                                }));
  // Names such as "0.5" and "1.5" read as numbers, so the column can serve as annotation by
  // default and as data when --columns 1-3 names it.
  const std::string numbers =
      write("numbers.tsv", Table(gene, [](std::size_t r) { return std::to_string(r) + ".5"; }));
  const std::string counts =
      write("counts.tsv", Table(gene, plain, [](std::size_t r, int c, const std::string&) {
              // Row index 3 is the fourth data row, which the message calls row 4; messages about
              // cells count from 1 and leave out the header.
              return c == 1 ? std::to_string(r * 10) : r == 3 ? "1,387" : std::to_string(r);
            }));
  const std::string forms =
      write("forms.tsv", Table("Gene\tS1\tS2\tS3\n", plain, [](std::size_t r, int c, const std::string& v) {
              // The text for S2 carries a tab and so fills S3 as well. In this row S3 becomes
              // "NA", while the other rows repeat the S2 value there, leaving one cell to rule the
              // column out.
              if (r == 1) return std::string(c == 1 ? "+7.5" : "7.5e0\tNA");
              return c == 2 ? v + "\t" + v : v;
            }));
  const std::string replicate = write("exp.rep1.tsv", Table(gene, plain));
  // R's write.table: the header names every column but the row names; blank
  // lines and CR LF at the end as an editor leaves them.
  const std::string rStyle = write("r.tsv", Table("S1\tS2\r\n", plain, nullptr, "\r\n") + "\r\n\n");
  // The header is written by hand after the three mark bytes, so Table gets an empty one and adds
  // only the rows.
  const std::string bom = write("bom.tsv", "\xEF\xBB\xBFProbe\tS1\tS2\n" + Table("", plain));
  const std::string missing =
      write("missing.tsv", Table(gene, plain, [](std::size_t r, int c, const std::string& v) {
              // Two kinds of missing value in two different rows, "NA" at index 5 and an empty
              // cell at index 7, which gives the count of 2 the skipping case expects. The first
              // is reported as row 6.
              return r == 5 && c == 1 ? "NA" : r == 7 && c == 2 ? "" : v;
            }));
  const std::string ragged = write("ragged.tsv", "Gene\tS1\tS2\ng1\t1\t2\ng2\t3\ng3\t5\t6\n");
  // The length is passed because the text holds NUL bytes, at which a plain C string would end: 2
  // bytes of mark and 5 characters of 2 bytes make 12.
  const std::string wide = write("wide.tsv", std::string("\xFF\xFEG\0e\0n\0e\0\n\0", 12));
  const std::string duplicate = write("dup.tsv", Table("Gene\tS1\tS1\n", plain));
  const std::string digits = write("digits.tsv", Table("Probe\t01005\t01010\n", plain));
  const std::string named = write("named.tsv", Table("Probe\t01005\tLAL5\n", plain));
  // With --name x and --out set to this folder, the filtered table's path would be exactly this
  // file's.
  const std::string overwritten = write("x [Filtered Data].txt", Table(gene, plain));
  // The same file under another path: the files are compared, not the texts.
  const std::string linked = folder.File("linked.tsv");
  std::filesystem::create_symlink(overwritten, linked);
  const std::string gz = Fixture("all_head100.tsv.gz");

  // Members from `words` on have defaults, so a case may stop after its columns. `input` is left
  // empty where the saved rows are not compared byte for byte, for instance when the decimal comma
  // changes the data cells.
  struct TCase {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> columns;  // the JSON's chosen columns, when the run completes
    std::vector<std::string> words{};  // in stderr
    std::string input{};               // the table whose rows the filtered table must keep, when 0
    bool marked = false;
    std::string stdinText{};
  } cases[] = {
      {"1 annotation cells leave as they came", {ids}, 0, {"S1", "S2"}, {}, ids},
      {"1 also with a decimal comma in the saved table",
       {"--decimal", "comma", numbers},
       0,
       {"S1", "S2"},
       {},
       ""},
      {"2 grouped thousands",
       {counts},
       ExitBadInput,
       {},
       {"thousands separators", "\"S2\"", "\"1,387\" in row 4"}},
      {"3 the input is not overwritten",
       {"--name", "x", "--out", folder.Str(), overwritten},
       ExitUsage,
       {},
       {"would replace the input"}},
      {"3 also when the input is named by another path",
       {"--name", "x", "--out", folder.Str(), linked},
       ExitUsage,
       {},
       {"would replace the input"}},
      {"4 lower-case e and plus, a column left out is named",
       {forms},
       0,
       {"S1", "S2"},
       {"Note: Column \"S3\" was not taken as a data column for its cell \"NA\" in row 2",
        "Data columns: S1, S2"},
       ""},
      {"5 annotation and data column at once",
       {"--columns", "S1,S2", "--annotation", "S1", ids},
       ExitUsage,
       {},
       {"--annotation", "cannot be both"}},
      {"5 the first column named by --columns is no annotation column",
       {"--columns", "1-3", numbers},
       0,
       {"Gene", "S1", "S2"},
       {"so the table has no annotation column"},
       ""},
      {"5 an annotation column named is not analysed",
       {"--annotation", "S1", "--filter", "IS", numbers},
       0,
       {"S2"},
       {"Note: Column \"S1\" is the annotation column"},
       ""},
      {"6 the name keeps all but the extension",
       {replicate},
       0,
       {"S1", "S2"},
       {"exp.rep1 [Filtered Data].txt"},
       replicate},
      {"8 R header, blank lines and CR LF at the end", {rStyle}, 0, {"S1", "S2"}, {}, rStyle},
      {"9 byte-order mark", {bom}, 0, {"S1", "S2"}, {}, ""},
      {"10 missing values stop by default",
       {missing},
       ExitBadInput,
       {},
       {"row 6 of column \"S1\" holds a missing value (\"NA\")", "--missing skip"}},
      {"10 missing values skipped and marked",
       {"--missing", "skip", "--filtration", "mark", missing},
       0,
       {"S1", "S2"},
       {"Rows with missing values left out of the fitting: 2",
        "Rows not judged for a missing value:  2 (marked NA)"},
       missing,
       true},
      {"10 missing values skipped and kept",
       {"--missing", "skip", missing},
       0,
       {"S1", "S2"},
       {"(kept)"},
       missing},
      {"11 the line of a cell count mismatch",
       {ragged},
       ExitBadInput,
       {},
       {"read only in part: line 3 has 2 cell(s) where the table has 3 column(s)"}},
      {"11 UTF-16", {wide}, ExitBadInput, {}, {"looks like UTF-16"}},
      {"11 a folder", {folder.Str()}, ExitBadInput, {}, {"is a folder"}},
      {"12 gzip",
       {gz},
       0,
       {"S01005", "S01010", "S03002", "S04006", "S04007", "S04008", "S04010", "S04016"},
       {"all_head100 [Filtered Data].txt"},
       ""},
      {"12 standard input needs --name", {"-"}, ExitUsage, {}, {"--name is needed"}},
      {"12 standard input",
       {"--name", "piped", "-"},
       0,
       {"S1", "S2"},
       {"piped [Filtered Data].txt"},
       "",
       false,
       Read(ids)},
      {"13 a name of several columns",
       {"--columns", "S1", duplicate},
       ExitUsage,
       {},
       {"2 columns are named 'S1' (positions 2, 3)"}},
      {"13 ranges of positions", {"--columns", "2-3", duplicate}, 0, {"S1", "S1"}, {}, ""},
      {"13 alpha in exponent form",
       {"--ttest", "--alpha", "1e-3", ids},
       0,
       {"S1", "S2"},
       {"alpha=0.001"},
       ""},
      {"header: digit names read as names, with a note",
       {digits},
       0,
       {"01005", "01010"},
       {"Note: The first line was read as column names"},
       digits},
      {"header: digit names as names", {"--header", "yes", digits}, 0, {"01005", "01010"}, {}, digits},
      {"header: digit names read as data when asked", {"--header", "no", digits}, 0, {"Column2", "Column3"}},
      // A sample name among numbers leaves the first line data; its refusal
      // points at the way to read it as names.
      {"header: a refused cell of the first line names --header yes",
       {named},
       ExitBadInput,
       {},
       {"row 1 of column \"Column3\" is not a number: \"LAL5\"", "--header yes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case, so the check for no files after a failed run cannot see an
    // earlier case's output.
    TTempFolder out;
    std::vector<std::string> args = Quick;
    args.insert(args.end(), {"--json", "--out", out.Str()});
    // The case's arguments come last, so the overwriting cases name their own --out after this
    // one.
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::FILE* in = std::tmpfile();
    std::fputs(c.stdinText.c_str(), in);
    // Without the rewind the run would start reading behind the text just written and find
    // nothing.
    std::rewind(in);
    std::vector<const char*> argv{"quillon-cli"};
    // argv points into the strings of `args`, which must therefore stay unchanged until RunCli
    // returns.
    for (const auto& arg : args) argv.push_back(arg.c_str());
    test::TCapturedStream stdOut, stdErr;
    const int status =
        RunCli(static_cast<int>(argv.size()), argv.data(), stdOut.Get(), stdErr.Get(), nullptr, nullptr, in);
    std::fclose(in);
    const std::string err = stdErr.Text();
    EXPECT_EQ(status, c.status) << err;
    for (const auto& word : c.words) EXPECT_NE(err.find(word), std::string::npos) << word << "\n" << err;
    if (status != 0) {
      EXPECT_TRUE(out.Files().empty());
      continue;
    }
    // The whole of standard output has to be one JSON document, since parse throws on anything
    // around it; notes are looked for in stderr.
    const auto summary = nlohmann::json::parse(stdOut.Text());
    EXPECT_EQ(summary["settings"]["columns"].get<std::vector<std::string>>(), c.columns);
    if (c.input.empty()) continue;
    // The name comes from the summary because it depends on the case: taken from the input file,
    // as "exp.rep1" from "exp.rep1.tsv", or given by --name.
    const std::string name = summary["analysis_name"].get<std::string>();
    const std::string filtered = Read(out.File(name + " [Filtered Data].txt"));
    EXPECT_GT(ExpectKeptRowsAsInput(Read(c.input), filtered, c.marked), 0);
  }
}

}  // namespace
}  // namespace quillon::cli
