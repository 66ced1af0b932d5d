/*
 * Clusters points by repeated assignment and averaging from k-means++ seeds, and keeps the
 * cheapest of several restarts. Each restart draws one point at random as the first centre, has
 * SelectCentersPlusPlus place the others, and iterates until no label changes and no cluster is
 * empty. A cluster that empties gets a new centre from the same function, with the surviving
 * clusters flagged busy. Every draw comes from the caller's engine, so the order of the draws is
 * part of the result.
 */
#include "noise/KMeans.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace quillon {

namespace {

double SquaredDistance(const std::vector<long double>& a, const std::vector<long double>& b, int m) {
  double sum = 0.0;
  for (int j = 0; j < m; ++j) {
    const long double d = a[static_cast<std::size_t>(j)] - b[static_cast<std::size_t>(j)];
    sum += static_cast<double>(d * d);
  }
  return sum;
}

bool ArgumentsUsable(const TTab2d& points, int n, int m, int restarts, int k) {
  // The row count is tested before the loop indexes points, and the width before the coordinates
  // are read. Rows beyond n and coordinates beyond m are ignored.
  if (n < k || m < 1 || k < 1 || restarts < 1 || points.size() < static_cast<std::size_t>(n)) return false;
  for (int i = 0; i < n; ++i) {
    const auto& row = points[static_cast<std::size_t>(i)];
    if (row.size() < static_cast<std::size_t>(m)) return false;
    for (int j = 0; j < m; ++j)
      if (!std::isfinite(row[static_cast<std::size_t>(j)])) return false;
  }
  return true;
}

}  // namespace

// At least one centre must be busy on entry, otherwise every distance stays infinite and no
// probabilities can be formed. The flags are a copy, so the caller does not see the ones set here.
bool SelectCentersPlusPlus(const TTab2d& points, int n, int m, TTab2d& centres, TBoolTab1d busy, int k,
                           TTab1d& d2, TTab1d& p, TRandomEngine& engine) {
  d2.resize(static_cast<std::size_t>(n));
  p.resize(static_cast<std::size_t>(n));
  for (int c = 0; c < k; ++c) {
    if (busy[static_cast<std::size_t>(c)]) continue;
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
      float nearest = std::numeric_limits<float>::infinity();
      for (int b = 0; b < k; ++b) {
        if (!busy[static_cast<std::size_t>(b)]) continue;
        const float d = static_cast<float>(
            SquaredDistance(points[static_cast<std::size_t>(i)], centres[static_cast<std::size_t>(b)], m));
        if (d < nearest) nearest = d;
      }
      d2[static_cast<std::size_t>(i)] = nearest;
      total += nearest;
    }
    // Nothing is left to draw by, and the division below would be 0/0.
    if (total == 0.0) return false;
    for (int i = 0; i < n; ++i)
      p[static_cast<std::size_t>(i)] = static_cast<float>(d2[static_cast<std::size_t>(i)] / total);

    const double u = UniformDraw(engine);
    // The rounded probabilities may add up to slightly less than 1; a draw above their sum then
    // takes the last point. Squared distances 0, 1 and 3 give 0, 0.25 and 0.75, so u = 0.6 passes
    // the second point and picks the third.
    int chosen = n - 1;
    double running = 0.0;
    for (int i = 0; i < n; ++i) {
      running += p[static_cast<std::size_t>(i)];
      if (u <= running) {
        chosen = i;
        break;
      }
    }
    for (int j = 0; j < m; ++j)
      centres[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)] =
          points[static_cast<std::size_t>(chosen)][static_cast<std::size_t>(j)];
    // From here on the new centre counts when distances are measured for the next free cluster,
    // which spreads the centres out.
    busy[static_cast<std::size_t>(c)] = true;
  }
  return true;
}

