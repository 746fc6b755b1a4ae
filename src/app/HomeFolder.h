#pragma once

// The folder of the program's files, chosen once at start-up.

#include <QString>
#include <string>

namespace perchlet {

// The executable's own folder when it is writable, otherwise the per-user
// configuration folder (~/.config/Perchlet/, %APPDATA%\Perchlet\), made when
// missing. Spelled as the system spells paths and ending with its separator.
std::string defaultHomePath();
std::string defaultHomePath(const QString &executableFolder);

} // namespace perchlet
