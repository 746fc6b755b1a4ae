/*
 * Checks IniFile against files compared byte for byte in a temporary directory: how values are
 * found and unquoted, what a write changes and keeps, which encoding and line ends a file keeps or
 * gets, and how failed writes are reported. Table tests reuse one path and rewrite it for each
 * row, removing it first when a row starts without a file. Expected bytes depend on the platform:
 * writesNewFilesInAnsi and the ANSI code page decide line ends and which encoding rows are added.
 * The POSIX-only tests change permission bits and run the IniFile calls through runAsUnprivileged,
 * then check that a refused write left the file's bytes unchanged.
 */
#include "IniFile.h"

#include "AnsiCodePage.h"
#include "FileBytes.h"
#include "TemporaryDirectory.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#ifndef _WIN32
#include "Unprivileged.h"

#include <sys/stat.h>
#endif

using namespace perchlet;
using namespace perchlet::testing;

namespace {

// The UTF-8 byte-order mark, put in front of file content by the rows that test mark handling.
const std::string byteOrderMark = "\xEF\xBB\xBF";

// Text as a UTF-16 file holds it, mark first.
std::string utf16LE(const std::string &text)
{
    // The little-endian mark is joined as raw bytes in front of the text that utf8ToUtf16
    // converted, so the result is the exact content of a file.
    return "\xFF\xFE" + utf8ToUtf16(text, ByteOrder::LittleEndian);
}

std::string utf16BE(const std::string &text)
{
    // The big-endian counterpart: a different mark and a different byte order, from the same UTF-8
    // text.
    return "\xFE\xFF" + utf8ToUtf16(text, ByteOrder::BigEndian);
}

// A picture path with Japanese folder and file names, in UTF-8 and as code
// page 932 (Shift_JIS) writes it.
const std::string JapanesePicture = "C:\\画像\\壁紙テスト.png";
// These bytes are compared against file content as they stand; rows use them only when ansiIsCp932
// holds.
const std::string JapanesePictureCp932 =
    "C:\\\x89\xE6\x91\x9C\\\x95\xC7\x8E\x86\x83\x65\x83\x58\x83\x67.png";

// Whether the system's ANSI code page is 932, as on a Japanese Windows.
bool ansiIsCp932()
{
    // Converts two characters and compares the result with the bytes that open the folder name in
    // JapanesePictureCp932. The answer therefore comes from utf8ToAnsi itself, with no code page
    // number involved.
    return utf8ToAnsi("画像") == "\x89\xE6\x91\x9C";
}

class IniFileTest : public ::testing::Test
{
protected:
    TemporaryDirectory directory;
    // This member is declared after directory, so directory already exists when its file path is
    // built. The file itself is not created, so every test starts without one.
    std::string path = directory.file("Perchlet.ini");
};

} // namespace

// Rows cover case-blind names, blanks trimmed around names and values, and the first match
// winning. They also cover one enclosing pair of matching quotes being removed, a cap of 2047
// characters, and encodings detected by their mark.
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
    // Each of these characters takes three UTF-8 bytes, so the cap of 2047 characters is 6141
    // bytes: the limit counts characters, not bytes.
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
        {"double quotes enclose the value", "[Back]\nGazouFile=\"C:\\x\\a.png\"\n", "Back",
         "GazouFile", "C:\\x\\a.png"},
        {"single quotes enclose the value", "[Form]\nTop='100'\n", "Form", "Top", "100"},
        {"quotes inside blanks", "[Form]\nTop = \"100\" \n", "Form", "Top", "100"},
        {"blanks inside quotes stay", "[Form]\nTop=\" 1 \"\n", "Form", "Top", " 1 "},
        {"only one pair of quotes", "[Form]\nTop=\"\"5\"\"\n", "Form", "Top", "\"5\""},
        {"empty quotes", "[Form]\nTop=\"\"\n", "Form", "Top", ""},
        {"a lone quote", "[Form]\nTop=\"\n", "Form", "Top", "\""},
        {"an unclosed quote", "[Form]\nTop=\"5\n", "Form", "Top", "\"5"},
        {"quotes of two kinds", "[Form]\nTop=\"5'\n", "Form", "Top", "\"5'"},
        {"quotes inside the value", "[Back]\nGazouFile=a \"b\" c\n", "Back", "GazouFile",
         "a \"b\" c"},
        {"UTF-16 LE with CR LF",
         utf16LE("[Form]\r\nTop=300\r\n[Back]\r\nGazouFile=" + JapanesePicture + "\r\n"), "Back",
         "GazouFile", JapanesePicture},
        {"UTF-16 BE", utf16BE("[Form]\nTop=300\n"), "Form", "Top", "300"},
        {"UTF-8 with mark, Japanese value",
         byteOrderMark + "[Back]\r\nGazouFile=" + JapanesePicture + "\r\n", "Back", "GazouFile",
         JapanesePicture},
    };
    for (const Row &row : rows) {
        writeBytes(path, row.content);
        // A new IniFile for each row, so nothing read from the previous row's content can carry
        // over.
        EXPECT_EQ(IniFile(path).ReadString(row.section, row.key, "default"), row.expected)
            << row.name;
    }
}

