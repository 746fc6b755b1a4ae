/*
 * Converts between settings-file text and numbers without using the C locale. parseIntegerText
 * takes a sign and a base prefix off the front and gathers digits into a 64-bit magnitude that is
 * range-checked at the end. parseDecimalText rewrites the text into the plain form std::from_chars
 * accepts, mapping any accepted separator to ".". formatDecimalText takes std::to_chars's 15-digit
 * scientific output apart into digits and an exponent, then lays them out in fixed or E notation.
 */
#include "ValueText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace perchlet {

namespace {

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Consumes a run of decimal digits from the front of text and appends them.
std::size_t takeDigits(std::string_view &text, std::string &digits)
{
    std::size_t count = 0;
    while (!text.empty() && isDecimalDigit(text.front())) {
        digits += text.front();
        text.remove_prefix(1);
        ++count;
    }
    return count;
}

} // namespace

int hexadecimalDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<int> parseIntegerText(std::string_view text)
{
    bool negative = false;
    // At most one sign is taken, and it must come before any prefix: "-$FF" is -255, while "$-1"
    // and "--1" fail at the first non-digit.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    // A sign or prefix with no digits after it gives nothing, and so does the empty text.
    if (text.empty())
        return std::nullopt;

    // The magnitude is gathered wider than the result, and stops growing once it
    // is out of range anyway, so no length of digits overflows it.
    constexpr std::uint64_t limit = std::uint64_t{1} << 31;
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        const int digit =
            base == 16 ? hexadecimalDigitValue(c) : (isDecimalDigit(c) ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        // Growth stops once the magnitude passes 2^31, so it peaks at 2^31·16 + 15, well inside 64
        // bits. The loop still checks that every remaining character is a digit.
        if (magnitude <= limit)
            magnitude =
                magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    // A negative value may reach 2^31 in magnitude, a positive one only 2^31 − 1. So "-2147483648"
    // gives the lowest int, "2147483648" fails, and "0xFFFFFFFF" fails rather than wrapping to -1.
    if (negative) {
        if (magnitude > limit)
            return std::nullopt;
        // Negated as a 64-bit number, because 2^31 does not fit an int before negation.
        return static_cast<int>(-static_cast<std::int64_t>(magnitude));
    }
    if (magnitude >= limit)
        return std::nullopt;
    return static_cast<int>(magnitude);
}

std::optional<double> parseDecimalText(std::string_view text, std::string_view decimalSeparator)
{
    // Rewritten in the one form std::from_chars reads: digits, ".", digits,
    // "e", exponent; the sign is applied afterwards.
    bool negative = false;
    // The sign is kept aside because plain never holds one: "-2,5" becomes plain "2.5" and is
    // negated at the end.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string plain;
    std::size_t mantissaDigits = takeDigits(text, plain);
    // The locale's separator, and "." and "," whatever the locale: a file
    // written under another locale keeps its values.
    for (const std::string_view separator :
         {decimalSeparator, std::string_view("."), std::string_view(",")}) {
        if (!separator.empty() && text.starts_with(separator)) {
            text.remove_prefix(separator.size());
            plain += '.';
            mantissaDigits += takeDigits(text, plain);
            break;
        }
    }
    // At least one digit is needed on either side of the separator, so ".5" and "5." pass this
    // check and "." alone does not.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (!text.empty() && (text.front() == 'e' || text.front() == 'E')) {
        text.remove_prefix(1);
        plain += 'e';
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            plain += text.front();
            text.remove_prefix(1);
        }
        // An "e" must be followed by digits, so "1e" and "1e+" give nothing rather than 1.
        if (takeDigits(text, plain) == 0)
            return std::nullopt;
    }
    // Any leftover text rejects the whole value. With "." given, "1.234,5" stops at ",5" and gives
    // nothing.
    if (!text.empty())
        return std::nullopt;

    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A value too large for a double, such as "1e400", gives nothing, whether from_chars reports
    // an error or returns infinity.
    if (error != std::errc{} || end != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::string formatDecimalText(double value, std::string_view decimalSeparator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Negative zero compares equal to 0 and is written "0" without a sign.
    if (value == 0)
        return "0";

    // Fifteen significant digits as d.dddddddddddddde±x, independent of the
    // C locale; then laid out again from the digits and the exponent.
    char buffer[64];
    // Formats the absolute value with 14 digits after the point, 15 in all, so rounding happens
    // here: the float 0.1 widened to double comes out as "1.00000001490116e-01".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, 14);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t exponentMark = scientific.find('e');
    std::string digits;
    for (const char c : scientific.substr(0, exponentMark)) {
        if (isDecimalDigit(c))
            digits += c;
    }
    std::string_view exponentText = scientific.substr(exponentMark + 1);
    // std::from_chars does not accept a leading "+" on an integer, so it is dropped first.
    if (exponentText.starts_with('+'))
        exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // Trailing zeros are dropped, but one digit always stays: 100 leaves digits "1" with exponent
    // 2.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string text = value < 0 ? "-" : "";
    // E notation is written without a "+" and without leading zeros in the exponent: 1e20 gives
    // "1E20", and 1.5e-5 gives "1.5E-5" with "." as separator.
    if (exponent >= 15 || exponent < -4) {
        text += digits.front();
        if (digits.size() > 1) {
            text += decimalSeparator;
            text += digits.substr(1);
        }
        text += 'E';
        text += std::to_string(exponent);
    } else if (exponent >= 0) {
        // There are exponent + 1 digits before the separator, zero-padded when fewer remain. So
        // 100 becomes "1" plus "00", and 12.5 (digits "125", exponent 1) becomes "12", the
        // separator, "5".
        const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            text += digits;
            text.append(integerDigits - digits.size(), '0');
        } else {
            text += digits.substr(0, integerDigits);
            text += decimalSeparator;
            text += digits.substr(integerDigits);
        }
    } else {
        text += '0';
        text += decimalSeparator;
        // Exponents -1 to -4 put -exponent - 1 zeros after the separator: 0.001234 has exponent -3
        // and becomes "0.00" followed by "1234".
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += digits;
    }
    return text;
}

} // namespace perchlet
