#include "uTotalCpuUsagePct.h"
#include "FakePlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace perchlet {
namespace {

constexpr std::uint32_t measuredId = 42;

FakePlatform::Process process(std::uint64_t creation, std::uint64_t kernel, std::uint64_t user)
{
    FakePlatform::Process result;
    result.times = {creation, kernel, user};
    return result;
}

std::uint64_t count(FILETIME time)
{
    return std::uint64_t{time.dwLowDateTime} + (std::uint64_t{time.dwHighDateTime} << 32);
}

// A fake platform and the sampler module on it, started on demand.
struct Sampler
{
    void start() { module.emplace(platform); }

    double sample()
    {
        const double total = GetTotalCpuUsagePct();
        EXPECT_EQ(platform.openHandles(), 0) << "a process handle was left open";
        return total;
    }

    std::vector<std::uint32_t> cachedIds() const
    {
        std::vector<std::uint32_t> ids;
        for (const auto &entry : ProcessCpuUsageCache())
            ids.push_back(entry.first);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    const TProcessCpuUsage &entry(std::uint32_t processId) const
    {
        return ProcessCpuUsageCache().at(processId);
    }

    FakePlatform platform;
    std::optional<CpuUsageModule> module;
};

void expectStored(const TProcessCpuUsage &usage, SystemTimes system, ProcessTimes times)
{
    EXPECT_EQ(count(usage.LastSystemTimes.KernelTime), system.kernel);
    EXPECT_EQ(count(usage.LastSystemTimes.UserTime), system.user);
    EXPECT_EQ(count(usage.LastProcessTimes.KernelTime), times.kernel);
    EXPECT_EQ(count(usage.LastProcessTimes.UserTime), times.user);
}

TEST(GetTotalCpuUsagePct, MeasuresOneProcessSinceItsPreviousSample)
{
    constexpr std::uint64_t high = std::uint64_t{1} << 32;
    struct Case
    {
        const char *name;
        std::optional<FakePlatform::Process> atBaseline; // none: started after it
        SystemTimes baselineSystem;
        FakePlatform::Process now;
        SystemTimes nowSystem;
        double share;
    };
    const std::vector<Case> cases{
        {"new process: lifetime over all processor time since boot",
         std::nullopt,
         {400, 100},
         process(5, 30, 20),
         {800, 200},
         50.0 / 1000 * 100},
        {"known process: its share of the span",
         process(5, 10, 5),
         {400, 100},
         process(5, 40, 25),
         {800, 200},
         50.0 / 500 * 100},
        {"times beyond 32 bits",
         process(5, 2 * high + 10, 5),
         {5 * high + 400, 3 * high},
         process(5, 3 * high + 10, high / 2 + 5),
         {6 * high + 400, 4 * high},
         75},
        {"system times not advanced",
         process(5, 10, 5),
         {400, 100},
         process(5, 40, 25),
         {400, 100},
         0},
        {"system times went back",
         process(5, 10, 5),
         {400, 100},
         process(5, 40, 25),
         {300, 100},
         0},
        {"reused id, other creation time: measured as new",
         process(5, 10, 5),
         {400, 100},
         process(9, 3, 2),
         {800, 200},
         5.0 / 1000 * 100},
        {"same creation time, lower times: negative, not clamped",
         process(5, 10, 5),
         {400, 100},
         process(5, 4, 1),
         {800, 200},
         -10.0 / 500 * 100},
        {"same creation time, more time than the span: over 100",
         process(5, 10, 5),
         {400, 100},
         process(5, 610, 205),
         {800, 200},
         800.0 / 500 * 100},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        Sampler sampler;
        sampler.platform.setSystemTimes(row.baselineSystem);
        if (row.atBaseline)
            sampler.platform.setProcess(measuredId, *row.atBaseline);
        sampler.start();

        sampler.platform.setProcess(measuredId, row.now);
        sampler.platform.setSystemTimes(row.nowSystem);
        EXPECT_DOUBLE_EQ(sampler.sample(), row.share);

        const TProcessCpuUsage &usage = sampler.entry(measuredId);
        expectStored(usage, row.nowSystem, row.now.times);
        EXPECT_EQ(usage.creationTime, row.now.times.creation);
    }
}

TEST(GetTotalCpuUsagePct, FailureGivesZeroAndKeepsWhatWasNotRead)
{
    struct Case
    {
        const char *name;
        std::function<void(FakePlatform &)> fail;
        bool systemTimesStored;
    };
    const std::vector<Case> cases{
        {"process cannot be opened",
         [](FakePlatform &platform) { platform.process(measuredId).canOpen = false; }, false},
        {"system times cannot be read",
         [](FakePlatform &platform) { platform.setSystemTimes(std::nullopt); }, false},
        {"process times cannot be read",
         [](FakePlatform &platform) { platform.process(measuredId).timesReadable = false; }, true},
    };
    const SystemTimes baselineSystem{400, 100};
    const SystemTimes nowSystem{800, 200};
    const FakePlatform::Process atBaseline = process(5, 10, 5);
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        Sampler sampler;
        sampler.platform.setSystemTimes(baselineSystem);
        sampler.platform.setProcess(measuredId, atBaseline);
        sampler.start();

        sampler.platform.setProcess(measuredId, process(5, 40, 25));
        sampler.platform.setSystemTimes(nowSystem);
        row.fail(sampler.platform);
        EXPECT_EQ(sampler.sample(), 0.0);

        ASSERT_EQ(sampler.cachedIds(), std::vector<std::uint32_t>{measuredId});
        expectStored(sampler.entry(measuredId), row.systemTimesStored ? nowSystem : baselineSystem,
                     atBaseline.times);
    }
}

TEST(GetTotalCpuUsagePct, KeepsZeroEntriesForIdleAndUnopenableProcesses)
{
    Sampler sampler;
    sampler.platform.setSystemTimes(SystemTimes{1000, 0});
    sampler.platform.setProcess(0, process(0, 500, 0)); // the idle process never opens
    FakePlatform::Process locked = process(3, 200, 100);
    locked.canOpen = false;
    sampler.platform.setProcess(7, locked);
    sampler.platform.setProcess(8, process(3, 10, 0));
    sampler.start();

    for (const std::uint64_t kernel : {2000, 3000}) {
        sampler.platform.process(8).times.kernel += 100;
        sampler.platform.setSystemTimes(SystemTimes{kernel, 0});
        EXPECT_DOUBLE_EQ(sampler.sample(), 100.0 / 1000 * 100);
        EXPECT_EQ(sampler.cachedIds(), (std::vector<std::uint32_t>{0, 7, 8}));
        for (const std::uint32_t unopened : {0u, 7u}) {
            expectStored(sampler.entry(unopened), {0, 0}, {0, 0, 0});
            EXPECT_FALSE(sampler.entry(unopened).creationTime);
        }
    }
}

TEST(GetTotalCpuUsagePct, FailedSnapshotEmptiesCacheAndNextCallSeesEveryProcessAsNew)
{
    Sampler sampler;
    sampler.platform.setSystemTimes(SystemTimes{1000, 0});
    sampler.platform.setProcess(1, process(3, 100, 50));
    sampler.platform.setProcess(2, process(4, 300, 50));
    sampler.start();

    sampler.platform.setSystemTimes(SystemTimes{2000, 500});
    sampler.platform.setSnapshotFails(true);
    EXPECT_EQ(sampler.sample(), 0.0);
    EXPECT_TRUE(sampler.cachedIds().empty());

    sampler.platform.setSnapshotFails(false);
    sampler.platform.setSystemTimes(SystemTimes{3000, 1000});
    EXPECT_DOUBLE_EQ(sampler.sample(), 150.0 / 4000 * 100 + 350.0 / 4000 * 100);
    EXPECT_EQ(sampler.cachedIds(), (std::vector<std::uint32_t>{1, 2}));
}

TEST(GetTotalCpuUsagePct, CacheHoldsExactlyTheIdsOfTheLatestSnapshot)
{
    Sampler sampler;
    for (const std::uint32_t id : {1, 2, 3})
        sampler.platform.setProcess(id, process(id, 10, 10));
    sampler.start();
    EXPECT_EQ(sampler.cachedIds(), (std::vector<std::uint32_t>{1, 2, 3}));

    sampler.platform.removeProcess(2);
    sampler.platform.setProcess(4, process(4, 10, 10));
    sampler.sample();
    EXPECT_EQ(sampler.cachedIds(), (std::vector<std::uint32_t>{1, 3, 4}));
}

TEST(GetTotalCpuUsagePct, AddsSharesInAscendingOrderOfId)
{
    // With a system delta of 1, the shares are 100 * 2^55, -100 * 2^55 and 100.
    // Only (big - big) + 100 keeps the 100; any other order loses it to rounding.
    constexpr std::uint64_t big = std::uint64_t{1} << 55;
    Sampler sampler;
    sampler.platform.setSystemTimes(SystemTimes{1000, 0});
    sampler.platform.setProcess(10, process(1, 0, 0));
    sampler.platform.setProcess(20, process(2, big, 0));
    sampler.platform.setProcess(30, process(3, 0, 0));
    sampler.platform.setSnapshotOrder({30, 20, 10});
    sampler.start();

    sampler.platform.process(10).times.kernel = big;
    sampler.platform.process(20).times.kernel = 0;
    sampler.platform.process(30).times.kernel = 1;
    sampler.platform.setSystemTimes(SystemTimes{1001, 0});
    EXPECT_EQ(sampler.sample(), 100.0);
}

TEST(GetTotalCpuUsagePct, ReadsSystemTimesAnewForEachOpenedProcess)
{
    // Every reading advances the system times, so each process is measured
    // against readings of its own.
    Sampler sampler;
    int readings = 0;
    SystemTimes current{1000, 0};
    sampler.platform.setSystemTimes(current);
    sampler.platform.setOnSystemTimesRead([&] {
        ++readings;
        current.kernel += 100;
        sampler.platform.setSystemTimes(current);
    });
    sampler.platform.setProcess(0, process(0, 0, 0));
    sampler.platform.setProcess(1, process(1, 0, 0));
    sampler.platform.setProcess(2, process(2, 0, 0));
    FakePlatform::Process locked = process(3, 0, 0);
    locked.canOpen = false;
    sampler.platform.setProcess(3, locked);
    sampler.start();

    sampler.platform.process(1).times.kernel = 10;
    sampler.platform.process(2).times.kernel = 10;
    readings = 0;
    EXPECT_DOUBLE_EQ(sampler.sample(), 10.0 / 200 * 100 + 10.0 / 200 * 100);
    EXPECT_EQ(readings, 2);
}

TEST(CpuUsageModule, OneModuleAtATimeAndNoneMeansNoSampler)
{
    EXPECT_THROW(GetTotalCpuUsagePct(), std::logic_error);
    EXPECT_THROW(ProcessCpuUsageCache(), std::logic_error);

    FakePlatform platform;
    platform.setProcess(5, process(1, 10, 10));
    {
        CpuUsageModule module(platform);
        EXPECT_EQ(ProcessCpuUsageCache().size(), 1u); // the baseline sample
        EXPECT_THROW(CpuUsageModule second(platform), std::logic_error);
        EXPECT_EQ(ProcessCpuUsageCache().size(), 1u);
    }
    EXPECT_THROW(GetTotalCpuUsagePct(), std::logic_error);

    CpuUsageModule again(platform);
    EXPECT_EQ(GetTotalCpuUsagePct(), 0.0);
    EXPECT_EQ(platform.openHandles(), 0);
}

TEST(SubtractFileTime, SubtractsAsOne64BitCountInTwosComplement)
{
    struct Case
    {
        const char *name;
        FILETIME a;
        FILETIME b;
        std::int64_t difference;
    };
    const std::vector<Case> cases{
        {"low halves only", {500, 0}, {200, 0}, 300},
        {"borrow from the high half", {0, 1}, {1, 0}, 0xFFFFFFFF},
        {"high halves count 2^32", {7, 3}, {7, 1}, std::int64_t{2} << 32},
        {"smaller minus larger is negative", {200, 0}, {500, 0}, -300},
        {"wraps around in 64 bits", {0xFFFFFFFF, 0xFFFFFFFF}, {0, 0}, -1},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SubtractFileTime(row.a, row.b), row.difference);
    }
}

} // namespace
} // namespace perchlet
