#pragma once

// The widget's parts as the program names them (menu items, the timer, the
// content area), and a change of its settings made the way the program makes
// one: its current settings, changed, handed back.

#include "Settings.h"
#include "Unit1.h"

#include <QAction>
#include <QByteArray>
#include <QMenu>
#include <functional>

namespace perchlet::testing {

// The part of the widget with that object name; a missing part ends the test
// run, since every later step would only fail for that reason.
template <class Part = QAction> Part *part(const QObject &widget, const char *name)
{
    Part *found = widget.findChild<Part *>(QString::fromLatin1(name));
    if (!found)
        qFatal("the widget has no part named %s", name);
    return found;
}

// The context menu (PopupMenu1) or its submenu by object name; the widget
// makes the menu when it is first asked for.
inline QMenu *menuPart(TForm1 &widget, const char *name)
{
    QMenu &menu = widget.PopupMenu1();
    if (menu.objectName() == QLatin1String(name))
        return &menu;
    return part<QMenu>(menu, name);
}

inline bool isChecked(const QObject &widget, const char *menuItem)
{
    return part(widget, menuItem)->isChecked();
}

inline void changeSettings(TForm1 &widget, const std::function<void(SettingsValues &)> &change)
{
    SettingsValues values = widget.settings();
    change(values);
    widget.applySettings(values);
}

} // namespace perchlet::testing
