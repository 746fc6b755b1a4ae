// The Windows system services against the real Win32 layer (on Windows, or
// under Wine).

#include "WindowsPlatform.h"
#include "WindowsServices.h"

#include "WideText.h"
#include "WindowsApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace perchlet {
namespace {

// Work that the compiler cannot drop, until the process's own times have
// moved on; bounded so that a process whose times never move fails instead of
// hanging.
template <typename Grew> bool busyUntil(Grew grew)
{
    volatile double sink = 0;
    for (int round = 0; round < 400; ++round) {
        for (int step = 1; step < 200000; ++step)
            sink = sink + std::sqrt(static_cast<double>(step));
        if (grew())
            return true;
    }
    return false;
}

TEST(WindowsPlatform, MemoryFiguresAreSane)
{
    WindowsPlatform platform;
    const std::optional<MemoryStatus> memory = platform.memoryStatus();
    ASSERT_TRUE(memory);
    EXPECT_GT(memory->availPhys, 0u);
    EXPECT_GT(memory->totalPhys, memory->availPhys);
    EXPECT_GE(memory->totalPhys, std::uint64_t{64} << 20);
}

TEST(WindowsPlatform, DriveCHasSizeAndFreeSpace)
{
    WindowsPlatform platform;
    // Only the first character selects the drive: "C:\" and "c" watch C too.
    for (const std::string drive : {"C", "c", "C:\\"}) {
        SCOPED_TRACE(drive);
        const std::optional<std::int64_t> total = platform.diskTotalBytes(drive);
        const std::optional<std::int64_t> free = platform.diskFreeBytes(drive);
        ASSERT_TRUE(total);
        ASSERT_TRUE(free);
        EXPECT_GT(*total, 0);
        EXPECT_GE(*free, 0);
        EXPECT_GT(*total, *free);
    }
}

TEST(WindowsPlatform, LetterWithoutDriveAndEmptyTextFail)
{
    WindowsPlatform platform;
    for (const std::string drive : {"Q", ""}) {
        SCOPED_TRACE(drive);
        EXPECT_FALSE(platform.diskFreeBytes(drive));
        EXPECT_FALSE(platform.diskTotalBytes(drive));
    }
}

TEST(DriveRoot, FirstCharacterSelectsTheRoot)
{
    struct Case
    {
        const char *name;
        std::string text;
        std::optional<std::wstring> root;
    };
    const Case cases[] = {
        {"letter", "C", L"C:\\"},
        {"lower case keeps its case", "c", L"c:\\"},
        {"longer text", "D:\\data", L"D:\\"},
        {"at sign is the current drive", "@", L""},
        // Ł (U+0141) is 'A' + 256: its drive number wraps round to A's.
        {"code beyond 255 wraps", "\xc5\x81", L"A:\\"},
        {"empty", "", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(driveRootOf(c.text), c.root);
    }
}

// scripts/windows/test.sh gives its Wine prefix a CD-ROM drive R: beside the
// fixed C: and Z:, so that the list has a drive to leave out.
TEST(WindowsPlatform, DriveListHoldsDriveCAsBareLetter)
{
    WindowsPlatform platform;
    const DWORD present = ::GetLogicalDrives();
    for (int index = 0; index < 26; ++index) {
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + index), L':', L'\\', L'\0'};
        if (present & (DWORD{1} << index))
            std::printf("[ info     ] drive %c: type %u\n", 'A' + index, ::GetDriveTypeW(root));
    }
    const std::vector<std::string> drives = platform.localDrives();
    EXPECT_NE(std::find(drives.begin(), drives.end(), "C"), drives.end());
    EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end()));
    for (const std::string &drive : drives) {
        ASSERT_EQ(drive.size(), 1u) << drive;
        EXPECT_TRUE(drive[0] >= 'A' && drive[0] <= 'Z') << drive;
        const wchar_t root[] = {static_cast<wchar_t>(drive[0]), L':', L'\\', L'\0'};
        const UINT type = ::GetDriveTypeW(root);
        EXPECT_TRUE(type == DRIVE_REMOVABLE || type == DRIVE_FIXED) << drive << " type " << type;
    }
}

TEST(WindowsPlatform, ProcessListHoldsThisProcess)
{
    WindowsPlatform platform;
    const std::optional<std::vector<std::uint32_t>> ids = platform.processIds();
    ASSERT_TRUE(ids);
    EXPECT_NE(std::find(ids->begin(), ids->end(), ::GetCurrentProcessId()), ids->end());
}

// The system refuses to open the idle process, and so the platform does.
TEST(WindowsPlatform, IdleProcessCannotBeOpened)
{
    ::SetLastError(ERROR_SUCCESS);
    const UniqueHandle idle(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, 0));
    EXPECT_FALSE(idle.valid());
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    WindowsPlatform platform;
    EXPECT_EQ(platform.openProcess(0), nullptr);
}

