#pragma once

// The widget's face as plain data: every control that the readouts and the
// appearance operations write into, under its designer name. The Qt widget
// paints this model; tests read it without any display.

#include <cstdint>
#include <string>

namespace perchlet {

using Argb = std::uint32_t; // alpha in the top byte

namespace colors {
constexpr Argb LimeGreen = 0xFF32CD32;
constexpr Argb Yellow = 0xFFFFFF00;
constexpr Argb Red = 0xFFFF0000;
constexpr Argb Black = 0xFF000000;
constexpr Argb White = 0xFFFFFFFF;
constexpr Argb PlateGray = 0xFFE0E0E0;
} // namespace colors

enum class TextAlign { Center, Leading };

// A text of the face: the large day text or one of the labels.
struct FaceText
{
    std::string text;
    int fontSize = 12; // pixels at 96 dpi
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    Argb color = colors::Black;

    bool operator==(const FaceText &) const = default;
};

// A horizontal level bar from 0 to 100 that holds its value within range.
// The indicator's fill is the style element Rectangle2.
class LevelBar
{
public:
    explicit LevelBar(int value = 0, double opacity = 1.0)
        : opacity(opacity)
    {
        setValue(value);
    }

    void setValue(std::int64_t value)
    {
        value_ = static_cast<int>(value < 0 ? 0 : value > 100 ? 100 : value);
    }
    int value() const { return value_; }

    Argb Rectangle2 = colors::LimeGreen; // fill of the indicator
    double opacity = 1.0;

    bool operator==(const LevelBar &) const = default;

private:
    int value_ = 0;
};

enum class FillKind { Solid, Gradient, Picture };

struct RelativePoint
{
    double x = 0;
    double y = 0;
    bool operator==(const RelativePoint &) const = default;
};

// The plate's fill: a solid colour, a two-stop linear gradient between
// relative points, or a picture stretched over the plate.
struct PlateFill
{
    FillKind kind = FillKind::Solid;
    Argb color = colors::PlateGray;
    Argb gradientStart = colors::PlateGray;
    Argb gradientStop = colors::PlateGray;
    RelativePoint startPoint{0, 0};
    RelativePoint stopPoint{0, 1};
    int pictureSerial = 0; // changes whenever a picture is loaded into the fill

    bool operator==(const PlateFill &) const = default;
};

// The translucent rounded plate Rectangle1.
struct Plate
{
    double opacity = 0.5;
    PlateFill fill;
    bool stroke = true; // its stroke colour is transparent either way
    bool operator==(const Plate &) const = default;
};

// A drop shadow: distance 3 at 45 degrees, softness 0.3, opacity 0.6.
struct DropShadow
{
    bool enabled = true;
    Argb color = colors::Black;
    bool operator==(const DropShadow &) const = default;
};

namespace design {
constexpr int WindowWidth = 222;
constexpr int WindowHeight = 294;
constexpr int Padding = 10;       // right and bottom of the window
constexpr int ContentMargin = 10; // between plate edge and content area
constexpr int ContentWidth = 192;
constexpr int ContentHeight = 264;
constexpr int CornerRadius = 10;
constexpr int RowWidth = 190;
constexpr int RowHeight = 24;
constexpr int FirstRowTop = 36;
constexpr int BarMargin = 4;
// The smallest font size a text kept within its row shrinks to before it is
// cut short with an ellipsis.
constexpr int SmallestFontSize = 8;
constexpr double ShadowDistance = 3;
constexpr double ShadowDirectionDegrees = 45;
constexpr double ShadowSoftness = 0.3;
constexpr double ShadowOpacity = 0.6;
} // namespace design

// Everything drawn in the content area ScaledLayout1, under ShadowEffect1.
struct FaceContent
{
    FaceText Text1{"", 30, TextAlign::Center};         // day and weekday: "14日 ( 火 )"
    FaceText Label1{"Label1", 17, TextAlign::Center};  // date and time
    FaceText Label2{"Label2", 12, TextAlign::Center};  // the date in the Japanese era
    FaceText Label6{"Label6", 12, TextAlign::Center};  // today's holiday and event
    FaceText Label3{"Label3", 12, TextAlign::Leading}; // the memory line
    FaceText Label4{"Label4", 12, TextAlign::Leading}; // the CPU line
    FaceText Label5{"Label5", 12, TextAlign::Leading}; // the drive line
    LevelBar ProgressBar1{50, 0.8};                    // memory in use, in percent
    LevelBar ProgressBar2{0, 0.8};                     // CPU load, in percent
    LevelBar ProgressBar3{0, 1.0};                     // drive space in use, in percent
    DropShadow ShadowEffect1;                          // the shadow under every text and bar

    bool operator==(const FaceContent &) const = default;
};

struct Face
{
    Plate Rectangle1; // the translucent rounded plate behind everything
    FaceContent content;
};

// The nine rows of the content area from top to bottom: the text or bar each
// shows, at y = FirstRowTop + index * RowHeight. A text kept within its row
// wraps inside the row, then takes a smaller font down to SmallestFontSize,
// then ends in "…"; the other texts wrap onto further lines beyond their row.
enum class RowKind { Text, Bar };
struct FaceRow
{
    RowKind kind;
    FaceText FaceContent::*text;
    LevelBar FaceContent::*bar;
    bool keptWithinRow = false;
};
inline constexpr FaceRow faceRows[] = {
    {RowKind::Text, &FaceContent::Label1, nullptr},
    {RowKind::Text, &FaceContent::Label2, nullptr},
    // The special-day line: a long event would cover the rows around it.
    {RowKind::Text, &FaceContent::Label6, nullptr, true},
    {RowKind::Text, &FaceContent::Label3, nullptr},
    {RowKind::Bar, nullptr, &FaceContent::ProgressBar1},
    {RowKind::Text, &FaceContent::Label4, nullptr},
    {RowKind::Bar, nullptr, &FaceContent::ProgressBar2},
    {RowKind::Text, &FaceContent::Label5, nullptr},
    {RowKind::Bar, nullptr, &FaceContent::ProgressBar3},
};

} // namespace perchlet
