/*
 * Builds the settings dialog's link as callbacks that each check a guarded pointer to the widget,
 * then makes the dialog and ties its native window to the widget's.
 */
#include "DialogLink.h"

#include <QPointer>
#include <QWindow>

namespace perchlet {

SettingsDialogLink settingsDialogLink(TForm1 &widget)
{
    // QPointer turns null when the widget is destroyed, so later callbacks return defaults and
    // drop changes.
    const QPointer<TForm1> alive(&widget);
    return {
        widget.platform(),
        widget.filePlaces(),
        [alive] { return alive ? alive->settings() : SettingsValues(); },
        [alive](const std::function<void(SettingsValues &)> &change) {
            if (alive)
                alive->changeSettings(change);
        },
        [alive](const SettingsValues &values) {
            if (alive)
                alive->takeDialogSettings(values);
        },
        [alive]() -> DayList * { return alive ? alive->Day2() : nullptr; },
    };
}

std::unique_ptr<TForm2> makeSettingsDialog(TForm1 &widget)
{
    auto dialog = std::make_unique<TForm2>(settingsDialogLink(widget));
    // Creating the native window here makes windowHandle non-null, so the transient parent can be
    // set.
    dialog->winId();
    if (QWindow *window = dialog->windowHandle())
        window->setTransientParent(&widget);
    return dialog;
}

} // namespace perchlet
