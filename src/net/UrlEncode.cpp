/*
 * Percent-encodes a string byte by byte in one pass, with a fixed set of characters passing
 * through unchanged.
 */
#include "UrlEncode.h"

namespace quillon::net {

namespace {

bool KeptAsIs(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '@':
    case '_':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string UrlEncode(const std::string& bytes) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string out;
  // At worst each byte becomes three characters, so appending never reallocates.
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    // Where char is signed, byte 0xE9 would be negative and index outside Hex.
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) break;
    if (KeptAsIs(c)) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      // Byte 0xE9 splits into 14 and 9, giving %E9.
      out += Hex[c >> 4];
      out += Hex[c & 15];
    }
  }
  return out;
}

}  // namespace quillon::net
