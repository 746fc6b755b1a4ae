#include "UserFolders.h"

#include <cstdlib>

namespace perchlet {

std::string configHome()
{
    // A relative $XDG_CONFIG_HOME is invalid and ignored.
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    const char *home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

} // namespace perchlet
