// The settings file read by the program and by the system's own profile
// functions (GetPrivateProfileStringW) from the same bytes: files as Windows
// writes them (code page 932, UTF-16 LE with its mark), quoted values, CR LF,
// comments, unknown sections. Each file is then changed by the program and
// read again by the profile functions, which must still see every value.

#include "IniFile.h"

#include "FileBytes.h"
#include "TemporaryDirectory.h"
#include "TextCodec.h"
#include "WideText.h"
#include "WindowsApi.h"

#include <gtest/gtest.h>

#include <vector>

namespace perchlet {
namespace {

using testing::TemporaryDirectory;

struct Lookup
{
    const char *section;
    const char *key;
};

struct FileCase
{
    const char *name;
    std::string bytes;
    std::vector<Lookup> lookups;
};

std::string utf16LE(const std::string &text)
{
    return "\xFF\xFE" + utf8ToUtf16(text, ByteOrder::LittleEndian);
}

// The value as the profile functions give it; "<absent>" for the default.
std::string systemValue(const std::string &path, const Lookup &lookup)
{
    // The system keeps the last files it read; it is told to forget them.
    ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, toWide(path).c_str());
    wchar_t buffer[4096] = {};
    ::GetPrivateProfileStringW(toWide(lookup.section).c_str(), toWide(lookup.key).c_str(),
                               L"<absent>", buffer, std::size(buffer), toWide(path).c_str());
    return fromWide(buffer);
}

const std::vector<Lookup> FormLookups = {{"Form", "Top"}, {"Form", "Left"}, {"Back", "GazouFile"}};

std::vector<FileCase> fileCases()
{
    const std::string picture = "C:\\画像\\壁紙テスト.png";
    // The same text as code page 932 writes it.
    const std::string pictureCp932 =
        "C:\\\x89\xE6\x91\x9C\\\x95\xC7\x8E\x86\x83\x65\x83\x58\x83\x67.png";
    return {
        {"code page 932, CR LF",
         "[Form]\r\nTop=300\r\nLeft=500\r\n[Back]\r\nGazouFile=" + pictureCp932 + "\r\n",
         FormLookups},
        {"UTF-16 LE with its mark, CR LF",
         utf16LE("[Form]\r\nTop=300\r\nLeft=500\r\n[Back]\r\nGazouFile=" + picture + "\r\n"),
         FormLookups},
        {"UTF-16 LE with LF", utf16LE("[Form]\nTop=7\n"), FormLookups},
        {"quoted values",
         "[Form]\r\nTop=\"100\"\r\nLeft='200'\r\n[Back]\r\nGazouFile=\"C:\\x\\a.png\"\r\n"
         "[Odd]\r\nA=\"\r\nB=\"x\r\nC=\"x'\r\nD=\"\"\r\nE= \"y\" \r\nF=a\"b\"c\r\nG=\"\"z\"\"\r\n",
         {{"Form", "Top"},
          {"Form", "Left"},
          {"Back", "GazouFile"},
          {"Odd", "A"},
          {"Odd", "B"},
          {"Odd", "C"},
          {"Odd", "D"},
          {"Odd", "E"},
          {"Odd", "F"},
          {"Odd", "G"}}},
        {"LF only, blanks and letter case",
         "  [ form ]  \n  TOP  =  5 6  \nleft=\n[BACK]\nGazouFile = a b.png \n", FormLookups},
        // A section named twice is not compared: the profile functions read
        // only its first part, the program finds a key in either part.
        {"comments, unknown sections, repeated keys",
         "; Perchlet\r\n[Extra]\r\nTop=1\r\n[Form]\r\n;Top=2\r\nTop=3\r\nTop=4\r\nNote=kept\r\n"
         "[Other]\r\nLeft=9\r\n",
         {{"Form", "Top"},
          {"Form", "Left"},
          {"Form", "Note"},
          {"Extra", "Top"},
          {"Other", "Left"}}},
        {"semicolons inside values and names",
         "[Form]\r\nTop=;5\r\nLeft=5;6\r\n[Back]\r\nGazouFile=;\r\n", FormLookups},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF[Form]\r\nTop=8\r\n[Back]\r\nGazouFile=" + picture + "\r\n", FormLookups},
        {"a key before any section", "Top=1\r\n[Form]\r\nLeft=2\r\n", FormLookups},
        {"an equals sign inside the value", "[Back]\r\nGazouFile=a=b\r\n", FormLookups},
        {"no line end after the last line", "[Form]\r\nTop=12", FormLookups},
    };
}

TEST(ProfileFunctions, ReadTheSameValuesAsTheProgram)
{
    TemporaryDirectory directory;
    int index = 0;
    for (const FileCase &file : fileCases()) {
        // A name of its own per file, so that no cached copy stands in.
        const std::string path = directory.file("read-" + std::to_string(index++) + ".ini");
        testing::writeBytes(path, file.bytes);
        const IniFile settings(path);
        for (const Lookup &lookup : file.lookups)
            EXPECT_EQ(settings.ReadString(lookup.section, lookup.key, "<absent>"),
                      systemValue(path, lookup))
                << file.name << ": [" << lookup.section << "] " << lookup.key;
    }
}

// After the program has written a value, the profile functions read the file
// as before: the new value, and every other value unchanged.
TEST(ProfileFunctions, ReadAFileTheProgramChanged)
{
    TemporaryDirectory directory;
    int index = 0;
    for (const FileCase &file : fileCases()) {
        const std::string path = directory.file("write-" + std::to_string(index++) + ".ini");
        testing::writeBytes(path, file.bytes);
        std::vector<std::string> before;
        for (const Lookup &lookup : file.lookups)
            before.push_back(systemValue(path, lookup));

        IniFile(path).WriteString("Timer", "Interval", "2000");
        EXPECT_EQ(systemValue(path, {"Timer", "Interval"}), "2000") << file.name;
        for (std::size_t i = 0; i < file.lookups.size(); ++i)
            EXPECT_EQ(systemValue(path, file.lookups[i]), before[i])
                << file.name << ": [" << file.lookups[i].section << "] " << file.lookups[i].key;
    }
}

// A new file made by the program is one the profile functions read, with a
// Japanese picture path where the code page holds it.
TEST(ProfileFunctions, ReadANewFileOfTheProgram)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("new.ini");
    IniFile settings(path);
    settings.WriteString("Form", "Top", "300");
    settings.WriteString("Back", "GazouFile", "C:\\画像\\壁紙テスト.png");
    EXPECT_EQ(systemValue(path, {"Form", "Top"}), "300");
    EXPECT_EQ(systemValue(path, {"Back", "GazouFile"}), "C:\\画像\\壁紙テスト.png");
}

} // namespace
} // namespace perchlet
