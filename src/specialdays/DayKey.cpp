#include "DayKey.h"

namespace perchlet {

std::string dayKey(const LocalDateTime &date, const std::string &dateSeparator)
{
    const std::string separator = dateSeparator.empty() ? std::string("/") : dateSeparator;
    std::string year = std::to_string(date.year);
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

int findLine(const std::vector<std::string> &lines, std::string_view key)
{
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (dateField(lines[index]) == key)
            return static_cast<int>(index);
    }
    return -1;
}

} // namespace perchlet
