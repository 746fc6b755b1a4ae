#include "IniFile.h"

#include "AnsiCodePage.h"
#include "FilePaths.h"
#include "FileReading.h"
#include "TextCodec.h"
#include "ValueText.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace perchlet {

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LEMark = "\xFF\xFE";
constexpr std::string_view Utf16BEMark = "\xFE\xFF";
constexpr std::size_t maximumValueCharacters = 2047;

std::string_view trimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool equalIgnoringCase(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(left[i]) != lower(right[i]))
            return false;
    }
    return true;
}

// At most the first count characters of UTF-8 text, cut between characters.
std::string_view firstCharacters(std::string_view text, std::size_t count)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == count)
            return text.substr(0, i);
    }
    return text;
}

struct Line
{
    std::string text;   // without its line end
    std::string ending; // "\n", "\r\n", or empty for a last line without one
};

// How the file's text is stored. The profile functions of Windows write the
// ANSI code page, or UTF-16 LE when the file begins with its mark; older files
// of the program, and all on Linux, are UTF-8.
enum class FileEncoding { Utf8, Utf8WithMark, Utf16LE, Utf16BE, Ansi };

bool isAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct DecodedText
{
    FileEncoding encoding;
    std::string text; // UTF-8, but for the bytes of an unmarked file on Linux, kept as they are
};

// The file's text by its byte-order mark. Without one, where the system
// writes its files in the ANSI code page (Windows), text that is not
// well-formed UTF-8 is in that code page, and plain ASCII counts as it too, so
// that a value added later is written as the profile functions would write
// it; elsewhere the bytes are taken as they are.
DecodedText decodeText(std::string_view bytes)
{
    if (bytes.starts_with(Utf16LEMark))
        return {FileEncoding::Utf16LE,
                utf16ToUtf8(bytes.substr(Utf16LEMark.size()), ByteOrder::LittleEndian)};
    if (bytes.starts_with(Utf16BEMark))
        return {FileEncoding::Utf16BE,
                utf16ToUtf8(bytes.substr(Utf16BEMark.size()), ByteOrder::BigEndian)};
    if (bytes.starts_with(Utf8Mark))
        return {FileEncoding::Utf8WithMark, std::string(bytes.substr(Utf8Mark.size()))};
    if (!writesNewFilesInAnsi())
        return {FileEncoding::Utf8, std::string(bytes)};
    if (isAscii(bytes) || (ansiCodePageIsUtf8() && isValidUtf8(bytes)))
        return {FileEncoding::Ansi, std::string(bytes)};
    if (isValidUtf8(bytes))
        return {FileEncoding::Utf8, std::string(bytes)};
    return {FileEncoding::Ansi, ansiToUtf8(bytes)};
}

// The text in the encoding. Text that the ANSI code page cannot hold, or that
// would read back as something else, goes into UTF-16 LE with its mark
// instead, which the profile functions read as well: no character of a
// value turns into "?".
std::string encodeText(const std::string &text, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf8:
        return text;
    case FileEncoding::Utf8WithMark:
        return std::string(Utf8Mark) + text;
    case FileEncoding::Utf16LE:
        break;
    case FileEncoding::Utf16BE:
        return std::string(Utf16BEMark) + utf8ToUtf16(text, ByteOrder::BigEndian);
    case FileEncoding::Ansi:
        if (std::optional<std::string> ansi = utf8ToAnsi(text)) {
            const DecodedText readBack = decodeText(*ansi);
            if (readBack.encoding == FileEncoding::Ansi && readBack.text == text)
                return std::move(*ansi);
        }
        break;
    }
    return std::string(Utf16LEMark) + utf8ToUtf16(text, ByteOrder::LittleEndian);
}

// The file as lines, with its encoding and line-end style kept aside so that
// a rewrite reproduces them. A new file is made as the system's own profile
// functions make one: ANSI with CR LF on Windows, UTF-8 with LF elsewhere.
struct Document
{
    FileEncoding encoding = writesNewFilesInAnsi() ? FileEncoding::Ansi : FileEncoding::Utf8;
    std::string lineEnd = writesNewFilesInAnsi() ? "\r\n" : "\n";
    std::vector<Line> lines;

    static Document parse(std::string_view bytes)
    {
        Document document;
        if (bytes.empty())
            return document;
        DecodedText decoded = decodeText(bytes);
        document.encoding = decoded.encoding;
        std::string_view text = decoded.text;
        const auto firstNewline = text.find('\n');
        document.lineEnd = firstNewline != std::string_view::npos && firstNewline > 0 &&
                                   text[firstNewline - 1] == '\r'
                               ? "\r\n"
                               : "\n";
        while (!text.empty()) {
            const auto newline = text.find('\n');
            if (newline == std::string_view::npos) {
                document.lines.push_back({std::string(text), {}});
                break;
            }
            std::string_view line = text.substr(0, newline);
            const bool carriageReturn = line.ends_with('\r');
            if (carriageReturn)
                line.remove_suffix(1);
            document.lines.push_back({std::string(line), carriageReturn ? "\r\n" : "\n"});
            text.remove_prefix(newline + 1);
        }
        return document;
    }

