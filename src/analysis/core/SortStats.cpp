/*
 * The exchange sorts repeat passes over neighbours until a pass swaps nothing; the partition sorts
 * split a range around its middle entry and go on with the parts. The statistics leave their input
 * unchanged: the median sorts a copy with the exchange sort, and the others only scan. Some
 * functions take a count and others the highest index, so a caller must pass the one each expects.
 */
#include "core/SortStats.h"

#include <cmath>
#include <limits>
#include <utility>

namespace quillon {

// The strict comparison leaves equal values in place, which keeps the sort stable and lets it end.
// Comparisons with NaN are false, so values do not cross one: {3, NaN, 1} stays as it is.
void BubbleSortSingles(TTab1d& v, int count) {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int i = 0; i + 1 < count; ++i) {
      if (v[i] > v[i + 1]) {
        std::swap(v[i], v[i + 1]);
        exchanged = true;
      }
    }
  }
}

namespace {

// Sorts v[lo .. hi], both ends included. For {3, 1, 2} the pivot is 1: the first exchange gives
// {1, 3, 2} with i = 1 and j = 0, and the loop goes on with {3, 2}.
void QuickSortRange(TTab1d& v, int lo, int hi) {
  while (lo < hi) {
    const int middle = lo + (hi - lo) / 2;
    const float pivot = v[static_cast<std::size_t>(middle)];
    int i = lo, j = hi;
    do {
      while (i <= hi && v[i] < pivot) ++i;
      while (j >= lo && v[j] > pivot) --j;
      // Entries equal to the pivot are exchanged too, so equal values may change order. Stepping
      // both indices even when i equals j moves the scan on.
      if (i <= j) {
        std::swap(v[i], v[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    // Recurse into the smaller part and loop on the larger, so the stack stays
    // logarithmic even on adversarial input; the result is the same.
    if (j - lo < hi - i) {
      if (lo < j) QuickSortRange(v, lo, j);
      lo = i;
    } else {
      if (i < hi) QuickSortRange(v, i, hi);
      hi = j;
    }
  }
}

void QuickSortPairRange(TTab2d& t, int lo, int hi) {
  auto& keys = t[0];
  auto& carried = t[1];
  while (lo < hi) {
    const int middle = lo + (hi - lo) / 2;
    const float pivot = static_cast<float>(keys[static_cast<std::size_t>(middle)]);
    int i = lo, j = hi;
    do {
      while (i <= hi && keys[i] < pivot) ++i;
      while (j >= lo && keys[j] > pivot) --j;
      if (i <= j) {
        // Key and carried value move in the same step, so a pair stays together at one index.
        const float keyI = static_cast<float>(keys[i]);
        const float carriedI = static_cast<float>(carried[i]);
        keys[i] = keys[j];
        carried[i] = carried[j];
        keys[j] = keyI;
        carried[j] = carriedI;
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - lo < hi - i) {
      if (lo < j) QuickSortPairRange(t, lo, j);
      lo = i;
    } else {
      if (i < hi) QuickSortPairRange(t, i, hi);
      hi = j;
    }
  }
}

}  // namespace

void QuickSortSingles(TTab1d& v, int highestIndex) {
  if (highestIndex > 0) QuickSortRange(v, 0, highestIndex);
}

void QuickSortPairTable(TTab2d& table) {
  // A carried row is required, and it must be at least as long as the key row, whose size sets the
  // range.
  if (table.size() < 2 || table[0].empty()) return;
  QuickSortPairRange(table, 0, static_cast<int>(table[0].size()) - 1);
}

void SortPairTableBubble(TTab2d& table, int h) {
  auto& keys = table[0];
  auto& carried = table[1];
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    // h is the highest index, not a count: i + 1 reaches h, so both rows need h + 1 entries.
    for (int i = 0; i < h; ++i) {
      if (keys[i] > keys[i + 1]) {
        const float keyI = static_cast<float>(keys[i]);
        const float carriedI = static_cast<float>(carried[i]);
        keys[i] = keys[i + 1];
        carried[i] = carried[i + 1];
        keys[i + 1] = keyI;
        carried[i + 1] = carriedI;
        exchanged = true;
      }
    }
  }
}

// The three vectors describe the same component at the same index, so each exchange must touch all
// of them. Means {5, 2} with weights {0.3, 0.7} become {2, 5} with {0.7, 0.3}.
void SortComponentsByMean(TTab1d& alpha, TTab1d& mi, TTab1d& sigma, int K) {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int i = 0; i + 1 < K; ++i) {
      if (mi[i] > mi[i + 1]) {
        std::swap(alpha[i], alpha[i + 1]);
        std::swap(mi[i], mi[i + 1]);
        std::swap(sigma[i], sigma[i + 1]);
        exchanged = true;
      }
    }
  }
}

float MinIgnoringNaN(const TTab1d& v, int highestIndex) {
  if (highestIndex < 0) return std::numeric_limits<float>::quiet_NaN();
  // Starts from an entry that survives only if the loop below finds no number, so all NaN gives
  // NaN. Starting the final scan from a NaN would make each comparison false and hide the minimum.
  float result = v[static_cast<std::size_t>(highestIndex)];
  for (int i = 0; i <= highestIndex; ++i) {
    if (!std::isnan(v[i])) {
      result = v[i];
      break;
    }
  }
  for (int i = 1; i <= highestIndex; ++i)
    if (!std::isnan(v[i]) && v[i] < result) result = v[i];
  return result;
}

float MedianOf(const TTab1d& v, int highestIndex) {
  const int n = highestIndex + 1;
  if (n <= 0) return std::numeric_limits<float>::quiet_NaN();
  TTab1d sorted(v.begin(), v.begin() + n);
  BubbleSortSingles(sorted, n);
  if (n == 1) return sorted[0];
  // For {1, 2, 3, 10} the middle entries are sorted[1] and sorted[2], giving 2.5. Adding in long
  // double avoids rounding the sum to a float before halving.
  if (n % 2 == 0)
    return static_cast<float>((static_cast<long double>(sorted[n / 2 - 1]) + sorted[n / 2]) / 2.0L);
  return sorted[n / 2];
}

// One pass finds the mean and a second sums the squared deviations, both skipping NaN. For {1,
// NaN, 3}, k is 2, the mean is 2 and the result is 2 / 1 = 2.
float SampleVariance(const TTab1d& v, int highestIndex) {
  int k = 0;
  float sum = 0.0f;
  for (int i = 0; i <= highestIndex; ++i) {
    if (!std::isnan(v[i])) {
      sum += v[i];
      ++k;
    }
  }
  const float mean = k > 0 ? sum / static_cast<float>(k) : 0.0f;
  float s = 0.0f;
  for (int i = 0; i <= highestIndex; ++i) {
    if (!std::isnan(v[i])) {
      const float d = mean - v[i];
      s += d * d;
    }
  }
  return k >= 2 ? s / static_cast<float>(k - 1) : 0.0f;
}

}  // namespace quillon
