/*
 * Reads three display variables from the process environment and turns them into a Qt platform
 * list.
 */
#include "DisplayPlatform.h"

#include <cstdlib>

namespace perchlet {

namespace {

bool isSet(const std::optional<std::string> &value)
{
    return value && !value->empty();
}

std::optional<std::string> variable(const char *name)
{
    const char *value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

} // namespace

std::string chooseDisplayPlatform(const DisplayEnvironment &environment)
{
    // For example, DISPLAY=:0 with WAYLAND_DISPLAY set and no QT_QPA_PLATFORM gives "xcb;wayland",
    // while any non-empty QT_QPA_PLATFORM gives an empty string.
    if (isSet(environment.qtPlatform) || !isSet(environment.display))
        return {};
    // Qt tries the platforms of a list in turn.
    return isSet(environment.waylandDisplay) ? "xcb;wayland" : "xcb";
}

DisplayEnvironment currentDisplayEnvironment()
{
    return {variable("QT_QPA_PLATFORM"), variable("DISPLAY"), variable("WAYLAND_DISPLAY")};
}

} // namespace perchlet
