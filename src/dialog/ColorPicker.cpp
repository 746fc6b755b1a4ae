/*
 * Paints the chosen colour as a swatch inside the button's frame and opens a colour dialog with
 * alpha on click. Errors raised while choosing go to the program's error report.
 */
#include "ColorPicker.h"

#include "ErrorReport.h"

#include <QColorDialog>
#include <QPainter>

namespace perchlet {

ColorPicker::ColorPicker(QWidget *parent)
    : QPushButton(parent)
{
    // Sets the tooltip and schedules a repaint for the starting opaque black.
    setColor(color_);
    connect(this, &QPushButton::clicked, this, [this] { reportErrors([this] { chooseColor(); }); });
}

void ColorPicker::setColor(std::uint32_t argb)
{
    color_ = argb;
    // Eight upper-case hex digits, alpha first, so 0x80FF0000 reads 80FF0000.
    setToolTip(QString("%1").arg(argb, 8, 16, QChar('0')).toUpper());
    update();
}

void ColorPicker::chooseColor()
{
    QColorDialog dialog(QColor::fromRgba(color_), this);
    dialog.setObjectName("ColorDialog");
    dialog.setOption(QColorDialog::ShowAlphaChannel);
    // A cancelled dialog leaves the colour unchanged.
    if (dialog.exec() == QDialog::Accepted)
        setColor(dialog.selectedColor().rgba());
}

void ColorPicker::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);

    // The swatch lies over a checkerboard, so a translucent colour shows as one.
    const QRect swatch = rect().adjusted(5, 4, -5, -4);
    if (swatch.isEmpty())
        return;
    QPainter painter(this);
    constexpr int cell = 4;
    painter.setClipRect(swatch);
    painter.fillRect(swatch, Qt::white);
    // Each row of 4-pixel cells starts one cell further right than the previous, alternating, so
    // the grey cells form a checkerboard: row 0 starts at left, row 1 at left+4.
    for (int y = swatch.top(); y <= swatch.bottom(); y += cell)
        for (int x = swatch.left() + ((y - swatch.top()) / cell % 2) * cell; x <= swatch.right();
             x += 2 * cell)
            painter.fillRect(x, y, cell, cell, QColor(0xCC, 0xCC, 0xCC));
    painter.fillRect(swatch, QColor::fromRgba(color_));
    painter.setClipping(false);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

} // namespace perchlet
