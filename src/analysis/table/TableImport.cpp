#include "table/TableImport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>

#include "core/FileIo.h"
#include "table/LineReader.h"

namespace quillon {

namespace {

constexpr std::size_t CountBlockSize = 65536;

// Room for the empty cells of a few blank or short lines beyond what the file's
// bytes could fill (see ImportTableFile).
constexpr std::int64_t SpareCells = std::int64_t{1} << 20;

// Bytes that may pad the end of a text file after its last line.
bool IsEndPadding(unsigned char byte) { return byte <= 0x08 || byte == 0x1A; }

// Blanks, tabs, carriage returns and every other byte up to 32 at either end go.
std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

// Cells of a trimmed line: one per tab plus one, none for the empty text.
std::size_t CellCount(std::string_view line) {
  return line.empty() ? 0 : static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1;
}

std::vector<std::string_view> SplitAtTabs(std::string_view line) {
  std::vector<std::string_view> cells;
  if (line.empty()) return cells;
  cells.reserve(CellCount(line));
  for (;;) {
    const std::size_t tab = line.find('\t');
    cells.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return cells;
    line.remove_prefix(tab + 1);
  }
}

// Packs a data line in place: its cells, each trimmed and with the locale's
// decimal separator (with a decimal point every comma becomes a point,
// otherwise every point becomes the locale's separator), back to back from the
// line's first byte, and the end of each in ends. False when the trimmed line
// does not hold exactly ends.size() cells. One pass over the bytes: per-cell
// searches and copies would cost more than the cells' few bytes.
bool PackLine(std::span<char> line, char decimalSeparator, std::span<std::uint32_t> ends) {
  const std::string_view trimmed = Trim(std::string_view(line.data(), line.size()));
  if (trimmed.empty()) return ends.empty();
  const char foreign = decimalSeparator == '.' ? ',' : '.';
  const char* in = trimmed.data();
  const char* const end = in + trimmed.size();
  char* const first = line.data();
  char* out = first;  // never past `in`: at least the tabs are left behind
  for (std::size_t k = 0; k < ends.size(); ++k) {
    while (in < end && static_cast<unsigned char>(*in) <= 32 && *in != '\t') ++in;
    char* const cell = out;
    for (; in < end && *in != '\t'; ++in) *out++ = *in == foreign ? decimalSeparator : *in;
    while (out > cell && static_cast<unsigned char>(out[-1]) <= 32) --out;
    ends[k] = static_cast<std::uint32_t>(out - first);
    if (in == end) return k + 1 == ends.size();
    ++in;
  }
  return false;  // a tab after the last cell
}

// Stores a data line as row `row` of the table; false when its cell count is
// not the table's.
bool StoreLine(std::span<char> line, char decimalSeparator, std::size_t row, TGridTable& table,
               std::vector<std::uint32_t>& ends) {
  ends.resize(table.Data.ColCount());
  if (!PackLine(line, decimalSeparator, ends)) return false;
  table.Data.SetPackedRow(row, std::string_view(line.data(), ends.empty() ? 0 : ends.back()), ends);
  return true;
}

// Line feeds in text. Lines are usually long, so a search from feed to feed
// is quicker than looking at every byte.
std::int64_t CountLineFeeds(std::string_view text) {
  std::int64_t feeds = 0;
  const char* begin = text.data();
  const char* const end = begin + text.size();
  while (const void* feed = std::memchr(begin, '\n', static_cast<std::size_t>(end - begin))) {
    ++feeds;
    begin = static_cast<const char*>(feed) + 1;
  }
  return feeds;
}

// Counts lines as CountFileLines does and the file's bytes; false on a read
// error, with its errno in error.
bool CountLines(std::FILE* file, std::int64_t& lines, std::int64_t& bytes, int& error) {
  std::vector<char> block(CountBlockSize);
  lines = 0;
  bytes = 0;
  for (;;) {
    errno = 0;
    const std::size_t read = std::fread(block.data(), 1, block.size(), file);
    lines += CountLineFeeds(std::string_view(block.data(), read));
    bytes += static_cast<std::int64_t>(read);
    if (read < block.size()) {
      if (std::ferror(file)) {
        error = errno != 0 ? errno : EIO;
        return false;
      }
      break;
    }
  }
  if (bytes == 0) return true;
  // A last line without line feed counts too, unless all that follows the
  // last line feed is end padding.
  const auto tail = static_cast<std::size_t>(std::min<std::int64_t>(bytes, CountBlockSize));
  errno = 0;
  if (std::fseek(file, static_cast<long>(bytes - static_cast<std::int64_t>(tail)), SEEK_SET) != 0 ||
      std::fread(block.data(), 1, tail, file) != tail) {
    error = errno != 0 ? errno : EIO;
    return false;
  }
  std::size_t end = tail;
  while (end > 0 && IsEndPadding(static_cast<unsigned char>(block[end - 1]))) --end;
  if (end > 0 && block[end - 1] != '\n') ++lines;
  return true;
}

// The data column rule, read on row `sample`.
std::vector<bool> DataColumnsOf(const TGridTable& table, std::size_t sample) {
  std::vector<bool> columns(static_cast<std::size_t>(table.Cols), false);
  for (std::size_t k = 0; k < columns.size(); ++k) {
    columns[k] = (k > 0 || table.Cols == 1) && IsNumericText(table.Data[sample][k]);
  }
  return columns;
}

// Column names: the first line's cells as they stand, or "Column1", "Column2"
// ... when that line is data.
std::vector<std::string> HeadersOf(const std::vector<std::string_view>& firstCells, bool generic) {
  std::vector<std::string> headers;
  headers.reserve(firstCells.size());
  for (std::size_t k = 0; k < firstCells.size(); ++k) {
    headers.push_back(generic ? "Column" + std::to_string(k + 1) : std::string(firstCells[k]));
  }
  return headers;
}

// Fills the rows from `row` on with the reader's next lines. A line whose cell
// count differs from the table's ends the reading: it and every later row keep
// their empty cells. True when every row was filled.
bool ReadRows(TLineReader& reader, std::size_t row, char decimalSeparator, TGridTable& table,
              std::vector<std::uint32_t>& ends, TLogSink& log) {
  std::span<char> line;
  while (row < table.Data.RowCount() && reader.Next(line)) {
    if (!StoreLine(line, decimalSeparator, row, table, ends)) {
      log.AddLogLine("   Error: Number of data columns doesnt match number of headers");
      return false;
    }
    ++row;
  }
  return row == table.Data.RowCount();
}

}  // namespace

bool IsNumericText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E';
  });
}

