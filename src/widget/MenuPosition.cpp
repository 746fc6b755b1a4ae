/*
 * Pulls the menu's top-left corner up and left just enough to fit the first work area holding the
 * pointer, never past that area's top or left edge.
 */
#include "MenuPosition.h"

#include <algorithm>

namespace perchlet {

QPoint menuPosition(QPoint pointer, QSize menuSize, const QList<QRect> &workAreas)
{
    for (const QRect &area : workAreas) {
        if (!area.contains(pointer))
            continue;
        QPoint position = pointer;
        // bottom() is inclusive: a 100-pixel menu at y 950 in an area ending at 999 overflows by
        // 50 and moves to 900.
        const int bottomOverflow = position.y() + menuSize.height() - 1 - area.bottom();
        if (bottomOverflow > 0)
            position.ry() = std::max(area.top(), position.y() - bottomOverflow);
        const int rightOverflow = position.x() + menuSize.width() - 1 - area.right();
        if (rightOverflow > 0)
            position.rx() = std::max(area.left(), position.x() - rightOverflow);
        return position;
    }
    return pointer;
}

} // namespace perchlet
