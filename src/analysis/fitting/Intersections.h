#pragma once
// The points where the dominant component of a chosen mixture changes.
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Arrays.h"
#include "core/Records.h"

namespace quillon {

struct TIntersections {
  int Count = 0;  // every point found; only the first 99 are stored in Table
  std::vector<TIntersectionRow> Table = std::vector<TIntersectionRow>(IntersectionTableRows, {0, 0, 0});
  float Noise = 0.0f;              // first point whose position is not 0, else 0
  std::string Text;                // all positions in "0.00000" joined by "; "
  std::vector<std::string> Items;  // one manual noise level item per point
  bool Found = false;
};

// Walks the ascending values x; D holds the chosen model's densities at x
// (K + 1 rows), F the scale factor, means the model's ascending means.
TIntersections FindIntersections(std::span<const float> x, const TTab2d& D, int K, float F,
                                 const TTab1d& means, char decimalSeparator);

// The same walk over values given in consecutive blocks, so that the
// densities of a large sample (K + 1 extended values per value) never have
// to be held at once: Add each block in order with D holding its densities.
class TIntersectionWalk {
 public:
  TIntersectionWalk(int K, float F, const TTab1d& means, char decimalSeparator);
  void Add(std::span<const float> x, const TTab2d& D);
  TIntersections Result() && { return std::move(Found); }

 private:
  int K;
  float F;
  float LowestMean = 0.0f;
  char DecimalSeparator;
  bool Usable;
  TTab2d Ranking;
  int Previous = -1;
  bool First = true;
  TIntersections Found;
};

}  // namespace quillon
