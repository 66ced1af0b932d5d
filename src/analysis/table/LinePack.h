#pragma once
// Splitting a data line into its cells, packed back to back where the table
// keeps them. Reading a table spends most of its own time here, so clean
// lines (no blank or control byte inside them but the tabs) are split eight
// bytes at a time; any other line takes the byte-by-byte path, which gives
// the same cells.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillon {

// A line without the blanks, carriage returns and other control bytes at
// its ends; its tabs stay, so that a leading tab still opens an empty first
// cell (the unnamed row-name column of R and pandas tables) and a trailing
// one an empty last cell (a missing last value).
std::string_view StripLineEnds(std::string_view line);

// Writes the cells of line, each trimmed of the bytes up to 32 at both ends,
// back to back to out (room for line.size() bytes, not overlapping line), and
// the end of each to ends, whose size is the table's column count. Empty
// cells after the last of ends.size() cells are padding and take no room.
// Returns the line's cell count up to its last non-empty cell when that is
// not ends.size() (0 for a blank line), else ends.size(); only then are out
// and ends filled.
std::size_t PackLine(std::string_view line, char* out, std::span<std::uint32_t> ends);

}  // namespace quillon
