/*
 * Tests reading and writing day-list files. readListFile and decodeList turn bytes into a DayList
 * of lines plus the encoding found, told by a leading mark or, without one, from the bytes alone.
 * writeListFile and encodeList write the mark and then every line ended by CRLF, in the list's
 * remembered encoding. When Shift_JIS cannot hold the lines unchanged, the write moves the list to
 * UTF-8 with a mark, but only after the write succeeds. Expected bytes come from iconv and files
 * live in a temporary directory, so the checks do not lean on the code under test.
 */
#include "ListFile.h"

#include "AtomicFile.h"
#include "FileBytes.h"
#include "Iconv.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace perchlet {
namespace {

using namespace perchlet::testing;

using Lines = std::vector<std::string>;

// Expected at the front of the output wherever a test requires UTF-8 with a mark.
const std::string Utf8Mark = "\xEF\xBB\xBF";
// What every undecodable byte sequence is expected to read back as.
const std::string Replacement = "\xEF\xBF\xBD"; // U+FFFD

// Japanese text with the characters whose Shift_JIS mapping differs between
// code page 932 and plain JIS (～ and －), an empty inner line and a header.
const Lines JapaneseLines = {
    "国民の祝日・休日月日,国民の祝日・休日名称",
    "2021/1/1,元日",
    "",
    "2021/2/11,建国記念の日",
    "2021/11/23,勤労感謝の日～－",
};

// Cycles through breaks by index, and with finalBreak false the last line gets none. For example,
// {"a","b","c"} with {"\r","\n"} and no final break gives "a\rb\nc". breaks must not be empty,
// since its size is the divisor.
std::string joinWith(const Lines &lines, const std::vector<std::string> &breaks, bool finalBreak)
{
    std::string text;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        text += lines[index];
        if (index + 1 < lines.size() || finalBreak)
            text += breaks[index % breaks.size()];
    }
    return text;
}

// Every encoding is read with every line-end style, with and without a final break: 5 × 4 × 2 = 40
// cases. Each must read back as JapaneseLines and write the same bytes.
TEST(ListFile, ReadsEveryEncodingAndLineEndAndWritesItBackWithCrLf)
{
    struct Encoding
    {
        const char *name;
        std::string mark;
        const char *iconvName;
        TextEncoding encoding;
    };
    // Marked encodings carry their mark into the file. The two unmarked rows expect the encoding
    // to be told from the bytes alone.
    const std::vector<Encoding> encodings = {
        {"Utf8WithMark", Utf8Mark, "UTF-8", TextEncoding::Utf8WithBom},
        {"Utf16LittleEndian", "\xFF\xFE", "UTF-16LE", TextEncoding::Utf16LE},
        {"Utf16BigEndian", "\xFE\xFF", "UTF-16BE", TextEncoding::Utf16BE},
        {"ShiftJisWithoutMark", "", "CP932", TextEncoding::ShiftJis},
        {"Utf8WithoutMark", "", "UTF-8", TextEncoding::Utf8WithoutBom},
    };
    struct LineEnds
    {
        const char *name;
        std::vector<std::string> breaks; // after line 0, 1, ... in turn
    };
    // In the mixed row a CR never stands right before an LF break, which would
    // make the two one break.
    const std::vector<LineEnds> lineEnds = {
        {"CrLf", {"\r\n"}},
        {"Lf", {"\n"}},
        {"Cr", {"\r"}},
        {"Mixed", {"\r", "\n", "\r\n", "\n", "\r"}},
    };

    TemporaryDirectory directory;
    for (const Encoding &encoding : encodings) {
        // Computed once per encoding. Whatever breaks were read, writing is expected to end every
        // line, the last included, with CRLF.
        const std::string expectedBytes =
            encoding.mark +
            iconvFromUtf8(joinWith(JapaneseLines, {"\r\n"}, true), encoding.iconvName);
        for (const LineEnds &ends : lineEnds) {
            for (const bool finalBreak : {true, false}) {
                SCOPED_TRACE(std::string(encoding.name) + " " + ends.name +
                             (finalBreak ? " with final break" : " without final break"));
                const std::string source = directory.file("source.csv");
                writeBytes(source, encoding.mark + iconvFromUtf8(joinWith(JapaneseLines,
                                                                          ends.breaks, finalBreak),
                                                                 encoding.iconvName));

                std::optional<DayList> list = readListFile(source);
                ASSERT_TRUE(list.has_value());
                // The empty inner line survives and a final break adds no empty line, so every
                // variant yields the same five lines.
                EXPECT_EQ(list->lines, JapaneseLines);
                EXPECT_EQ(list->encoding, encoding.encoding);

                const std::string target = directory.file("target.csv");
                writeListFile(target, *list);
                EXPECT_EQ(readBytes(target), expectedBytes);
                // Writing leaves the encoding as read, since every line fits in it.
                EXPECT_EQ(list->encoding, encoding.encoding);
            }
        }
    }
}

