// Prints, once a second, the sampler's total next to the busy share of all
// processor time computed from /proc/stat over the same second, and at the
// end the means of both and the mean absolute difference in percentage
// points, over all ticks and over the steady ones, in which no process
// started or ended. The last line is the summary for scripts:
//   summary ticks=N reference=R sampler=S difference=D steal=T steady=K steadydifference=E
// (E is "-" when no tick was steady)
// Usage: cpu_accuracy [ticks=30] [warm-up ticks=2]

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
    unsigned long long steal = 0;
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
    counters.steal = steal;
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

double share(unsigned long long part, unsigned long long whole)
{
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 30;
    const int warmUp = argc > 2 ? std::atoi(argv[2]) : 2;

    perchlet::LinuxPlatform platform;
    Counters previous = readCounters();
    perchlet::CpuUsageModule module(platform);
    std::vector<std::uint32_t> previousIds = cachedIds();

    double referenceSum = 0;
    double samplerSum = 0;
    double differenceSum = 0;
    double stealSum = 0;
    double steadyDifferenceSum = 0;
    int steady = 0;
    int measured = 0;
    auto next = std::chrono::steady_clock::now();
    std::printf("tick  sampler  reference  difference\n");
    for (int tick = -warmUp; tick < ticks; ++tick) {
        next += std::chrono::seconds(1);
        std::this_thread::sleep_until(next);
        const Counters now = readCounters();
        const double sampler = perchlet::GetTotalCpuUsagePct();
        const double reference = share(now.busy - previous.busy, now.all - previous.all);
        const double steal = share(now.steal - previous.steal, now.all - previous.all);
        previous = now;
        std::vector<std::uint32_t> ids = cachedIds();
        // A second in which no process started or ended: all a per-process
        // sum can see.
        const bool isSteady = ids == previousIds;
        previousIds = std::move(ids);
        if (tick < 0)
            continue;
        const double difference = sampler - reference;
        ++measured;
        referenceSum += reference;
        samplerSum += sampler;
        differenceSum += std::fabs(difference);
        stealSum += steal;
        if (isSteady) {
            ++steady;
            steadyDifferenceSum += std::fabs(difference);
        }
        std::printf("%4d  %7.2f  %9.2f  %10.2f%s\n", tick + 1, sampler, reference, difference,
                    isSteady ? "" : "  (processes started or ended)");
        std::fflush(stdout);
    }
    const auto mean = [](double sum, int count) { return count > 0 ? sum / count : 0.0; };
    std::printf("mean absolute difference over %d steady ticks: %.2f percentage points\n", steady,
                mean(steadyDifferenceSum, steady));
    std::printf("mean absolute difference over all %d ticks: %.2f percentage points\n", measured,
                mean(differenceSum, measured));
    // "-" for the steady difference when no tick was steady.
    char steadyDifference[32] = "-";
    if (steady > 0)
        std::snprintf(steadyDifference, sizeof steadyDifference, "%.2f",
                      mean(steadyDifferenceSum, steady));
    std::printf("summary ticks=%d reference=%.2f sampler=%.2f difference=%.2f steal=%.2f "
                "steady=%d steadydifference=%s\n",
                measured, mean(referenceSum, measured), mean(samplerSum, measured),
                mean(differenceSum, measured), mean(stealSum, measured), steady, steadyDifference);
    return measured > 0 ? 0 : 1;
}
