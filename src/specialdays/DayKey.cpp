/*
 * Builds the lookup key for a date and splits list lines at their first comma into a date field
 * and text. It also finds lines by the day their field names. namedDay reads three numbers
 * separated by runs of separator characters. findLine compares parsed days when the key parses, so
 * keys and fields written with different separators still meet; otherwise it compares exact text.
 */
#include "DayKey.h"

namespace perchlet {

std::string dayKey(const LocalDateTime &date, const std::string &dateSeparator)
{
    const std::string separator = dateSeparator.empty() ? std::string("/") : dateSeparator;
    std::string year = std::to_string(date.year);
    // Only non-negative years are padded to four digits: year 987 gives "0987", and 2021-01-05
    // with "." gives "2021.1.5".
    if (date.year >= 0 && year.size() < 4)
        year.insert(0, 4 - year.size(), '0');
    return year + separator + std::to_string(date.month) + separator + std::to_string(date.day);
}

std::string_view dateField(std::string_view line)
{
    return line.substr(0, line.find(','));
}

std::string lineText(std::string_view line)
{
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos)
        return std::string(line);
    return std::string(line.substr(comma + 1));
}

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '.' || c == '-' || c == ' ';
}

// A run of decimal digits at the front of text, taken off it; at most nine,
// so that the number fits.
std::optional<long> takeNumber(std::string_view &text)
{
    std::size_t length = 0;
    while (length < text.size() && text[length] >= '0' && text[length] <= '9')
        ++length;
    // Ten or more digits give nothing rather than a truncated number, and leading zeros count
    // toward the nine.
    if (length == 0 || length > 9)
        return std::nullopt;
    long number = 0;
    for (std::size_t i = 0; i < length; ++i)
        number = number * 10 + (text[i] - '0');
    text.remove_prefix(length);
    return number;
}

// A run of separator characters at the front of text, taken off it.
bool takeSeparator(std::string_view &text)
{
    std::size_t length = 0;
    while (length < text.size() && isSeparator(text[length]))
        ++length;
    text.remove_prefix(length);
    return length > 0;
}

} // namespace

std::optional<NamedDay> namedDay(std::string_view field)
{
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    NamedDay named;
    const auto year = takeNumber(field);
    if (!year || !takeSeparator(field))
        return std::nullopt;
    const auto month = takeNumber(field);
    if (!month || !takeSeparator(field))
        return std::nullopt;
    const auto day = takeNumber(field);
    if (!day)
        return std::nullopt;
    // Closing separators are optional, so "2021. 1. 5." reads as 2021, 1, 5. Any other trailing
    // text rejects the field.
    takeSeparator(field);
    if (!field.empty())
        return std::nullopt;
    return NamedDay{*year, *month, *day};
}

int findLine(const std::vector<std::string> &lines, std::string_view key)
{
    // Parsed once. A field that names no day yields nothing, which never equals a parsed key, so
    // such lines are passed over whenever the key parses.
    const std::optional<NamedDay> wanted = namedDay(key);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string_view field = dateField(lines[index]);
        if (wanted ? namedDay(field) == wanted : field == key)
            return static_cast<int>(index);
    }
    return -1;
}

} // namespace perchlet
