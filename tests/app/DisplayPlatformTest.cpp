/*
 * Checks chooseDisplayPlatform against a table of display environments, each holding the user's
 * platform choice, DISPLAY and the Wayland display, as the row names tell. The expected text is
 * "xcb" with an X display only, "xcb;wayland" with both, and empty whenever the user chose a
 * platform or no X display is set.
 */
#include "DisplayPlatform.h"

#include <gtest/gtest.h>

namespace perchlet {
namespace {

struct PlatformCase
{
    const char *name;
    DisplayEnvironment environment;
    std::string expected;
};

const PlatformCase platformCases[] = {
    {"X11 session", {std::nullopt, ":0", std::nullopt}, "xcb"},
    {"Wayland session with XWayland", {std::nullopt, ":0", "wayland-0"}, "xcb;wayland"},
    {"Wayland session without XWayland", {std::nullopt, std::nullopt, "wayland-0"}, ""},
    {"no display at all", {std::nullopt, std::nullopt, std::nullopt}, ""},
    {"empty DISPLAY counts as unset", {std::nullopt, "", "wayland-0"}, ""},
    {"user chose Wayland", {"wayland", ":0", "wayland-0"}, ""},
    {"user chose X11", {"xcb", ":0", "wayland-0"}, ""},
    {"user chose offscreen", {"offscreen", ":0", std::nullopt}, ""},
    {"empty QT_QPA_PLATFORM counts as unset", {"", ":1", "wayland-1"}, "xcb;wayland"},
};

// EXPECT rather than ASSERT lets every row run after a failure, and the streamed name tells which
// row failed.
TEST(DisplayPlatform, ChoosesX11WhereverAnXDisplayIsAndTheUserChoseNothing)
{
    for (const PlatformCase &row : platformCases)
        EXPECT_EQ(chooseDisplayPlatform(row.environment), row.expected) << row.name;
}

} // namespace
} // namespace perchlet
