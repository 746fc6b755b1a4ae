// The readouts write exactly the texts, bar values and colours the widget
// shows, from figures the fake platform controls.

#include "Readouts.h"
#include "FakePlatform.h"
#include "NumberText.h"
#include "ScopedCLocale.h"

#include <gtest/gtest.h>

#include <limits>

#include <clocale>

using namespace perchlet;

namespace {

// The fields are year to second, then a 0, then the day of week counted from Sunday as 0:
// 1989-01-08 with 0 expects the Sunday name.
LocalDateTime at(int year, int month, int day, int hour, int minute, int second, int dayOfWeek)
{
    return {year, month, day, hour, minute, second, 0, dayOfWeek};
}

struct ClockRow
{
    const char *name;
    LocalDateTime time;
    const char *dateSeparator;
    const char *label1;
    const char *text1;
    const char *label2;
};

TEST(ShowClock, FormatsTheThreeClockTexts)
{
    // The rows cover era changes: 1989-01-07 is year 64 of the old era and 1989-01-08 is year 1 of
    // the new one, with 2019-04-30 and 2019-05-01 likewise. Era years are not padded, while months
    // and days are.
    const ClockRow rows[] = {
        {"worked example", at(2021, 9, 14, 8, 5, 9, 2), "/", "2021/09/14   08:05:09", "14日 ( 火 )",
         "令和 3年09月14日"},
        {"last day of Showa", at(1989, 1, 7, 23, 59, 59, 6), "/", "1989/01/07   23:59:59",
         "07日 ( 土 )", "昭和 64年01月07日"},
        {"first day of Heisei", at(1989, 1, 8, 0, 0, 0, 0), "/", "1989/01/08   00:00:00",
         "08日 ( 日 )", "平成 1年01月08日"},
        {"last day of Heisei", at(2019, 4, 30, 12, 0, 0, 2), "/", "2019/04/30   12:00:00",
         "30日 ( 火 )", "平成 31年04月30日"},
        {"first day of Reiwa", at(2019, 5, 1, 0, 0, 1, 3), "/", "2019/05/01   00:00:01",
         "01日 ( 水 )", "令和 1年05月01日"},
        {"two-digit era year", at(2030, 12, 31, 9, 0, 0, 2), "/", "2030/12/31   09:00:00",
         "31日 ( 火 )", "令和 12年12月31日"},
        {"dash date separator", at(2021, 9, 14, 8, 5, 9, 2), "-", "2021-09-14   08:05:09",
         "14日 ( 火 )", "令和 3年09月14日"},
    };
    for (const ClockRow &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh FakePlatform per row keeps one row's separators and time out of the next.
        FakePlatform platform;
        platform.setLocalTime(row.time);
        platform.setDateSeparator(row.dateSeparator);
        FaceContent face;
        ShowClock(face, platform);
        EXPECT_EQ(face.Label1.text, row.label1);
        EXPECT_EQ(face.Text1.text, row.text1);
        EXPECT_EQ(face.Label2.text, row.label2);
    }
}

TEST(ShowClock, UsesTheLocalesWeekdayNamesAndTimeSeparator)
{
    FakePlatform platform;
    platform.setLocalTime(at(2021, 9, 14, 8, 5, 9, 2));
    // Day of week 2 indexes this list and gives "Tue", which replaces the built-in name.
    platform.setWeekdayAbbreviations({"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"});
    platform.setDateSeparator(".");
    // The time separator is set on its own, so the time uses "." because of this line and not
    // because of the date separator.
    platform.setTimeSeparator(".");
    FaceContent face;
    ShowClock(face, platform);
    EXPECT_EQ(face.Label1.text, "2021.09.14   08.05.09");
    EXPECT_EQ(face.Text1.text, "14日 ( Tue )");
    EXPECT_EQ(face.Label2.text, "令和 3年09月14日");
}

TEST(ShowClock, ReadsTheClockOnceForEachText)
{
    // Around midnight the three texts may disagree, each showing its own reading.
    const LocalDateTime readings[] = {at(2021, 9, 14, 23, 59, 59, 2), at(2021, 9, 15, 0, 0, 0, 3),
                                      at(2021, 9, 16, 0, 0, 1, 4)};
    FakePlatform platform;
    int next = 0;
    // Each call returns the next reading. The expected texts show the order: Label1 takes the 14th
    // at 23:59:59, Text1 the 15th (Wednesday) and Label2 the 16th.
    platform.setClock([&] { return readings[next++ % 3]; });
    FaceContent face;
    ShowClock(face, platform);
    // Exactly three reads: reading once and reusing the value would make all three texts agree.
    EXPECT_EQ(platform.clockReadings(), 3);
    EXPECT_EQ(face.Label1.text, "2021/09/14   23:59:59");
    EXPECT_EQ(face.Text1.text, "15日 ( 水 )");
    EXPECT_EQ(face.Label2.text, "令和 3年09月16日");
}

TEST(FormatFixed, RoundsHalvesAwayFromZeroWithTheLocalesSeparator)
{
    // 7.125 is exact in binary, a true tie, so it rounds away from zero to 7.13, and -7.125 to
    // -7.13. -0.001 gives "0.00" with no sign. 9.996 carries into a new digit, giving "10.00".
    // With 0 decimals no separator is written.
    const struct
    {
        double value;
        int decimals;
        const char *separator;
        const char *text;
    } rows[] = {
        {7.125, 2, ".", "7.13"},     {7.1220703125, 2, ".", "7.12"},
        {15.90625, 2, ".", "15.91"}, {-7.125, 2, ".", "-7.13"},
        {999.5, 0, ".", "1000"},     {9.996, 2, ".", "10.00"},
        {0.0, 2, ".", "0.00"},       {-0.001, 2, ".", "0.00"},
        {7.125, 2, ",", "7,13"},     {1.125, 2, ".", "1.13"},
        {99.95, 1, ".", "100.0"},    {123456789.0, 0, ".", "123456789"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(formatFixed(row.value, row.decimals, row.separator), row.text)
            << row.value << " with " << row.decimals << " decimals";
}

// Only exact halves go to the even neighbour (12.5→12, 13.5→14, -0.5→0); 60.94 rounds normally.
// Out-of-range 1e300 saturates at INT64_MAX.
TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour)
{
    const struct
    {
        double value;
        std::int64_t rounded;
    } rows[] = {{12.5, 12}, {13.5, 14}, {59.5, 60}, {58.5, 58},  {-0.6, -1}, {-0.4, 0},
                {-0.5, 0},  {-1.5, -2}, {62.5, 62}, {60.94, 61}, {0.0, 0},   {1e300, INT64_MAX}};
    for (const auto &row : rows)
        EXPECT_EQ(roundHalfEven(row.value), row.rounded) << row.value;
}

// Below 1000 bytes the count is written whole with "Bytes". From 1000 the next 1024-based unit is
// used: 1000/1024 = 0.977 gives "0.98 KB", 123456789/1048576 = 117.7 gives "118 MB".
// 1099511627776000 is exactly 1000 TiB and yields "ERROR", while one byte less still rounds to
// "1000 TB".
TEST(FormatByteSize, GivesThreeSignificantDigitsAndAUnit)
{
    const struct
    {
        std::int64_t bytes;
        const char *text;
    } rows[] = {
        {0, "0 Bytes"},
        {999, "999 Bytes"},
        {1000, "0.98 KB"},
        {1023, "1.00 KB"},
        {1152, "1.13 KB"},
        {10240, "10.0 KB"},
        {1023488, "1000 KB"},
        {1024000, "0.98 MB"},
        {123456789, "118 MB"},
        {100000000000, "93.1 GB"},
        {255999995904, "238 GB"},
        {2199023255552, "2.00 TB"},
        {1099511627775999, "1000 TB"},
        {1099511627776000, "ERROR"},
        {INT64_MAX, "ERROR"},
        {-1, "-1 Bytes"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(FormatByteSize(row.bytes), row.text) << row.bytes;
}

TEST(FormatByteSize, KeepsUnitAndPrecisionWhenRoundingUp)
{
    // 1023488/1024 = 999.5, which rounds to 1000 yet stays in KB instead of becoming "0.98 MB".
    EXPECT_EQ(FormatByteSize(1023488), "1000 KB");   // 999.5 KB
    // 9.996 KB keeps the two decimals picked for the unrounded value, unlike 10240 bytes, which
    // gives "10.0 KB".
    EXPECT_EQ(FormatByteSize(10236), "10.00 KB");    // 9.996 KB keeps two decimals
    EXPECT_EQ(FormatByteSize(1152, ","), "1,13 KB"); // the user's decimal separator
}

struct MemoryRow
{
    const char *name;
    // std::nullopt stands for a failed memory query.
    std::optional<MemoryStatus> status;
    const char *separator;
    int value;
    const char *label;
    Argb color;
};

TEST(ShowMemory, FillsLabelBarAndColour)
{
    // MemoryStatus holds the total, then the available bytes. In the first row, 7647285248 bytes
    // are used: 7.12 GiB of 15.91, a share of 44.77 % truncated to 44. The colour is LimeGreen
    // below 60, Yellow from 60 and Red from 80. A total under 1 MiB shows as a failed query does.
    const MemoryRow rows[] = {
        {"44 %", MemoryStatus{17079283712, 9431998464}, ".", 44,
         "物理メモリ 44 %   7.12 / 15.91 GB", colors::LimeGreen},
        {"59.995 % truncated", MemoryStatus{17079283712, 6832599040}, ".", 59,
         "物理メモリ 59 %   9.54 / 15.91 GB", colors::LimeGreen},
        {"half rounded up", MemoryStatus{8589934592, 939524096}, ".", 89,
         "物理メモリ 89 %   7.13 / 8.00 GB", colors::Red},
        {"exactly 60 %", MemoryStatus{1000ull * 1048576, 400ull * 1048576}, ".", 60,
         "物理メモリ 60 %   0.59 / 0.98 GB", colors::Yellow},
        {"exactly 80 %", MemoryStatus{1000ull * 1048576, 200ull * 1048576}, ".", 80,
         "物理メモリ 80 %   0.78 / 0.98 GB", colors::Red},
        {"comma locale", MemoryStatus{17079283712, 9431998464}, ",", 44,
         "物理メモリ 44 %   7,12 / 15,91 GB", colors::LimeGreen},
        {"failed query", std::nullopt, ".", 0, "物理メモリ 0 %   0.00 / 0.00 GB",
         colors::LimeGreen},
        {"under 1 MiB", MemoryStatus{1048575, 0}, ".", 0, "物理メモリ 0 %   0.00 / 0.00 GB",
         colors::LimeGreen},
    };
    for (const MemoryRow &row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform platform;
        platform.setMemoryStatus(row.status);
        platform.setDecimalSeparator(row.separator);
        FaceContent face;
        // The bar starts Red, so rows expecting LimeGreen prove that the readout set the colour.
        face.ProgressBar1.Rectangle2 = colors::Red;
        ShowMemory(face, platform);
        EXPECT_EQ(face.ProgressBar1.value(), row.value);
        EXPECT_EQ(face.Label3.text, row.label);
        EXPECT_EQ(face.ProgressBar1.Rectangle2, row.color);
    }
}

// The share is truncated exactly: a whole share is that number, a hair below
// it the one below, whatever the quotient would be in floating point.
TEST(ShowMemory, TruncatesTheShareExactly)
{
    constexpr std::uint64_t MiB = 1048576;
    // In doubles 570/1000*100 comes to 56.99999999999999, which would truncate to 56; the readout
    // must give 57, so the division cannot be a plain floating quotient.
    const struct
    {
        std::uint64_t usedMiB, totalMiB;
        int percentage;
    } rows[] = {
        {569, 1000, 56},    {570, 1000, 57},     {571, 1000, 57}, {9119, 16000, 56},
        {9120, 16000, 57},  {9121, 16000, 57},   {289, 1000, 28}, {290, 1000, 29},
        {291, 1000, 29},    {579, 1000, 57},     {580, 1000, 58}, {581, 1000, 58},
        {16383, 16384, 99}, {16384, 16384, 100}, {0, 16384, 0},   {1, 3, 33},
        {2, 3, 66},         {2, 2, 100},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.usedMiB) + " of " + std::to_string(row.totalMiB));
        FakePlatform platform;
        platform.setMemoryStatus(
            MemoryStatus{row.totalMiB * MiB, (row.totalMiB - row.usedMiB) * MiB});
        FaceContent face;
        ShowMemory(face, platform);
        EXPECT_EQ(face.ProgressBar1.value(), row.percentage);
        // rfind at position 0 returning 0 means the label starts with this prefix.
        EXPECT_EQ(face.Label3.text.rfind("物理メモリ " + std::to_string(row.percentage) + " %", 0),
                  0u)
            << face.Label3.text;
    }
}

// ShowCpu takes the load figure directly, with no platform. 80.5 rounds half to even to 80 yet is
// Red. 103.4 is labelled 103 while the bar holds 100.
TEST(ShowCpu, RoundsHalfToEvenAndColoursByTheUnclampedLoad)
{
    const struct
    {
        double total;
        const char *label;
        int value;
        Argb color;
    } rows[] = {
        {59.5, "CPU使用率 60 %", 60, colors::Yellow},
        {58.5, "CPU使用率 58 %", 58, colors::LimeGreen},
        {79.5, "CPU使用率 80 %", 80, colors::Red},
        {80.5, "CPU使用率 80 %", 80, colors::Red},
        {103.4, "CPU使用率 103 %", 100, colors::Red},
        {-0.4, "CPU使用率 0 %", 0, colors::LimeGreen},
        // Below 0 the bar is empty and keeps the colour of the previous tick.
        {-0.6, "CPU使用率 -1 %", 0, colors::Yellow},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.total);
        FaceContent face;
        // Starting Yellow shows that only the below-zero row leaves the colour as it was.
        face.ProgressBar2.Rectangle2 = colors::Yellow;
        ShowCpu(face, row.total);
        EXPECT_EQ(face.Label4.text, row.label);
        EXPECT_EQ(face.ProgressBar2.value(), row.value);
        EXPECT_EQ(face.ProgressBar2.Rectangle2, row.color);
    }
}

struct DriveRow
{
    const char *name;
    std::string drive;
    // std::nullopt in either size stands for a failed query of that figure.
    std::optional<std::int64_t> freeBytes;
    std::optional<std::int64_t> totalBytes;
    const char *label;
    int value;
    Argb color;
};

TEST(ShowDrive, FillsLabelBarAndColour)
{
    // Worked example: 155999995904 of 255999995904 bytes used is 60.94 %, written as 61. Failed
    // sizes print as "-1 Bytes" with 0 % and LimeGreen. An empty drive name shows the same failure
    // texts even though figures are set for it. A total of 0 gives 0 %.
    const DriveRow rows[] = {
        {"worked example", "C", 100000000000, 255999995904, "C : Free: 93.1 GB  (238 GB)  61%", 61,
         colors::Yellow},
        {"62.5 % rounds to even", "C", 37500000000, 100000000000,
         "C : Free: 34.9 GB  (93.1 GB)  62%", 62, colors::Yellow},
        {"79.5 % rounds to 80", "/", 20500000000, 100000000000, "/ : Free: 19.1 GB  (93.1 GB)  80%",
         80, colors::Red},
        {"failed queries", "/nowhere", std::nullopt, std::nullopt,
         "/nowhere : Free: -1 Bytes  (-1 Bytes)  0%", 0, colors::LimeGreen},
        {"empty drive text", "", 5, 10, " : Free: -1 Bytes  (-1 Bytes)  0%", 0, colors::LimeGreen},
        {"total of 0", "/", 0, 0, "/ : Free: 0 Bytes  (0 Bytes)  0%", 0, colors::LimeGreen},
    };
    for (const DriveRow &row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform platform;
        platform.setDrive(row.drive, {row.freeBytes, row.totalBytes});
        FaceContent face;
        face.ProgressBar3.Rectangle2 = colors::Red;
        ShowDrive(face, platform, row.drive);
        EXPECT_EQ(face.Label5.text, row.label);
        EXPECT_EQ(face.ProgressBar3.value(), row.value);
        EXPECT_EQ(face.ProgressBar3.Rectangle2, row.color);
    }
}

// The used share is rounded exactly: halves go to the even neighbour, one
// byte either side of a half goes the way it leans.
TEST(ShowDrive, RoundsTheShareExactlyHalfToEven)
{
    // Free 42500000000 of 1e11 is exactly 57.5 % used and goes to even 58; one byte more free
    // leans to 57, one byte less to 58. The INT64_MAX totals check that the share is worked out
    // without overflow.
    constexpr std::int64_t total = 100000000000;
    const struct
    {
        std::int64_t freeBytes, totalBytes;
        int percentage;
    } rows[] = {
        {42500000000, total, 58}, // 57.5 %
        {42500000001, total, 57},
        {42499999999, total, 58},
        {45500000000, total, 54}, // 54.5 %
        {45500000001, total, 54},
        {45499999999, total, 55},
        {37500000000, total, 62}, // 62.5 %
        {20500000000, total, 80}, // 79.5 %
        {0, total, 100},
        {total, total, 0},
        {1, 2, 50},
        {1, 8, 88}, // 87.5 %
        {0, std::numeric_limits<std::int64_t>::max(), 100},
        {std::numeric_limits<std::int64_t>::max() / 2, std::numeric_limits<std::int64_t>::max(),
         50},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.freeBytes) + " free of " + std::to_string(row.totalBytes));
        FakePlatform platform;
        platform.setDrive("C", {row.freeBytes, row.totalBytes});
        FaceContent face;
        ShowDrive(face, platform, "C");
        EXPECT_EQ(face.ProgressBar3.value(), row.percentage);
        // The percentage follows two spaces with no space before the sign, as in "  61%".
        const std::string ending = "  " + std::to_string(row.percentage) + "%";
        EXPECT_EQ(face.Label5.text.substr(face.Label5.text.size() - ending.size()), ending)
            << face.Label5.text;
    }
}

