// The CPU usage sampler on the real process list. Wine gives every other
// process the caller's own times, so the total there is no real load; what
// holds on both systems is the shape of the cache and this process's sample.

#include "WindowsApi.h"
#include "WindowsPlatform.h"
#include "uTotalCpuUsagePct.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace perchlet {
namespace {

TEST(CpuSamplerWindows, CacheFollowsTheProcessSnapshot)
{
    WindowsPlatform platform;
    CpuUsageModule module(platform);
    GetTotalCpuUsagePct();

    const ProcessCpuUsageMap &cache = ProcessCpuUsageCache();
    const auto own = cache.find(::GetCurrentProcessId());
    ASSERT_NE(own, cache.end());
    // This process was opened and measured: its creation time is known and
    // its stored times are its own.
    ASSERT_TRUE(own->second.creationTime);
    const std::optional<ProcessTimes> times =
        platform.openProcess(::GetCurrentProcessId())->times();
    ASSERT_TRUE(times);
    EXPECT_EQ(*own->second.creationTime, times->creation);
    const std::uint64_t storedUser =
        std::uint64_t{own->second.LastProcessTimes.UserTime.dwLowDateTime} |
        (std::uint64_t{own->second.LastProcessTimes.UserTime.dwHighDateTime} << 32);
    EXPECT_LE(storedUser, times->user);
    EXPECT_GT(own->second.LastSystemTimes.KernelTime.dwLowDateTime |
                  own->second.LastSystemTimes.KernelTime.dwHighDateTime,
              0u);
}

TEST(CpuSamplerWindows, SystemTimesCarryTheIdleTime)
{
    // The idle output of GetSystemTimes: without it the total cannot count the
    // busy time of processes that ended between two samples.
    WindowsPlatform platform;
    const std::optional<SystemTimes> before = platform.systemTimes();
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->idle);
    ::Sleep(50);
    const std::optional<SystemTimes> after = platform.systemTimes();
    ASSERT_TRUE(after && after->idle);
    EXPECT_GE(*after->idle, *before->idle);
}

} // namespace
} // namespace perchlet
