#pragma once

// The system services Perchlet needs, behind one interface: the clock and the
// locale's date pieces, memory, drive space, the drive list and process times.
// Each system's folder implements it (linux/ on procfs, statvfs and ICU,
// windows/ on Win32); fake/ is the test double. PlatformFactory.h makes the
// system's own.
//
// The system is reached through two kinds of seam, both in this folder:
// - this interface, chosen at run time, for every figure a test must control
//   (clock, locale pieces, memory, drives, processes): tests pass the fake;
// - free functions declared in the other OS-neutral headers (files and paths,
//   the ANSI code page, the user's folders, start at log-in, the instance
//   lock, the default drive), chosen at link time by the system's folder:
//   tests run them against the real system in a scratch folder.
// Nothing outside src/platform/ includes a system header for these.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace perchlet {

// A local date and time as read from the clock.
struct LocalDateTime
{
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;  // 0..23
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 4; // 0 Sunday .. 6 Saturday
};

// A date in the Japanese imperial calendar: era name (令和) and year in the era.
struct EraDate
{
    std::string eraName;
    int eraYear = 0;
};

// Physical memory in bytes.
struct MemoryStatus
{
    std::uint64_t totalPhys = 0;
    std::uint64_t availPhys = 0;
};

// Processor times summed over all processors since boot, in 100-nanosecond
// units. Kernel time includes idle time, so kernel + user is all processor time.
struct SystemTimes
{
    std::uint64_t kernel = 0;
    std::uint64_t user = 0;
    // The part of the kernel time in which the processors did no work of this
    // system; nothing when the system does not tell it apart.
    std::optional<std::uint64_t> idle = std::nullopt;
};

// One process's cumulative times in 100-nanosecond units. The creation time
// tells a reused process id from the process that held it before.
struct ProcessTimes
{
    std::uint64_t creation = 0;
    std::uint64_t kernel = 0;
    std::uint64_t user = 0;
};

// An opened process; its times can still fail to read.
class ProcessHandle
{
public:
    virtual ~ProcessHandle() = default;
    virtual std::optional<ProcessTimes> times() = 0;
};

class Platform
{
public:
    virtual ~Platform() = default;

    // Clock and locale. The locale pieces are those of the user's locale,
    // read once when the platform object is made.
    virtual LocalDateTime localTime() = 0;
    virtual std::string weekdayAbbreviation(int dayOfWeek) = 0; // 0 Sunday .. 6 Saturday
    virtual std::string dateSeparator() = 0;
    virtual std::string timeSeparator() = 0;
    virtual std::string decimalSeparator() = 0;
    virtual EraDate japaneseEra(const LocalDateTime &date) = 0;

    // Physical memory; nothing when the query fails.
    virtual std::optional<MemoryStatus> memoryStatus() = 0;

    // Space of the file system holding the path, each by a query of its own;
    // nothing when the query fails.
    virtual std::optional<std::int64_t> diskFreeBytes(const std::string &path) = 0;
    virtual std::optional<std::int64_t> diskTotalBytes(const std::string &path) = 0;

    // Local drives the user may watch: mount points of local disks (no loop
    // images, optical drives or RAM disks), sorted, without duplicates.
    virtual std::vector<std::string> localDrives() = 0;

    // One snapshot of all process ids, in no particular order; nothing when the
    // snapshot cannot be taken.
    virtual std::optional<std::vector<std::uint32_t>> processIds() = 0;
    // Opens a process; null when it cannot be opened (id 0 never can).
    virtual std::unique_ptr<ProcessHandle> openProcess(std::uint32_t processId) = 0;
    // System-wide processor times; nothing when they cannot be read.
    virtual std::optional<SystemTimes> systemTimes() = 0;
};

// The drive watched when the settings name none: a drive letter ("C") on
// Windows, a mount point ("/") elsewhere.
std::string_view defaultDrive();

} // namespace perchlet