void KMeansClusters(const TKMeansProblem& problem, TKMeansClustering& clustering, TRandomEngine& engine) {
  const TTab2d& points = problem.Points;
  const int n = problem.N, m = problem.M, k = problem.K, restarts = problem.Restarts;
  TIntTab1d& labels = clustering.Labels;
  TTab2d& centres = clustering.Centres;
  int& info = clustering.Info;
  if (!ArgumentsUsable(points, n, m, restarts, k)) {
    info = KMeansBadArguments;
    return;
  }
  info = KMeansDone;
  const std::size_t nn = static_cast<std::size_t>(n), kk = static_cast<std::size_t>(k);
  labels.assign(nn, 0);
  // Kept from one restart to the next: only whether labels changed depends on it.
  TIntTab1d working(nn, 0);
  TTab2d current = MakeTab2d(kk, static_cast<std::size_t>(m));
  TTab2d best = current;
  std::vector<int> sizes(kk);
  TTab1d d2, p;
  double bestCost = 1e300;

  for (int restart = 0; restart < restarts; ++restart) {
    current[0] = points[UniformIndex(engine, nn)];
    // A row may be longer than m, while the averaging below runs over the whole centre.
    current[0].resize(static_cast<std::size_t>(m));
    TBoolTab1d busy(kk, false);
    busy[0] = true;
    if (!SelectCentersPlusPlus(points, n, m, current, busy, k, d2, p, engine)) {
      info = KMeansNoCentre;
      return;
    }
    for (;;) {
      bool changed = false;
      for (std::size_t i = 0; i < nn; ++i) {
        double nearest = 1e300;
        int label = 0;
        for (int c = 0; c < k; ++c) {
          const double d = SquaredDistance(points[i], current[static_cast<std::size_t>(c)], m);
          // The strict comparison gives a point at equal distance to the lower cluster index.
          if (d < nearest) {
            nearest = d;
            label = c;
          }
        }
        // On the first pass of a later restart the comparison is with the final labels of the
        // restart before. If they agree, the means of the same partition follow and the loop may
        // end at once.
        if (working[i] != label) changed = true;
        working[i] = label;
      }

      for (auto& centre : current) std::fill(centre.begin(), centre.end(), 0.0L);
      std::fill(sizes.begin(), sizes.end(), 0);
      for (std::size_t i = 0; i < nn; ++i) {
        const auto c = static_cast<std::size_t>(working[i]);
        ++sizes[c];
        for (int j = 0; j < m; ++j)
          current[c][static_cast<std::size_t>(j)] += points[i][static_cast<std::size_t>(j)];
      }
      // Kept centres become means before any new one is drawn against them:
      // left as sums they lie far out, attract no point, and the clusters can
      // empty each other in turn for ever.
      bool someEmpty = false;
      for (std::size_t c = 0; c < kk; ++c) {
        // The flags are rebuilt from the sizes, so the seeding below replaces just the centres
        // that attracted no point.
        busy[c] = sizes[c] != 0;
        if (sizes[c] == 0)
          someEmpty = true;
        else
          for (auto& coordinate : current[c]) coordinate *= 1.0L / sizes[c];
      }
      if (someEmpty) {
        if (!SelectCentersPlusPlus(points, n, m, current, busy, k, d2, p, engine)) {
          info = KMeansNoCentre;
          return;
        }
        // Another assignment pass is needed even if no label changed, because the fresh centres
        // have no points yet.
        continue;
      }
      if (!changed) break;
    }

    double cost = 0.0;
    for (std::size_t i = 0; i < nn; ++i)
      cost += SquaredDistance(points[i], current[static_cast<std::size_t>(working[i])], m);
    // Of restarts with equal cost the earliest is kept.
    if (cost < bestCost) {
      bestCost = cost;
      best = current;
      labels = working;
    }
  }
  centres = MakeTab2d(static_cast<std::size_t>(m), kk);
  CopyAndTranspose(best, 0, k - 1, 0, m - 1, centres, 0, m - 1, 0, k - 1);
}

// All bounds are inclusive. Source rows 0..1 and columns 0..2 need destination rows 0..2 and
// columns 0..1, and source[1][2] lands in destination[2][1]. The empty block is tested first, so
// it never throws.
void CopyAndTranspose(const TTab2d& source, int i1, int i2, int j1, int j2, TTab2d& destination, int di1,
                      int di2, int dj1, int dj2) {
  if (i1 > i2 || j1 > j2) return;
  if (di2 - di1 != j2 - j1 || dj2 - dj1 != i2 - i1)
    throw std::logic_error("CopyAndTranspose: different sizes!");
  for (int i = i1; i <= i2; ++i)
    for (int j = j1; j <= j2; ++j)
      destination[static_cast<std::size_t>(di1 + j - j1)][static_cast<std::size_t>(dj1 + i - i1)] =
          source[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
}

}  // namespace quillon
