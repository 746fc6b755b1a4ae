// Lists on Windows: a file without byte-order mark is in the ANSI code page,
// even when its bytes are also well-formed UTF-8, and a new list is written in
// the ANSI code page without a mark, as Windows programs read it; where the
// ANSI code page is UTF-8 itself, with UTF-8's mark.

#include "ListFile.h"

#include "WindowsApi.h"
#include "WindowsServices.h"

#include <gtest/gtest.h>

#include <map>

namespace perchlet {
namespace {

// A line in the code page, as UTF-8 and as the code page's bytes.
struct Sample
{
    std::string utf8;
    std::string ansi;
};
const std::map<UINT, Sample> NonAsciiLines = {
    {1252, {"2021/9/14,Caf\xc3\xa9", "2021/9/14,Caf\xe9"}},
    {932, {"2021/9/14,\xe4\xbb\xa4\xe5\x92\x8c", "2021/9/14,\x97\xdf\x98\x61"}},
};

TEST(ListEncoding, UnmarkedBytesAreReadInTheAnsiCodePageEvenWhenTheyAreUtf8)
{
    if (::GetACP() == CP_UTF8)
        GTEST_SKIP() << "the ANSI code page is UTF-8";
    // "日" in UTF-8: in code page 1252 three characters, in 932 two.
    const std::string bytes = "2021/1/1,\xe6\x97\xa5";
    const DayList list = decodeList(bytes);
    EXPECT_EQ(list.encoding, TextEncoding::Ansi);
    ASSERT_EQ(list.lines.size(), 1u);
    EXPECT_EQ(list.lines[0], ansiToUtf8(bytes));
    EXPECT_NE(list.lines[0], bytes);
}

TEST(ListEncoding, NewListIsWrittenInTheAnsiCodePageWithoutMark)
{
    if (::GetACP() == CP_UTF8)
        GTEST_SKIP() << "the ANSI code page is UTF-8";
    std::vector<std::string> lines = {"2021/1/1,abc"};
    std::string expected = "2021/1/1,abc\r\n";
    const auto sample = NonAsciiLines.find(::GetACP());
    if (sample != NonAsciiLines.end()) {
        lines.push_back(sample->second.utf8);
        expected += sample->second.ansi + "\r\n";
    }
    const EncodedList encoded = encodeList(DayList{lines, std::nullopt});
    EXPECT_EQ(encoded.encoding, TextEncoding::Ansi);
    EXPECT_EQ(encoded.bytes, expected);
    // And it reads back as the same lines.
    EXPECT_EQ(decodeList(encoded.bytes).lines, lines);
}

TEST(ListEncoding, NewListTheCodePageCannotHoldIsWrittenAsUtf8WithMark)
{
    if (::GetACP() == CP_UTF8)
        GTEST_SKIP() << "the ANSI code page is UTF-8";
    // An emoji is in no ANSI code page.
    const std::vector<std::string> lines = {"2021/1/1,ok \xf0\x9f\x98\x80"};
    const EncodedList encoded = encodeList(DayList{lines, std::nullopt});
    EXPECT_EQ(encoded.encoding, TextEncoding::Utf8WithBom);
    EXPECT_EQ(encoded.bytes, "\xef\xbb\xbf"
                             "2021/1/1,ok \xf0\x9f\x98\x80\r\n");
}

TEST(ListEncoding, NewListUnderTheUtf8CodePageCarriesUtf8sMark)
{
    if (::GetACP() != CP_UTF8)
        GTEST_SKIP() << "the ANSI code page is " << ::GetACP() << ", not UTF-8";
    const std::vector<std::string> lines = {"2021/1/1,\xe5\x85\x83\xe6\x97\xa5", "x"};
    const EncodedList encoded = encodeList(DayList{lines, std::nullopt});
    EXPECT_EQ(encoded.encoding, TextEncoding::Ansi);
    EXPECT_EQ(encoded.bytes, "\xef\xbb\xbf"
                             "2021/1/1,\xe5\x85\x83\xe6\x97\xa5\r\nx\r\n");
    EXPECT_EQ(decodeList(encoded.bytes).lines, lines);
    // An empty list is the mark alone.
    EXPECT_EQ(encodeList(DayList{{}, TextEncoding::Ansi}).bytes, "\xef\xbb\xbf");
}

} // namespace
} // namespace perchlet
