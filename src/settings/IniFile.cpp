#include "IniFile.h"

#include "ValueText.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

namespace perchlet {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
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

// The file as lines, with the byte-order mark and the line-end style kept
// aside so that a rewrite reproduces them.
struct Document
{
    bool hasByteOrderMark = false;
    std::string lineEnd = "\n";
    std::vector<Line> lines;

    static Document parse(std::string_view bytes)
    {
        Document document;
        if (bytes.starts_with(byteOrderMark)) {
            document.hasByteOrderMark = true;
            bytes.remove_prefix(byteOrderMark.size());
        }
        const auto firstNewline = bytes.find('\n');
        if (firstNewline != std::string_view::npos && firstNewline > 0 &&
            bytes[firstNewline - 1] == '\r')
            document.lineEnd = "\r\n";
        while (!bytes.empty()) {
            const auto newline = bytes.find('\n');
            if (newline == std::string_view::npos) {
                document.lines.push_back({std::string(bytes), {}});
                break;
            }
            std::string_view text = bytes.substr(0, newline);
            const bool carriageReturn = text.ends_with('\r');
            if (carriageReturn)
                text.remove_suffix(1);
            document.lines.push_back({std::string(text), carriageReturn ? "\r\n" : "\n"});
            bytes.remove_prefix(newline + 1);
        }
        return document;
    }

    std::string bytes() const
    {
        std::string result = hasByteOrderMark ? std::string(byteOrderMark) : std::string();
        for (const Line &line : lines)
            result += line.text + line.ending;
        return result;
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
    : path_(std::filesystem::absolute(path).string())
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
    const std::string_view value = keyLine(document.lines[*location.keyLineIndex].text)->value;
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
