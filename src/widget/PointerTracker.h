#pragma once

// The widget's drag and resize by the pointer where the window system offers
// no move or resize of its own: what a press starts, where each movement takes
// the window, and the release that ends it.

#include <QPoint>
#include <QSize>
#include <optional>

namespace perchlet {

class PointerTracker
{
public:
    // A drag keeps the point pressed, in window coordinates, under the pointer.
    void startDrag(QPoint pressInWindow);
    // A resize has the bottom-right corner follow the pointer, in screen
    // coordinates, at the offset it had at the press.
    void startResize(QPoint pointer, QSize windowSize);

    bool resizing() const { return state_ == State::Resizing; }

    // While dragging, how far the window moves for the pointer now at
    // pointerInWindow.
    std::optional<QPoint> dragStep(QPoint pointerInWindow) const;
    // While resizing, the window's size for the pointer now at pointer, no
    // smaller than smallest in either direction.
    std::optional<QSize> resizeStep(QPoint pointer, int smallest) const;

    void release() { state_ = State::Idle; }

private:
    enum class State { Idle, Dragging, Resizing };

    State state_ = State::Idle;
    QPoint pressInWindow_; // drag
    QPoint pressPointer_;  // resize
    QSize pressSize_;      // resize
};

} // namespace perchlet
