/*
 * Checks PackLine, which writes a line's trimmed cells one after another into a buffer and their
 * end offsets into an array, against cases worked out by hand and a slow reference. Expected
 * computes the reference from the line alone, while Pack calls PackLine and cuts its buffer back
 * into cells. Both give a TPacked, so one comparison covers the count and the cells. The hand-made
 * cases also test the reference, on which the random lines then rely.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "table/LinePack.h"

using namespace quillon;

namespace {

struct TPacked {
  // With at least one column, a line that does not fit gives a count other than the column count,
  // so the count alone tells the two outcomes apart.
  std::size_t Count = 0;
  std::vector<std::string> Cells;  // filled only when Count is the column count

  friend bool operator==(const TPacked&, const TPacked&) = default;
};

// The cast matters where char is signed: 0xE9 would be negative there and pass as a blank. Tab and
// NUL count as blank too, so code that has to keep tabs must exclude them itself.
bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view TrimAll(std::string_view text) {
  while (!text.empty() && IsBlankByte(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankByte(text.back())) text.remove_suffix(1);
  return text;
}

// The rule written plainly: strip the line's ends of blanks and control
// bytes (not tabs), split at every tab, trim each cell, and count the cells
// up to the last non-empty one.
TPacked Expected(std::string_view line, std::size_t columns) {
  while (!line.empty() && IsBlankByte(line.front()) && line.front() != '\t') line.remove_prefix(1);
  while (!line.empty() && IsBlankByte(line.back()) && line.back() != '\t') line.remove_suffix(1);
  TPacked packed;
  if (TrimAll(line).empty()) return packed;
  std::vector<std::string> cells;
  for (std::size_t begin = 0;;) {
    const std::size_t tab = line.find('\t', begin);
    cells.emplace_back(TrimAll(line.substr(begin, tab == std::string_view::npos ? tab : tab - begin)));
    if (tab == std::string_view::npos) break;
    begin = tab + 1;
  }
  // One past the last non-empty cell: "1\t2\t\t" has four cells, but filled is 2.
  std::size_t filled = 0;
  for (std::size_t k = 0; k < cells.size(); ++k)
    if (!cells[k].empty()) filled = k + 1;
  // Surplus cells are accepted while they are empty, missing ones are not: twelve cells with two
  // filled fit 2 columns, but four cells with two filled do not fit 5 and give a count of 2.
  if (cells.size() < columns || filled > columns) {
    packed.Count = filled;
    return packed;
  }
  packed.Count = columns;
  packed.Cells.assign(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(columns));
  return packed;
}

TPacked Pack(std::string_view line, std::size_t columns) {
  // Trimming and dropping tabs only shorten a line, so a buffer of the line's length has room for
  // every packed cell.
  std::string out(line.size(), '\0');
  std::vector<std::uint32_t> ends(columns);
  TPacked packed;
  packed.Count = PackLine(line, out.data(), ends);
  if (packed.Count != columns) return packed;
  // Each cell begins where the one before it ends: ends of 1 and 4 give cells of one and three
  // bytes. An end smaller than its begin would wrap round in the unsigned subtraction.
  for (std::size_t k = 0, begin = 0; k < columns; begin = ends[k++]) {
    EXPECT_LE(begin, ends[k]);
    packed.Cells.push_back(out.substr(begin, ends[k] - begin));
  }
  return packed;
}

}  // namespace

TEST(LinePack, CellsOfALine) {
  const struct {
    const char* what;
    std::string line;
    std::size_t columns;
    TPacked packed;
  } cases[] = {
      {"clean cells longer than a word",
       "ProbeName_0001\t12.345678\t0.5\t-3.25E-4",
       4,
       {4, {"ProbeName_0001", "12.345678", "0.5", "-3.25E-4"}}},
      {"empty cells inside and a trailing tab",
       "a\t\tbbbbbbbbbbbbbbbbbb\t",
       4,
       {4, {"a", "", "bbbbbbbbbbbbbbbbbb", ""}}},
      {"padding tabs past the columns", "1\t2\t\t\t\t\t\t\t\t\t\t", 2, {2, {"1", "2"}}},
      {"a cell past the columns", "1\t2\t\t\t\t\t\t\t\t\t\t3", 2, {12, {}}},
      {"too few cells", "1\t2\t3\t4\t5\t6\t7\t8\t9", 10, {9, {}}},
      {"too few cells, ending in tabs", "1\t2\t\t", 5, {2, {}}},
      {"blanks and control bytes trimmed, inner ones kept",
       "  name one \t \x01 7.5\r\t8 \x7f 9\t\t  \r\n",
       4,
       {4, {"name one", "7.5", "8 \x7f 9", ""}}},
      {"a blank in the eighth byte", "1234567 \t1", 2, {2, {"1234567", "1"}}},
      {"leading tab opens an empty cell", "\t5.25\t6.75", 3, {3, {"", "5.25", "6.75"}}},
      {"bytes above 127 are cell bytes", "S\xe9rie\xff\xa0\t\x80", 2, {2, {"S\xe9rie\xff\xa0", "\x80"}}},
      {"a NUL byte is trimmed like a blank",
       std::string("A\0\tB\0C", 6),
       2,
       {2, {"A", std::string("B\0C", 3)}}},
      {"blank line", " \t \r", 3, {0, {}}},
      {"empty line", "", 1, {0, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Expected(c.line, c.columns), c.packed);  // the reference agrees with the cases
    EXPECT_EQ(Pack(c.line, c.columns), c.packed);
  }
}

// Lines of every byte class at every position against the plain rule: the
// word-at-a-time path must give what the byte-by-byte one does.
TEST(LinePack, AgreesWithThePlainRuleOnMixedLines) {
  // Tabs are 4 of the 32 bytes to pick from, so about one byte in eight splits the line. The NUL
  // is added apart because the length of 14 covers just the literal before it.
  const std::string bytes = std::string("\t\t\t\t  \r\x01\x1f\x20\x21\x7f\x80\xff", 14) +
                            std::string(1, '\0') + "0123456789.,-Eabc";
  std::mt19937 random(20261216);
  std::uniform_int_distribution<std::size_t> length(0, 70);
  std::uniform_int_distribution<std::size_t> pick(0, bytes.size() - 1);
  std::uniform_int_distribution<std::size_t> columns(1, 8);
  std::bernoulli_distribution clean(0.5);
  for (int i = 0; i < 20000; ++i) {
    std::string line(length(random), 'x');
    const bool onlyDigitsAndTabs = clean(random);
    for (char& c : line) {
      c = bytes[pick(random)];
      // In about half of the lines tabs are the only bytes up to 32, which gives long stretches
      // with nothing to trim; letters, 0x7f and bytes above 127 stay.
      if (onlyDigitsAndTabs && IsBlankByte(c) && c != '\t') c = '7';
    }
    const std::size_t n = columns(random);
    SCOPED_TRACE(::testing::PrintToString(line) + " in " + std::to_string(n) + " column(s)");
    ASSERT_EQ(Pack(line, n), Expected(line, n));
  }
}
