/*
 * Implements Platform with direct Win32 calls. The constructors read the locale's weekday
 * abbreviations and separators once, with English and ASCII fallbacks, and the getters serve them
 * from members. Disk queries pass the drive text through driveRootOf to GetDiskFreeSpaceExW with
 * the critical-error box suppressed. Process queries take a Toolhelp snapshot for ids and wrap an
 * opened handle in WindowsProcess for its times. All times are passed on as raw FILETIME counts of
 * 100 nanoseconds.
 */
#include "WindowsPlatform.h"

#include "JapaneseEra.h"
#include "WideText.h"
#include "WindowsApi.h"

#include <tlhelp32.h>

namespace perchlet {

namespace {

// Access that reading a process's times needs: PROCESS_QUERY_INFORMATION |
// PROCESS_VM_READ.
constexpr DWORD ProcessQueryAccess = 0x410;

std::uint64_t countOf(const FILETIME &time)
{
    // FILETIME splits its 64-bit count into two 32-bit halves, joined here.
    return std::uint64_t{time.dwLowDateTime} | (std::uint64_t{time.dwHighDateTime} << 32);
}

std::string localeText(const wchar_t *localeName, LCTYPE type, std::string_view fallback)
{
    wchar_t buffer[128] = {};
    const int length =
        ::GetLocaleInfoEx(localeName, type, buffer, static_cast<int>(std::size(buffer)));
    // The length includes the terminator; 0 means failure and 1 an empty text, and both give the
    // fallback.
    if (length <= 1)
        return std::string(fallback);
    return fromWide(std::wstring_view(buffer, static_cast<std::size_t>(length - 1)));
}

class WindowsProcess : public ProcessHandle
{
public:
    explicit WindowsProcess(UniqueHandle handle)
        : handle_(std::move(handle))
    {}

    std::optional<ProcessTimes> times() override
    {
        FILETIME creation = {}, exit = {}, kernel = {}, user = {};
        // GetProcessTimes fills all four times; the exit time is not passed on.
        if (!::GetProcessTimes(handle_.get(), &creation, &exit, &kernel, &user))
            return std::nullopt;
        return ProcessTimes{countOf(creation), countOf(kernel), countOf(user)};
    }

private:
    UniqueHandle handle_;
};

// GetDiskFreeSpaceExW without the system's "no disk in drive" box for an
// empty removable drive.
bool diskSpace(const std::string &driveText, ULARGE_INTEGER *freeToCaller, ULARGE_INTEGER *total)
{
    const std::optional<std::wstring> root = driveRootOf(driveText);
    if (!root)
        return false;
    DWORD previousMode = 0;
    // The previous mode is restored afterwards only if it was actually changed, so the thread's
    // own setting survives the call.
    const bool modeSet = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previousMode);
    // An empty root becomes null, which the call takes as the current directory's drive.
    const BOOL ok = ::GetDiskFreeSpaceExW(root->empty() ? nullptr : root->c_str(), freeToCaller,
                                          total, nullptr);
    if (modeSet)
        ::SetThreadErrorMode(previousMode, nullptr);
    return ok != 0;
}

} // namespace

std::optional<std::wstring> driveRootOf(std::string_view driveText)
{
    if (driveText.empty())
        return std::nullopt;
    // The first UTF-16 unit of the text, as the wide call sees it.
    const std::wstring wide =
        toWide(driveText.substr(0, std::min<std::size_t>(4, driveText.size())));
    // Four bytes cover one whole UTF-8 character, so wide.front() is that character's first UTF-16
    // unit.
    if (wide.empty())
        return std::nullopt;
    // Unsigned wraparound keeps the number in 0 to 255 for any unit: 'C' (67) gives 3, 'c' (99)
    // gives 35, '@' (64) gives 0, and a code below 64 wraps, so '1' (49) gives 241.
    const unsigned driveNumber = (static_cast<unsigned>(wide.front()) - 64u) % 256u;
    if (driveNumber == 0)
        return std::wstring();
    return std::wstring(1, static_cast<wchar_t>(driveNumber + 64u)) + L":\\";
}

WindowsPlatform::WindowsPlatform()
{
    readLocale(LOCALE_NAME_USER_DEFAULT);
}

WindowsPlatform::WindowsPlatform(const std::string &localeName)
{
    const std::wstring name = toWide(localeName);
    readLocale(name.c_str());
}

