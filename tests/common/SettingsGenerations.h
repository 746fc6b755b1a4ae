#pragma once

// Numbered settings for the tests that kill a process while it saves: every
// field but the flags tells the number of its save; the flags tell its parity.
// A file read back then shows which save each key came from.

#include "Settings.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace perchlet::testing {

inline SettingsValues settingsOf(int number)
{
    const bool odd = number % 2 != 0;
    const auto tag = static_cast<std::uint32_t>(number);
    SettingsValues values;
    values.Top = number;
    values.Left = -number;
    values.Height = number + 1;
    values.Width = number + 2;
    values.TopStay = odd;
    values.Opacity = static_cast<float>(number) * 0.25f;
    values.isShowTask = !odd;
    values.WhiteChar = odd;
    values.Bold = !odd;
    values.FontColor = 0xFF000000u | tag;
    values.Shadow = odd;
    values.clShadow = formatColor(0x10000000u | tag);
    values.BC0 = 0x20000000u | tag;
    values.BC1 = 0x30000000u | tag;
    values.isGradient = !odd;
    values.Direction = number + 3;
    values.isGazou = odd;
    values.GazouFile = "/画像/背景" + std::to_string(number) + ".png";
    values.Interval = 1000 + number;
    values.DriveStr = "/mnt/" + std::to_string(number);
    return values;
}

inline bool sameField(const SettingsKey &row, const SettingsValues &a, const SettingsValues &b)
{
    return std::visit([&](auto field) { return a.*field == b.*field; }, row.field);
}

// A save writes the keys in table order, so, read in that order, each key
// comes from a save no newer than the key before it. Walks the keys so: for
// each, the newest save from oldest[index] up to the previous key's (newest
// for the first key) whose value it holds. The number is -1 from the first key
// that holds none of them on.
inline std::vector<int> saveOfEachKey(const SettingsValues &loaded, int newest,
                                      const std::vector<int> &oldest)
{
    std::vector<int> numbers;
    int upper = newest;
    for (std::size_t index = 0; index < settingsKeys().size(); ++index) {
        const SettingsKey &row = settingsKeys()[index];
        int number = upper;
        while (number >= oldest[index] && !sameField(row, loaded, settingsOf(number)))
            --number;
        if (upper < 0 || number < oldest[index])
            number = -1;
        numbers.push_back(number);
        upper = number;
    }
    return numbers;
}

} // namespace perchlet::testing
