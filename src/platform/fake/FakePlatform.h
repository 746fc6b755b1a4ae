#pragma once

// A platform whose every figure the test sets: clock, locale pieces, memory,
// drives, processes and their times. Failures are set the same way.

#include "Platform.h"

#include <functional>
#include <map>
#include <set>

namespace perchlet {

class FakePlatform : public Platform
{
public:
    struct Process
    {
        ProcessTimes times;
        bool canOpen = true;
        bool timesReadable = true;
    };

    struct Drive
    {
        std::optional<std::int64_t> freeBytes;
        std::optional<std::int64_t> totalBytes;
    };

    FakePlatform();

    // Clock. Each reading returns the set time; when a clock function is set it
    // is asked instead (for tests that need each reading to differ).
    void setLocalTime(const LocalDateTime &time) { time_ = time; }
    void setClock(std::function<LocalDateTime()> clock) { clock_ = std::move(clock); }
    int clockReadings() const { return clockReadings_; }

    // Locale pieces: Japanese by default (slash, colon, dot, 日 月 火 ...).
    void setWeekdayAbbreviations(std::vector<std::string> names) { weekdays_ = std::move(names); }
    void setDateSeparator(std::string separator) { dateSeparator_ = std::move(separator); }
    void setTimeSeparator(std::string separator) { timeSeparator_ = std::move(separator); }
    void setDecimalSeparator(std::string separator) { decimalSeparator_ = std::move(separator); }

    void setMemoryStatus(std::optional<MemoryStatus> status) { memory_ = status; }

    // Drives are found by their exact path; an unknown path fails its queries.
    void setDrive(const std::string &path, Drive drive) { drives_[path] = drive; }
    void removeDrive(const std::string &path) { drives_.erase(path); }
    void setLocalDrives(std::vector<std::string> drives) { localDrives_ = std::move(drives); }

    // Processes. The snapshot lists them in insertion order unless set otherwise.
    void setProcess(std::uint32_t processId, Process process);
    void removeProcess(std::uint32_t processId);
    Process &process(std::uint32_t processId) { return processes_.at(processId); }
    void setSnapshotOrder(std::vector<std::uint32_t> order) { snapshotOrder_ = std::move(order); }
    void setSnapshotFails(bool fails) { snapshotFails_ = fails; }
    // System times as set; their idle part stays unknown unless set too.
    void setSystemTimes(std::optional<SystemTimes> times) { systemTimes_ = times; }
    // Called on every system-times reading, after it; lets a test advance time
    // between the readings of one sampler call.
    void setOnSystemTimesRead(std::function<void()> hook) { onSystemTimesRead_ = std::move(hook); }
    int openCount() const { return openCount_; }
    int openHandles() const { return openHandles_; }

    LocalDateTime localTime() override;
    std::string weekdayAbbreviation(int dayOfWeek) override;
    std::string dateSeparator() override { return dateSeparator_; }
    std::string timeSeparator() override { return timeSeparator_; }
    std::string decimalSeparator() override { return decimalSeparator_; }
    EraDate japaneseEra(const LocalDateTime &date) override;
    std::optional<MemoryStatus> memoryStatus() override { return memory_; }
    std::optional<std::int64_t> diskFreeBytes(const std::string &path) override;
    std::optional<std::int64_t> diskTotalBytes(const std::string &path) override;
    std::vector<std::string> localDrives() override { return localDrives_; }
    std::optional<std::vector<std::uint32_t>> processIds() override;
    std::unique_ptr<ProcessHandle> openProcess(std::uint32_t processId) override;
    std::optional<SystemTimes> systemTimes() override;

private:
    class Handle;

    LocalDateTime time_;
    std::function<LocalDateTime()> clock_;
    int clockReadings_ = 0;
    std::vector<std::string> weekdays_;
    std::string dateSeparator_ = "/";
    std::string timeSeparator_ = ":";
    std::string decimalSeparator_ = ".";
    std::optional<MemoryStatus> memory_;
    std::map<std::string, Drive> drives_;
    std::vector<std::string> localDrives_;
    std::map<std::uint32_t, Process> processes_;
    std::vector<std::uint32_t> insertionOrder_;
    std::vector<std::uint32_t> snapshotOrder_;
    bool snapshotFails_ = false;
    std::optional<SystemTimes> systemTimes_;
    std::function<void()> onSystemTimesRead_;
    int openCount_ = 0;
    int openHandles_ = 0;
};

} // namespace perchlet
