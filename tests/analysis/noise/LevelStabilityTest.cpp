// Groups, medians, kept-row counts and the log's note of a stability check.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "noise/LevelStability.h"

using namespace quillon;

namespace {

// Marks a seed that found no level. NaN compares unequal even to itself, so results are checked
// with isnan.
const double None = std::nan("");

// Levels are given in seed order, while the expected groups run from the lowest level upwards.
struct TGroupCase {
  const char* What;
  std::vector<double> Levels;
  // Each group as (low, high, seeds).
  std::vector<std::tuple<double, double, int>> Groups;
};

TEST(LevelStability, GroupsJoinNeighboursWithinOnePercent) {
  // Sorted neighbours join when their gap is at most 1 % of the larger magnitude. 7.60 and 7.70
  // split, as 0.10 exceeds 0.077; 99 and 100 join, as 1 equals the limit. Zeros join only because
  // the limit is inclusive: gap 0, limit 0. A chain is judged link by link, so 7.0 to 7.18 is one
  // group though its ends lie 2.5 % apart.
  const std::vector<TGroupCase> cases{
      {"nothing", {}, {}},
      {"no seed gives a level", {None, None}, {}},
      {"one level", {5.0}, {{5.0, 5.0, 1}}},
      {"gap of 0.92 % joins", {7.67, 7.60}, {{7.60, 7.67, 2}}},
      {"gap of 1.3 % splits", {7.70, 7.60}, {{7.60, 7.60, 1}, {7.70, 7.70, 1}}},
      {"exactly 1 % of the larger joins", {99.0, 100.0}, {{99.0, 100.0, 2}}},
      {"a chain spans more than 1 %", {7.0, 7.06, 7.12, 7.18}, {{7.0, 7.18, 4}}},
      {"the issue's split",
       {10.76, 7.41, 7.65, 10.83, 7.62, 7.60},
       {{7.41, 7.41, 1}, {7.60, 7.65, 3}, {10.76, 10.83, 2}}},
      {"negative levels by magnitude", {-2.01, -2.0, -3.0}, {{-3.0, -3.0, 1}, {-2.01, -2.0, 2}}},
      {"zeros are one group", {0.0, 0.0}, {{0.0, 0.0, 2}}},
      {"seeds without a level are left out", {4.0, None, 4.01}, {{4.0, 4.01, 2}}},
  };
  for (const TGroupCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<TLevelGroup> groups = GroupLevels(c.Levels);
    ASSERT_EQ(groups.size(), c.Groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      // Exact comparison works because the bounds are input levels passed through, not computed
      // values.
      EXPECT_EQ(groups[g].Low, std::get<0>(c.Groups[g]));
      EXPECT_EQ(groups[g].High, std::get<1>(c.Groups[g]));
      EXPECT_EQ(groups[g].Seeds, std::get<2>(c.Groups[g]));
    }
  }
}

TEST(LevelStability, MediansOfOddAndEvenCounts) {
  EXPECT_EQ(MedianLevel({3.0, 1.0, 2.0}), 2.0);
  // The NaN is dropped first; of 1, 2, 3, 4 the two middle values average to 2.5. With nothing
  // left the median is NaN.
  EXPECT_EQ(MedianLevel({4.0, 1.0, None, 2.0, 3.0}), 2.5);
  EXPECT_TRUE(std::isnan(MedianLevel({None})));
  const std::vector<TLevelGroup> groups = GroupLevels({7.6, 7.62, 7.61, 10.8});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].Median, 7.61);
  EXPECT_EQ(groups[1].Median, 10.8);
}

TEST(LevelStability, RowsAreCountedOverTheSeedsWithALevel) {
  // Four rows, three seeds of which the second finds no level.
  const std::vector<std::vector<bool>> kept{{true, true, false, false}, {}, {true, false, false, true}};
  // The second seed has no level, so its empty verdict list is accepted. Row 0 is kept by both
  // remaining seeds and counts as always kept, row 2 by neither, rows 1 and 3 by one each; the
  // three counts add up to the 4 rows.
  const TMethodStability m = SummariseMethod(TNoiseMethod::Top3, {5.0, None, 5.2}, kept);
  EXPECT_EQ(m.Method, TNoiseMethod::Top3);
  EXPECT_EQ(m.NoLevel, 1);
  EXPECT_EQ(m.Low, 5.0);
  EXPECT_EQ(m.High, 5.2);
  EXPECT_DOUBLE_EQ(m.Median, 5.1);
  EXPECT_EQ(m.KeptBy, (std::vector<int>{2, 1, 0, 1}));
  EXPECT_EQ(m.KeptAlways, 1);
  EXPECT_EQ(m.KeptNever, 1);
  EXPECT_EQ(m.KeptSometimes, 2);

  // A seed with a level but without verdicts, or verdicts of another
  // length, leaves the rows unjudged rather than half counted.
  for (const auto& broken : {std::vector<std::vector<bool>>{{true}, {}, {}},
                             std::vector<std::vector<bool>>{{true, false}, {}, {true}}}) {
    const TMethodStability unjudged = SummariseMethod(TNoiseMethod::Top3, {5.0, None, 5.2}, broken);
    // The flag tells an unjudged table from one where no row depends on the seed, since
    // KeptSometimes is 0 in both.
    EXPECT_FALSE(unjudged.RowsJudged());
    EXPECT_EQ(unjudged.KeptSometimes, 0);
  }
}

