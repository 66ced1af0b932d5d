/*
 * Trims and splits text byte by byte; the casts to unsigned char keep UTF-8 bytes from 0x80 up
 * from counting as white space where char is signed.
 */
#include "TextLines.h"

namespace quillon::net {

std::string TrimWhite(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Pushed even when empty, so "a\r\n" gives "a" and "", and an empty text gives one empty line.
  lines.push_back(line);
  return lines;
}

}  // namespace quillon::net
