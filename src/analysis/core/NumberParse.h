#pragma once
// Reading numbers typed by the user or held in table cells. Cells were
// normalised to the user's decimal separator on import, so only that separator
// is accepted there; a typed level may carry either symbol.
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// The value of a cell written as an optional sign, digits with at most one
// decimalSeparator (at least one digit), and an optional exponent (e or E,
// optional sign, digits). Anything else is not a number: the empty text,
// blanks, "NA", "nan", "inf", hexadecimal. A magnitude beyond the largest
// single float is not a number either, however large its exponent; one below
// the smallest becomes the nearest single float (a subnormal or a signed
// zero), however small its exponent. Locale independent.
std::optional<float> ParseTableNumber(std::string_view text, char decimalSeparator);

// A number text with a non-zero digit before its exponent: one that
// ParseTableNumber read as zero only because it lies below the smallest
// single float.
bool HasNonZeroDigit(std::string_view numberText);

// A cell of a data column as the file holds it: ParseTableNumber with either
// a point or a comma read as the decimal separator, as the import used to
// normalise them. "1,234.5" has two separators and is no number.
std::optional<float> ParseDataCell(std::string_view text, char decimalSeparator);

// Every character is a comma, minus, plus, point, digit, "e" or "E": what a
// number cell may hold (the import's test of a data column and of a first
// line of data). The empty text passes.
bool IsNumericText(std::string_view text);

// Every character is a blank, comma, minus, point, digit, semicolon or "E":
// a result cell of numbers or number lists, whose decimal symbol the export
// converts. The empty text passes.
bool IsNumericListText(std::string_view text);

// A missing value in a data column: the empty text, "NA" or "NaN" in any case.
bool IsMissingText(std::string_view text);

// An optional sign and digits only ("01005", "+7").
bool IsWholeNumberText(std::string_view text);

// A whole number written with grouped thousands: an optional sign, 1 to 3
// digits not starting with 0, then one or more groups of a separator (a comma
// or a point, the same in every group) and exactly three digits ("1,387",
// "12.000.000"). Sets groups to their number.
bool IsGroupedThousandsText(std::string_view text, int& groups);

// A decimal number written with a point or a comma. Throws std::invalid_argument
// when the text does not parse.
double ParseLevelText(const std::string& text, char decimalSeparator);

}  // namespace quillon
