#pragma once

// The total CPU load of the machine as the sum of every process's share of
// processor time since that process's previous sample, plus what that sum
// cannot see over the span since the previous total: a process started within
// the span counts its whole time against the span, and the busy time that the
// processes seen do not account for (processes that ended) counts too. One
// stored sample per process lives in the module's cache, from
// CpuUsageModule's construction to its destruction.

#include "Platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace perchlet {

// A 64-bit count of 100-nanosecond units in two 32-bit halves.
struct FILETIME
{
    std::uint32_t dwLowDateTime = 0;
    std::uint32_t dwHighDateTime = 0;
};

// System-wide cumulative kernel and user times at a process's last sample.
struct TSystemTimesRec
{
    FILETIME KernelTime;
    FILETIME UserTime;
};

// One process's cumulative kernel and user times at its last sample.
struct TProcessTimesRec
{
    FILETIME KernelTime;
    FILETIME UserTime;
};

// The stored sample of one process; a new one has all times zero.
struct TProcessCpuUsage
{
    TSystemTimesRec LastSystemTimes;
    TProcessTimesRec LastProcessTimes;
    // Creation time of the process whose times are stored; unknown until its
    // times have been read once. A different one means the id was reused.
    std::optional<std::uint64_t> creationTime;
};

using ProcessCpuUsageMap = std::unordered_map<std::uint32_t, TProcessCpuUsage>;

// The module's state: the platform it asks and the cache of samples. Only one
// module can be alive at a time; the functions below act on it. Construction
// takes the baseline sample, so that the first reading covers only the span
// since then.
class CpuUsageModule
{
public:
    explicit CpuUsageModule(Platform &platform);
    ~CpuUsageModule();

    CpuUsageModule(const CpuUsageModule &) = delete;
    CpuUsageModule &operator=(const CpuUsageModule &) = delete;

    struct State; // the platform and the cache; defined where it is used

private:
    std::unique_ptr<State> state_;
};

// The total CPU load in percent, not clamped: it can fall below 0 or exceed
// 100. Without a span of its own (the baseline, and the call after a failed
// snapshot or system-times reading) it is the sum of shares alone. Throws
// std::logic_error when no CpuUsageModule is alive, as do the functions below.
double GetTotalCpuUsagePct();

// Appends the ids of one fresh process snapshot and sorts the whole list
// ascending; leaves the list as it was when no snapshot can be taken.
void GetRunningProcessIDs(std::vector<std::uint32_t> &processIds);

// Removes every cached sample whose id is not in the ascending list.
void RemoveDeadProcessesFromCache(const std::vector<std::uint32_t> &processIds);

// The process's share in percent of all processor time since its previous
// sample; 0 when it cannot be measured.
double GetProcessCpuUsagePct(std::uint32_t processId);

// a - b of the two 64-bit counts, in two's-complement arithmetic.
std::int64_t SubtractFileTime(FILETIME a, FILETIME b);

// The cache of the live module, for inspection.
const ProcessCpuUsageMap &ProcessCpuUsageCache();

} // namespace perchlet
