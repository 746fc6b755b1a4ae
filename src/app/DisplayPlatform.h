#pragma once

// Which of Qt's platforms the program runs on, decided before the application
// object exists. No Qt here: the decision is a plain function of the
// environment.

#include <optional>
#include <string>

namespace perchlet {

// The variables that decide the platform; an empty value counts as unset, as
// it does for Qt.
struct DisplayEnvironment
{
    std::optional<std::string> qtPlatform;     // QT_QPA_PLATFORM
    std::optional<std::string> display;        // DISPLAY
    std::optional<std::string> waylandDisplay; // WAYLAND_DISPLAY
};

// The platform to run on when the user chose none: X11 whenever an X display
// is there, XWayland included, because only there can a window place itself,
// stay on top and leave the taskbar. Native Wayland stays the fallback for an
// X display that cannot be reached. Empty when Qt's own choice stands: the
// user named a platform, or there is no X display.
std::string chooseDisplayPlatform(const DisplayEnvironment &environment);

// The environment of this process.
DisplayEnvironment currentDisplayEnvironment();

} // namespace perchlet
