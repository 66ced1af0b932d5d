#pragma once
// The points where the dominant component of a chosen mixture changes.
#include <span>
#include <string>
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
TIntersections FindIntersections(std::span<const float> x, const TTab2d& D, int K, float F, const TTab1d& means,
                                 char decimalSeparator);

}  // namespace quillon
