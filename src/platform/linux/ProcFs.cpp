#include "ProcFs.h"

#include "FileRead.h"
#include "ProcText.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace perchlet::procfs {

namespace {

constexpr std::uint64_t unitsPerSecond = 10'000'000;

// Enough for the fields of /proc/PID/stat up to starttime even with the
// longest command name; the rest of the line is not needed.
constexpr std::size_t processStatSize = 1024;
// Enough for the first line of /proc/stat.
constexpr std::size_t systemStatSize = 512;

std::uint64_t clockTicksPerSecond()
{
    static const std::uint64_t ticks = [] {
        const long value = sysconf(_SC_CLK_TCK);
        return value > 0 ? static_cast<std::uint64_t>(value) : std::uint64_t{100};
    }();
    return ticks;
}

using posix::FileDescriptor;

std::optional<std::uint64_t> parseNumber(std::string_view field)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

// A process opened by reading its stat file once; the times are parsed from
// that one reading.
class StatHandle final : public ProcessHandle
{
public:
    std::optional<ProcessTimes> times() override
    {
        return parseProcessStat(std::string_view(text_.data(), length_), clockTicksPerSecond());
    }

    std::array<char, processStatSize> text_;
    std::size_t length_ = 0;
};

// The last reading of /proc/stat and when it was taken, in nanoseconds of the
// monotonic clock.
struct SystemTimesReading
{
    bool valid = false;
    std::int64_t takenAt = 0;
    SystemTimes times;
};

std::optional<std::int64_t> monotonicNanoseconds()
{
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return std::nullopt;
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// One kernel tick in nanoseconds: the resolution of the coarse monotonic
// clock, which moves once per tick; never more than 10 ms.
std::int64_t kernelTickNanoseconds()
{
    static const std::int64_t tick = [] {
        constexpr std::int64_t longest = 10'000'000;
        timespec resolution{};
        if (::clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) != 0 || resolution.tv_sec != 0 ||
            resolution.tv_nsec <= 0)
            return longest;
        return std::min<std::int64_t>(resolution.tv_nsec, longest);
    }();
    return tick;
}

std::optional<SystemTimes> readSystemStat()
{
    FileDescriptor file("/proc/stat");
    if (!file.isOpen())
        return std::nullopt;
    std::array<char, systemStatSize> text;
    // One read: procfs gives the whole first line in one call.
    const std::ptrdiff_t length = posix::readOnce(file.descriptor(), text.data(), text.size());
    if (length <= 0)
        return std::nullopt;
    return parseSystemStat(std::string_view(text.data(), static_cast<std::size_t>(length)),
                           clockTicksPerSecond());
}

} // namespace

std::uint64_t ticksToUnits(std::uint64_t ticks, std::uint64_t ticksPerSecond)
{
    // Whole seconds and the remaining ticks apart, so that the product cannot
    // overflow before the division.
    if (ticksPerSecond == 0)
        return 0;
    const std::uint64_t seconds = ticks / ticksPerSecond;
    const std::uint64_t remainder = ticks % ticksPerSecond;
    return seconds * unitsPerSecond + remainder * unitsPerSecond / ticksPerSecond;
}

std::optional<ProcessTimes> parseProcessStat(std::string_view text, std::uint64_t ticksPerSecond)
{
    // "pid (comm) state ...": the command name may itself hold ") ", so it ends
    // at the last ')' of the line; every later field is a letter or a number.
    if (text.empty())
        return std::nullopt;
    const auto *open = static_cast<const char *>(std::memchr(text.data(), '(', text.size()));
    const auto *close = static_cast<const char *>(::memrchr(text.data(), ')', text.size()));
    if (!open || !close || close < open)
        return std::nullopt;

    // Read for every process on every tick: one pass over the fields up to
    // the 22nd, which stops at the line's end; fields are apart at runs of
    // spaces.
    const char *position = close + 1;
    const char *const end = text.data() + text.size();
    std::optional<std::uint64_t> utime, stime, starttime;
    for (int number = 3; number <= 22; ++number) {
        while (position < end && *position == ' ')
            ++position;
        if (position == end || *position == '\n')
            return std::nullopt;
        const char *const start = position;
        while (position < end && *position != ' ' && *position != '\n')
            ++position;
        const std::string_view field(start, static_cast<std::size_t>(position - start));
        if (number == 14)
            utime = parseNumber(field);
        else if (number == 15)
            stime = parseNumber(field);
        else if (number == 22)
            starttime = parseNumber(field);
    }
    if (!utime || !stime || !starttime)
        return std::nullopt;

    ProcessTimes times;
    times.creation = ticksToUnits(*starttime, ticksPerSecond);
    times.kernel = ticksToUnits(*stime, ticksPerSecond);
    times.user = ticksToUnits(*utime, ticksPerSecond);
    return times;
}

