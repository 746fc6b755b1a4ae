#pragma once

// What the window system offers beyond Qt's portable calls: an input shape for
// a top-level window, whether translucent windows are composited, and bringing
// another process's window to the front.

#include <QRegion>
#include <QString>

class QWidget;

namespace perchlet {

// Sets the part of a shown top-level window that takes pointer input; presses
// elsewhere reach whatever lies below. The drawn pixels are not clipped. Does
// nothing where the window system has no input shape (offscreen, Wayland).
void setInputShape(QWidget &window, const QRegion &region);

// Whether a compositor blends translucent windows over what lies below them:
// on X11 when the screen's compositing manager selection has an owner; always
// on Wayland and Windows; never offscreen.
bool compositingAvailable();

// The text that names a shown top-level window to another process, and the
// request, from another process, to raise and activate the window it names.
// The request is a wish: window managers may refuse it, and native Wayland has
// no such request at all. Whether it was sent.
QString windowReference(QWidget &window);
bool bringToFront(const QString &reference);

} // namespace perchlet
