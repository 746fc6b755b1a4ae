/*
 * Tests the CPU usage sampler against a FakePlatform that supplies the process list, process
 * handles and system times. Each test fills the fake and calls Sampler::start to construct the
 * CpuUsageModule, whose construction takes a baseline sample into the process cache. It then
 * changes the fake and calls GetTotalCpuUsagePct, which measures each process's kernel plus user
 * time since its cached readings against the system span and stores the new readings. Every sample
 * also checks that no process handle is left open. Only one module may exist at a time, and
 * without one the free functions throw std::logic_error.
 */
#include "uTotalCpuUsagePct.h"
#include "FakePlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace perchlet {
namespace {

// The id whose cache entry the table-driven tests inspect.
constexpr std::uint32_t measuredId = 42;

// A listed process with creation, kernel and user times in that order; its other fields keep
// FakePlatform's defaults.
FakePlatform::Process process(std::uint64_t creation, std::uint64_t kernel, std::uint64_t user)
{
    FakePlatform::Process result;
    result.times = {creation, kernel, user};
    return result;
}

// Joins the two 32-bit halves into one count so stored readings compare with the fake's 64-bit
// values; {7, 3} gives 3 * 2^32 + 7.
std::uint64_t count(FILETIME time)
{
    return std::uint64_t{time.dwLowDateTime} + (std::uint64_t{time.dwHighDateTime} << 32);
}

// A fake platform and the sampler module on it, started on demand.
struct Sampler
{
    // Built only after the fake holds the baseline state, since the constructor samples it; the
    // optional lets each Sampler destroy its module before the next is built, as only one may
    // exist.
    void start() { module.emplace(platform); }

    double sample()
    {
        const double total = GetTotalCpuUsagePct();
        // Checked after every sample, failures included, so a handle leaked on any exit path fails
        // the test.
        EXPECT_EQ(platform.openHandles(), 0) << "a process handle was left open";
        return total;
    }

