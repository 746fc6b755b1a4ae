/*
 * Table-driven checks of the settings value text conversions: parseIntegerText, parseDecimalText
 * with a given locale separator, and formatDecimalText. A round trip shows that formatted floats
 * read back unchanged. Each row carries a name that is streamed into its EXPECT, so a failing row
 * is reported by name while the other rows still run.
 */
#include "ValueText.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

using namespace perchlet;

TEST(ParseIntegerText, AcceptsDecimalAndHexadecimalWithin32Bits)
{
    struct Row
    {
        const char *name;
        std::string text;
        std::optional<int> expected;
    };
    // The range is signed 32 bits for hexadecimal too. $80000000 is 2147483648, one past INT_MAX,
    // so it is rejected rather than read as a negative bit pattern. Leading zeros alone never make
    // a number too long; only its value does.
    const std::vector<Row> rows = {
        {"decimal", "240", 240},
        {"negative", "-50", -50},
        {"plus sign", "+7", 7},
        {"dollar hexadecimal", "$20", 32},
        {"0x hexadecimal", "0x20", 32},
        {"0X hexadecimal", "0X1f", 31},
        {"negative hexadecimal", "-$10", -16},
        {"leading zeros", "0000000000000000000012", 12},
        {"largest", "2147483647", INT_MAX},
        {"smallest", "-2147483648", INT_MIN},
        {"one past largest", "2147483648", std::nullopt},
        {"one past smallest", "-2147483649", std::nullopt},
        {"hexadecimal beyond signed range", "$80000000", std::nullopt},
        {"very long number", "99999999999999999999999999999", std::nullopt},
        {"word", "true", std::nullopt},
        {"empty", "", std::nullopt},
        {"sign only", "-", std::nullopt},
        {"prefix only", "0x", std::nullopt},
        {"trailing text", "12px", std::nullopt},
        {"decimal point", "1.5", std::nullopt},
        {"hexadecimal letters without prefix", "ff", std::nullopt},
        {"inner blank", "1 2", std::nullopt},
    };
    // EXPECT rather than ASSERT, so every row is checked even after one fails.
    for (const Row &row : rows)
        EXPECT_EQ(parseIntegerText(row.text), row.expected) << row.name;
}

// The locale's separator, and "." or "," under any locale, so that a file
// written under another locale keeps its values; never a thousands separator.
TEST(ParseDecimalText, ReadsTheLocalesSeparatorAndBothCommonOnes)
{
    struct Row
    {
        const char *name;
        std::string text;
        std::string separator;
        std::optional<double> expected;
    };
    // Text with more than one separator is rejected. That is why 1.000,5 fails under a comma
    // locale: the dot and the comma both count as separators. The single-precision row is written
    // with a comma but read with a dot as the locale separator, as happens when a file moves
    // between locales.
    const std::vector<Row> rows = {
        {"dot", "0.5", ".", 0.5},
        {"integer", "1", ".", 1.0},
        {"above one", "1.5", ".", 1.5},
        {"negative", "-0.25", ".", -0.25},
        {"no integer digits", ".5", ".", 0.5},
        {"no fraction digits", "2.", ".", 2.0},
        {"exponent", "2.5E-1", ".", 0.25},
        {"lower-case exponent with plus", "1e+2", ".", 100.0},
        {"comma under dot locale", "0,5", ".", 0.5},
        {"comma under comma locale", "0,5", ",", 0.5},
        {"dot under comma locale", "0.5", ",", 0.5},
        {"single precision written under a comma locale", "0,899999976158142", ".",
         0.899999976158142},
        {"dot under an Arabic locale", "0.5", "\xD9\xAB", 0.5},
        {"two separators", "0.5,5", ".", std::nullopt},
        {"thousands separator of a comma locale", "1.000,5", ",", std::nullopt},
        {"multi-byte separator",
         "0\xD9\xAB"
         "5",
         "\xD9\xAB", 0.5},
        {"thousands separator", "1,000.5", ".", std::nullopt},
        {"empty", "", ".", std::nullopt},
        {"separator only", ".", ".", std::nullopt},
        {"exponent without digits", "1E", ".", std::nullopt},
        {"word", "half", ".", std::nullopt},
        {"infinity text", "INF", ".", std::nullopt},
        {"too large for a double", "1E400", ".", std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(parseDecimalText(row.text, row.separator), row.expected) << row.name;
}

TEST(FormatDecimalText, RoundsTo15SignificantDigitsAndDropsTrailingZeros)
{
    struct Row
    {
        const char *name;
        double value;
        std::string separator;
        std::string expected;
    };
    // The rows place the switch to exponent form between 0.0001 and 0.00001, and between fifteen
    // and sixteen integer digits. For example, 1234567890123456 rounds to 1.23456789012346 and
    // takes E15. The exponent carries no plus sign and no leading zeros, and the separator stands
    // in for the point in both forms.
    const std::vector<Row> rows = {
        {"half", 0.5, ".", "0.5"},
        {"one", 1.0, ".", "1"},
        {"zero", 0.0, ".", "0"},
        {"single precision 0.8", static_cast<double>(0.8f), ".", "0.800000011920929"},
        {"double 0.8", 0.8, ".", "0.8"},
        {"comma locale", 0.25, ",", "0,25"},
        {"negative", -2.5, ".", "-2.5"},
        {"integer with zeros", 1200.0, ".", "1200"},
        {"rounds up across the point", 9.9999999999999999, ".", "10"},
        {"fifteen integer digits", 123456789012345.0, ".", "123456789012345"},
        {"sixteen integer digits", 1234567890123456.0, ".", "1.23456789012346E15"},
        {"small but fixed", 0.0001, ".", "0.0001"},
        {"small in exponent form", 0.00001, ".", "1E-5"},
        {"exponent form with separator", 2.5e-7, ",", "2,5E-7"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(formatDecimalText(row.value, row.separator), row.expected) << row.name;
}

TEST(FormatDecimalText, ReadsBackEverySinglePrecisionValue)
{
    // Fifteen digits are more than a float needs, so an opacity survives
    // being written and read under any separator.
    for (const float value : {0.8f, 0.1f, 1.0f / 3.0f, 0.99999994f, 1e-9f, 3.4e38f, -17.125f}) {
        // Each value is formatted and read under a comma, then narrowed back to float, so only the
        // float's own precision has to survive. 3.4e38f and 1e-9f probe the ends of its range.
        const double read = parseDecimalText(formatDecimalText(value, ","), ",").value();
        EXPECT_EQ(static_cast<float>(read), value) << value;
    }
}
