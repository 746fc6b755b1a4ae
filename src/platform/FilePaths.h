#pragma once

// Paths are UTF-8 text throughout the program. Each system takes them in its
// own form here: Windows as UTF-16 with backslashes, whatever its ANSI code
// page; POSIX systems as the bytes they are.

#include <string>

namespace perchlet {

// The path made absolute against the current folder, in the system's own
// spelling ("C:\Users\田中\Perchlet.ini" on Windows). An empty path stays empty.
std::string absolutePath(const std::string &path);

// Whether a folder (or a link to one) stands at the path.
bool isFolder(const std::string &path);

} // namespace perchlet