std::int32_t CountFileLines(const std::string& fileName) {
  std::string reason;
  const TFileHandle file = OpenFile(fileName, "rb", reason);
  std::int64_t lines = 0;
  std::int64_t bytes = 0;
  int error = 0;
  if (!file || !CountLines(file.get(), lines, bytes, error)) return 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(lines, std::numeric_limits<std::int32_t>::max()));
}

std::string AnalysisNameFromFileName(const std::string& fileName) {
  const char* separators = std::filesystem::path::preferred_separator == '\\' ? "/\\" : "/";
  const std::size_t folderEnd = fileName.find_last_of(separators);
  const std::string name = folderEnd == std::string::npos ? fileName : fileName.substr(folderEnd + 1);
  return name.substr(0, name.find('.'));
}

TImportResult ImportTableFile(const std::string& fileName, TGridTable& table, char decimalSeparator,
                              TLogSink& log, const TClock& clock) {
  log.AddLogLine("[1] Data import");
  const TTimePoint start = clock();
  table = TGridTable{};
  const auto fail = [&](const std::string& message) {
    table = TGridTable{};
    log.AddLogLine(message);
    return TImportResult{};
  };
  const auto cannotRead = [&](int error) {
    return fail("   Error: Cannot read file " + fileName + ": " + SystemErrorText(error != 0 ? error : EIO));
  };

  const auto tooLarge = [&] {
    return fail("   Error: File " + fileName + " is too large: tables of more than 4 GiB cannot be loaded");
  };
  // Cell offsets are 32-bit. Checked before the lines are counted, which for
  // a file that large would take long for nothing.
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(fileName, sizeError);
  if (!sizeError && size > TCellGrid::MaxTextBytes) return tooLarge();

  std::string reason;
  const TFileHandle file = OpenFile(fileName, "rb", reason);
  if (!file) return fail("   Error: Cannot read file " + fileName + ": " + reason);
  std::int64_t lines = 0;
  std::int64_t bytes = 0;
  int error = 0;
  if (!CountLines(file.get(), lines, bytes, error)) return cannotRead(error);
  if (static_cast<std::uint64_t>(bytes) > TCellGrid::MaxTextBytes) return tooLarge();
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) return cannotRead(errno);

  TLineReader reader(file.get());
  std::span<char> firstLineBytes;
  const bool hasFirstLine = reader.Next(firstLineBytes);
  if (reader.Error() != 0) return cannotRead(reader.Error());
  // A first line without cells gives no column to choose: as unusable as a
  // file of one line.
  const std::string_view firstLine = Trim(std::string_view(firstLineBytes.data(), firstLineBytes.size()));
  if (lines < 2 || !hasFirstLine || firstLine.empty()) return fail("   Inappropriate data format");

  const std::vector<std::string_view> firstCells = SplitAtTabs(firstLine);
  const auto cols = static_cast<std::int64_t>(firstCells.size());
  const bool firstLineIsData = std::any_of(firstCells.begin(), firstCells.end(), IsNumericText);
  const std::int64_t rows = lines - (firstLineIsData ? 0 : 1);

  // Every row is allocated before any is read, so the count of lines alone
  // decides the memory taken. A file whose lines are far too short for its
  // column count (a header followed by a million blank lines, say) would
  // claim more than any table of its size can hold, and can never be read
  // whole anyway: refuse it before allocating.
  if (rows > std::numeric_limits<std::int32_t>::max())
    return fail("   Error: Too many lines in file " + fileName);
  if (rows > (bytes + 1 + SpareCells) / cols) {
    return fail("   Error: Too many short lines for " + std::to_string(cols) + " column(s) in file " +
                fileName + "; the table was not loaded");
  }

  bool complete = false;
  try {
    table.Data.Assign(static_cast<std::size_t>(rows), static_cast<std::size_t>(cols));
    // The cells are the file's bytes less separators and trimmed blanks, so
    // their text never outgrows the file.
    table.Data.ReserveText(static_cast<std::size_t>(bytes));
    table.Headers = HeadersOf(firstCells, firstLineIsData);
    std::vector<std::uint32_t> ends;
    std::size_t row = 0;
    if (firstLineIsData) StoreLine(firstLineBytes, decimalSeparator, row++, table, ends);
    complete = ReadRows(reader, row, decimalSeparator, table, ends, log);
    if (reader.Error() != 0) return cannotRead(reader.Error());
  } catch (const std::bad_alloc&) {
    return fail("   Error: Not enough memory to load file " + fileName);
  } catch (const std::length_error&) {
    return tooLarge();
  }

  table.Rows = static_cast<std::int32_t>(rows);
  table.Cols = static_cast<std::int32_t>(cols);
  TImportResult result;
  result.Loaded = true;
  result.Complete = complete;
  result.AnalysisName = AnalysisNameFromFileName(fileName);
  // A table of one data row has no second row to judge by: its only row serves.
  result.DataColumns = DataColumnsOf(table, table.Rows > 1 ? 1 : 0);
  result.DataColumnCount =
      static_cast<int>(std::count(result.DataColumns.begin(), result.DataColumns.end(), true));
  result.AnnotationColumn = table.Cols > 1 ? 0 : -1;
  result.GenericNames = firstLineIsData;

  log.AddLogLine("   Table loaded in " + DurationText(start, clock()) + " with " +
                 std::to_string(table.Cols) + " column(s) and " + std::to_string(table.Rows) +
                 " row(s). Detected " + std::to_string(result.DataColumnCount) + " data column(s)");
  if (result.GenericNames) log.AddLogLine("   Generic column names were added");
  return result;
}

}  // namespace quillon