// A CR directly followed by LF is one break, but LF then CR is two. A final break adds no line, so
// "\r\n" alone is one empty line and empty text is none.
TEST(ListFile, SplitsAtEveryKindOfLineBreak)
{
    struct Row
    {
        const char *name;
        std::string text;
        Lines lines;
    };
    const std::vector<Row> rows = {
        {"Empty", "", {}},
        {"OnlyABreak", "\r\n", {""}},
        {"CrBeforeCrLf", "a\r\r\nb", {"a", "", "b"}},
        {"LfBeforeCr", "a\n\rb", {"a", "", "b"}},
        {"TwoLf", "\n\n", {"", ""}},
        {"NoFinalBreak", "a\r\nb", {"a", "b"}},
        {"TrailingEmptyLine", "a\r\n\r\n", {"a", ""}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(splitLines(row.text), row.lines);
    }
}

// decodeList never fails: bytes that do not decode come back as Replacement, and the encoding is
// still reported. A Shift_JIS lead byte before CR does not take the CR with it, so the break still
// splits the lines.
TEST(ListFile, ReadsDamagedBytesWithoutFailing)
{
    struct Row
    {
        const char *name;
        std::string bytes;
        Lines lines;
        TextEncoding encoding;
    };
    const std::vector<Row> rows = {
        {"OddLengthUtf16LittleEndian",
         std::string("\xFF\xFE\x41\x00\x42", 5),
         {"A" + Replacement},
         TextEncoding::Utf16LE},
        {"OddLengthUtf16BigEndian",
         std::string("\xFE\xFF\0A\0", 5),
         {"A" + Replacement},
         TextEncoding::Utf16BE},
        {"SingleByteAfterUtf16Mark",
         std::string("\xFF\xFE\x41", 3),
         {Replacement},
         TextEncoding::Utf16LE},
        {"LoneHighSurrogate",
         std::string("\xFF\xFE\x3D\xD8\x41\x00\x0A\x00", 8),
         {Replacement + "A"},
         TextEncoding::Utf16LE},
        {"LoneLowSurrogate",
         std::string("\xFE\xFF\xDE\x00\x00\x41", 6),
         {Replacement + "A"},
         TextEncoding::Utf16BE},
        {"ShiftJisLeadByteBeforeLineBreak",
         "2021/1/1,A\x81\r\nB",
         {"2021/1/1,A" + Replacement, "B"},
         TextEncoding::ShiftJis},
        {"ShiftJisLeadByteAtEnd", "A\x81", {"A" + Replacement}, TextEncoding::ShiftJis},
        {"ShiftJisUnassignedSingleByte",
         "A\xA0\x42",
         {"A" + Replacement + "B"},
         TextEncoding::ShiftJis},
        {"ShiftJisUnassignedPair", "A\x85\x40", {"A" + Replacement}, TextEncoding::ShiftJis},
        {"Utf8MarkWithIllFormedBytes",
         Utf8Mark + "A\xFF\x42\xED\xA0\x80",
         {"A" + Replacement + "B" + Replacement + Replacement + Replacement},
         TextEncoding::Utf8WithBom},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const DayList list = decodeList(row.bytes);
        EXPECT_EQ(list.lines, row.lines);
        EXPECT_EQ(list.encoding, row.encoding);
    }
}

// A list remembered as Shift_JIS is written in it only when every line survives unchanged.
// Otherwise it is written as UTF-8 with a mark, and the list's encoding is updated to match.
TEST(ListFile, KeepsShiftJisOnlyWhileItHoldsTheLinesUnchanged)
{
    struct Row
    {
        const char *name;
        Lines lines;
        TextEncoding written;
    };
    const std::string holiday = "2021/2/11,建国記念の日";
    const std::vector<Row> rows = {
        {"CharactersOfCodePage932", {"2021/3/3,ひな祭り～－①", holiday}, TextEncoding::ShiftJis},
        {"Emoji", {"2021/3/3,ひな祭り🎎", holiday}, TextEncoding::Utf8WithBom},
        {"WaveDashOutsideCodePage932", {"2021/3/3,春〜夏", holiday}, TextEncoding::Utf8WithBom},
        {"ReplacedUndecodableByte",
         {"2021/3/3,A" + Replacement, holiday},
         TextEncoding::Utf8WithBom},
        // These Shift_JIS bytes are also well-formed UTF-8 and would be read
        // back as other characters.
        {"ShiftJisBytesThatLookLikeUtf8", {"2021/1/1,爐。"}, TextEncoding::Utf8WithBom},
    };
    TemporaryDirectory directory;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = directory.file("events.csv");
        // Each row starts from Shift_JIS. writeListFile may change list.encoding, which is checked
        // next.
        DayList list{row.lines, TextEncoding::ShiftJis};

        writeListFile(path, list);
        EXPECT_EQ(list.encoding, row.written);
        const std::string bytes = readBytes(path);
        // A Shift_JIS write must equal the CP932 bytes with CRLF line ends. For the fallback only
        // the leading mark is checked here, because the reread below checks the lines.
        if (row.written == TextEncoding::ShiftJis)
            EXPECT_EQ(bytes, iconvFromUtf8(joinWith(row.lines, {"\r\n"}, true), "CP932"));
        else
            EXPECT_EQ(bytes.substr(0, 3), Utf8Mark);

        const std::optional<DayList> reread = readListFile(path);
        ASSERT_TRUE(reread.has_value());
        EXPECT_EQ(reread->lines, row.lines);
        EXPECT_EQ(reread->encoding, row.written);
    }
}

