#include "IniFile.h"

#include "FileBytes.h"
#include "TemporaryDirectory.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace perchlet;
using namespace perchlet::testing;

namespace {

const std::string byteOrderMark = "\xEF\xBB\xBF";

class IniFileTest : public ::testing::Test
{
protected:
    TemporaryDirectory directory;
    std::string path = directory.file("Perchlet.ini");
};

} // namespace

TEST_F(IniFileTest, ReadsValuesAsTheProfileFunctionsDo)
{
    struct Row
    {
        const char *name;
        std::string content;
        const char *section;
        const char *key;
        std::string expected;
    };
    const std::string longValue(3000, 'a');
    std::string longJapanese;
    for (int i = 0; i < 3000; ++i)
        longJapanese += "画";
    const std::vector<Row> rows = {
        {"plain", "[Form]\nTop=5\n", "Form", "Top", "5"},
        {"other letter case", "[form]\ntop=5\n", "Form", "Top", "5"},
        {"blanks around names and values", "  [ Form ]  \n \t Top \t=  5 6 \t\n", "Form", "Top",
         "5 6"},
        {"present but empty", "[Form]\nTop=\n", "Form", "Top", ""},
        {"key absent", "[Form]\nLeft=5\n", "Form", "Top", "default"},
        {"section absent", "[Font]\nTop=5\n", "Form", "Top", "default"},
        {"key of another section", "[Other]\nTop=5\n[Form]\nLeft=1\n", "Form", "Top", "default"},
        {"key before any section", "Top=5\n[Form]\n", "Form", "Top", "default"},
        {"comment line", "[Form]\n;Top=5\n", "Form", "Top", "default"},
        {"first of two equal keys", "[Form]\nTop=1\nTOP=2\n", "Form", "Top", "1"},
        {"same key name in two sections", "[Effect]\nShadow=0\n[Color]\nShadow=80FF0000\n", "Color",
         "Shadow", "80FF0000"},
        {"equals sign inside the value", "[Back]\nGazouFile=a=b\n", "Back", "GazouFile", "a=b"},
        {"CR LF line ends", "[Form]\r\nTop=5\r\nLeft=6\r\n", "Form", "Left", "6"},
        {"byte-order mark", byteOrderMark + "[Form]\nTop=5\n", "Form", "Top", "5"},
        {"byte-order mark and CR LF, last line unended", byteOrderMark + "[Form]\r\nTop=5", "Form",
         "Top", "5"},
        {"long value", "[Back]\nGazouFile=" + longValue + "\n", "Back", "GazouFile",
         longValue.substr(0, 2047)},
        {"long value of multi-byte characters", "[Back]\nGazouFile=" + longJapanese + "\n", "Back",
         "GazouFile", longJapanese.substr(0, 2047 * 3)},
    };
    for (const Row &row : rows) {
        writeBytes(path, row.content);
        EXPECT_EQ(IniFile(path).ReadString(row.section, row.key, "default"), row.expected)
            << row.name;
    }
}

