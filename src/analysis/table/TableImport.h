#pragma once
// Reading a tab-delimited text table into the imported table.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/AnalysisLog.h"
#include "core/AnalysisSettings.h"
#include "core/NumberParse.h"
#include "table/GridTable.h"
#include "table/TableSource.h"

namespace quillon {

// Line feeds of the file, plus one for a last line without one; 0 for a file
// that does not exist.
std::int32_t CountFileLines(const std::string& fileName);

// The file name without folder, up to its first ".".
std::string AnalysisNameFromFileName(const std::string& fileName);

// What the import page shows after an import.
struct TImportResult {
  bool Loaded = false;            // a table with at least one row was read
  bool Complete = false;          // every counted row was read; false after a cell count mismatch
  std::vector<bool> DataColumns;  // by the data column rule
  int DataColumnCount = 0;
  int AnnotationColumn = -1;  // the proposed annotation column, -1 for none
  std::string AnalysisName;
  bool GenericNames = false;  // the first line was read as data
  // The first line was read as data (by the test of any number) although its
  // cells in the data columns look like sample numbers: whole numbers above
  // rows that are not. Automatic reads such a line as names by itself.
  bool NamesLikely = false;
  // Automatic read a first line of whole numbers as names (see above, or
  // numbers with leading zeros such as 01005).
  bool NumberNames = false;
  // Why no table was loaded, or why it was read only in part ("line 7 has
  // 4 cell(s) where the table has 3 column(s)"); empty for a file of fewer
  // than two lines and after a complete import.
  std::string Problem;
  bool Stopped = false;  // the stop request ended the reading
};

// Reads fileName (plain or gzip-compressed text) into table and reports
// through log only. Cells keep the file's bytes, trimmed; decimalSeparator is
// the user's, for judging which cells are numbers. header says how the first
// line is read. The table starts afresh (also Nums, Headers and HeadersNum);
// after a failure it stays empty. limits bound the text and its lines and
// carry the stop request; a lack of memory is a failure with its message.
TImportResult ImportTableFile(const std::string& fileName, TGridTable& table, char decimalSeparator,
                              TLogSink& log, THeaderMode header = THeaderMode::Automatic,
                              const TClock& clock = std::chrono::system_clock::now,
                              const TReadLimits& limits = {});

// ImportTableFile for a table held in memory (pasted text, standard input),
// named sourceName in messages. The analysis name stays empty.
TImportResult ImportTableText(std::string_view text, const std::string& sourceName, TGridTable& table,
                              char decimalSeparator, TLogSink& log,
                              THeaderMode header = THeaderMode::Automatic,
                              const TClock& clock = std::chrono::system_clock::now,
                              const TReadLimits& limits = {});

// ImportTableFile for the rest of an open stream (standard input, a pipe),
// read once to its end, within limits, and named sourceName in messages. A
// stream that never ends stops at the limits, or at the stop request, which
// is seen also while a pipe sends nothing.
TImportResult ImportTableStream(std::FILE* stream, const std::string& sourceName, TGridTable& table,
                                char decimalSeparator, TLogSink& log, THeaderMode header,
                                const TReadLimits& limits,
                                const TClock& clock = std::chrono::system_clock::now);

}  // namespace quillon
