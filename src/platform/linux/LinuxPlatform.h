#pragma once

// The system services on Linux: the clock from the C library, the locale's
// date pieces and the Japanese era from ICU, memory from /proc/meminfo, drive
// space from statvfs, drives from /proc/self/mounts and processes from procfs.

#include "Platform.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace perchlet {

namespace procfs {
class ProcessTable;
}
namespace icudata {
class JapaneseEras;
}

class LinuxPlatform : public Platform
{
public:
    // The user's locale: LC_ALL, else LC_TIME, else LANG for the date pieces;
    // LC_ALL, else LC_NUMERIC, else LANG for the decimal separator.
    LinuxPlatform();
    // Explicit POSIX locale names such as "ja_JP.UTF-8"; "C" or "" for none.
    LinuxPlatform(const std::string &timeLocale, const std::string &numericLocale);
    ~LinuxPlatform() override;

    LinuxPlatform(const LinuxPlatform &) = delete;
    LinuxPlatform &operator=(const LinuxPlatform &) = delete;

    LocalDateTime localTime() override;
    std::string weekdayAbbreviation(int dayOfWeek) override;
    std::string dateSeparator() override { return dateSeparator_; }
    std::string timeSeparator() override { return timeSeparator_; }
    std::string decimalSeparator() override { return decimalSeparator_; }
    EraDate japaneseEra(const LocalDateTime &date) override;

    std::optional<MemoryStatus> memoryStatus() override;
    std::optional<std::int64_t> diskFreeBytes(const std::string &path) override;
    std::optional<std::int64_t> diskTotalBytes(const std::string &path) override;
    std::vector<std::string> localDrives() override;

    std::optional<std::vector<std::uint32_t>> processIds() override;
    std::unique_ptr<ProcessHandle> openProcess(std::uint32_t processId) override;
    std::optional<SystemTimes> systemTimes() override;

private:
    std::vector<std::string> weekdays_;
    std::string dateSeparator_;
    std::string timeSeparator_;
    std::string decimalSeparator_;
    std::unique_ptr<icudata::JapaneseEras> eras_;
    std::unique_ptr<procfs::ProcessTable> processes_;
};

// The ICU locale id for a POSIX locale name: "de_DE.UTF-8@euro" gives "de_DE",
// "sr_RS@latin" gives "sr_Latn_RS"; "C", "POSIX" and "" give "en_US_POSIX".
std::string icuLocaleId(std::string_view posixName);

// The first literal text that stands between two fields of a date or time
// pattern whose letters are all among fieldLetters ("HH 'h' mm" with "Hhm"
// gives " h "); the fallback when there is none.
std::string fieldSeparator(std::string_view pattern, std::string_view fieldLetters,
                           std::string_view fallback);

// MemTotal and MemAvailable from the text of /proc/meminfo, in bytes; nothing
// when either is missing or out of range.
std::optional<MemoryStatus> parseMemInfo(std::string_view text);

// The kernel's name of a device node: links such as /dev/mapper/x or
// /dev/disk/by-uuid/... followed to the node ("dm-0", "sda1"); the path's last
// part when it leads nowhere.
std::string kernelDeviceName(const std::string &devicePath);

// Whether a device of that kernel name holds a drive the user may watch:
// disks, partitions, RAID, LVM and encrypted volumes do; loop images (snaps),
// optical drives, RAM disks and zram do not.
bool isDiskDeviceName(std::string_view kernelName);

// Mount points of disk devices under /dev/ in the text of /proc/self/mounts,
// with their octal escapes decoded, sorted and without duplicates. Each device
// path is turned into its kernel name by resolve before the decision.
std::vector<std::string> blockDeviceMountPoints(
    std::string_view mountsText,
    const std::function<std::string(const std::string &)> &resolve = kernelDeviceName);

} // namespace perchlet
