// The window system services where Qt's portable calls are all there is:
// Windows, Wayland, offscreen.

#include "WindowSystem.h"

#include <QGuiApplication>

namespace perchlet {

void setInputShape(QWidget &, const QRegion &) {}

void hideTaskbarEntry(QWidget &) {}

bool windowPlaceKnown()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

std::unique_ptr<PlacingWindowManager> placingWindowManager()
{
    return nullptr;
}

bool compositingAvailable()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("windows") || platform.startsWith(QLatin1String("wayland"));
}

} // namespace perchlet
