#include "DialogLink.h"

#include <QPointer>

namespace perchlet {

SettingsDialogLink settingsDialogLink(TForm1 &widget)
{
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

} // namespace perchlet
