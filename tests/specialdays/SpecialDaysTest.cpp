/*
 * Tests ShowSpecialDays, which takes a platform giving today's date and the locale's date
 * separator, the file places in a home directory, and a DayList Day2 to fill. It returns today's
 * holiday text and event text, joined by "-" when both lists have an entry. It also loads the
 * whole event list, with its encoding, into Day2. FakePlatform sets the date and separator, and
 * each case writes its lists into a temporary home. A missing file or a folder counts as no list,
 * while an unreadable one throws and leaves Day2 as it was.
 */
#include "SpecialDays.h"

#include "CalendarDate.h"
#include "FakePlatform.h"
#include "FileBytes.h"
#include "Iconv.h"
#include "TemporaryDirectory.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace perchlet {
namespace {

using namespace perchlet::testing;

using Lines = std::vector<std::string>;

// Ends every line, the last included, with CRLF.
std::string withCrLf(const Lines &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

TEST(ShowSpecialDays, JoinsTodaysHolidayAndEvent)
{
    struct Row
    {
        const char *name;
        LocalDateTime today;
        std::string dateSeparator;
        // std::nullopt writes no file. An empty Lines writes an empty list, which for events still
        // sets Day2's encoding.
        std::optional<Lines> holidays; // nothing: no file
        std::optional<Lines> events;
        std::string specialDay;
    };
    const Lines holidays2021 = {"国民の祝日・休日月日,国民の祝日・休日名称", "2021/1/1,元日",
                                "2021/1/11,成人の日", "2021/2/11,建国記念の日"};
    const LocalDateTime newYear = date(2021, 1, 1);
    // An empty holiday text is left out with no dash ("初詣"). An empty event text after a holiday
    // keeps the dash ("元日-"), and on its own gives "". Only the upper of two matching event lines
    // counts, and a line without a comma is its own text.
    const std::vector<Row> rows = {
        {"NeitherFile", newYear, "/", std::nullopt, std::nullopt, ""},
        {"HolidayOnly", newYear, "/", holidays2021, std::nullopt, "元日"},
        {"HolidayOnlyWithEmptyEventList", newYear, "/", holidays2021, Lines{}, "元日"},
        {"EventOnly", date(2021, 1, 2), "/", holidays2021, Lines{"2021/1/2,初出勤"}, "初出勤"},
        {"EventWithoutHolidayFile", newYear, "/", std::nullopt, Lines{"2021/1/1,初詣"}, "初詣"},
        {"Both", newYear, "/", holidays2021, Lines{"2021/1/1,初詣"}, "元日-初詣"},
        {"EmptyHolidayText", newYear, "/", Lines{"2021/1/1,"}, Lines{"2021/1/1,初詣"}, "初詣"},
        {"EmptyEventTextAfterHoliday", newYear, "/", holidays2021, Lines{"2021/1/1,"}, "元日-"},
        {"EmptyEventTextAlone", date(2021, 1, 2), "/", holidays2021, Lines{"2021/1/2,"}, ""},
        {"FurtherCommasAndQuotes", newYear, "/", std::nullopt, Lines{"2021/1/1,\"a\",b,c"},
         "\"a\",b,c"},
        {"LineWithoutComma", newYear, "/", std::nullopt, Lines{"2021/1/1"}, "2021/1/1"},
        {"UpperOfTwoEventLines", newYear, "/", std::nullopt,
         Lines{"2021/1/1,新しい", "2021/1/1,古い"}, "新しい"},
        {"DayBeforeLongerHolidayDate", date(2021, 2, 1), "/", holidays2021, std::nullopt, ""},
        {"LongerEventDateAbove", newYear, "/", std::nullopt, Lines{"2021/1/15,X", "2021/1/1,Y"},
         "Y"},
        {"EventTextHoldingTodaysKey", newYear, "/", std::nullopt,
         Lines{"2021/1/15,2021/1/1の続き", "2021/1/1,初詣"}, "初詣"},
        // Under a locale that writes dates with another separator, the
        // holiday list and events written under any locale are found.
        {"DashLocale", newYear, "-", holidays2021,
         Lines{"2021/1/1,スラッシュ", "2021-1-1,ダッシュ"}, "元日-スラッシュ"},
        {"GermanLocale", newYear, ".", holidays2021, Lines{"2021/1/1,初詣"}, "元日-初詣"},
        {"EventWrittenUnderAGermanLocale", newYear, "/", holidays2021, Lines{"2021.1.1,Neujahr"},
         "元日-Neujahr"},
    };

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh home for each row, so no file from an earlier row is seen.
        TemporaryDirectory home;
        // The holiday list as the download stores it; the event list in UTF-16
        // so that its remembered encoding shows.
        if (row.holidays)
            writeBytes(home.file(HolidayListFileName), "\xEF\xBB\xBF" + withCrLf(*row.holidays));
        // Events are written as UTF-16LE with its mark, so Day2.encoding must come back as
        // Utf16LE.
        if (row.events)
            writeBytes(home.file(EventListFileName),
                       "\xFF\xFE" + iconvFromUtf8(withCrLf(*row.events), "UTF-16LE"));
        FakePlatform platform;
        platform.setLocalTime(row.today);
        platform.setDateSeparator(row.dateSeparator);

        DayList Day2;
        // Day2 starts empty. Afterwards it holds the event lines, or stays empty with no encoding
        // when there is no event file.
        EXPECT_EQ(ShowSpecialDays(platform, filePlacesIn(home.home()), Day2), row.specialDay);
        EXPECT_EQ(Day2.lines, row.events.value_or(Lines{}));
        if (row.events)
            EXPECT_EQ(Day2.encoding, TextEncoding::Utf16LE);
        else
            EXPECT_FALSE(Day2.encoding.has_value());
    }
}

TEST(ShowSpecialDays, FindsHolidaysInCabinetOfficeShiftJisList)
{
    struct Row
    {
        const char *name;
        LocalDateTime today;
        std::string specialDay;
    };
    const std::vector<Row> rows = {
        {"NewYear", date(2021, 1, 1), "元日"},
        {"DayWithTwoDigitsAfterNewYear", date(2021, 1, 11), "成人の日"},
        {"FoundationDay", date(2021, 2, 11), "建国記念の日"},
        {"EmperorsBirthday", date(2021, 2, 23), "天皇誕生日"},
        {"LastLine", date(2021, 8, 9), "休日"},
        {"NotAHoliday", date(2021, 2, 1), ""},
        {"OtherYear", date(2022, 1, 1), ""},
    };
    // The fixture is copied once. The rows change only the platform's date, and no event file is
    // ever written.
    TemporaryDirectory home;
    std::filesystem::copy_file(PERCHLET_SPECIALDAYS_FIXTURES "/syukujitsu-sjis.csv",
                               home.file(HolidayListFileName));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform platform;
        platform.setLocalTime(row.today);
        DayList Day2;
        EXPECT_EQ(ShowSpecialDays(platform, filePlacesIn(home.home()), Day2), row.specialDay);
        EXPECT_TRUE(Day2.lines.empty());
    }
}

