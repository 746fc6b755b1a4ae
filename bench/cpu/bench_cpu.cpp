// The sampler's cost per call on the real procfs, against the floor that any
// sampler pays: listing /proc and reading every /proc/PID/stat once, each
// file opened, read and closed (BM_Floor), and the lower floor of a reader
// that keeps /proc and the stat files open between walks and reads them again
// from their start (BM_FloorKeptFiles), as the sampler does. Each runs with the
// processes of the machine as they are and with 500 extra sleeping processes.
// The ratios per process are printed at the end.

#include "LinuxPlatform.h"
#include "uTotalCpuUsagePct.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Child processes that only sleep, to give /proc more entries; killed when
// fewer are asked for and when the program ends.
class SleepingProcesses
{
public:
    ~SleepingProcesses() { resize(0); }

    void resize(std::size_t count)
    {
        while (children_.size() > count) {
            ::kill(children_.back(), SIGKILL);
            ::waitpid(children_.back(), nullptr, 0);
            children_.pop_back();
        }
        const pid_t parent = ::getpid();
        while (children_.size() < count) {
            const pid_t child = ::fork();
            if (child < 0)
                throw std::system_error(errno, std::generic_category(), "fork");
            if (child == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (::getppid() != parent)
                    ::_exit(0);
                for (;;)
                    ::pause();
            }
            children_.push_back(child);
        }
    }

private:
    std::vector<pid_t> children_;
};

SleepingProcesses sleepers;

// The process id an entry of /proc names, if it names one.
std::optional<std::uint32_t> processIdOf(std::string_view name)
{
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (error != std::errc{} || end != name.data() + name.size() || name.empty())
        return std::nullopt;
    return id;
}

void BM_Floor(benchmark::State &state)
{
    sleepers.resize(static_cast<std::size_t>(state.range(0)));
    std::array<char, 1024> text;
    std::size_t processes = 0;
    for (auto _ : state) {
        processes = 0;
        DIR *directory = ::opendir("/proc");
        while (const dirent *entry = ::readdir(directory)) {
            const std::optional<std::uint32_t> id = processIdOf(entry->d_name);
            if (!id)
                continue;
            std::array<char, 32> path{};
            std::snprintf(path.data(), path.size(), "/proc/%u/stat", *id);
            const int fd = ::open(path.data(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            benchmark::DoNotOptimize(::read(fd, text.data(), text.size()));
            ::close(fd);
            ++processes;
        }
        ::closedir(directory);
    }
    state.counters["processes"] = static_cast<double>(processes);
}

void BM_FloorKeptFiles(benchmark::State &state)
{
    sleepers.resize(static_cast<std::size_t>(state.range(0)));
    std::array<char, 1024> text;
    std::size_t processes = 0;
    const int procDescriptor = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *directory = ::fdopendir(procDescriptor);
    std::map<std::uint32_t, int> files;
    for (auto _ : state) {
        processes = 0;
        ::rewinddir(directory);
        while (const dirent *entry = ::readdir(directory)) {
            const std::optional<std::uint32_t> id = processIdOf(entry->d_name);
            if (!id)
                continue;
            auto file = files.find(*id);
            if (file == files.end()) {
                std::array<char, 32> path{};
                std::snprintf(path.data(), path.size(), "%u/stat", *id);
                const int fd = ::openat(procDescriptor, path.data(), O_RDONLY | O_CLOEXEC);
                if (fd < 0)
                    continue;
                file = files.emplace(*id, fd).first;
            }
            benchmark::DoNotOptimize(::pread(file->second, text.data(), text.size(), 0));
            ++processes;
        }
    }
    for (const auto &[id, fd] : files)
        ::close(fd);
    ::closedir(directory);
    state.counters["processes"] = static_cast<double>(processes);
}

void BM_GetTotalCpuUsagePct(benchmark::State &state)
{
    sleepers.resize(static_cast<std::size_t>(state.range(0)));
    perchlet::LinuxPlatform platform;
    perchlet::CpuUsageModule module(platform);
    for (auto _ : state)
        benchmark::DoNotOptimize(perchlet::GetTotalCpuUsagePct());
    state.counters["processes"] = static_cast<double>(perchlet::ProcessCpuUsageCache().size());
}

BENCHMARK(BM_Floor)->Arg(0)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorKeptFiles)->Arg(0)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetTotalCpuUsagePct)->Arg(0)->Arg(500)->Unit(benchmark::kMicrosecond);

// Prints the table as usual, then for each number of extra processes the
// sampler's time per process over the floor's (medians when runs are
// repeated); per process, because other programs start and end processes
// between the runs.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const auto processes = run.counters.find("processes");
            if (run.run_type != Run::RT_Iteration || run.error_occurred ||
                processes == run.counters.end() || processes->second.value <= 0)
                continue;
            Sample &sample = samples_[run.run_name.function_name][run.run_name.args];
            sample.perCall.push_back(run.GetAdjustedRealTime());
            sample.perProcess.push_back(run.GetAdjustedRealTime() / processes->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char *floorName : {"BM_Floor", "BM_FloorKeptFiles"}) {
            auto &floors = samples_[floorName];
            for (const auto &[extra, sampler] : samples_["BM_GetTotalCpuUsagePct"]) {
                const auto floor = floors.find(extra);
                if (floor == floors.end())
                    continue;
                const double samplerPerProcess = median(sampler.perProcess);
                const double floorPerProcess = median(floor->second.perProcess);
                std::printf("extra processes %s: sampler %.1f us per call (%.3f us per process), "
                            "%s %.1f us per call (%.3f us per process), ratio per process %.3f\n",
                            extra.c_str(), median(sampler.perCall), samplerPerProcess, floorName,
                            median(floor->second.perCall), floorPerProcess,
                            samplerPerProcess / floorPerProcess);
            }
        }
    }

private:
    struct Sample
    {
        std::vector<double> perCall;
        std::vector<double> perProcess;
    };

    static double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    std::map<std::string, std::map<std::string, Sample>> samples_;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    sleepers.resize(0);
    return 0;
}
