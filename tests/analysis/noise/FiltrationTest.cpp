#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "CellGridTesting.h"
#include "core/NumberParse.h"
#include "fitting/FitData.h"
#include "noise/Filtration.h"
#include "noise/QValues.h"
#include "run/AnalysisSteps.h"

using namespace quillon;
using quillon::test::CellsOf;
using quillon::test::GridOf;
using quillon::test::RowsOf;
using quillon::test::TableOf;

namespace {

using TRows = std::vector<std::vector<std::string>>;

struct TFilterRun {
  TRecordingLog Log;
  TAnalysis Analysis{Log};

  // Loads the cells; the chosen data columns are parsed into Nums (either
  // decimal symbol), as the import leaves them.
  void SetTable(const std::vector<std::string>& headers, const TRows& cells,
                const std::vector<bool>& dataColumns, int annotation) {
    TGridTable& t = Analysis.ImportedTable;
    t = TableOf(headers, cells);
    t.Nums.Assign(cells.size(),
                  static_cast<std::size_t>(std::count(dataColumns.begin(), dataColumns.end(), true)));
    for (std::size_t k = 0, i = 0; k < headers.size(); ++k) {
      if (!dataColumns[k]) continue;
      t.HeadersNum.push_back(headers[k]);
      for (std::size_t j = 0; j < cells.size(); ++j) {
        std::string text = cells[j][k];
        std::replace(text.begin(), text.end(), ',', '.');
        t.Nums[j][i] = text == "NA" ? NAN : std::stof(text);
      }
      ++i;
    }
    Analysis.Import.DataColumns = dataColumns;
    Analysis.Import.AnnotationColumn = annotation;
  }

  TFiltrationOutcome Filter(double level, TFiltrationMethod method, TFiltrationSettings settings = {}) {
    return FilterRows(Analysis, level, method, settings);
  }

  // The cells of one column of the filtered table.
  std::vector<std::string> Column(std::size_t c) const {
    std::vector<std::string> cells;
    for (const auto& row : RowsOf(Analysis.FilteredTable.Data)) cells.push_back(row.at(c));
    return cells;
  }
};

// Rows a, b, c summarised as 4.9, 5.0 and 5.1, one data column.
void SetSummaryTable(TFilterRun& run) {
  run.SetTable({"Name", "Value"}, {{"a", "4.9"}, {"b", "5.0"}, {"c", "5.1"}}, {false, true}, 0);
  run.Analysis.Settings.FilterType = TFilterType::Signal;
  run.Analysis.Settings.Scale = TScale::Logarithmic;
  run.Analysis.RowSummary = {4.9f, 5.0f, 5.1f};
}

TFiltrationSettings TTestSettings(const std::string& alpha, bool correction = false) {
  TFiltrationSettings settings;
  settings.TTest = true;
  settings.MultipleTesting = correction;
  settings.SigLevelText = alpha;
  settings.Seed = 3;
  return settings;
}

}  // namespace

