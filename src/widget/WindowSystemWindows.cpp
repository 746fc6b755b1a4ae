// The window system services on Windows: layered windows take their input
// where they are drawn, so only the window handle matters here.

#include "WindowSystem.h"

#include "WindowsApi.h"

#include <QGuiApplication>
#include <QWindow>

namespace perchlet {

void setInputShape(QWindow &, const QRegion &) {}

// A tool window has no taskbar entry on Windows already.
void hideTaskbarEntry(QWindow &) {}

bool windowPlaceKnown()
{
    return true;
}

std::unique_ptr<PlacingWindowManager> placingWindowManager()
{
    return nullptr;
}

// The desktop composes every window since Windows 8; offscreen nothing does.
bool compositingAvailable()
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

QString windowReference(QWindow &window)
{
    return QString::number(static_cast<qulonglong>(window.winId()));
}

// The process that was just started by the user may hand the foreground to
// another window; one started otherwise only makes its taskbar entry flash.
bool bringToFront(const QString &reference)
{
    bool valid = false;
    const qulonglong value = reference.toULongLong(&valid);
    const auto window = reinterpret_cast<HWND>(static_cast<quintptr>(value));
    if (!valid || !::IsWindow(window))
        return false;
    if (::IsIconic(window))
        ::ShowWindow(window, SW_RESTORE);
    return ::SetForegroundWindow(window) != 0;
}

} // namespace perchlet