TEST_F(IniFileTest, ReadsTheDefaultWithoutAFile)
{
    const IniFile file(path);
    EXPECT_EQ(file.ReadString("Form", "Top", "x"), "x");
    EXPECT_EQ(file.ReadInteger("Form", "Top", 10), 10);
    // Reading, even of every kind of value, must not create the file.
    EXPECT_FALSE(std::filesystem::exists(utf8Path(path)));
}

// Only the line of the key changes. A new key goes straight after the section's last key line,
// ahead of comments and blank lines; a missing section goes at the end. A value is cut at its
// first line break.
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
        {"line break ends the value", "[Back]\n", "Back", "GazouFile", "a.png\n[Form]\nTop=0",
         "[Back]\nGazouFile=a.png\n"},
    };
    for (const Row &row : rows) {
        // Rows with no before content must start without a file; otherwise the previous row's file
        // would still be there.
        std::filesystem::remove(utf8Path(path));
        if (row.before)
            writeBytes(path, *row.before);
        IniFile(path).WriteString(row.section, row.key, row.value);
        // The line ends a new file gets are the system's.
        std::string after;
        for (const char c : row.after) {
            // An empty file counts as new, so on a platform whose new files are ANSI,
            // "[Form]\nTop=5\n" is expected as "[Form]\r\nTop=5\r\n".
            if (c == '\n' && (!row.before || row.before->empty()) && writesNewFilesInAnsi())
                after += '\r';
            after += c;
        }
        EXPECT_EQ(readBytes(path), after) << row.name;
    }
}

