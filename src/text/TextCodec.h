#pragma once

// Conversions between the Unicode byte forms a text file may take (the list
// files, the settings file) and UTF-8 text. Every decoder accepts any bytes:
// what cannot be decoded becomes U+FFFD. The system's ANSI code page is the
// platform's (AnsiCodePage.h).

#include <string>
#include <string_view>

namespace perchlet {

enum class ByteOrder { LittleEndian, BigEndian };

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates,
// nothing past U+10FFFF, no cut-off sequence.
bool isValidUtf8(std::string_view bytes);

// The bytes as UTF-8 with every ill-formed sequence replaced by U+FFFD.
std::string sanitizeUtf8(std::string_view bytes);

// UTF-16 without byte-order mark to UTF-8. A lone surrogate or an odd last byte
// becomes U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, ByteOrder order);
std::string utf8ToUtf16(std::string_view text, ByteOrder order);

} // namespace perchlet
