/*
 * Drops a table's cell grid together with the counts describing it.
 */
#include "table/GridTable.h"

namespace quillon {

void ClearGridTable(TGridTable& table) {
  table.Data.Clear();
  table.Rows = 0;
  table.Cols = 0;
}

}  // namespace quillon
