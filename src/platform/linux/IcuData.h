#pragma once

// The locale's date pieces and the Japanese eras, read straight from ICU's
// resource data. ICU's calendar and formatter objects give the same answers
// but load far more (time zones, number formats, every calendar's symbols):
// about 2.7 MB more of a process that only needs a few strings once.

#include "Platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace perchlet::icudata {

// The abbreviated weekday names of the Gregorian calendar, Sunday first, as
// ICU's date format symbols give them; empty strings when ICU has none.
std::vector<std::string> weekdayAbbreviations(const std::string &localeId);

// The locale's short date or time pattern in its preferred calendar (Buddhist
// in Thailand, Gregorian in Japan), as ICU's short date format uses it.
std::string shortDatePattern(const std::string &localeId);
std::string shortTimePattern(const std::string &localeId);

// The decimal separator of the locale's default numbering system, as ICU's
// decimal format symbols give it; "." when ICU has none.
std::string decimalSeparator(const std::string &localeId);

// The eras of the Japanese imperial calendar, from 大化 to the newest one
// ICU knows, with their Japanese names. A new era arrives with ICU's data;
// one announced without a name yet counts only when ICU_ENABLE_TENTATIVE_ERA
// is "true", as in ICU's own Japanese calendar.
class JapaneseEras
{
public:
    // Throws std::runtime_error when ICU has no era data.
    JapaneseEras();

    // The era and the year in it of a date of the proleptic Gregorian
    // calendar; dates before the first era count in the first.
    EraDate eraOf(int year, int month, int day) const;

private:
    struct Era
    {
        std::int32_t start = 0; // year << 16 | month << 8 | day
        int startYear = 0;
        std::string name;
    };
    std::vector<Era> eras_;
};

} // namespace perchlet::icudata
