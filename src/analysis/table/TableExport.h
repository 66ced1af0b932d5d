#pragma once
// The text form of every result table (files and clipboard alike): a header
// line, tab-separated fields, CR LF after every line, and the decimal symbol
// of numeric cells converted to the user's choice. Bytes of other cells are
// written exactly as held.
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "core/AnalysisLog.h"
#include "core/AtomicFile.h"
#include "core/FigureFormat.h"
#include "core/NumberParse.h"
#include "table/GridTable.h"

namespace quillon {

enum class TDecimalSymbol : int { Dot = 0, Comma = 1 };

// The text with each of / \ : * ? > < | and the control characters replaced
// by "_".
std::string SanitizeFileName(std::string text);

std::string GridTableText(const TGridTable& table, TDecimalSymbol symbol);

// Hands the table text to file in pieces; false once the file has failed.
// The caller commits, so several files can be put in place together.
bool WriteGridTable(const TGridTable& table, TDecimalSymbol symbol, TAtomicFile& file);

// Writes the table text to fileName whole or not at all (an earlier file of
// that name stays on any failure or stop). Returns an empty text on success,
// else the reason the file could not be written.
std::string SaveGridTable(const TGridTable& table, const std::string& fileName, TDecimalSymbol symbol,
                          const std::atomic<bool>* stop = nullptr);

// SaveGridTable for automatic saving: logs "   <what> was saved to: <file>"
// and adds the file to savedFiles, or logs the reason as an error line. With
// into, the file is written whole but waits in that set for its name.
void AutoSaveGridTable(const TGridTable& table, const std::string& fileName, TDecimalSymbol symbol,
                       const std::string& what, TLogSink& log, std::vector<std::string>& savedFiles,
                       TCommitSet* into = nullptr);

// Whether text holds a control character (a line break, a tab, DEL ...): an
// analysis name with one would give result file names that scripts and
// listings take apart.
bool HoldsControlCharacter(std::string_view text);

// Names of the files that automatic saving writes, folder with its trailing separator.
std::string NoiseLevelTableFileName(const std::string& folder, const std::string& name);
std::string DecompositionsTableFileName(const std::string& folder, const std::string& name);
std::string FilteredTableFileName(const std::string& folder, const std::string& name);
std::string StabilityTableFileName(const std::string& folder, const std::string& name);
// folder + name + " (" + caption + ")." + the format's extension; a caption's
// characters that no file name takes are replaced.
std::string FigureFileName(const std::string& folder, const std::string& name, const std::string& caption,
                           TFigureFormat format);

}  // namespace quillon
