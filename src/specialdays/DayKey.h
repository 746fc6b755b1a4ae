#pragma once

// The day key by which a list line is found, the line's text, and the lookup.

#include "Platform.h"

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

// Index of the first line from the top whose date field equals the key; -1 when
// none does. Whole fields are compared, so 2021/2/1 never finds 2021/2/11, and
// a key inside another line's text is not a match.
int findLine(const std::vector<std::string> &lines, std::string_view key);

} // namespace perchlet
