#pragma once

// The Japanese imperial era of a date. The system's Japanese calendar comes
// first; a system without Japanese calendar data (Wine among them) answers
// with the Gregorian year or "西暦", and then a built-in table of the eras
// since 明治 gives the era.

#include "Platform.h"

#include <optional>
#include <string_view>

namespace perchlet {

// The era from the built-in table. 明治 starts on 1868-01-25 as in Windows'
// own era table; earlier dates count in 明治 as well (year 1 or less).
EraDate eraFromTable(const LocalDateTime &date);

// The era as the system's formatter gives it for ja-JP with the alternate
// calendar ("gg" and "yy"); nothing when its answer carries no era: an empty
// or Latin name, one holding "西暦", or a year that is not a number from 1 to 99.
std::optional<EraDate> eraFromSystem(const LocalDateTime &date);

// The system's era name and year texts taken as an era, by the rules above;
// "元" stands for year 1.
std::optional<EraDate> eraFromFormattedTexts(std::string_view eraName, std::string_view eraYear);

} // namespace perchlet
