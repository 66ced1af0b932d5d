#include "table/TableImport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <new>
#include <optional>

#include "core/FileIo.h"
#include "core/NumberParse.h"
#include "table/LinePack.h"
#include "table/LineReader.h"
#include "table/TableSource.h"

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

// A line with nothing but blanks and control bytes in it.
bool IsBlankLine(std::string_view line) { return Trim(line).empty(); }

// The cells of a stripped line, one per tab plus one, without the empty
// cells after its last non-empty one: tabs a spreadsheet pads lines with.
std::vector<std::string_view> SplitAtTabs(std::string_view line) {
  std::vector<std::string_view> cells;
  if (line.empty()) return cells;
  for (;;) {
    const std::size_t tab = line.find('\t');
    cells.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  while (!cells.empty() && Trim(cells.back()).empty()) cells.pop_back();
  return cells;
}

// The number of cells SplitAtTabs gives, without building them.
std::size_t CellCount(std::string_view line) {
  line = StripLineEnds(line);
  std::size_t count = 0;
  std::size_t cell = 0;
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\t') {
      ++cell;
      if (!Trim(line.substr(begin, i - begin)).empty()) count = cell;
      begin = i + 1;
    }
  }
  return count;
}

// Stores a data line as row `row` of the table. Returns the line's cell
// count: the table's when it was stored.
std::size_t StoreLine(std::string_view line, std::size_t row, TGridTable& table,
                      std::vector<std::uint32_t>& ends) {
  ends.resize(table.Data.ColCount());
  std::size_t cells = 0;
  table.Data.PackRow(row, line.size(), ends, [&](char* out) {
    cells = PackLine(line, out, ends);
    return cells == ends.size();
  });
  return cells;
}

