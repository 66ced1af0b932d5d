/*
 * Drives the k-means clustering and its two helpers, centre seeding and block transposition, with
 * small hand-checked tables. The clustering tests look at the outcome code, the label of each
 * point and the centres, which are stored coordinate by cluster. A generator with a fixed seed is
 * passed in, so a run can be repeated. Cluster numbers are arbitrary, so the tests on separated
 * groups compare labels with one another rather than with fixed values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "noise/KMeans.h"

using namespace quillon;

namespace {

// M is taken from the first point, with 1 standing in for an empty table so that points[0] is not
// read. A new engine per call makes the result depend on the arguments alone.
TKMeansClustering Cluster(const TTab2d& points, int k, int restarts = 10, std::uint64_t seed = 1) {
  TKMeansClustering result;
  TRandomEngine engine(seed);
  const int m = points.empty() ? 1 : static_cast<int>(points[0].size());
  KMeansClusters(
      {.Points = points, .N = static_cast<int>(points.size()), .M = m, .K = k, .Restarts = restarts}, result,
      engine);
  return result;
}

}  // namespace

TEST(KMeansClusters, SplitsTwoSeparatedGroups) {
  // Mixture components as (weight, mean, deviation): three low, two high.
  const TTab2d points{{0.30L, 1.0L, 0.5L},
                      {0.25L, 1.5L, 0.6L},
                      {0.20L, 2.2L, 0.5L},
                      {0.15L, 9.0L, 0.7L},
                      {0.10L, 10.0L, 0.6L}};
  for (const std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const TKMeansClustering c = Cluster(points, 2, 10, seed);
    ASSERT_EQ(c.Info, KMeansDone);
    ASSERT_EQ(c.Labels.size(), 5u);
    EXPECT_EQ(c.Labels[0], c.Labels[1]);
    EXPECT_EQ(c.Labels[0], c.Labels[2]);
    EXPECT_EQ(c.Labels[3], c.Labels[4]);
    EXPECT_NE(c.Labels[0], c.Labels[3]);
    // Centres: 3 coordinates by 2 clusters, each the mean of its group.
    ASSERT_EQ(c.Centres.size(), 3u);
    ASSERT_EQ(c.Centres[0].size(), 2u);
    // The labels serve as column numbers into Centres, because which group gets cluster 0 may
    // change with the seed.
    const auto low = static_cast<std::size_t>(c.Labels[0]), high = static_cast<std::size_t>(c.Labels[3]);
    // Row 1 holds the mean coordinate: (1.0 + 1.5 + 2.2) / 3 = 1.5667. The weights in row 0 are
    // plain coordinates and do not weight this average; the high group's own row 0 is (0.15 +
    // 0.10) / 2 = 0.125.
    EXPECT_NEAR(static_cast<double>(c.Centres[1][low]), 1.5667, 1e-4);
    EXPECT_NEAR(static_cast<double>(c.Centres[1][high]), 9.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(c.Centres[0][high]), 0.125, 1e-12);
  }
}

TEST(KMeansClusters, RejectsBadArgumentsWithoutTouchingTheOutputs) {
  const long double inf = std::numeric_limits<long double>::infinity();
  struct TCase {
    const char* name;
    TTab2d points;
    // The sizes are given apart from the points so that they can disagree with them, as in two
    // declared rows against one stored.
    int n, m, k, restarts;
  } cases[] = {
      {"fewer points than clusters", {{1}}, 1, 1, 2, 10},
      {"no coordinates", {{1}, {2}}, 2, 0, 2, 10},
      {"no clusters", {{1}, {2}}, 2, 1, 0, 10},
      {"no restarts", {{1}, {2}}, 2, 1, 2, 0},
      {"rows missing", {{1}}, 2, 1, 1, 10},
      {"coordinates missing", {{1, 2}, {3}}, 2, 2, 1, 10},
      {"a coordinate not finite", {{1}, {inf}}, 2, 1, 2, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sevens are markers: a rejected call must leave both outputs exactly as they were.
    TKMeansClustering clustering{.Labels = {7}, .Centres = {{7.0L}}, .Info = 0};
    TRandomEngine engine(1);
    KMeansClusters({.Points = c.points, .N = c.n, .M = c.m, .K = c.k, .Restarts = c.restarts}, clustering,
                   engine);
    EXPECT_EQ(clustering.Info, KMeansBadArguments);
    EXPECT_EQ(clustering.Labels, TIntTab1d{7});
    EXPECT_EQ(clustering.Centres, TTab2d{{7.0L}});
  }
}

TEST(KMeansClusters, IdenticalPointsOfferNoSecondCentre) {
  const TTab2d same{{0.5L, 3.0L, 1.0L}, {0.5L, 3.0L, 1.0L}, {0.5L, 3.0L, 1.0L}};
  // Every squared distance to the first centre is 0, so no point can be drawn as the second. The
  // labels are still written, all 0, unlike after bad arguments.
  const TKMeansClustering two = Cluster(same, 2);
  EXPECT_EQ(two.Info, KMeansNoCentre);
  EXPECT_EQ(two.Labels, (TIntTab1d{0, 0, 0}));

  // One cluster needs no second centre.
  const TKMeansClustering one = Cluster(same, 1);
  EXPECT_EQ(one.Info, KMeansDone);
  EXPECT_EQ(one.Labels, (TIntTab1d{0, 0, 0}));
  EXPECT_EQ(one.Centres, (TTab2d{{0.5L}, {3.0L}, {1.0L}}));
}

TEST(KMeansClusters, RecoversFromAnEmptiedCluster) {
  // With this seed a cluster loses all its points on the way; the clustering
  // must reseed it and still end in the best partition.
  const TTab2d points{{28}, {13}, {22}, {15}, {15}, {21}};
  // A single restart keeps a luckier later run from hiding a failed recovery. The best partition
  // is {13, 15, 15}, {22, 21}, {28}, with squared distances 2.67 + 0.5 + 0 = 3.17.
  const TKMeansClustering c = Cluster(points, 3, 1, 1);
  ASSERT_EQ(c.Info, KMeansDone);
  EXPECT_EQ(c.Labels[1], c.Labels[3]);
  EXPECT_EQ(c.Labels[1], c.Labels[4]);
  EXPECT_EQ(c.Labels[2], c.Labels[5]);
  EXPECT_NE(c.Labels[0], c.Labels[1]);
  EXPECT_NE(c.Labels[0], c.Labels[2]);
  EXPECT_NE(c.Labels[1], c.Labels[2]);
}

TEST(SelectCentersPlusPlus, DrawsOnlyPointsAwayFromTheBusyCentres) {
  const TTab2d points{{0}, {0}, {5}, {0}};
  // Both buffers pass from call to call, the last with fewer points, so no result may rest on
  // their earlier contents.
  TTab1d d2, p;
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    TRandomEngine engine(seed);
    // Here a row is a centre, the transpose of the layout in TKMeansClustering. The flags mark
    // centre 0 as busy and centre 1 as the one to draw; -1 equals no point, so a centre left
    // undrawn would show.
    TTab2d centres{{0}, {-1}};
    ASSERT_TRUE(SelectCentersPlusPlus(points, 4, 1, centres, {true, false}, 2, d2, p, engine));
    EXPECT_EQ(centres[1][0], 5.0L);
  }
  TRandomEngine engine(1);
  TTab2d centres{{0}, {-1}};
  // Both points lie on the busy centre, so there is nothing to draw and the call reports false.
  EXPECT_FALSE(SelectCentersPlusPlus({{0}, {0}}, 2, 1, centres, {true, false}, 2, d2, p, engine));
}

TEST(CopyAndTranspose, CopiesTheBlockTransposed) {
  const TTab2d source{{1, 2, 3}, {4, 5, 6}};
  TTab2d destination = MakeTab2d(4, 3);
  // Bounds are inclusive. Source rows 0 to 1, columns 1 to 2 hold {2, 3}, {5, 6}; they land in
  // rows 1 to 2, columns 0 to 1 as {2, 5}, {3, 6}.
  CopyAndTranspose(source, 0, 1, 1, 2, destination, 1, 2, 0, 1);
  EXPECT_EQ(destination, (TTab2d{{0, 0, 0}, {2, 5, 0}, {3, 6, 0}, {0, 0, 0}}));

  TTab2d untouched = MakeTab2d(2, 2);
  // Rows 1 to 0 make the block empty, and the call then returns without an error although the
  // target block reaches beyond the 2 by 2 table.
  CopyAndTranspose(source, 1, 0, 0, 2, untouched, 0, 5, 0, 5);  // empty source block
  EXPECT_EQ(untouched, MakeTab2d(2, 2));

  try {
    // A 2 by 3 source needs a 3 by 2 target; this target is 2 by 3, the shape of an untransposed
    // copy.
    CopyAndTranspose(source, 0, 1, 0, 2, destination, 0, 1, 0, 2);
    FAIL() << "a block of the wrong shape was accepted";
  } catch (const std::logic_error& e) {
    EXPECT_EQ(std::string(e.what()), "CopyAndTranspose: different sizes!");
  }
}