void WindowsPlatform::readLocale(const wchar_t *localeName)
{
    // The abbreviated names run Monday (1) to Sunday (7).
    static constexpr LCTYPE Names[7] = {LOCALE_SABBREVDAYNAME7, LOCALE_SABBREVDAYNAME1,
                                        LOCALE_SABBREVDAYNAME2, LOCALE_SABBREVDAYNAME3,
                                        LOCALE_SABBREVDAYNAME4, LOCALE_SABBREVDAYNAME5,
                                        LOCALE_SABBREVDAYNAME6};
    static constexpr std::string_view Fallbacks[7] = {"Sun", "Mon", "Tue", "Wed",
                                                      "Thu", "Fri", "Sat"};
    // Both tables start with Sunday, matching weekdays_ and SYSTEMTIME's wDayOfWeek, so
    // LOCALE_SABBREVDAYNAME7 (Sunday) comes first.
    for (int day = 0; day < 7; ++day)
        weekdays_[day] = localeText(localeName, Names[day], Fallbacks[day]);
    dateSeparator_ = localeText(localeName, LOCALE_SDATE, "/");
    timeSeparator_ = localeText(localeName, LOCALE_STIME, ":");
    decimalSeparator_ = localeText(localeName, LOCALE_SDECIMAL, ".");
}

LocalDateTime WindowsPlatform::localTime()
{
    SYSTEMTIME now = {};
    ::GetLocalTime(&now);
    // wDayOfWeek counts from Sunday as 0, the index that weekdayAbbreviation expects.
    return {now.wYear,   now.wMonth,  now.wDay,          now.wHour,
            now.wMinute, now.wSecond, now.wMilliseconds, now.wDayOfWeek};
}

std::string WindowsPlatform::weekdayAbbreviation(int dayOfWeek)
{
    // The double modulo maps any int, negatives included, to 0 to 6: -1 gives ((-1 % 7) + 7) % 7 =
    // 6, Saturday.
    return weekdays_[static_cast<std::size_t>(((dayOfWeek % 7) + 7) % 7)];
}

EraDate WindowsPlatform::japaneseEra(const LocalDateTime &date)
{
    // The system's formatter is preferred; the table answers only when the formatter yields no
    // era.
    if (std::optional<EraDate> era = eraFromSystem(date))
        return *era;
    return eraFromTable(date);
}

std::optional<MemoryStatus> WindowsPlatform::memoryStatus()
{
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    if (!::GlobalMemoryStatusEx(&status))
        return std::nullopt;
    return MemoryStatus{status.ullTotalPhys, status.ullAvailPhys};
}

std::optional<std::int64_t> WindowsPlatform::diskFreeBytes(const std::string &path)
{
    ULARGE_INTEGER freeToCaller = {};
    if (!diskSpace(path, &freeToCaller, nullptr))
        return std::nullopt;
    return static_cast<std::int64_t>(freeToCaller.QuadPart);
}

std::optional<std::int64_t> WindowsPlatform::diskTotalBytes(const std::string &path)
{
    ULARGE_INTEGER total = {};
    if (!diskSpace(path, nullptr, &total))
        return std::nullopt;
    return static_cast<std::int64_t>(total.QuadPart);
}

std::vector<std::string> WindowsPlatform::localDrives()
{
    std::vector<std::string> drives;
    const DWORD present = ::GetLogicalDrives();
    // Bit 0 of the mask stands for A and bit 25 for Z; only removable and fixed drives are kept,
    // so network, optical and RAM drives are left out.
    for (int index = 0; index < 26; ++index) {
        if ((present & (DWORD{1} << index)) == 0)
            continue;
        const wchar_t letter = static_cast<wchar_t>(L'A' + index);
        const wchar_t root[] = {letter, L':', L'\\', L'\0'};
        const UINT type = ::GetDriveTypeW(root);
        if (type == DRIVE_REMOVABLE || type == DRIVE_FIXED)
            drives.emplace_back(1, static_cast<char>('A' + index));
    }
    return drives;
}

std::optional<std::vector<std::uint32_t>> WindowsPlatform::processIds()
{
    const UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return std::nullopt;
    std::vector<std::uint32_t> ids;
    PROCESSENTRY32W entry = {};
    // dwSize must be set before Process32FirstW; the loop ends when either call returns FALSE,
    // including for an empty snapshot.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry))
        ids.push_back(entry.th32ProcessID);
    return ids;
}

std::unique_ptr<ProcessHandle> WindowsPlatform::openProcess(std::uint32_t processId)
{
    // Windows itself refuses id 0, the idle process.
    UniqueHandle process(::OpenProcess(ProcessQueryAccess, FALSE, processId));
    if (!process)
        return nullptr;
    return std::make_unique<WindowsProcess>(std::move(process));
}

std::optional<SystemTimes> WindowsPlatform::systemTimes()
{
    FILETIME idle = {}, kernel = {}, user = {};
    if (!::GetSystemTimes(&idle, &kernel, &user))
        return std::nullopt;
    // Reordered from the call's idle, kernel, user outputs to SystemTimes' kernel, user, idle.
    return SystemTimes{countOf(kernel), countOf(user), countOf(idle)};
}

} // namespace perchlet
