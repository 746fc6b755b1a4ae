// The list-file decoder on arbitrary bytes: the lines it gives are well-formed
// UTF-8 without line breaks, and writing them (in the encoding the list
// remembers, or UTF-8 when that cannot hold them) and reading the bytes back
// gives the same lines.

#include "ListFile.h"
#include "TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace perchlet;

namespace {

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

void checkLines(const DayList &list, const char *stage)
{
    for (const std::string &line : list.lines) {
        if (!isValidUtf8(line))
            fail(std::string(stage) + ": a line is not well-formed UTF-8");
        if (line.find_first_of("\r\n") != std::string::npos)
            fail(std::string(stage) + ": a line holds a line break");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    const DayList list = decodeList(bytes);
    if (!list.encoding)
        fail("a decoded list remembers no encoding");
    checkLines(list, "decoded");

    const EncodedList encoded = encodeList(list);
    if (encoded.encoding != *list.encoding && encoded.encoding != TextEncoding::Utf8WithBom)
        fail("written in an encoding that is neither the remembered one nor UTF-8");
    const DayList reread = decodeList(encoded.bytes);
    checkLines(reread, "reread");
    if (reread.lines != list.lines)
        fail("lines changed by a write and a read");

    // Every line written ends with CR LF.
    if (!list.lines.empty()) {
        std::string terminator = "\r\n";
        if (encoded.encoding == TextEncoding::Utf16LE)
            terminator = std::string("\r\0\n\0", 4);
        else if (encoded.encoding == TextEncoding::Utf16BE)
            terminator = std::string("\0\r\0\n", 4);
        if (!std::string_view(encoded.bytes).ends_with(terminator))
            fail("the last line is not ended by CR LF");
    }

    // A list that never came from a file is written as UTF-8 with its mark.
    const DayList fresh{list.lines, std::nullopt};
    const EncodedList universal = encodeList(fresh);
    if (universal.encoding != TextEncoding::Utf8WithBom ||
        !universal.bytes.starts_with("\xEF\xBB\xBF"))
        fail("a new list is not written as UTF-8 with byte-order mark");
    if (decodeList(universal.bytes).lines != list.lines)
        fail("lines changed by a write as UTF-8 and a read");
    return 0;
}
