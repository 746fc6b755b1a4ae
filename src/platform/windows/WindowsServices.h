#pragma once

// The OS-neutral free functions that windows/ implements: the platform
// factory, the user's folders and the ANSI code page. The neutral headers
// declare them; where a tree has none yet, the same declarations stand here.

#include "Platform.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#if __has_include("PlatformFactory.h")
#include "PlatformFactory.h"
#else
namespace perchlet {
// The system services of the system the program runs on.
std::unique_ptr<Platform> makePlatform();
} // namespace perchlet
#endif

#if __has_include("UserFolders.h")
#include "UserFolders.h"
#else
namespace perchlet {
// The drive watched when the settings name none: "C".
std::string_view defaultDrive();
// The per-user configuration folder: %APPDATA%.
std::string configHome();
} // namespace perchlet
#endif

#if __has_include("AnsiCodePage.h")
#include "AnsiCodePage.h"
#else
namespace perchlet {
// Text in the system's ANSI code page (GetACP) as UTF-8.
std::string ansiToUtf8(std::string_view ansi);
// UTF-8 text in the ANSI code page; nothing when the text is not valid UTF-8
// or holds a character the code page cannot represent.
std::optional<std::string> utf8ToAnsi(std::string_view utf8);
} // namespace perchlet
#endif
