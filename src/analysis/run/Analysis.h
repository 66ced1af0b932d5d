#pragma once
// The state of the current analysis: the imported table, the last completed
// run's fit data, tasks and chosen models, and the result tables. It lasts
// from one run to the next or until the results are cleared. One object per
// window (or per command-line invocation); nothing of it is global.
#include <limits>
#include <vector>

#include "core/AnalysisLog.h"
#include "core/AnalysisSettings.h"
#include "core/Records.h"
#include "table/GridTable.h"
#include "table/TableExport.h"

namespace quillon {

class TAnalysis {
 public:
  explicit TAnalysis(TLogSink& log, char decimalSeparator = '.')
      : Log(log), DecimalSeparator(decimalSeparator) {}

  TLogSink& Log;
  // The user's decimal separator: cells are normalised to it on import, parsed
  // with it, and number texts of cells, log lines and labels use it.
  char DecimalSeparator;
  // Decimal symbol of saved and copied tables.
  TDecimalSymbol DecimSym = TDecimalSymbol::Dot;
  TClock Clock = std::chrono::system_clock::now;

  TGridTable ImportedTable;
  TImportChoices Import;
  // The configuration of the last run that was started.
  TFitSettings Settings;

  TFitDataSet FitDataSet;
  TFitQueue FitQueue;
  TFitResults FitResults;
  TTab1d RowSummary;
  TGridTable NoiseLevelTable;
  TGridTable DecompositionsTable;
  double CurvePeak = 1.0;
  double SelectedNoiseLevel = std::numeric_limits<double>::quiet_NaN();
  // Each sample's own level as the last selection found it (NaN for none);
  // with several individual samples the table takes the lowest of them.
  std::vector<double> SampleLevels;
  TGridTable FilteredTable;

  // Discards every result of the analysis; the imported table stays.
  void ClearResults() {
    ClearGridTable(DecompositionsTable);
    ClearGridTable(NoiseLevelTable);
    ClearGridTable(FilteredTable);
    FilteredTable.Headers.clear();
    FitResults.clear();
    SampleLevels.clear();
    SelectedNoiseLevel = std::numeric_limits<double>::quiet_NaN();
  }
};

}  // namespace quillon
