#include "SpecialDays.h"

namespace perchlet {

namespace {

// The holiday's text for today from the holiday list file; empty when the file
// or today's line is missing. The list is needed only for this lookup.
std::string holidayText(Platform &platform, const FilePlaces &files)
{
    if (const std::optional<DayList> holidays = readListFile(files.holidayList)) {
        const std::string key = dayKey(platform.localTime(), platform.dateSeparator());
        const int index = findLine(holidays->lines, key);
        if (index >= 0)
            return lineText(holidays->lines[static_cast<std::size_t>(index)]);
    }
    return {};
}

// Today's event from the event list, after the holiday's text and a "-".
void appendEvent(std::string &specialDay, Platform &platform, const DayList &events)
{
    const std::string key = dayKey(platform.localTime(), platform.dateSeparator());
    const int index = findLine(events.lines, key);
    if (index >= 0) {
        const std::string eventText = lineText(events.lines[static_cast<std::size_t>(index)]);
        specialDay = specialDay.empty() ? eventText : specialDay + "-" + eventText;
    }
}

} // namespace

std::string ShowSpecialDays(Platform &platform, const FilePlaces &files, DayList &Day2)
{
    std::string specialDay = holidayText(platform, files);

    // The event list stays in Day2 for the event editor.
    if (std::optional<DayList> events = readListFile(files.eventList)) {
        Day2 = std::move(*events);
        appendEvent(specialDay, platform, Day2);
    }

    return specialDay;
}

std::string specialDayLine(Platform &platform, const FilePlaces &files, const DayList *Day2)
{
    std::string specialDay = holidayText(platform, files);
    if (Day2)
        appendEvent(specialDay, platform, *Day2);
    return specialDay;
}

} // namespace perchlet
