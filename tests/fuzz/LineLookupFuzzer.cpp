// The day lookup on arbitrary lines: the first input line is the key, the rest
// the list. The line found has the key as its date field and no line above it
// has; when none is found, no line has. A line is its date field, a comma and
// its line text, or, without a comma, both at once.

#include "DayKey.h"
#include "ListFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace perchlet;

namespace {

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

int readInt(std::string_view bytes, std::size_t offset)
{
    std::int32_t value = 0;
    if (bytes.size() >= offset + sizeof value)
        std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::size_t keyEnd = bytes.find('\n');
    const std::string_view key = bytes.substr(0, keyEnd);
    const std::vector<std::string> lines = keyEnd == std::string_view::npos
                                               ? std::vector<std::string>{}
                                               : splitLines(bytes.substr(keyEnd + 1));

    for (const std::string &line : lines) {
        const std::string_view dateField = perchlet::dateField(line);
        const std::string lineText = perchlet::lineText(line);
        if (dateField.find(',') != std::string_view::npos)
            fail("a date field holds a comma");
        if (line.find(',') == std::string::npos) {
            if (dateField != line || lineText != line)
                fail("a line without a comma is not its own date field and text");
        } else if (std::string(dateField) + "," + lineText != line) {
            fail("date field, comma and text do not make up the line");
        }
    }

    // A line is the key's when its date field names the key's day, or, for a
    // key that names no day, when the field is the key itself.
    const std::optional<NamedDay> keyDay = namedDay(key);
    const auto isKeys = [&](const std::string &line) {
        return keyDay ? namedDay(dateField(line)) == keyDay : dateField(line) == key;
    };
    const int found = findLine(lines, key);
    if (found < -1 || found >= static_cast<int>(lines.size()))
        fail("index outside the list");
    const std::size_t limit = found < 0 ? lines.size() : static_cast<std::size_t>(found);
    for (std::size_t index = 0; index < limit; ++index) {
        if (isKeys(lines[index]))
            fail("line " + std::to_string(index) + " matches above the one found");
    }
    if (found >= 0 && !isKeys(lines[static_cast<std::size_t>(found)]))
        fail("the line found is not the key's");

    // A day key with a separator of the input finds the line written for it,
    // and only the line for exactly that day.
    // Dates of the calendar's range: a negative number would read as a
    // separator ("-") followed by a number.
    const auto part = [&bytes](std::size_t offset, std::uint32_t range) {
        return static_cast<int>(static_cast<std::uint32_t>(readInt(bytes, offset)) % range);
    };
    LocalDateTime date;
    date.year = part(0, 10000);
    date.month = part(4, 13);
    date.day = part(8, 32);
    std::string separator(bytes.substr(0, std::min<std::size_t>(bytes.size(), 2)));
    if (separator.find_first_of(",\r\n") != std::string::npos || separator.empty() ||
        separator.find_first_of("0123456789-") != std::string::npos)
        separator = "/";
    const std::string dayKey = perchlet::dayKey(date, separator);
    LocalDateTime nextDay = date;
    nextDay.day += 10;
    const std::vector<std::string> list{perchlet::dayKey(nextDay, separator) + ",later",
                                        dayKey + ",today"};
    const int today = findLine(list, dayKey);
    if (today != 1)
        fail("the day key " + dayKey + " does not find its own line");
    return 0;
}
