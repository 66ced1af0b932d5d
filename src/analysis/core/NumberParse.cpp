/*
 * Recognises numbers written as text and converts them with std::from_chars, so the C locale plays
 * no part. ParseDataCell brings both decimal symbols to one and hands the text to
 * ParseTableNumber, which checks the form itself before converting. The Is... functions judge a
 * text without converting it. ParseLevelText stands apart: it gives a double, trims blanks and
 * tabs, and throws where the cell parsers return nullopt.
 */
#include "core/NumberParse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quillon {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<float> ParseTableNumber(std::string_view text, char decimalSeparator) {
  // Checked here rather than left to from_chars, which also takes "inf",
  // "nan" and other forms a table cell must not pass with.
  std::string canonical;  // the same number with '.' and no leading '+'
  canonical.reserve(text.size());
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') canonical.push_back('-');
    ++i;
  }
  // firstSignificant is the index of the first non-zero digit among all digits, the separator not
  // counted; it stays -1 for a zero.
  int digits = 0, integerDigits = 0, firstSignificant = -1;
  bool separatorSeen = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      if (firstSignificant < 0 && c != '0') firstSignificant = digits;
      ++digits;
      if (!separatorSeen) ++integerDigits;
      canonical.push_back(c);
    } else if (c == decimalSeparator && !separatorSeen) {
      separatorSeen = true;
      canonical.push_back('.');
    } else {
      // A second separator also ends the loop; the check for leftover text below then rejects
      // "1.2.3".
      break;
    }
  }
  // ".5" and "5." pass, a lone sign or separator does not.
  if (digits == 0) return std::nullopt;
  long long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    canonical.push_back('e');
    ++i;
    const std::size_t exponentStart = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t digitsStart = i;
    while (i < n && IsDigit(text[i])) ++i;
    if (i == digitsStart) return std::nullopt;
    const std::string_view exponentText = text.substr(exponentStart, i - exponentStart);
    canonical.append(exponentText);
    // The sign is kept out because from_chars takes no '+' before an integer.
    const std::string_view exponentDigits = text.substr(digitsStart, i - digitsStart);
    const bool negative = text[exponentStart] == '-';
    // Saturated far beyond any float's range but far from the long long
    // limits, so the magnitude sum below cannot overflow: only the
    // exponent's direction matters once it is this large.
    constexpr long long saturated = 1LL << 40;
    if (std::from_chars(exponentDigits.data(), exponentDigits.data() + exponentDigits.size(), exponent).ec !=
            std::errc() ||
        exponent > saturated)
      exponent = saturated;
    if (negative) exponent = -exponent;
  }
  if (i != n) return std::nullopt;

  float value = 0.0f;
  const auto [end, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
  if (ec == std::errc() && end == canonical.data() + canonical.size()) return value;
  if (ec != std::errc::result_out_of_range || firstSignificant < 0) return std::nullopt;
  // Out of range: too large is not a usable value, too small rounds to zero.
  // The decimal exponent of the leading significant digit tells which.
  const long long magnitude = static_cast<long long>(integerDigits) - 1 - firstSignificant + exponent;
  if (magnitude >= 0) return std::nullopt;
  return canonical.front() == '-' ? -0.0f : 0.0f;
}

// Only the digits before the exponent count: "0e5" is false, while "1e-60" is true although
// ParseTableNumber rounds it to zero. This tells a written zero from a rounded one.
bool HasNonZeroDigit(std::string_view numberText) {
  for (const char c : numberText) {
    if (c == 'e' || c == 'E') return false;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

// With '.' as separator "1,5" reads as 1.5 and "1,234" as 1.234, not as thousands. "1,234.5" ends
// up with two separators and gives nullopt.
std::optional<float> ParseDataCell(std::string_view text, char decimalSeparator) {
  const char foreign = decimalSeparator == '.' ? ',' : '.';
  if (text.find(foreign) == std::string_view::npos) return ParseTableNumber(text, decimalSeparator);
  std::string normal(text);
  for (char& c : normal)
    if (c == foreign) c = decimalSeparator;
  return ParseTableNumber(normal, decimalSeparator);
}

namespace {

bool OnlyCharactersOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

}  // namespace

// Looks at the characters alone, not their order, so "--" and an empty text pass too.
bool IsNumericText(std::string_view text) { return OnlyCharactersOf(text, ",-+.0123456789Ee"); }

bool IsNumericListText(std::string_view text) { return OnlyCharactersOf(text, " ,-.0123456789;E"); }

bool IsMissingText(std::string_view text) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::string folded;
  // Four characters are enough to tell a longer text from "nan", so a long cell is not copied
  // whole.
  for (const char c : text.substr(0, 4)) folded.push_back(lower(c));
  return text.empty() || (text.size() <= 3 && (folded == "na" || folded == "nan"));
}

bool IsWholeNumberText(std::string_view text) {
  // A sign alone leaves nothing behind and is then refused.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// "1,234,567" gives true with groups = 2. The first mark must repeat, so "1,234.567" is false, as
// are "1234" without a mark and "0,123" with its leading zero. After false, groups may hold a
// partial count.
bool IsGroupedThousandsText(std::string_view text, int& groups) {
  groups = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  std::size_t lead = 0;
  while (lead < text.size() && IsDigit(text[lead])) ++lead;
  if (lead < 1 || lead > 3 || text[0] == '0') return false;
  text.remove_prefix(lead);
  if (text.empty() || (text[0] != ',' && text[0] != '.')) return false;
  const char separator = text[0];
  while (!text.empty()) {
    if (text.size() < 4 || text[0] != separator || !IsDigit(text[1]) || !IsDigit(text[2]) ||
        !IsDigit(text[3]))
      return false;
    text.remove_prefix(4);
    ++groups;
  }
  return true;
}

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
  // from_chars takes a leading '-' but no '+'.
  if (normal[begin] == '+') ++begin;
  double value = 0.0;
  const char* end = normal.data() + last + 1;
  const auto [stop, error] = std::from_chars(normal.data() + begin, end, value);
  // Comparing stop with end refuses trailing text such as "1.5x"; the finite check refuses "inf"
  // and "nan", which from_chars accepts.
  if (error != std::errc() || stop != end || !std::isfinite(value))
    throw std::invalid_argument("Not a number: " + text);
  return value;
}

}  // namespace quillon
