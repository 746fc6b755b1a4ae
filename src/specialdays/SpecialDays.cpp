#include "SpecialDays.h"

namespace perchlet {

std::string ShowSpecialDays(Platform &platform, const std::string &homePath, DayList &Day2)
{
    std::string specialDay;

    // The holiday list is needed only for this lookup.
    if (const std::optional<DayList> holidays = readListFile(homePath + HolidayListFileName)) {
        const std::string key = DayKey(platform.localTime(), platform.dateSeparator());
        const int index = FindLine(holidays->lines, key);
        if (index >= 0)
            specialDay = LineText(holidays->lines[static_cast<std::size_t>(index)]);
    }

    // The event list stays in Day2 for the event editor.
    if (std::optional<DayList> events = readListFile(homePath + EventListFileName)) {
        Day2 = std::move(*events);
        const std::string key = DayKey(platform.localTime(), platform.dateSeparator());
        const int index = FindLine(Day2.lines, key);
        if (index >= 0) {
            const std::string eventText = LineText(Day2.lines[static_cast<std::size_t>(index)]);
            specialDay = specialDay.empty() ? eventText : specialDay + "-" + eventText;
        }
    }

    return specialDay;
}

} // namespace perchlet
