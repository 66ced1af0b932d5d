/*
 * Follows a table from cell texts to the queue of fits. ParseTableNumber reads one cell;
 * PrepareNumericTable applies that kind of reading to the chosen columns and fills Nums,
 * HeadersNum and the rows with missing values; BuildFitData turns these into one sorted data set
 * per fitted sample and a summary per row; BuildFitQueue makes the tasks from the data sets and
 * the settings. The table is shared state: preparing must come before building, and building may
 * rewrite Nums, so tests that compare results start from a fresh table. Messages go to a recording
 * log and are compared line by line.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CellGridTesting.h"
#include "core/AnalysisLog.h"
#include "core/NumberParse.h"
#include "fitting/FitData.h"

using namespace quillon;

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();

// Element-wise equality where NaN matches NaN.
::testing::AssertionResult SameValues(std::span<const float> actual, const std::vector<float>& expected) {
  // The sizes must agree first, because the loop runs over the actual values and indexes the
  // expected ones. NaN needs its own branch, since it is unequal even to itself.
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << "size " << actual.size() << " != " << expected.size();
  for (std::size_t i = 0; i < actual.size(); ++i) {
    const bool same = std::isnan(expected[i]) ? std::isnan(actual[i]) : actual[i] == expected[i];
    if (!same)
      return ::testing::AssertionFailure() << "at " << i << ": " << actual[i] << " != " << expected[i];
  }
  return ::testing::AssertionSuccess();
}

// A table whose cells are the given texts, every column chosen.
TGridTable TextTable(const std::vector<std::vector<std::string>>& cells) {
  // The first row sets the number of columns, and an empty table gets no headers. Headers count
  // from 1, so the flag at index 1 of a chosen list belongs to C2.
  std::vector<std::string> headers;
  for (std::size_t k = 0; k < (cells.empty() ? 0 : cells[0].size()); ++k)
    headers.push_back("C" + std::to_string(k + 1));
  return quillon::test::TableOf(std::move(headers), cells);
}

// A prepared table: Nums as given, one named chosen column per value of a row.
TGridTable NumericTable(const std::vector<std::vector<float>>& nums) {
  // No cell texts are set here, so such a table suits code that works from Nums. Rows of two
  // values give Cols = 3 and the headers S1 and S2. Comparing k + 1 with Cols, instead of k with
  // Cols - 1, keeps the loop from wrapping round when Cols is 0.
  TGridTable table;
  table.Nums = nums;
  table.Rows = static_cast<std::int32_t>(nums.size());
  table.Cols = nums.empty() ? 0 : static_cast<std::int32_t>(nums[0].size()) + 1;  // plus a name column
  for (std::size_t k = 0; k + 1 < static_cast<std::size_t>(table.Cols); ++k)
    table.HeadersNum.push_back("S" + std::to_string(k + 1));
  return table;
}

}  // namespace

TEST(NumberParse, AcceptsSignedDecimalsWithExponent) {
  // Digits may be absent on one side of the separator, as in .5 and 5., but not on both. A value
  // too small for a float is still a number and becomes zero with its sign, while one too large is
  // refused in the next test.
  struct Case {
    const char* text;
    char separator;
    float value;
  } cases[] = {
      {"1", '.', 1.0f},
      {"-2.5", '.', -2.5f},
      {"+3", '.', 3.0f},
      {"1e3", '.', 1000.0f},
      {"2.5E-2", '.', 0.025f},
      {".5", '.', 0.5f},
      {"5.", '.', 5.0f},
      {"007", '.', 7.0f},
      {"1,5", ',', 1.5f},
      {"-0,25e+1", ',', -2.5f},
      {"1e-60", '.', 0.0f},  // below the smallest float: rounds to zero
      {"1e-99999999999999999999", '.', 0.0f},
      {"1e-50", '.', 0.0f},
      // Exponents at and past the long long limits, with mantissas that pull
      // the other way: only the sum's direction decides.
      {"0.001E-9223372036854775807", '.', 0.0f},
      {"1000e-9223372036854775808", '.', 0.0f},
      {"-1e-9223372036854775807", '.', -0.0f},
      {"3.4e38", '.', 3.4e38f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<float> value = ParseTableNumber(c.text, c.separator);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.value);
  }
  // EXPECT_EQ holds for 0 and -0 alike, so the sign of a value that rounded to zero has to be
  // asked for separately.
  EXPECT_TRUE(std::signbit(*ParseTableNumber("-1e-60", '.')));
  EXPECT_TRUE(std::signbit(*ParseTableNumber("-1e-9223372036854775807", '.')));
}

TEST(NumberParse, RejectsEverythingElse) {
  // Blanks are not trimmed, the words nan and inf are no numbers here, and the separator must be
  // the one passed in. The largest float is about 3.4028e38, so 3.4e38 passes above and 3.5e38
  // fails here. Mantissa and exponent count together: 0,001 shifts the exponent by three, yet the
  // sum is still far too large.
  struct Case {
    const char* text;
    char separator;
  } cases[] = {
      {"", '.'},
      {" 1", '.'},
      {"1 ", '.'},
      {"NA", '.'},
      {"nan", '.'},
      {"inf", '.'},
      {"-inf", '.'},
      {"0x1A", '.'},
      {"1.2.3", '.'},
      {"1,5", '.'},
      {"1.5", ','},
      {"e5", '.'},
      {"1e", '.'},
      {"1e+", '.'},
      {"--1", '.'},
      {"+", '.'},
      {".", '.'},
      {"1e5x", '.'},
      {"1e40", '.'},
      {"-1e40", '.'},
      {"1e99999999999999999999", '.'},
      {"1E39", '.'},
      {"3.5e38", '.'},
      // A signed overflow found by the fuzzer read this as 0.
      {"10E9223372036854775807", '.'},
      {"-10E9223372036854775807", '.'},
      {"0,001e9223372036854775807", ','},
      {"1e9223372036854775808", '.'},
  };
  for (const Case& c : cases) {
    // The quotes make the empty text and the leading or trailing blank visible in a failure
    // message.
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_FALSE(ParseTableNumber(c.text, c.separator).has_value());
  }
}

// The scale line says where the largest value stands, so that a line of
// names read as data shows at once; whole numbers on the linear scale bring
// the counts summary to mind.
TEST(PrepareNumericTable, DetectsScaleFromTheLargestValue) {
  // The note is expected when the scale is linear and the values are whole and not negative. The
  // value decides, not its spelling: 2.6e1 is 26 and gets the note, 26.5 does not.
  const std::string counts =
      "   Note: Every value is a whole number: if they are read counts, the summary \"C - Counts (log CPM)\" "
      "treats them as counts";
  // The limit lies at 25: a largest value of 25 is taken as logarithmic, 25.5 as linear. Size
  // below zero does not matter, so with 1 and -30 the largest value is 1 and the scale
  // logarithmic. The log quotes the cell as it is written, hence 2.6e1 and not 26.
  struct Case {
    std::vector<std::string> first;  // the first row's cells; the second is g2, -3 or 3, 0
    // A single -3 in the second row is enough to withhold the counts note, as the two cases with
    // 26 and 7 show.
    bool negative;
    TScale scale;
    std::vector<std::string> log;
  } cases[] = {
      {{"g1", "1", "25"},
       true,
       TScale::Logarithmic,
       {"   Detected scale: Logarithmic, largest value 25 in row 1, column C3"}},
      {{"g1", "1", "25.5"},
       true,
       TScale::Linear,
       {"   Detected scale: Linear, largest value 25.5 in row 1, column C3"}},
      {{"g1", "1", "-30"},
       true,
       TScale::Logarithmic,
       {"   Detected scale: Logarithmic, largest value 1 in row 1, column C2"}},
      {{"g1", "-1", "-30"}, true, TScale::Logarithmic, {"   Detected scale: Logarithmic, no value above 0"}},
      {{"g1", "26", "7"},
       false,
       TScale::Linear,
       {"   Detected scale: Linear, largest value 26 in row 1, column C2", counts}},
      {{"g1", "26", "7"},
       true,
       TScale::Linear,
       {"   Detected scale: Linear, largest value 26 in row 1, column C2"}},
      {{"g1", "2.6e1", "7"},
       false,
       TScale::Linear,
       {"   Detected scale: Linear, largest value 2.6e1 in row 1, column C2", counts}},
      {{"g1", "26.5", "7"},
       false,
       TScale::Linear,
       {"   Detected scale: Linear, largest value 26.5 in row 1, column C2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log[0]);
    TGridTable table = TextTable({c.first, {"g2", c.negative ? "-3" : "3", "0"}});
    TRecordingLog log;
    // The flags leave out the name column. The true after them asks for the report, which brings
    // the line with the data columns and the scale detection.
    const TPrepareOutcome outcome = PrepareNumericTable(table, {false, true, true}, true, '.', log);
    EXPECT_TRUE(outcome.Ok);
    EXPECT_EQ(outcome.Scale, c.scale);
    std::vector<std::string> expected{"   Data columns: C2, C3"};
    expected.insert(expected.end(), c.log.begin(), c.log.end());
    EXPECT_EQ(log.Messages(), expected);
  }
}

// A value below the smallest single float is read as 0, wherever its
// exponent lies, and the reporting parse says so once, naming the first.
TEST(PrepareNumericTable, NotesValuesReadAsZero) {
  // The cells 0 and 0.0e-99 are true zeros and give no note. Two cells do fall below the smallest
  // float, 1e-50 in row 1 and the one with the huge exponent in row 2; the note names the first.
  TGridTable table =
      TextTable({{"g1", "0", "1e-50"}, {"g2", "0.0e-99", "0.001E-9223372036854775807"}, {"g3", "2", "3"}});
  TRecordingLog log;
  const TPrepareOutcome outcome = PrepareNumericTable(table, {false, true, true}, true, '.', log);
  ASSERT_TRUE(outcome.Ok);
  EXPECT_EQ(table.Nums, (TValueGrid{{0.0f, 0.0f}, {0.0f, 0.0f}, {2.0f, 3.0f}}));
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                "   Data columns: C2, C3",
                                "   Note: values below the smallest single-precision number are read "
                                "as 0 (row 1, column \"C3\": \"1e-50\")",
                                "   Detected scale: Logarithmic, largest value 3 in row 3, column C3"}));
  log.Clear();
  // A second parse of the same table succeeds and, with reporting off, adds no line, not even the
  // note on zeros.
  EXPECT_TRUE(PrepareNumericTable(table, {false, true, true}, false, '.', log).Ok);
  EXPECT_TRUE(log.Messages().empty());
}

TEST(PrepareNumericTable, ParsesOnlyTheChosenColumnsInOrder) {
  // The x and y cells would not parse, but their column is not chosen, so they do no harm. The
  // chosen columns close up: C4 is at index 1 of HeadersNum and of each row of Nums.
  TGridTable table = TextTable({{"g1", "1,5", "x", "-2"}, {"g2", "3", "y", "4e1"}});
  TRecordingLog log;
  const TPrepareOutcome outcome = PrepareNumericTable(table, {false, true, false, true}, false, ',', log);
  ASSERT_TRUE(outcome.Ok);
  EXPECT_EQ(outcome.Scale, TScale::Linear);
  EXPECT_TRUE(log.Messages().empty());  // no scale line without detection
  EXPECT_EQ(table.HeadersNum, (std::vector<std::string>{"C2", "C4"}));
  EXPECT_EQ(table.Nums, (TValueGrid{{1.5f, -2.0f}, {3.0f, 40.0f}}));
}

TEST(PrepareNumericTable, ReportsCellsThatAreNotNumbersAndMissingColumns) {
  TRecordingLog log;
  TGridTable table = TextTable({{"1", "2"}, {"3", "NA"}});
  EXPECT_FALSE(PrepareNumericTable(table, {true, true}, false, '.', log).Ok);
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"   Error: Invalid data format",
                                                      "   Row 2, column \"C2\": missing value \"NA\""}));
  // Only the column that parsed in full is kept, so the shapes agree.
  EXPECT_EQ(table.HeadersNum, std::vector<std::string>{"C1"});
  EXPECT_EQ(table.Nums, (TValueGrid{{1.0f}, {3.0f}}));

  log.Clear();
  // With no column chosen the call fails before it reports anything else: reporting is on, yet the
  // log holds the error alone.
  EXPECT_FALSE(PrepareNumericTable(table, {false, false}, true, '.', log).Ok);
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"   Error: No data columns were chosen"});
}

TEST(PrepareNumericTable, MissingValuesSeparatorsAndThousands) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  // A number such as 1,387 can be read in two ways, and the rest of its column decides. Beside the
  // whole number 25 it counts as grouped thousands and the column is refused, since reading it as
  // 1.387 would be wrong by a factor of 1000. Beside 0,5, or where the column has three decimals
  // throughout, it is a decimal. Two groups, as in 1.387.000, cannot be a decimal at all.
  const std::string thousands = "   Error: Column \"C2\" holds whole numbers with thousands separators (";
  const std::string decimals =
      "), which would be read as decimals: remove the separators from its numbers, or "
      "leave the column out";
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> cells;  // g, C2, C3
    // Fail refuses the table at a missing cell; Skip stores NaN and flags the row. Empty text, NA,
    // na and NaN count as missing, but a malformed number such as 1,234.5 is an error under Skip
    // too.
    TMissingValues missing;
    bool ok;
    std::vector<std::vector<float>> nums;  // when ok
    // With missing cells there is one flag per table row; the cases without any expect an empty
    // vector, so check its size before indexing.
    std::vector<bool> missingRows;
    std::vector<std::string> log;
    // These are indices from 0 into the table's cells, name column included, while the messages
    // count rows from 1: row 2, column C2 is 1 and 1. Both stay -1 on success.
    int badRow = -1;
    int badColumn = -1;
  } cases[] = {
      {"either separator is a decimal one",
       {{"a", "0,25", "1.5"}, {"b", "2", "+7.5e0"}},
       TMissingValues::Fail,
       true,
       {{0.25f, 1.5f}, {2.0f, 7.5f}},
       {},
       {}},
      {"not a number, named",
       {{"a", "1", "2"}, {"b", "1,234.5", "3"}},
       TMissingValues::Skip,
       false,
       {},
       {},
       {"   Error: Invalid data format", "   Row 2, column \"C2\": \"1,234.5\" is not a number"},
       1,
       1},
      {"missing values fail by default",
       {{"a", "1", ""}, {"b", "2", "3"}},
       TMissingValues::Fail,
       false,
       {},
       {},
       {"   Error: Invalid data format", "   Row 1, column \"C3\": missing value \"\""},
       0,
       2},
      {"missing values skipped",
       {{"a", "1", "NaN"}, {"b", "2", "3"}, {"c", "na", ""}, {"d", "4", "5"}},
       TMissingValues::Skip,
       true,
       {{1.0f, NaN}, {2.0f, 3.0f}, {NaN, NaN}, {4.0f, 5.0f}},
       {true, false, true, false},
       {}},  // counted only by the parse that reports, see below
      {"grouped thousands among whole numbers",
       {{"a", "25", "1"}, {"b", "1,387", "2"}, {"c", "NA", "3"}},
       TMissingValues::Skip,
       false,
       {},
       {},
       {thousands + "\"1,387\" in row 2" + decimals},
       1,
       1},
      {"two groups alone are thousands",
       {{"a", "1.387.000", "1"}, {"b", "2.500", "2"}},
       TMissingValues::Fail,
       false,
       {},
       {},
       {thousands + "\"1.387.000\" in row 1" + decimals},
       0,
       1},
      {"three decimals alone are decimals",
       {{"a", "1.387", "1"}, {"b", "2.500", "2"}},
       TMissingValues::Fail,
       true,
       {{1.387f, 1.0f}, {2.5f, 2.0f}},
       {},
       {}},
      {"three decimals among other decimals",
       {{"a", "1,387", "1"}, {"b", "0,5", "2"}},
       TMissingValues::Fail,
       true,
       {{1.387f, 1.0f}, {0.5f, 2.0f}},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGridTable table = TextTable(c.cells);
    TRecordingLog log;
    const TPrepareOutcome outcome =
        PrepareNumericTable(table, {false, true, true}, false, '.', log, c.missing);
    EXPECT_EQ(outcome.Ok, c.ok);
    EXPECT_EQ(log.Messages(), c.log);
    EXPECT_EQ(outcome.BadRow, c.badRow);
    EXPECT_EQ(outcome.BadColumn, c.badColumn);
    // The window's message box says what the log says.
    EXPECT_EQ(outcome.Problem.empty(), c.ok);
    if (!c.ok) {
      // Problem is the last log line without its indent and any Error prefix. The blank put in
      // front of it makes sure that it starts at a word and not in the middle of one.
      EXPECT_TRUE(c.log.back().ends_with(" " + outcome.Problem)) << outcome.Problem;
      continue;
    }
    EXPECT_EQ(table.MissingRows, c.missingRows);
    ASSERT_EQ(table.Nums.size(), c.nums.size());
    for (std::size_t r = 0; r < c.nums.size(); ++r)
      for (std::size_t k = 0; k < 2; ++k) {
        if (std::isnan(c.nums[r][k]))
          EXPECT_TRUE(std::isnan(table.Nums[r][k]));
        else
          EXPECT_EQ(table.Nums[r][k], c.nums[r][k]);
      }
  }
}

// The columns are reported once, when they are chosen; a run parses them
// again without saying again how many rows it leaves out.
TEST(PrepareNumericTable, ReportsTheRowsLeftOutOnlyWhenAskedTo) {
  TGridTable table = TextTable({{"a", "1", "NA"}, {"b", "2", "3"}, {"c", "", "4"}});
  TRecordingLog log;
  ASSERT_TRUE(PrepareNumericTable(table, {false, true, true}, true, '.', log, TMissingValues::Skip).Ok);
  const TPrepareOutcome again =
      PrepareNumericTable(table, {false, true, true}, false, '.', log, TMissingValues::Skip);
  ASSERT_TRUE(again.Ok);
  // The count is filled in even when nothing is reported, so a run can use it without a log line.
  EXPECT_EQ(again.MissingRows, 2);
  // Rows 1 and 3 are left out of the fitting, yet the largest value named is the 4 in row 3: the
  // scale is judged from the numbers read, also those in rows that are left out.
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{
                "   Data columns: C2, C3", "   Rows with missing values left out of the fitting: 2",
                "   Detected scale: Logarithmic, largest value 4 in row 3, column C3"}));
}

// log2 of counts per million from a count with its prior and the library
// with twice its prior.
float LogCpm(double countWithPrior, double libraryWithPriors) {
  // The sum is done in double and rounded once to float, because the results are compared exactly.
  // LogCpm(11, 102) is log2 of about 107843, roughly 16.72.
  return static_cast<float>(std::log2(countWithPrior / libraryWithPriors * 1e6));
}

TEST(BuildFitData, SummarisesRowsByFilterTypeAndScale) {
  // The summaries can be checked by hand. S on the linear scale takes log2 of 4 and 16 and
  // averages 2 and 4 to 3. V gives log2 of the sample variance: 0, 2, 4 has variance 4, so 2. V on
  // the logarithmic scale first turns 1, 2 into 2, 4, whose variance 2 gives 1. LV does the same
  // on log2 values: 2 and 8 become 1 and 3, with variance 2, so again 1.
  struct Case {
    const char* name;
    TFilterType type;
    TScale scale;
    std::vector<std::vector<float>> nums;
    // The table's values after the build. The build may overwrite Nums with the values it
    // summarised, so whoever reads the table later sees log2 or 2^v values and not the input.
    std::vector<std::vector<float>> numsAfter;
    // One entry per table row in table order, with NaN where the row has no summary.
    std::vector<float> rowSummary;
    // The sorted values without the rows left out, so positions here no longer match table rows. A
    // row without a summary enters as 0 under S but is dropped under V, LV and C. In the last case
    // the library is 6 + 4 = 10, without the -1; twice the prior makes it 14, and the counts
    // become 8 and 6.
    std::vector<float> fitted;
  } cases[] = {
      {"S linear: non-positive values become NaN",
       TFilterType::Signal,
       TScale::Linear,
       {{4, 0, 16}},
       {{2, NaN, 4}},
       {3},
       {3}},
      {"S linear: no positive value, no summary, is fitted as 0",
       TFilterType::Signal,
       TScale::Linear,
       {{0, -1}},
       {{NaN, NaN}},
       {NaN},
       {0}},
      {"S log: plain mean, table unchanged, fit sorted",
       TFilterType::Signal,
       TScale::Logarithmic,
       {{5, 7}, {1, 1}, {-3, 3}},
       {{5, 7}, {1, 1}, {-3, 3}},
       {6, 1, 0},
       {0, 1, 6}},
      {"V linear", TFilterType::Variance, TScale::Linear, {{1, 3}}, {{1, 3}}, {1}, {1}},
      {"V log: values rewritten to 2^v",
       TFilterType::Variance,
       TScale::Logarithmic,
       {{1, 2}},
       {{2, 4}},
       {1},
       {1}},
      {"V: equal values, no summary, are left out",
       TFilterType::Variance,
       TScale::Linear,
       {{5, 5, 5}, {0, 2, 4}},
       {{5, 5, 5}, {0, 2, 4}},
       {NaN, 2},
       {2}},
      {"LV linear: log2 values, non-positive NaN",
       TFilterType::LogVariance,
       TScale::Linear,
       {{2, 8, 0}},
       {{1, 3, NaN}},
       {1},
       {1}},
      {"LV linear: one usable value, no summary, is left out",
       TFilterType::LogVariance,
       TScale::Linear,
       {{4, -1}},
       {{2, NaN}},
       {NaN},
       {}},
      {"LV log", TFilterType::LogVariance, TScale::Logarithmic, {{1, 3}}, {{1, 3}}, {1}, {1}},
      // Libraries of 100 and 300 reads (mean 200): the prior count 2 becomes
      // 1 and 3, so a row in the libraries' proportion has one log CPM in
      // both, zeros included; the table is not rewritten.
      {"C: log2 CPM with the prior scaled to each library",
       TFilterType::Counts,
       TScale::Linear,
       {{0, 0}, {10, 30}, {90, 270}},
       {{0, 0}, {10, 30}, {90, 270}},
       {LogCpm(1, 102), LogCpm(11, 102), LogCpm(91, 102)},
       {LogCpm(1, 102), LogCpm(11, 102), LogCpm(91, 102)}},
      {"C: the scale is not read, counts stay counts",
       TFilterType::Counts,
       TScale::Logarithmic,
       {{0, 0}, {10, 30}, {90, 270}},
       {{0, 0}, {10, 30}, {90, 270}},
       {LogCpm(1, 102), LogCpm(11, 102), LogCpm(91, 102)},
       {LogCpm(1, 102), LogCpm(11, 102), LogCpm(91, 102)}},
      // Column 2 has no reads and says nothing about any row; a negative
      // value is no count, so its row has no summary and is not fitted.
      {"C: a column without reads is left out, a negative value leaves its row out",
       TFilterType::Counts,
       TScale::Linear,
       {{6, 0}, {4, 0}, {-1, 0}},
       {{6, 0}, {4, 0}, {-1, 0}},
       {LogCpm(8, 14), LogCpm(6, 14), NaN},
       {LogCpm(6, 14), LogCpm(8, 14)}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGridTable table = NumericTable(c.nums);
    TFitDataSet fitData;
    TTab1d rowSummary;
    std::atomic<bool> abort{false};
    ASSERT_TRUE(BuildFitData(table, c.type, c.scale, 1, fitData, rowSummary, abort));
    for (std::size_t r = 0; r < c.nums.size(); ++r) EXPECT_TRUE(SameValues(table.Nums[r], c.numsAfter[r]));
    EXPECT_TRUE(SameValues(rowSummary, c.rowSummary));
    ASSERT_EQ(fitData.size(), 1u);
    EXPECT_TRUE(SameValues(fitData[0].Data, c.fitted));
    // NRow counts the values fitted, not the rows of the table: 2 for the three rows of the last
    // case.
    EXPECT_EQ(fitData[0].NRow, static_cast<std::int32_t>(c.fitted.size()));
  }
}

TEST(BuildFitData, IndividualSamplesKeepTheTable) {
  // On the linear scale the first column 8, 0, 2 becomes 3, 0, 1, as a value that is not positive
  // is fitted as 0, and sorting gives 0, 1, 3. The second, 0.5, -1, 1, becomes -1, 0, 0. On the
  // logarithmic scale the values are just sorted.
  struct Case {
    TScale scale;
    std::vector<std::vector<float>> fitted;
  } cases[] = {
      {TScale::Linear, {{0, 1, 3}, {-1, 0, 0}}},
      {TScale::Logarithmic, {{0, 2, 8}, {-1, 0.5f, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ScaleText(c.scale));
    const std::vector<std::vector<float>> nums{{8, 0.5f}, {0, -1}, {2, 1}};
    TGridTable table = NumericTable(nums);
    TFitDataSet fitData;
    TTab1d rowSummary;
    std::atomic<bool> abort{false};
    ASSERT_TRUE(BuildFitData(table, TFilterType::IndividualSample, c.scale, 2, fitData, rowSummary, abort));
    // Unlike the row summaries, this filter type works on copies: Nums stays as it was even on the
    // linear scale, and each row's summary is 0.
    EXPECT_EQ(table.Nums, TValueGrid(nums));
    EXPECT_EQ(rowSummary, (TTab1d{0, 0, 0}));
    ASSERT_EQ(fitData.size(), 2u);
    for (std::size_t s = 0; s < 2; ++s) {
      EXPECT_EQ(fitData[s].Data, c.fitted[s]);
      EXPECT_EQ(fitData[s].NRow, 3);
    }
  }
}

// A run that keeps no parsed values builds its fit data from the cells; every
// filter type and scale must give what the kept values give, bit for bit,
// rows left out for a missing value and the annotation column included.
TEST(BuildFitData, ValuesReadFromTheCellsGiveWhatKeptValuesGive) {
  // The cells mix both decimal marks, exponents, a negative zero, values that are not positive and
  // a row of equal values. Rows a and d each have a missing cell.
  const std::vector<std::vector<std::string>> cells{
      {"a", "4", "0,5", "NA", "16"},  {"b", "0", "-1", "2.25", "3e1"}, {"c", "8", "8", "8", "8"},
      {"d", "1.5", "", "7", "0.125"}, {"e", "30", "2", "1E-2", "-0"},
  };
  const std::vector<bool> chosen{false, true, true, true, true};
  for (const TFilterType type : {TFilterType::Signal, TFilterType::Variance, TFilterType::LogVariance,
                                 TFilterType::IndividualSample}) {
    for (const TScale scale : {TScale::Linear, TScale::Logarithmic}) {
      SCOPED_TRACE(std::string(FilterTypeText(type)) + ", " + ScaleText(scale));
      // Both tables are made anew for each combination, because a build may rewrite the kept
      // values and would spoil the next comparison.
      TGridTable kept = TextTable(cells);
      TGridTable dropped = TextTable(cells);
      TRecordingLog log;
      ASSERT_TRUE(PrepareNumericTable(kept, chosen, false, '.', log, TMissingValues::Skip).Ok);
      ASSERT_TRUE(
          PrepareNumericTable(dropped, chosen, false, '.', log, TMissingValues::Skip, TParsedValues::Drop)
              .Ok);
      EXPECT_TRUE(dropped.Nums.empty());
      EXPECT_EQ(dropped.MissingRows, kept.MissingRows);
      // The number of samples must not be taken from Nums, which is empty in the dropped table:
      // four chosen columns give 4 for individual samples and 1 for the other types.
      const int samples = FittedSampleCount(type, kept);
      ASSERT_EQ(FittedSampleCount(type, dropped), samples);
      TFitDataSet fromKept, fromCells;
      TTab1d keptSummary, cellSummary;
      std::atomic<bool> abort{false};
      ASSERT_TRUE(BuildFitData(kept, type, scale, samples, fromKept, keptSummary, abort));
      ASSERT_TRUE(BuildFitData(dropped, type, scale, samples, fromCells, cellSummary, abort));
      EXPECT_TRUE(SameValues(cellSummary, keptSummary));
      ASSERT_EQ(fromCells.size(), fromKept.size());
      for (std::size_t s = 0; s < fromKept.size(); ++s) {
        EXPECT_TRUE(SameValues(fromCells[s].Data, fromKept[s].Data));
        EXPECT_EQ(fromCells[s].NRow, fromKept[s].NRow);
      }
      // The build must not fill Nums on its way, or the memory saved by dropping the values would
      // be taken up again.
      EXPECT_TRUE(dropped.Nums.empty());
    }
  }
}

// The cells are read twice; a cell changed in between into something that is
// no number fails the build rather than fitting a made-up value.
TEST(BuildFitData, CellChangedSinceItsCheckIsRefused) {
  TGridTable table = TextTable({{"a", "1", "2"}, {"b", "3", "4"}});
  TRecordingLog log;
  ASSERT_TRUE(PrepareNumericTable(table, {false, true, true}, false, '.', log, TMissingValues::Fail,
                                  TParsedValues::Drop)
                  .Ok);
  // Indices count from 0, so this replaces the 4 in row b. Dropping the parsed values is what
  // makes the build go back to the cells and meet the new text.
  table.Data.SetCell(1, 2, "high");
  TFitDataSet fitData;
  TTab1d rowSummary;
  std::atomic<bool> abort{false};
  // A bad cell raises an exception, while the return value false stands for an aborted build, so
  // callers have to handle the two apart.
  EXPECT_THROW(BuildFitData(table, TFilterType::Signal, TScale::Linear, 1, fitData, rowSummary, abort),
               std::runtime_error);
}

TEST(BuildFitData, StopsWhenAborted) {
  for (const TFilterType type : {TFilterType::Signal, TFilterType::IndividualSample}) {
    SCOPED_TRACE(FilterTypeText(type));
    TGridTable table = NumericTable({{4, 8}, {2, 1}});
    TFitDataSet fitData;
    TTab1d rowSummary;
    std::atomic<bool> abort{true};
    EXPECT_FALSE(BuildFitData(table, type, TScale::Linear, FittedSampleCount(type, table), fitData,
                              rowSummary, abort));
    // A finished Signal build on the linear scale would have turned 4 and 8 into 2 and 3. The
    // unchanged values show that the flag is looked at before the first row is rewritten.
    EXPECT_EQ(table.Nums, (TValueGrid{{4, 8}, {2, 1}}));
  }
}

TEST(FitData, SampleCountAndTTestChoiceFollowTheFilterType) {
  const TGridTable table = NumericTable({{1, 2, 3}});
  // Individual samples are fitted once per chosen column, here three; the summarising types give a
  // single sample however many columns there are.
  EXPECT_EQ(FittedSampleCount(TFilterType::IndividualSample, table), 3);
  for (const TFilterType type : {TFilterType::Signal, TFilterType::Variance, TFilterType::LogVariance})
    EXPECT_EQ(FittedSampleCount(type, table), 1);
  EXPECT_TRUE(TTestFilteringAllowed(TFilterType::Signal));
  EXPECT_TRUE(TTestFilteringAllowed(TFilterType::IndividualSample));
  EXPECT_FALSE(TTestFilteringAllowed(TFilterType::Variance));
  EXPECT_FALSE(TTestFilteringAllowed(TFilterType::LogVariance));
}

TEST(BuildFitQueue, OrdersTasksBySampleStartThenComponentCount) {
  TGridTable table = NumericTable({{1, 2, 3}});
  const TFitDataSet fitData{{{1, 2}, 2}, {{1, 2, 3}, 3}, {{4}, 1}};
  TFitSettings settings;
  settings.FilterType = TFilterType::IndividualSample;
  settings.InitialConditions = 10;
  settings.KMin = 2;
  settings.KMax = 8;
  settings.PrecisionItem = 3;
  settings.MaxIterations = 700;
  settings.ZeroComponent = true;
  TFitQueue queue;
  // Three samples, ten starts and seven component counts from 2 to 8 make 210 tasks.
  ASSERT_EQ(BuildFitQueue(fitData, table, 3, settings, queue), 210);
  ASSERT_EQ(queue.size(), 210u);
  for (std::size_t t = 0; t < queue.size(); ++t) {
    SCOPED_TRACE(t);
    const TSingleFitResults& task = queue[t];
    // Each sample owns 70 tasks in a row, and the component count changes fastest. Task 75 belongs
    // to sample 1, in its first start, with 2 + 75 % 7 = 7 components. As 70 is a multiple of 7,
    // the remainder starts afresh with each sample.
    EXPECT_EQ(task.SampIdx, static_cast<int>(t / 70));
    EXPECT_EQ(task.Ncomp, 2 + static_cast<int>(t % 7));
    EXPECT_EQ(task.SampleLab, table.HeadersNum[t / 70]);
    EXPECT_EQ(task.NRow, fitData[t / 70].NRow);
    // With ten starts asked for, the first one is random as well; the next test shows that a
    // single start is not.
    EXPECT_TRUE(task.IsRand);
    EXPECT_TRUE(task.IsZero);
    EXPECT_EQ(task.EMPrec, 0.00001f);
    EXPECT_EQ(task.EMMaxIter, 700);
    EXPECT_FALSE(task.IsStart);
    EXPECT_FALSE(task.IsDone);
  }
}

TEST(BuildFitQueue, OneStartIsFromTheDataAndSummariesCarryTheirLabel) {
  const TGridTable table = NumericTable({{1, 2}});
  const TFitDataSet fitData{{{5}, 1}};
  TFitSettings settings;
  settings.InitialConditions = 1;
  // Equal limits still give one component count, as both ends are included, so one start makes
  // exactly one task.
  settings.KMin = settings.KMax = 3;
  const struct {
    TFilterType type;
    const char* label;
  } cases[] = {{TFilterType::Signal, "Average signal"},
               {TFilterType::Variance, "Signal variance"},
               {TFilterType::LogVariance, "Sgnal log variance"}};
  for (const auto& c : cases) {
    // The label is compared letter for letter, so a change to its text shows up here.
    SCOPED_TRACE(c.label);
    settings.FilterType = c.type;
    TFitQueue queue;
    ASSERT_EQ(BuildFitQueue(fitData, table, 1, settings, queue), 1);
    EXPECT_EQ(queue[0].SampleLab, c.label);
    EXPECT_EQ(queue[0].Ncomp, 3);
    EXPECT_FALSE(queue[0].IsRand);
  }
}

TEST(BuildFitQueue, PrecisionItemIsAPowerOfTenAsSingleFloat) {
  // Item n stands for 10 to the power -(n + 2): 0 gives 0.01 and 7 gives 1e-9. The comparison is
  // exact, so the result has to be the float nearest to that power.
  EXPECT_EQ(EMPrecision(0), 0.01f);
  EXPECT_EQ(EMPrecision(3), 0.00001f);
  EXPECT_EQ(EMPrecision(7), 1e-9f);
}