TEST(ShowDrive, WritesSizesWithTheLocalesDecimalSeparator)
{
    FakePlatform platform;
    platform.setDecimalSeparator(",");
    platform.setDrive("/", {100000000000, 255999995904});
    FaceContent face;
    ShowDrive(face, platform, "/");
    // Only the free size takes the comma: "238 GB" has no decimals and the percentage never does.
    EXPECT_EQ(face.Label5.text, "/ : Free: 93,1 GB  (238 GB)  61%");
}

// QApplication puts the C library under the user's locale; the number texts
// must not follow it, whatever its decimal point is.
TEST(NumberTexts, AreTheSameUnderEveryCLocale)
{
    // The C runtime's own names: glibc's on Linux, the Windows runtime's there.
    struct Locale
    {
        const char *name;
        const char *decimalPoint;
    };
#ifdef _WIN32
    const Locale locales[] = {
        {"German_Germany.1252", ","}, {"Japanese_Japan.932", "."}, {"C", "."}};
#else
    const Locale locales[] = {{"de_DE.UTF-8", ","}, {"ja_JP.UTF-8", "."}, {"C", "."}};
#endif
    // Each locale is set in turn and undone when its scope ends.
    for (const auto &[locale, decimalPoint] : locales) {
        SCOPED_TRACE(locale);
        const perchlet::testing::ScopedCLocale scope(locale);
        // The test stops for a locale that the system has not installed.
        ASSERT_TRUE(scope.active()) << "locale not generated: " << locale;
        // The runtime really switched: the German one writes a decimal comma.
        EXPECT_EQ(std::localeconv()->decimal_point, std::string(decimalPoint));

        // The separator passed in wins, whatever the locale's own: a comma appears under "C" and a
        // point under the German locale.
        EXPECT_EQ(formatFixed(7.125, 2, ","), "7,13");
        EXPECT_EQ(formatFixed(15.90625, 2, "."), "15.91");
        EXPECT_EQ(formatFixed(-7.125, 2, "."), "-7.13");
        EXPECT_EQ(formatFixed(999.5, 0, ","), "1000");
        EXPECT_EQ(formatFixed(0.0, 2, ","), "0,00");
        EXPECT_EQ(FormatByteSize(1152, ","), "1,13 KB");
        EXPECT_EQ(FormatByteSize(100000000000, "."), "93.1 GB");
        EXPECT_EQ(FormatByteSize(999), "999 Bytes");
        EXPECT_EQ(twoDigits(9), "09");

        // Both separators are tried under every locale, so the readout's text never takes the C
        // library's decimal point.
        for (const char *separator : {",", "."}) {
            FakePlatform platform;
            platform.setDecimalSeparator(separator);
            platform.setMemoryStatus(MemoryStatus{17079283712, 9431998464});
            platform.setDrive("/", {100000000000, 255999995904});
            FaceContent face;
            ShowMemory(face, platform);
            ShowDrive(face, platform, "/");
            const std::string s = separator;
            EXPECT_EQ(face.Label3.text, "物理メモリ 44 %   7" + s + "12 / 15" + s + "91 GB");
            EXPECT_EQ(face.Label5.text, "/ : Free: 93" + s + "1 GB  (238 GB)  61%");
        }
    }
}

