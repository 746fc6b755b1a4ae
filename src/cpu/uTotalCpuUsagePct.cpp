#include "uTotalCpuUsagePct.h"

#include <algorithm>
#include <stdexcept>

namespace perchlet {

struct CpuUsageModule::State
{
    explicit State(Platform &platform)
        : platform(platform)
    {}

    Platform &platform;
    ProcessCpuUsageMap cache;
};

namespace {

// The state of the module that is alive; owned by that module.
CpuUsageModule::State *liveState = nullptr;

CpuUsageModule::State &moduleState()
{
    if (!liveState)
        throw std::logic_error("the CPU usage module is not initialised");
    return *liveState;
}

FILETIME toFileTime(std::uint64_t count)
{
    return {static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(count >> 32)};
}

std::uint64_t fileTimeCount(FILETIME time)
{
    return std::uint64_t{time.dwLowDateTime} | (std::uint64_t{time.dwHighDateTime} << 32);
}

// A signed 64-bit sum that wraps around instead of overflowing.
std::int64_t wrappingSum(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

} // namespace

CpuUsageModule::CpuUsageModule(Platform &platform)
{
    if (liveState)
        throw std::logic_error("a CPU usage module is already alive");
    state_ = std::make_unique<State>(platform);
    liveState = state_.get();
    try {
        GetTotalCpuUsagePct(); // the baseline; its result means nothing yet
    } catch (...) {
        liveState = nullptr;
        throw;
    }
}

CpuUsageModule::~CpuUsageModule()
{
    if (liveState == state_.get())
        liveState = nullptr;
}

double GetTotalCpuUsagePct()
{
    double total = 0;
    std::vector<std::uint32_t> processIds;
    GetRunningProcessIDs(processIds);
    RemoveDeadProcessesFromCache(processIds);
    // Added one at a time in ascending order of id.
    for (const std::uint32_t processId : processIds)
        total += GetProcessCpuUsagePct(processId);
    return total;
}

void GetRunningProcessIDs(std::vector<std::uint32_t> &processIds)
{
    std::optional<std::vector<std::uint32_t>> snapshot = moduleState().platform.processIds();
    if (!snapshot)
        return;
    processIds.insert(processIds.end(), snapshot->begin(), snapshot->end());
    std::sort(processIds.begin(), processIds.end());
}

void RemoveDeadProcessesFromCache(const std::vector<std::uint32_t> &processIds)
{
    ProcessCpuUsageMap &cache = moduleState().cache;
    std::vector<std::uint32_t> cachedIds;
    cachedIds.reserve(cache.size());
    for (const auto &entry : cache)
        cachedIds.push_back(entry.first);
    for (const std::uint32_t cachedId : cachedIds) {
        if (!std::binary_search(processIds.begin(), processIds.end(), cachedId))
            cache.erase(cachedId);
    }
}

double GetProcessCpuUsagePct(std::uint32_t processId)
{
    CpuUsageModule::State &state = moduleState();
    double result = 0;

    // The entry exists from the first sight of the id, whether or not the
    // process can be opened.
    TProcessCpuUsage &usage = state.cache[processId];

    // The handle closes on every return below.
    const std::unique_ptr<ProcessHandle> process = state.platform.openProcess(processId);
    if (!process)
        return 0;

    const std::optional<SystemTimes> system = state.platform.systemTimes();
    if (!system)
        return result;
    const FILETIME systemKernel = toFileTime(system->kernel);
    const FILETIME systemUser = toFileTime(system->user);
    std::int64_t systemKernelDelta =
        SubtractFileTime(systemKernel, usage.LastSystemTimes.KernelTime);
    std::int64_t systemUserDelta = SubtractFileTime(systemUser, usage.LastSystemTimes.UserTime);
    usage.LastSystemTimes = {systemKernel, systemUser};

    const std::optional<ProcessTimes> times = process->times();
    if (!times)
        return result;
    if (usage.creationTime && *usage.creationTime != times->creation) {
        // A new process holds the id of one that ended: measure it like any
        // process seen for the first time, from zero on both sides.
        systemKernelDelta = SubtractFileTime(systemKernel, FILETIME{});
        systemUserDelta = SubtractFileTime(systemUser, FILETIME{});
        usage.LastProcessTimes = {};
    }
    usage.creationTime = times->creation;
    const FILETIME processKernel = toFileTime(times->kernel);
    const FILETIME processUser = toFileTime(times->user);
    const std::int64_t processKernelDelta =
        SubtractFileTime(processKernel, usage.LastProcessTimes.KernelTime);
    const std::int64_t processUserDelta =
        SubtractFileTime(processUser, usage.LastProcessTimes.UserTime);
    usage.LastProcessTimes = {processKernel, processUser};

    const std::int64_t systemDelta = wrappingSum(systemKernelDelta, systemUserDelta);
    if (systemDelta > 0) {
        const std::int64_t processDelta = wrappingSum(processKernelDelta, processUserDelta);
        result = static_cast<double>(processDelta) / static_cast<double>(systemDelta) * 100;
    }
    return result;
}

std::int64_t SubtractFileTime(FILETIME a, FILETIME b)
{
    return static_cast<std::int64_t>(fileTimeCount(a) - fileTimeCount(b));
}

const ProcessCpuUsageMap &ProcessCpuUsageCache()
{
    return moduleState().cache;
}

} // namespace perchlet
