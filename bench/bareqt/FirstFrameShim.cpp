// Preloaded into a Qt program by first_frame_probe: when the program hands its
// first painted frame to the window system, the time since exec and the
// process's CPU time so far go to the probe through an inherited pipe. Nothing
// else about the program changes.
//
// Only calls from one library into another reach a preloaded definition. The
// widget layer flushes its backing store from Qt Widgets into Qt Gui, which
// this library catches; a plain QRasterWindow flushes from inside Qt Gui,
// which binds its own calls. For those the platform plugins are caught where
// they hand the frame on: xcb where it puts the image, the offscreen platform
// where its backing store asks the window for its id as it flushes.

#include <QBackingStore>
#include <QWindow>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <string>
#include <string_view>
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

// A function of a library that the platform plugin loaded: it is not in the
// program's global scope, so it is looked up in the library itself.
template <typename Function> Function libraryFunction(const char *library, const char *name)
{
    void *handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    void *symbol = handle ? dlsym(handle, name) : nullptr;
    if (!symbol)
        std::abort();
    return reinterpret_cast<Function>(symbol);
}

// Whether the call came from the library whose file name holds part.
bool calledFrom(void *returnAddress, std::string_view part)
{
    Dl_info caller{};
    return dladdr(returnAddress, &caller) && caller.dli_fname &&
           std::string_view(caller.dli_fname).find(part) != std::string_view::npos;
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

// The offscreen platform's backing store records the flushed area under the
// window's id; other callers of winId are left alone.
WId QWindow::winId() const
{
    using WinId = WId (*)(const QWindow *);
    static const WinId real = realFunction<WinId>("_ZNK7QWindow5winIdEv");
    const WId id = real(this);
    if (!reported && calledFrom(__builtin_return_address(0), "libqoffscreen"))
        reportFirstFrame();
    return id;
}

// The xcb platform puts the backing store's image to the X server, through
// shared memory or in the request itself.
extern "C" {

struct xcb_connection_t;
struct xcb_image_t;
struct xcb_void_cookie_t
{
    unsigned int sequence;
};

xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t *connection, std::uint32_t drawable,
                                    std::uint32_t gc, std::uint16_t totalWidth,
                                    std::uint16_t totalHeight, std::uint16_t sourceX,
                                    std::uint16_t sourceY, std::uint16_t sourceWidth,
                                    std::uint16_t sourceHeight, std::int16_t x, std::int16_t y,
                                    std::uint8_t depth, std::uint8_t format, std::uint8_t sendEvent,
                                    std::uint32_t segment, std::uint32_t offset)
{
    using Put = xcb_void_cookie_t (*)(
        xcb_connection_t *, std::uint32_t, std::uint32_t, std::uint16_t, std::uint16_t,
        std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::int16_t, std::int16_t,
        std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint32_t);
    static const Put real = libraryFunction<Put>("libxcb-shm.so.0", "xcb_shm_put_image");
    const xcb_void_cookie_t cookie =
        real(connection, drawable, gc, totalWidth, totalHeight, sourceX, sourceY, sourceWidth,
             sourceHeight, x, y, depth, format, sendEvent, segment, offset);
    reportFirstFrame();
    return cookie;
}

xcb_void_cookie_t xcb_image_put(xcb_connection_t *connection, std::uint32_t drawable,
                                std::uint32_t gc, xcb_image_t *image, std::int16_t x,
                                std::int16_t y, std::uint8_t leftPad)
{
    using Put = xcb_void_cookie_t (*)(xcb_connection_t *, std::uint32_t, std::uint32_t,
                                      xcb_image_t *, std::int16_t, std::int16_t, std::uint8_t);
    static const Put real = libraryFunction<Put>("libxcb-image.so.0", "xcb_image_put");
    const xcb_void_cookie_t cookie = real(connection, drawable, gc, image, x, y, leftPad);
    reportFirstFrame();
    return cookie;
}

} // extern "C"
