#pragma once

// Where the program keeps its files: one folder, and in it the settings, the
// holiday and event lists and the lock of the running copy. The value is made
// once at start-up; everything else takes its paths from there.

#include <string>

namespace perchlet {

inline constexpr const char *SettingsFileName = "Perchlet.ini";
inline constexpr const char *HolidayListFileName = "PerchletDay1.csv";
inline constexpr const char *EventListFileName = "PerchletDay2.csv";
inline constexpr const char *InstanceLockFileName = "Perchlet.lock";

struct FilePlaces
{
    std::string home; // the folder, ending in the system's separator
    std::string settingsFile;
    std::string holidayList;
    std::string eventList;
    std::string instanceLock;
};

// The program's files in the folder home, which ends in a separator.
inline FilePlaces filePlacesIn(const std::string &home)
{
    return {home, home + SettingsFileName, home + HolidayListFileName, home + EventListFileName,
            home + InstanceLockFileName};
}

} // namespace perchlet
