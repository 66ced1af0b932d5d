// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RowSummaries.h"

#include <cmath>
#include <limits>

#include "core/SortStats.h"

namespace quillon {

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Works on a copy, so the caller's row keeps its values and the buffer's capacity is reused. A
// variance of 0, from equal values or fewer than two usable ones, gives NaN instead of minus
// infinity.
float Log2OfVariance(std::span<const float> row, TTab1d& buffer) {
  buffer.assign(row.begin(), row.end());
  const float s = SampleVariance(buffer, static_cast<int>(buffer.size()) - 1);
  return s > 0.0f ? std::log2(s) : NaN;
}

}  // namespace

void CountsLibraries(const std::vector<double>& librarySizes, TSummaryContext& context) {
  // The mean is over the libraries with reads: a column without any says
  // nothing about depth.
  double total = 0.0;
  int withReads = 0;
  for (const double size : librarySizes)
    if (size > 0.0) {
      total += size;
      ++withReads;
    }
  const double mean = withReads > 0 ? total / withReads : 0.0;
  context.CountOffsets.assign(librarySizes.size(), 0.0);
  context.CountDenominators.assign(librarySizes.size(), 0.0);
  // The zero denominators set above stay, so CountsSummary skips each column and returns NaN.
  if (!(mean > 0.0)) return;
  for (std::size_t j = 0; j < librarySizes.size(); ++j) {
    const double offset = context.PriorCount * librarySizes[j] / mean;
    context.CountOffsets[j] = offset;
    // Library sizes 1e6 and 3e6 with a prior of 2 have mean 2e6, offsets 1 and 3, and denominators
    // 1000002 and 3000006. A count of 0 then gives the same ratio in both columns.
    context.CountDenominators[j] = librarySizes[j] > 0.0 ? librarySizes[j] + 2.0 * offset : 0.0;
  }
}

float SignalSummary(std::span<float> row, TSummaryContext& context) {
  float sum = 0.0f;
  if (context.Scale == TScale::Logarithmic) {
    for (const float v : row) sum += v;
    return row.empty() ? 0.0f : sum / static_cast<float>(row.size());
  }
  int used = 0;
  for (float& v : row) {
    // A NaN fails both tests, so it stays in the row and is not counted. The row {4, 0, 16}
    // becomes {2, NaN, 4} with mean 3.
    if (v <= 0.0f) {
      v = NaN;
    } else if (v > 0.0f) {
      v = std::log2(v);
      sum += v;
      ++used;
    }
  }
  return used > 0 ? sum / static_cast<float>(used) : NaN;
}

float VarianceSummary(std::span<float> row, TSummaryContext& context) {
  if (context.Scale == TScale::Logarithmic)
    for (float& v : row) v = std::exp2(v);
  return Log2OfVariance(row, context.Buffer);
}

float LogVarianceSummary(std::span<float> row, TSummaryContext& context) {
  // The NaN put in for non-positive values is skipped by SampleVariance, so they count neither in
  // the mean nor in the divisor.
  if (context.Scale == TScale::Linear)
    for (float& v : row) v = v > 0.0f ? std::log2(v) : NaN;
  return Log2OfVariance(row, context.Buffer);
}

float CountsSummary(std::span<float> row, TSummaryContext& context) {
  double sum = 0.0;
  int used = 0;
  for (std::size_t j = 0; j < row.size() && j < context.CountDenominators.size(); ++j) {
    const double denominator = context.CountDenominators[j];
    if (!(denominator > 0.0)) continue;
    const double count = row[j];
    // The negated test catches NaN as well as negative values; one such value in a column with
    // reads voids the row.
    if (!(count >= 0.0)) return NaN;
    sum += std::log2((count + context.CountOffsets[j]) / denominator * 1e6);
    ++used;
  }
  return used > 0 ? static_cast<float>(sum / used) : NaN;
}

}  // namespace quillon
