/*
 * Tracks one pointer gesture at a time: a press starts a drag or a resize and records its
 * reference point, each movement asks dragStep or resizeStep, which answer only in the matching
 * state, and release returns to idle.
 */
#include "PointerTracker.h"

#include <algorithm>

namespace perchlet {

void PointerTracker::startDrag(QPoint pressInWindow)
{
    state_ = State::Dragging;
    pressInWindow_ = pressInWindow;
}

void PointerTracker::startResize(QPoint pointer, QSize windowSize)
{
    state_ = State::Resizing;
    pressPointer_ = pointer;
    pressSize_ = windowSize;
}

std::optional<QPoint> PointerTracker::dragStep(QPoint pointerInWindow) const
{
    if (state_ != State::Dragging)
        return std::nullopt;
    return pointerInWindow - pressInWindow_;
}

std::optional<QSize> PointerTracker::resizeStep(QPoint pointer, int smallest) const
{
    if (state_ != State::Resizing)
        return std::nullopt;
    const QPoint movement = pointer - pressPointer_;
    // Each side is held separately: a 100-wide press moved 80 left with smallest 50 gives width
    // 50, not 20.
    return QSize(std::max(smallest, pressSize_.width() + movement.x()),
                 std::max(smallest, pressSize_.height() + movement.y()));
}

} // namespace perchlet
