#include "ListFile.h"

#include "AnsiCodePage.h"
#include "AtomicFile.h"
#include "FilePaths.h"
#include "FileReading.h"
#include "TextCodec.h"

namespace perchlet {

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LEMark = "\xFF\xFE";
constexpr std::string_view Utf16BEMark = "\xFE\xFF";

std::string joinLines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t index = 0;
    while (index < text.size()) {
        const char character = text[index];
        if (character != '\r' && character != '\n') {
            ++index;
            continue;
        }
        lines.emplace_back(text.substr(start, index - start));
        ++index;
        if (character == '\r' && index < text.size() && text[index] == '\n')
            ++index;
        start = index;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

DayList decodeList(std::string_view bytes)
{
    DayList list;
    std::string text;
    if (bytes.starts_with(Utf8Mark)) {
        list.encoding = TextEncoding::Utf8WithBom;
        text = sanitizeUtf8(bytes.substr(Utf8Mark.size()));
    } else if (bytes.starts_with(Utf16LEMark)) {
        list.encoding = TextEncoding::Utf16LE;
        text = utf16ToUtf8(bytes.substr(Utf16LEMark.size()), ByteOrder::LittleEndian);
    } else if (bytes.starts_with(Utf16BEMark)) {
        list.encoding = TextEncoding::Utf16BE;
        text = utf16ToUtf8(bytes.substr(Utf16BEMark.size()), ByteOrder::BigEndian);
    } else if (readsUnmarkedUtf8AsUtf8() && isValidUtf8(bytes)) {
        list.encoding = TextEncoding::Utf8WithoutBom;
        text = std::string(bytes);
    } else {
        list.encoding = TextEncoding::Ansi;
        text = ansiToUtf8(bytes);
    }
    list.lines = splitLines(text);
    return list;
}

std::optional<std::string> encodeLines(const std::vector<std::string> &lines, TextEncoding encoding)
{
    const std::string text = sanitizeUtf8(joinLines(lines));
    switch (encoding) {
    case TextEncoding::Utf8WithBom:
        return std::string(Utf8Mark) + text;
    case TextEncoding::Utf16LE:
        return std::string(Utf16LEMark) + utf8ToUtf16(text, ByteOrder::LittleEndian);
    case TextEncoding::Utf16BE:
        return std::string(Utf16BEMark) + utf8ToUtf16(text, ByteOrder::BigEndian);
    case TextEncoding::Utf8WithoutBom:
        return text;
    case TextEncoding::Ansi:
        // Where the ANSI code page is UTF-8 itself, its files carry UTF-8's mark.
        if (ansiCodePageIsUtf8())
            return std::string(Utf8Mark) + text;
        return utf8ToAnsi(text);
    }
    return std::nullopt;
}

EncodedList encodeList(const DayList &list)
{
    // UTF-8 with mark holds every character and reads back as written.
    EncodedList universal{*encodeLines(list.lines, TextEncoding::Utf8WithBom),
                          TextEncoding::Utf8WithBom};
    const std::optional<TextEncoding> wanted =
        list.encoding ? list.encoding
                      : (writesNewFilesInAnsi() ? std::optional(TextEncoding::Ansi) : std::nullopt);
    if (!wanted || *wanted == TextEncoding::Utf8WithBom)
        return universal;

    // The encoding is kept only when the file reads back to the same lines: a
    // character missing from the ANSI code page, ANSI bytes that happen to be
    // well-formed UTF-8, or a leading U+FEFF in UTF-8 without mark would
    // otherwise change the text on the next start.
    std::optional<std::string> bytes = encodeLines(list.lines, *wanted);
    if (bytes && decodeList(*bytes).lines == decodeList(universal.bytes).lines)
        return {std::move(*bytes), *wanted};
    return universal;
}

std::optional<DayList> readListFile(const std::string &path)
{
    // A folder standing where the list should be holds no list, as a
    // missing file holds none.
    if (isFolder(path))
        return std::nullopt;
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return std::nullopt;
    return decodeList(bytes);
}

void writeListFile(const std::string &path, DayList &list)
{
    EncodedList encoded = encodeList(list);
    writeFileAtomically(path, encoded.bytes);
    list.encoding = encoded.encoding;
}

} // namespace perchlet
