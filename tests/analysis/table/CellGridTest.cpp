/*
 * These tests check a grid of text cells through its contents, not its storage. A row's cells lie
 * packed one after another and are divided by cumulative end positions, which grow wider when
 * longer rows arrive. Edits must keep the other cells intact even when text moves, comes from the
 * grid itself or is shared with a selection or copy. Calls with a wrong shape throw and must leave
 * the grid as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CellGridTesting.h"
#include "table/CellGrid.h"

using namespace quillon;
using quillon::test::CellsOf;
using quillon::test::GridOf;
using quillon::test::RowsOf;
using quillon::test::TRows;

TEST(CellGrid, AssignGivesEmptyCells) {
  // Starts from a filled grid, so old text showing through the newly assigned cells would be
  // noticed.
  TCellGrid grid = GridOf({{"old", "cells", "go"}});
  grid.Assign(2, 3);
  EXPECT_EQ(grid.RowCount(), 2u);
  EXPECT_EQ(grid.ColCount(), 3u);
  EXPECT_EQ(RowsOf(grid), (TRows{{"", "", ""}, {"", "", ""}}));

  // No rows still leaves a width: being empty goes by the rows, and the column count stays 4.
  grid.Assign(0, 4);
  EXPECT_TRUE(grid.Empty());
  EXPECT_EQ(grid.ColCount(), 4u);
}

TEST(CellGrid, KeepsEveryByteOfItsCells) {
  // The explicit length keeps the zero byte inside the second cell; without it the string would
  // end after the a. The other cells hold bytes that are not valid UTF-8, and line breaks.
  const std::vector<std::string> cells{"", std::string("a\0b", 3), "S\xe9rie\xff", "\t \r\n", ""};
  TCellGrid grid;
  // The filled row lies between two empty ones, so text spilling over in either direction would
  // show.
  grid.Assign(3, cells.size());
  grid.SetRow(1, std::vector<std::string_view>(cells.begin(), cells.end()));
  EXPECT_EQ(CellsOf(grid[0]), std::vector<std::string>(cells.size()));
  EXPECT_EQ(CellsOf(grid[1]), cells);
  EXPECT_EQ(CellsOf(grid[2]), std::vector<std::string>(cells.size()));
}

TEST(CellGrid, EditsReplaceOneCellOrRow) {
  TCellGrid grid = GridOf({{"a", "bb", "ccc"}, {"d", "e", "f"}});
  grid.SetCell(0, 1, "a much longer cell than any before it");
  grid.SetCell(1, 2, "");
  EXPECT_EQ(RowsOf(grid), (TRows{{"a", "a much longer cell than any before it", "ccc"}, {"d", "e", ""}}));

  // Cells copied from the grid itself, also while its text has to move.
  for (int i = 0; i < 20; ++i) grid.SetCell(1, 0, grid[0][1]);
  // The second and third views point into the very row being replaced. The new text must be put
  // together before the old is given up, or ccc and a would be overwritten while still needed.
  grid.SetRow(0, std::vector<std::string_view>{grid[1][2], grid[0][2], grid[0][0]});
  EXPECT_EQ(RowsOf(grid), (TRows{{"", "ccc", "a"}, {"a much longer cell than any before it", "e", ""}}));

  // Ends count from the start of the row: 2, 2, 5 cut xyzzy into bytes 0 to 2, an empty cell, and
  // bytes 2 to 5.
  const std::uint32_t ends[] = {2, 2, 5};
  grid.SetPackedRow(1, "xyzzy", ends);
  EXPECT_EQ(CellsOf(grid[1]), (std::vector<std::string>{"xy", "", "zzy"}));

  // Packed where they stay; a row not taken keeps its cells, and the room
  // it was offered is no part of the next row.
  const std::uint32_t packed[] = {1, 3, 3};
  // The packer is offered 8 bytes but the last end is 3, so only pqr belongs to the row. Returning
  // true accepts what was written, and returning false discards it.
  EXPECT_TRUE(grid.PackRow(0, 8, packed, [](char* out) {
    std::memcpy(out, "pqr", 3);
    return true;
  }));
  EXPECT_FALSE(grid.PackRow(1, 8, packed, [](char* out) {
    std::memcpy(out, "---", 3);
    return false;
  }));
  EXPECT_EQ(RowsOf(grid), (TRows{{"p", "qr", ""}, {"xy", "", "zzy"}}));
}

TEST(CellGrid, AppendingAndCuttingRows) {
  TCellGrid grid;
  grid.AppendRow({"Sample", "1"});
  grid.AppendRow(std::vector<std::string>{"Minimum", "NA"});
  EXPECT_EQ(grid.ColCount(), 2u);
  EXPECT_EQ(RowsOf(grid), (TRows{{"Sample", "1"}, {"Minimum", "NA"}}));

  // Cutting to more rows than there are does nothing; it does not add empty rows.
  grid.TruncateRows(5);
  EXPECT_EQ(grid.RowCount(), 2u);
  grid.TruncateRows(1);
  EXPECT_EQ(RowsOf(grid), (TRows{{"Sample", "1"}}));
  grid.AppendRow({"again", "2"});
  EXPECT_EQ(RowsOf(grid), (TRows{{"Sample", "1"}, {"again", "2"}}));

  // Clearing forgets the width too, unlike assigning zero rows, so the next appended row may set a
  // new one.
  grid.Clear();
  EXPECT_TRUE(grid.Empty());
  EXPECT_EQ(grid.ColCount(), 0u);
  grid.AppendRow({"a new width"});
  EXPECT_EQ(grid.ColCount(), 1u);
}

TEST(CellGrid, LongerRowsWidenTheCellEnds) {
  // Rows of 256 bytes or more, and of more than 64 KiB, need wider cell
  // ends; the rows stored before keep their cells.
  for (const std::size_t length : {std::size_t{300}, std::size_t{70'000}}) {
    SCOPED_TRACE(length);
    const std::string wide(length, 'w');
    TCellGrid grid = GridOf({{"a", "b"}, {"c", "d"}});
    grid.AppendRow({wide, "e"});
    // The first row was stored while the ends were narrow, so this also checks that an older row
    // can grow after the widening.
    grid.SetCell(0, 1, wide + "!");
    EXPECT_EQ(RowsOf(grid), (TRows{{"a", wide + "!"}, {"c", "d"}, {wide, "e"}}));

    grid.Assign(1, 2);  // narrow again
    grid.SetRow(0, std::vector<std::string_view>{"f", wide});
    EXPECT_EQ(RowsOf(grid), (TRows{{"f", wide}}));
  }
  // From one byte straight to four.
  const std::string huge(70'000, 'h');
  TCellGrid grid = GridOf({{"a", "b"}});
  grid.AppendRow({"c", huge});
  EXPECT_EQ(RowsOf(grid), (TRows{{"a", "b"}, {"c", huge}}));

  // Ends made wide enough up front hold short and long rows alike, and a row
  // longer than the bound given still widens them.
  const std::string wide(300, 'w');
  TCellGrid bounded;
  // The bound is the longest expected row: 300 bytes of wide plus one for z. The third row, at
  // 70,001 bytes, goes past it and must still fit.
  bounded.Assign(3, 2, wide.size() + 1);
  bounded.SetRow(0, std::vector<std::string_view>{"x", "y"});
  bounded.SetRow(1, std::vector<std::string_view>{wide, "z"});
  bounded.SetRow(2, std::vector<std::string_view>{huge, "!"});
  EXPECT_EQ(RowsOf(bounded), (TRows{{"x", "y"}, {wide, "z"}, {huge, "!"}}));
}

TEST(CellGrid, WrongShapesAreRefusedAndChangeNothing) {
  const TRows cells{{"a", "b"}, {"c", "d"}};
  TCellGrid grid = GridOf(cells);
  // For a row of two bytes, the first set ends at 3, beyond the text, and the second runs
  // backwards from 2 to 1.
  const std::uint32_t past[] = {1, 3};
  const std::uint32_t falling[] = {2, 1};
  EXPECT_THROW(grid.AppendRow({"too", "many", "cells"}), std::invalid_argument);
  EXPECT_THROW(grid.AppendRow({"few"}), std::invalid_argument);
  EXPECT_THROW(grid.SetRow(0, std::vector<std::string_view>{"few"}), std::invalid_argument);
  EXPECT_THROW(grid.SetRow(2, std::vector<std::string_view>{"x", "y"}), std::out_of_range);
  EXPECT_THROW(grid.SetCell(0, 2, "x"), std::out_of_range);
  EXPECT_THROW(grid.SetPackedRow(0, "ab", past), std::invalid_argument);
  EXPECT_THROW(grid.SetPackedRow(0, "ab", falling), std::invalid_argument);
  const auto packAb = [](char* out) {
    std::memcpy(out, "ab", 2);
    return true;
  };
  EXPECT_THROW(grid.PackRow(0, 2, past, packAb), std::invalid_argument);
  EXPECT_THROW(grid.PackRow(0, 2, falling, packAb), std::invalid_argument);
  EXPECT_THROW(grid.PackRow(0, 2, std::span<const std::uint32_t>(past, 1), packAb), std::invalid_argument);
  // The packer's own exception has to reach the caller, and the row it was filling must keep its
  // old cells.
  EXPECT_THROW(
      grid.PackRow(1, 2, past, [](char*) -> bool { throw std::runtime_error("a packer that fails"); }),
      std::runtime_error);
  EXPECT_EQ(RowsOf(grid), cells);
}

TEST(CellGrid, EqualityAndCopiesGoByTheCells) {
  TCellGrid edited = GridOf({{"a", "x"}, {"c", "d"}});
  edited.SetCell(0, 1, "b");
  const TCellGrid fresh = GridOf({{"a", "b"}, {"c", "d"}});
  EXPECT_TRUE(edited == fresh);

  TCellGrid copy = fresh;
  copy.SetCell(1, 1, "changed");
  EXPECT_EQ(fresh[1][1], "d");
  EXPECT_FALSE(copy == fresh);
  // Both grids hold the bytes a and b in the same order, so the shape has to take part in the
  // comparison.
  EXPECT_FALSE(GridOf({{"a", "b"}}) == GridOf({{"a"}, {"b"}}));
}

TEST(CellGrid, SelectionsShowChosenRowsAndColumnsWithMarks) {
  const TCellGrid source = GridOf({{"p1", "1.5", "x"}, {"p2", "2.5", "y"}, {"p3", "3.5", "z"}});
  // Rows and columns appear in the order they are listed, not in source order: row 2 comes before
  // row 0, and column 2 before column 0.
  const TCellGrid kept = TCellGrid::Select(source, std::vector<std::uint32_t>{2, 0}, {2, 0});
  EXPECT_EQ(RowsOf(kept), (TRows{{"z", "p3"}, {"x", "p1"}}));

  // No row list means every row. A column of -1 shows marks instead of source cells: the numbers
  // 1, 0, 2 pick one text per row, which gives 1, 0 and NA.
  const TCellGrid marked = TCellGrid::Select(source, std::nullopt, {0, -1, 1}, {1, 0, 2}, {"0", "1", "NA"});
  EXPECT_EQ(RowsOf(marked), (TRows{{"p1", "1", "1.5"}, {"p2", "0", "2.5"}, {"p3", "NA", "3.5"}}));

  // An empty row list selects nothing, unlike a missing one, but the width still follows the
  // chosen columns.
  const TCellGrid none = TCellGrid::Select(source, std::vector<std::uint32_t>{}, {0, 1});
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(none.ColCount(), 2u);

  EXPECT_THROW(TCellGrid::Select(source, std::vector<std::uint32_t>{3}, {0}), std::out_of_range);
  EXPECT_THROW(TCellGrid::Select(source, std::nullopt, {3}), std::out_of_range);
  // Two marks are too few for three rows. In the next call there are enough, but the mark 1 lies
  // past the single text.
  EXPECT_THROW(TCellGrid::Select(source, std::nullopt, {-1}, {0, 0}, {"0"}), std::out_of_range);
  EXPECT_THROW(TCellGrid::Select(source, std::nullopt, {-1}, {0, 1, 0}, {"0"}), std::out_of_range);
}

// A selection and its source share their text; neither may see the other's
// later changes, and the selection outlives a source that is cleared.
TEST(CellGrid, SelectionsAndTheirSourcesChangeIndependently) {
  TCellGrid source = GridOf({{"a", "b"}, {"c", "d"}});
  TCellGrid selection = TCellGrid::Select(source, std::vector<std::uint32_t>{1}, {1, 0});
  // A copy of the selection adds a third holder of the text, which must not see edits made to
  // either of the others.
  const TCellGrid copy = selection;
  source.SetCell(1, 1, "changed");
  source.AppendRow({"e", "f"});
  EXPECT_EQ(RowsOf(selection), (TRows{{"d", "c"}}));

  // Now the selection is edited instead, so the separation is checked in both directions.
  selection.SetCell(0, 0, "edited");
  selection.AppendRow({"g", "h"});
  EXPECT_EQ(RowsOf(selection), (TRows{{"edited", "c"}, {"g", "h"}}));
  EXPECT_EQ(RowsOf(copy), (TRows{{"d", "c"}}));
  EXPECT_EQ(RowsOf(source), (TRows{{"a", "b"}, {"c", "changed"}, {"e", "f"}}));

  // Taken after the edits, so it shows the changed source and must keep those cells once the
  // source is cleared.
  const TCellGrid survivor = TCellGrid::Select(source, std::nullopt, {0});
  source.Clear();
  EXPECT_EQ(RowsOf(survivor), (TRows{{"a"}, {"c"}, {"e"}}));
}
