/*
 * Checks LinuxPlatform and the free helpers it is built from, against fixed inputs and against the
 * running system. Locale tests build a platform from explicit time and numeric locale names, or
 * from the LC_ALL, LC_TIME, LC_NUMERIC and LANG variables, and compare weekday names and
 * separators. Pure helpers such as icuLocaleId, fieldSeparator, parseMemInfo,
 * blockDeviceMountPoints and isDiskDeviceName are fed table rows. Live tests read /proc/meminfo,
 * statvfs, /proc/self/mounts, the clock and the process list themselves and require the platform
 * to agree within stated tolerances. LocaleEnvironment and TimeZoneScope put back the environment
 * they change, so later tests see the original values.
 */
#include "LinuxPlatform.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <sys/statvfs.h>
#include <unistd.h>

namespace perchlet {
namespace {

// ---- Locale pieces ----

TEST(LinuxPlatformLocale, TakesWeekdayAndSeparatorsFromTheLocale)
{
    // One locale case: a label for SCOPED_TRACE, the two locale names given to the constructor,
    // and the expected Tuesday abbreviation and date, time and decimal separators.
    struct Row
    {
        const char *name;
        const char *timeLocale;
        const char *numericLocale;
        const char *tuesday;
        const char *date;
        const char *time;
        const char *decimal;
    };
    // Date separators here are slash, dot, dash and a dot followed by a space; one locale uses a
    // dot between hours and minutes. The last row gives different time and numeric locales, so the
    // decimal separator must come from the numeric locale alone while the weekday and date still
    // follow the time locale.
    const std::vector<Row> rows = {
        {"japanese", "ja_JP.UTF-8", "ja_JP.UTF-8", "火", "/", ":", "."},
        {"american", "en_US.UTF-8", "en_US.UTF-8", "Tue", "/", ":", "."},
        {"german with modifier", "de_DE.UTF-8@euro", "de_DE.UTF-8@euro", "Di.", ".", ":", ","},
        {"dutch dash", "nl_NL.UTF-8", "nl_NL.UTF-8", "di", "-", ":", ","},
        {"swedish dash", "sv_SE.UTF-8", "sv_SE.UTF-8", "tis", "-", ":", ","},
        {"danish dot in time", "da_DK.UTF-8", "da_DK.UTF-8", "tirs.", ".", ".", ","},
        {"korean day period before hour", "ko_KR.UTF-8", "ko_KR.UTF-8", "화", ". ", ":", "."},
        {"C", "C", "C", "Tue", "/", ":", "."},
        {"unset", "", "", "Tue", "/", ":", "."},
        {"time and numbers apart", "ja_JP.UTF-8", "de_DE.UTF-8", "火", "/", ":", ","},
    };
    for (const Row &row : rows) {
        // Labels every failure inside this iteration with the row name, since all rows share the
        // same four checks.
        SCOPED_TRACE(row.name);
        // A new platform for each row, so no locale setting carries over from the row before.
        LinuxPlatform platform(row.timeLocale, row.numericLocale);
        // Index 2 is Tuesday because weekdays count from Sunday as 0, as the next test checks day
        // by day.
        EXPECT_EQ(platform.weekdayAbbreviation(2), row.tuesday);
        EXPECT_EQ(platform.dateSeparator(), row.date);
        EXPECT_EQ(platform.timeSeparator(), row.time);
        EXPECT_EQ(platform.decimalSeparator(), row.decimal);
    }
}

TEST(LinuxPlatformLocale, JapaneseWeekdaysRunFromSundayAndOthersAreEmpty)
{
    LinuxPlatform platform("ja_JP.UTF-8", "ja_JP.UTF-8");
    const std::vector<std::string> expected = {"日", "月", "火", "水", "木", "金", "土"};
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(platform.weekdayAbbreviation(day), expected[static_cast<std::size_t>(day)])
            << day;
    // Indices outside 0 to 6 give an empty string rather than failing.
    EXPECT_EQ(platform.weekdayAbbreviation(-1), "");
    EXPECT_EQ(platform.weekdayAbbreviation(7), "");
}

// Sets locale variables for one test and puts the old values back.
class LocaleEnvironment : public ::testing::Test
{
protected:
    // Saves each variable that is set and then clears it, so every test starts with none of the
    // four and only what the test sets takes effect.
    void SetUp() override
    {
        for (const char *name : names_) {
            if (const char *value = std::getenv(name))
                saved_[name] = value;
            ::unsetenv(name);
        }
    }
    // Clears each variable first, so a value the test set does not outlive the test when nothing
    // was saved, then restores the saved values.
    void TearDown() override
    {
        for (const char *name : names_) {
            ::unsetenv(name);
            if (auto found = saved_.find(name); found != saved_.end())
                ::setenv(name, found->second.c_str(), 1);
        }
    }