TEST_F(IniFileTest, ReadsTheDefaultWithoutAFile)
{
    const IniFile file(path);
    EXPECT_EQ(file.ReadString("Form", "Top", "x"), "x");
    EXPECT_EQ(file.ReadInteger("Form", "Top", 10), 10);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(IniFileTest, WritesOneValueAndKeepsEverythingElse)
{
    struct Row
    {
        const char *name;
        std::optional<std::string> before;
        const char *section;
        const char *key;
        std::string value;
        std::string after;
    };
    const std::vector<Row> rows = {
        {"new file", std::nullopt, "Form", "Top", "5", "[Form]\nTop=5\n"},
        {"empty file", "", "Form", "Top", "5", "[Form]\nTop=5\n"},
        {"replaces the value only", "; note\n[Form]\nTop=1\nLeft=2\n", "Form", "Top", "5",
         "; note\n[Form]\nTop=5\nLeft=2\n"},
        {"keeps the spelling of the name, drops the blanks", "[form]\n  TOP = 1  \n", "Form", "Top",
         "5", "[form]\nTOP=5\n"},
        {"empty value", "[Back]\nGazouFile=a.png\n", "Back", "GazouFile", "",
         "[Back]\nGazouFile=\n"},
        {"new key after the section's last key", "[Form]\nTop=1\n; below\n\n[Font]\nBold=0\n",
         "Form", "Left", "5", "[Form]\nTop=1\nLeft=5\n; below\n\n[Font]\nBold=0\n"},
        {"new key in a section without keys", "[Form]\n[Font]\n", "Form", "Top", "5",
         "[Form]\nTop=5\n[Font]\n"},
        {"new key in the first of two equal sections", "[Form]\nTop=1\n[Font]\n[Form]\nLeft=2\n",
         "Form", "Width", "5", "[Form]\nTop=1\nWidth=5\n[Font]\n[Form]\nLeft=2\n"},
        {"key in the second of two equal sections", "[Form]\nTop=1\n[Form]\nLeft=2\n", "Form",
         "Left", "5", "[Form]\nTop=1\n[Form]\nLeft=5\n"},
        {"only the first of two equal keys", "[Form]\nTop=1\nTop=2\n", "Form", "Top", "5",
         "[Form]\nTop=5\nTop=2\n"},
        {"key of another section untouched", "Top=1\n[Other]\nTop=2\n", "Form", "Top", "5",
         "Top=1\n[Other]\nTop=2\n[Form]\nTop=5\n"},
        {"new section after a last line without end", "[Font]\nBold=0", "Form", "Top", "5",
         "[Font]\nBold=0\n[Form]\nTop=5\n"},
        {"new key after a last line without end", "[Form]\nTop=1", "Form", "Left", "5",
         "[Form]\nTop=1\nLeft=5\n"},
        {"CR LF style kept", "[Form]\r\nTop=1\r\n", "Form", "Left", "5",
         "[Form]\r\nTop=1\r\nLeft=5\r\n"},
        {"CR LF style for a new section", "[Form]\r\nTop=1\r\n", "Font", "Bold", "1",
         "[Form]\r\nTop=1\r\n[Font]\r\nBold=1\r\n"},
        {"byte-order mark kept", byteOrderMark + "[Form]\nTop=1\n", "Form", "Top", "5",
         byteOrderMark + "[Form]\nTop=5\n"},
        {"other bytes kept as they are", "\xFF\xFE junk\n[Form]\nTop=1\n", "Form", "Top", "5",
         "\xFF\xFE junk\n[Form]\nTop=5\n"},
        {"line break ends the value", "[Back]\n", "Back", "GazouFile", "a.png\n[Form]\nTop=0",
         "[Back]\nGazouFile=a.png\n"},
    };
    for (const Row &row : rows) {
        std::filesystem::remove(path);
        if (row.before)
            writeBytes(path, *row.before);
        IniFile(path).WriteString(row.section, row.key, row.value);
        EXPECT_EQ(readBytes(path), row.after) << row.name;
    }
}

TEST_F(IniFileTest, WritesNumbersInTheirForms)
{
    IniFile file(path, ",");
    file.WriteInteger("Form", "Top", -50);
    file.WriteBool("Form", "TopLevel", true);
    file.WriteBool("Form", "TaskBar", false);
    file.WriteFloat("Form", "Opacity", 0.25);
    EXPECT_EQ(readBytes(path), "[Form]\nTop=-50\nTopLevel=1\nTaskBar=0\nOpacity=0,25\n");
    EXPECT_EQ(file.ReadInteger("Form", "Top", 0), -50);
    EXPECT_DOUBLE_EQ(file.ReadFloat("Form", "Opacity", 0), 0.25);
}

TEST_F(IniFileTest, FailedWriteIntoMissingDirectoryNamesTheFullPath)
{
    const std::string missing = directory.file("missing/Perchlet.ini");
    IniFile file(missing);
    try {
        file.WriteString("Form", "Top", "5");
        FAIL() << "no error";
    } catch (const FileWriteError &error) {
        EXPECT_STREQ(error.what(), (missing + " に書き込めません").c_str());
    }
    EXPECT_FALSE(std::filesystem::exists(directory.file("missing")));
}

TEST_F(IniFileTest, RelativePathIsReportedAbsolute)
{
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(directory.path());
    IniFile file("missing/Perchlet.ini");
    std::filesystem::current_path(previous);
    try {
        file.WriteString("Form", "Top", "5");
        FAIL() << "no error";
    } catch (const FileWriteError &error) {
        EXPECT_EQ(error.path(), directory.file("missing/Perchlet.ini"));
        EXPECT_STREQ(error.what(),
                     (directory.file("missing/Perchlet.ini") + " に書き込めません").c_str());
    }
}

TEST_F(IniFileTest, FailedWriteIntoUnwritableDirectoryLeavesTheFileUntouched)
{
    const std::string before = "; mine\n[Form]\nTop=1\n";
    writeBytes(path, before);
    ::chmod(path.c_str(), 0666);
    ::chmod(directory.path().c_str(), 0555);
    const auto complaint = runAsUnprivileged([this]() -> std::string {
        IniFile file(path);
        if (file.ReadString("Form", "Top", "") != "1")
            return "the file could not be read";
        try {
            file.WriteString("Form", "Top", "5");
        } catch (const FileWriteError &error) {
            return error.what() == path + " に書き込めません" ? "" : error.what();
        }
        return "no error";
    });
    ::chmod(directory.path().c_str(), 0700);
    EXPECT_EQ(complaint, "");
    EXPECT_EQ(readBytes(path), before);
}

TEST_F(IniFileTest, UnreadableFileReadsDefaultsAndIsNeverReplaced)
{
    // The directory and the file may be written, but the file not read: a
    // rewrite would replace it with a file that lost its content.
    const std::string before = "; mine\n[Form]\nTop=1\n";
    writeBytes(path, before);
    ::chmod(directory.path().c_str(), 0777);
    ::chmod(path.c_str(), 0200);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    const auto complaint = runAsUnprivileged([this]() -> std::string {
        IniFile file(path);
        if (file.ReadInteger("Form", "Top", 10) != 10)
            return "the unreadable file gave a value";
        try {
            file.WriteString("Form", "Left", "5");
        } catch (const FileWriteError &error) {
            return error.what() == path + " に書き込めません" ? "" : error.what();
        }
        return "no error";
    });
    ::chmod(directory.path().c_str(), 0700);
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(complaint, "");
    EXPECT_EQ(readBytes(path), before);
}

TEST_F(IniFileTest, DirectoryAtThePathReadsDefaultsAndFailsToWrite)
{
    std::filesystem::create_directory(path);
    IniFile file(path);
    EXPECT_EQ(file.ReadString("Form", "Top", "x"), "x");
    EXPECT_THROW(file.WriteString("Form", "Top", "5"), FileWriteError);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}