// Only this process's own times are checked. Wine answers GetProcessTimes for
// another process with the caller's own times, where Windows gives that
// process's; what holds on both is this process's own figure.
TEST(WindowsPlatform, OwnProcessTimesGrowWithWork)
{
    WindowsPlatform platform;
    const std::unique_ptr<ProcessHandle> self = platform.openProcess(::GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    const std::optional<ProcessTimes> before = self->times();
    ASSERT_TRUE(before);
    EXPECT_GT(before->creation, 0u);

    std::optional<ProcessTimes> after;
    EXPECT_TRUE(busyUntil([&] {
        after = self->times();
        return after && after->kernel + after->user > before->kernel + before->user;
    }));
    ASSERT_TRUE(after);
    EXPECT_GE(after->kernel, before->kernel);
    EXPECT_GE(after->user, before->user);
    // The same process keeps its creation time: that is what tells a reused id.
    EXPECT_EQ(after->creation, before->creation);
}

TEST(WindowsPlatform, ProcessOfUnusedIdCannotBeOpened)
{
    WindowsPlatform platform;
    const std::vector<std::uint32_t> ids =
        platform.processIds().value_or(std::vector<std::uint32_t>{});
    // Process ids are multiples of four; one above them all is not in use.
    const std::uint32_t unused = (*std::max_element(ids.begin(), ids.end()) | 3u) + 0x10001u;
    EXPECT_EQ(platform.openProcess(unused), nullptr);
}

TEST(WindowsPlatform, SystemTimesGrow)
{
    WindowsPlatform platform;
    const std::optional<SystemTimes> before = platform.systemTimes();
    ASSERT_TRUE(before);
    EXPECT_GT(before->kernel + before->user, 0u);
    std::optional<SystemTimes> after;
    EXPECT_TRUE(busyUntil([&] {
        after = platform.systemTimes();
        return after && after->kernel + after->user > before->kernel + before->user;
    }));
    ASSERT_TRUE(after);
    EXPECT_GE(after->kernel, before->kernel);
    EXPECT_GE(after->user, before->user);
}

TEST(WindowsPlatform, LocalTimeIsTheSystemsLocalTime)
{
    WindowsPlatform platform;
    SYSTEMTIME system = {};
    ::GetLocalTime(&system);
    const LocalDateTime now = platform.localTime();
    SYSTEMTIME after = {};
    ::GetLocalTime(&after);
    // Read between two readings of the same day (the test may straddle a
    // midnight only by a miracle; then the second reading decides).
    EXPECT_TRUE(now.year == system.wYear || now.year == after.wYear);
    EXPECT_TRUE(now.month == system.wMonth || now.month == after.wMonth);
    EXPECT_TRUE(now.day == system.wDay || now.day == after.wDay);
    EXPECT_TRUE(now.dayOfWeek == system.wDayOfWeek || now.dayOfWeek == after.wDayOfWeek);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.hour, 0);
    EXPECT_LE(now.hour, 23);
}

TEST(WindowsPlatform, UserLocalePiecesAreNotEmpty)
{
    WindowsPlatform platform;
    for (int day = 0; day < 7; ++day)
        EXPECT_FALSE(platform.weekdayAbbreviation(day).empty()) << day;
    EXPECT_FALSE(platform.dateSeparator().empty());
    EXPECT_FALSE(platform.timeSeparator().empty());
    EXPECT_FALSE(platform.decimalSeparator().empty());
}

TEST(WindowsPlatform, NamedLocalePieces)
{
    // German abbreviations end in a full stop in some versions of the locale
    // data ("So." in Wine and Windows 10) and not in others: only their
    // beginning is compared.
    struct Case
    {
        const char *locale;
        std::string sunday, tuesday, saturday, dateSeparator, timeSeparator, decimalSeparator;
        bool wholeNames;
    };
    const Case cases[] = {
        {"ja-JP", "日", "火", "土", "/", ":", ".", true},
        {"en-US", "Sun", "Tue", "Sat", "/", ":", ".", true},
        {"de-DE", "So", "Di", "Sa", ".", ":", ",", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        WindowsPlatform platform(c.locale);
        const auto name = [&](int day, std::size_t length) {
            const std::string abbreviation = platform.weekdayAbbreviation(day);
            return c.wholeNames ? abbreviation : abbreviation.substr(0, length);
        };
        EXPECT_EQ(name(0, c.sunday.size()), c.sunday);
        EXPECT_EQ(name(2, c.tuesday.size()), c.tuesday);
        EXPECT_EQ(name(6, c.saturday.size()), c.saturday);
        // A day number outside 0..6 counts round the week.
        EXPECT_EQ(name(7, c.sunday.size()), c.sunday);
        EXPECT_EQ(platform.dateSeparator(), c.dateSeparator);
        EXPECT_EQ(platform.timeSeparator(), c.timeSeparator);
        EXPECT_EQ(platform.decimalSeparator(), c.decimalSeparator);
    }
}

TEST(WindowsPlatform, FactoryMakesTheWindowsPlatform)
{
    const std::unique_ptr<Platform> platform = makePlatform();
    ASSERT_NE(dynamic_cast<WindowsPlatform *>(platform.get()), nullptr);
    EXPECT_TRUE(platform->memoryStatus());
}

TEST(UserFolders, DefaultDriveIsC)
{
    EXPECT_EQ(defaultDrive(), "C");
}

TEST(UserFolders, ConfigHomeIsAppData)
{
    wchar_t appData[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::string home = configHome();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(toWide(home), std::wstring(appData, length));
    EXPECT_NE(::GetFileAttributesW(appData), INVALID_FILE_ATTRIBUTES);
}

} // namespace
} // namespace perchlet
