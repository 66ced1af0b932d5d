/*
 * Turns a noise level into a pass flag per row, and the flags into a filtered or marked table with
 * its log lines. JudgeRows does the judging for the other three public functions. FilterRows goes
 * on to check the cells, lay out the columns and select the rows, while CountKeptRows and KeptRows
 * stop at the flags and so need no cells. A judgement that fails or is stopped comes back without
 * Ok set, and the flags must not be read then.
 */
#include "noise/Filtration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "core/NumberParse.h"
#include "core/NumberText.h"
#include "core/Random.h"
#include "noise/FilterVerdicts.h"
#include "noise/QValues.h"
#include "noise/TTest.h"

namespace quillon {

namespace {

// The added column, whose cell in each row is one of MarkTexts.
constexpr int ResultColumn = -1;
// The values index MarkTexts, so both lists must stay in the same order: Filtered is 0 and gives
// "0", NotJudged is 2 and gives "NA".
enum TMark : std::uint8_t { Filtered, Kept, NotJudged };
const std::vector<std::string> MarkTexts{"0", "1", "NA"};

// Output columns left to right (annotation, result column, data columns) with
// the imported column each one copies, ResultColumn for the added one.
struct TFilteredLayout {
  // Headers and Source run in parallel, one entry per output column.
  std::vector<std::string> Headers;
  std::vector<std::int32_t> Source;
};

// Indexes table.Headers unchecked, so CellsProblem must have passed first. With annotation column
// 0, data columns 1 and 3 and the result column wanted, Source becomes 0, -1, 1, 3. A negative
// AnnotationColumn means there is none.
TFilteredLayout Layout(const TGridTable& table, const TImportChoices& import, bool resultColumn) {
  TFilteredLayout layout;
  const auto add = [&](int source) {
    layout.Source.push_back(source);
    layout.Headers.push_back(source == ResultColumn ? "Quillon filtration"
                                                    : table.Headers[static_cast<std::size_t>(source)]);
  };
  if (import.AnnotationColumn >= 0) add(import.AnnotationColumn);
  if (resultColumn) add(ResultColumn);
  for (int k = 0; k < table.Cols && static_cast<std::size_t>(k) < import.DataColumns.size(); ++k)
    if (import.DataColumns[static_cast<std::size_t>(k)]) add(k);
  return layout;
}

// Why the rows of the imported table cannot be judged with the last run's
// results, or an empty text when they can. Judging needs no cells, so a
// front end that holds only the values can judge too.
std::string ValuesProblem(const TFiltrationInput& input, bool needsValues) {
  const TGridTable& table = input.Table;
  const std::size_t rows = static_cast<std::size_t>(std::max(table.Rows, 0));
  // Only too few entries are a problem; surplus ones are never reached, because judging stops at
  // table.Rows.
  if (needsValues) {
    if (table.Nums.size() < rows) return "The table values do not match the fitted data";
  } else if (input.RowSummary.size() < rows) {
    return "The row summaries do not match the table";
  }
  return "";
}

// Why the filtered table cannot be built from the imported table's cells, or
// an empty text when it can.
std::string CellsProblem(const TFiltrationInput& input) {
  const TGridTable& table = input.Table;
  const std::size_t rows = static_cast<std::size_t>(std::max(table.Rows, 0));
  // (A grid without rows has no columns either.)
  if (table.Data.RowCount() < rows ||
      (rows > 0 && table.Data.ColCount() < static_cast<std::size_t>(std::max(table.Cols, 0))) ||
      table.Headers.size() < static_cast<std::size_t>(std::max(table.Cols, 0)))
    return "The imported table is incomplete";
  if (input.Import.AnnotationColumn >= table.Cols) return "The annotation column is not in the table";
  return "";
}

std::string FiltrationTypeText(bool tTest, bool multipleTesting, const std::string& alphaText) {
  if (!tTest) return "   Filtration type: Classic";
  if (multipleTesting)
    return "   Filtration type: t-test with multiple testing correction (alpha=" + alphaText + ")";
  return "   Filtration type: t-test (alpha=" + alphaText + ")";
}

}  // namespace

// Works in a fixed order: settle the test type, check the inputs that type reads, parse the
// significance level, judge, then override the rows that are not judged. Problems are reported as
// log lines rather than thrown.
TRowVerdicts JudgeRows(const TFiltrationInput& input, double noiseLevel, TFiltrationMethod method,
                       const TFiltrationSettings& filtration) {
  TRowVerdicts verdicts;
  std::vector<std::string>& log = verdicts.LogLines;
  const TGridTable& table = input.Table;
  const int R = std::max(table.Rows, 0);
  const bool individual = input.FilterType == TFilterType::IndividualSample;

  // A one-value row has no spread to test against.
  bool tTest = filtration.TTest;
  if (tTest && table.HeadersNum.size() < 2) {
    tTest = false;
    log.push_back("   t-test filtering needs two or more data columns; classic filtration was used");
  }
  // Records the test really used, after the fallback above, so that the log of FilterRows names
  // the right one. The check below uses it too: after a fallback, a summary-based filter type
  // needs RowSummary and not Nums.
  verdicts.TTest = tTest;
  const std::string problem = ValuesProblem(input, individual || tTest);
  if (!problem.empty()) {
    log.push_back("   Error: " + problem);
    return verdicts;
  }
  double alpha = 0.0;
  if (tTest) {
    try {
      alpha = ParseLevelText(filtration.SigLevelText, input.DecimalSeparator);
    } catch (const std::invalid_argument&) {
      log.push_back("   Error: Invalid significance level");
      return verdicts;
    }
  }

  std::vector<bool>& passes = verdicts.Passes;
  passes.resize(static_cast<std::size_t>(R));
  if (tTest) {
    TTab1d p = RowPValues(table, input.FilterType, input.Scale, noiseLevel, input.Stop);
    if (filtration.MultipleTesting) {
      // With a Seed set, the engine starts from the same state on each call; without one, it is
      // seeded anew every time, also for each level in CountKeptRows.
      TRandomEngine engine(filtration.Seed ? *filtration.Seed : RandomDeviceSeed());
      p = QValues(p, engine, input.Stop);
    }
    // Must come before the p-values are read: a stop leaves NaN in the rows not reached, and these
    // would otherwise count as filtered.
    if (input.Stop != nullptr && input.Stop->load()) {
      verdicts.Stopped = true;
      return verdicts;
    }
    // The test is left-tailed, so a small p speaks for a row below the level. With alpha 0.05, a p
    // of 0.2 passes while 0.01 and exactly 0.05 do not. NaN compares false, so a row without a
    // p-value fails.
    for (std::size_t j = 0; j < passes.size(); ++j) passes[j] = p[j] > alpha;
  } else {
    const TRowSides sides = ClassicSides(table, input.RowSummary, input.FilterType, input.Scale, noiseLevel,
                                         filtration.MinSamples);
    // The added column uses Above, like removing low rows. The two sides are not opposites: a
    // summary equal to the level is on neither and fails in every mode, while an individual-sample
    // row with values 1 and 5 at level 3 and MinSamples 1 is on both and passes in every mode.
    passes = method == TFiltrationMethod::RemoveHigh ? sides.Below : sides.Above;
  }

  // Rows left out of the fitting for a missing value are not judged: kept
  // in the remove modes, marked "NA" in the added column.
  const std::vector<bool>& unjudged = table.MissingRows;
  // Runs after both kinds of judging, so it overrides whatever verdict they gave. MissingRows may
  // be shorter than the table; rows beyond its end count as judged.
  for (std::size_t j = 0; j < passes.size() && j < unjudged.size(); ++j)
    if (unjudged[j]) {
      passes[j] = true;
      ++verdicts.Unjudged;
    }
  verdicts.Ok = true;
  return verdicts;
}

TFiltrationOutcome FilterRows(const TFiltrationInput& input, double noiseLevel, TFiltrationMethod method,
                              const TFiltrationSettings& filtration) {
  TFiltrationOutcome outcome;
  // Without a level the outcome goes back untouched, not even the log heading added.
  if (std::isnan(noiseLevel)) return outcome;

  std::vector<std::string>& log = outcome.LogLines;
  const TGridTable& table = input.Table;
  const int R = std::max(table.Rows, 0);
  log.push_back("[4] Filtration");
  const TRowVerdicts verdicts = JudgeRows(input, noiseLevel, method, filtration);
  log.insert(log.end(), verdicts.LogLines.begin(), verdicts.LogLines.end());
  outcome.Stopped = verdicts.Stopped;
  if (!verdicts.Ok) return outcome;
  // Checked before Layout and Select, which index the headers and cells by the positions tested
  // here.
  const std::string cells = CellsProblem(input);
  if (!cells.empty()) {
    log.push_back("   Error: " + cells);
    return outcome;
  }
  const bool tTest = verdicts.TTest;
  const std::vector<bool>& passes = verdicts.Passes;
  outcome.Unjudged = verdicts.Unjudged;
  const std::vector<bool>& unjudged = table.MissingRows;
  const auto isUnjudged = [&](std::size_t j) { return j < unjudged.size() && unjudged[j]; };

  const bool marking = method == TFiltrationMethod::AddColumn;
  const TFilteredLayout layout = Layout(table, input.Import, marking);
  // The filtered table shares the imported cells instead of copying them.
  std::optional<std::vector<std::uint32_t>> keptRows;
  std::vector<std::uint8_t> marks;
  if (marking) {
    marks.resize(static_cast<std::size_t>(R));
    for (std::size_t j = 0; j < marks.size(); ++j) {
      // The unjudged test comes first because JudgeRows set passes to true for those rows, and
      // they would otherwise be marked "1". For the same reason they do not add to Marked.
      marks[j] = isUnjudged(j) ? NotJudged : passes[j] ? Kept : Filtered;
      if (!passes[j]) ++outcome.Marked;
    }
  }
  // A row list is needed when rows drop out, and also when marking a grid that holds more than R
  // rows, which CellsProblem lets through. In that case the list is simply 0 to R - 1.
  if (!marking || table.Data.RowCount() != static_cast<std::size_t>(R)) {
    keptRows.emplace();
    keptRows->reserve(marking ? marks.size()
                              : static_cast<std::size_t>(std::count(passes.begin(), passes.end(), true)));
    for (std::size_t j = 0; j < static_cast<std::size_t>(R); ++j)
      if (marking || passes[j]) keptRows->push_back(static_cast<std::uint32_t>(j));
  }
  TGridTable& filtered = outcome.Table;
  filtered.Data =
      TCellGrid::Select(table.Data, std::move(keptRows), layout.Source, std::move(marks), MarkTexts);
  // Read from the new grid, since keptRows and marks have been moved from.
  const std::size_t written = filtered.Data.RowCount();
  filtered.Headers = layout.Headers;
  // Feature names leave as they came, also when they look like numbers.
  const std::size_t n = layout.Source.size();
  filtered.VerbatimColumns.assign(n, false);
  // Layout puts the annotation column first whenever there is one, hence index 0.
  if (input.Import.AnnotationColumn >= 0) filtered.VerbatimColumns[0] = true;
  filtered.Cols = static_cast<int>(n);
  filtered.Nums.clear();
  filtered.HeadersNum.clear();
  filtered.Rows = static_cast<int>(written);

  outcome.Done = true;
  outcome.RowsIn = R;
  outcome.RowsOut = static_cast<int>(written);
  outcome.Filtered = R - outcome.RowsOut;
  // Marking drops no rows, so Filtered is 0 there and Marked carries the count. If 50 of 200 rows
  // fail, removal gives RowsOut 150 and Filtered 50, marking gives RowsOut 200 and Marked 50; both
  // report a share of 25.0%.
  const int count = marking ? outcome.Marked : outcome.Filtered;
  const char sep = input.DecimalSeparator;
  log.push_back(FiltrationTypeText(tTest, filtration.MultipleTesting, filtration.SigLevelText));
  log.push_back("   Using noise level:  " + Format5(noiseLevel, sep));
  // MinSamples is read only by classic judging of individual samples, so it is logged only then,
  // and only when it asks for more than one sample.
  if (input.FilterType == TFilterType::IndividualSample && !tTest && filtration.MinSamples > 1)
    log.push_back("   Samples that must lie " +
                  std::string(method == TFiltrationMethod::RemoveHigh ? "below" : "above") +
                  " the level:  " + std::to_string(filtration.MinSamples));
  log.push_back((marking ? "   Rows marked for filtering:  " : "   Number of filtered rows:  ") +
                std::to_string(count));
  if (outcome.Unjudged > 0)
    log.push_back("   Rows not judged for a missing value:  " + std::to_string(outcome.Unjudged) +
                  (marking ? " (marked NA)" : " (kept)"));
  // An empty table has nothing filtered: its share is 0, not 0/0.
  const double share = R > 0 ? static_cast<double>(count) / R * 100.0 : 0.0;
  outcome.Summary = "Filtered rows: " + std::to_string(count) + " out of " + std::to_string(R) + " (" +
                    FormatFixed(share, 1, sep) + "%)";

  return outcome;
}

// Judges all rows afresh for each level. Entries with a NaN level keep the Kept they came with,
// and so do the failing entry and all after it once a judgement fails or is stopped. Unjudged rows
// count as kept.
void CountKeptRows(std::vector<TMethodLevel>& levels, const TFiltrationInput& input, TFiltrationMethod method,
                   const TFiltrationSettings& filtration) {
  for (TMethodLevel& entry : levels) {
    if (std::isnan(entry.Level)) continue;
    const TRowVerdicts verdicts = JudgeRows(input, entry.Level, method, filtration);
    if (!verdicts.Ok) return;
    entry.Kept = static_cast<int>(std::count(verdicts.Passes.begin(), verdicts.Passes.end(), true));
  }
}

// An empty result can mean a NaN level, a failed or stopped judgement, or a table without rows;
// the log lines that would tell them apart are dropped.
std::vector<bool> KeptRows(const TFiltrationInput& input, double noiseLevel, TFiltrationMethod method,
                           const TFiltrationSettings& filtration) {
  if (std::isnan(noiseLevel)) return {};
  TRowVerdicts verdicts = JudgeRows(input, noiseLevel, method, filtration);
  return verdicts.Ok ? std::move(verdicts.Passes) : std::vector<bool>{};
}

}  // namespace quillon
