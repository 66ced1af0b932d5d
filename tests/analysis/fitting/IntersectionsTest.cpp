/*
 * Checks how FindIntersections turns a table of component densities into the points where the
 * leading component changes. The first test gets its densities from MixtureDensities, while the
 * others set the leader at each value by hand through DensitiesWithLeaders. The expectations tie
 * together the count, the table rows, the noise value and the formatted text of one result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitting/Intersections.h"
#include "fitting/MixtureEM.h"

using namespace quillon;

namespace {

// Densities where component dominant[i] leads at value i (1 against 0.5).
TTab2d DensitiesWithLeaders(const std::vector<int>& dominant, int K) {
  // The extra row K is where MixtureDensities puts the sum; the loop below leaves it unfilled.
  TTab2d D = MakeTab2d(static_cast<std::size_t>(K) + 1, dominant.size());
  for (std::size_t i = 0; i < dominant.size(); ++i)
    for (int j = 0; j < K; ++j) D[static_cast<std::size_t>(j)][i] = j == dominant[i] ? 1.0L : 0.5L;
  return D;
}

TTab1d Spread(float from, float to, int steps) {
  TTab1d x;
  // Both ends are included, so there are steps + 1 values: Spread(0, 10, 100) gives 101, with
  // exactly 5 at index 50. A steps of 0 would divide 0 by 0.
  for (int i = 0; i <= steps; ++i)
    x.push_back(from + (to - from) * static_cast<float>(i) / static_cast<float>(steps));
  return x;
}

}  // namespace

TEST(FindIntersections, TwoEqualComponentsMeetHalfway) {
  const TTab1d x = Spread(0, 10, 100);
  const TTab1d alpha{0.5f, 0.5f}, mi{2, 8}, sigma{1, 1};
  TTab2d D;
  MixtureDensities(x, 2, alpha.data(), mi.data(), sigma.data(), D);
  const TIntersections cuts = FindIntersections(x, D, 2, 101.0f, mi, ',');
  // At 5 both densities are equal and the higher index wins.
  EXPECT_EQ(cuts.Count, 1);
  EXPECT_TRUE(cuts.Found);
  EXPECT_EQ(cuts.Noise, 5.0f);
  EXPECT_EQ(cuts.Table[0], (TIntersectionRow{5.0f, 0.0f, 1.0f}));
  EXPECT_EQ(cuts.Table[1], (TIntersectionRow{0, 0, 0}));
  EXPECT_EQ(cuts.Text, "5,00000");
  EXPECT_EQ(cuts.Items, std::vector<std::string>{"5,00000"});
}

// In the second case the leader drops from 1 to 0 at value 1, below the lowest mean 3, so no row
// is expected there. The new leader must still be remembered, or the change from 0 to 1 at 3 would
// go unnoticed.
TEST(FindIntersections, RecordsChangesOfTheLeadingComponent) {
  struct Case {
    const char* name;
    TTab1d x;
    TTab1d means;
    // One leader index per entry of x, so both lists need the same length.
    std::vector<int> dominant;
    std::vector<TIntersectionRow> rows;
    float noise;
    std::string text;
  } cases[] = {
      {"repeated values never part",
       {4, 4, 4, 6, 6, 6},
       {2, 8},
       {0, 0, 0, 1, 1, 1},
       {{6, 0, 1}},
       6,
       "6.00000"},
      {"change below the lowest mean is compared against later",
       {0, 1, 2, 3, 4},
       {3, 5},
       {1, 0, 0, 1, 1},
       {{3, 0, 1}},
       3,
       "3.00000"},
      {"change below the lowest mean is no point", {0, 1, 2, 3, 4}, {3, 5}, {0, 1, 1, 1, 1}, {}, 0, ""},
      {"a point at 0 is listed but is not the noise value",
       {-1, 0, 1, 1.5f, 2},
       {-1, 0.5f, 3},
       {0, 1, 1, 2, 2},
       {{0, 0, 1}, {1.5f, 1, 2}},
       1.5f,
       "0.00000; 1.50000"},
      {"one component", {1, 2, 3}, {2}, {0, 0, 0}, {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int K = static_cast<int>(c.means.size());
    const TIntersections cuts =
        FindIntersections(c.x, DensitiesWithLeaders(c.dominant, K), K, 1.0f, c.means, '.');
    EXPECT_EQ(cuts.Count, static_cast<int>(c.rows.size()));
    EXPECT_EQ(cuts.Found, !c.rows.empty());
    EXPECT_EQ(cuts.Noise, c.noise);
    EXPECT_EQ(cuts.Text, c.text);
    EXPECT_EQ(cuts.Items.size(), c.rows.size());
    // Runs over the whole table, so rows past the expected ones must be zero.
    for (std::size_t r = 0; r < cuts.Table.size(); ++r)
      EXPECT_EQ(cuts.Table[r], (r < c.rows.size() ? c.rows[r] : TIntersectionRow{0, 0, 0})) << "row " << r;
  }
}

TEST(FindIntersections, EqualDensitiesGoToTheHighestIndex) {
  // With F = 0 every scaled density is 0, so the last component always leads.
  const TTab1d x{1, 2, 3}, means{1, 3};
  TTab2d D = DensitiesWithLeaders({0, 1, 0}, 2);
  EXPECT_FALSE(FindIntersections(x, D, 2, 0.0f, means, '.').Found);
  EXPECT_EQ(FindIntersections(x, D, 2, 1.0f, means, '.').Count, 2);
}

TEST(FindIntersections, StoresTheFirst99PointsAndCountsAll) {
  std::vector<int> dominant;
  TTab1d x;
  for (int i = 0; i < 150; ++i) {
    x.push_back(static_cast<float>(i + 1));
    dominant.push_back(i % 2);
  }
  const TIntersections cuts = FindIntersections(x, DensitiesWithLeaders(dominant, 2), 2, 1.0f, {1, 2}, '.');
  EXPECT_EQ(cuts.Count, 149);
  EXPECT_EQ(cuts.Items.size(), 149u);
  EXPECT_EQ(cuts.Noise, 2.0f);
  // Values 1 to 150 alternate leaders, so row r holds the change at r + 2, and row 98 holds 100.
  EXPECT_EQ(cuts.Table[98], (TIntersectionRow{100, 0, 1}));
  EXPECT_EQ(cuts.Table[99], (TIntersectionRow{0, 0, 0}));
  EXPECT_EQ(cuts.Text.substr(cuts.Text.size() - 9), "150.00000");
}
