/*
 * Decides for each cell, from its bytes alone, whether it is UTF-8 or Windows-1252, and converts
 * it to and from QString. The strict check in IsValidUtf8 drives both directions: CellToString
 * picks the decoder by it, and StringToCell the encoder. TableTextToString cuts a whole text at
 * tabs and line ends and sends the pieces through CellToString, so cells of both encodings can
 * stand side by side.
 */
#include "CellText.h"

namespace quillon {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80 .. 0x9F; 0 marks the five
// bytes it leaves undefined, which are shown as the C1 control of that value.
constexpr char16_t Cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    int extra = 0;
    char32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte must lie inside the view: a two-byte lead at the final index
    // gives i + 1 == size and fails here, before bytes[i + k] is read.
    if (i + extra >= bytes.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // E2 82 AC builds 0x2, then 0x82, then 0x20AC, the euro sign.
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

QString Windows1252ToString(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    const char16_t mapped = c >= 0x80 && c <= 0x9F ? Cp1252High[c - 0x80] : 0;
    text.append(QChar(mapped != 0 ? mapped : static_cast<char16_t>(c)));
  }
  return text;
}

QByteArray StringToWindows1252(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (const QChar ch : text) {
    const char16_t code = ch.unicode();
    char out = '?';
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
      out = static_cast<char>(code);
    } else {
      for (int k = 0; k < 32; ++k) {
        // A zero entry takes back the C1 control of its own value, so byte 0x81 survives decoding
        // and encoding; without this it would come back as a question mark.
        if (Cp1252High[k] == code || (Cp1252High[k] == 0 && code == 0x80 + k)) {
          out = static_cast<char>(0x80 + k);
          break;
        }
      }
    }
    bytes.append(out);
  }
  return bytes;
}

QString CellToString(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return Windows1252ToString(bytes);
}

// The old bytes alone choose: an empty or pure ASCII cell counts as UTF-8, whatever its neighbours
// hold.
QByteArray StringToCell(const QString& text, std::string_view oldBytes) {
  return IsValidUtf8(oldBytes) ? text.toUtf8() : StringToWindows1252(text);
}

QString TableTextToString(std::string_view text) {
  QString result;
  result.reserve(static_cast<qsizetype>(text.size()));
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t stop = text.find_first_of("\t\r\n", start);
    if (stop == std::string_view::npos) stop = text.size();
    result += CellToString(text.substr(start, stop - start));
    if (stop == text.size()) break;
    result += QChar(text[stop]);
    start = stop + 1;
  }
  return result;
}

}  // namespace quillon
