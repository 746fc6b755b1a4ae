#pragma once

// The program's twenty settings, their one table of keys in the settings file,
// and their load and save through an IniFile.

#include "IniFile.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace perchlet {

// The settings as the widget holds them. A default-made value holds the
// defaults of the key table.
struct SettingsValues
{
    SettingsValues();

    // The window's place and size, in screen pixels.
    int Top = 0;
    int Left = 0;
    int Height = 0;
    int Width = 0;
    // TopStay, WhiteChar, Bold and Shadow are the options the widget holds as
    // check marks of its context menu.
    bool TopStay = false;    // stay on top
    float Opacity = 0;       // of the plate
    bool isShowTask = false; // a taskbar entry
    bool WhiteChar = false;  // the white/black toggle
    bool Bold = false;
    std::uint32_t FontColor = 0;
    bool Shadow = false; // the text shadow on
    std::string
        clShadow; // the text shadow's colour, eight hexadecimal digits, parsed by the widget
    std::uint32_t BC0 = 0; // background colour, first of the gradient
    std::uint32_t BC1 = 0; // second colour of the gradient
    bool isGradient = false;
    int Direction = 0;    // of the gradient: 0 vertical, 1 horizontal, 2 diagonal
    bool isGazou = false; // the picture background
    std::string GazouFile;
    int Interval = 0;     // of the timer, in milliseconds
    std::string DriveStr; // the watched drive

    bool operator==(const SettingsValues &) const = default;
};

// How a value is written in the file and read back.
enum class SettingsForm {
    Integer, // decimal; read also as hexadecimal
    Flag,    // "1" or "0"; read as an integer, non-zero is on
    Decimal, // the locale's decimal separator
    Colour,  // eight upper-case hexadecimal digits AARRGGBB
    Text,    // unchanged
};

using SettingsField =
    std::variant<int SettingsValues::*, bool SettingsValues::*, float SettingsValues::*,
                 std::uint32_t SettingsValues::*, std::string SettingsValues::*>;

// One key of the settings file. The default is written as the file would hold
// it. A colour held in a text field (the shadow colour) is kept unparsed.
struct SettingsKey
{
    std::string_view section;
    std::string_view key;
    SettingsForm form;
    std::string_view defaultText;
    SettingsField field;
};

// The twenty keys in the order in which they are read and written.
std::span<const SettingsKey> settingsKeys();

// A colour text that does not parse; the message is "'$<text>' は整数ではありません".
class ConversionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A colour text as the file holds it ("FF000000"): hexadecimal digits, letters
// in either case, 0 to FFFFFFFF. Anything else, the empty text included,
// throws ConversionError.
std::uint32_t parseColor(std::string_view text);

// Eight upper-case hexadecimal digits AARRGGBB.
std::string formatColor(std::uint32_t color);

// Reads the twenty keys in table order into values, each with its default.
// A colour that does not parse throws ConversionError and stops the load:
// the fields of the keys after it keep what they held.
void LoadSettings(const IniFile &file, SettingsValues &values);

// Writes the twenty keys in table order, each write reaching the file before
// the next. Throws FileWriteError at the first write that fails; the keys
// written before it stay written.
void SaveSettings(IniFile &file, const SettingsValues &values);

} // namespace perchlet
