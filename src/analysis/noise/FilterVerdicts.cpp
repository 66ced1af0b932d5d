/*
 * Compares each table row with a noise level, either directly through its values or summary, or
 * through a t-test. Both functions walk the rows in table order and return one entry per row, so
 * an index means the same row in the table and in the result. They only read the table and keep no
 * state between calls.
 */
#include "noise/FilterVerdicts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "noise/TTest.h"

namespace quillon {

TRowSides ClassicSides(const TGridTable& table, const TTab1d& rowSummary, TFilterType type, TScale scale,
                       double level, int minSamples) {
  const std::size_t rows = static_cast<std::size_t>(table.Rows);
  // At least 1: with 0, a count of 0 would already put a row on both sides.
  const int needed = std::max(minSamples, 1);
  TRowSides sides{std::vector<bool>(rows), std::vector<bool>(rows)};
  for (std::size_t j = 0; j < rows; ++j) {
    if (type == TFilterType::IndividualSample) {
      int above = 0, below = 0;
      for (const float raw : table.Nums[j]) {
        const float v = FitScaleValue(raw, scale);
        above += v > level ? 1 : 0;
        below += v < level || std::isnan(v) ? 1 : 0;
      }
      sides.Above[j] = above >= needed;
      sides.Below[j] = below >= needed;
    } else {
      // A row without a summary is lower than every level.
      sides.Above[j] = rowSummary[j] > level;
      sides.Below[j] = rowSummary[j] < level || std::isnan(rowSummary[j]);
    }
  }
  return sides;
}

TTab1d RowPValues(const TGridTable& table, TFilterType type, TScale scale, double level,
                  const std::atomic<bool>* stop) {
  const std::size_t rows = static_cast<std::size_t>(table.Rows);
  TTab1d p(rows, std::numeric_limits<float>::quiet_NaN());
  std::vector<double> values;
  for (std::size_t j = 0; j < rows; ++j) {
    // The flag is read at j = 0, 4096, 8192 and so on; a break leaves the prefilled NaN in the
    // remaining rows.
    if (j % 4096 == 0 && stop != nullptr && stop->load(std::memory_order_relaxed)) break;
    values.clear();
    for (const float raw : table.Nums[j]) {
      const float v = type == TFilterType::IndividualSample ? FitScaleValue(raw, scale) : raw;
      if (!std::isnan(v)) values.push_back(v);
    }
    p[j] = RowTTest(values, TTestTail::Left, static_cast<float>(level));
  }
  return p;
}

}  // namespace quillon
