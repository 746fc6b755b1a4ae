#pragma once

// The process services of the platform on procfs: the process list from the
// numeric entries of /proc, process times from /proc/PID/stat and the system
// times from the cpu line of /proc/stat.

#include "Platform.h"

#include <dirent.h>
#include <string_view>

namespace perchlet::procfs {

// The process list and the processes' stat files, for a reader that walks
// them every second. /proc stays open and is listed again from its start; a
// process's stat file stays open while the process lives and is read again
// from its start, which procfs answers with fresh figures. That spares each
// walk a path lookup, an open and a close per process, about half its cost.
// A file read once the process has ended fails: it is closed and the id
// opened anew, so an id taken by a new process reads that process.
//
// Listing /proc costs the kernel a lookup per process. Every new process and
// thread takes a new id, and /proc/loadavg names the newest one; while it
// stays the same, no process can have joined, so the last list less the
// processes that ended since is the list, and /proc is not listed again. The
// ended ones are those whose file no longer reads. This holds where /proc
// counts ids in this process's own id namespace; elsewhere /proc is listed
// every time.
class ProcessTable
{
public:
    // At most `openLimit` stat files are kept open; processes beyond them are
    // opened and closed at each reading. 0 takes half the descriptors the
    // process may open.
    explicit ProcessTable(std::size_t openLimit = 0);
    ~ProcessTable();
    ProcessTable(const ProcessTable &) = delete;
    ProcessTable &operator=(const ProcessTable &) = delete;

    // The ids of the numeric entries of /proc; files of processes no longer
    // listed are closed. Processes that ended since the last reading may
    // still be in it while no new one was made: they cannot be opened.
    std::optional<std::vector<std::uint32_t>> processIds();
    // The process's times as of now, or nothing when it cannot be read (such
    // a process leaves the kept list).
    std::unique_ptr<ProcessHandle> openProcess(std::uint32_t processId);

    std::size_t openFiles() const { return open_.size(); }

private:
    struct OpenStat
    {
        std::uint32_t id;
        int descriptor;
    };

    void closeAll();
    // Opens /proc once; false when it cannot be opened (tried again later).
    bool openProc();
    // The newest process or thread id as of now; nothing when it cannot be
    // known in /proc's own id namespace.
    std::optional<std::uint64_t> newestId();

    int procDescriptor_ = -1;
    DIR *directory_ = nullptr;   // reads procDescriptor_
    std::vector<OpenStat> open_; // by ascending id
    std::size_t openLimit_;
    int loadDescriptor_ = -1; // /proc/loadavg, when its newest id counts here
    std::optional<std::uint64_t> newestAtListing_;
    std::vector<std::uint32_t> listed_;
};

std::optional<SystemTimes> systemTimes();

// Clock ticks as 100-nanosecond units, exactly (rounded down), without
// overflowing for any tick count whose result fits.
std::uint64_t ticksToUnits(std::uint64_t ticks, std::uint64_t ticksPerSecond);

// The times of the text of /proc/PID/stat in 100-nanosecond units: utime as
// user, stime as kernel and starttime as creation time; nothing when the text
// is not such a line. The command name may hold spaces and parentheses.
std::optional<ProcessTimes> parseProcessStat(std::string_view text, std::uint64_t ticksPerSecond);

// The system times of the first line of /proc/stat ("cpu  user nice system
// idle iowait irq softirq steal ..."): kernel is system + irq + softirq +
// idle + iowait + steal, user is user + nice, idle is idle + iowait + steal;
// nothing when the text does not start with that line.
std::optional<SystemTimes> parseSystemStat(std::string_view text, std::uint64_t ticksPerSecond);

} // namespace perchlet::procfs
