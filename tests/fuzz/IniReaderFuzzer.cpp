// The settings file accessor on arbitrary file content: every read of the
// twenty keys, the whole load, and one write whose re-read must leave every
// other line of the file and every other key as it was.
//
// Input layout: the file content, then the written value, then one byte with
// the value's length and one byte that picks the key and the letter case of
// its names.

#include "IniFile.h"
#include "Settings.h"

#include "FileBytes.h"
#include "TemporaryDirectory.h"
#include "TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace perchlet;

namespace {

// Reports a broken invariant and stops, so that libFuzzer keeps the input.
[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

const std::string &scratchFile()
{
    // Under $TMPDIR, or on memory-backed storage when that names no folder and
    // there is some; removed when the fuzzer ends normally.
    const char *base = std::getenv("TMPDIR");
    static const perchlet::testing::TemporaryDirectory directory(
        (base == nullptr || *base == '\0') && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "");
    static const std::string path = directory.file("Perchlet.ini");
    return path;
}

// The byte-order mark the file begins with, if any.
std::string_view markOf(std::string_view bytes)
{
    for (const std::string_view mark : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"})
        if (bytes.starts_with(mark))
            return mark;
    return {};
}

// The file's text as the accessor sees it: UTF-16 by its mark as UTF-8, other
// bytes as they are, without the mark.
std::string textOf(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE"))
        return utf16ToUtf8(bytes.substr(2), ByteOrder::LittleEndian);
    if (bytes.starts_with("\xFE\xFF"))
        return utf16ToUtf8(bytes.substr(2), ByteOrder::BigEndian);
    return std::string(bytes.substr(markOf(bytes).size()));
}

// The file's lines as the accessor sees them: split at LF, each without its
// CR LF or LF.
std::vector<std::string> lineTexts(std::string_view bytes)
{
    const std::string text = textOf(bytes);
    std::string_view rest = text;
    std::vector<std::string> lines;
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        if (newline != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (newline == std::string_view::npos)
            break;
        rest.remove_prefix(newline + 1);
    }
    return lines;
}

std::string_view trimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string withCase(std::string_view name, unsigned mask)
{
    std::string result(name);
    for (std::size_t i = 0; i < result.size(); ++i) {
        if ((mask >> (i % 8)) & 1u) {
            const char c = result[i];
            if (c >= 'a' && c <= 'z')
                result[i] = static_cast<char>(c - 'a' + 'A');
            else if (c >= 'A' && c <= 'Z')
                result[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

constexpr std::string_view absent = "\x01<absent>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char *>(data), size);
    if (input.size() < 2)
        return 0;
    const auto selector = static_cast<unsigned char>(input.back());
    const std::size_t valueLength = std::min<std::size_t>(
        static_cast<unsigned char>(input[input.size() - 2]), input.size() - 2);
    const std::string_view value = input.substr(input.size() - 2 - valueLength, valueLength);
    const std::string_view content = input.substr(0, input.size() - 2 - valueLength);

    const std::string &path = scratchFile();
    perchlet::testing::writeBytes(path, content);

    IniFile file(path);
    const auto keys = settingsKeys();
    std::vector<std::string> before;
    for (const SettingsKey &row : keys) {
        before.push_back(file.ReadString(row.section, row.key, std::string(absent)));
        file.ReadInteger(row.section, row.key, 7);
        file.ReadBool(row.section, row.key, true);
        file.ReadFloat(row.section, row.key, 0.25);
    }
    SettingsValues values;
    try {
        LoadSettings(file, values);
    } catch (const ConversionError &) {
    }

    // One key of the table, its names in the letter case the selector picks.
    const std::size_t written = selector % keys.size();
    const SettingsKey &row = keys[written];
    const std::string section = withCase(row.section, selector);
    const std::string key = withCase(row.key, selector >> 3);
    file.WriteString(section, key, value);
    const std::string after = perchlet::testing::readBytes(path);

    // The value reads back as written, up to its first line break, without
    // surrounding blanks and one pair of enclosing quotation marks; a UTF-16
    // file holds it as well-formed text.
    std::string_view kept = trimBlanks(value.substr(0, value.find_first_of("\r\n")));
    if (kept.size() >= 2 && (kept.front() == '"' || kept.front() == '\'') &&
        kept.back() == kept.front())
        kept = kept.substr(1, kept.size() - 2);
    const bool utf16 = content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF");
    const std::string expected = utf16 ? sanitizeUtf8(kept) : std::string(kept);
    const std::string reread = file.ReadString(row.section, row.key, std::string(absent));
    if (reread != expected)
        fail("written value reads back as '" + reread + "', not '" + expected + "'");

    // Every other key keeps its value.
    for (std::size_t index = 0; index < keys.size(); ++index) {
        if (index == written)
            continue;
        const std::string now =
            file.ReadString(keys[index].section, keys[index].key, std::string(absent));
        if (now != before[index])
            fail(std::string(keys[index].section) + "/" + std::string(keys[index].key) +
                 " changed from '" + before[index] + "' to '" + now + "'");
    }

    // The accessor replaces one line, inserts one, or appends a section and its
    // key: apart from a common head and tail, at most one old line is gone and
    // at most two lines are new.
    const std::vector<std::string> oldLines = lineTexts(content);
    const std::vector<std::string> newLines = lineTexts(after);
    std::size_t head = 0;
    while (head < oldLines.size() && head < newLines.size() && oldLines[head] == newLines[head])
        ++head;
    std::size_t tail = 0;
    while (tail < oldLines.size() - head && tail < newLines.size() - head &&
           oldLines[oldLines.size() - 1 - tail] == newLines[newLines.size() - 1 - tail])
        ++tail;
    if (oldLines.size() - head - tail > 1 || newLines.size() - head - tail > 2)
        fail("lines changed beyond the key's own: " + std::to_string(oldLines.size()) +
             " old lines, " + std::to_string(newLines.size()) + " new, " + std::to_string(head) +
             " same at the head, " + std::to_string(tail) + " at the tail");
    if (markOf(content) != markOf(after))
        fail("byte-order mark not kept");
    return 0;
}
