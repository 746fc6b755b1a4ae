/*
 * Turns doubles into the readouts' number texts. formatFixed writes the exact decimal expansion of
 * the magnitude and rounds it half away from zero as text, digit by digit. roundHalfEven gives
 * whole numbers with ties going to the even neighbour. twoDigits zero-pads clock fields. The
 * functions share no state.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace perchlet {

std::string formatFixed(double value, int decimals, const std::string &decimalSeparator)
{
    // NaN and the infinities have no decimal expansion to round, so they get fixed words instead.
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    if (decimals < 0)
        decimals = 0;
    if (decimals > 20)
        decimals = 20;

    // The exact decimal expansion of the double tells a tie from a near-tie:
    // no double has more than 1074 fractional digits. std::to_chars writes it
    // with a '.' whatever the C library's locale is.
    constexpr int exactDecimals = 1074;
    char exact[exactDecimals + 400];
    const bool negative = std::signbit(value);
    const auto written = std::to_chars(exact, exact + sizeof exact, std::fabs(value),
                                       std::chars_format::fixed, exactDecimals);
    std::string digits(exact, written.ptr);
    const auto point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = digits.substr(point + 1, static_cast<std::size_t>(decimals));
    // The first dropped digit always exists, because the 1074 written decimals reach well past the
    // 20 kept at most.
    const char next = digits[point + 1 + static_cast<std::size_t>(decimals)];

    // The expansion is exact, so only the first dropped digit decides: 7.125 to two decimals keeps
    // "12", sees '5' and gives "13".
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
        // A carry out of every digit needs a new leading digit: 9.96 to one decimal turns "9" into
        // "0", then whole "9" into "0", giving "10.0".
        if (carry)
            whole.insert(whole.begin(), '1');
    }

    // A negative value that rounds to all zeros, as -0.004 to two decimals gives "0.00", prints
    // without a sign; so does -0.0.
    bool allZero = whole.find_first_not_of('0') == std::string::npos &&
                   fraction.find_first_not_of('0') == std::string::npos;
    std::string text = (negative && !allZero) ? "-" : "";
    text += whole;
    if (decimals > 0)
        text += decimalSeparator + fraction;
    return text;
}

std::int64_t roundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    const double lower = std::floor(value);
    const double difference = value - lower;
    double rounded = difference < 0.5 ? lower : lower + 1;
    // At an exact half the floor's parity picks: 13.5 has odd floor 13 and gives 14, while -2.5
    // has floor -3 (fmod -1) and gives -2.
    if (difference == 0.5 && std::fmod(lower, 2.0) != 0)
        rounded = lower + 1;
    else if (difference == 0.5)
        rounded = lower;
    // Bounds just inside the 64-bit range keep the cast defined; the infinities land on these
    // limits too.
    if (rounded >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

std::string twoDigits(int value)
{
    std::string text = value < 0 ? "-" : "";
    // Negating in unsigned keeps INT_MIN defined, and -5 gives "-05".
    const unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    if (magnitude < 10)
        text += '0';
    text += std::to_string(magnitude);
    return text;
}

} // namespace perchlet
