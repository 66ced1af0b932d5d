#pragma once
// From the imported table to what the mixture fitting works on: the parsed
// chosen columns, one vector of values per sample, and the task list.
#include <atomic>
#include <string>
#include <vector>

#include "core/AnalysisLog.h"
#include "core/AnalysisSettings.h"
#include "core/Records.h"
#include "table/GridTable.h"

namespace quillon {

struct TPrepareOutcome {
  bool Ok = false;
  TScale Scale = TScale::Logarithmic;  // Linear when the largest parsed value exceeds 25
  int MissingRows = 0;                 // rows left out for a missing value
  // Where the preparation stopped: the first cell that is no number (or a
  // missing value, or a whole number with thousands separators), by table
  // row and column; -1 when none.
  int BadRow = -1;
  int BadColumn = -1;
  std::string BadCell;
  bool BadIsMissing = false;
  bool Thousands = false;
  bool NoRowLeft = false;  // every row was left out for a missing value (or there is none)
  // Why Ok is false, as the log says it without indent or "Error: " ("Row 3,
  // column "S1": "high" is not a number"); empty when Ok.
  std::string Problem;
};

// Whether PrepareNumericTable keeps the parsed values in Nums, or only checks
// every cell and leaves the values to be read from the cells again where they
// are needed (BuildFitData does so when Nums is empty).
enum class TParsedValues { Keep, Drop };

// Parses the chosen columns (one flag per table column) of table.Data into
// Nums (unless values is Drop), HeadersNum, NumColumns and MissingRows,
// reading a point or a comma as the decimal separator. The scale is always judged; with report what the parse
// found is logged: the chosen columns, how many rows were left out for a missing value
// ("   Rows with missing values left out of the fitting: 2") and the scale
// ("   Detected scale: Linear"). A table is reported once, when its columns
// are chosen; a run parses it again without report, so that each of these
// lines comes once per run. A cell that does not parse logs "   Error:
// Invalid data format" and the row, column and cell, and gives Ok false (Nums
// partly filled); so does a missing value unless missing is Skip, which
// leaves its row out (NaN in Nums), unless that leaves no row to fit, which
// is refused (NoRowLeft). A column of whole numbers written with
// grouped thousands ("1,387") is refused, not read as decimals. Refusals are
// logged with or without report.
TPrepareOutcome PrepareNumericTable(TGridTable& table, const std::vector<bool>& chosenColumns, bool report,
                                    char decimalSeparator, TLogSink& log,
                                    TMissingValues missing = TMissingValues::Fail,
                                    TParsedValues values = TParsedValues::Keep);

// The scale a table's values are on, judged by the largest of them: linear
// when it exceeds 25 (no log2 expression value does), else logarithmic.
TScale ScaleOfLargestValue(float largest);

// A table value on the scale of the fit: on the linear scale its base-2
// logarithm, 0 for a value not above 0; on the logarithmic scale the value
// itself. NaN stays NaN.
float FitScaleValue(float value, TScale scale);

// The number of fitted samples: the chosen columns for IS, else 1.
int FittedSampleCount(TFilterType type, const TGridTable& table);

// Whether "t-test filtering" can be chosen for the filter type (S and IS).
bool TTestFilteringAllowed(TFilterType type);

// Fills fitData and rowSummary from table.Nums, rewriting Nums in place for S
// on the linear scale, V on the logarithmic and LV on the linear scale. The
// counts summary (C) reads the values as counts whatever the scale, with
// priorCount and the library sizes of the columns' sums. When
// Nums was not kept the values are parsed from the cells of NumColumns, one
// row at a time; a cell that no longer reads as a number (nor as a missing
// value) throws std::runtime_error. A row
// without a summary (a variance that is not positive, no positive value of S
// on the linear scale, a missing value) gets NaN in rowSummary. Returns false, leaving the records
// incomplete, when abort was seen set.
bool BuildFitData(TGridTable& table, TFilterType type, TScale scale, int sampleCount, TFitDataSet& fitData,
                  TTab1d& rowSummary, const std::atomic<bool>& abort,
                  double priorCount = PriorCountRange.Default);

// The stop threshold of precision item i: 10^-(2 + i) as a single float.
float EMPrecision(int precisionItem);

// Fills queue by sample, initial condition, then component count ascending;
// returns the number of tasks.
int BuildFitQueue(const TFitDataSet& fitData, const TGridTable& table, int sampleCount,
                  const TFitSettings& settings, TFitQueue& queue);

}  // namespace quillon
