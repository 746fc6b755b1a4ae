#pragma once

// A local time on a given day, at noon, far from either midnight, so that only
// the date counts.

#include "Platform.h"

namespace perchlet::testing {

inline LocalDateTime date(int year, int month, int day)
{
    LocalDateTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = 12;
    return time;
}

} // namespace perchlet::testing
