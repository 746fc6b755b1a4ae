#pragma once

// The text forms of numbers in the settings file: integers in decimal or
// hexadecimal, decimals with the locale's decimal separator written to 15
// significant digits. All conversions are independent of the C locale.

#include <optional>
#include <string>
#include <string_view>

namespace perchlet {

// The value of a hexadecimal digit in either case; -1 for any other character.
int hexadecimalDigitValue(char c);

// A 32-bit signed integer: an optional sign, then decimal digits or
// hexadecimal digits after "$", "0x" or "0X". Nothing for any other text or a
// value out of range.
std::optional<int> parseIntegerText(std::string_view text);

// A decimal number with the given decimal separator, or "." or "," whatever
// the given one, and an optional exponent ("2,5E-1"). No thousands
// separators. Nothing for any other text or a value that does not fit a double.
std::optional<double> parseDecimalText(std::string_view text, std::string_view decimalSeparator);

// The value rounded to 15 significant digits, trailing zeros dropped; fixed
// notation unless the exponent is 15 or more or below -4 ("1E-5", "1E20").
std::string formatDecimalText(double value, std::string_view decimalSeparator);

} // namespace perchlet
