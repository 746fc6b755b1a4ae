/*
 * Checks the mapping between SettingsValues and the ini file: the first-run defaults, how each
 * stored form of a value loads, and the exact bytes a save writes compared with files in
 * SETTINGS_FIXTURES, plus parseColor and formatColor. LoadSettings fills a SettingsValues from an
 * IniFile and SaveSettings writes every key back through one. Loads are checked by comparing whole
 * SettingsValues objects, with PrintTo making failures readable. A colour that will not parse
 * stops a load with ConversionError: fields read before it keep their loaded values, later fields
 * keep what they held, and the file is left as it was.
 */
#include "Settings.h"

#include "AnsiCodePage.h"
#include "FileBytes.h"
#include "Platform.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>

namespace perchlet {

// Shows the fields in failure messages.
void PrintTo(const SettingsValues &v, std::ostream *out)
{
    *out << "{Top " << v.Top << ", Left " << v.Left << ", Height " << v.Height << ", Width "
         << v.Width << ", TopStay " << v.TopStay << ", Opacity " << v.Opacity << ", isShowTask "
         << v.isShowTask << ", WhiteChar " << v.WhiteChar << ", Bold " << v.Bold << ", FontColor "
         << formatColor(v.FontColor) << ", Shadow " << v.Shadow << ", clShadow '" << v.clShadow
         << "', BC0 " << formatColor(v.BC0) << ", BC1 " << formatColor(v.BC1) << ", isGradient "
         << v.isGradient << ", Direction " << v.Direction << ", isGazou " << v.isGazou
         << ", GazouFile '" << v.GazouFile << "', Interval " << v.Interval << ", DriveStr '"
         << v.DriveStr << "'}";
}

} // namespace perchlet

using namespace perchlet;
using namespace perchlet::testing;

namespace {

std::string fixtureBytes(const std::string &name)
{
    // Reads a fixture file by name from the directory given by SETTINGS_FIXTURES.
    return readBytes(std::string(SETTINGS_FIXTURES) + "/" + name);
}

class SettingsTest : public ::testing::Test
{
protected:
    TemporaryDirectory directory;
    std::string path = directory.file("Perchlet.ini");
};

// Starts from default-constructed values and applies the change, so each expected row states only
// the fields that differ from a first run.
SettingsValues defaultsWith(const std::function<void(SettingsValues &)> &change)
{
    SettingsValues values;
    change(values);
    return values;
}

} // namespace

TEST(SettingsValues, HoldTheDefaultsOfAFirstRun)
{
    const SettingsValues values;
    EXPECT_EQ(values.Top, 10);
    EXPECT_EQ(values.Left, 230);
    EXPECT_EQ(values.Height, 240);
    EXPECT_EQ(values.Width, 200);
    EXPECT_FALSE(values.TopStay);
    EXPECT_EQ(values.Opacity, 0.5f);
    EXPECT_TRUE(values.isShowTask);
    EXPECT_FALSE(values.WhiteChar);
    EXPECT_FALSE(values.Bold);
    EXPECT_EQ(values.FontColor, 0xFF000000u);
    EXPECT_TRUE(values.Shadow);
    EXPECT_EQ(values.clShadow, "FF000000");
    EXPECT_EQ(values.BC0, 0xFFDCDCDCu);
    EXPECT_EQ(values.BC1, 0xFFDCDCDCu);
    EXPECT_FALSE(values.isGradient);
    EXPECT_EQ(values.Direction, 0);
    EXPECT_FALSE(values.isGazou);
    EXPECT_EQ(values.GazouFile, "");
    EXPECT_EQ(values.Interval, 1000);
    EXPECT_EQ(values.DriveStr, defaultDrive()); // "/" on Linux, "C" on Windows
}

