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
// single float is not a number either; one below the smallest becomes the
// nearest single float (a subnormal or a signed zero). Locale independent.
std::optional<float> ParseTableNumber(std::string_view text, char decimalSeparator);

// A decimal number written with a point or a comma. Throws std::invalid_argument
// when the text does not parse.
double ParseLevelText(const std::string& text, char decimalSeparator);

}  // namespace quillon