    std::string bytes() const
    {
        std::string text;
        for (const Line &line : lines) {
            text += line.text;
            text += line.ending;
        }
        return encodeText(text, encoding);
    }
};

// The name of a section header line ("[Form]"), without surrounding blanks.
std::optional<std::string_view> sectionName(std::string_view lineText)
{
    const std::string_view trimmed = trimBlanks(lineText);
    if (!trimmed.starts_with('['))
        return std::nullopt;
    const auto close = trimmed.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trimBlanks(trimmed.substr(1, close - 1));
}

struct KeyLine
{
    std::string_view name;
    std::string_view value;
};

// A "name=value" line; comment lines (";" first) are not keys.
std::optional<KeyLine> keyLine(std::string_view lineText)
{
    const std::string_view trimmed = trimBlanks(lineText);
    if (trimmed.starts_with(';'))
        return std::nullopt;
    const auto equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return KeyLine{trimBlanks(trimmed.substr(0, equals)), trimBlanks(trimmed.substr(equals + 1))};
}

// Where a key stands in the document. The key is the first line of that name
// in any section of that name; a new key goes after the last key line of the
// first such section (directly after its header when it has no keys yet).
struct Location
{
    std::optional<std::size_t> keyLineIndex;
    std::optional<std::size_t> newKeyLineIndex;
};

Location locate(const Document &document, std::string_view section, std::string_view key)
{
    Location location;
    bool inSection = false;
    bool inFirstSection = false;
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        const std::string &text = document.lines[i].text;
        if (const auto name = sectionName(text)) {
            inSection = equalIgnoringCase(*name, section);
            inFirstSection = inSection && !location.newKeyLineIndex;
            if (inFirstSection)
                location.newKeyLineIndex = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        const auto line = keyLine(text);
        if (!line)
            continue;
        if (inFirstSection)
            location.newKeyLineIndex = i + 1;
        if (!location.keyLineIndex && equalIgnoringCase(line->name, key))
            location.keyLineIndex = i;
    }
    return location;
}

void checkName(std::string_view name, std::string_view forbidden)
{
    if (name.empty() || trimBlanks(name) != name ||
        name.find_first_of(forbidden) != std::string_view::npos)
        throw std::invalid_argument("invalid settings name: " + std::string(name));
}

} // namespace

IniFile::IniFile(const std::string &path, std::string decimalSeparator)
    : path_(absolutePath(path))
    , decimalSeparator_(decimalSeparator.empty() ? std::string(".") : std::move(decimalSeparator))
{}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                const std::string &defaultValue) const
{
    std::string bytes;
    try {
        if (!readWholeFile(path_, bytes))
            return defaultValue;
    } catch (const std::runtime_error &) {
        return defaultValue;
    }
    const Document document = Document::parse(bytes);
    const Location location = locate(document, section, key);
    if (!location.keyLineIndex)
        return defaultValue;
    std::string_view value = keyLine(document.lines[*location.keyLineIndex].text)->value;
    // One pair of enclosing quotation marks, double or single, is not part of
    // the value, as the profile functions read it.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(firstCharacters(value, maximumValueCharacters));
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    return parseIntegerText(ReadString(section, key, {})).value_or(defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniFile::ReadFloat(std::string_view section, std::string_view key, double defaultValue) const
{
    return parseDecimalText(ReadString(section, key, {}), decimalSeparator_).value_or(defaultValue);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    checkName(section, "[]\r\n");
    checkName(key, "=;[\r\n");
    value = value.substr(0, value.find_first_of("\r\n"));

    // A file that exists but cannot be read is not replaced: its content
    // would be lost.
    std::string bytes;
    try {
        readWholeFile(path_, bytes);
    } catch (const std::runtime_error &) {
        throw FileWriteError(path_);
    }
    Document document = Document::parse(bytes);
    const Location location = locate(document, section, key);

    // A last line that ends in a lone CR keeps it as text only before CR LF;
    // before LF alone the CR would turn into part of the line end.
    auto endLastLine = [&document] {
        if (!document.lines.empty() && document.lines.back().ending.empty())
            document.lines.back().ending =
                document.lines.back().text.ends_with('\r') ? "\r\n" : document.lineEnd;
    };
    if (location.keyLineIndex) {
        Line &line = document.lines[*location.keyLineIndex];
        line.text = std::string(keyLine(line.text)->name) + "=" + std::string(value);
    } else if (location.newKeyLineIndex) {
        const std::size_t index = *location.newKeyLineIndex;
        if (index == document.lines.size())
            endLastLine();
        document.lines.insert(document.lines.begin() + static_cast<std::ptrdiff_t>(index),
                              Line{std::string(key) + "=" + std::string(value), document.lineEnd});
    } else {
        endLastLine();
        document.lines.push_back({"[" + std::string(section) + "]", document.lineEnd});
        document.lines.push_back({std::string(key) + "=" + std::string(value), document.lineEnd});
    }
    writeFileAtomically(path_, document.bytes());
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteFloat(std::string_view section, std::string_view key, double value)
{
    WriteString(section, key, formatDecimalText(value, decimalSeparator_));
}

} // namespace perchlet
