#pragma once
// k-means clustering with k-means++ seeding (Arthur and Vassilvitskii), used to
// split the components of a mixture into a low and a high group. Points and
// centres are extended reals; squared distances are summed in double.
#include "core/Arrays.h"
#include "core/Random.h"

namespace quillon {

// Outcomes of KMeansClusters.
constexpr int KMeansDone = 1;
constexpr int KMeansBadArguments = -1;
constexpr int KMeansNoCentre = -3;

// What to cluster: the first N rows of Points, M coordinates each, into K
// clusters, keeping the best of Restarts runs by the total within-cluster sum
// of squares.
struct TKMeansProblem {
  const TTab2d& Points;
  int N = 0;
  int M = 0;
  int K = 0;
  int Restarts = 0;
};

// Labels: N cluster indices 0..K-1; Centres: an M by K matrix, one column per
// cluster; Info: one of the outcomes above.
struct TKMeansClustering {
  TIntTab1d Labels;
  TTab2d Centres;
  int Info = 0;
};

// Info is KMeansDone, KMeansBadArguments (N < K, M < 1, K < 1, Restarts < 1,
// too few rows or coordinates, or a coordinate that is not finite; labels and
// centres untouched), or KMeansNoCentre when the points offer no further
// centre (fewer distinct points than clusters): labels are then those of the
// best earlier restart, or all 0, and centres are untouched.
void KMeansClusters(const TKMeansProblem& problem, TKMeansClustering& clustering, TRandomEngine& engine);

// Chooses by the k-means++ rule a centre (row of centres, k by m) for every
// cluster whose busy flag is false, in order: a point drawn with probability
// proportional to its squared distance to the nearest busy centre. d2 and p are
// work arrays of n entries. False, when every point lies on a busy centre.
bool SelectCentersPlusPlus(const TTab2d& points, int n, int m, TTab2d& centres, TBoolTab1d busy, int k,
                           TTab1d& d2, TTab1d& p, TRandomEngine& engine);

// Copies the block rows i1..i2, columns j1..j2 of source transposed into the
// block rows di1..di2, columns dj1..dj2 of destination. Nothing happens for an
// empty source block; a destination block of other shape throws
// std::logic_error("CopyAndTranspose: different sizes!").
void CopyAndTranspose(const TTab2d& source, int i1, int i2, int j1, int j2, TTab2d& destination, int di1,
                      int di2, int dj1, int dj2);

}  // namespace quillon