// Counts lines as CountFileLines does and the file's bytes, within the
// check's limits; false on a read error, with its errno in error, and when
// the check gave up (its verdict says why).
bool CountLines(std::FILE* file, TSourceCheck& check, std::int64_t& lines, std::int64_t& bytes, int& error) {
  std::vector<char> block(CountBlockSize);
  lines = 0;
  bytes = 0;
  for (;;) {
    errno = 0;
    const std::size_t read = std::fread(block.data(), 1, block.size(), file);
    if (!check.Pass(std::string_view(block.data(), read))) return false;
    lines = check.LineFeeds;
    bytes = static_cast<std::int64_t>(check.Bytes);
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

// What tells a file's content changed: its size and when it was last written.
struct TFileState {
  std::int64_t Size = 0;
  std::int64_t ModifiedSeconds = 0;
  std::int64_t ModifiedNanoseconds = 0;
  bool operator==(const TFileState&) const = default;
};

std::optional<TFileState> FileState(std::FILE* file) {
  struct stat status {};
  if (::fstat(fileno(file), &status) != 0) return std::nullopt;
  return TFileState{status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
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

// The automatic header test: a cell that looks like a number makes the first
// line data. Empty cells say nothing either way (an unnamed row-name column).
bool LooksLikeData(const std::vector<std::string_view>& cells) {
  return std::any_of(cells.begin(), cells.end(),
                     [](std::string_view cell) { return !cell.empty() && IsNumericText(cell); });
}

// Logs a line whose cell count is not the table's; returns where and why.
std::string LogMismatch(TLogSink& log, std::int64_t line, std::size_t cells, std::size_t columns) {
  std::string problem = "line " + std::to_string(line) + " has " + std::to_string(cells) +
                        " cell(s) where the table has " + std::to_string(columns) + " column(s)";
  log.AddLogLine("   Error: Number of data columns doesnt match number of headers");
  log.AddLogLine("   L" + problem.substr(1));
  return problem;
}

// A failed import; message is its log line.
TImportResult FailedImport(const std::string& message) {
  TImportResult result;
  constexpr std::string_view Error = "   Error: ";
  if (message.starts_with(Error)) {
    result.Problem = message.substr(Error.size());
    result.Problem[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(result.Problem[0])));
  }
  return result;
}

struct TReadRows {
  bool Complete = false;
  bool Short = false;    // the lines ran out before the counted rows were filled
  std::size_t Rows = 0;  // rows filled, without blank lines at the end
  std::string Problem;   // where the reading stopped
};

// Fills the rows from `row` on with the reader's next lines, the first of
// them line number `line` of the file. A line whose cell count differs from
// the table's ends the reading: it and every later row keep their empty
// cells. Blank lines at the end of the file are no rows; one between rows is
// a row of empty cells, so that the row numbers stay those of the file.
TReadRows ReadRows(TLineReader& reader, std::size_t row, std::int64_t line, TGridTable& table,
                   std::vector<std::uint32_t>& ends, TLogSink& log) {
  TReadRows result;
  std::string_view bytes;
  std::size_t blanks = 0;
  for (; row + blanks < table.Data.RowCount() && reader.Next(bytes); ++line) {
    if (IsBlankLine(bytes)) {
      ++blanks;
      continue;
    }
    row += blanks;
    blanks = 0;
    const std::size_t cells = StoreLine(bytes, row, table, ends);
    if (cells != table.Data.ColCount()) {
      result.Problem = LogMismatch(log, line, cells, table.Data.ColCount());
      result.Rows = table.Data.RowCount();
      return result;
    }
    ++row;
  }
  result.Complete = true;
  result.Short = row + blanks < table.Data.RowCount();
  result.Rows = row;
  return result;
}

// Most of a column's cells (more than half) read as numbers.
bool MostlyNumbers(const TGridTable& table, std::size_t column, char decimalSeparator) {
  const std::size_t rows = table.Data.RowCount();
  std::size_t numbers = 0;
  std::size_t others = 0;
  for (std::size_t r = 0; r < rows && 2 * numbers <= rows && 2 * others < rows; ++r)
    ++(ParseDataCell(table.Data[r][column], decimalSeparator) ? numbers : others);
  return 2 * numbers > rows;
}

// A column left out by the data column rule for the one cell it reads,
// although most of its cells are numbers, is named in the log: one "NA" or
// "7.5e0" must not drop a sample without a word.
void NoteNearDataColumns(const TGridTable& table, const std::vector<bool>& dataColumns, std::size_t sample,
                         char decimalSeparator, TLogSink& log) {
  for (std::size_t k = table.Cols > 1 ? 1 : 0; k < dataColumns.size(); ++k) {
    if (dataColumns[k] || !MostlyNumbers(table, k, decimalSeparator)) continue;
    log.AddLogLine("   Note: Column \"" + table.Headers[k] +
                   "\" was not taken as a data column for its cell \"" + std::string(table.Data[sample][k]) +
                   "\" in row " + std::to_string(sample + 1) + ", although most of its cells are numbers");
  }
}

// Sample names made of digits (patient numbers) make a header line look like
// data. Its tells, in the data columns: whole numbers above values that are
// not, or whole numbers written with leading zeros ("01005"), which no
// program writes as a value.
enum class TNumberNames { No, LeadingZeros, AboveFractions };

bool HasLeadingZero(std::string_view cell) {
  if (!cell.empty() && (cell[0] == '+' || cell[0] == '-')) cell.remove_prefix(1);
  return cell.size() > 1 && cell[0] == '0';
}

TNumberNames FirstLineNumberNames(const TGridTable& table, const std::vector<bool>& dataColumns) {
  bool any = false;
  bool leadingZeros = false;
  for (std::size_t k = 0; k < dataColumns.size(); ++k) {
    if (!dataColumns[k]) continue;
    if (!IsWholeNumberText(table.Data[0][k])) return TNumberNames::No;
    leadingZeros = leadingZeros || HasLeadingZero(table.Data[0][k]);
    any = true;
  }
  if (!any) return TNumberNames::No;
  for (std::size_t r = 1; r < table.Data.RowCount(); ++r) {
    for (std::size_t k = 0; k < dataColumns.size(); ++k) {
      const std::string_view cell = table.Data[r][k];
      if (dataColumns[k] && !cell.empty() && !IsWholeNumberText(cell)) return TNumberNames::AboveFractions;
    }
  }
  return leadingZeros ? TNumberNames::LeadingZeros : TNumberNames::No;
}

const char* NumberNamesReason(TNumberNames why) {
  return why == TNumberNames::LeadingZeros ? " with leading zeros" : " and the rows below are not";
}

// Why the automatic header choice read a line of numbers as names.
std::string NumberNamesNote(TNumberNames why) {
  return std::string(
             "   Note: The first line was read as column names: its cells in the data columns are "
             "whole numbers") +
         NumberNamesReason(why) +
         ", so they are taken for sample numbers; to read it as data, choose that the first line holds no "
         "column names";
}

// A limit in its largest unit, rounded: "4 GiB", "256 MiB".
std::string LimitText(std::uint64_t bytes) {
  static const char* const Units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
  std::size_t unit = 0;
  double value = static_cast<double>(bytes);
  while (value >= 1024 && unit + 1 < std::size(Units)) {
    value /= 1024;
    ++unit;
  }
  return std::to_string(std::llround(value)) + " " + Units[unit];
}

// The log line for a source a limit or a stop ended; source names it
// ("File NAME", "standard input").
std::string GaveUpLine(TSourceVerdict verdict, bool packed, const std::string& source,
                       const TReadLimits& limits) {
  const std::string largest = LimitText(limits.MaxBytes);
  switch (verdict) {
    case TSourceVerdict::TooLarge:
      return "   Error: " + source + " is too large: it " + (packed ? "unpacks to" : "holds") +
             " more than " + largest + ", and tables of more than " + largest + " cannot be loaded";
    case TSourceVerdict::LongLine:
      return "   Error: " + source + " has a line longer than " + LimitText(limits.MaxLineBytes) +
             ": it is not a text table";
    case TSourceVerdict::Stopped:
      return "   The reading of " + source + " was stopped";
    case TSourceVerdict::Fine:
      break;
  }
  return {};
}

// "4.5 GiB", rounded down to a tenth, with a point whatever the locale.
std::string SizeText(std::uint64_t bytes) {
  const std::uint64_t tenths = bytes / ((std::uint64_t{1} << 30) / 10);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GiB";
}

// Two bytes of UTF-16 text: a byte-order mark, or an ASCII character with a
// zero byte beside it.
bool LooksLikeUtf16(std::string_view start) {
  if (start.size() < 2) return false;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(start[i]); };
  if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF)) return true;
  return (byte(0) == 0 && byte(1) != 0 && byte(1) < 0x80) || (byte(0) != 0 && byte(0) < 0x80 && byte(1) == 0);
}

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// A failed import; message is its log line.
TImportResult FailImport(TLogSink& log, TGridTable& table, const std::string& message) {
  table = TGridTable{};
  log.AddLogLine(message);
  return FailedImport(message);
}

