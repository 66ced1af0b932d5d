/*
 * Checks the medians, variances and sorts on small vectors with answers worked out by hand, and
 * the partition sorts on generated keys of 0 to 39 entries. MedianOf, SampleVariance and
 * QuickSortSingles take the last index, while SortComponentsByMean takes the count. A pair table
 * has its keys in column 0 and the values that travel with them in column 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/SortStats.h"

using namespace quillon;

namespace {
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();
}  // namespace

TEST(SortStats, MedianOfOddEvenAndSingle) {
  EXPECT_EQ(MedianOf({5, 1, 3}, 2), 3.0f);
  EXPECT_EQ(MedianOf({4, 1, 3, 2}, 3), 2.5f);
  EXPECT_EQ(MedianOf({7.25f}, 0), 7.25f);
}

TEST(SortStats, SampleVarianceSkipsNaNAndNeedsTwoValues) {
  // The mean of 1 and 3 is 2, so the squares sum to 2 and are divided by 2 - 1; with fewer than
  // two values the result is 0.
  EXPECT_EQ(SampleVariance({1, NaN, 3}, 2), 2.0f);
  EXPECT_EQ(SampleVariance({7}, 0), 0.0f);
  EXPECT_EQ(SampleVariance({NaN, NaN}, 1), 0.0f);
}

TEST(SortStats, MinIgnoringNaN) {
  EXPECT_EQ(MinIgnoringNaN({NaN, 4, 2}, 2), 2.0f);
  EXPECT_TRUE(std::isnan(MinIgnoringNaN({NaN, NaN}, 1)));
  EXPECT_EQ(MinIgnoringNaN({Inf, 5}, 1), 5.0f);
}

TEST(SortStats, PairTableBubbleKeepsEqualKeysInOrderAndReducesMovedEntry) {
  TTab2d t{{2, 1, 2}, {10, 11, 12}};
  SortPairTableBubble(t, 2);
  EXPECT_EQ(t[0], (std::vector<long double>{1, 2, 2}));
  EXPECT_EQ(t[1], (std::vector<long double>{11, 10, 12}));

  // The entry that moves up goes through single precision.
  TTab2d precise{{0.1L, 0.0L}, {0, 1}};
  SortPairTableBubble(precise, 1);
  EXPECT_EQ(precise[0][1], static_cast<long double>(0.1f));
  EXPECT_EQ(precise[0][0], 0.0L);
}

TEST(SortStats, ComponentsMoveTogether) {
  TTab1d alpha{0.1f, 0.2f, 0.7f}, mi{3, -1, 0}, sigma{1, 2, 3};
  SortComponentsByMean(alpha, mi, sigma, 3);
  EXPECT_EQ(mi, (TTab1d{-1, 0, 3}));
  EXPECT_EQ(alpha, (TTab1d{0.2f, 0.7f, 0.1f}));
  EXPECT_EQ(sigma, (TTab1d{2, 3, 1}));
}

TEST(SortStats, PartitionSortsOrderEveryLength) {
  for (int n = 0; n < 40; ++n) {
    TTab1d v;
    TTab2d t{{}, {}};
    for (int i = 0; i < n; ++i) {
      // The keys lie between -6 and 6 and repeat after 13 entries, so longer inputs hold equal
      // keys too.
      const float value = static_cast<float>((i * 7919) % 13) - 6.0f;
      v.push_back(value);
      t[0].push_back(value);
      t[1].push_back(i);
    }
    // For n = 0 the last index is -1, and the sort must accept it.
    QuickSortSingles(v, n - 1);
    QuickSortPairTable(t);
    for (int i = 1; i < n; ++i) {
      ASSERT_LE(v[i - 1], v[i]) << "n=" << n;
      ASSERT_LE(t[0][i - 1], t[0][i]) << "n=" << n;
    }
    for (int i = 0; i < n; ++i)  // the carried index still names its key
      ASSERT_EQ(t[0][i], static_cast<float>((static_cast<int>(t[1][i]) * 7919) % 13) - 6.0f);
  }
}