// A flag written as a word is ignored and any nonzero integer turns a flag on. Integers accept 0x
// and $ hexadecimal and fall back to the default when out of range or followed by a unit. Opacity
// accepts a comma or a dot whichever the separator is, and values are not range-checked.
TEST_F(SettingsTest, LoadReadsEachValueForm)
{
    struct Row
    {
        const char *name;
        std::string content;
        std::string decimalSeparator;
        SettingsValues expected;
    };
    const std::vector<Row> rows = {
        {"no keys", "", ".", SettingsValues()},
        {"flag written as a word counts as absent", "[Form]\nTopLevel=true\nTaskBar=true\n", ".",
         SettingsValues()},
        {"flag 2 is on", "[Form]\nTopLevel=2\n", ".",
         defaultsWith([](auto &v) { v.TopStay = true; })},
        {"flag -1 is on", "[Form]\nTopLevel=-1\n", ".",
         defaultsWith([](auto &v) { v.TopStay = true; })},
        {"flag 0 is off", "[Form]\nTaskBar=0\n", ".",
         defaultsWith([](auto &v) { v.isShowTask = false; })},
        {"empty flag is the default", "[Effect]\nShadow=\n", ".", SettingsValues()},
        {"hexadecimal after 0x", "[Form]\nTop=0x20\n", ".",
         defaultsWith([](auto &v) { v.Top = 32; })},
        {"hexadecimal after $", "[Form]\nTop=$20\n", ".",
         defaultsWith([](auto &v) { v.Top = 32; })},
        {"negative and unchecked values",
         "[Form]\nLeft=-50\n[Timer]\nInterval=0\n[Back]\nDirection=7\n", ".",
         defaultsWith([](auto &v) {
             v.Left = -50;
             v.Interval = 0;
             v.Direction = 7;
         })},
        {"integer out of range", "[Form]\nTop=2147483648\nLeft=-2147483648\n", ".",
         defaultsWith([](auto &v) { v.Left = INT_MIN; })},
        {"integer with a unit", "[Form]\nWidth=200px\n", ".", SettingsValues()},
        {"empty integer", "[Form]\nHeight=\n", ".", SettingsValues()},
        {"opacity above one is read as it is", "[Form]\nOpacity=1.5\n", ".",
         defaultsWith([](auto &v) { v.Opacity = 1.5f; })},
        {"comma decimal under a dot locale", "[Form]\nOpacity=0,25\n", ".",
         defaultsWith([](auto &v) { v.Opacity = 0.25f; })},
        {"comma decimal under a comma locale", "[Form]\nOpacity=0,25\n", ",",
         defaultsWith([](auto &v) { v.Opacity = 0.25f; })},
        {"dot decimal under a comma locale", "[Form]\nOpacity=0.25\n", ",",
         defaultsWith([](auto &v) { v.Opacity = 0.25f; })},
        {"other letter case", "[form]\ntop=5\n[DRIVE]\nLETTER=/home\n", ".",
         defaultsWith([](auto &v) {
             v.Top = 5;
             v.DriveStr = "/home";
         })},
        {"blanks around names and values",
         " [ Form ] \n  Top  =  5  \n[Back]\nGazouFile = a b.png \n", ".",
         defaultsWith([](auto &v) {
             v.Top = 5;
             v.GazouFile = "a b.png";
         })},
        {"colour in lower case", "[Font]\nColor=ff00ff00\n", ".",
         defaultsWith([](auto &v) { v.FontColor = 0xFF00FF00; })},
        {"the two keys named Shadow", "[Effect]\nShadow=0\n[Color]\nShadow=80FF0000\n", ".",
         defaultsWith([](auto &v) {
             v.Shadow = false;
             v.clShadow = "80FF0000";
         })},
        {"shadow colour stays unparsed text", "[Color]\nShadow=not a colour\n", ".",
         defaultsWith([](auto &v) { v.clShadow = "not a colour"; })},
        {"values in quotation marks, as the profile functions read them",
         "[Form]\nTop=\"100\"\n[Back]\nGazouFile=\"C:\\x\\a.png\"\n", ".",
         defaultsWith([](auto &v) {
             v.Top = 100;
             v.GazouFile = "C:\\x\\a.png";
         })},
        {"picture path capped at 2047 characters",
         "[Back]\nGazouFile=" + std::string(2100, 'p') + "\n", ".",
         defaultsWith([](auto &v) { v.GazouFile = std::string(2047, 'p'); })},
    };
    for (const Row &row : rows) {
        writeBytes(path, row.content);
        SettingsValues values;
        values.Top = -999; // every field is set by the load
        LoadSettings(IniFile(path, row.decimalSeparator), values);
        // The whole struct is compared, so a field the load set wrongly or failed to reset shows
        // up in every row.
        EXPECT_EQ(values, row.expected) << row.name;
    }
}

