#pragma once

// The holiday and event list files: text lines in one of the encodings below,
// read with byte-order-mark detection and written with CR LF after every line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace perchlet {

enum class TextEncoding {
    Utf8WithBom,    // EF BB BF
    Utf16LE,        // FF FE
    Utf16BE,        // FE FF
    Utf8WithoutBom, // no mark, well-formed UTF-8 where the system reads it as such
    Ansi,           // no mark, the system's ANSI code page (Shift_JIS on Linux)
    ShiftJis = Ansi,
};

// A list of lines and the encoding of the file it was read from; a list never
// read from a file remembers none.
struct DayList
{
    std::vector<std::string> lines; // UTF-8
    std::optional<TextEncoding> encoding;
};

// A list's bytes as they go into its file.
struct EncodedList
{
    std::string bytes;
    TextEncoding encoding;
};

// Splits at CR LF, a lone CR and a lone LF. A break at the very end gives no
// extra line; empty lines inside are kept.
std::vector<std::string> splitLines(std::string_view text);

// Decodes a file's bytes. A byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE;
// without one the bytes are UTF-8 when they are well-formed UTF-8 and the
// system reads such text as UTF-8 (Linux does), otherwise they are in the ANSI
// code page. Undecodable bytes become U+FFFD.
DayList decodeList(std::string_view bytes);

// The lines in the encoding, mark first, every line ended by CR LF; nothing
// when a character cannot be represented in the encoding.
std::optional<std::string> encodeLines(const std::vector<std::string> &lines,
                                       TextEncoding encoding);

// The bytes a list is written as: in its remembered encoding when its lines
// read back unchanged from that, otherwise UTF-8 with byte-order mark, so no
// character is lost. A list that remembers no encoding is written as the
// system writes new text files: in the ANSI code page under the same rule, or
// (Linux) as UTF-8 with byte-order mark.
EncodedList encodeList(const DayList &list);

// Reads a list file; nothing when the file does not exist or a folder stands
// in its place. Throws
// std::runtime_error naming the path when it exists but cannot be read.
std::optional<DayList> readListFile(const std::string &path);

// Replaces the file whole with the list (see encodeList) and makes the encoding
// written the list's remembered one. Throws FileWriteError; the list is then
// unchanged.
void writeListFile(const std::string &path, DayList &list);

} // namespace perchlet
