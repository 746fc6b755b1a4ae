// Preloaded into a Qt program by first_frame_probe: when the program hands its
// first painted frame to the window system, the time since exec and the
// process's CPU time so far go to the probe through an inherited pipe. Nothing
// else about the program changes.

#include <QBackingStore>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

bool reported = false;

template <typename Function> Function realFunction(const char *mangledName)
{
    // Qt exports its symbols under the version node Qt_6; the next definition
    // after this library's own is Qt's.
    void *symbol = dlvsym(RTLD_NEXT, mangledName, "Qt_6");
    if (!symbol)
        symbol = dlsym(RTLD_NEXT, mangledName);
    if (!symbol)
        std::abort();
    return reinterpret_cast<Function>(symbol);
}

std::int64_t nanoseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void reportFirstFrame()
{
    if (reported)
        return;
    reported = true;
    const std::int64_t now = nanoseconds(CLOCK_MONOTONIC);
    const std::int64_t processorTime = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    const char *start = std::getenv("FIRST_FRAME_PROBE_T0");
    const char *descriptor = std::getenv("FIRST_FRAME_PROBE_FD");
    if (!start || !descriptor)
        return;
    const std::string line = std::to_string(now - std::strtoll(start, nullptr, 10)) + " " +
                             std::to_string(processorTime) + "\n";
    const int fd = std::atoi(descriptor);
    ssize_t written = 0;
    do
        written = write(fd, line.data(), line.size());
    while (written < 0 && errno == EINTR);
    close(fd);
}

} // namespace

// The widget layer paints into the backing store and then flushes it to the
// window; the end of the first flush is the first frame the window system has.
void QBackingStore::flush(const QRegion &region, QWindow *window, const QPoint &offset)
{
    using Flush = void (*)(QBackingStore *, const QRegion &, QWindow *, const QPoint &);
    static const Flush real =
        realFunction<Flush>("_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint");
    real(this, region, window, offset);
    reportFirstFrame();
}
