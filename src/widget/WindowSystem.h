#pragma once

// What the window system offers beyond Qt's portable calls: an input shape for
// a top-level window, whether translucent windows are composited, bringing
// another process's window to the front, whether a window knows where it
// stands, and a window manager that places windows on request.

#include <QPoint>
#include <QRegion>
#include <QString>

#include <memory>
#include <optional>

class QWindow;

namespace perchlet {

// Sets the part of a shown top-level window that takes pointer input; presses
// elsewhere reach whatever lies below. The drawn pixels are not clipped. Does
// nothing where the window system has no input shape (offscreen, Wayland).
void setInputShape(QWindow &window, const QRegion &region);

// Whether a compositor blends translucent windows over what lies below them:
// on X11 when the screen's compositing manager selection has an owner; always
// on Wayland and Windows; never offscreen.
bool compositingAvailable();

// The text that names a shown top-level window to another process, and the
// request, from another process, to raise and activate the window it names.
// The request is a wish: window managers may refuse it, and native Wayland has
// no such request at all. Whether it was sent.
QString windowReference(QWindow &window);
bool bringToFront(const QString &reference);

// Keeps a tool window that is about to be shown off the taskbar also where
// the window manager lists tool windows there (KDE): on X11 it asks for the
// skip-taskbar state, which Qt keeps when it maps the window. Nothing
// elsewhere.
void hideTaskbarEntry(QWindow &window);

// Whether a top-level window can place itself and learns where it stands. Not
// on native Wayland, where the compositor alone decides and Qt reports 0, 0.
bool windowPlaceKnown();

// A window manager that places a window when asked and tells where it stands
// (sway, i3), reached over its own IPC.
class PlacingWindowManager
{
public:
    virtual ~PlacingWindowManager() = default;
    // Floats the shown window without a border, its top-left corner at place.
    // False when the window manager does not know the window (yet) or refused.
    virtual bool place(const QWindow &window, QPoint place) = 0;
    // Where the window's top-left corner really stands, when known.
    virtual std::optional<QPoint> placeOf(const QWindow &window) = 0;
};

// The window manager of the session when it is one of those (SWAYSOCK or
// I3SOCK is set); null otherwise.
std::unique_ptr<PlacingWindowManager> placingWindowManager();

} // namespace perchlet
