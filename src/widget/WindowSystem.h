#pragma once

// What the window system offers beyond Qt's portable calls: an input shape for
// a top-level window, and whether translucent windows are composited.

#include <QRegion>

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

} // namespace perchlet
