#pragma once

// The settings dialog's hold on the widget: its settings, its event list and
// the places of the program's files.

#include "Unit1.h"
#include "Unit2.h"

namespace perchlet {

// A link to the widget that does nothing once the widget is gone.
SettingsDialogLink settingsDialogLink(TForm1 &widget);

} // namespace perchlet