// A source that a limit or a stop ended.
TImportResult GiveUp(TLogSink& log, TGridTable& table, TSourceVerdict verdict, bool packed,
                     const std::string& source, const TReadLimits& limits) {
  TImportResult result = FailImport(log, table, GaveUpLine(verdict, packed, source, limits));
  result.Stopped = verdict == TSourceVerdict::Stopped;
  return result;
}

// The import from an open source; fileName names it in messages and gives
// the analysis name when nameFromFile, and source names it in the messages
// about its size ("File NAME", "standard input").
TImportResult ImportOpenTable(std::FILE* file, const std::string& fileName, bool nameFromFile,
                              const std::string& source, char decimalSeparator, THeaderMode header,
                              const TReadLimits& limits, TLogSink& log, TTimePoint start, const TClock& clock,
                              TGridTable& table, TNumberNames numberNames = TNumberNames::No) {
  const auto fail = [&](const std::string& message) { return FailImport(log, table, message); };
  const auto cannotRead = [&](int error) {
    return fail("   Error: Cannot read file " + fileName + ": " + SystemErrorText(error != 0 ? error : EIO));
  };
  const auto stopped = [&] { return GiveUp(log, table, TSourceVerdict::Stopped, false, source, limits); };
  std::int64_t lines = 0;
  std::int64_t bytes = 0;
  int error = 0;
  TSourceCheck check(limits);
  if (!CountLines(file, check, lines, bytes, error)) {
    if (check.Verdict != TSourceVerdict::Fine)
      return GiveUp(log, table, check.Verdict, false, source, limits);
    return cannotRead(error);
  }
  // A file that changes between the line count and the reading of its
  // cells (cut short, still being written, rewritten) would give a table of
  // other rows than those counted, or fewer of them without a word.
  const std::optional<TFileState> counted = FileState(file);
  const auto changed = [&] {
    return fail("   Error: " + source + " changed while being read; the table was not loaded");
  };
  if (!counted) return cannotRead(errno);
  if (counted->Size != bytes) return changed();
  if (limits.BetweenPasses) limits.BetweenPasses();
  if (std::fseek(file, 0, SEEK_SET) != 0) return cannotRead(errno);

  TLineReader reader(file);
  reader.SetStop(limits.Stop);
  reader.SetProgress(limits.Progress);
  std::string_view firstLineView;
  const bool hasFirstLine = reader.Next(firstLineView);
  if (reader.Stopped()) return stopped();
  if (reader.Error() != 0) return cannotRead(reader.Error());
  if (LooksLikeUtf16(firstLineView))
    return fail("   Error: File " + fileName + " is not UTF-8 or a single-byte text (looks like UTF-16)");
  if (firstLineView.starts_with(Utf8ByteOrderMark)) firstLineView.remove_prefix(Utf8ByteOrderMark.size());
  // Kept apart from the reader, whose next line may take its bytes' place.
  std::string firstLine(StripLineEnds(firstLineView));
  // A first line without cells gives no column to choose: as unusable as a
  // file of one line.
  std::vector<std::string_view> firstCells = SplitAtTabs(firstLine);
  if (lines < 2 || !hasFirstLine || firstCells.empty()) return fail("   Inappropriate data format");

  const bool firstLineIsData =
      header == THeaderMode::Data || (header != THeaderMode::Names && LooksLikeData(firstCells));
  std::int64_t rows = lines - (firstLineIsData ? 0 : 1);
  std::vector<std::string> headers = HeadersOf(firstCells, firstLineIsData);

  // Read ahead to the first line with cells. A header line one cell short
  // of it names every column but the first: the row names that R and pandas
  // write without a name.
  std::string_view nextLine;
  std::int64_t nextLineNumber = 2;
  bool hasNextLine = false;
  while ((hasNextLine = reader.Next(nextLine)) && IsBlankLine(nextLine)) ++nextLineNumber;
  if (reader.Stopped()) return stopped();
  if (reader.Error() != 0) return cannotRead(reader.Error());
  if (!firstLineIsData && hasNextLine && CellCount(nextLine) == headers.size() + 1)
    headers.insert(headers.begin(), std::string());
  const auto cols = static_cast<std::int64_t>(headers.size());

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

  TReadRows read;
  try {
    // No row's cells outgrow its line.
    table.Data.Assign(static_cast<std::size_t>(rows), static_cast<std::size_t>(cols),
                      static_cast<std::size_t>(check.LongestLine()));
    // The cells are the file's bytes less separators and trimmed blanks, so
    // their text never outgrows the file.
    table.Data.ReserveText(static_cast<std::size_t>(bytes));
    table.Headers = std::move(headers);
    std::vector<std::uint32_t> ends;
    std::size_t row = 0;
    read.Complete = true;
    if (firstLineIsData) {
      const std::size_t cells = StoreLine(firstLine, row++, table, ends);
      read.Complete = cells == static_cast<std::size_t>(cols);
    }
    if (hasNextLine && read.Complete) {
      row += static_cast<std::size_t>(nextLineNumber - 2);  // blank lines between the first and this one
      const std::size_t cells = StoreLine(nextLine, row, table, ends);
      if (cells != static_cast<std::size_t>(cols)) {
        read.Problem = LogMismatch(log, nextLineNumber, cells, static_cast<std::size_t>(cols));
        read.Complete = false;
      } else {
        read = ReadRows(reader, row + 1, nextLineNumber + 1, table, ends, log);
      }
    } else if (read.Complete) {
      read.Rows = row;
    }
    if (!read.Complete) read.Rows = static_cast<std::size_t>(rows);
    if (reader.Stopped()) return stopped();
    if (reader.Error() != 0) return cannotRead(reader.Error());
    const std::optional<TFileState> after = FileState(file);
    if (!after) return cannotRead(errno);
    if (read.Short || *after != *counted) return changed();
  } catch (const std::bad_alloc&) {
    return fail("   Error: Not enough memory to load file " + fileName);
  } catch (const std::length_error&) {
    return fail("   Error: File " + fileName + " is too large: tables of more than 4 GiB cannot be loaded");
  }
  // Blank lines at the end of the file are no rows; nothing else is left.
  if (read.Rows == 0) return fail("   Inappropriate data format");
  table.Data.TruncateRows(read.Rows);

  table.Rows = static_cast<std::int32_t>(read.Rows);
  table.Cols = static_cast<std::int32_t>(cols);
  TImportResult result;
  result.Loaded = true;
  result.Complete = read.Complete;
  result.Problem = read.Problem;
  if (nameFromFile) result.AnalysisName = AnalysisNameFromFileName(fileName);
  // A table of one data row has no second row to judge by: its only row serves.
  const std::size_t sample = table.Rows > 1 ? 1 : 0;
  result.DataColumns = DataColumnsOf(table, sample);
  result.DataColumnCount =
      static_cast<int>(std::count(result.DataColumns.begin(), result.DataColumns.end(), true));
  result.AnnotationColumn = table.Cols > 1 ? 0 : -1;
  result.GenericNames = firstLineIsData;
  result.NumberNames = numberNames != TNumberNames::No;
  TNumberNames likelyNames = TNumberNames::No;
  if (firstLineIsData && header != THeaderMode::Data && result.Complete) {
    const TNumberNames names = FirstLineNumberNames(table, result.DataColumns);
    if (names != TNumberNames::No && header == THeaderMode::Automatic) {
      // Read again, the first line as names; the reading logged nothing yet.
      if (std::fseek(file, 0, SEEK_SET) != 0) return cannotRead(errno);
      table = TGridTable{};
      return ImportOpenTable(file, fileName, nameFromFile, source, decimalSeparator, THeaderMode::Names,
                             limits, log, start, clock, table, names);
    }
    result.NamesLikely = names != TNumberNames::No;
    likelyNames = names;
  }

  log.AddLogLine("   Table loaded in " + DurationText(start, clock()) + " with " +
                 std::to_string(table.Cols) + " column(s) and " + std::to_string(table.Rows) +
                 " row(s). Detected " + std::to_string(result.DataColumnCount) + " data column(s)");
  if (result.GenericNames) log.AddLogLine("   Generic column names were added");
  if (numberNames != TNumberNames::No) log.AddLogLine(NumberNamesNote(numberNames));
  if (result.Complete) {
    NoteNearDataColumns(table, result.DataColumns, sample, decimalSeparator, log);
    if (result.NamesLikely)
      log.AddLogLine(
          std::string("   Note: The first line was read as data, but its cells in the data columns "
                      "are whole numbers") +
          NumberNamesReason(likelyNames) +
          ": if they are column names (sample numbers), choose that the first line holds column "
          "names");
  }
  return result;
}

}  // namespace

