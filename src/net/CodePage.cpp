/*
 * Converts between Windows-1252 and UTF-8 and repairs malformed UTF-8. Text that should be UTF-8
 * is walked by one strict decoder, which hands over either a whole character or a single bad byte.
 * The callers differ in what they write for a bad byte: '?' in the code page, U+FFFD in UTF-8. The
 * functions keep no state and do not fail on malformed input.
 */
#include "CodePage.h"

namespace quillon::net {

namespace {

// Code points of the bytes 0x80 to 0x9F; zero where the code page has none.
constexpr char32_t HighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Outside 0x80 to 0x9F a byte equals its code point, so only that block needs the table. The code
// points U+0080 to U+009F themselves find no entry and become '?'.
char ToByte(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (int i = 0; i < 32; ++i)
    if (HighControls[i] != 0 && HighControls[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

// The length of the well-formed UTF-8 sequence at text[at] and its code
// point, or 0 when the bytes there do not form one.
int DecodeOne(std::string_view text, std::size_t at, char32_t& code) {
  // A lead byte from 0x80 to 0xC1 is a continuation byte or could only start an overlong form;
  // above 0xF4 the code would pass U+10FFFF. Each continuation byte then adds six bits: E2 82 AC
  // gives 0x2, 0x82, 0x20AC. When 0 is returned, code may hold a partial value.
  const auto lead = static_cast<unsigned char>(text[at]);
  int length;
  char32_t min;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Refuses what the lead byte alone cannot rule out: overlong forms (E0 80 80 gives 0, below
  // 0x800) and surrogates (ED A0 80 gives 0xD800).
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Does not check code, so the caller must pass a valid code point. For example 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

constexpr char32_t Replacement = 0xFFFD;

// Calls take(code, sequence) for each character of utf8 in turn; a byte
// that starts no well-formed sequence comes alone, with a null code.
template <typename TTake>
void ForEachCharacter(std::string_view utf8, TTake&& take) {
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t code = 0;
    const int length = DecodeOne(utf8, at, code);
    take(length == 0 ? nullptr : &code, utf8.substr(at, length == 0 ? 1 : length));
    // A bad byte moves on by one, so decoding picks up again at the next byte: E2 82 41 gives two
    // bad bytes and then 'A'.
    at += length == 0 ? 1 : length;
  }
}

}  // namespace

std::string CodePage1252ToUtf8(std::string_view bytes) {
  std::string out;
  // An estimate only, since one byte can grow to three.
  out.reserve(bytes.size() + bytes.size() / 2);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    char32_t code = c;
    if (c >= 0x80 && c < 0xA0) code = HighControls[c - 0x80] ? HighControls[c - 0x80] : Replacement;
    AppendUtf8(out, code);
  }
  return out;
}

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  ForEachCharacter(bytes, [&](const char32_t* code, std::string_view sequence) {
    if (code)
      out.append(sequence);
    else
      AppendUtf8(out, Replacement);
  });
  return out;
}

std::string Utf8ToCodePage1252(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  ForEachCharacter(utf8, [&](const char32_t* code, std::string_view) { out += code ? ToByte(*code) : '?'; });
  return out;
}

}  // namespace quillon::net