    std::vector<std::uint32_t> cachedIds() const
    {
        std::vector<std::uint32_t> ids;
        for (const auto &entry : ProcessCpuUsageCache())
            ids.push_back(entry.first);
        // Sorted so comparisons do not depend on the cache's iteration order.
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

// The readings a cache entry keeps for the next sample: system kernel and user, process kernel and
// user.
void expectStored(const TProcessCpuUsage &usage, SystemTimes system, ProcessTimes times)
{
    EXPECT_EQ(count(usage.LastSystemTimes.KernelTime), system.kernel);
    EXPECT_EQ(count(usage.LastSystemTimes.UserTime), system.user);
    EXPECT_EQ(count(usage.LastProcessTimes.KernelTime), times.kernel);
    EXPECT_EQ(count(usage.LastProcessTimes.UserTime), times.user);
}

TEST(GetTotalCpuUsagePct, MeasuresOneProcessSinceItsPreviousSample)
{
    // 2^32, to push the times into the high half of a FILETIME.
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
    // The share is the process's kernel plus user delta over the system's kernel plus user delta,
    // times 100. In the second case (40 - 10) + (25 - 5) = 50 over (800 - 400) + (200 - 100) = 500
    // gives 10. In the 32-bit case the process gains 1.5 * 2^32 over a span of 2 * 2^32, so 75. A
    // new creation time drops the old readings: 3 + 2 = 5 of 500 gives 1.
    const std::vector<Case> cases{
        {"process started since the previous total: its lifetime over the span",
         std::nullopt,
         {400, 100},
         process(5, 30, 20),
         {800, 200},
         50.0 / 500 * 100},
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
        {"reused id, other creation time: measured as new, over the span",
         process(5, 10, 5),
         {400, 100},
         process(9, 3, 2),
         {800, 200},
         5.0 / 500 * 100},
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
        // The baseline sample is taken here, before the fake moves to the current state.
        sampler.start();

        sampler.platform.setProcess(measuredId, row.now);
        sampler.platform.setSystemTimes(row.nowSystem);
        EXPECT_DOUBLE_EQ(sampler.sample(), row.share);

        const TProcessCpuUsage &usage = sampler.entry(measuredId);
        // Whatever the share, the entry now holds the current readings and creation time, so the
        // next sample measures from here.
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
    // If the process cannot be opened or the system times cannot be read, the entry keeps its
    // baseline readings. If only the process times fail, the new system times are stored but the
    // process times stay at the baseline.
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

        // An ASSERT because entry() below needs the id cached; a failure must not remove the
        // entry.
        ASSERT_EQ(sampler.cachedIds(), std::vector<std::uint32_t>{measuredId});
        expectStored(sampler.entry(measuredId), row.systemTimesStored ? nowSystem : baselineSystem,
                     atBaseline.times);
    }
}

TEST(GetTotalCpuUsagePct, KeepsZeroEntriesForIdleAndUnopenableProcesses)
{
    Sampler sampler;
    sampler.platform.setSystemTimes(SystemTimes{1000, 0});
    // Id 0 is the idle process here; its 500 units of kernel time never count.
    sampler.platform.setProcess(0, process(0, 500, 0)); // the idle process never opens
    FakePlatform::Process locked = process(3, 200, 100);
    locked.canOpen = false;
    sampler.platform.setProcess(7, locked);
    sampler.platform.setProcess(8, process(3, 10, 0));
    sampler.start();

    // Twice, to show the zero entries of unopened processes survive a second sample; process 8
    // gains 100 of a 1000 span each time, so 10.
    for (const std::uint64_t kernel : {2000, 3000}) {
        sampler.platform.process(8).times.kernel += 100;
        sampler.platform.setSystemTimes(SystemTimes{kernel, 0});
        EXPECT_DOUBLE_EQ(sampler.sample(), 100.0 / 1000 * 100);
        EXPECT_EQ(sampler.cachedIds(), (std::vector<std::uint32_t>{0, 7, 8}));
        for (const std::uint32_t unopened : {0u, 7u}) {
            // Entries of processes never opened hold zero readings and no creation time.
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
    // A failed snapshot returns 0 and clears the cache.
    sampler.platform.setSnapshotFails(true);
    EXPECT_EQ(sampler.sample(), 0.0);
    EXPECT_TRUE(sampler.cachedIds().empty());

    sampler.platform.setSnapshotFails(false);
    sampler.platform.setSystemTimes(SystemTimes{3000, 1000});
    // With nothing cached, both processes count as new over all system time since boot: (100 + 50)
    // and (300 + 50) over 3000 + 1000, not over the 1500 since the failed call.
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

    // Process 2 vanished and 4 appeared; the cache follows the latest snapshot rather than
    // growing.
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
    // The snapshot lists ids in descending order, so the exact 100 shows the sum runs by ascending
    // id, not by snapshot order.
    sampler.platform.setSnapshotOrder({30, 20, 10});
    sampler.start();

    sampler.platform.process(10).times.kernel = big;
    sampler.platform.process(20).times.kernel = 0;
    sampler.platform.process(30).times.kernel = 1;
    sampler.platform.setSystemTimes(SystemTimes{1001, 0});
    // EXPECT_EQ rather than EXPECT_DOUBLE_EQ, because the point is the exact 100 that only one
    // order keeps.
    EXPECT_EQ(sampler.sample(), 100.0);
}

TEST(GetTotalCpuUsagePct, ReadsSystemTimesAnewForEachOpenedProcess)
{
    // Every reading advances the system times, so each process is measured
    // against readings of its own. The total reads them once more for its
    // own span.
    Sampler sampler;
    int readings = 0;
    SystemTimes current{1000, 0};
    sampler.platform.setSystemTimes(current);
    sampler.platform.setOnSystemTimesRead([&] {
        ++readings;
        current.kernel += 100;
        sampler.platform.setSystemTimes(current);
    });
    // Process 0 is the idle process and 3 cannot be opened; neither reads the system times.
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
    // Each system reading adds 100. Between a process's two readings lie those of the other opened
    // process and of the total, so each process measures 10 over 300.
    EXPECT_DOUBLE_EQ(sampler.sample(), 10.0 / 300 * 100 + 10.0 / 300 * 100);
    // One reading each for processes 1 and 2, and one for the total.
    EXPECT_EQ(readings, 3);
}

using ProcessList = std::vector<std::pair<std::uint32_t, FakePlatform::Process>>;

TEST(GetTotalCpuUsagePct, CountsWhatThePerProcessSumCannotSee)
{
    // Over the span all processors spend 1000 units; 300 of them idle, so
    // 70 % busy. Since boot 16000 units passed.
    const SystemTimes atBaseline{10000, 5000, 4000};
    const SystemTimes now{10600, 5400, 4300};
    const SystemTimes atBaselineNoIdle{10000, 5000};
    const SystemTimes nowNoIdle{10600, 5400};
    struct Case
    {
        const char *name;
        ProcessList atBaseline;
        SystemTimes baselineSystem;
        ProcessList now;
        SystemTimes nowSystem;
        double total;
    };
    // The sum of shares is returned when it reaches the busy share; when it falls short, the busy
    // share is returned. In the second case 400 + 200 = 600 of 1000 is under the 700 busy, so 70.
    // Without an idle reading there is no busy share, so the reused-id case gives only 400 + 150 =
    // 55. In the mostly idle case 850 of 1000 is idle, so 15 busy, and process 0's 850 never
    // counts.
    const std::vector<Case> cases{
        {"steady set that accounts for the busy time: the sum of its shares",
         {{1, process(1, 1000, 500)}, {2, process(2, 2000, 0)}},
         atBaseline,
         {{1, process(1, 1200, 700)}, {2, process(2, 2300, 0)}},
         now,
         70},
        {"process ended within the span: the busy time the others leave",
         {{1, process(1, 1000, 500)}, {2, process(2, 2000, 0)}, {3, process(3, 500, 500)}},
         atBaseline,
         {{1, process(1, 1200, 700)}, {2, process(2, 2200, 0)}},
         now,
         70},
        {"processes started and ended within the span, never listed: the busy time left",
         {{1, process(1, 1000, 500)}, {2, process(2, 2000, 0)}},
         atBaseline,
         {{1, process(1, 1200, 700)}, {2, process(2, 2200, 0)}},
         now,
         70},
        {"process started within the span: its whole time over the span, counted once",
         {{1, process(1, 1000, 500)}},
         atBaseline,
         {{1, process(1, 1200, 700)}, {5, process(9, 200, 100)}},
         now,
         40 + 30},
        {"process started within the span, idle time unknown: its whole time over the span",
         {{1, process(1, 1000, 500)}},
         atBaselineNoIdle,
         {{1, process(1, 1200, 700)}, {5, process(9, 200, 100)}},
         nowNoIdle,
         40 + 30},
        {"reused id: the new process over the span, the ended one from the busy time",
         {{1, process(1, 1000, 500)}, {7, process(5, 1000, 0)}},
         atBaseline,
         {{1, process(1, 1200, 700)}, {7, process(8, 100, 50)}},
         now,
         70},
        {"reused id, idle time unknown: the new process over the span",
         {{1, process(1, 1000, 500)}, {7, process(5, 1000, 0)}},
         atBaselineNoIdle,
         {{1, process(1, 1200, 700)}, {7, process(8, 100, 50)}},
         nowNoIdle,
         40 + 15},
        {"mostly idle span with an ended process: idle time never counted",
         {{0, process(0, 4000, 0)}, {1, process(1, 1000, 500)}, {3, process(3, 500, 500)}},
         atBaseline,
         {{0, process(0, 4850, 0)}, {1, process(1, 1050, 500)}},
         SystemTimes{10900, 5100, 4850},
         15},
        {"processes seen beyond the busy time: nothing taken off",
         {{1, process(1, 1000, 500)}, {2, process(2, 2000, 0)}},
         atBaseline,
         {{1, process(1, 1250, 750)}, {2, process(2, 2300, 0)}},
         now,
         80},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        Sampler sampler;
        sampler.platform.setSystemTimes(row.baselineSystem);
        for (const auto &[id, listed] : row.atBaseline)
            sampler.platform.setProcess(id, listed);
        sampler.start();

        // Removing every baseline process first makes any id missing from the current list an
        // ended process.
        for (const auto &[id, listed] : row.atBaseline)
            sampler.platform.removeProcess(id);
        for (const auto &[id, listed] : row.now)
            sampler.platform.setProcess(id, listed);
        sampler.platform.setSystemTimes(row.nowSystem);
        EXPECT_DOUBLE_EQ(sampler.sample(), row.total);
    }
}

TEST(GetTotalCpuUsagePct, AfterAFailureCountsOnlyTheSharesUntilItHasASpanAgain)
{
    // Each call the machine is 70 % busy, and the one process listed takes
    // 40 %: the rest is spent by processes that start and end between calls.
    const auto systemAt = [](std::uint64_t call) {
        return SystemTimes{10000 + 600 * call, 5000 + 400 * call, 4000 + 300 * call};
    };
    const auto listedAt = [](std::uint64_t call) {
        return process(1, 1000 + 200 * call, 500 + 200 * call);
    };
    struct Case
    {
        const char *name;
        std::function<void(FakePlatform &, SystemTimes)> fail;
        double failedCall;
        double nextCall;
    };
    // Each call spans 1000 units with 300 idle, and the listed process gains 400. When the system
    // times are unreadable, the next call measures the process from call 1 to call 3: 800 over
    // 2000, with no busy share. When only the total's reading fails, both calls return the
    // process's 40 alone. After a failed snapshot, the process's lifetime at call 3 (1600 + 1100)
    // is set against all time since boot (11800 + 6200), giving 15.
    const std::vector<Case> cases{
        {"system times cannot be read",
         [](FakePlatform &platform, SystemTimes) { platform.setSystemTimes(std::nullopt); }, 0,
         // the process's share over both calls' span
         800.0 / 2000 * 100},
        {"only the total's reading fails",
         [](FakePlatform &platform, SystemTimes system) {
             platform.setSystemTimes(std::nullopt);
             platform.setOnSystemTimesRead(
                 [&platform, system] { platform.setSystemTimes(system); });
         },
         40, 40},
        {"the snapshot fails",
         [](FakePlatform &platform, SystemTimes system) {
             platform.setSystemTimes(system);
             platform.setSnapshotFails(true);
         },
         0,
         // a first sample again: its lifetime over all time since boot
         (1600.0 + 1100) / (11800 + 6200) * 100},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        Sampler sampler;
        sampler.platform.setSystemTimes(systemAt(0));
        sampler.platform.setProcess(1, listedAt(0));
        sampler.start();

        const auto advanceTo = [&](std::uint64_t call) {
            sampler.platform.setProcess(1, listedAt(call));
            sampler.platform.setSystemTimes(systemAt(call));
        };
        advanceTo(1);
        EXPECT_DOUBLE_EQ(sampler.sample(), 70);

        sampler.platform.setProcess(1, listedAt(2));
        row.fail(sampler.platform, systemAt(2));
        EXPECT_DOUBLE_EQ(sampler.sample(), row.failedCall);
        // Clears the failure hooks so the later calls read normally.
        sampler.platform.setOnSystemTimesRead({});
        sampler.platform.setSnapshotFails(false);

        advanceTo(3);
        EXPECT_DOUBLE_EQ(sampler.sample(), row.nextCall);
        advanceTo(4);
        // By this call the total has its own span again, and the busy time is counted.
        EXPECT_DOUBLE_EQ(sampler.sample(), 70);
    }
}

TEST(CpuUsageModule, OneModuleAtATimeAndNoneMeansNoSampler)
{
    // Without a module both entry points throw.
    EXPECT_THROW(GetTotalCpuUsagePct(), std::logic_error);
    EXPECT_THROW(ProcessCpuUsageCache(), std::logic_error);

    FakePlatform platform;
    platform.setProcess(5, process(1, 10, 10));
    {
        CpuUsageModule module(platform);
        // Constructing the module fills the cache with the baseline sample.
        EXPECT_EQ(ProcessCpuUsageCache().size(), 1u); // the baseline sample
        // A second module is refused while the first lives, and the refusal leaves the cache as it
        // was.
        EXPECT_THROW(CpuUsageModule second(platform), std::logic_error);
        EXPECT_EQ(ProcessCpuUsageCache().size(), 1u);
    }
    EXPECT_THROW(GetTotalCpuUsagePct(), std::logic_error);

    // A new module can be built once the old one is gone, and it samples without leaving handles
    // open.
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
    // FILETIME braces give the low half first, then the high half. {0, 1} minus {1, 0} is 2^32 -
    // 1, and all ones minus zero wraps to -1 as a signed 64-bit count.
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
