/*
 * Finds the Japanese era of a date in two ways. One asks the ja-JP date formatter with the
 * alternate calendar for the era name ("gg") and year ("yy") and checks those texts. The other
 * looks the date up in a built-in table of era start dates. eraFromSystem returns nothing when the
 * texts carry no era, and eraFromTable always gives an answer.
 */
#include "JapaneseEra.h"

#include "WideText.h"
#include "WindowsApi.h"

#include <algorithm>
#include <array>
#include <string>
#include <tuple>

namespace perchlet {

namespace {

struct EraStart
{
    std::string_view name;
    int year;
    int month;
    int day;
};

// Newest first. 明治 begins 1868-01-25 here, as in Windows' own table, though
// the era was proclaimed later that year.
constexpr std::array<EraStart, 5> Eras = {{
    {"令和", 2019, 5, 1},
    {"平成", 1989, 1, 8},
    {"昭和", 1926, 12, 25},
    {"大正", 1912, 7, 30},
    {"明治", 1868, 1, 25},
}};

std::wstring formatted(const LocalDateTime &date, const wchar_t *picture)
{
    SYSTEMTIME time = {};
    time.wYear = static_cast<WORD>(date.year);
    time.wMonth = static_cast<WORD>(date.month);
    time.wDay = static_cast<WORD>(date.day);
    wchar_t buffer[64] = {};
    const int length = ::GetDateFormatEx(L"ja-JP", DATE_USE_ALT_CALENDAR, &time, picture, buffer,
                                         static_cast<int>(std::size(buffer)), nullptr);
    // The length counts the terminating null, so 1 or less means no text.
    if (length <= 1)
        return {};
    return std::wstring(buffer, static_cast<std::size_t>(length - 1));
}

} // namespace

EraDate eraFromTable(const LocalDateTime &date)
{
    // Dates compare as (year, month, day) tuples: 2019-04-30 is below 令和's (2019, 5, 1) but not
    // below 平成's, giving year 2019 - 1989 + 1 = 31.
    const auto day = std::tie(date.year, date.month, date.day);
    for (const EraStart &era : Eras) {
        if (day >= std::tie(era.year, era.month, era.day))
            return {std::string(era.name), date.year - era.year + 1};
    }
    // A date before the last entry still counts in 明治, with year 1 or less; 1867 gives 1867 - 1868
    // + 1 = 0.
    const EraStart &first = Eras.back();
    return {std::string(first.name), date.year - first.year + 1};
}

std::optional<EraDate> eraFromFormattedTexts(std::string_view eraName, std::string_view eraYear)
{
    // An era name is written in kanji; the Gregorian calendar answers with
    // "西暦" (once for each "g" on some systems), "A.D." or nothing.
    const bool latinOnly = std::all_of(eraName.begin(), eraName.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (eraName.empty() || latinOnly || eraName.find("西暦") != std::string_view::npos)
        return std::nullopt;
    int year = 0;
    if (eraYear == "元") {
        year = 1;
    } else {
        // At most two digits keeps the year within 0 to 99 with no overflow, and 0 is then
        // rejected below.
        if (eraYear.empty() || eraYear.size() > 2 ||
            !std::all_of(eraYear.begin(), eraYear.end(),
                         [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        for (const char c : eraYear)
            year = year * 10 + (c - '0');
        if (year < 1)
            return std::nullopt;
    }
    return EraDate{std::string(eraName), year};
}

std::optional<EraDate> eraFromSystem(const LocalDateTime &date)
{
    return eraFromFormattedTexts(fromWide(formatted(date, L"gg")),
                                 fromWide(formatted(date, L"yy")));
}

} // namespace perchlet
