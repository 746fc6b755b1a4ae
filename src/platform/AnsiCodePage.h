#pragma once

// The system's ANSI code page: the encoding of text files without a
// byte-order mark. Windows names it by GetACP; on Linux Shift_JIS (Windows
// code page 932) stands in for it.

#include <optional>
#include <string>
#include <string_view>

namespace perchlet {

// The bytes decoded in the ANSI code page, as UTF-8. Any bytes are accepted:
// what cannot be decoded becomes U+FFFD.
std::string ansiToUtf8(std::string_view bytes);

// UTF-8 text in the ANSI code page; nothing when a character of the text has
// no form in it.
std::optional<std::string> utf8ToAnsi(std::string_view text);

// Whether the ANSI code page is UTF-8 (code page 65001 on Windows).
bool ansiCodePageIsUtf8();

// Whether bytes without a byte-order mark that are well-formed UTF-8 are read
// as UTF-8 rather than in the ANSI code page.
bool readsUnmarkedUtf8AsUtf8();

// Whether a text file the program creates is written in the ANSI code page;
// otherwise it is written as UTF-8 with byte-order mark.
bool writesNewFilesInAnsi();

} // namespace perchlet
