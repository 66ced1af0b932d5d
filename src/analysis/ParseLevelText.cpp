/*
 * Turns typed text into a finite double or throws std::invalid_argument, taking a point or a comma
 * as the decimal mark and ignoring blanks and tabs around the number.
 */
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "Filtration.h"

namespace quillon {

double ParseLevelText(const std::string& text, char decimalSeparator) {
  // Either symbol is read as the decimal separator, whatever the locale's is.
  std::string normal = text;
  for (char& c : normal) {
    if (decimalSeparator == '.' && c == ',') c = '.';
    if (decimalSeparator != '.' && c == '.') c = ',';
  }
  for (char& c : normal)
    if (c == decimalSeparator) c = '.';
  const auto first = normal.find_first_not_of(" \t");
  const auto last = normal.find_last_not_of(" \t");
  if (first == std::string::npos) throw std::invalid_argument("Not a number: " + text);
  std::size_t begin = first;
  // std::from_chars accepts no leading plus sign, so it is skipped here.
  if (normal[begin] == '+') ++begin;
  double value = 0.0;
  const char* end = normal.data() + last + 1;
  const auto [stop, error] = std::from_chars(normal.data() + begin, end, value);
  // Trailing text as in "1.5x", overflow as in "1e999" and a literal "inf" are all refused.
  if (error != std::errc() || stop != end || !std::isfinite(value))
    throw std::invalid_argument("Not a number: " + text);
  return value;
}

}  // namespace quillon
