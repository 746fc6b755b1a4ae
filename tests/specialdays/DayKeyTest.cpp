/*
 * Table-driven tests for the day-key helpers. dayKey writes a date as a key using the locale's
 * separator, and lineText takes a line's text. namedDay reads a date field as a day, and findLine
 * uses that reading to pick a line for a key. Each test builds a vector of named rows and checks
 * them in one loop, so the traced row name tells which case failed.
 */
#include "DayKey.h"

#include "CalendarDate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace perchlet {
namespace {

using testing::date;

// The year is padded to four digits (999 gives "0999"), month and day carry no leading zeros, and
// an empty separator falls back to "/".
TEST(DayKey, WritesYearMonthDayWithLocaleSeparator)
{
    struct Row
    {
        const char *name;
        LocalDateTime date;
        std::string separator;
        std::string key;
    };
    const std::vector<Row> rows = {
        {"NoLeadingZeros", date(2021, 1, 1), "/", "2021/1/1"},
        {"TwoDigitMonthAndDay", date(2021, 11, 23), "/", "2021/11/23"},
        {"Dash", date(2021, 2, 1), "-", "2021-2-1"},
        {"Dot", date(2021, 12, 31), ".", "2021.12.31"},
        {"LongerSeparator", date(2021, 5, 3), ". ", "2021. 5. 3"},
        {"FourDigitYear", date(999, 3, 4), "/", "0999/3/4"},
        {"SlashWhenLocaleHasNone", date(2021, 1, 1), "", "2021/1/1"},
    };
    for (const Row &row : rows) {
        // All rows share one EXPECT line, so the trace is what names the failing row.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dayKey(row.date, row.separator), row.key);
    }
}

// Only the first comma splits, and later commas and quotes stay in the text. A line with no comma
// is returned whole.
TEST(LineText, IsEverythingAfterTheFirstComma)
{
    struct Row
    {
        const char *name;
        std::string line;
        std::string text;
    };
    const std::vector<Row> rows = {
        {"Plain", "2021/1/1,元日", "元日"},
        {"FurtherCommas", "2021/1/1,a,b", "a,b"},
        {"QuotesAreOrdinary", "2021/1/1,\"a, b\"", "\"a, b\""},
        {"EmptyText", "2021/1/1,", ""},
        {"NoCommaIsItsOwnText", "2021/1/1", "2021/1/1"},
        {"EmptyLine", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lineText(row.line), row.text);
    }
}

// A date field names a day whatever separator it is written with: the
// holiday list's "/", a German ".", an ISO "-", a Korean ". ".
TEST(NamedDay, ReadsThreeNumbersWithAnyDateSeparator)
{
    struct Row
    {
        const char *name;
        std::string field;
        std::optional<NamedDay> day;
    };
    // A field must hold exactly three numbers. Blanks before it and a trailing separator ("2021.
    // 5. 3.") pass. A fourth number, trailing words, an over-long digit run or an unknown
    // separator give no day.
    const std::vector<Row> rows = {
        {"Slash", "2021/1/1", NamedDay{2021, 1, 1}},
        {"Dot", "2021.12.31", NamedDay{2021, 12, 31}},
        {"Dash", "2021-02-03", NamedDay{2021, 2, 3}},
        {"DotAndBlank", "2021. 5. 3.", NamedDay{2021, 5, 3}},
        {"LeadingBlank", " 2021/1/1", NamedDay{2021, 1, 1}},
        {"TwoNumbers", "2021/1", std::nullopt},
        {"FourNumbers", "2021/1/1/1", std::nullopt},
        {"TextAfter", "2021/1/1 元日", std::nullopt},
        {"Header", "国民の祝日・休日月日", std::nullopt},
        {"Empty", "", std::nullopt},
        {"TooManyDigits", "2021/1/1234567890", std::nullopt},
        {"OtherSeparator", "2021年1月1日", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(namedDay(row.field), row.day);
    }
}

// findLine returns the index of the first matching line, or -1 if none matches. Both the key and
// each line's date field are read as days, so separators and leading zeros do not matter.
TEST(FindLine, FindsFirstLineWhoseDateFieldNamesTheKeysDay)
{
    struct Row
    {
        const char *name;
        std::vector<std::string> lines;
        std::string key;
        int index;
    };
    // Numbers are compared, not characters. Key "2021.1.11" skips "2021/11/1" at index 0 and
    // matches "2021/1/11" at 1, and "2021/1/1" does not match "2021/1/15" as a prefix. Text after
    // the comma is never searched. A key naming no day, such as "heute", matches only a date field
    // equal to it.
    const std::vector<Row> rows = {
        {"EmptyList", {}, "2021/1/1", -1},
        {"SkipsHeader",
         {"国民の祝日・休日月日,国民の祝日・休日名称", "2021/1/1,元日"},
         "2021/1/1",
         1},
        {"UpperOfTwoLinesForOneDate", {"2021/1/1,new", "2021/1/1,old"}, "2021/1/1", 0},
        {"LongerDateIsNoMatch", {"2021/2/11,建国記念の日", "2021/2/23,天皇誕生日"}, "2021/2/1", -1},
        {"LongerDateAboveTheDay", {"2021/1/15,X", "2021/1/1,Y"}, "2021/1/1", 1},
        {"KeyInsideAnotherLinesText", {"2021/1/15,2021/1/1の続き", "2021/1/1,初詣"}, "2021/1/1", 1},
        {"KeyInsideTextOnly", {"2021/1/15,2021/1/1の続き"}, "2021/1/1", -1},
        {"LineWithoutCommaEqualToKey", {"2021/1/1"}, "2021/1/1", 0},
        {"LineWithoutCommaLongerThanKey", {"2021/1/1 元日"}, "2021/1/1", -1},
        {"AnySeparatorNamesTheSameDay", {"2021/1/1,元日", "2021-1-1,初詣"}, "2021-1-1", 0},
        {"DotKeyFindsTheHolidayListsSlash", {"2021/1/11,成人の日", "2021/1/1,元日"}, "2021.1.1", 1},
        {"KeyOfAKoreanLocale", {"2021/5/3,憲法記念日"}, "2021. 5. 3", 0},
        {"LeadingZerosNameTheSameDay", {"2021/01/01,元日"}, "2021/1/1", 0},
        {"OtherDayWithTheSameDigits", {"2021/11/1,x", "2021/1/11,y"}, "2021.1.11", 1},
        {"KeyNamingNoDayMatchesItsOwnTextOnly", {"2021/1/1,a", "heute,b"}, "heute", 1},
        {"EmptyDateFieldIsNotAnyKey", {",text"}, "2021/1/1", -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(findLine(row.lines, row.key), row.index);
    }
}

} // namespace
} // namespace perchlet
