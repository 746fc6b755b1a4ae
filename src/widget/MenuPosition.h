#pragma once

// Where the context menu opens.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace perchlet {

// Its top-left corner at the pointer, kept inside the work area that holds
// the pointer; a pointer in no work area places it unadjusted.
QPoint menuPosition(QPoint pointer, QSize menuSize, const QList<QRect> &workAreas);

} // namespace perchlet
