#pragma once

// The process services of the platform on procfs: the process list from the
// numeric entries of /proc, process times from /proc/PID/stat and the system
// times from the cpu line of /proc/stat.

#include "Platform.h"

#include <string_view>

namespace perchlet::procfs {

std::optional<std::vector<std::uint32_t>> processIds();
std::unique_ptr<ProcessHandle> openProcess(std::uint32_t processId);
std::optional<SystemTimes> systemTimes();

// Clock ticks as 100-nanosecond units, exactly (rounded down), without
// overflowing for any tick count whose result fits.
std::uint64_t ticksToUnits(std::uint64_t ticks, std::uint64_t ticksPerSecond);

// The times of the text of /proc/PID/stat in 100-nanosecond units: utime as
// user, stime as kernel and starttime as creation time; nothing when the text
// is not such a line. The command name may hold spaces and parentheses.
std::optional<ProcessTimes> parseProcessStat(std::string_view text, std::uint64_t ticksPerSecond);

// The system times of the first line of /proc/stat ("cpu  user nice system
// idle iowait irq softirq steal ..."); nothing when the text does not start
// with that line.
std::optional<SystemTimes> parseSystemStat(std::string_view text, std::uint64_t ticksPerSecond);

} // namespace perchlet::procfs
