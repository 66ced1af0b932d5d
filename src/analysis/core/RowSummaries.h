// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The summaries that turn one row of a table into the one value fitted for
// it. Each may rewrite the row to the scale it works on (the filtration's
// t-test reads the rewritten values); NaN means the row has no summary.
#include <span>
#include <vector>

#include "core/AnalysisSettings.h"
#include "core/Arrays.h"

namespace quillon {

// What a summary may need beyond the row itself. The counts summary needs
// each column's library size, which only the whole table gives
// (CountsLibraries fills them); the others read only Scale.
struct TSummaryContext {
  TScale Scale = TScale::Linear;
  double PriorCount = PriorCountRange.Default;
  // Per chosen column: the prior count scaled to the column's library,
  // prior * L_j / mean(L), and the denominator L_j + 2 * that. A column
  // without reads has a denominator of 0 and is left out of the mean.
  std::vector<double> CountOffsets;
  std::vector<double> CountDenominators;
  TTab1d Buffer;  // scratch room for a summary, so rows allocate nothing
};

// Fills context's count offsets and denominators from the library sizes
// (column sums; values below 0 and NaN count nothing).
void CountsLibraries(const std::vector<double>& librarySizes, TSummaryContext& context);

// Mean of log2 signals. On the linear scale the row is rewritten to log2 with
// non-positive values as NaN, and the mean is over the positive values (NaN
// when there is none).
float SignalSummary(std::span<float> row, TSummaryContext& context);
// log2 of the sample variance of the row's linear values; NaN when it is not
// positive. On the logarithmic scale the row is rewritten to linear values.
float VarianceSummary(std::span<float> row, TSummaryContext& context);
// log2 of the sample variance of the row's log2 values; on the linear scale
// the row is rewritten to log2, non-positive values as NaN.
float LogVarianceSummary(std::span<float> row, TSummaryContext& context);
// The row's mean log2 counts per million with a prior count: per column
// log2((x + p_j) / (L_j + 2 p_j) * 1e6), p_j = prior * L_j / mean(L) (the mean
// over the libraries with reads), then
// the mean over the columns with reads. The row is not rewritten. A value
// below 0 is no count: the row gets NaN.
float CountsSummary(std::span<float> row, TSummaryContext& context);

}  // namespace quillon
