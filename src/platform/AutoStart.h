#pragma once

// Starting the program at log-in: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/perchlet.desktop (~/.config when unset). Its
// presence is the setting; nothing else records it.

#include <string>

namespace perchlet {

std::string AutoStartEntryPath();
bool IsAutoStartEnabled();

// Writes the entry starting the program at executablePath, or removes it.
// Throws FileWriteError (or std::runtime_error when removal fails) and
// changes nothing else.
void SetAutoStart(bool enabled, const std::string &executablePath);

} // namespace perchlet
