/*
 * Digits are taken from printf's scientific form, laid out and rounded by hand as characters, then
 * joined with the caller's separator. List text takes the same path value by value, so its entries
 * round alike. The shortest round-trip text comes from std::to_chars instead and does no
 * fixed-place rounding.
 */
#include "core/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quillon {

std::string FormatFixed(long double value, int decimals, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";

  // 18 significant digits: d.ddddddddddddddddde+XX
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17Le", std::fabs(value));
  std::string digits;
  digits.reserve(18);
  // Keeping only digits drops whatever decimal symbol the C locale made snprintf write.
  for (const char* p = buffer; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);

  // Value = 0.digits * 10^(exponent + 1); lay the digits out on a fixed grid
  // with `decimals` places after the point, then round half away from zero.
  const int pointPos = exponent + 1;  // digits before the decimal point
  std::string fixed;                  // all digits, integer part then decimals
  int integerDigits = pointPos > 0 ? pointPos : 0;
  // Zeros between the point and the first digit: 0.00123 has exponent -3, so pointPos is -2 and
  // "00" goes before "123".
  if (pointPos <= 0) fixed.assign(static_cast<std::size_t>(-pointPos), '0');
  fixed += digits;
  const std::size_t wanted = static_cast<std::size_t>(integerDigits) + static_cast<std::size_t>(decimals);
  // One digit past the wanted ones must exist, since it decides the rounding.
  if (fixed.size() < wanted + 1) fixed.append(wanted + 1 - fixed.size(), '0');
  const bool roundUp = fixed[wanted] >= '5';
  fixed.resize(wanted);
  if (roundUp) {
    int i = static_cast<int>(wanted) - 1;
    for (; i >= 0; --i) {
      if (fixed[static_cast<std::size_t>(i)] == '9') {
        fixed[static_cast<std::size_t>(i)] = '0';
      } else {
        ++fixed[static_cast<std::size_t>(i)];
        break;
      }
    }
    // The carry ran off the front: 9.9996 with 3 decimals has kept digits "9999", which become
    // "0000" and then "10000". The integer part grows to two digits, giving "10.000".
    if (i < 0) {
      fixed.insert(fixed.begin(), '1');
      ++integerDigits;
    }
  }

  std::string integerPart = fixed.substr(0, static_cast<std::size_t>(integerDigits));
  const std::string decimalPart = fixed.substr(static_cast<std::size_t>(integerDigits));
  const auto nonZero = integerPart.find_first_not_of('0');
  integerPart = nonZero == std::string::npos ? "0" : integerPart.substr(nonZero);

  // Tested after rounding, so -0.0004 with 3 decimals gives "0.000" without a sign.
  const bool isZero = integerPart == "0" && decimalPart.find_first_not_of('0') == std::string::npos;
  std::string text = (value < 0 && !isZero) ? "-" : "";
  text += integerPart;
  if (decimals > 0) {
    text.push_back(decimalSeparator);
    text += decimalPart;
  }
  return text;
}

std::string FormatList3(const std::vector<float>& values, char decimalSeparator) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += "; ";
    text += Format3(values[i], decimalSeparator);
  }
  return text;
}

std::string ShortestText(double value) {
  std::array<char, 64> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  return {buffer.data(), end};
}

}  // namespace quillon
