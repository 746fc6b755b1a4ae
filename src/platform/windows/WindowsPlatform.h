#pragma once

// The system services on Windows, by the Win32 calls themselves: the clock and
// the locale's pieces from the NLS functions, memory from
// GlobalMemoryStatusEx, drive space from GetDiskFreeSpaceExW, drives from
// GetLogicalDrives and GetDriveTypeW, processes from a Toolhelp snapshot,
// OpenProcess and GetProcessTimes, system times from GetSystemTimes.

#include "Platform.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace perchlet {

class WindowsPlatform : public Platform
{
public:
    // The user's locale, read once here.
    WindowsPlatform();
    // A named locale such as "ja-JP" or "de-DE", for the locale pieces.
    explicit WindowsPlatform(const std::string &localeName);

    LocalDateTime localTime() override;
    std::string weekdayAbbreviation(int dayOfWeek) override;
    std::string dateSeparator() override { return dateSeparator_; }
    std::string timeSeparator() override { return timeSeparator_; }
    std::string decimalSeparator() override { return decimalSeparator_; }
    EraDate japaneseEra(const LocalDateTime &date) override;

    std::optional<MemoryStatus> memoryStatus() override;
    // The path is the watched drive's text: its first character selects the
    // drive, as a letter selects "X:\".
    std::optional<std::int64_t> diskFreeBytes(const std::string &path) override;
    std::optional<std::int64_t> diskTotalBytes(const std::string &path) override;
    // Bare letters ("C") of removable and fixed drives, A to Z.
    std::vector<std::string> localDrives() override;

    std::optional<std::vector<std::uint32_t>> processIds() override;
    std::unique_ptr<ProcessHandle> openProcess(std::uint32_t processId) override;
    std::optional<SystemTimes> systemTimes() override;

private:
    void readLocale(const wchar_t *localeName);

    std::array<std::string, 7> weekdays_; // Sunday first
    std::string dateSeparator_;
    std::string timeSeparator_;
    std::string decimalSeparator_;
};

// The root path that a drive text selects: the code of its first character
// minus 64, modulo 256, is the drive number; the root is the character of
// that number plus 64 followed by ":\" ("c" gives "c:\"). Drive number 0 (the
// text "@") means the current directory's drive, given as an empty root.
// Nothing for an empty text.
std::optional<std::wstring> driveRootOf(std::string_view driveText);

} // namespace perchlet
