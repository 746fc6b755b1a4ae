#pragma once

// Special days: the holiday list, the user's event list, and today's line of
// both on the widget's face.

#include "DayKey.h"
#include "FilePlaces.h"
#include "ListFile.h"
#include "Platform.h"

#include <string>

namespace perchlet {

// Today's special-day text: the holiday's text from the holiday list, then the
// event's text from the event list, joined by "-" when the holiday text is not
// empty. Fills Day2 from the event list file when it exists; otherwise Day2 is
// left as it is. A list file that exists but cannot be read throws
// std::runtime_error and leaves Day2 unchanged.
std::string ShowSpecialDays(Platform &platform, const FilePlaces &files, DayList &Day2);

// The same text for the day the clock shows now, with the holiday list file
// read anew and the event looked up in the given event list as it stands (no
// event part when there is none).
std::string specialDayLine(Platform &platform, const FilePlaces &files, const DayList *Day2);

} // namespace perchlet
