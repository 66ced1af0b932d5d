#pragma once
// The array types every analysis routine works on. Values, fit data and
// mixture parameters are single floats; densities, histograms and pair
// tables are 80-bit extended (long double on this compiler).
#include <cstdint>
#include <vector>

namespace quillon {

using TTab1d = std::vector<float>;
// Indexed by row, then column. Not an array of TTab1d: its entries are extended.
using TTab2d = std::vector<std::vector<long double>>;
using TIntTab1d = std::vector<std::int32_t>;
using TBoolTab1d = std::vector<bool>;

// An R x C extended table with every entry 0.
inline TTab2d MakeTab2d(std::size_t rows, std::size_t cols) {
  return TTab2d(rows, std::vector<long double>(cols, 0.0L));
}

}  // namespace quillon
