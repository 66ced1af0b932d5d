#pragma once
// Table cells are bytes as the file held them. Every place that shows one
// (the grids, the sample list, the chart, the clipboard) reads them as UTF-8
// when they are valid UTF-8, else as Windows-1252 (the usual 8-bit code page
// of such tables), and an edit is written back in the encoding the cell came in.
#include <QByteArray>
#include <QString>
#include <string_view>

namespace quillon {

bool IsValidUtf8(std::string_view bytes);
QString Windows1252ToString(std::string_view bytes);
// Characters Windows-1252 cannot hold become "?".
QByteArray StringToWindows1252(const QString& text);

QString CellToString(std::string_view bytes);
// The bytes of text in the encoding of the cell's old bytes.
QByteArray StringToCell(const QString& text, std::string_view oldBytes);

// A whole table text (cells between tabs and line ends): each cell decoded by
// its own bytes, as the grids show it.
QString TableTextToString(std::string_view text);

}  // namespace quillon
