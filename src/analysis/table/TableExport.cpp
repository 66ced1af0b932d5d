/*
 * Turns a table into tab-separated text, either as one string or in pieces for a file, and builds
 * the names of the files it goes to. Both ways share the same header and row builders, so their
 * text is identical. SaveGridTable commits only after every piece was written, while
 * AutoSaveGridTable either does the same or passes the written file to a commit set, then logs the
 * outcome.
 */
#include "table/TableExport.h"

#include <algorithm>
#include <new>

namespace quillon {

namespace {

// Text is handed to the file in pieces of about this size, so saving a large
// table never holds its whole text.
constexpr std::size_t SaveChunkBytes = std::size_t{1} << 20;

// A cell outside the grid reads as empty, so a row is still written with Cols fields when the
// table's counts exceed its grid.
std::string_view CellOf(const TGridTable& table, std::size_t row, std::size_t col) {
  if (row >= table.Data.RowCount() || col >= table.Data.ColCount()) return {};
  return table.Data[row][col];
}

void AppendHeaderLine(const TGridTable& table, std::string& out) {
  for (std::int32_t k = 0; k < table.Cols; ++k) {
    if (k > 0) out += '\t';
    // A column without a header still gets its tab, which keeps later names above their own
    // columns.
    if (static_cast<std::size_t>(k) < table.Headers.size()) out += table.Headers[static_cast<std::size_t>(k)];
  }
  out += "\r\n";
}

void AppendRowLine(const TGridTable& table, std::size_t row, TDecimalSymbol symbol, std::string& out) {
  // The symbol to replace is the opposite of the chosen one: with Comma, a numeric cell "1.5" is
  // written as "1,5", and with Dot the reverse.
  const char from = symbol == TDecimalSymbol::Dot ? ',' : '.';
  const char to = symbol == TDecimalSymbol::Dot ? '.' : ',';
  for (std::int32_t k = 0; k < table.Cols; ++k) {
    if (k > 0) out += '\t';
    const std::string_view cell = CellOf(table, row, static_cast<std::size_t>(k));
    // Marks where this cell starts in out, so that the replacement below cannot touch earlier
    // cells of the line.
    const std::size_t begin = out.size();
    out += cell;
    const auto column = static_cast<std::size_t>(k);
    const bool verbatim = column < table.VerbatimColumns.size() && table.VerbatimColumns[column];
    if (!verbatim && IsNumericListText(cell))
      std::replace(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(), from, to);
  }
  out += "\r\n";
}

// A negative count gives 0 here; cast directly, it would become a huge row count.
std::size_t RowCount(const TGridTable& table) {
  return table.Rows > 0 ? static_cast<std::size_t>(table.Rows) : 0;
}

}  // namespace

std::string SanitizeFileName(std::string text) {
  std::replace_if(
      text.begin(), text.end(),
      [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
        // control characters, turning UTF-8 letters into "_".
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f || std::string_view("/\\:*?><|").find(c) != std::string_view::npos;
      },
      '_');
  return text;
}

// Holds the whole text in memory, unlike WriteGridTable, and lets a lack of memory reach the
// caller as std::bad_alloc.
std::string GridTableText(const TGridTable& table, TDecimalSymbol symbol) {
  std::string text;
  AppendHeaderLine(table, text);
  for (std::size_t row = 0; row < RowCount(table); ++row) AppendRowLine(table, row, symbol, text);
  return text;
}

bool WriteGridTable(const TGridTable& table, TDecimalSymbol symbol, TAtomicFile& file) {
  try {
    std::string chunk;
    chunk.reserve(SaveChunkBytes);
    AppendHeaderLine(table, chunk);
    for (std::size_t row = 0; row < RowCount(table); ++row) {
      AppendRowLine(table, row, symbol, chunk);
      // Tested after a whole row, so a piece ends at a line end and may exceed the chunk size by
      // part of a row.
      if (chunk.size() >= SaveChunkBytes) {
        if (!file.Write(chunk)) return false;
        chunk.clear();
      }
    }
    return file.Write(chunk);
  } catch (const std::bad_alloc&) {
    // Running out of memory leaves the text incomplete, so the file is given up rather than left
    // for a commit.
    file.Abandon();
    return false;
  }
}

std::string SaveGridTable(const TGridTable& table, const std::string& fileName, TDecimalSymbol symbol,
                          const std::atomic<bool>* stop) {
  TAtomicFile file(fileName, stop);
  if (WriteGridTable(table, symbol, file)) file.Commit();
  return file.Error();
}

void AutoSaveGridTable(const TGridTable& table, const std::string& fileName, TDecimalSymbol symbol,
                       const std::string& what, TLogSink& log, std::vector<std::string>& savedFiles,
                       TCommitSet* into) {
  std::string failure;
  if (into != nullptr) {
    TAtomicFile file(fileName);
    WriteGridTable(table, symbol, file);
    failure = into->Add(std::move(file));
  } else {
    failure = SaveGridTable(table, fileName, symbol);
  }
  if (failure.empty()) {
    log.AddLogLine("   " + what + " was saved to: " + fileName);
    savedFiles.push_back(fileName);
  } else {
    log.AddLogLine("   Error: " + failure);
  }
}

std::string NoiseLevelTableFileName(const std::string& folder, const std::string& name) {
  return folder + name + " [Noise level table].txt";
}

std::string DecompositionsTableFileName(const std::string& folder, const std::string& name) {
  return folder + name + " [Decompositions table]" + ".txt";
}

std::string FilteredTableFileName(const std::string& folder, const std::string& name) {
  return folder + name + " [Filtered Data]" + ".txt";
}

std::string StabilityTableFileName(const std::string& folder, const std::string& name) {
  return folder + name + " [Stability table].txt";
}

bool HoldsControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

std::string FigureFileName(const std::string& folder, const std::string& name, const std::string& caption,
                           TFigureFormat format) {
  // Only the caption is sanitized: folder must keep its separators, and name is used as given.
  return folder + name + " (" + SanitizeFileName(caption) + ")." + std::string(FigureFormatExtension(format));
}

}  // namespace quillon
