#pragma once

// The settings dialog's hold on the widget: its settings, its event list and
// the places of the program's files.

#include "Unit1.h"
#include "Unit2.h"

#include <memory>

namespace perchlet {

// A link to the widget that does nothing once the widget is gone.
SettingsDialogLink settingsDialogLink(TForm1 &widget);

// The settings dialog of the widget: linked to it, standing over its window
// (it stays above the widget and first opens centred on the widget's screen),
// and owned by the caller.
std::unique_ptr<TForm2> makeSettingsDialog(TForm1 &widget);

} // namespace perchlet
