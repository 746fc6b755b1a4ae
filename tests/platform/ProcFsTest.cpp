/*
 * Tests the procfs layer in two halves: parsers fed fixed /proc/PID/stat and /proc/stat text at
 * 100 ticks per second, and a live ProcessTable used on this process and on forked children. Times
 * come out in units of 100 nanoseconds, ten million per second, so one tick at 100 per second is
 * 100000 units. The live tests check that a table keeps files open for the processes it opened,
 * closes the files of processes that ended or left the listing, lists processes made since its
 * last listing, and leaves no descriptor open once it is destroyed.
 */
#include "ProcFs.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <string>

namespace perchlet::procfs {
namespace {

// A /proc/PID/stat line whose field n (from 3 on) holds n, after the given
// pid and command name; fields beyond lastField are left out.
std::string statLine(const std::string &command, int lastField = 52)
{
    // The pid and the command are fields 1 and 2, so numbering starts at 3. Field 3, the state, is
    // the letter S, and every later field holds its own number, so utime reads 14.
    std::string line = "1234 (";
    line += command;
    line += ')';
    for (int field = 3; field <= lastField; ++field) {
        line += ' ';
        line += field == 3 ? std::string("S") : std::to_string(field);
    }
    line += '\n';
    return line;
}

TEST(ProcFsParse, ReadsProcessTimesPastAnyCommandName)
{
    struct Case
    {
        const char *name;
        std::string text;
        std::optional<ProcessTimes> times; // creation, kernel, user
    };
    // utime is field 14, stime 15 and starttime 22; 100 ticks per second.
    const ProcessTimes expected{22 * 100'000, 15 * 100'000, 14 * 100'000};
    // Command names may hold spaces and parentheses, so the fields must be counted from the last
    // ')'; with the name "a) 1 2 (b) c", counting from the first would misplace every field. A
    // line that ends at field 22 still parses; one that ends at 21 does not.
    const std::vector<Case> cases{
        {"plain name", statLine("bash"), expected},
        {"name with spaces", statLine("Web Content"), expected},
        {"name with ') ' and '('", statLine("a) 1 2 (b) c"), expected},
        {"empty name", statLine(""), expected},
        {"line cut after starttime", statLine("x", 22), expected},
        {"line cut before starttime", statLine("x", 21), std::nullopt},
        {"no parentheses", "1234 bash S 1 2 3", std::nullopt},
        {"utime not a number", "1 (x) S 4 5 6 7 8 9 10 11 12 13 -14 15 16 17 18 19 20 21 22",
         std::nullopt},
        {"empty text", "", std::nullopt},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const std::optional<ProcessTimes> times = parseProcessStat(row.text, 100);
        ASSERT_EQ(times.has_value(), row.times.has_value());
        if (times) {
            EXPECT_EQ(times->creation, row.times->creation);
            EXPECT_EQ(times->kernel, row.times->kernel);
            EXPECT_EQ(times->user, row.times->user);
        }
    }
}

TEST(ProcFsParse, ReadsSystemTimesFromTheCpuLine)
{
    struct Case
    {
        const char *name;
        std::string text;
        std::optional<SystemTimes> times; // kernel, user, idle
    };
    // Kernel time is system + idle + iowait + irq + softirq + steal, user time is user + nice, and
    // idle time is idle + iowait + steal; guest fields are not added. A four-field line takes idle
    // from its idle field alone. Only the aggregate "cpu" line is read, and a line without its
    // final newline is refused.
    const std::vector<Case> cases{
        // user nice system idle iowait irq softirq steal guest guest_nice;
        // waiting for I/O and time stolen by the hypervisor count as idle
        {"all fields", "cpu  2500 7 1701 66828 264 3 180 9 11 13\ncpu0 1 2 3 4\n",
         SystemTimes{(1701 + 66828 + 264 + 3 + 180 + 9) * 100'000ull, (2500 + 7) * 100'000ull,
                     (66828 + 264 + 9) * 100'000ull}},
        {"old kernel with four fields", "cpu  10 20 30 40\n",
         SystemTimes{(30 + 40) * 100'000ull, (10 + 20) * 100'000ull, 40 * 100'000ull}},
        {"per-processor line first", "cpu0 1 2 3 4\n", std::nullopt},
        {"too few fields", "cpu  10 20 30\n", std::nullopt},
        {"not a number", "cpu  10 x 30 40\n", std::nullopt},
        {"line cut off", "cpu  10 20 30 4", std::nullopt},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const std::optional<SystemTimes> times = parseSystemStat(row.text, 100);
        ASSERT_EQ(times.has_value(), row.times.has_value());
        if (times) {
            EXPECT_EQ(times->kernel, row.times->kernel);
            EXPECT_EQ(times->user, row.times->user);
            EXPECT_EQ(times->idle, row.times->idle);
        }
    }
}

TEST(ProcFsParse, ConvertsTicksExactlyWithoutOverflow)
{
    struct Case
    {
        const char *name;
        std::uint64_t ticks;
        std::uint64_t ticksPerSecond;
        std::uint64_t units;
    };
    // 10 ticks at 3 per second is 33333333.3 units, cut down to 33333333. For the last row, 10^13
    // × 10^7 would overflow 64 bits even though the result, 10^19, fits.
    const std::vector<Case> cases{
        {"100 per second", 12345, 100, 1'234'500'000},
        {"rate that does not divide 10^7", 10, 3, 33'333'333},
        {"product beyond 64 bits", 10'000'000'000'000, 100, 1'000'000'000'000'000'000},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ticksToUnits(row.ticks, row.ticksPerSecond), row.units);
    }
}

// Total processor time in 100-nanosecond units.
std::uint64_t processorTime(const ProcessTimes &times)
{
    return times.kernel + times.user;
}

// Keeps the processor busy for the given share of a second of this process's
// own processor time.
void burnProcessorTime(long nanoseconds)
{
    timespec start{}, now{};
    // Measures this process's own processor time, not wall time, so time spent waiting to run does
    // not count toward the target.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    // volatile keeps the compiler from removing the busy loop.
    volatile std::uint64_t sink = 0;
    do {
        for (int step = 0; step < 10000; ++step)
            sink = sink + static_cast<std::uint64_t>(step);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    } while ((now.tv_sec - start.tv_sec) * 1'000'000'000L + (now.tv_nsec - start.tv_nsec) <
             nanoseconds);
}

TEST(ProcFs, ListsThisProcessAndReadsItsGrowingTimes)
{
    ProcessTable table;
    const std::optional<std::vector<std::uint32_t>> ids = table.processIds();
    ASSERT_TRUE(ids);
    const auto self = static_cast<std::uint32_t>(getpid());
    EXPECT_NE(std::find(ids->begin(), ids->end(), self), ids->end());

    const std::unique_ptr<ProcessHandle> before = table.openProcess(self);
    ASSERT_TRUE(before);
    const std::optional<ProcessTimes> timesBefore = before->times();
    ASSERT_TRUE(timesBefore);
    EXPECT_EQ(before->times()->kernel, timesBefore->kernel) << "one reading per handle";

    // The second reading comes from the file kept open: fresh figures.
    burnProcessorTime(100'000'000);
    // A fresh handle from the same table. Burning 0.1 s is 1000000 units; only half is required,
    // since ticks come at a coarse rate.
    const std::optional<ProcessTimes> timesAfter = table.openProcess(self)->times();
    ASSERT_TRUE(timesAfter);
    EXPECT_GE(processorTime(*timesAfter), processorTime(*timesBefore) + 500'000);
    // Creation is the start time of the same process, so it must not move between readings.
    EXPECT_EQ(timesAfter->creation, timesBefore->creation);
    EXPECT_GT(timesAfter->creation, 0u);
}

// A child that sleeps until it is killed.
pid_t sleepingChild()
{
    const pid_t child = ::fork();
    // The child never leaves this loop: pause returns after each handled signal and is called
    // again, so only SIGKILL ends it.
    if (child == 0) {
        for (;;)
            ::pause();
    }
    // The parent gets the child's pid, or -1 if fork failed, which callers reject with ASSERT_GT.
    return child;
}

// Counts every entry in /proc/self/fd, including "." and ".." and the descriptor opendir holds, so
// only the difference between two counts means anything.
std::size_t openDescriptors()
{
    std::size_t count = 0;
    DIR *directory = ::opendir("/proc/self/fd");
    while (::readdir(directory))
        ++count;
    ::closedir(directory);
    return count;
}

TEST(ProcFs, AnEndedProcessIsNotReadFromItsKeptFile)
{
    ProcessTable table;
    const pid_t child = sleepingChild();
    ASSERT_GT(child, 0);
    const auto id = static_cast<std::uint32_t>(child);
    ASSERT_TRUE(table.processIds());
    ASSERT_TRUE(table.openProcess(id));
    const std::size_t kept = table.openFiles();

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Gone before the next listing: its file answers no more, and no stale
    // figures stand in for it.
    EXPECT_FALSE(table.openProcess(id));
    // The failed read of the dead child's kept file closes that file, so the count drops by
    // exactly one.
    EXPECT_EQ(table.openFiles(), kept - 1);
}

TEST(ProcFs, FilesOfProcessesNoLongerListedAreClosed)
{
    const std::size_t descriptorsBefore = openDescriptors();
    {
        ProcessTable table;
        std::vector<pid_t> children;
        for (int i = 0; i < 3; ++i)
            children.push_back(sleepingChild());
        ASSERT_TRUE(table.processIds());
        for (const pid_t child : children)
            ASSERT_TRUE(table.openProcess(static_cast<std::uint32_t>(child)));
        const std::size_t kept = table.openFiles();
        ASSERT_GE(kept, 3u);

        for (const pid_t child : children) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        // A process made since the last listing has /proc listed again.
        const pid_t madeSince = sleepingChild();
        // The new child makes the table list /proc again, and that listing closes the files of the
        // three killed children.
        ASSERT_TRUE(table.processIds());
        EXPECT_EQ(table.openFiles(), kept - 3);
        ::kill(madeSince, SIGKILL);
        ::waitpid(madeSince, nullptr, 0);
    }
    // The count after the table is destroyed must match the count before it was made.
    EXPECT_EQ(openDescriptors(), descriptorsBefore) << "the table leaves no descriptor open";
}

bool lists(const std::vector<std::uint32_t> &ids, pid_t process)
{
    return std::find(ids.begin(), ids.end(), static_cast<std::uint32_t>(process)) != ids.end();
}

TEST(ProcFs, AProcessMadeSinceTheLastListingIsListedAndAnEndedOneLeaves)
{
    ProcessTable table;
    ASSERT_TRUE(table.processIds());
    const pid_t child = sleepingChild();
    ASSERT_GT(child, 0);
    const std::optional<std::vector<std::uint32_t>> withChild = table.processIds();
    ASSERT_TRUE(withChild);
    EXPECT_TRUE(lists(*withChild, child)) << "a process made after a listing is missing";
    EXPECT_TRUE(lists(*withChild, getpid()));

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Until something new is made, the ended child may still be listed, but
    // it cannot be opened, and once tried it is gone from the list.
    ASSERT_TRUE(table.processIds());
    // The failed open is what takes the ended child out of the table's next listing.
    EXPECT_FALSE(table.openProcess(static_cast<std::uint32_t>(child)));
    const std::optional<std::vector<std::uint32_t>> after = table.processIds();
    ASSERT_TRUE(after);
    EXPECT_FALSE(lists(*after, child));
    EXPECT_TRUE(lists(*after, getpid()));
}

TEST(ProcFs, ATableReadBeforeItListsLeavesNoDescriptorOpen)
{
    const std::size_t descriptorsBefore = openDescriptors();
    {
        ProcessTable table;
        // Opening before any listing, then listing twice, must not leave the early file open once
        // the table is gone.
        ASSERT_TRUE(table.openProcess(static_cast<std::uint32_t>(getpid())));
        ASSERT_TRUE(table.processIds());
        ASSERT_TRUE(table.processIds());
    }
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

TEST(ProcFs, ProcessesBeyondTheLimitAreStillRead)
{
    // A table limited to one kept file.
    ProcessTable table(1);
    const pid_t child = sleepingChild();
    ASSERT_GT(child, 0);
    ASSERT_TRUE(table.processIds());
    EXPECT_TRUE(table.openProcess(static_cast<std::uint32_t>(getpid())));
    EXPECT_TRUE(table.openProcess(static_cast<std::uint32_t>(child)));
    EXPECT_TRUE(table.openProcess(static_cast<std::uint32_t>(child)));
    // Processes past the limit are still opened, twice over, while the number of kept files stays
    // at one.
    EXPECT_EQ(table.openFiles(), 1u);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(ProcFs, SystemTimesGrow)
{
    const std::optional<SystemTimes> before = systemTimes();
    ASSERT_TRUE(before);
    burnProcessorTime(100'000'000);
    const std::optional<SystemTimes> after = systemTimes();
    ASSERT_TRUE(after);
    EXPECT_GE(after->kernel + after->user, before->kernel + before->user + 500'000);
    // The idle part is within the kernel time, and the time burnt was busy.
    ASSERT_TRUE(before->idle && after->idle);
    EXPECT_LE(*after->idle, after->kernel);
    // Busy time, total minus idle, must grow by at least 500000 units, half of the 0.1 s burnt.
    EXPECT_GE(after->kernel + after->user - *after->idle,
              before->kernel + before->user - *before->idle + 500'000);
}

TEST(ProcFs, IdZeroAndMissingProcessesCannotBeOpened)
{
    ProcessTable table;
    EXPECT_FALSE(table.openProcess(0));
    // The largest 32-bit id names no process, so it cannot be opened.
    EXPECT_FALSE(table.openProcess(std::numeric_limits<std::uint32_t>::max()));
    // Failed opens keep no file.
    EXPECT_EQ(table.openFiles(), 0u);
}

} // namespace
} // namespace perchlet::procfs