// A holiday list and an event list, each with one entry for 2021/1/1.
void writeNewYearLists(const TemporaryDirectory &home)
{
    // The holiday list has a UTF-8 mark and the event list none; both name 2021/1/1.
    writeBytes(home.file(HolidayListFileName), "\xEF\xBB\xBF"
                                               "2021/1/1,元日\r\n");
    writeBytes(home.file(EventListFileName), "2021/1/1,初詣\r\n");
}

TEST(ShowSpecialDays, UnreadableListThrowsAndLeavesDay2AsItWas)
{
    struct Row
    {
        const char *name;
        const char *unreadableFile;
    };
    const std::vector<Row> rows = {
        {"HolidayList", HolidayListFileName},
        {"EventList", EventListFileName},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TemporaryDirectory home;
        writeNewYearLists(home);
        // The file exists, but its permissions let nobody read it.
        ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(home.file(row.unreadableFile).c_str(), 0), 0);

        // The lambda returns an empty string when all is well, or a complaint that EXPECT_EQ then
        // reports.
        const std::string complaint = testing::runAsUnprivileged([&]() -> std::string {
            FakePlatform platform;
            platform.setLocalTime(date(2021, 1, 1));
            // Pre-filled so that any change made by the failing call shows.
            DayList Day2{{"2021/1/2,前から"}, TextEncoding::ShiftJis};
            try {
                ShowSpecialDays(platform, filePlacesIn(home.home()), Day2);
                return "no error for an unreadable list";
            } catch (const std::runtime_error &error) {
                if (std::string(error.what()).find(home.file(row.unreadableFile)) ==
                    std::string::npos)
                    return std::string("the error does not name the file: ") + error.what();
            }
            if (Day2.lines != Lines{"2021/1/2,前から"} || Day2.encoding != TextEncoding::ShiftJis)
                return "Day2 changed";
            return {};
        });
        EXPECT_EQ(complaint, "");
    }
}

// Replacing a list by a folder must not throw; that list simply contributes nothing.
TEST(ShowSpecialDays, FolderInPlaceOfAListCountsAsNoFile)
{
    struct Row
    {
        const char *name;
        std::vector<const char *> folders;
        std::string specialDay;
    };
    const std::vector<Row> rows = {
        {"HolidayList", {HolidayListFileName}, "初詣"},
        {"EventList", {EventListFileName}, "元日"},
        {"Both", {HolidayListFileName, EventListFileName}, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TemporaryDirectory home;
        writeNewYearLists(home);
        for (const char *folder : row.folders) {
            std::filesystem::remove(home.file(folder));
            std::filesystem::create_directory(home.file(folder));
        }
        FakePlatform platform;
        platform.setLocalTime(date(2021, 1, 1));

        DayList Day2;
        EXPECT_NO_THROW(
            EXPECT_EQ(ShowSpecialDays(platform, filePlacesIn(home.home()), Day2), row.specialDay));
        // Day2 is empty and has no encoding only when the event list is one of the folders.
        const bool eventFolder =
            std::find(row.folders.begin(), row.folders.end(),
                      std::string_view(EventListFileName)) != row.folders.end();
        EXPECT_EQ(Day2.lines, eventFolder ? Lines{} : Lines{"2021/1/1,初詣"});
        EXPECT_EQ(Day2.encoding.has_value(), !eventFolder);
    }
}

// A Shift_JIS event list without a mark, read and written back unchanged, must give the same
// bytes. This shows that its encoding and CRLF line ends are kept.
TEST(ShowSpecialDays, EventListWrittenBackInItsOwnEncoding)
{
    TemporaryDirectory home;
    const std::string events = iconvFromUtf8("2021/1/1,初詣\r\n2020/12/31,大晦日\r\n", "CP932");
    writeBytes(home.file(EventListFileName), events);
    FakePlatform platform;
    platform.setLocalTime(date(2021, 1, 1));

    DayList Day2;
    EXPECT_EQ(ShowSpecialDays(platform, filePlacesIn(home.home()), Day2), "初詣");
    writeListFile(home.file(EventListFileName), Day2);
    EXPECT_EQ(readBytes(home.file(EventListFileName)), events);
}

} // namespace
} // namespace perchlet
