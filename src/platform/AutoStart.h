#pragma once

// Starting the program at log-in, as the system records it: on Linux an XDG
// autostart entry, configHome() + "/autostart/perchlet.desktop". The system's
// record is the setting; nothing else records it.

#include <string>

namespace perchlet {

std::string autoStartEntryPath();
bool isAutoStartEnabled();

// Writes the entry starting the program at executablePath, or removes it.
// Throws FileWriteError (or std::runtime_error when removal fails) and
// changes nothing else.
void setAutoStart(bool enabled, const std::string &executablePath);

} // namespace perchlet
