#pragma once
// In-place sorts and NaN-aware statistics over single-float vectors and
// two-row extended pair tables (row 0 the keys, row 1 a carried value). The
// exchange sorts are stable; the partition sorts are not. Callers break ties
// on these exact behaviours.
#include "core/Arrays.h"

namespace quillon {

// Exchange sort of v[0 .. count-1], ascending, stable.
void BubbleSortSingles(TTab1d& v, int count);
// Partition sort of v[0 .. highestIndex], ascending; pivot is the middle entry.
void QuickSortSingles(TTab1d& v, int highestIndex);
// Stable exchange sort of entries 0 .. h by row 0. The entry moving up passes
// through single-float temporaries, so its values are reduced to single precision.
void SortPairTableBubble(TTab2d& table, int h);
// Partition sort of all entries by row 0; the pivot is held as a single float
// and the entry moving from i to j passes through single-float temporaries.
void QuickSortPairTable(TTab2d& table);
// Stable exchange sort of the K components by mean, moving weight and deviation along.
void SortComponentsByMean(TTab1d& alpha, TTab1d& mi, TTab1d& sigma, int K);

// Smallest value that is not NaN; NaN only when every value is NaN (or there is none).
float MinIgnoringNaN(const TTab1d& v, int highestIndex);
// Median of v[0 .. highestIndex]; NaN values are not removed.
float MedianOf(const TTab1d& v, int highestIndex);
// Sample variance (divisor k - 1) of the k values that are not NaN, summed in
// single precision; 0 when k < 2.
float SampleVariance(const TTab1d& v, int highestIndex);

}  // namespace quillon
