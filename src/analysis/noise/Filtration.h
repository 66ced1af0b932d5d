#pragma once
// Applying the noise level to the imported table.
#include <string>
#include <vector>

#include "run/Analysis.h"

namespace quillon {

struct TFiltrationOutcome {
  bool Done = false;  // false for a NaN level (nothing changed) or an unusable significance level
  int RowsIn = 0;
  int Filtered = 0;  // rows removed
  int Marked = 0;    // rows marked "0" with "Add result into new column"
  int RowsOut = 0;
  int Unjudged = 0;     // rows with a missing value, kept (or marked "NA") without a verdict
  std::string Summary;  // the "Filtered rows: ..." label text
  std::vector<std::string> SavedFiles;
};

// Builds analysis.FilteredTable from the imported table, analysis.Import and
// the last run's analysis.Settings; logs, and saves with automatic saving.
TFiltrationOutcome FilterRows(TAnalysis& analysis, double noiseLevel, TFiltrationMethod method,
                              const TFiltrationSettings& filtration);

}  // namespace quillon
