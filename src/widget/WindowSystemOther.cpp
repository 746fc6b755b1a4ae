// The window system services where Qt's portable calls are all there is.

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
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QString windowReference(QWidget &)
{
    return {};
}

bool bringToFront(const QString &)
{
    return false;
}

} // namespace perchlet
