#pragma once
// From the imported table to what the mixture fitting works on: the parsed
// chosen columns, one vector of values per sample, and the task list.
#include <atomic>
#include <vector>

#include "core/AnalysisLog.h"
#include "core/AnalysisSettings.h"
#include "table/GridTable.h"
#include "core/Records.h"

namespace quillon {

struct TPrepareOutcome {
  bool Ok = false;
  TScale Scale = TScale::Logarithmic;  // Linear when the largest parsed value exceeds 25
};

// Parses the chosen columns (one flag per table column) of table.Data into
// Nums and HeadersNum with the user's decimal separator. With detectScale the
// scale is logged ("   Detected scale: Linear"). A cell that does not parse
// logs "   Error: Invalid data format" and gives Ok false (Nums partly filled).
TPrepareOutcome PrepareNumericTable(TGridTable& table, const std::vector<bool>& chosenColumns, bool detectScale,
                                    char decimalSeparator, TLogSink& log);

// The number of fitted samples: the chosen columns for IS, else 1.
int FittedSampleCount(TFilterType type, const TGridTable& table);

// Whether "t-test filtering" can be chosen for the filter type (S and IS).
bool TTestFilteringAllowed(TFilterType type);

// Fills fitData and rowSummary from table.Nums, rewriting Nums in place for S
// on the linear scale, V on the logarithmic and LV on the linear scale.
// Returns false, leaving the records incomplete, when abort was seen set.
bool BuildFitData(TGridTable& table, TFilterType type, TScale scale, int sampleCount, TFitDataSet& fitData,
                  TTab1d& rowSummary, const std::atomic<bool>& abort);

// The stop threshold of precision item i: 10^-(2 + i) as a single float.
float EMPrecision(int precisionItem);

// Fills queue by sample, initial condition, then component count ascending;
// returns the number of tasks.
int BuildFitQueue(const TFitDataSet& fitData, const TGridTable& table, int sampleCount,
                  const TFitSettings& settings, TFitQueue& queue);

}  // namespace quillon
