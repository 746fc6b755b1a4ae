// Prints, once a second, the sampler's total next to the busy share of all
// processor time computed from /proc/stat over the same second, and at the
// end the mean absolute difference in percentage points: over the steady
// ticks, in which no process started or ended, and over all ticks.
// Usage: cpu_accuracy [steady ticks=30] [warm-up ticks=2] [most ticks=300]

#include "LinuxPlatform.h"
#include "uTotalCpuUsagePct.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Counters
{
    unsigned long long busy = 0;
    unsigned long long all = 0;
};

// The cpu line of /proc/stat read directly, without the sampler's code:
// busy = user + nice + system + irq + softirq; all adds idle, iowait, steal.
Counters readCounters()
{
    std::ifstream file("/proc/stat");
    std::string line;
    std::getline(file, line);
    std::istringstream fields(line);
    std::string label;
    std::array<unsigned long long, 8> value{};
    fields >> label;
    for (auto &field : value)
        fields >> field;
    if (label != "cpu" || !fields) {
        std::fprintf(stderr, "cannot read /proc/stat\n");
        std::exit(1);
    }
    const auto [user, nice, system, idle, iowait, irq, softirq, steal] = value;
    Counters counters;
    counters.busy = user + nice + system + irq + softirq;
    counters.all = counters.busy + idle + iowait + steal;
    return counters;
}

std::vector<std::uint32_t> cachedIds()
{
    std::vector<std::uint32_t> ids;
    for (const auto &entry : perchlet::ProcessCpuUsageCache())
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

int main(int argc, char **argv)
{
    const int steadyTicks = argc > 1 ? std::atoi(argv[1]) : 30;
    const int warmUp = argc > 2 ? std::atoi(argv[2]) : 2;
    const int mostTicks = argc > 3 ? std::atoi(argv[3]) : 300;

    perchlet::LinuxPlatform platform;
    Counters previous = readCounters();
    perchlet::CpuUsageModule module(platform);
    std::vector<std::uint32_t> previousIds = cachedIds();

    double steadySum = 0;
    double allSum = 0;
    int steady = 0;
    int measured = 0;
    auto next = std::chrono::steady_clock::now();
    std::printf("tick  sampler  reference  difference\n");
    for (int tick = -warmUp; tick < mostTicks && steady < steadyTicks; ++tick) {
        next += std::chrono::seconds(1);
        std::this_thread::sleep_until(next);
        const Counters now = readCounters();
        const double sampler = perchlet::GetTotalCpuUsagePct();
        const double reference = now.all > previous.all
                                     ? 100.0 * static_cast<double>(now.busy - previous.busy) /
                                           static_cast<double>(now.all - previous.all)
                                     : 0;
        previous = now;
        std::vector<std::uint32_t> ids = cachedIds();
        // A process that started or ended within the second is not counted
        // in full by any sampler of this kind; such seconds are not steady.
        const bool isSteady = ids == previousIds;
        previousIds = std::move(ids);
        if (tick < 0)
            continue;
        const double difference = sampler - reference;
        ++measured;
        allSum += std::fabs(difference);
        if (isSteady) {
            ++steady;
            steadySum += std::fabs(difference);
        }
        std::printf("%4d  %7.2f  %9.2f  %10.2f%s\n", tick + 1, sampler, reference, difference,
                    isSteady ? "" : "  (processes started or ended)");
        std::fflush(stdout);
    }
    std::printf("mean absolute difference over %d steady ticks: %.2f percentage points\n", steady,
                steady > 0 ? steadySum / steady : 0.0);
    std::printf("mean absolute difference over all %d ticks: %.2f percentage points\n", measured,
                measured > 0 ? allSum / measured : 0.0);
    return steady == steadyTicks ? 0 : 1;
}
