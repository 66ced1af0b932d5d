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

// Clusters the n points (rows of points, m coordinates each) into k clusters,
// keeping the best of `restarts` runs by the total within-cluster sum of
// squares. labels gets n cluster indices 0..k-1; centres an m by k matrix, one
// column per cluster. info is KMeansDone, KMeansBadArguments (n < k, m < 1,
// k < 1, restarts < 1, too few rows or coordinates, or a coordinate that is not
// finite; labels and centres untouched), or KMeansNoCentre when the points
// offer no further centre (fewer distinct points than clusters): labels are
// then those of the best earlier restart, or all 0, and centres are untouched.
void KMeansClusters(const TTab2d& points, int n, int m, TIntTab1d& labels, TTab2d& centres, int& info,
                    int restarts, int k, TRandomEngine& engine);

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