std::int32_t CountFileLines(const std::string& fileName) {
  std::string reason;
  const TFileHandle file = OpenFile(fileName, "rb", reason);
  std::int64_t lines = 0;
  std::int64_t bytes = 0;
  int error = 0;
  TReadLimits unlimited;
  unlimited.MaxBytes = std::numeric_limits<std::uint64_t>::max();
  TSourceCheck check(unlimited, false);
  if (!file || !CountLines(file.get(), check, lines, bytes, error)) return 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(lines, std::numeric_limits<std::int32_t>::max()));
}

std::string AnalysisNameFromFileName(const std::string& fileName) {
  const char* separators = std::filesystem::path::preferred_separator == '\\' ? "/\\" : "/";
  const std::size_t folderEnd = fileName.find_last_of(separators);
  const std::string name = folderEnd == std::string::npos ? fileName : fileName.substr(folderEnd + 1);
  return name.substr(0, name.find('.'));
}

namespace {

// Runs an import, a lack of memory anywhere in it a clear failure.
template <typename TImport>
TImportResult Guarded(TLogSink& log, TGridTable& table, const std::string& source, TImport&& import) {
  try {
    return import();
  } catch (const std::bad_alloc&) {
    return FailImport(log, table, "   Error: Not enough memory to read " + source);
  }
}

// The import of a source that hold() puts in a temporary file (pasted
// text, a stream), named sourceName in messages.
template <typename THold>
TImportResult ImportHeldText(THold&& hold, const std::string& sourceName, TGridTable& table,
                             char decimalSeparator, TLogSink& log, THeaderMode header,
                             const TReadLimits& limits, const TClock& clock) {
  log.AddLogLine("[1] Data import");
  const TTimePoint start = clock();
  table = TGridTable{};
  return Guarded(log, table, sourceName, [&] {
    TTableSource source = hold();
    if (source.Verdict != TSourceVerdict::Fine)
      return GiveUp(log, table, source.Verdict, source.Packed, sourceName, limits);
    if (!source.File)
      return FailImport(log, table, "   Error: Cannot read " + sourceName + ": " + source.Reason);
    return ImportOpenTable(source.File.get(), sourceName, false, sourceName, decimalSeparator, header, limits,
                           log, start, clock, table);
  });
}

}  // namespace

