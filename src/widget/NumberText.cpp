#include "NumberText.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace perchlet {

std::string FormatFixed(double value, int decimals, const std::string &decimalSeparator)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    if (decimals < 0)
        decimals = 0;
    if (decimals > 20)
        decimals = 20;

    // glibc prints the exact decimal expansion of the double, so the digits
    // past the wanted precision tell a tie from a near-tie exactly. 40 extra
    // digits cannot be carried into by printf's own rounding for any double
    // this program formats.
    char exact[400];
    const bool negative = std::signbit(value);
    std::snprintf(exact, sizeof exact, "%.*f", decimals + 40, std::fabs(value));
    std::string digits(exact);
    const auto point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = digits.substr(point + 1, static_cast<std::size_t>(decimals));
    const char next = digits[point + 1 + static_cast<std::size_t>(decimals)];

    if (next >= '5') {
        // Round the magnitude up: carry through the fraction, then the whole part.
        int position = static_cast<int>(fraction.size()) - 1;
        bool carry = true;
        for (; carry && position >= 0; --position) {
            char &digit = fraction[static_cast<std::size_t>(position)];
            digit = digit == '9' ? '0' : static_cast<char>(digit + 1);
            carry = digit == '0';
        }
        for (position = static_cast<int>(whole.size()) - 1; carry && position >= 0; --position) {
            char &digit = whole[static_cast<std::size_t>(position)];
            digit = digit == '9' ? '0' : static_cast<char>(digit + 1);
            carry = digit == '0';
        }
        if (carry)
            whole.insert(whole.begin(), '1');
    }

    bool allZero = whole.find_first_not_of('0') == std::string::npos &&
                   fraction.find_first_not_of('0') == std::string::npos;
    std::string text = (negative && !allZero) ? "-" : "";
    text += whole;
    if (decimals > 0)
        text += decimalSeparator + fraction;
    return text;
}

std::int64_t RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    const double lower = std::floor(value);
    const double difference = value - lower;
    double rounded = difference < 0.5 ? lower : lower + 1;
    if (difference == 0.5 && std::fmod(lower, 2.0) != 0)
        rounded = lower + 1;
    else if (difference == 0.5)
        rounded = lower;
    if (rounded >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

std::string TwoDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

} // namespace perchlet