// A file keeps the encoding it has, as the profile functions keep it: UTF-16
// with its mark stays UTF-16, UTF-8 stays UTF-8. On Windows a file without
// mark is in the ANSI code page and a new file is made in it with CR LF; a
// value the code page cannot hold turns the file into UTF-16 LE, which the
// profile functions read as well, rather than into "?".
TEST_F(IniFileTest, WritesTheFileInItsOwnEncoding)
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
    // A path holding one four-byte UTF-8 sequence, used where a row needs a value that a non-UTF-8
    // ANSI code page cannot hold.
    const std::string emoji = "C:\\\xF0\x9F\x98\x80.png";
    std::vector<Row> rows = {
        {"UTF-16 LE, a value replaced", utf16LE("[Form]\r\nTop=300\r\nLeft=500\r\n"), "Form", "Top",
         "5", utf16LE("[Form]\r\nTop=5\r\nLeft=500\r\n")},
        {"UTF-16 LE, a Japanese value in a new section", utf16LE("[Form]\r\nTop=1\r\n"), "Back",
         "GazouFile", JapanesePicture,
         utf16LE("[Form]\r\nTop=1\r\n[Back]\r\nGazouFile=" + JapanesePicture + "\r\n")},
        {"UTF-16 LE, comments and unknown sections kept",
         utf16LE("; 設定\r\n[Other]\r\nX=画\r\n[Form]\r\nTop=1"), "Form", "Left", "2",
         utf16LE("; 設定\r\n[Other]\r\nX=画\r\n[Form]\r\nTop=1\r\nLeft=2\r\n")},
        {"UTF-16 BE with LF", utf16BE("[Form]\nTop=1\n"), "Form", "Top", "7",
         utf16BE("[Form]\nTop=7\n")},
        {"UTF-8 with mark", byteOrderMark + "[Form]\r\nTop=1\r\n", "Back", "GazouFile",
         JapanesePicture,
         byteOrderMark + "[Form]\r\nTop=1\r\n[Back]\r\nGazouFile=" + JapanesePicture + "\r\n"},
        {"UTF-8 without mark, as older versions wrote it", "[Back]\nGazouFile=/home/画像/a.png\n",
         "Back", "GazouFile", JapanesePicture, "[Back]\nGazouFile=" + JapanesePicture + "\n"},
    };
    if (writesNewFilesInAnsi()) {
        rows.push_back({"new file", std::nullopt, "Form", "Top", "5", "[Form]\r\nTop=5\r\n"});
        // Where the ANSI code page is UTF-8, the Japanese value is written as plain UTF-8 bytes
        // and the file gets no mark.
        if (ansiCodePageIsUtf8()) {
            rows.push_back({"a Japanese value where the ANSI code page is UTF-8",
                            "[Form]\r\nTop=1\r\n", "Back", "GazouFile", JapanesePicture,
                            "[Form]\r\nTop=1\r\n[Back]\r\nGazouFile=" + JapanesePicture + "\r\n"});
        } else {
            // Here the whole file, including its existing lines, must come back as UTF-16 LE with
            // its mark.
            rows.push_back({"a value no ANSI code page but UTF-8 holds", "[Form]\r\nTop=1\r\n",
                            "Back", "GazouFile", emoji,
                            utf16LE("[Form]\r\nTop=1\r\n[Back]\r\nGazouFile=" + emoji + "\r\n")});
        }
        if (ansiIsCp932()) {
            rows.push_back(
                {"a Japanese value into an ASCII file", "[Form]\r\nTop=1\r\n", "Back", "GazouFile",
                 JapanesePicture,
                 "[Form]\r\nTop=1\r\n[Back]\r\nGazouFile=" + JapanesePictureCp932 + "\r\n"});
            // Existing bytes in code page 932 must survive unchanged while another key in the file
            // is rewritten.
            rows.push_back(
                {"code page 932 kept beside a changed value",
                 "[Back]\r\nGazouFile=" + JapanesePictureCp932 + "\r\n[Form]\r\nTop=1\r\n", "Form",
                 "Top", "2",
                 "[Back]\r\nGazouFile=" + JapanesePictureCp932 + "\r\n[Form]\r\nTop=2\r\n"});
        } else if (!ansiCodePageIsUtf8()) {
            rows.push_back(
                {"a Japanese value the code page lacks", "[Form]\r\nTop=1\r\n", "Back", "GazouFile",
                 JapanesePicture,
                 utf16LE("[Form]\r\nTop=1\r\n[Back]\r\nGazouFile=" + JapanesePicture + "\r\n")});
        }
    } else {
        rows.push_back({"new file", std::nullopt, "Form", "Top", "5", "[Form]\nTop=5\n"});
        // Bytes that are not valid UTF-8 on a line that is not a key are kept exactly as they
        // were.
        rows.push_back({"other bytes kept as they are", "\x80\xFE junk\n[Form]\nTop=1\n", "Form",
                        "Top", "5", "\x80\xFE junk\n[Form]\nTop=5\n"});
    }
    for (const Row &row : rows) {
        std::filesystem::remove(utf8Path(path));
        if (row.before)
            writeBytes(path, *row.before);
        IniFile file(path);
        file.WriteString(row.section, row.key, row.value);
        EXPECT_EQ(readBytes(path), row.after) << row.name;
        // Reading back through the same object shows that whichever encoding was chosen decodes to
        // the UTF-8 value that was given.
        EXPECT_EQ(file.ReadString(row.section, row.key, "absent"), row.value) << row.name;
    }
}

#ifdef _WIN32
// A file of code page 932, as a Japanese Windows writes it, reads as the
// same text.
TEST_F(IniFileTest, ReadsTheAnsiCodePageOnWindows)
{
    if (!ansiIsCp932())
        GTEST_SKIP() << "the ANSI code page is not 932";
    // A file with no mark and bytes in code page 932, the form in which the system writes it.
    writeBytes(path, "[Form]\r\nTop=300\r\n[Back]\r\nGazouFile=" + JapanesePictureCp932 + "\r\n");
    const IniFile file(path);
    EXPECT_EQ(file.ReadString("Back", "GazouFile", ""), JapanesePicture);
    EXPECT_EQ(file.ReadInteger("Form", "Top", 0), 300);
}
#endif

