#pragma once
// The text form of every result table (files and clipboard alike): a header
// line, tab-separated fields, CR LF after every line, and the decimal symbol
// of numeric cells converted to the user's choice. Bytes of other cells are
// written exactly as held.
#include <string>
#include <string_view>
#include <vector>

#include "core/AnalysisLog.h"
#include "table/GridTable.h"

namespace quillon {

enum class TDecimalSymbol : int { Dot = 0, Comma = 1 };

// Every character is a blank, comma, minus, point, digit, semicolon or "E".
bool IsNumericListText(std::string_view text);

// The text with each of / \ : * ? > < | replaced by "_".
std::string SanitizeFileName(std::string text);

std::string GridTableText(const TGridTable& table, TDecimalSymbol symbol);

// Writes the table text to fileName, replacing any file there. Returns an
// empty text on success, else the reason the file could not be written.
std::string SaveGridTable(const TGridTable& table, const std::string& fileName, TDecimalSymbol symbol);

// SaveGridTable for automatic saving: logs "   <what> was saved to: <file>"
// and adds the file to savedFiles, or logs the reason as an error line.
void AutoSaveGridTable(const TGridTable& table, const std::string& fileName, TDecimalSymbol symbol,
                       const std::string& what, TLogSink& log, std::vector<std::string>& savedFiles);

// Names of the files that automatic saving writes, folder with its trailing separator.
std::string NoiseLevelTableFileName(const std::string& folder, const std::string& name);
std::string DecompositionsTableFileName(const std::string& folder, const std::string& name);
std::string FilteredTableFileName(const std::string& folder, const std::string& name);
std::string FigureFileName(const std::string& folder, const std::string& name, const std::string& caption);

}  // namespace quillon
