#include "uTotalCpuUsagePct.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace perchlet {

struct CpuUsageModule::State
{
    explicit State(Platform &platform)
        : platform(platform)
    {}

    Platform &platform;
    ProcessCpuUsageMap cache;
    // Whether the latest process snapshot could be taken.
    bool snapshotTaken = false;
    // The system times read for the previous total: where the span of the
    // next one starts. Kept only when that total's snapshot was taken, so
    // that an id missing from the cache is a process started since then.
    std::optional<SystemTimes> previousTotalTimes;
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

// What one process's sample found.
struct ProcessSample
{
    double share = 0;
    // The process time counted since the stored sample; nothing when the
    // process's times were not read.
    std::optional<std::int64_t> processDelta;
    // The id now belongs to another process than the stored sample's.
    bool reusedId = false;
};

// The processor time of the whole system between two readings, in 100 ns.
struct TotalSpan
{
    std::int64_t all = 0;
    // The busy part (all but idle); nothing when a reading lacks the idle time.
    std::optional<std::int64_t> busy;
};

// The span between the previous total's reading and this one; nothing when
// either is missing or no processor time passed.
std::optional<TotalSpan> totalSpan(const std::optional<SystemTimes> &previous,
                                   const std::optional<SystemTimes> &now)
{
    if (!previous || !now)
        return std::nullopt;
    // Sums and differences wrap around in 64 bits, like every other time here.
    TotalSpan span;
    span.all = SubtractFileTime(toFileTime(now->kernel + now->user),
                                toFileTime(previous->kernel + previous->user));
    if (span.all <= 0)
        return std::nullopt;
    if (previous->idle && now->idle) {
        span.busy =
            SubtractFileTime(toFileTime(now->kernel + now->user - *now->idle),
                             toFileTime(previous->kernel + previous->user - *previous->idle));
    }
    return span;
}

ProcessSample sampleProcess(CpuUsageModule::State &state, std::uint32_t processId)
{
    ProcessSample sample;

    // The entry exists from the first sight of the id, whether or not the
    // process can be opened.
    TProcessCpuUsage &usage = state.cache[processId];

    // The handle closes on every return below.
    const std::unique_ptr<ProcessHandle> process = state.platform.openProcess(processId);
    if (!process)
        return sample;

    const std::optional<SystemTimes> system = state.platform.systemTimes();
    if (!system)
        return sample;
    const FILETIME systemKernel = toFileTime(system->kernel);
    const FILETIME systemUser = toFileTime(system->user);
    std::int64_t systemKernelDelta =
        SubtractFileTime(systemKernel, usage.LastSystemTimes.KernelTime);
    std::int64_t systemUserDelta = SubtractFileTime(systemUser, usage.LastSystemTimes.UserTime);
    usage.LastSystemTimes = {systemKernel, systemUser};

    const std::optional<ProcessTimes> times = process->times();
    if (!times)
        return sample;
    if (usage.creationTime && *usage.creationTime != times->creation) {
        // A new process holds the id of one that ended: measure it like any
        // process seen for the first time, from zero on both sides.
        systemKernelDelta = SubtractFileTime(systemKernel, FILETIME{});
        systemUserDelta = SubtractFileTime(systemUser, FILETIME{});
        usage.LastProcessTimes = {};
        sample.reusedId = true;
    }
    usage.creationTime = times->creation;
    const FILETIME processKernel = toFileTime(times->kernel);
    const FILETIME processUser = toFileTime(times->user);
    const std::int64_t processKernelDelta =
        SubtractFileTime(processKernel, usage.LastProcessTimes.KernelTime);
    const std::int64_t processUserDelta =
        SubtractFileTime(processUser, usage.LastProcessTimes.UserTime);
    usage.LastProcessTimes = {processKernel, processUser};

    const std::int64_t processDelta = wrappingSum(processKernelDelta, processUserDelta);
    sample.processDelta = processDelta;
    const std::int64_t systemDelta = wrappingSum(systemKernelDelta, systemUserDelta);
    if (systemDelta > 0)
        sample.share = static_cast<double>(processDelta) / static_cast<double>(systemDelta) * 100;
    return sample;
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
    CpuUsageModule::State &state = moduleState();
    // The total's own span runs from the previous total's system times to
    // these. They are read before the snapshot, so a process that the
    // previous snapshot did not list started within the span.
    const std::optional<SystemTimes> system = state.platform.systemTimes();
    const std::optional<SystemTimes> previous =
        std::exchange(state.previousTotalTimes, std::nullopt);

    double total = 0;
    std::vector<std::uint32_t> processIds;
    GetRunningProcessIDs(processIds);
    RemoveDeadProcessesFromCache(processIds);
    // Without a snapshot nothing was seen, and the next call cannot tell new
    // processes from known ones: both fall back to the sum of shares.
    if (!state.snapshotTaken)
        return total;
    const std::optional<TotalSpan> span = totalSpan(previous, system);
    // Added one at a time in ascending order of id.
    for (const std::uint32_t processId : processIds) {
        const bool listedBefore = state.cache.contains(processId);
        const ProcessSample sample = sampleProcess(state, processId);
        double share = sample.share;
        // A process started within the span spent all its time in it; its
        // own first sample would set that against all time since boot.
        if (span && sample.processDelta && (!listedBefore || sample.reusedId))
            share =
                static_cast<double>(*sample.processDelta) / static_cast<double>(span->all) * 100;
        total += share;
    }
    // Processes that ended within the span (and any that could not be read)
    // spent the busy time that the processes seen do not account for.
    if (span && span->busy) {
        const double busyShare =
            static_cast<double>(*span->busy) / static_cast<double>(span->all) * 100;
        total += std::max(0.0, busyShare - total);
    }
    state.previousTotalTimes = system;
    return total;
}

void GetRunningProcessIDs(std::vector<std::uint32_t> &processIds)
{
    CpuUsageModule::State &state = moduleState();
    std::optional<std::vector<std::uint32_t>> snapshot = state.platform.processIds();
    state.snapshotTaken = snapshot.has_value();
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
    return sampleProcess(moduleState(), processId).share;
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
