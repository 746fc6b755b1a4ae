#pragma once

// The day key by which a list line is found, the line's text, and the lookup.

#include "Platform.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace perchlet {

// The date as "yyyy/m/d": four-digit year, month and day without leading zeros,
// each "/" written as the locale's date separator (a slash when it has none).
std::string dayKey(const LocalDateTime &date, const std::string &dateSeparator);

// The text before a line's first comma; the whole line when it has none.
std::string_view dateField(std::string_view line);

// Everything after a line's first comma; the whole line when it has none.
std::string lineText(std::string_view line);

// The year, month and day a date field (or a key) names: three decimal
// numbers with "/", ".", "-" or blanks between them (the date separators
// locales use), leading zeros and a closing "." allowed; nothing for any
// other text.
struct NamedDay
{
    long year = 0;
    long month = 0;
    long day = 0;
    bool operator==(const NamedDay &) const = default;
};
std::optional<NamedDay> namedDay(std::string_view field);

// Index of the first line from the top whose date field names the key's day,
// whatever separator each is written with, so a holiday list ("2021/1/1")
// matches under a locale that writes "2021.1.1"; -1 when none does. Whole
// fields are compared, so 2021/2/1 never finds 2021/2/11, and a key inside
// another line's text is not a match. A key that names no day matches a field
// of the same text only.
int findLine(const std::vector<std::string> &lines, std::string_view key);

} // namespace perchlet
