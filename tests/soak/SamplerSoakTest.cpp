// The CPU usage sampler over a long run of processes that start, end and hand
// their ids on to new ones: the cache always holds exactly the live processes,
// no process handle stays open, the total stays a share of the machine and
// never falls below the machine's busy share.

#include "FakePlatform.h"
#include "uTotalCpuUsagePct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

using namespace perchlet;

namespace {

constexpr int calls = 100000;
constexpr std::uint32_t largestId = 48; // small, so that ids are reused often
constexpr std::size_t mostProcesses = 32;

// Each tick all processors together spend this much time, and no process more
// than its part of it, so the total can never exceed 100.
constexpr std::uint64_t tickTime = 64000;
constexpr std::uint64_t mostPerProcess = tickTime / mostProcesses;

std::set<std::uint32_t> cacheKeys()
{
    std::set<std::uint32_t> keys;
    for (const auto &entry : ProcessCpuUsageCache())
        keys.insert(entry.first);
    return keys;
}

} // namespace

TEST(SamplerSoak, CacheFollowsTheLiveProcessesThroughStartsEndsAndReusedIds)
{
    FakePlatform platform;
    std::mt19937 random(3101);
    auto chance = [&random](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    auto pick = [&random](std::uint64_t limit) {
        return std::uniform_int_distribution<std::uint64_t>(0, limit)(random);
    };

    SystemTimes system{5'000'000, 3'000'000, 2'000'000};
    platform.setSystemTimes(system);
    std::uint64_t nextCreation = 1;
    std::set<std::uint32_t> live;
    // A process started between two calls has run only since then.
    auto start = [&](std::uint32_t id, bool ranBefore) {
        FakePlatform::Process process;
        process.times = {nextCreation++, ranBefore ? pick(mostPerProcess / 2) : 0,
                         ranBefore ? pick(mostPerProcess / 2) : 0};
        platform.setProcess(id, process);
        live.insert(id);
    };
    start(0, true); // the idle process, listed but never opened
    for (std::uint32_t id = 1; id < 12; ++id)
        start(id, true);

    CpuUsageModule module(platform);
    int snapshotFailures = 0;
    int reusedIds = 0;
    bool previousSnapshotFailed = false;
    for (int call = 0; call < calls; ++call) {
        // Processes end, some handing their id straight on to a new process,
        // and start.
        if (live.size() > 1 && chance(30)) {
            auto ending = std::next(live.begin(), static_cast<long>(pick(live.size() - 2) + 1));
            const std::uint32_t id = *ending;
            platform.removeProcess(id);
            live.erase(ending);
            if (chance(30)) {
                start(id, false);
                ++reusedIds;
            }
        }
        if (live.size() < mostProcesses && chance(30)) {
            const auto id = static_cast<std::uint32_t>(pick(largestId - 1) + 1);
            if (!live.contains(id))
                start(id, false);
        }
        for (const std::uint32_t id : live) {
            if (id == 0)
                continue;
            FakePlatform::Process &process = platform.process(id);
            process.times.kernel += pick(mostPerProcess / 2);
            process.times.user += pick(mostPerProcess / 2);
            process.canOpen = !chance(2);
        }
        const std::uint64_t kernelShare = pick(tickTime);
        const std::uint64_t idleShare = pick(kernelShare);
        system.kernel += kernelShare;
        system.user += tickTime - kernelShare;
        *system.idle += idleShare;
        platform.setSystemTimes(system);
        const bool snapshotFails = chance(1);
        platform.setSnapshotFails(snapshotFails);

        const double total = GetTotalCpuUsagePct();
        // The busy time of the tick counts in full once two snapshots in a
        // row have been taken.
        if (!snapshotFails && !previousSnapshotFailed) {
            const double busyShare =
                static_cast<double>(tickTime - idleShare) / static_cast<double>(tickTime) * 100;
            ASSERT_GE(total, busyShare - 1e-9) << "call " << call;
        }
        previousSnapshotFailed = snapshotFails;

        snapshotFailures += snapshotFails ? 1 : 0;
        if (snapshotFails) {
            ASSERT_TRUE(ProcessCpuUsageCache().empty()) << "call " << call;
        } else {
            ASSERT_EQ(cacheKeys(), live) << "call " << call;
        }
        ASSERT_EQ(platform.openHandles(), 0) << "call " << call;
        ASSERT_TRUE(std::isfinite(total)) << "call " << call;
        ASSERT_GE(total, 0) << "call " << call;
        ASSERT_LE(total, 100 + 1e-9) << "call " << call;
    }
    // The run went through the paths it is meant to.
    EXPECT_GT(snapshotFailures, 100);
    EXPECT_GT(reusedIds, 1000);
}