TEST_F(SettingsTest, LineEndsAndByteOrderMarkReadTheSame)
{
    const std::string lines[] = {"[Form]", "Top=5", "Opacity=0.75", "[Drive]", "letter=/home"};
    const SettingsValues expected = defaultsWith([](auto &v) {
        v.Top = 5;
        v.Opacity = 0.75f;
        v.DriveStr = "/home";
    });
    // All four combinations of mark and line end must load to the same values; the failure message
    // names the combination by sizes (mark 0 or 3, end 1 or 2).
    for (const std::string &mark : {std::string(), std::string("\xEF\xBB\xBF")}) {
        for (const std::string lineEnd : {"\n", "\r\n"}) {
            std::string content = mark;
            for (const std::string &line : lines)
                content += line + lineEnd;
            writeBytes(path, content);
            SettingsValues values;
            LoadSettings(IniFile(path), values);
            EXPECT_EQ(values, expected) << "mark " << mark.size() << ", end " << lineEnd.size();
        }
    }
}

// Accepts up to eight significant hexadecimal digits, with leading zeros allowed. A sign, a
// prefix, blanks or a ninth significant digit raise ConversionError.
TEST(ParseColor, AcceptsEightHexadecimalDigitsAndNothingElse)
{
    struct Row
    {
        const char *name;
        std::string text;
        std::optional<std::uint32_t> expected; // nothing: a conversion error
    };
    const std::vector<Row> rows = {
        {"opaque black", "FF000000", 0xFF000000},
        {"lower case", "ff00ff00", 0xFF00FF00},
        {"mixed case", "fFdCdCdC", 0xFFDCDCDC},
        {"largest", "FFFFFFFF", 0xFFFFFFFF},
        {"short", "80", 0x80},
        {"zero", "0", 0},
        {"nine digits with a leading zero", "0FF000000", 0xFF000000},
        {"nine significant digits", "1FF000000", std::nullopt},
        {"empty", "", std::nullopt},
        {"not hexadecimal", "GG", std::nullopt},
        {"with its own dollar", "$FF", std::nullopt},
        {"with 0x", "0xFF", std::nullopt},
        {"negative", "-1", std::nullopt},
        {"blank inside", "FF 00", std::nullopt},
    };
    for (const Row &row : rows) {
        if (row.expected) {
            EXPECT_EQ(parseColor(row.text), *row.expected) << row.name;
            continue;
        }
        try {
            parseColor(row.text);
            ADD_FAILURE() << row.name << ": no error";
        } catch (const ConversionError &error) {
            // The message always puts "$" before the text, even when the text has its own: "$FF"
            // is reported as '$$FF'.
            EXPECT_EQ(std::string(error.what()), "'$" + row.text + "' は整数ではありません")
                << row.name;
        }
    }
}

// Output is always zero-padded to eight digits, so 0 becomes "00000000".
TEST(FormatColor, WritesEightUpperCaseDigits)
{
    EXPECT_EQ(formatColor(0xFF00FF00), "FF00FF00");
    EXPECT_EQ(formatColor(0x0000ABCD), "0000ABCD");
    EXPECT_EQ(formatColor(0), "00000000");
}

TEST_F(SettingsTest, FirstSaveWritesTheTwentyKeysInSevenSections)
{
    SettingsValues values;
    LoadSettings(IniFile(path), values);
    // Loading from a missing file fills in defaults and must not create the file.
    EXPECT_FALSE(std::filesystem::exists(utf8Path(path))) << "loading created the file";
    IniFile file(path);
    SaveSettings(file, values);
    // The fixture as Linux writes it; Windows makes a new file with CR LF
    // and watches drive C.
    std::string expected;
    // The fixture is stored with LF; on a platform that makes new files in ANSI, each LF is
    // expanded to CR LF to match the new file.
    for (const char c : fixtureBytes("first-save.ini")) {
        if (c == '\n' && writesNewFilesInAnsi())
            expected += '\r';
        expected += c;
    }
    const std::string linuxDrive = "letter=/";
    // Only the first occurrence of the drive line is replaced, giving the drive that this platform
    // watches by default.
    expected.replace(expected.find(linuxDrive), linuxDrive.size(),
                     "letter=" + std::string(defaultDrive()));
    EXPECT_EQ(readBytes(path), expected);
}

