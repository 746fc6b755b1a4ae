#include "SystemFonts.h"

namespace perchlet {

// The Japanese faces of Debian's font packages (fonts-ipafont-gothic,
// fonts-noto-cjk, fonts-vlgothic).
std::vector<std::string> japaneseFontFamilies()
{
    return {"IPAPGothic", "Noto Sans CJK JP", "IPAGothic", "VL PGothic"};
}

} // namespace perchlet
