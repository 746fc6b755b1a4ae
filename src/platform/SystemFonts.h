#pragma once

// The Japanese font families the system is known to ship, first choice first.

#include <string>
#include <vector>

namespace perchlet {

// Families with Japanese glyphs and digits of one width; the first one that is
// installed shows the face's texts.
std::vector<std::string> japaneseFontFamilies();

} // namespace perchlet