TEST(FilterRows, ClassicOnSummaries) {
  struct TCase {
    TFiltrationMethod method;
    std::vector<std::string> names;
    std::vector<std::string> result;  // the result column, when there is one
    std::string countLine;
  } cases[] = {
      {TFiltrationMethod::RemoveLow, {"c"}, {}, "   Number of filtered rows:  2"},
      {TFiltrationMethod::RemoveHigh, {"a"}, {}, "   Number of filtered rows:  2"},
      {TFiltrationMethod::AddColumn, {"a", "b", "c"}, {"0", "0", "1"}, "   Rows marked for filtering:  2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.method));
    TFilterRun run;
    SetSummaryTable(run);
    const TFiltrationOutcome outcome = run.Filter(5.0, c.method);
    EXPECT_TRUE(outcome.Done);
    EXPECT_EQ(run.Column(0), c.names);
    if (!c.result.empty()) {
      EXPECT_EQ(run.Column(1), c.result);
    }
    EXPECT_EQ(run.Analysis.FilteredTable.Rows, static_cast<int>(c.names.size()));
    EXPECT_EQ(run.Analysis.FilteredTable.Data.RowCount(), c.names.size());
    EXPECT_EQ(outcome.RowsOut, static_cast<int>(c.names.size()));
    EXPECT_EQ(run.Log.Messages(), (std::vector<std::string>{"[4] Filtration", "   Filtration type: Classic",
                                                            "   Using noise level:  5.00000", c.countLine}));
    EXPECT_EQ(outcome.Summary, "Filtered rows: 2 out of 3 (66.7%)");
  }
}

TEST(FilterRows, TextsFollowTheUsersDecimalSeparator) {
  TFilterRun run;
  SetSummaryTable(run);
  run.Analysis.DecimalSeparator = ',';
  EXPECT_EQ(run.Filter(5.0, TFiltrationMethod::RemoveLow).Summary, "Filtered rows: 2 out of 3 (66,7%)");
  EXPECT_EQ(run.Log.Messages()[2], "   Using noise level:  5,00000");
}

TEST(FilterRows, ColumnLayout) {
  const std::vector<std::string> headers{"x", "Name", "skipped", "y"};
  const TRows cells{{"0,25", "g1", "note", "7"}, {"3", "g2", "note", "8"}};
  const std::vector<bool> data{true, false, false, true};
  struct TCase {
    int annotation;
    TFiltrationMethod method;
    std::vector<std::string> headers;
    std::vector<std::string> firstRow;
  } cases[] = {
      {-1, TFiltrationMethod::AddColumn, {"Quillon filtration", "x", "y"}, {"0", "0,25", "7"}},
      {1, TFiltrationMethod::AddColumn, {"Name", "Quillon filtration", "x", "y"}, {"g1", "0", "0,25", "7"}},
      {1, TFiltrationMethod::RemoveHigh, {"Name", "x", "y"}, {"g1", "0,25", "7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers.size());
    TFilterRun run;
    run.SetTable(headers, cells, data, c.annotation);
    run.Analysis.RowSummary = {1.0f, 2.0f};
    run.Filter(1.5, c.method);
    const TGridTable& filtered = run.Analysis.FilteredTable;
    EXPECT_EQ(filtered.Headers, c.headers);
    EXPECT_EQ(filtered.Cols, static_cast<int>(c.headers.size()));
    ASSERT_FALSE(filtered.Data.Empty());
    EXPECT_EQ(CellsOf(filtered.Data[0]), c.firstRow);  // cell texts copied unchanged
  }
}

TEST(FilterRows, RowsWithMissingValuesAreKeptUnjudged) {
  // Feature names that look like numbers leave byte for byte, whatever the
  // decimal symbol of the saved table; data cells take that symbol.
  const std::vector<std::string> headers{"Id", "Value"};
  const TRows cells{{"1.5", "4.9"}, {"2,5", "NA"}, {"3.5", "5.1"}};
  struct TCase {
    TFiltrationMethod method;
    bool tTest;
    std::string text;
    std::string unjudgedLine;
  } cases[] = {
      {TFiltrationMethod::RemoveLow, false, "Id\tValue\r\n2,5\tNA\r\n3.5\t5,1\r\n",
       "   Rows not judged for a missing value:  1 (kept)"},
      {TFiltrationMethod::RemoveHigh, false, "Id\tValue\r\n1.5\t4,9\r\n2,5\tNA\r\n",
       "   Rows not judged for a missing value:  1 (kept)"},
      {TFiltrationMethod::AddColumn, false,
       "Id\tQuillon filtration\tValue\r\n1.5\t0\t4,9\r\n2,5\tNA\tNA\r\n3.5\t1\t5,1\r\n",
       "   Rows not judged for a missing value:  1 (marked NA)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.method));
    TFilterRun run;
    run.SetTable(headers, cells, {false, true}, 0);
    run.Analysis.ImportedTable.MissingRows = {false, true, false};
    run.Analysis.Settings.FilterType = TFilterType::Signal;
    run.Analysis.Settings.Scale = TScale::Logarithmic;
    run.Analysis.RowSummary = {4.9f, 0.0f, 5.1f};
    const TFiltrationOutcome outcome = run.Filter(5.0, c.method);
    EXPECT_EQ(outcome.Unjudged, 1);
    EXPECT_EQ(GridTableText(run.Analysis.FilteredTable, TDecimalSymbol::Comma), c.text);
    EXPECT_EQ(run.Log.Messages().back(), c.unjudgedLine);
  }
}

TEST(FilterRows, IndividualSamplesOnTheFittingScale) {
  struct TCase {
    const char* name;
    TScale scale;
    TRows cells;
    double level;
    TFiltrationMethod method;
    std::vector<std::string> kept;  // names, or result column with AddColumn
  } cases[] = {
      // One sample above the level keeps the row from removal of low values,
      // one below keeps it from removal of high values.
      {"log, low", TScale::Logarithmic, {{"r", "2.0", "4.0"}}, 3.0, TFiltrationMethod::RemoveLow, {"r"}},
      {"log, high", TScale::Logarithmic, {{"r", "2.0", "4.0"}}, 3.0, TFiltrationMethod::RemoveHigh, {"r"}},
      {"log, mark", TScale::Logarithmic, {{"r", "2.0", "4.0"}}, 3.0, TFiltrationMethod::AddColumn, {"1"}},
      // Linear: log2 of the values, 0 for those not above 0.
      {"linear, low",
       TScale::Linear,
       {{"p", "4", "16"}, {"q", "0", "-3"}, {"s", "16", "32"}},
       3.0,
       TFiltrationMethod::RemoveLow,
       {"p", "s"}},
      {"linear, high",
       TScale::Linear,
       {{"p", "4", "16"}, {"q", "0", "-3"}, {"s", "16", "32"}},
       3.0,
       TFiltrationMethod::RemoveHigh,
       {"p", "q"}},
      {"linear, just above zero",
       TScale::Linear,
       {{"q", "0", "-3"}},
       -0.5,
       TFiltrationMethod::RemoveLow,
       {"q"}},
      // An undefined value counts as below.
      {"undefined", TScale::Logarithmic, {{"u", "NA", "9"}}, 3.0, TFiltrationMethod::RemoveHigh, {"u"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFilterRun run;
    run.SetTable({"Name", "A", "B"}, c.cells, {false, true, true}, 0);
    run.Analysis.Settings.FilterType = TFilterType::IndividualSample;
    run.Analysis.Settings.Scale = c.scale;
    run.Filter(c.level, c.method);
    EXPECT_EQ(run.Column(c.method == TFiltrationMethod::AddColumn ? 1 : 0), c.kept);
  }
}

// At least k samples: three samples on the log scale, level 3.
TEST(FilterRows, IndividualSamplesNeedKOfThemAboveTheLevel) {
  const TRows cells{{"none", "1", "2", "2"},  // no sample above
                    {"one", "4", "2", "2"},   // one above
                    {"two", "4", "5", "NA"},  // two above, one undefined (below)
                    {"all", "4", "5", "6"},   // three above
                    {"eq", "3", "3", "4"}};   // on the level is neither side
  struct TCase {
    int k;
    TFiltrationMethod method;
    std::vector<std::string> kept;
  } cases[] = {
      {1, TFiltrationMethod::RemoveLow, {"one", "two", "all", "eq"}},
      {2, TFiltrationMethod::RemoveLow, {"two", "all"}},
      {3, TFiltrationMethod::RemoveLow, {"all"}},
      {4, TFiltrationMethod::RemoveLow, {}},
      // Removing high values keeps the rows with at least k samples below.
      {2, TFiltrationMethod::RemoveHigh, {"none", "one"}},
      {2, TFiltrationMethod::AddColumn, {"0", "0", "1", "1", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.k) + " samples, method " + std::to_string(static_cast<int>(c.method)));
    TFilterRun run;
    run.SetTable({"Name", "A", "B", "C"}, cells, {false, true, true, true}, 0);
    run.Analysis.Settings.FilterType = TFilterType::IndividualSample;
    run.Analysis.Settings.Scale = TScale::Logarithmic;
    TFiltrationSettings settings;
    settings.MinSamples = c.k;
    const TFiltrationOutcome outcome = run.Filter(3.0, c.method, settings);
    EXPECT_EQ(run.Column(c.method == TFiltrationMethod::AddColumn ? 1 : 0), c.kept);
    const bool said = std::find(outcome.LogLines.begin(), outcome.LogLines.end(),
                                std::string("   Samples that must lie ") +
                                    (c.method == TFiltrationMethod::RemoveHigh ? "below" : "above") +
                                    " the level:  " + std::to_string(c.k)) != outcome.LogLines.end();
    EXPECT_EQ(said, c.k > 1);
  }
}

// LV on the linear scale: a constant row has no variance, hence no summary,
// and is judged lower than every level, negative ones included; the summaries
// come from the fit data build as a run makes them.
TEST(FilterRows, RowsWithoutASummaryAreLowerThanEveryLevel) {
  const TRows cells{{"const", "5", "5", "5"},     // no variance: no summary
                    {"low", "1", "2", "1"},       // log2 variance of (0, 1, 0): -1.585
                    {"high", "1", "16", "256"}};  // of (0, 4, 8): 4
  struct TCase {
    double level;
    TFiltrationMethod method;
    std::vector<std::string> kept;  // names, or result column with AddColumn
  } cases[] = {
      {-3.0, TFiltrationMethod::RemoveLow, {"low", "high"}},
      {-3.0, TFiltrationMethod::RemoveHigh, {"const"}},
      {-3.0, TFiltrationMethod::AddColumn, {"0", "1", "1"}},
      {2.0, TFiltrationMethod::RemoveLow, {"high"}},
      {2.0, TFiltrationMethod::RemoveHigh, {"const", "low"}},
      {2.0, TFiltrationMethod::AddColumn, {"0", "0", "1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(static_cast<int>(c.method)));
    TFilterRun run;
    run.SetTable({"Name", "A", "B", "C"}, cells, {false, true, true, true}, 0);
    TAnalysis& a = run.Analysis;
    a.Settings.FilterType = TFilterType::LogVariance;
    a.Settings.Scale = TScale::Linear;
    const std::atomic<bool> abort{false};
    ASSERT_TRUE(BuildFitData(a.ImportedTable, a.Settings.FilterType, a.Settings.Scale, 1, a.FitDataSet,
                             a.RowSummary, abort));
    ASSERT_EQ(a.FitDataSet[0].NRow, 2);  // the constant row is not fitted
    run.Filter(c.level, c.method);
    EXPECT_EQ(run.Column(c.method == TFiltrationMethod::AddColumn ? 1 : 0), c.kept);
  }
}

TEST(FilterRows, TTestRemovesRowsSignificantlyBelowTheLevel) {
  struct TCase {
    double level;
    const char* alpha;
    std::vector<std::string> kept;
  } cases[] = {
      {2.0, "0.5", {"up"}},                   // t = 0 gives p = 0.5 exactly: not above alpha
      {5.0, "0.03", {"up"}},                  // p = 0.01755 for "mid", 0.0371 for "up", 0.0101 for "low"
      {5.0, "0,005", {"mid", "up", "low"}},   // either decimal symbol
      {-10.0, "0.05", {"mid", "up", "low"}},  // every mean far above
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alpha);
    TFilterRun run;
    run.SetTable({"Name", "A", "B", "C"},
                 {{"mid", "1", "2", "3"}, {"up", "2", "3", "4"}, {"low", "0", "1", "2"}},
                 {false, true, true, true}, 0);
    const TFiltrationOutcome outcome =
        run.Filter(c.level, TFiltrationMethod::RemoveLow, TTestSettings(c.alpha));
    EXPECT_TRUE(outcome.Done);
    EXPECT_EQ(run.Column(0), c.kept);
    EXPECT_EQ(run.Log.Messages()[1], std::string("   Filtration type: t-test (alpha=") + c.alpha + ")");
  }
}

TEST(FilterRows, TTestWithAResultColumnMarksInsteadOfRemoving) {
  TFilterRun run;
  run.SetTable({"Name", "A", "B", "C"},
               {{"mid", "1", "2", "3"}, {"up", "2", "3", "4"}, {"low", "0", "1", "2"}},
               {false, true, true, true}, 0);
  const TFiltrationOutcome outcome = run.Filter(2.0, TFiltrationMethod::AddColumn, TTestSettings("0.5"));
  EXPECT_EQ(run.Column(0), (std::vector<std::string>{"mid", "up", "low"}));
  EXPECT_EQ(run.Column(1), (std::vector<std::string>{"0", "1", "0"}));
  EXPECT_EQ(outcome.Marked, 2);
  EXPECT_EQ(outcome.Filtered, 0);
  EXPECT_EQ(run.Log.Messages().back(), "   Rows marked for filtering:  2");
}

TEST(FilterRows, TTestOnIndividualSamplesSkipsUndefinedValues) {
  TFilterRun run;
  // Linear scale: the level 1.5 lies on the log2 scale. "near" is (1, 1.07, 0.93)
  // there, well below 1.5, though its raw values surround 2.
  run.SetTable({"Name", "A", "B", "C"},
               {{"near", "2", "2.1", "1.9"}, {"high", "8", "16", "NA"}, {"lone", "NA", "NA", "64"}},
               {false, true, true, true}, 0);
  run.Analysis.Settings.FilterType = TFilterType::IndividualSample;
  run.Analysis.Settings.Scale = TScale::Linear;
  run.Filter(1.5, TFiltrationMethod::RemoveLow, TTestSettings("0.05"));
  // "lone" has one defined value and no p-value.
  EXPECT_EQ(run.Column(0), std::vector<std::string>{"high"});
}

TEST(FilterRows, TTestWithMultipleTestingCorrection) {
  TFilterRun run;
  TRows cells;
  for (int j = 0; j < 40; ++j) {
    const double base = j % 2 == 0 ? 1.0 : 20.0;  // even rows far below the level 10
    cells.push_back({"r" + std::to_string(j), std::to_string(base + j % 3), std::to_string(base + 0.5),
                     std::to_string(base + 1.5)});
  }
  run.SetTable({"Name", "A", "B", "C"}, cells, {false, true, true, true}, 0);
  const TFiltrationOutcome outcome =
      run.Filter(10.0, TFiltrationMethod::RemoveLow, TTestSettings("0.05", true));
  EXPECT_EQ(outcome.Filtered, 20);
  for (const auto& name : run.Column(0)) EXPECT_EQ(std::stoi(name.substr(1)) % 2, 1) << name;
  EXPECT_EQ(run.Log.Messages()[1],
            "   Filtration type: t-test with multiple testing correction (alpha=0.05)");
}

// On millions of rows the t-test and the q-value bootstrap take seconds: a
// stop ends them, and the filtration ends as stopped with nothing changed.
TEST(FilterRows, AStopEndsTheTTestAndTheBootstrap) {
  TFilterRun run;
  TRows cells;
  for (int j = 0; j < 40; ++j)
    cells.push_back({"r" + std::to_string(j), std::to_string(j % 7), std::to_string(j % 5), "3"});
  run.SetTable({"Name", "A", "B", "C"}, cells, {false, true, true, true}, 0);
  run.Analysis.FilteredTable = TableOf({"Old"}, {{"kept"}});
  const std::atomic<bool> stop{true};
  for (const bool correction : {false, true}) {
    SCOPED_TRACE(correction);
    const TFiltrationOutcome outcome = FilterRows(run.Analysis, 10.0, TFiltrationMethod::RemoveLow,
                                                  TTestSettings("0.05", correction), nullptr, &stop);
    EXPECT_TRUE(outcome.Stopped);
    EXPECT_FALSE(outcome.Done);
    EXPECT_EQ(run.Column(0), std::vector<std::string>{"kept"});
  }
  TTab1d p(50000, 0.5f);
  TRandomEngine engine(1);
  const TTab1d q = QValues(p, engine, &stop);
  ASSERT_EQ(q.size(), p.size());
  EXPECT_TRUE(std::all_of(q.begin(), q.end(), [](float v) { return std::isnan(v); }));
}

TEST(FilterRows, TTestNeedsTwoDataColumns) {
  TFilterRun run;
  SetSummaryTable(run);
  const TFiltrationOutcome outcome = run.Filter(5.0, TFiltrationMethod::RemoveLow, TTestSettings(""));
  EXPECT_TRUE(outcome.Done);
  EXPECT_EQ(run.Column(0), std::vector<std::string>{"c"});
  const auto lines = run.Log.Messages();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "   t-test filtering needs two or more data columns; classic filtration was used");
  EXPECT_EQ(lines[2], "   Filtration type: Classic");
}

TEST(FilterRows, UnusableInputLeavesTheFilteredTableAlone) {
  struct TCase {
    const char* name;
    double level;
    TFiltrationSettings settings;
    bool summaries;
    std::vector<std::string> log;
  } cases[] = {
      {"undefined level", NAN, {}, true, {}},
      {"significance level that does not parse",
       2.0,
       TTestSettings(""),
       true,
       {"[4] Filtration", "   Error: Invalid significance level"}},
      {"summaries of another table",
       2.0,
       {},
       false,
       {"[4] Filtration", "   Error: The row summaries do not match the table"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFilterRun run;
    run.SetTable({"A", "B"}, {{"1", "2"}, {"3", "4"}}, {true, true}, -1);
    if (c.summaries) run.Analysis.RowSummary = {1.5f, 3.5f};
    run.Analysis.FilteredTable.Data = GridOf({{"earlier"}});
    run.Analysis.FilteredTable.Rows = 1;
    EXPECT_FALSE(run.Filter(c.level, TFiltrationMethod::RemoveLow, c.settings).Done);
    EXPECT_EQ(RowsOf(run.Analysis.FilteredTable.Data), TRows{{"earlier"}});
    EXPECT_EQ(run.Log.Messages(), c.log);
  }
}

TEST(FilterRows, EmptyTable) {
  TFilterRun run;
  run.SetTable({"A"}, {}, {true}, -1);
  const TFiltrationOutcome outcome = run.Filter(1.0, TFiltrationMethod::RemoveLow);
  EXPECT_TRUE(outcome.Done);
  EXPECT_EQ(outcome.Summary, "Filtered rows: 0 out of 0 (0.0%)");
  EXPECT_EQ(run.Analysis.FilteredTable.Headers, std::vector<std::string>{"A"});
}

TEST(FilterRows, AutomaticSaving) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("quillon-filter-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  TFilterRun run;
  SetSummaryTable(run);
  run.Analysis.Settings.AutoSave = true;
  run.Analysis.Import.AnalysisName = "trial";
  run.Analysis.Import.OutputFolder = folder.string() + "/";
  const TFiltrationOutcome saved = run.Filter(5.0, TFiltrationMethod::RemoveLow);
  const std::string file = FilteredTableFileName(run.Analysis.Import.OutputFolder, "trial");
  EXPECT_EQ(saved.SavedFiles, std::vector<std::string>{file});
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(run.Log.Messages().back(), "   Results table was saved to: " + file);

  run.Analysis.Import.OutputFolder = (folder / "missing" / "").string();
  const TFiltrationOutcome failed = run.Filter(5.0, TFiltrationMethod::RemoveLow);
  EXPECT_TRUE(failed.Done);
  EXPECT_TRUE(failed.SavedFiles.empty());
  EXPECT_EQ(run.Log.Messages().back().rfind("   Error: ", 0), 0u);
  std::filesystem::remove_all(folder);
}

TEST(ParseLevelText, ReadsEitherDecimalSymbol) {
  struct TCase {
    const char* text;
    char separator;
    double value;
  } cases[] = {{"0.05", '.', 0.05},   {"0,05", '.', 0.05},    {"0.05", ',', 0.05},
               {"0,001", ',', 0.001}, {" 1e-3 ", '.', 0.001}, {"-2.5", ',', -2.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseLevelText(c.text, c.separator), c.value);
  }
  for (const char* bad : {"", " ", "abc", "0.05x", "1.2.3", "nan", "inf"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseLevelText(bad, '.'), std::invalid_argument);
  }
}
