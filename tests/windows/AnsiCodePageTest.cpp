// The ANSI code page conversions against the system's own code page. Wine
// takes it from the Unix locale (LANG): 1252 for C or English, 932 for
// ja_JP; the table below covers the code pages the tests meet.

#include "WindowsApi.h"
#include "WindowsServices.h"

#include <gtest/gtest.h>

#include <map>

namespace perchlet {
namespace {

struct CodePageText
{
    std::string utf8;
    std::string ansi;
};

// Text that the code page represents, with its bytes in that code page.
const std::map<UINT, CodePageText> RepresentableTexts = {
    {1252, {"Caf\xc3\xa9 \xe2\x82\xac 5", "Caf\xe9 \x80 5"}},
    {932, {"\xe4\xbb\xa4\xe5\x92\x8c 3\xe5\xb9\xb4", "\x97\xdf\x98\x61 3\x94\x4e"}},
    {65001, {"\xe4\xbb\xa4\xe5\x92\x8c", "\xe4\xbb\xa4\xe5\x92\x8c"}},
};

TEST(AnsiCodePage, RoundTripOfRepresentableText)
{
    const UINT codePage = ::GetACP();
    std::printf("[ info     ] ANSI code page %u\n", codePage);
    const auto text = RepresentableTexts.find(codePage);
    if (text == RepresentableTexts.end())
        GTEST_SKIP() << "no sample text for code page " << codePage;
    EXPECT_EQ(utf8ToAnsi(text->second.utf8), text->second.ansi);
    EXPECT_EQ(ansiToUtf8(text->second.ansi), text->second.utf8);
}

TEST(AnsiCodePage, AsciiAndEmptyTextPassUnchanged)
{
    EXPECT_EQ(utf8ToAnsi("2021/9/14,abc"), "2021/9/14,abc");
    EXPECT_EQ(ansiToUtf8("2021/9/14,abc"), "2021/9/14,abc");
    EXPECT_EQ(utf8ToAnsi(""), "");
    EXPECT_EQ(ansiToUtf8(""), "");
}

TEST(AnsiCodePage, UnrepresentableTextGivesNothing)
{
    if (::GetACP() == CP_UTF8)
        GTEST_SKIP() << "the UTF-8 code page represents every character";
    struct Case
    {
        const char *name;
        std::string utf8;
    };
    const Case cases[] = {
        // A character no ANSI code page holds.
        {"emoji", "ok \xf0\x9f\x98\x80"},
        // Best fit would write "a": neither 1252 nor 932 holds ā.
        {"letter with macron", "\xc4\x81"},
        // Hangul: not in 1252, not in 932.
        {"hangul", "\xed\x95\x9c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToAnsi(c.utf8), std::nullopt);
    }
}

TEST(AnsiCodePage, InvalidUtf8GivesNothing)
{
    EXPECT_EQ(utf8ToAnsi("abc\xff"), std::nullopt);
    EXPECT_EQ(utf8ToAnsi("\xe4\xbb"), std::nullopt);
}

} // namespace
} // namespace perchlet