// A list never read (no encoding) gets UTF-8 with a mark. An empty list writes only its mark,
// which for Shift_JIS is nothing. Every line, empty ones too, ends in CRLF.
TEST(ListFile, EncodesMarkThenEveryLineEndedByCrLf)
{
    struct Row
    {
        const char *name;
        DayList list;
        std::string bytes;
        TextEncoding encoding;
    };
    const std::vector<Row> rows = {
        {"NeverReadListGetsUtf8WithMark",
         {{"2021/1/1,元日"}, std::nullopt},
         Utf8Mark + "2021/1/1,元日\r\n",
         TextEncoding::Utf8WithBom},
        {"EmptyNeverReadList", {{}, std::nullopt}, Utf8Mark, TextEncoding::Utf8WithBom},
        {"EmptyShiftJisList", {{}, TextEncoding::ShiftJis}, "", TextEncoding::ShiftJis},
        {"EmptyUtf16BigEndianList", {{}, TextEncoding::Utf16BE}, "\xFE\xFF", TextEncoding::Utf16BE},
        {"EmptyLinesKept",
         {{"a", "", ""}, TextEncoding::Utf8WithoutBom},
         "a\r\n\r\n\r\n",
         TextEncoding::Utf8WithoutBom},
        // Without a mark a leading U+FEFF would be taken for one and dropped.
        {"LeadingByteOrderMarkCharacter",
         {{"\xEF\xBB\xBF"
           "a"},
          TextEncoding::Utf8WithoutBom},
         Utf8Mark + Utf8Mark + "a\r\n",
         TextEncoding::Utf8WithBom},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const EncodedList encoded = encodeList(row.list);
        EXPECT_EQ(encoded.bytes, row.bytes);
        EXPECT_EQ(encoded.encoding, row.encoding);
    }
}

