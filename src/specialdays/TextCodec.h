#pragma once

// Conversions between the byte forms a list file may take and UTF-8 text.
// Every decoder accepts any bytes: what cannot be decoded becomes U+FFFD.

#include <optional>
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

// Shift_JIS as Windows code page 932 maps it (～ is U+FF5E, － is U+FF0D).
std::string shiftJisToUtf8(std::string_view bytes);
// Nothing when a character of the text has no Shift_JIS form.
std::optional<std::string> utf8ToShiftJis(std::string_view text);

} // namespace perchlet
