#pragma once

// Number texts of the readouts: fixed notation rounded half away from zero
// (7.125 gives 7.13, as the readouts promise, where printf would round the
// exact binary tie to even), with the user's decimal separator; and whole
// percentages rounded half to even.

#include <cstdint>
#include <string>

namespace perchlet {

// value in fixed notation with the given number of decimals (0 to 20).
std::string formatFixed(double value, int decimals, const std::string &decimalSeparator);

// Rounds to the nearest integer, halves to the even neighbour (12.5 -> 12),
// held within the range of a 64-bit integer.
std::int64_t roundHalfEven(double value);

// Two-digit, zero-padded decimal (09).
std::string twoDigits(int value);

} // namespace perchlet