// A missing file and a folder give no list. An empty file gives a list with no lines but with an
// encoding. A file that cannot be opened throws a runtime_error whose message holds the path.
TEST(ListFile, TellsMissingFileFromEmptyOneAndReportsUnreadableOne)
{
    TemporaryDirectory directory;
    EXPECT_FALSE(readListFile(directory.file("missing.csv")).has_value());

    writeBytes(directory.file("empty.csv"), "");
    const std::optional<DayList> empty = readListFile(directory.file("empty.csv"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->lines.empty());
    EXPECT_TRUE(empty->encoding.has_value());

    // A folder in the file's place holds no list, like a missing file.
    const std::string folder = directory.file("folder.csv");
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(readListFile(folder).has_value());

    // A name that exists but cannot be opened (a link to itself) is an error.
    const std::string unreadable = directory.file("unreadable.csv");
    // The link points at its own name, so opening it can never reach a file.
    std::filesystem::create_symlink("unreadable.csv", unreadable);
    try {
        readListFile(unreadable);
        ADD_FAILURE() << "no error for an unreadable file";
    } catch (const std::runtime_error &error) {
        EXPECT_NE(std::string(error.what()).find(unreadable), std::string::npos) << error.what();
    }
}

// After a failed write the list keeps its encoding. An unset one stays unset, and a Shift_JIS list
// that would fall back to UTF-8 keeps Shift_JIS.
TEST(ListFile, FailedWriteLeavesRememberedEncoding)
{
    TemporaryDirectory directory;
    DayList list{{"2021/1/1,元日"}, std::nullopt};
    EXPECT_THROW(writeListFile(directory.file("no-such-directory/events.csv"), list),
                 FileWriteError);
    EXPECT_FALSE(list.encoding.has_value());

    // A list that falls back to UTF-8 remembers Shift_JIS until the write succeeds.
    const std::string blocked = directory.file("blocked.csv");
    // A folder holding a file sits at the target path, so the write is expected to fail.
    std::filesystem::create_directory(blocked);
    writeBytes(directory.file("blocked.csv/keep"), "x");
    DayList shiftJis{{"2021/3/3,🎎"}, TextEncoding::ShiftJis};
    EXPECT_THROW(writeListFile(blocked, shiftJis), FileWriteError);
    EXPECT_EQ(shiftJis.encoding, TextEncoding::ShiftJis);
}

// Reads the fixture from the PERCHLET_SPECIALDAYS_FIXTURES directory: 14 lines detected as
// Shift_JIS, with the header first.
TEST(ListFile, ReadsCabinetOfficeShiftJisFile)
{
    const std::optional<DayList> list =
        readListFile(PERCHLET_SPECIALDAYS_FIXTURES "/syukujitsu-sjis.csv");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->encoding, TextEncoding::ShiftJis);
    ASSERT_EQ(list->lines.size(), 14u);
    EXPECT_EQ(list->lines.front(), "国民の祝日・休日月日,国民の祝日・休日名称");
    EXPECT_EQ(list->lines[3], "2021/2/11,建国記念の日");
    EXPECT_EQ(list->lines.back(), "2021/8/9,休日");
}

} // namespace
} // namespace perchlet
