// The Japanese era: the system's answer where it carries an era, the built-in
// table where it does not.
//
// Under Wine (8.0) GetDateFormatEx(L"ja-JP", DATE_USE_ALT_CALENDAR) ignores
// the alternate calendar and answers "gg" with "西暦西暦" (one era per "g") and
// "yy" with the Gregorian year ("21"), so there the table gives the era; on Windows the system's
// own calendar does. Either way the result must be the same era and year;
// SystemAnswerIsAnEraOrNothing prints which path this system takes.

#include "JapaneseEra.h"
#include "WindowsPlatform.h"

#include <gtest/gtest.h>

namespace perchlet {
namespace {

struct EraCase
{
    const char *name;
    int year, month, day;
    const char *eraName;
    int eraYear;
};

// The first and last day of each era, and the days the widget shows.
const EraCase EraCases[] = {
    {"令和 today-ish", 2021, 9, 14, "令和", 3},        {"令和 first day", 2019, 5, 1, "令和", 1},
    {"平成 last day", 2019, 4, 30, "平成", 31},        {"平成 first day", 1989, 1, 8, "平成", 1},
    {"昭和 last day", 1989, 1, 7, "昭和", 64},         {"昭和 first day", 1926, 12, 25, "昭和", 1},
    {"大正 last day", 1926, 12, 24, "大正", 15},       {"大正 first day", 1912, 7, 30, "大正", 1},
    {"明治 last day", 1912, 7, 29, "明治", 45},        {"明治 first day", 1868, 1, 25, "明治", 1},
    {"令和 New Year's Eve", 2030, 12, 31, "令和", 12},
};

LocalDateTime dateOf(const EraCase &c)
{
    LocalDateTime date;
    date.year = c.year;
    date.month = c.month;
    date.day = c.day;
    return date;
}

TEST(JapaneseEra, TableGivesEraAndYear)
{
    for (const EraCase &c : EraCases) {
        SCOPED_TRACE(c.name);
        const EraDate era = eraFromTable(dateOf(c));
        EXPECT_EQ(era.eraName, c.eraName);
        EXPECT_EQ(era.eraYear, c.eraYear);
    }
}

TEST(JapaneseEra, PlatformGivesEraAndYear)
{
    WindowsPlatform platform;
    for (const EraCase &c : EraCases) {
        // 明治's first day differs between calendars (Windows' table starts it
        // 1868-01-01 or -01-25); it is not a day the widget shows.
        if (c.year == 1868)
            continue;
        SCOPED_TRACE(c.name);
        const EraDate era = platform.japaneseEra(dateOf(c));
        EXPECT_EQ(era.eraName, c.eraName);
        EXPECT_EQ(era.eraYear, c.eraYear);
    }
}

TEST(JapaneseEra, NeverGregorian)
{
    WindowsPlatform platform;
    for (const EraCase &c : EraCases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(platform.japaneseEra(dateOf(c)).eraName, "西暦");
    }
}

TEST(JapaneseEra, SystemAnswerIsAnEraOrNothing)
{
    const std::optional<EraDate> system = eraFromSystem(dateOf(EraCases[0]));
    if (system) {
        std::printf("[ info     ] the system's Japanese calendar answers %s %d\n",
                    system->eraName.c_str(), system->eraYear);
        EXPECT_EQ(system->eraName, "令和");
        EXPECT_EQ(system->eraYear, 3);
    } else {
        std::printf("[ info     ] the system has no Japanese era data; the table answers\n");
    }
}

TEST(JapaneseEra, FormattedTextsCarryAnEraOrNot)
{
    struct Case
    {
        const char *name;
        std::string eraName, eraYear;
        std::optional<EraDate> era;
    };
    const Case cases[] = {
        {"era and two digits", "令和", "03", EraDate{"令和", 3}},
        {"two-digit year", "昭和", "64", EraDate{"昭和", 64}},
        {"first year as 元", "令和", "元", EraDate{"令和", 1}},
        {"Gregorian in Japanese", "西暦", "21", std::nullopt},
        {"Gregorian once per g", "西暦西暦", "21", std::nullopt},
        {"Gregorian in English", "A.D.", "21", std::nullopt},
        {"no era", "", "21", std::nullopt},
        {"year not a number", "令和", "x3", std::nullopt},
        {"four-digit year", "令和", "2021", std::nullopt},
        {"year zero", "令和", "00", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EraDate> era = eraFromFormattedTexts(c.eraName, c.eraYear);
        ASSERT_EQ(era.has_value(), c.era.has_value());
        if (era) {
            EXPECT_EQ(era->eraName, c.era->eraName);
            EXPECT_EQ(era->eraYear, c.era->eraYear);
        }
    }
}

} // namespace
} // namespace perchlet
