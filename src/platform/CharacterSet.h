#pragma once

// The C library's character set, which some system calls use to turn text
// into bytes.

namespace perchlet {

// Under a locale whose character set is not UTF-8 (the bare C locale of a
// fresh machine or a minimal session), switches only the character set
// (LC_CTYPE) to UTF-8; numbers and dates keep the user's locale. Xlib, say,
// stores each window title in it. Nothing to do on Windows, whose calls take
// UTF-16.
void useUtf8CharacterSet();

} // namespace perchlet