std::optional<SystemTimes> parseSystemStat(std::string_view text, std::uint64_t ticksPerSecond)
{
    constexpr std::string_view prefix = "cpu ";
    if (!text.starts_with(prefix))
        return std::nullopt;
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos)
        return std::nullopt; // cut off: the line may lack fields
    FieldReader fields(text.substr(prefix.size(), lineEnd - prefix.size()));

    // user nice system idle iowait irq softirq steal; kernels too old to have
    // the last four count them as 0.
    std::array<std::uint64_t, 8> counters{};
    for (std::size_t index = 0; index < counters.size(); ++index) {
        const std::optional<std::string_view> field = fields.next();
        if (!field) {
            if (index < 4)
                return std::nullopt;
            break;
        }
        const std::optional<std::uint64_t> value = parseNumber(*field);
        if (!value)
            return std::nullopt;
        counters[index] = *value;
    }
    const auto [user, nice, system, idle, iowait, irq, softirq, steal] = counters;

    SystemTimes times;
    times.kernel = ticksToUnits(system + irq + softirq + idle + iowait + steal, ticksPerSecond);
    times.user = ticksToUnits(user + nice, ticksPerSecond);
    // Waiting for I/O is idle too, and so is the time a hypervisor gave to
    // other machines: no process of this system ran, and no process's own
    // times hold it.
    times.idle = ticksToUnits(idle + iowait + steal, ticksPerSecond);
    return times;
}

namespace {

// Reads a stat file from its start into a new handle; nothing when the read
// fails or gives no bytes (the process has ended).
std::unique_ptr<StatHandle> readStat(int descriptor)
{
    auto handle = std::make_unique<StatHandle>();
    // One read: procfs gives a whole stat record in one call when the buffer
    // holds it, and the fields needed lie at the start when it does not, so a
    // second call for the end of the file would only cost time.
    ssize_t length;
    do
        length = ::pread(descriptor, handle->text_.data(), handle->text_.size(), 0);
    while (length < 0 && errno == EINTR);
    if (length <= 0)
        return nullptr;
    handle->length_ = static_cast<std::size_t>(length);
    return handle;
}

// "PID/stat" relative to /proc, built without formatting.
int openStat(int procDescriptor, std::uint32_t processId)
{
    std::array<char, 24> path{};
    const auto [idEnd, error] = std::to_chars(path.data(), path.data() + 12, processId);
    if (error != std::errc{})
        return -1;
    std::memcpy(idEnd, "/stat", 6); // with the terminating zero
    return ::openat(procDescriptor, path.data(), O_RDONLY | O_CLOEXEC);
}

// Whether this process sees one id namespace only from /proc: the NSpid line
// of its status holds its id in the namespace /proc belongs to and in each
// one nested below, down to its own, each after a tab. Then /proc/loadavg's
// newest id, which counts in the reader's own namespace, counts /proc's
// processes too.
bool procCountsOwnIds(int procDescriptor)
{
    const int descriptor = ::openat(procDescriptor, "self/status", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    std::array<char, 4096> text{};
    const std::ptrdiff_t length = posix::readToEnd(descriptor, text.data(), text.size());
    ::close(descriptor);
    LineReader lines(std::string_view(
        text.data(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(length, 0))));
    while (const std::optional<std::string_view> line = lines.next()) {
        if (line->starts_with("NSpid:"))
            return std::count(line->begin(), line->end(), '\t') == 1;
    }
    return false;
}

std::size_t defaultOpenLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 512;
    return static_cast<std::size_t>(limit.rlim_cur / 2);
}

} // namespace

ProcessTable::ProcessTable(std::size_t openLimit)
    : openLimit_(openLimit > 0 ? openLimit : defaultOpenLimit())
{}

ProcessTable::~ProcessTable()
{
    closeAll();
    if (loadDescriptor_ >= 0)
        ::close(loadDescriptor_);
    if (directory_)
        ::closedir(directory_); // closes procDescriptor_ too
}

