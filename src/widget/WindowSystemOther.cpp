// The window system services where Qt's portable calls are all there is.

#include "WindowSystem.h"

#include <QGuiApplication>

namespace perchlet {

void setInputShape(QWindow &, const QRegion &) {}

void hideTaskbarEntry(QWindow &) {}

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
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QString windowReference(QWindow &)
{
    return {};
}

bool bringToFront(const QString &)
{
    return false;
}

} // namespace perchlet
