/*
 * Implements the test platform: each answer comes from fields a test sets, and counters record how
 * often the clock was read and processes were opened, and how many handles are still open. A
 * handle looks up its process on every times() call, so a test may change or remove the process
 * after opening it. Eras come from a fixed table scanned newest first.
 */
#include "FakePlatform.h"

#include <algorithm>
#include <array>

namespace perchlet {

namespace {

// Start dates of the Japanese eras from Meiji on, with their names.
struct EraStart
{
    int year, month, day;
    const char *name;
};
// Newest first, so the scan in japaneseEra stops at the latest era that began on or before the
// date.
constexpr std::array<EraStart, 5> eraStarts{{
    {2019, 5, 1, "令和"},
    {1989, 1, 8, "平成"},
    {1926, 12, 25, "昭和"},
    {1912, 7, 30, "大正"},
    {1868, 1, 1, "明治"},
}};

} // namespace

class FakePlatform::Handle : public ProcessHandle
{
public:
    Handle(FakePlatform &platform, std::uint32_t processId)
        : platform_(platform)
        , processId_(processId)
    {
        // Rises here and falls in the destructor, so a test can check that every handle was
        // released; a handle holds a reference to its platform and must not outlive it.
        ++platform_.openHandles_;
    }
    ~Handle() override { --platform_.openHandles_; }

    std::optional<ProcessTimes> times() override
    {
        // Looked up on each reading, so a process removed or made unreadable after opening fails
        // its times.
        auto found = platform_.processes_.find(processId_);
        if (found == platform_.processes_.end() || !found->second.timesReadable)
            return std::nullopt;
        return found->second.times;
    }

private:
    FakePlatform &platform_;
    std::uint32_t processId_;
};

FakePlatform::FakePlatform()
    : weekdays_{"日", "月", "火", "水", "木", "金", "土"}
    , memory_(MemoryStatus{})
    , systemTimes_(SystemTimes{})
{}

LocalDateTime FakePlatform::localTime()
{
    ++clockReadings_;
    return clock_ ? clock_() : time_;
}

std::string FakePlatform::weekdayAbbreviation(int dayOfWeek)
{
    if (dayOfWeek < 0 || dayOfWeek >= static_cast<int>(weekdays_.size()))
        return {};
    return weekdays_[static_cast<std::size_t>(dayOfWeek)];
}

EraDate FakePlatform::japaneseEra(const LocalDateTime &date)
{
    for (const EraStart &era : eraStarts) {
        const auto start = std::make_tuple(era.year, era.month, era.day);
        if (std::make_tuple(date.year, date.month, date.day) >= start)
            return {era.name, date.year - era.year + 1};
    }
    // Dates before 1868-01-01 get no era name and the plain year.
    return {"", date.year};
}

std::optional<std::int64_t> FakePlatform::diskFreeBytes(const std::string &path)
{
    auto found = drives_.find(path);
    return found == drives_.end() ? std::nullopt : found->second.freeBytes;
}

std::optional<std::int64_t> FakePlatform::diskTotalBytes(const std::string &path)
{
    auto found = drives_.find(path);
    return found == drives_.end() ? std::nullopt : found->second.totalBytes;
}

void FakePlatform::setProcess(std::uint32_t processId, Process process)
{
    // Setting an id again keeps its first place in the insertion order.
    if (!processes_.contains(processId))
        insertionOrder_.push_back(processId);
    processes_[processId] = process;
}

void FakePlatform::removeProcess(std::uint32_t processId)
{
    processes_.erase(processId);
    std::erase(insertionOrder_, processId);
    std::erase(snapshotOrder_, processId);
}

std::optional<std::vector<std::uint32_t>> FakePlatform::processIds()
{
    if (snapshotFails_)
        return std::nullopt;
    // A non-empty snapshot order wins over the insertion order.
    return snapshotOrder_.empty() ? insertionOrder_ : snapshotOrder_;
}

std::unique_ptr<ProcessHandle> FakePlatform::openProcess(std::uint32_t processId)
{
    // Counted even when the open fails.
    ++openCount_;
    auto found = processes_.find(processId);
    if (processId == 0 || found == processes_.end() || !found->second.canOpen)
        return nullptr;
    return std::make_unique<Handle>(*this, processId);
}

std::optional<SystemTimes> FakePlatform::systemTimes()
{
    // Copied before the hook runs, so a hook that changes the set times affects only the next
    // reading.
    std::optional<SystemTimes> times = systemTimes_;
    if (onSystemTimesRead_)
        onSystemTimesRead_();
    return times;
}

} // namespace perchlet