TImportResult ImportTableFile(const std::string& fileName, TGridTable& table, char decimalSeparator,
                              TLogSink& log, THeaderMode header, const TClock& clock,
                              const TReadLimits& limits) {
  log.AddLogLine("[1] Data import");
  const TTimePoint start = clock();
  table = TGridTable{};
  const auto fail = [&](const std::string& message) { return FailImport(log, table, message); };
  namespace fs = std::filesystem;
  std::error_code statusError;
  const fs::file_status status = fs::status(fileName, statusError);
  // A pipe or a device cannot be read twice, as the line count needs.
  if (!statusError && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status))
    return fail("   Error: " + fileName + " is not a regular file");
  // Checked before the lines are counted, which for a file that large would
  // take long for nothing.
  std::error_code sizeError;
  const std::uintmax_t size = fs::file_size(fileName, sizeError);
  const std::string largest = LimitText(limits.MaxBytes);
  if (!sizeError && size > limits.MaxBytes)
    return fail("   Error: File " + fileName + " is too large (" + SizeText(size) +
                "): tables of more than " + largest + " cannot be loaded");

  const std::string source = "File " + fileName;
  return Guarded(log, table, source, [&] {
    TTableSource opened = OpenTableSource(fileName, limits);
    if (opened.Verdict != TSourceVerdict::Fine)
      return GiveUp(log, table, opened.Verdict, opened.Packed, source, limits);
    if (!opened.File) return fail("   Error: Cannot read file " + fileName + ": " + opened.Reason);
    return ImportOpenTable(opened.File.get(), fileName, true, source, decimalSeparator, header, limits, log,
                           start, clock, table);
  });
}

TImportResult ImportTableText(std::string_view text, const std::string& sourceName, TGridTable& table,
                              char decimalSeparator, TLogSink& log, THeaderMode header, const TClock& clock,
                              const TReadLimits& limits) {
  return ImportHeldText([&] { return TableSourceFromText(text, limits); }, sourceName, table,
                        decimalSeparator, log, header, limits, clock);
}

TImportResult ImportTableStream(std::FILE* stream, const std::string& sourceName, TGridTable& table,
                                char decimalSeparator, TLogSink& log, THeaderMode header,
                                const TReadLimits& limits, const TClock& clock) {
  return ImportHeldText([&] { return TableSourceFromStream(stream, limits); }, sourceName, table,
                        decimalSeparator, log, header, limits, clock);
}

}  // namespace quillon