TEST_F(IniFileTest, WritesNumbersInTheirForms)
{
    // The second argument is the decimal separator that WriteFloat uses, so 0.25 is written as
    // "0,25". Flags are written as 1 and 0.
    IniFile file(path, ",");
    file.WriteInteger("Form", "Top", -50);
    file.WriteBool("Form", "TopLevel", true);
    file.WriteBool("Form", "TaskBar", false);
    file.WriteFloat("Form", "Opacity", 0.25);
    // The file is new, so it gets the system's line ends.
    const std::string lineEnd = writesNewFilesInAnsi() ? "\r\n" : "\n";
    EXPECT_EQ(readBytes(path), "[Form]" + lineEnd + "Top=-50" + lineEnd + "TopLevel=1" + lineEnd +
                                   "TaskBar=0" + lineEnd + "Opacity=0,25" + lineEnd);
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
        // The message is the full path followed by fixed text, so a user can see which file
        // failed.
        EXPECT_STREQ(error.what(), (missing + " に書き込めません").c_str());
    }
    // A failed write must not create the missing parent directory.
    EXPECT_FALSE(std::filesystem::exists(utf8Path(directory.file("missing"))));
}

TEST_F(IniFileTest, RelativePathIsReportedAbsolute)
{
    const auto previous = std::filesystem::current_path();
    // The working directory is changed only around the constructor and is restored before the
    // write. The absolute path in the error therefore has to be resolved when the object is built.
    std::filesystem::current_path(utf8Path(directory.path()));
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

// A folder named in Japanese, with a blank, whatever the ANSI code page: the
// file is read, written and reported by its real name.
TEST_F(IniFileTest, FolderWithJapaneseNameAndBlank)
{
    const std::string folder = directory.file("マイ ツール");
    std::filesystem::create_directory(utf8Path(folder));
    const std::string inFolder = folder + TemporaryDirectory::Separator + "Perchlet.ini";
    writeBytes(inFolder, "[Form]\nTop=300\n");
    IniFile file(inFolder);
    // path() gives back the name exactly as passed, with no conversion to the ANSI code page.
    EXPECT_EQ(file.path(), inFolder);
    EXPECT_EQ(file.ReadInteger("Form", "Top", 10), 300);
    file.WriteInteger("Form", "Left", 500);
    // A fresh object reads what the first one wrote, so the file was written under its real name.
    EXPECT_EQ(IniFile(inFolder).ReadInteger("Form", "Left", 230), 500);

    const std::string missing = folder + TemporaryDirectory::Separator + "無い" +
                                TemporaryDirectory::Separator + "Perchlet.ini";
    try {
        IniFile(missing).WriteString("Form", "Top", "5");
        FAIL() << "no error";
    } catch (const FileWriteError &error) {
        EXPECT_EQ(std::string(error.what()), missing + " に書き込めません");
    }
}

#ifndef _WIN32
// POSIX permissions and user ids; on Windows the real perchlet.exe is run
// from a folder its user cannot write (tests/windows).
TEST_F(IniFileTest, FailedWriteIntoUnwritableDirectoryLeavesTheFileUntouched)
{
    const std::string before = "; mine\n[Form]\nTop=1\n";
    // The file stays writable while the directory is made read-only. A refused write must still
    // leave the original bytes in place.
    writeBytes(path, before);
    ::chmod(path.c_str(), 0666);
    ::chmod(directory.path().c_str(), 0555);
    // The lambda reports back as text: empty when the read works and the write fails with the
    // expected message, otherwise what went wrong.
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

// The file is made write-only; the directory is left open to writing.
TEST_F(IniFileTest, UnreadableFileReadsDefaultsAndIsNeverReplaced)
{
    // The directory and the file may be written, but the file not read: a
    // rewrite would replace it with a file that lost its content.
    const std::string before = "; mine\n[Form]\nTop=1\n";
    writeBytes(path, before);
    ::chmod(directory.path().c_str(), 0777);
    ::chmod(path.c_str(), 0200);
    // Under root the file's owner is changed before the unprivileged run, and the test stops if
    // chown fails.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    const auto complaint = runAsUnprivileged([this]() -> std::string {
        IniFile file(path);
        // The file cannot be read, so the default of 10 must come back rather than a stored value.
        if (file.ReadInteger("Form", "Top", 10) != 10)
            return "the unreadable file gave a value";
        try {
            // Writing a key into content that could not be read must throw rather than write a
            // file holding only the new key.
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

#endif

TEST_F(IniFileTest, DirectoryAtThePathReadsDefaultsAndFailsToWrite)
{
    std::filesystem::create_directory(utf8Path(path));
    IniFile file(path);
    EXPECT_EQ(file.ReadString("Form", "Top", "x"), "x");
    EXPECT_THROW(file.WriteString("Form", "Top", "5"), FileWriteError);
    // The failed write must leave the directory in place, not replaced by a file.
    EXPECT_TRUE(std::filesystem::is_directory(utf8Path(path)));
}
