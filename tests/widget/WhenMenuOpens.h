#pragma once

// Runs an action once a menu has opened, from inside the menu's own event
// loop, so a test can drive a menu that blocks while it is shown.

#include <QMenu>
#include <QObject>
#include <QTimer>
#include <functional>

namespace perchlet::testing {

inline void whenMenuOpens(QMenu *menu, std::function<void()> action)
{
    auto *timer = new QTimer(menu);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, menu, [menu, timer, action] {
        if (!menu->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

} // namespace perchlet::testing
