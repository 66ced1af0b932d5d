#pragma once
// A table of text cells: the imported table and the three result tables.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Arrays.h"
#include "table/CellGrid.h"

namespace quillon {

struct TGridTable {
  // Cell texts, Rows rows of Cols cells each. Cells keep the bytes read from
  // the file (after trimming and decimal separator normalisation).
  TCellGrid Data;
  // Parsed values of the chosen data columns, Rows rows of HeadersNum.size().
  TValueGrid Nums;
  std::int32_t Rows = 0;
  std::int32_t Cols = 0;
  std::vector<std::string> Headers;
  // Names of the chosen data columns in column order.
  std::vector<std::string> HeadersNum;
  // The table column of each of HeadersNum, and the decimal separator their
  // cells were read with: where the values come from again when Nums is not
  // kept (a million-row table's values weigh half its text, and most runs
  // need each of them once).
  std::vector<std::int32_t> NumColumns;
  char NumSeparator = '.';
  // Rows left out of the fitting for a missing value in a chosen column (one
  // flag per row, or empty when there is none); filled with Nums, whose
  // missing values are NaN.
  std::vector<bool> MissingRows;
  // Columns written exactly as held, whatever their cells look like (one flag
  // per column; a column past the end is not): the annotation column of the
  // filtered table, whose feature names may look like numbers.
  std::vector<bool> VerbatimColumns;
};

// Empties the cells and counts; Nums, Headers and HeadersNum are left alone.
// (The grid that shows a table is the desktop program's concern.)
void ClearGridTable(TGridTable& table);

}  // namespace quillon
