#pragma once

// UTF-8 <-> UTF-16 for the wide Win32 calls: paths, locale texts, registry
// values. Invalid input becomes U+FFFD rather than failing.

#include <string>
#include <string_view>

namespace perchlet {

std::wstring toWide(std::string_view utf8);
std::string fromWide(std::wstring_view utf16);

} // namespace perchlet
