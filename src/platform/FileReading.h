#pragma once

// Reading a file whole, as the settings and list files are read.

#include <string>

namespace perchlet {

// Reads the whole file at path (UTF-8) into bytes; false when it does not
// exist. Throws std::runtime_error with the path when it exists but cannot be
// read.
bool readWholeFile(const std::string &path, std::string &bytes);

} // namespace perchlet
