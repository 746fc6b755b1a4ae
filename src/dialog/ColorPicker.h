#pragma once

// A button that shows one 32-bit ARGB colour as a swatch and lets the user
// pick another, alpha included, in the colour dialog.

#include <QPushButton>
#include <cstdint>

namespace perchlet {

class ColorPicker : public QPushButton
{
    Q_OBJECT

public:
    explicit ColorPicker(QWidget *parent = nullptr);

    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t argb);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void chooseColor();

    std::uint32_t color_ = 0xFF000000;
};

} // namespace perchlet