bool ProcessTable::openProc()
{
    if (directory_)
        return true;
    // One descriptor serves both: the listing reads it, the stat files are
    // opened relative to it.
    const int descriptor = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    directory_ = ::fdopendir(descriptor);
    if (!directory_) {
        ::close(descriptor);
        return false;
    }
    procDescriptor_ = descriptor;
    if (procCountsOwnIds(descriptor))
        loadDescriptor_ = ::openat(descriptor, "loadavg", O_RDONLY | O_CLOEXEC);
    return true;
}

std::optional<std::uint64_t> ProcessTable::newestId()
{
    if (loadDescriptor_ < 0)
        return std::nullopt;
    // "0.20 0.18 0.12 1/80 11206\n": the last field.
    std::array<char, 128> text{};
    ssize_t length;
    do
        length = ::pread(loadDescriptor_, text.data(), text.size(), 0);
    while (length < 0 && errno == EINTR);
    if (length <= 0)
        return std::nullopt;
    FieldReader fields(std::string_view(text.data(), static_cast<std::size_t>(length)));
    std::optional<std::string_view> last;
    while (const std::optional<std::string_view> field = fields.next())
        last = field;
    return last ? parseNumber(*last) : std::nullopt;
}

void ProcessTable::closeAll()
{
    for (const OpenStat &stat : open_)
        ::close(stat.descriptor);
    open_.clear();
}

std::optional<std::vector<std::uint32_t>> ProcessTable::processIds()
{
    if (!openProc())
        return std::nullopt;
    // Read before the listing: a process made while /proc is listed changes
    // it, and the next call lists again.
    const std::optional<std::uint64_t> newest = newestId();
    if (newest && newest == newestAtListing_)
        return listed_;
    newestAtListing_.reset();

    ::rewinddir(directory_);
    std::vector<std::uint32_t> ids;
    ids.reserve(std::max<std::size_t>(512, open_.size() * 2));
    while (const dirent *entry = ::readdir(directory_)) {
        const std::string_view name(entry->d_name);
        std::uint32_t id = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
        if (error == std::errc{} && end == name.data() + name.size() && !name.empty())
            ids.push_back(id);
    }

    // Files of processes no longer listed are closed. procfs lists in
    // ascending order; a sorted copy stands in should it not.
    std::vector<std::uint32_t> sorted;
    const std::vector<std::uint32_t> *listed = &ids;
    if (!std::is_sorted(ids.begin(), ids.end())) {
        sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        listed = &sorted;
    }
    auto next = listed->begin();
    std::erase_if(open_, [&](const OpenStat &stat) {
        next = std::lower_bound(next, listed->end(), stat.id);
        if (next != listed->end() && *next == stat.id)
            return false;
        ::close(stat.descriptor);
        return true;
    });
    listed_ = ids;
    newestAtListing_ = newest;
    return ids;
}

std::unique_ptr<ProcessHandle> ProcessTable::openProcess(std::uint32_t processId)
{
    if (processId == 0)
        return nullptr;
    if (!openProc())
        return nullptr;

    auto kept =
        std::lower_bound(open_.begin(), open_.end(), processId,
                         [](const OpenStat &stat, std::uint32_t id) { return stat.id < id; });
    if (kept != open_.end() && kept->id == processId) {
        if (auto handle = readStat(kept->descriptor))
            return handle;
        // Ended; the id may belong to a new process by now.
        ::close(kept->descriptor);
        kept = open_.erase(kept);
    }

    const int descriptor = openStat(procDescriptor_, processId);
    if (descriptor < 0) {
        std::erase(listed_, processId);
        return nullptr;
    }
    auto handle = readStat(descriptor);
    if (!handle)
        std::erase(listed_, processId);
    if (handle && open_.size() < openLimit_)
        open_.insert(kept, {processId, descriptor});
    else
        ::close(descriptor);
    return handle;
}

std::optional<SystemTimes> systemTimes()
{
    // The sampler asks for the system times once per process, and generating
    // /proc/stat costs more than reading a process's stat file. So a reading
    // younger than one kernel tick (1 to 10 ms) is given again. It lags a fresh
    // one by less than one tick of each processor's time: finer than the
    // 1/100 s steps the counters are reported in, and under 1 % of a one-second
    // refresh span.
    thread_local SystemTimesReading last;
    const std::optional<std::int64_t> now = monotonicNanoseconds();
    if (now && last.valid && *now - last.takenAt < kernelTickNanoseconds())
        return last.times;

    const std::optional<SystemTimes> times = readSystemStat();
    last.valid = now && times;
    if (last.valid) {
        last.takenAt = *now;
        last.times = *times;
    }
    return times;
}

} // namespace perchlet::procfs
