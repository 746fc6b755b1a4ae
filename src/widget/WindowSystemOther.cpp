// The window system services where Qt's portable calls are all there is.

#include "WindowSystem.h"

#include <QGuiApplication>

namespace perchlet {

void setInputShape(QWidget &, const QRegion &) {}

bool compositingAvailable()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("windows") || platform.startsWith(QLatin1String("wayland"));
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
