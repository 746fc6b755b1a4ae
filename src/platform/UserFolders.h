#pragma once

// Folders the system keeps for each user.

#include <string>

namespace perchlet {

// The folder for the user's configuration files: $XDG_CONFIG_HOME (when it is
// an absolute path) or ~/.config on Linux, %APPDATA% on Windows. The program's
// own settings live in a folder of their own below it.
std::string configHome();

} // namespace perchlet
