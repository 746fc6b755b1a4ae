/*
 * Binds each settings-file key to one field of SettingsValues through a table of twenty rows, each
 * holding the section, the key, how the value is written, its default text and a member pointer
 * held in a variant. keyTable() copies the constant rows once and puts the platform's drive into
 * the drive row. A static_assert checks at compile time that each row's form suits its field's
 * type. The constructor, LoadSettings and SaveSettings all walk that table in the same order and
 * let std::visit pick the conversion by the member pointer's type.
 */
#include "Settings.h"

#include "Platform.h"
#include "ValueText.h"

#include <array>
#include <string_view>

namespace perchlet {

namespace {

using enum SettingsForm;
using V = SettingsValues;

// The keys with their defaults; the drive's default is the platform's and is
// filled in by keyTable().
constexpr std::array<SettingsKey, 20> keyRows{{
    {"Form", "Top", Integer, "10", &V::Top},
    {"Form", "Left", Integer, "230", &V::Left},
    {"Form", "Height", Integer, "240", &V::Height},
    {"Form", "Width", Integer, "200", &V::Width},
    {"Form", "TopLevel", Flag, "0", &V::TopStay},
    {"Form", "Opacity", Decimal, "0.5", &V::Opacity},
    {"Form", "TaskBar", Flag, "1", &V::isShowTask},
    {"Font", "White", Flag, "0", &V::WhiteChar},
    {"Font", "Bold", Flag, "0", &V::Bold},
    {"Font", "Color", Colour, "FF000000", &V::FontColor},
    {"Effect", "Shadow", Flag, "1", &V::Shadow},
    {"Color", "Shadow", Colour, "FF000000", &V::clShadow},
    {"Back", "Color1", Colour, "FFDCDCDC", &V::BC0},
    {"Back", "Color2", Colour, "FFDCDCDC", &V::BC1},
    {"Back", "Gradient", Flag, "0", &V::isGradient},
    {"Back", "Direction", Integer, "0", &V::Direction},
    {"Back", "Gazou", Flag, "0", &V::isGazou},
    {"Back", "GazouFile", Text, "", &V::GazouFile},
    {"Timer", "Interval", Integer, "1000", &V::Interval},
    {"Drive", "letter", Text, {}, &V::DriveStr},
}};

const std::array<SettingsKey, 20> &keyTable()
{
    // Built once, on first use. Only the drive row's default text differs from keyRows; it is
    // replaced by what defaultDrive() returns at that moment.
    static const std::array<SettingsKey, 20> table = [] {
        std::array<SettingsKey, 20> rows = keyRows;
        for (SettingsKey &row : rows) {
            // The drive row is recognised by its member pointer, not by its section and key text.
            if (row.field == SettingsField(&V::DriveStr))
                row.defaultText = defaultDrive();
        }
        return rows;
    }();
    return table;
}

// Each form is held in the field type that fits it.
constexpr bool formFitsField(const SettingsKey &row)
{
    switch (row.form) {
    case Integer:
        return std::holds_alternative<int V::*>(row.field);
    case Flag:
        return std::holds_alternative<bool V::*>(row.field);
    case Decimal:
        return std::holds_alternative<float V::*>(row.field);
    case Colour:
        // A Colour row may hold a number or a string field. A string-held colour such as clShadow
        // is read and written as text and is never parsed here.
        return std::holds_alternative<std::uint32_t V::*>(row.field) ||
               std::holds_alternative<std::string V::*>(row.field);
    case Text:
        return std::holds_alternative<std::string V::*>(row.field);
    }
    return false;
}

constexpr bool everyFormFitsItsField()
{
    // Checks keyRows, not the built table. That is enough, because keyTable() changes only a
    // default text, never a form or a field.
    for (const SettingsKey &row : keyRows) {
        if (!formFitsField(row))
            return false;
    }
    return true;
}
static_assert(everyFormFitsItsField());

// Merges the lambdas below into one visitor, so std::visit calls the overload whose parameter type
// matches the member pointer the variant holds.
template <class... Visitors> struct Overloaded : Visitors...
{
    using Visitors::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... Visitors> Overloaded(Visitors...) -> Overloaded<Visitors...>;

// The table's defaults are written as in the file, with "." as separator.
int defaultInteger(const SettingsKey &row)
{
    // Every Integer and Flag default in the table parses ("10", "0", "1" and so on), so value()
    // has a value for each row that reaches here.
    return parseIntegerText(row.defaultText).value();
}

double defaultDecimal(const SettingsKey &row)
{
    // The separator is "." whatever the construction-time separator is, because the table's
    // defaults are written that way; Opacity's "0.5" gives 0.5.
    return parseDecimalText(row.defaultText, ".").value();
}

} // namespace

// Fills every field from its default text without touching a file. The result therefore equals
// what LoadSettings gives for a file that holds none of the keys.
SettingsValues::SettingsValues()
{
    for (const SettingsKey &row : keyTable()) {
        std::visit(
            Overloaded{
                [&](int V::*field) { this->*field = defaultInteger(row); },
                [&](bool V::*field) { this->*field = defaultInteger(row) != 0; },
                [&](float V::*field) { this->*field = static_cast<float>(defaultDecimal(row)); },
                [&](std::uint32_t V::*field) { this->*field = parseColor(row.defaultText); },
                [&](std::string V::*field) { this->*field = std::string(row.defaultText); },
            },
            row.field);
    }
}

std::span<const SettingsKey> settingsKeys()
{
    return keyTable();
}

std::uint32_t parseColor(std::string_view text)
{
    // As an integer written "$" and hexadecimal digits: leading zeros are
    // allowed, a value beyond 32 bits is not.
    std::string prefixed = "$";
    prefixed += text;
    // Always throws; its declared return type only lets each "return fail();" satisfy this
    // function's return type.
    auto fail = [&prefixed]() -> std::uint32_t {
        throw ConversionError("'" + prefixed + "' は整数ではありません");
    };
    if (text.empty())
        return fail();
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = hexadecimalDigitValue(c);
        if (digit < 0)
            return fail();
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // The test follows each digit, so the 64-bit value never exceeds 0xFFFFFFFF·16 + 15. For
        // example, "1FFFFFFFF" fails at its ninth digit, while "000FF000000" stays small and
        // passes.
        if (value > 0xFFFFFFFFu)
            return fail();
    }
    return static_cast<std::uint32_t>(value);
}

std::string formatColor(std::uint32_t color)
{
    constexpr std::string_view hexadecimalDigits = "0123456789ABCDEF";
    // Starts as eight zeros and is filled from the last place backwards, four bits per step, so
    // 0x1A becomes "0000001A".
    std::string text(8, '0');
    for (int position = 7; position >= 0; --position, color >>= 4)
        text[static_cast<std::size_t>(position)] = hexadecimalDigits[color & 0xFu];
    return text;
}

void LoadSettings(const IniFile &file, SettingsValues &values)
{
    for (const SettingsKey &row : keyTable()) {
        const std::string_view section = row.section;
        const std::string_view key = row.key;
        std::visit(
            Overloaded{
                [&](int V::*field) {
                    // An absent or unreadable key already yields the row's default from IniFile,
                    // so no separate fallback is needed.
                    values.*field = file.ReadInteger(section, key, defaultInteger(row));
                },
                [&](bool V::*field) {
                    values.*field = file.ReadBool(section, key, defaultInteger(row) != 0);
                },
                [&](float V::*field) {
                    values.*field =
                        static_cast<float>(file.ReadFloat(section, key, defaultDecimal(row)));
                },
                [&](std::uint32_t V::*field) {
                    // The default goes in as text and comes back through parseColor with any file
                    // value. A file value that is not hexadecimal throws here, and so does an
                    // empty value present in the file.
                    values.*field =
                        parseColor(file.ReadString(section, key, std::string(row.defaultText)));
                },
                [&](std::string V::*field) {
                    // The shadow colour lands here and keeps whatever text the file holds, valid
                    // or not.
                    values.*field = file.ReadString(section, key, std::string(row.defaultText));
                },
            },
            row.field);
    }
}

void SaveSettings(IniFile &file, const SettingsValues &values)
{
    // Each write rereads and replaces the whole file, so one save replaces the file twenty times.
    for (const SettingsKey &row : keyTable()) {
        const std::string_view section = row.section;
        const std::string_view key = row.key;
        std::visit(
            Overloaded{
                [&](int V::*field) { file.WriteInteger(section, key, values.*field); },
                [&](bool V::*field) { file.WriteBool(section, key, values.*field); },
                [&](float V::*field) {
                    // Widened to double, and WriteFloat rounds to 15 significant digits. A float
                    // 0.1 is therefore written "0.100000001490116", while 0.5 stays "0.5".
                    file.WriteFloat(section, key, static_cast<double>(values.*field));
                },
                [&](std::uint32_t V::*field) {
                    // Always eight upper-case digits, whatever case the file held when it was
                    // read.
                    file.WriteString(section, key, formatColor(values.*field));
                },
                [&](std::string V::*field) { file.WriteString(section, key, values.*field); },
            },
            row.field);
    }
}

} // namespace perchlet
