/*
 * Turns the text cells of an imported table into the sorted samples and the task list that the
 * mixture fitting works through. PrepareNumericTable comes first: it checks the chosen columns,
 * records their headers, positions and missing rows, and judges the scale. BuildFitData relies on
 * those records to make one sample per column, or a single sample of row summaries. BuildFitQueue
 * copies each sample's NRow into its tasks, so it has to run last. The parsed numbers are either
 * kept in Nums or read again from the cells, and TRowValues hides that difference from the
 * summaries.
 */
#include "fitting/FitData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/Choices.h"
#include "core/NumberParse.h"
#include "core/SortStats.h"

namespace quillon {

namespace {

// Stands both for a missing value and for a row without a summary. NaN differs even from itself,
// so test for it with std::isnan, never with ==.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
// A largest value above this counts as linear data.
constexpr float LinearScaleThreshold = 25.0f;

// A type with a summary function reduces each row to one value and gives one sample; a null
// Summary means every chosen column is a sample of its own.
bool IsSummarised(TFilterType type) { return SummaryChoiceOf(type).Summary != nullptr; }

// A row with a missing value is left out of every sample, so that all
// samples are fitted on the same rows.
bool IsMissingRow(const TGridTable& table, std::size_t row) {
  // MissingRows stays empty when no row was left out, so a row past its end counts as complete.
  return row < table.MissingRows.size() && table.MissingRows[row];
}

// The chosen columns' values of one row at a time: the row of Nums itself
// when the table keeps them (so that the summaries rewrite it in place), else
// the row's cells parsed into a buffer as PrepareNumericTable checked them.
class TRowValues {
  TGridTable& Table;
  TTab1d Buffer;

 public:
  // True when columns are prepared but Nums is empty, which is how TParsedValues::Drop leaves the
  // table.
  const bool FromCells;

  // Checks the shape of the cells once, because Row then indexes them without any check of its
  // own. Rows() may be called in the body since FromCells is already set by the initialiser list.
  explicit TRowValues(TGridTable& table)
      : Table(table), FromCells(table.Nums.empty() && !table.NumColumns.empty()) {
    if (!FromCells) return;
    Buffer.resize(table.NumColumns.size());
    if (table.Data.RowCount() < Rows() || table.NumColumns.size() != table.HeadersNum.size() ||
        std::any_of(table.NumColumns.begin(), table.NumColumns.end(), [&](std::int32_t k) {
          return k < 0 || static_cast<std::size_t>(k) >= table.Data.ColCount();
        }))
      throw std::invalid_argument("BuildFitData: the table's cells do not hold its chosen columns");
  }

  std::size_t Rows() const {
    return FromCells ? static_cast<std::size_t>(std::max(Table.Rows, 0)) : Table.Nums.size();
  }

