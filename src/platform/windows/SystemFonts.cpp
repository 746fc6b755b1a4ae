#include "SystemFonts.h"

namespace perchlet {

// The Japanese faces Windows ships, newest first; then those of a Linux font
// folder, which the tests under Wine bring along.
std::vector<std::string> japaneseFontFamilies()
{
    return {"Meiryo", "Yu Gothic", "MS UI Gothic", "IPAPGothic", "Noto Sans CJK JP"};
}

} // namespace perchlet
