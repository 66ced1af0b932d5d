#pragma once
// How the filtration judges the rows of the imported table against the noise
// level: by their values on the fitting scale, or by a t-test.
#include <atomic>
#include <vector>

#include "core/AnalysisSettings.h"
#include "core/Arrays.h"
#include "fitting/FitData.h"
#include "table/GridTable.h"

namespace quillon {

// For every row, whether it lies above and whether it lies below the level. By
// the row's summary for S, V and LV (equal to the level is neither; a row
// without a summary, NaN, is below every level); for IS a row is above
// (below) when at least minSamples of its samples' values on the fitting
// scale are, an undefined value counting as below. Needs rowSummary (S, V,
// LV) or table.Nums (IS) for every row.
struct TRowSides {
  std::vector<bool> Above;
  std::vector<bool> Below;
};
TRowSides ClassicSides(const TGridTable& table, const TTab1d& rowSummary, TFilterType type, TScale scale,
                       double level, int minSamples = 1);

// The left-tail p-value of each row's one-sample t-test against the level, on
// the fitting scale (for IS on the linear scale through FitScaleValue; Nums of
// S already hold the fitted logarithms). Undefined values are left out; a row
// with fewer than two defined values gets NaN. A stop ends the tests early,
// the rows not reached NaN.
TTab1d RowPValues(const TGridTable& table, TFilterType type, TScale scale, double level,
                  const std::atomic<bool>* stop = nullptr);

}  // namespace quillon
