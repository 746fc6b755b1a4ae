#pragma once

// Starting the program at log-in, as the system records it: on Linux an XDG
// autostart entry, configHome() + "/autostart/perchlet.desktop"; on Windows
// the value "Perchlet" under the user's Run key. The system's record is the
// setting; nothing else records it. One record serves every copy of the
// program, so each copy acts only on a record that names itself.

#include <optional>
#include <string>

namespace perchlet {

std::string autoStartEntryPath();

// The program the entry starts, as the entry names it; nothing without an
// entry.
std::optional<std::string> autoStartProgram();

// Whether the entry starts the program at executablePath; an entry of
// another copy of the program does not count.
bool isAutoStartEnabled(const std::string &executablePath);

// On: writes the entry starting the program at executablePath, replacing
// one that starts another copy. Off: removes the entry when it starts this
// program, and leaves one of another copy alone. Throws FileWriteError (or
// std::runtime_error when removal fails) and changes nothing else.
void setAutoStart(bool enabled, const std::string &executablePath);

} // namespace perchlet
