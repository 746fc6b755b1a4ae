#pragma once

// The context menu and its submenu: a rounded dark sea green panel that casts
// a soft black drop shadow down and to the right where a compositor blends
// translucent windows. Without one, transparent pixels would show black on
// screen, so the menu is then an opaque panel without any margin.

#include <QImage>
#include <QMenu>
#include <functional>

namespace perchlet {

class PanelMenu : public QMenu
{
public:
    explicit PanelMenu(QWidget *parent = nullptr);

    // Decides whether translucency is available each time a menu opens; an
    // empty probe asks the window system (compositingAvailable).
    static void setCompositingProbe(std::function<bool()> probe);

    // Asks the probe and sets the shadow's margin; runs whenever the menu
    // opens, and may run before the menu is measured for placing it.
    void decideDropShadow();
    bool dropShadow() const { return dropShadow_; }
    // The panel within the menu window; the rest is the shadow's margin.
    QRect panelRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QImage &shadow();

    bool dropShadow_ = false;
    QImage shadow_;
};

} // namespace perchlet