// The exact binary value decides a tie, however far its digits run.
TEST(FormatFixed, TellsTiesFromNearTiesExactly)
{
    // 0.125 is stored exactly, so it is a tie and rounds up. 1.005 is stored just below, so it
    // rounds down.
    EXPECT_EQ(formatFixed(0.125, 2, "."), "0.13");            // an exact tie
    EXPECT_EQ(formatFixed(1.005, 2, "."), "1.00");            // 1.00499999999999989...
    EXPECT_EQ(formatFixed(5e-324, 2, "."), "0.00");           // the smallest double
    // 0.5 + 2^-53 is the next double above one half, and 0.49999999999999994 the last one below
    // it.
    EXPECT_EQ(formatFixed(0.5 + 0x1p-53, 0, "."), "1");       // just over a half
    EXPECT_EQ(formatFixed(0.49999999999999994, 0, "."), "0"); // just under a half
    // 1e20 is written in full digits with no exponent.
    EXPECT_EQ(formatFixed(1e20, 2, ","), "100000000000000000000,00");
}

TEST(LevelBar, HoldsItsValueWithinRange)
{
    LevelBar bar;
    // setValue clamps to 0..100, including the extremes of std::int64_t.
    for (const auto &[set, held] : std::vector<std::pair<std::int64_t, int>>{
             {-5, 0}, {0, 0}, {42, 42}, {100, 100}, {101, 100}, {INT64_MAX, 100}, {INT64_MIN, 0}}) {
        bar.setValue(set);
        EXPECT_EQ(bar.value(), held) << set;
    }
}

} // namespace
