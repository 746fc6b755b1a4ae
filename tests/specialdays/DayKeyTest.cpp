#include "DayKey.h"

#include "CalendarDate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace perchlet {
namespace {

using testing::date;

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
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dayKey(row.date, row.separator), row.key);
    }
}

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

TEST(FindLine, FindsFirstLineWhoseDateFieldEqualsTheKey)
{
    struct Row
    {
        const char *name;
        std::vector<std::string> lines;
        std::string key;
        int index;
    };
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
        {"OtherSeparator", {"2021/1/1,元日", "2021-1-1,初詣"}, "2021-1-1", 1},
        {"EmptyDateFieldIsNotAnyKey", {",text"}, "2021/1/1", -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(findLine(row.lines, row.key), row.index);
    }
}

} // namespace
} // namespace perchlet
