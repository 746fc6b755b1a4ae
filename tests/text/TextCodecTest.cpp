/*
 * Checks the text codec against tables of byte strings. One table holds UTF-8 input with the text
 * it should sanitise to. Each row also checks the validity test and a round trip through UTF-16 in
 * both byte orders. A second table holds little-endian UTF-16 and derives the big-endian input by
 * swapping byte pairs. Two direct encodings pin the exact surrogate-pair bytes for each order.
 * SCOPED_TRACE puts the row name on any failure inside the loop.
 */
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace perchlet {
namespace {

const std::string Replacement = "\xEF\xBF\xBD"; // U+FFFD

// Each ill-formed stretch becomes one U+FFFD per maximal part that could have
// begun a character, as Unicode recommends; well-formed text passes unchanged.
TEST(TextCodec, ReplacesEachIllFormedUtf8StretchAsUnicodeRecommends)
{
    struct Row
    {
        const char *name;
        std::string bytes;
        std::string text;
    };
    // Rows whose text equals their bytes are the well-formed ones. The row names mark which
    // stretches are cut off, overlong, surrogates or out of range, and each expected text shows
    // how many replacements a stretch yields.
    const std::vector<Row> rows = {
        {"WellFormed", "A\xE3\x81\x82\xF0\x9F\x8E\x8E", "A\xE3\x81\x82\xF0\x9F\x8E\x8E"},
        {"CutOffThreeByteBeforeAscii",
         "\xE3\x81"
         "A",
         Replacement + "A"},
        {"CutOffFourByteAtEnd", "A\xF0\x9F\x8E", "A" + Replacement},
        {"CutOffBeforeNewLead", "\xE3\x81\xE3\x81\x82", Replacement + "\xE3\x81\x82"},
        {"OverlongSlash", "\xC0\xAF", Replacement + Replacement},
        {"OverlongThreeByte", "\xE0\x80\xAF", Replacement + Replacement + Replacement},
        {"Surrogate", "\xED\xA0\x80", Replacement + Replacement + Replacement},
        {"BeyondU10FFFF", "\xF4\x90\x80\x80",
         Replacement + Replacement + Replacement + Replacement},
        {"LoneTrailBytes", "\x80\xBF", Replacement + Replacement},
        {"ByteNeverInUtf8",
         "\xFE"
         "A\xFF",
         Replacement + "A" + Replacement},
        {"HighestCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sanitizeUtf8(row.bytes), row.text);
        // Input counts as valid exactly when sanitising leaves it unchanged, so every sanitiser
        // row also checks isValidUtf8 without a second table.
        EXPECT_EQ(isValidUtf8(row.bytes), row.bytes == row.text);
        // UTF-16 carries the same replacements and gives the text back.
        for (const ByteOrder order : {ByteOrder::LittleEndian, ByteOrder::BigEndian})
            EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(row.bytes, order), order), row.text);
    }
}

TEST(TextCodec, Utf16PairsAndSurrogatesInBothByteOrders)
{
    struct Row
    {
        const char *name;
        std::string littleEndian;
        std::string text;
    };
    // An unpaired high surrogate, whether at the end or followed by another high one, yields a
    // single replacement. A lone low surrogate does the same, and a trailing odd byte becomes one
    // replacement after the complete units.
    const std::vector<Row> rows = {
        {"Ascii", std::string("A\0", 2), "A"},
        {"Kana", "\x42\x30", "\xE3\x81\x82"},
        {"SurrogatePair", "\x3C\xD8\x8E\xDF", "\xF0\x9F\x8E\x8E"},
        {"HighSurrogateAtEnd", std::string("A\0\x3C\xD8", 4), "A" + Replacement},
        {"TwoHighSurrogates", "\x3C\xD8\x3C\xD8\x8E\xDF", Replacement + "\xF0\x9F\x8E\x8E"},
        {"LowSurrogateFirst",
         std::string("\x8E\xDF"
                     "A\0",
                     4),
         Replacement + "A"},
        {"OddByte", std::string("A\0B", 3), "A" + Replacement},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::string bigEndian = row.littleEndian;
        // Swapping each byte pair turns the little-endian rows into big-endian ones, and the index
        // + 1 bound leaves a trailing odd byte alone: for "A\0B" (size 3) only bytes 0 and 1 swap,
        // giving "\0AB".
        for (std::size_t index = 0; index + 1 < bigEndian.size(); index += 2)
            std::swap(bigEndian[index], bigEndian[index + 1]);
        EXPECT_EQ(utf16ToUtf8(row.littleEndian, ByteOrder::LittleEndian), row.text);
        EXPECT_EQ(utf16ToUtf8(bigEndian, ByteOrder::BigEndian), row.text);
    }
    // A character outside the 16-bit range comes out as two units. The big-endian expectation is
    // the same units with each byte pair swapped.
    EXPECT_EQ(utf8ToUtf16("A\xF0\x9F\x8E\x8E", ByteOrder::LittleEndian),
              std::string("A\0\x3C\xD8\x8E\xDF", 6));
    EXPECT_EQ(utf8ToUtf16("A\xF0\x9F\x8E\x8E", ByteOrder::BigEndian),
              std::string("\0A\xD8\x3C\xDF\x8E", 6));
}

} // namespace
} // namespace perchlet
