#pragma once
// The array types every analysis routine works on. Values, fit data and
// mixture parameters are single floats; densities, histograms and pair
// tables are 80-bit extended (long double on this compiler).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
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

// Rows x Cols single floats in one block, row by row: the parsed values of a
// table's chosen columns. A vector per row would cost a heap block and its
// bookkeeping for every row, as much again as the values of a ten-column
// table; here a value costs its 4 bytes and a row nothing. Reads like a
// vector of rows: size() rows, [row] a span of Cols() values.
class TValueGrid {
 public:
  TValueGrid() = default;
  // From rows of one length (small tables written out in code); throws
  // std::invalid_argument for rows of different lengths.
  TValueGrid(const std::vector<std::vector<float>>& rows) {  // NOLINT: converts like the rows it holds
    for (const auto& row : rows) AppendRow(row);
  }
  TValueGrid(std::initializer_list<std::vector<float>> rows)
      : TValueGrid(std::vector<std::vector<float>>(rows)) {}

  // rows rows of cols values, each set to value; the earlier values go.
  void Assign(std::size_t rows, std::size_t cols, float value = 0.0f) {
    Values.assign(rows * cols, value);
    Rows = rows;
    ColCount = cols;
  }
  // Adds a row; the first row of an empty grid sets the column count.
  void AppendRow(std::span<const float> row) {
    if (Rows == 0) ColCount = row.size();
    if (row.size() != ColCount) throw std::invalid_argument("TValueGrid: a row of another length");
    Values.insert(Values.end(), row.begin(), row.end());
    ++Rows;
  }
  // Keeps the first cols values of every row (fewer than Cols()).
  void KeepColumns(std::size_t cols) {
    if (cols >= ColCount) return;
    for (std::size_t r = 0; r < Rows; ++r)
      for (std::size_t c = 0; c < cols; ++c) Values[r * cols + c] = Values[r * ColCount + c];
    Values.resize(Rows * cols);
    ColCount = cols;
  }
  // No rows, and the memory given back.
  void clear() { *this = TValueGrid(); }

  std::size_t size() const { return Rows; }
  bool empty() const { return Rows == 0; }
  std::size_t Cols() const { return ColCount; }
  std::span<float> operator[](std::size_t row) { return {Values.data() + row * ColCount, ColCount}; }
  std::span<const float> operator[](std::size_t row) const {
    return {Values.data() + row * ColCount, ColCount};
  }

  friend bool operator==(const TValueGrid& a, const TValueGrid& b) = default;

 private:
  std::vector<float> Values;
  std::size_t Rows = 0;
  std::size_t ColCount = 0;
};

}  // namespace quillon