TEST(LevelStability, NotesSayRangeGroupsAndSeedDependentRows) {
  // 13 seeds near 7.6 and 7 near 10.8, as on the 12,625-row table.
  std::vector<double> levels;
  for (int s = 0; s < 13; ++s) levels.push_back(7.41 + 0.02 * s);  // 7.41 .. 7.65, gaps under 1 %
  // Gives four levels of 10.83 and three of 10.76, so this group's median is 10.83, shown as 10.8.
  for (int s = 0; s < 7; ++s) levels.push_back(s % 2 ? 10.76 : 10.83);
  std::vector<std::vector<bool>> kept(20, std::vector<bool>(2000, true));
  // The first 1,402 rows are kept by the 13 low seeds only and so depend on the seed; the other
  // 598 are always kept.
  for (int s = 0; s < 20; ++s)
    for (int j = 0; j < 1402; ++j) kept[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)] = s < 13;
  const TMethodStability kmeans = SummariseMethod(TNoiseMethod::KMeans, levels, kept);
  // Shares are 13 / 20 = 65 % and 7 / 20 = 35 %. The low group's median is its seventh level, 7.41
  // + 0.12 = 7.53, shown as 7.5.
  EXPECT_EQ(StabilityNote(kmeans, 20, '.'),
            "   Note: over 20 seeds K-means gives 7.41\u201310.83: 65 % near 7.5, 35 % near 10.8; 1,402 rows "
            "depend on the seed");
  // With a decimal comma the thousands separator becomes a dot, so the two cannot be confused.
  EXPECT_EQ(StabilityNote(kmeans, 20, ','),
            "   Note: over 20 seeds K-means gives 7,41\u201310,83: 65 % near 7,5, 35 % near 10,8; 1.402 rows "
            "depend on the seed");

  // The same numbers for a front end's own wording; the median in the range's decimals.
  const TStabilityTexts texts = StabilityTexts(kmeans, 20, ',');
  // The median over both groups: the tenth and eleventh of 20 levels are 7.59 and 7.61, giving
  // 7.60.
  EXPECT_EQ(texts.Median, "7,60");
  EXPECT_EQ(texts.Near, (std::vector<std::string>{"7,5", "10,8"}));
  EXPECT_EQ(texts.Shares, (std::vector<std::string>{"65 %", "35 %"}));
  EXPECT_EQ(texts.SeedDependentRows, "1.402");

  // Row 0 is kept by all four seeds and row 1 by none, so neither varies.
  const std::vector<std::vector<bool>> same(4, std::vector<bool>{true, false});
  EXPECT_EQ(StabilityNote(SummariseMethod(TNoiseMethod::First, {3.27, 3.27, 3.27, 3.27}, same), 4, '.'),
            "   Note: over 4 seeds First gives 3.27: 100 % near 3.3; no row depends on the seed");
  // Small levels keep three significant digits; groups close together get
  // the decimals that tell them apart; seeds without a level are named.
  EXPECT_EQ(
      StabilityNote(SummariseMethod(TNoiseMethod::Top3, {0.0123, 0.0127, None, 0.0123}, {}), 4, '.'),
      "   Note: over 4 seeds Top-3 gives 0.0123\u20130.0127: 50 % near 0.012, 25 % near 0.013, 25 % none");
  // The gap of 0.02 exceeds 1 % of 1.02, so these are two groups; with one decimal both would read
  // 1.0. Without verdicts the note ends before any statement about rows.
  EXPECT_EQ(StabilityNote(SummariseMethod(TNoiseMethod::Top3, {1.0, 1.02}, {}), 2, '.'),
            "   Note: over 2 seeds Top-3 gives 1.00\u20131.02: 50 % near 1.00, 50 % near 1.02");
  // With no level there is neither a range nor a share to print, so the sentence takes another
  // form.
  EXPECT_EQ(StabilityNote(SummariseMethod(TNoiseMethod::Top3, {None, None}, {}), 2, '.'),
            "   Note: over 2 seeds Top-3 finds no level");
}

TEST(LevelStability, TheFirstRepeatKeepsTheRunsSeed) {
  // Repeat 0 returns the run's seed unchanged, so it can reproduce the run itself. The other
  // repeats must differ from it and from one another, or one result would be counted twice.
  EXPECT_EQ(StabilitySeed(42, 0), 42u);
  std::set<std::uint64_t> seeds;
  for (int r = 0; r < 100; ++r) seeds.insert(StabilitySeed(42, r));
  EXPECT_EQ(seeds.size(), 100u);
  EXPECT_NE(StabilitySeed(43, 1), StabilitySeed(42, 1));
}

}  // namespace