  // When reading from cells, the span views the single Buffer: the next call overwrites it, and a
  // summary that rewrites its row changes only this copy. When Nums is kept, such a rewrite stays
  // in the table.
  std::span<float> Row(std::size_t r) {
    if (!FromCells) return Table.Nums[r];
    for (std::size_t i = 0; i < Buffer.size(); ++i) {
      const std::string_view text = Table.Data.Cell(r, static_cast<std::size_t>(Table.NumColumns[i]));
      if (const std::optional<float> value = ParseDataCell(text, Table.NumSeparator))
        Buffer[i] = *value;
      else if (IsMissingText(text))
        Buffer[i] = NaN;  // its row is one of MissingRows
      else
        throw std::runtime_error("the data cell \"" + std::string(text) + "\" is not a number");
    }
    return Buffer;
  }
};

// The values on the fitting scale, sorted, as every fitting and intersection
// step expects. A row left out for a missing value has none.
TFitData ColumnFitData(const TGridTable& table, std::size_t column, TScale scale) {
  TFitData sample;
  sample.Data.reserve(table.Nums.size());
  for (std::size_t r = 0; r < table.Nums.size(); ++r) {
    if (IsMissingRow(table, r)) continue;
    const float v = table.Nums[r][column];
    sample.Data.push_back(FitScaleValue(v, scale));
  }
  // The sort takes the index of the last value. Casting the size to int before subtracting gives
  // -1 for an empty sample instead of a wrapped unsigned number.
  QuickSortSingles(sample.Data, static_cast<int>(sample.Data.size()) - 1);
  sample.NRow = static_cast<std::int32_t>(sample.Data.size());
  return sample;
}

// ColumnFitData of every column in one pass over the rows' cells.
bool CellsFitData(const TGridTable& table, TRowValues& values, TScale scale, TFitDataSet& fitData,
                  const std::atomic<bool>& abort) {
  const std::size_t rows = values.Rows();
  for (TFitData& sample : fitData) sample.Data.reserve(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    // Stopping here leaves the samples unsorted and without NRow, so they are not to be used after
    // a false result.
    if (abort.load(std::memory_order_relaxed)) return false;
    if (IsMissingRow(table, r)) continue;
    // Going row by row parses each row once and shares it out to all samples; going column by
    // column would parse the whole row again for every column.
    const std::span<const float> row = values.Row(r);
    for (std::size_t c = 0; c < fitData.size(); ++c) fitData[c].Data.push_back(FitScaleValue(row[c], scale));
  }
  for (TFitData& sample : fitData) {
    QuickSortSingles(sample.Data, static_cast<int>(sample.Data.size()) - 1);
    sample.NRow = static_cast<std::int32_t>(sample.Data.size());
  }
  return true;
}

// The first row of a column that holds whole numbers written with grouped
// thousands: a cell such as "1,387" among cells that are all whole numbers
// or grouped alike (missing values aside). A column whose cells all have one
// group and no plain whole number is as likely decimals with three places
// ("2.500"), so it takes a plain whole number or a cell of two groups.
std::optional<std::size_t> GroupedThousandsRow(const TGridTable& table, std::size_t column,
                                               std::size_t rows) {
  // Cells "1,387" and "12" give row 0, because the plain "12" settles it. Cells "1,387" and
  // "2,450" alone give nothing, while "1,234,567" with its two groups is enough by itself.
  std::optional<std::size_t> first;
  bool sure = false;
  for (std::size_t j = 0; j < rows && j < table.Data.RowCount(); ++j) {
    const std::string_view text = table.Data[j][column];
    int groups = 0;
    if (IsWholeNumberText(text)) {
      sure = true;
    } else if (IsGroupedThousandsText(text, groups)) {
      if (!first) first = j;
      if (groups > 1) sure = true;
    } else if (!IsMissingText(text)) {
      // One other cell, such as "1.5" or a word, shows that the column is not whole numbers
      // throughout. A cell that is no number at all is left for the parse to report.
      return std::nullopt;
    }
  }
  return sure ? first : std::nullopt;
}

}  // namespace

// Refusals that need no parsed value come first, then the parse column by column, then the check
// that some row is left. The two early refusals leave Nums, HeadersNum and NumColumns as they
// were, though MissingRows is already cleared.
TPrepareOutcome PrepareNumericTable(TGridTable& table, const std::vector<bool>& chosenColumns, bool report,
                                    char decimalSeparator, TLogSink& log, TMissingValues missing,
                                    TParsedValues values) {
  TPrepareOutcome outcome;
  const std::size_t cols = static_cast<std::size_t>(table.Cols > 0 ? table.Cols : 0);
  const std::size_t rows = static_cast<std::size_t>(table.Rows > 0 ? table.Rows : 0);
  std::size_t chosenCount = 0;
  for (std::size_t k = 0; k < cols && k < chosenColumns.size(); ++k)
    if (chosenColumns[k]) ++chosenCount;
  table.MissingRows.clear();
  const auto refuse = [&](std::string problem) {
    outcome.Problem = std::move(problem);
    log.AddLogLine("   Error: " + outcome.Problem);
  };
  if (chosenCount == 0) {
    refuse("No data columns were chosen");
    return outcome;
  }
  // Rows or columns that the table claims beyond its stored cells read as empty text rather than
  // out of range.
  const auto cell = [&](std::size_t j, std::size_t k) {
    return j < table.Data.RowCount() && k < table.Data.ColCount() ? table.Data[j][k] : std::string_view();
  };
  const auto header = [&](std::size_t k) {
    return k < table.Headers.size() ? table.Headers[k] : std::string();
  };
  // Positions are kept from 0, while the messages add 1 to the row. The cell is copied because
  // cell() returns only a view.
  const auto stop = [&](std::size_t j, std::size_t k) {
    outcome.BadRow = static_cast<int>(j);
    outcome.BadColumn = static_cast<int>(k);
    outcome.BadCell = std::string(cell(j, k));
  };

  // This has to come before the parse, which would accept "1,387" as a decimal and raise no error.
  for (std::size_t k = 0; k < cols && k < chosenColumns.size(); ++k) {
    if (!chosenColumns[k]) continue;
    const std::optional<std::size_t> grouped = GroupedThousandsRow(table, k, rows);
    if (!grouped) continue;
    stop(*grouped, k);
    outcome.Thousands = true;
    refuse("Column \"" + header(k) + "\" holds whole numbers with thousands separators (\"" +
           outcome.BadCell + "\" in row " + std::to_string(*grouped + 1) +
           "), which would be read as decimals: remove the separators from its numbers, or leave the "
           "column out");
    return outcome;
  }

  if (report) {
    std::string names;
    for (std::size_t k = 0; k < cols && k < chosenColumns.size(); ++k)
      if (chosenColumns[k]) names += (names.empty() ? "" : ", ") + header(k);
    log.AddLogLine("   Data columns: " + names);
  }

  const bool keep = values == TParsedValues::Keep;
  if (keep)
    table.Nums.Assign(rows, chosenCount);
  else
    table.Nums.clear();
  table.HeadersNum.assign(cols, std::string());
  // Sized for all table columns for now and cut to the parsed ones after the loop.
  table.NumColumns.assign(cols, 0);
  // Kept so that TRowValues later reads the cells with the same separator as this check.
  table.NumSeparator = decimalSeparator;
  std::vector<bool> missingRows(rows, false);
  std::size_t i = 0;
  float largest = 0.0f;
  // Where the largest value stands, so that a header line read as data is
  // seen at once; none while no value is above 0.
  std::optional<std::pair<std::size_t, std::size_t>> largestAt;
  bool allCounts = true;  // every value a whole number of 0 or more
  bool parsed = true;
  int underflowRow = -1;  // the first cell read as 0 for lying below the smallest float
  std::size_t underflowColumn = 0;
  std::string underflowCell;
  for (std::size_t k = 0; k < cols && k < chosenColumns.size() && parsed; ++k) {
    if (!chosenColumns[k]) continue;
    table.HeadersNum[i] = header(k);
    table.NumColumns[i] = static_cast<std::int32_t>(k);
    // Columns are the outer loop, so the cell reported is the topmost bad one of the leftmost bad
    // column, not the first bad one by row.
    for (std::size_t j = 0; j < rows; ++j) {
      const std::string_view text = cell(j, k);
      const std::optional<float> value = ParseDataCell(text, decimalSeparator);
      if (!value) {
        if (missing == TMissingValues::Skip && IsMissingText(text)) {
          // One missing cell drops the whole row from the samples, yet the row's other cells still
          // count towards the largest value: a 30 beside a missing value still makes the scale
          // Linear.
          missingRows[j] = true;
          if (keep) table.Nums[j][i] = NaN;
          continue;
        }
        stop(j, k);
        outcome.BadIsMissing = IsMissingText(text);
        parsed = false;
        break;
      }
      if (keep) table.Nums[j][i] = *value;
      // The strict comparison keeps the first place among equal values, in column order.
      if (*value > largest) {
        largest = *value;
        largestAt = {j, k};
      }
      allCounts = allCounts && *value >= 0.0f && std::floor(*value) == *value;
      // A zero whose text has a nonzero digit, such as "1e-60", was too small for a float rather
      // than written as zero.
      if (*value == 0.0f && HasNonZeroDigit(text) && underflowRow < 0) {
        underflowRow = static_cast<int>(j);
        underflowColumn = k;
        underflowCell = text;
      }
    }
    // The index moves on only after a complete column, so a column that failed halfway is cut off
    // below.
    if (parsed) ++i;
  }
  // Only fully parsed columns stay, so Nums is always as wide as HeadersNum.
  table.Nums.KeepColumns(i);
  table.HeadersNum.resize(i);
  table.NumColumns.resize(i);
  if (!parsed) {
    outcome.Problem = "Row " + std::to_string(outcome.BadRow + 1) + ", column \"" +
                      header(outcome.BadColumn) +
                      "\": " + (outcome.BadIsMissing ? "missing value \"" : "\"") + outcome.BadCell +
                      (outcome.BadIsMissing ? "\"" : "\" is not a number");
    log.AddLogLine("   Error: Invalid data format");
    log.AddLogLine("   " + outcome.Problem);
    return outcome;
  }
  outcome.MissingRows = static_cast<int>(std::count(missingRows.begin(), missingRows.end(), true));
  // A table without rows gives 0 == 0 and is refused here too.
  if (static_cast<std::size_t>(outcome.MissingRows) == rows) {
    // Nothing would reach the fitting, which could only fail later on.
    outcome.NoRowLeft = true;
    refuse(rows == 0 ? "The table has no row to fit"
                     : "Every row has a missing value in the data columns: no row is left to fit");
    return outcome;
  }
  if (outcome.MissingRows > 0) {
    // Stored only when some row is left out; otherwise the list stays empty, which IsMissingRow
    // reads as no missing row.
    table.MissingRows = std::move(missingRows);
    if (report)
      log.AddLogLine("   Rows with missing values left out of the fitting: " +
                     std::to_string(outcome.MissingRows));
  }

  if (report && underflowRow >= 0)
    log.AddLogLine("   Note: values below the smallest single-precision number are read as 0 (row " +
                   std::to_string(underflowRow + 1) + ", column \"" + header(underflowColumn) + "\": \"" +
                   underflowCell + "\")");
  outcome.Ok = true;
  outcome.Scale = ScaleOfLargestValue(largest);
  if (report) {
    // Quotes the cell as written rather than the parsed float, so that it can be found in the
    // source table.
    const std::string where =
        largestAt ? ", largest value " + std::string(cell(largestAt->first, largestAt->second)) + " in row " +
                        std::to_string(largestAt->first + 1) + ", column " + header(largestAt->second)
                  : ", no value above 0";
    log.AddLogLine(std::string("   Detected scale: ") + ScaleText(outcome.Scale) + where);
    // Whole numbers that all stay at or below 25 get no note, since their scale is judged
    // Logarithmic.
    if (allCounts && outcome.Scale == TScale::Linear)
      log.AddLogLine(
          std::string("   Note: Every value is a whole number: if they are read counts, the summary \"") +
          FilterTypeText(TFilterType::Counts) + "\" treats them as counts");
  }
  return outcome;
}

TScale ScaleOfLargestValue(float largest) {
  // Exactly 25 is still Logarithmic; 25.5 is Linear.
  return largest > LinearScaleThreshold ? TScale::Linear : TScale::Logarithmic;
}

float FitScaleValue(float value, TScale scale) {
  if (scale != TScale::Linear || std::isnan(value)) return value;
  // On the linear scale 8 becomes 3 and 0 stays 0, but 0.5 becomes -1, so values between 0 and 1
  // land below the zeros.
  return value > 0.0f ? std::log2(value) : 0.0f;
}

int FittedSampleCount(TFilterType type, const TGridTable& table) {
  return IsSummarised(type) ? 1 : static_cast<int>(table.HeadersNum.size());
}

bool TTestFilteringAllowed(TFilterType type) { return SummaryChoiceOf(type).TTestAllowed; }

// Types without a summary return early and leave rowSummary all 0. For a type that rewrites Nums,
// a second call would summarise values already rewritten, so the table must be prepared again
// first.
bool BuildFitData(TGridTable& table, TFilterType type, TScale scale, int sampleCount, TFitDataSet& fitData,
                  TTab1d& rowSummary, const std::atomic<bool>& abort, double priorCount) {
  const std::size_t columns = table.HeadersNum.size();
  if (sampleCount != FittedSampleCount(type, table))
    throw std::invalid_argument("BuildFitData: the sample count does not match the filter type");
  // An empty Nums passes here, and TRowValues then checks the cells instead.
  if (!table.Nums.empty() && table.Nums.Cols() != columns)
    throw std::invalid_argument("BuildFitData: the numeric table is not prepared");

  TRowValues values(table);
  const std::size_t rows = values.Rows();
  fitData.assign(static_cast<std::size_t>(sampleCount), TFitData{});
  rowSummary.assign(rows, 0.0f);

  if (!IsSummarised(type)) {
    if (values.FromCells) return CellsFitData(table, values, scale, fitData, abort);
    for (std::size_t c = 0; c < columns; ++c) {
      if (abort.load(std::memory_order_relaxed)) return false;
      fitData[c] = ColumnFitData(table, c, scale);
    }
    return true;
  }

  const TSummaryChoice& choice = SummaryChoiceOf(type);
  TSummaryContext context;
  context.Scale = scale;
  context.PriorCount = priorCount;
  if (choice.UsesLibrarySizes) {
    // Every row's summary needs the totals of whole columns, so they take a full pass of their own
    // first. Doubles are used because a float sum stops growing by ones at 16777216.
    std::vector<double> libraries(columns, 0.0);
    for (std::size_t r = 0; r < rows; ++r) {
      if (abort.load(std::memory_order_relaxed)) return false;
      if (IsMissingRow(table, r)) continue;
      const std::span<const float> row = values.Row(r);
      // NaN fails the comparison as well, so only positive values add to a library.
      for (std::size_t c = 0; c < columns && c < row.size(); ++c)
        if (row[c] > 0.0f) libraries[c] += row[c];
    }
    CountsLibraries(libraries, context);
  }
  for (std::size_t r = 0; r < rows; ++r) {
    if (abort.load(std::memory_order_relaxed)) return false;
    rowSummary[r] = IsMissingRow(table, r) ? NaN : choice.Summary(values.Row(r), context);
  }

  // A row without a summary keeps NaN, which the filtration judges lower than
  // every level. It is not fitted, except a signal row with no positive value,
  // which is fitted as 0.
  TFitData& sample = fitData[0];
  sample.Data.reserve(rows);
  // The sample is a sorted copy, while rowSummary keeps the table's row order; their indexes do
  // not correspond.
  for (std::size_t r = 0; r < rows; ++r) {
    const float summary = rowSummary[r];
    if (!std::isnan(summary))
      sample.Data.push_back(summary);
    else if (type == TFilterType::Signal && !IsMissingRow(table, r))
      sample.Data.push_back(0.0f);
  }
  QuickSortSingles(sample.Data, static_cast<int>(sample.Data.size()) - 1);
  sample.NRow = static_cast<std::int32_t>(sample.Data.size());
  return true;
}

float EMPrecision(int precisionItem) {
  // Item 0 gives 0.01 and item 3 gives 0.00001. The division is done in long double, so the result
  // is rounded to float only once.
  return static_cast<float>(1.0L / std::pow(10.0L, static_cast<long double>(precisionItem + 2)));
}

int BuildFitQueue(const TFitDataSet& fitData, const TGridTable& table, int sampleCount,
                  const TFitSettings& settings, TFitQueue& queue) {
  // The upper bound on PrecisionItem keeps the threshold between 1e-2 and 1e-9.
  if (settings.InitialConditions < 1 || settings.KMin < 1 || settings.KMax > 10 ||
      settings.KMin > settings.KMax || settings.MaxIterations < 1 || settings.PrecisionItem < 0 ||
      settings.PrecisionItem > 7)
    throw std::invalid_argument("BuildFitQueue: fitting settings out of range");
  if (sampleCount < 0 || static_cast<std::size_t>(sampleCount) > fitData.size())
    throw std::invalid_argument("BuildFitQueue: more samples than fit data");
  if (!IsSummarised(settings.FilterType) && static_cast<std::size_t>(sampleCount) > table.HeadersNum.size())
    throw std::invalid_argument("BuildFitQueue: more samples than chosen columns");

  TSingleFitResults pattern;
  // A single initial condition starts from the data's histogram. That start is the same each time,
  // so several conditions use random starts instead.
  pattern.IsRand = settings.InitialConditions > 1;
  pattern.IsZero = settings.ZeroComponent;
  pattern.EMPrec = EMPrecision(settings.PrecisionItem);
  pattern.EMMaxIter = settings.MaxIterations;

  // With 3 initial conditions and 2 to 4 components this is 3 * 3 = 9 tasks per sample, or 18 for
  // two samples.
  const int perSample = settings.InitialConditions * (settings.KMax - settings.KMin + 1);
  queue.clear();
  queue.reserve(static_cast<std::size_t>(sampleCount) * static_cast<std::size_t>(perSample));
  for (int s = 0; s < sampleCount; ++s) {
    pattern.SampIdx = s;
    pattern.SampleLab = IsSummarised(settings.FilterType) ? SummarySampleLabel(settings.FilterType)
                                                          : table.HeadersNum[static_cast<std::size_t>(s)];
    // An empty sample still gets its tasks; FitMixtureTask fails each of them with TFitFailure.
    pattern.NRow = fitData[static_cast<std::size_t>(s)].NRow;
    for (int start = 1; start <= settings.InitialConditions; ++start) {
      // The number of the initial condition is not stored in the task; only the place in the queue
      // tells the starts apart, so DecompositionsTableOf sorts stably.
      for (int k = settings.KMin; k <= settings.KMax; ++k) {
        pattern.Ncomp = k;
        queue.push_back(pattern);
      }
    }
  }
  return static_cast<int>(queue.size());
}

}  // namespace quillon