    // The variables the test may set; they are cleared in SetUp, between rows and in TearDown.
    static constexpr const char *names_[] = {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LANG"};
    // Values found before the test, keyed by variable name; a missing key means the variable was
    // unset.
    std::map<std::string, std::string> saved_;
};

// Expected results follow the order LC_ALL, then the category's own variable, then LANG. For
// example, the third row sets LANG to ja_JP and LC_TIME to de_DE, so dates take the German dot,
// while numbers, which LC_TIME does not govern, keep the Japanese decimal dot.
TEST_F(LocaleEnvironment, ChoosesLcAllThenCategoryThenLang)
{
    struct Row
    {
        const char *name;
        std::map<std::string, std::string> variables;
        const char *date;
        const char *decimal;
    };
    // An empty LC_ALL counts as unset, so LC_TIME still decides the date separator and numbers
    // fall back to the C locale's dot.
    const std::vector<Row> rows = {
        {"LANG alone", {{"LANG", "de_DE.UTF-8"}}, ".", ","},
        {"categories over LANG",
         {{"LANG", "ja_JP.UTF-8"}, {"LC_TIME", "nl_NL.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"}},
         "-",
         ","},
        {"LC_TIME does not set numbers",
         {{"LANG", "ja_JP.UTF-8"}, {"LC_TIME", "de_DE.UTF-8"}},
         ".",
         "."},
        {"LC_ALL over everything",
         {{"LANG", "ja_JP.UTF-8"}, {"LC_TIME", "ja_JP.UTF-8"}, {"LC_ALL", "nl_NL.UTF-8"}},
         "-",
         ","},
        {"empty LC_ALL is unset", {{"LC_ALL", ""}, {"LC_TIME", "de_DE.UTF-8"}}, ".", "."},
        {"nothing set", {}, "/", "."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Clearing all four variables before each row keeps one row's settings from leaking into
        // the next.
        for (const char *name : names_)
            ::unsetenv(name);
        for (const auto &[name, value] : row.variables)
            ::setenv(name.c_str(), value.c_str(), 1);
        // Built without arguments, so it takes its locales from the variables just set.
        LinuxPlatform platform;
        EXPECT_EQ(platform.dateSeparator(), row.date);
        EXPECT_EQ(platform.decimalSeparator(), row.decimal);
    }
}

TEST(IcuLocaleId, ConvertsPosixLocaleNames)
{
    // The codeset and any modifier are dropped, except latin and cyrillic, which become a Latn or
    // Cyrl script tag placed between language and region. A dash becomes an underscore, and C,
    // C.UTF-8, POSIX and the empty name all map to en_US_POSIX.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"ja_JP.UTF-8", "ja_JP"},
        {"de_DE.UTF-8@euro", "de_DE"},
        {"de_DE@euro", "de_DE"},
        {"sr_RS@latin", "sr_Latn_RS"},
        {"sr_RS.UTF-8@cyrillic", "sr_Cyrl_RS"},
        {"uz@cyrillic", "uz_Cyrl"},
        {"en_US", "en_US"},
        {"en-GB", "en_GB"},
        {"C", "en_US_POSIX"},
        {"C.UTF-8", "en_US_POSIX"},
        {"POSIX", "en_US_POSIX"},
        {"", "en_US_POSIX"},
    };
    for (const auto &[posix, icu] : rows)
        EXPECT_EQ(icuLocaleId(posix), icu) << posix;
}

TEST(FieldSeparator, TakesFirstLiteralBetweenTwoWantedFields)
{
    struct Row
    {
        const char *pattern;
        const char *fields;
        const char *expected;
    };
    // The expected separator is the literal between the first two neighbouring fields whose
    // letters are wanted, with quotes removed, so HH 'h' mm gives " h " and a doubled quote gives
    // one quote. Unwanted fields such as a or EEE are passed over. When no literal stands between
    // two wanted fields, as in yyyyMMdd, an empty pattern or a single wanted field, the fallback
    // "/" is returned.
    const std::vector<Row> rows = {
        {"y/MM/dd", "yMd", "/"}, {"dd.MM.yy", "yMd", "."},   {"y. MM. dd.", "yMd", ". "},
        {"a h:mm", "Hhms", ":"}, {"h:mm a", "Hhms", ":"},    {"HH 'h' mm", "Hhms", " h "},
        {"H''mm", "Hhms", "'"},  {"EEE, d-M-y", "yMd", "-"}, {"yyyyMMdd", "yMd", "/"},
        {"", "yMd", "/"},        {"'at' HH", "Hhms", "/"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(fieldSeparator(row.pattern, row.fields, "/"), row.expected) << row.pattern;
}

// ---- Japanese era ----

TEST(LinuxPlatformEra, NamesEraAndYearOfTheImperialCalendar)
{
    // A calendar date, with the era name and the year within that era expected for it.
    struct Row
    {
        LocalDateTime date;
        const char *era;
        int year;
    };
    // Each change of era is tested on its last day and on the first day of the next era, whose
    // year is 1. The repeated row and the rows that share a year or month with their neighbours
    // cover repeated and nearby queries on one platform.
    const std::vector<Row> rows = {
        {{1989, 1, 7}, "昭和", 64},  {{1989, 1, 8}, "平成", 1},    {{2019, 4, 30}, "平成", 31},
        {{2019, 5, 30}, "令和", 1},  {{2019, 5, 1}, "令和", 1},    {{2019, 5, 1}, "令和", 1},
        {{2021, 9, 14}, "令和", 3},  {{1926, 12, 24}, "大正", 15}, {{1926, 12, 25}, "昭和", 1},
        {{1912, 7, 29}, "明治", 45}, {{1912, 7, 30}, "大正", 1},   {{2000, 2, 29}, "平成", 12},
        {{2100, 3, 1}, "令和", 82},
    };
    // Runs a different locale on purpose: the era line never follows the user's locale.
    // One platform answers the rows in order, as the clock asks day after day;
    // neighbours share the year and the day or the month.
    LinuxPlatform platform("de_DE.UTF-8", "de_DE.UTF-8");
    for (const Row &row : rows) {
        // Every row goes to the same platform, so anything japaneseEra keeps between calls must
        // still give the right answer for the next date.
        const EraDate era = platform.japaneseEra(row.date);
        EXPECT_EQ(era.eraName, row.era)
            << row.date.year << "-" << row.date.month << "-" << row.date.day;
        EXPECT_EQ(era.eraYear, row.year)
            << row.date.year << "-" << row.date.month << "-" << row.date.day;
    }
}

// ---- Clock ----

TEST(LinuxPlatformClock, ReadsTheLocalWallClock)
{
    LinuxPlatform platform("C", "C");
    // Reading time() before and after localTime brackets the reading; if the second changes during
    // the call, the reading matches one of the two moments.
    const std::time_t before = std::time(nullptr);
    const LocalDateTime now = platform.localTime();
    const std::time_t after = std::time(nullptr);

    // Converts with localtime_r in the same local zone and compares fields after undoing struct
    // tm's 1900 year offset and its zero-based month.
    const auto matches = [&](std::time_t moment) {
        std::tm local{};
        localtime_r(&moment, &local);
        return now.year == local.tm_year + 1900 && now.month == local.tm_mon + 1 &&
               now.day == local.tm_mday && now.hour == local.tm_hour &&
               now.minute == local.tm_min && now.second == local.tm_sec;
    };
    EXPECT_TRUE(matches(before) || matches(after));
    // The milliseconds must stay within one second, 0 to 999.
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LE(now.millisecond, 999);

    namespace chrono = std::chrono;
    // The date is rebuilt with chrono to get the weekday independently; c_encoding counts Sunday
    // as 0, the numbering dayOfWeek must use.
    const chrono::year_month_day date{chrono::year(now.year), chrono::month(now.month),
                                      chrono::day(now.day)};
    EXPECT_EQ(now.dayOfWeek,
              static_cast<int>(chrono::weekday(chrono::sys_days(date)).c_encoding()));
}

// Sets TZ for one test and restores it, and the C library's zone, afterwards.
class TimeZoneScope
{
public:
    TimeZoneScope()
    {
        // An unset TZ is recorded as an empty optional, not an empty string, so the destructor can
        // unset it again.
        if (const char *value = std::getenv("TZ"))
            previous_ = value;
    }
    ~TimeZoneScope()
    {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // Copying is deleted so that only one object ever restores the saved value.
    TimeZoneScope(const TimeZoneScope &) = delete;
    TimeZoneScope &operator=(const TimeZoneScope &) = delete;

private:
    // The TZ value found at construction, or nothing when TZ was unset.
    std::optional<std::string> previous_;
};

// Minutes since midnight, 0 to 1439; 9:30 gives 570.
int minuteOfDay(const LocalDateTime &time)
{
    return time.hour * 60 + time.minute;
}

// TZ is changed with setenv alone and tzset is never called in between, so the test requires each
// localTime call to use the current TZ.
TEST(LinuxPlatformClock, FollowsAChangeOfTimeZone)
{
    const TimeZoneScope scope;
    LinuxPlatform platform("C", "C");
    // Three readings; when the minute turns between them, the readings are taken again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        ::setenv("TZ", "UTC", 1);
        const LocalDateTime before = platform.localTime();
        ::setenv("TZ", "Asia/Tokyo", 1);
        const LocalDateTime tokyo = platform.localTime();
        ::setenv("TZ", "UTC", 1);
        const LocalDateTime after = platform.localTime();
        // When the two UTC readings fall in different minutes, the Tokyo reading could belong to
        // either one, so the attempt is repeated, at most five times.
        if (minuteOfDay(before) != minuteOfDay(after))
            continue;
        // Adding 1440 before the modulo keeps the difference positive across midnight. Tokyo 00:10
        // against UTC 15:10 gives (10 - 910 + 1440) % 1440 = 540, which is nine hours.
        EXPECT_EQ((minuteOfDay(tokyo) - minuteOfDay(after) + 1440) % 1440, 9 * 60)
            << "Tokyo " << tokyo.hour << ":" << tokyo.minute << ", UTC " << after.hour << ":"
            << after.minute;
        // The same offset checked on hours alone: Tokyo 0 against UTC 15 gives (0 - 15 + 24) % 24
        // = 9.
        EXPECT_EQ((tokyo.hour - after.hour + 24) % 24, 9);
        return;
    }
    // Reached only if all five attempts saw the minute change.
    FAIL() << "the minute kept turning between the readings";
}

// ---- Memory ----

TEST(LinuxPlatformMemory, AgreesWithProcMeminfo)
{
    std::ifstream file("/proc/meminfo");
    std::map<std::string, std::uint64_t> kilobytes;
    std::string key;
    std::uint64_t value = 0;
    // Builds its own map from each key, colon included, to its value in kilobytes. Lines with no
    // number after the key fail the extraction and are skipped.
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        if (fields >> key >> value)
            kilobytes[key] = value;
    }
    ASSERT_TRUE(kilobytes.contains("MemTotal:"));
    ASSERT_TRUE(kilobytes.contains("MemAvailable:"));

    LinuxPlatform platform("C", "C");
    const std::optional<MemoryStatus> status = platform.memoryStatus();
    ASSERT_TRUE(status.has_value());
    // The platform reports bytes, so the kilobyte figure is multiplied by 1024.
    EXPECT_EQ(status->totalPhys, kilobytes["MemTotal:"] * 1024);
    // Available memory moves between the two readings; a tenth of the total is plenty.
    const auto expectedAvailable = static_cast<double>(kilobytes["MemAvailable:"] * 1024);
    EXPECT_NEAR(static_cast<double>(status->availPhys), expectedAvailable,
                static_cast<double>(status->totalPhys) / 10);
    // Available memory can never exceed the total.
    EXPECT_LE(status->availPhys, status->totalPhys);
}

TEST(ParseMemInfo, NeedsBothFieldsInKilobytes)
{
    struct Row
    {
        const char *name;
        const char *text;
        std::optional<MemoryStatus> expected;
    };
    // Both MemTotal and MemAvailable must be present with a number. 16679008 kB becomes 16679008 ×
    // 1024 = 17079304192 bytes. A total of 2^54 kB would be 2^64 bytes, which does not fit in 64
    // bits, so the whole result is refused. An available figure above the total is cut down to the
    // total.
    const std::vector<Row> rows = {
        {"both fields",
         "MemTotal:       16679008 kB\nMemFree:         1000000 kB\nMemAvailable:    9210936 kB\n",
         MemoryStatus{17079304192, 9431998464}},
        {"fields in any order, no final newline", "MemAvailable: 1 kB\nMemTotal: 2 kB",
         MemoryStatus{2048, 1024}},
        {"MemAvailable missing", "MemTotal: 16679008 kB\nMemFree: 1000000 kB\n", std::nullopt},
        {"MemTotal missing", "MemFree: 1 kB\nMemAvailable: 1 kB\n", std::nullopt},
        {"no number", "MemTotal: kB\nMemAvailable: 1 kB\n", std::nullopt},
        {"overflowing bytes", "MemTotal: 18014398509481984 kB\nMemAvailable: 1 kB\n", std::nullopt},
        {"available above total is capped", "MemTotal: 4 kB\nMemAvailable: 8 kB\n",
         MemoryStatus{4096, 4096}},
        {"empty", "", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<MemoryStatus> status = parseMemInfo(row.text);
        // Presence is compared first, and the values are only read when both sides hold one, so an
        // unexpected nullopt ends the row before an empty optional is dereferenced.
        ASSERT_EQ(status.has_value(), row.expected.has_value());
        if (status) {
            EXPECT_EQ(status->totalPhys, row.expected->totalPhys);
            EXPECT_EQ(status->availPhys, row.expected->availPhys);
        }
    }
}

// ---- Drives ----

TEST(LinuxPlatformDisk, AgreesWithStatvfsForRoot)
{
    struct statvfs root = {};
    ASSERT_EQ(statvfs("/", &root), 0);
    LinuxPlatform platform("C", "C");
    const std::optional<std::int64_t> total = platform.diskTotalBytes("/");
    const std::optional<std::int64_t> free = platform.diskFreeBytes("/");
    ASSERT_TRUE(total.has_value());
    ASSERT_TRUE(free.has_value());
    // The total is the block count times the fragment size, as statvfs gives it.
    EXPECT_EQ(*total, static_cast<std::int64_t>(root.f_blocks * root.f_frsize));
    // Other programs write to the disk meanwhile; a hundredth of it is plenty.
    EXPECT_NEAR(static_cast<double>(*free), static_cast<double>(root.f_bavail * root.f_frsize),
                static_cast<double>(*total) / 100);
    EXPECT_LE(*free, *total);
}

TEST(LinuxPlatformDisk, FailsForMissingOrEmptyPath)
{
    LinuxPlatform platform("C", "C");
    // An empty path and a path that does not exist both give no value for either query.
    for (const std::string path : {"", "/no/such/perchlet/path"}) {
        EXPECT_FALSE(platform.diskFreeBytes(path).has_value()) << path;
        EXPECT_FALSE(platform.diskTotalBytes(path).has_value()) << path;
    }
}

TEST(LinuxPlatformDrives, ListsRootWhenOnADiskSortedAndUnique)
{
    // The mount that holds "/" is the last one mounted there.
    std::ifstream mounts("/proc/self/mounts");
    std::string rootDevice;
    std::string device, mountPoint;
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        // rootDevice is overwritten on every match, so the last mount of "/" wins, since a later
        // mount hides the earlier ones.
        if (fields >> device >> mountPoint && mountPoint == "/")
            rootDevice = device;
    }

    LinuxPlatform platform("C", "C");
    const std::vector<std::string> drives = platform.localDrives();
    EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end()));
    // Sorted with no two equal neighbours means every drive appears once.
    EXPECT_EQ(std::adjacent_find(drives.begin(), drives.end()), drives.end());
    for (const std::string &drive : drives)
        EXPECT_TRUE(std::filesystem::is_directory(drive)) << drive;
    // A root on an overlay or a tmpfs (a container) is no drive; one on a disk is.
    const bool rootOnDisk =
        rootDevice.starts_with("/dev/") && isDiskDeviceName(kernelDeviceName(rootDevice));
    // "/" is listed exactly when its device is under /dev/ and its kernel name is a disk name.
    EXPECT_EQ(std::find(drives.begin(), drives.end(), "/") != drives.end(), rootOnDisk)
        << "/ is on " << rootDevice;
}

TEST(KernelDeviceName, FollowsLinksToTheDeviceNode)
{
    const testing::TemporaryDirectory directory;
    const std::filesystem::path folder = directory.file("devices");
    std::filesystem::create_directories(folder);
    // The link is relative, so it resolves against the devices folder and points to sr0-node
    // beside that folder.
    std::filesystem::create_symlink("../sr0-node", folder / "cdrom");
    // Creates the empty file the link points to, so the link leads to something that exists.
    std::ofstream(folder.parent_path() / "sr0-node").close();
    EXPECT_EQ(kernelDeviceName((folder / "cdrom").string()), "sr0-node");
    // A path that leads nowhere keeps its own last part.
    EXPECT_EQ(kernelDeviceName("/dev/no-such-perchlet-device"), "no-such-perchlet-device");
}

TEST(IsDiskDeviceName, LeavesOutLoopOpticalAndRamDevices)
{
    // Partitions and NVMe, virtio, Xen, IDE, MMC, RAID and device-mapper names count as disks.
    // Loop, sr, ram and zram names do not; zram must be refused too, although it does not begin
    // with ram.
    for (const char *name : {"sda", "sda1", "nvme0n1p2", "vda", "vdb3", "xvda1", "hda1",
                             "mmcblk0p1", "md0", "md127", "dm-0", "dm-12", "root", "nbd0"})
        EXPECT_TRUE(isDiskDeviceName(name)) << name;
    for (const char *name : {"loop0", "loop12", "sr0", "sr1", "ram0", "ram15", "zram0", "zram3"})
        EXPECT_FALSE(isDiskDeviceName(name)) << name;
}

TEST(BlockDeviceMountPoints, LeavesOutLoopOpticalAndRamDevicesAfterResolvingLinks)
{
    // A desktop with snaps, a DVD, a RAM disk, LVM and an encrypted volume.
    const std::string mounts = "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
                               "/dev/loop3 /snap/core22/1234 squashfs ro,nodev,relatime 0 0\n"
                               "/dev/loop4 /snap/firefox/5678 squashfs ro,nodev,relatime 0 0\n"
                               "/dev/nvme0n1p1 /boot/efi vfat rw,relatime 0 0\n"
                               "/dev/sr0 /media/user/DVD iso9660 ro,nosuid,nodev 0 0\n"
                               "/dev/cdrom /media/cd iso9660 ro 0 0\n"
                               "/dev/zram0 /var/tmp ext4 rw 0 0\n"
                               "/dev/ram0 /mnt/ram ext2 rw 0 0\n"
                               "/dev/mapper/vg-home /home ext4 rw 0 0\n"
                               "/dev/mapper/crypt /srv ext4 rw 0 0\n"
                               "/dev/disk/by-uuid/1234-abcd /data ext4 rw 0 0\n"
                               "/dev/disk/by-label/snapimage /snap/other/1 squashfs ro 0 0\n"
                               "/dev/sda1 /mnt/usb vfat rw 0 0\n"
                               "/dev/mmcblk0p1 /media/card vfat rw 0 0\n"
                               "/dev/md0 /raid ext4 rw 0 0\n"
                               "/dev/vdb /vd ext4 rw 0 0\n"
                               "/dev/xvdf /xvd ext4 rw 0 0\n"
                               "/dev/hda1 /old ext4 rw 0 0\n"
                               "/dev/sda1 /mnt/usb vfat rw 0 0\n"
                               "tmpfs /run tmpfs rw 0 0\n";
    // Maps device paths to kernel names as link resolution would: /dev/cdrom becomes sr1 and the
    // by-label path becomes loop7, so both are refused, while the mapper and by-uuid paths become
    // disks.
    const std::map<std::string, std::string> links = {
        {"/dev/cdrom", "sr1"},
        {"/dev/mapper/vg-home", "dm-1"},
        {"/dev/mapper/crypt", "dm-2"},
        {"/dev/disk/by-uuid/1234-abcd", "sdb2"},
        {"/dev/disk/by-label/snapimage", "loop7"},
    };
    std::vector<std::string> asked;
    // Records every device it is asked about. A path with no entry gives its last component, the
    // same as kernelDeviceName gives for a path that leads nowhere.
    const auto resolve = [&](const std::string &device) {
        asked.push_back(device);
        const auto link = links.find(device);
        return link != links.end() ? link->second : device.substr(device.rfind('/') + 1);
    };
    // Sorted, with the repeated /dev/sda1 line listed once, and with no snap, optical, RAM or
    // tmpfs mount points.
    const std::vector<std::string> expected = {"/",           "/boot/efi", "/data", "/home",
                                               "/media/card", "/mnt/usb",  "/old",  "/raid",
                                               "/srv",        "/vd",       "/xvd"};
    EXPECT_EQ(blockDeviceMountPoints(mounts, resolve), expected);
    // A device not under /dev, like tmpfs, is dropped before the resolver is ever called.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "tmpfs"), 0);
}

TEST(BlockDeviceMountPoints, KeepsDevicesUnderDevDecodedSortedAndUnique)
{
    // Mount points use octal escapes: \040 is a space, \011 a tab and \134 a backslash. Devices
    // must begin with "/dev/" exactly, so devfoo and /devx are left out. Lines with fewer than two
    // fields are skipped, the repeated /home line counts once, and the last line has no newline.
    const std::string mounts = "proc /proc proc rw,relatime 0 0\n"
                               "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
                               "/dev/sda2 /home ext4 rw 0 0\n"
                               "tmpfs /dev/shm tmpfs rw 0 0\n"
                               "/dev/sda1 / ext4 rw 0 0\n"
                               "/dev/sda2 /home ext4 rw 0 0\n"
                               "/dev/sdc1 /mnt/back\\134slash\\011tab ext4 rw 0 0\n"
                               "/dev/mapper/crypt\\040root /srv ext4 rw 0 0\n"
                               "devfoo /devfoo ext4 rw 0 0\n"
                               "/devx/sdd1 /x ext4 rw 0 0\n"
                               "brokenline\n"
                               "\n"
                               "/dev/sde1 /last ext4 rw 0 0";
    const std::vector<std::string> expected = {
        "/", "/home", "/last", "/media/usb stick", "/mnt/back\\slash\ttab", "/srv"};
    EXPECT_EQ(blockDeviceMountPoints(mounts), expected);
}

// ---- Processes ----

TEST(LinuxPlatformProcesses, SeesThisProcessAndTheSystemTimes)
{
    LinuxPlatform platform("C", "C");
    // getpid is cast to the unsigned 32-bit id the platform lists processes by.
    const auto self = static_cast<std::uint32_t>(::getpid());
    const auto processIds = platform.processIds();
    ASSERT_TRUE(processIds.has_value());
    EXPECT_NE(std::find(processIds->begin(), processIds->end(), self), processIds->end());
    const std::unique_ptr<ProcessHandle> handle = platform.openProcess(self);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->times().has_value());
    // Id 0 names no process, so opening it gives a null handle.
    EXPECT_EQ(platform.openProcess(0), nullptr);
    EXPECT_TRUE(platform.systemTimes().has_value());
}

} // namespace
} // namespace perchlet