// Loading values and saving the same values back must leave unknown sections, comments, spelling
// and encoding byte for byte as they were.
TEST_F(SettingsTest, LoadAndSaveKeepUnknownContentByteForByte)
{
    const std::string original = fixtureBytes("round-trip.ini");
    writeBytes(path, original);
    IniFile file(path);
    SettingsValues values;
    LoadSettings(file, values);
    EXPECT_EQ(values, defaultsWith([](auto &v) {
                  v.Top = -10;
                  v.Left = 100;
                  v.Height = 300;
                  v.Width = 250;
                  v.TopStay = true;
                  v.Opacity = 0.8f;
                  v.isShowTask = false;
                  v.WhiteChar = true;
                  v.Bold = true;
                  v.FontColor = 0x80FF00FF;
                  v.Shadow = false;
                  v.clShadow = "ff123456";
                  v.BC0 = 0xFF000080;
                  v.BC1 = 0xFF008000;
                  v.isGradient = true;
                  v.Direction = 2;
                  v.isGazou = true;
                  v.GazouFile = "/home/user/画像/空.png";
                  v.Interval = 500;
                  v.DriveStr = "/home";
              }));
    SaveSettings(file, values);
    EXPECT_EQ(readBytes(path), original);
}

TEST_F(SettingsTest, SaveCompletesAFileInItsOwnStyle)
{
    writeBytes(path, fixtureBytes("amend-before.ini"));
    IniFile file(path);
    SettingsValues values;
    LoadSettings(file, values);
    // Saving values unchanged from the load adds the keys the file lacked, in the file's own
    // style, so the result must match the fixture exactly.
    SaveSettings(file, values);
    EXPECT_EQ(readBytes(path), fixtureBytes("amend-after.ini"));
}

TEST_F(SettingsTest, SaveWritesOpacityWithTheLocaleSeparator)
{
    const std::vector<std::pair<float, std::string>> rows = {
        {0.8f, "0,800000011920929"}, {0.5f, "0,5"}, {1.0f, "1"}};
    for (const auto &[opacity, expected] : rows) {
        IniFile file(path, ",");
        SaveSettings(file, defaultsWith([&](auto &v) { v.Opacity = opacity; }));
        EXPECT_EQ(file.ReadString("Form", "Opacity", ""), expected);
        SettingsValues values;
        LoadSettings(file, values);
        // Reading the written text back must give the very same float, not merely a close one.
        EXPECT_EQ(values.Opacity, opacity);
    }
}

TEST_F(SettingsTest, LoadStopsAtAColourThatDoesNotParse)
{
    struct Row
    {
        const char *name;
        std::string content;
        std::string message;
        std::function<void(SettingsValues &)> loadedBefore;
    };
    // In each row the broken colour comes after the keys listed in loadedBefore, and before others
    // such as the drive in the third row, which keep their defaults.
    const std::vector<Row> rows = {
        {"empty text colour", "[Form]\nTop=5\n[Font]\nColor=\n[Effect]\nShadow=0\n",
         "'$' は整数ではありません", [](auto &v) { v.Top = 5; }},
        {"empty first background colour",
         "[Font]\nBold=1\n[Back]\nColor1=\nColor2=FF000000\nGradient=1\n",
         "'$' は整数ではありません", [](auto &v) { v.Bold = true; }},
        {"nine significant digits", "[Font]\nColor=1FF000000\n[Drive]\nletter=/home\n",
         "'$1FF000000' は整数ではありません", [](auto &) {}},
        {"second background colour", "[Color]\nShadow=80808080\n[Back]\nColor2=GG\nGradient=1\n",
         "'$GG' は整数ではありません", [](auto &v) { v.clShadow = "80808080"; }},
    };
    for (const Row &row : rows) {
        writeBytes(path, row.content);
        SettingsValues values;
        try {
            LoadSettings(IniFile(path), values);
            ADD_FAILURE() << row.name << ": no error";
        } catch (const ConversionError &error) {
            EXPECT_EQ(std::string(error.what()), row.message) << row.name;
        }
        EXPECT_EQ(values, defaultsWith(row.loadedBefore)) << row.name;
        // A failed load must not write to the file.
        EXPECT_EQ(readBytes(path), row.content) << row.name;
    }
}

TEST_F(SettingsTest, SaveIntoMissingDirectoryFailsWithTheFullPath)
{
    const std::string missing = directory.file("gone/Perchlet.ini");
    IniFile file(missing);
    try {
        SaveSettings(file, SettingsValues());
        FAIL() << "no error";
    } catch (const FileWriteError &error) {
        // SaveSettings passes on the FileWriteError raised by the first failed write, with the
        // full path in its message.
        EXPECT_STREQ(error.what(), (missing + " に書き込めません").c_str());
    }
}
