// sway and i3 as the window manager that places the widget: they ignore a
// window's own moves (and on Wayland a window has none), but follow commands
// over their IPC socket.

#include "I3Ipc.h"
#include "WindowSystem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>

namespace perchlet {

namespace {

class I3WindowManager : public PlacingWindowManager
{
public:
    explicit I3WindowManager(std::string socketPath)
        : socketPath_(std::move(socketPath))
    {}

    bool place(const QWindow &window, QPoint place) override
    {
        const std::optional<I3Window> found = find(window);
        if (!found)
            return false;
        const std::optional<QByteArray> reply = i3Request(
            socketPath_, I3Message::RunCommand, i3PlaceCommand(found->id, place.x(), place.y()));
        return reply && i3CommandsSucceeded(*reply);
    }

    std::optional<QPoint> placeOf(const QWindow &window) override
    {
        const std::optional<I3Window> found = find(window);
        if (!found)
            return std::nullopt;
        return found->contentRect.topLeft();
    }

private:
    std::optional<I3Window> find(const QWindow &window) const
    {
        const std::optional<QByteArray> tree = i3Request(socketPath_, I3Message::GetTree, {});
        if (!tree)
            return std::nullopt;
        // An X11 window is known by its id (i3 knows no process ids); a
        // Wayland one by the process and the title.
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        return findI3Window(*tree, QCoreApplication::applicationPid(),
                            x11 ? static_cast<quint64>(window.winId()) : 0, window.title());
    }

    std::string socketPath_;
};

} // namespace

std::unique_ptr<PlacingWindowManager> placingWindowManager()
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return nullptr;
    for (const char *variable : {"SWAYSOCK", "I3SOCK"}) {
        const char *path = std::getenv(variable);
        if (path && *path)
            return std::make_unique<I3WindowManager>(path);
    }
    return nullptr;
}

} // namespace perchlet
