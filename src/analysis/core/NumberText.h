#pragma once
// Number texts of result cells, log lines and labels. The decimal separator is
// the user's (from the system locale in the desktop program, from the
// environment or an option on the command line) and is always passed in: the
// library reads no locale.
#include <string>
#include <vector>

namespace quillon {

// value with at least one integer digit and exactly `decimals` decimals, the
// pattern "0.000" for decimals = 3. The value is first taken to 18 significant
// digits, then rounded half away from zero; a minus sign only when the rounded
// text is not zero. NaN and infinities give "NAN", "INF" and "-INF".
std::string FormatFixed(long double value, int decimals, char decimalSeparator);

inline std::string Format3(long double value, char sep) { return FormatFixed(value, 3, sep); }
inline std::string Format5(long double value, char sep) { return FormatFixed(value, 5, sep); }

// The shortest text that reads back as value, with a point ("2", "0.5",
// "1e-05"): for messages and machine-read outputs, not for result cells.
std::string ShortestText(double value);

// The values in "0.000" joined by "; " (no separator before the first or after the last).
std::string FormatList3(const std::vector<float>& values, char decimalSeparator);

}  // namespace quillon
