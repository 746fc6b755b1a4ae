#include "TextCodec.h"

#include <cstdint>
#include <optional>

namespace perchlet {

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

// The length of the sequence a lead byte begins and the allowed range of the
// second byte, which rules out overlong forms, surrogates and code points past
// U+10FFFF; a length of 0 for a byte that begins no sequence.
struct LeadByte
{
    std::size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
};

LeadByte leadByte(unsigned char lead)
{
    if (lead < 0x80)
        return {1};
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2};
    if (lead == 0xE0)
        return {3, 0xA0, 0xBF};
    if (lead == 0xED)
        return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF)
        return {3};
    if (lead == 0xF0)
        return {4, 0x90, 0xBF};
    if (lead == 0xF4)
        return {4, 0x80, 0x8F};
    if (lead >= 0xF1 && lead <= 0xF3)
        return {4};
    return {};
}

// Decodes one character at the front of bytes and removes what it used. An
// ill-formed stretch gives nothing and uses its longest part that could begin
// a character (at least one byte), so each such part stands for one U+FFFD,
// as Unicode recommends.
std::optional<char32_t> takeCodePoint(std::string_view &bytes)
{
    const auto lead = static_cast<unsigned char>(bytes.front());
    const LeadByte form = leadByte(lead);
    if (form.length == 0) {
        bytes.remove_prefix(1);
        return std::nullopt;
    }
    char32_t codePoint = form.length == 1 ? lead : lead & (0xFF >> (form.length + 1));
    std::size_t used = 1;
    for (; used < form.length; ++used) {
        if (used == bytes.size())
            break;
        const auto byte = static_cast<unsigned char>(bytes[used]);
        const unsigned char low = used == 1 ? form.secondLow : 0x80;
        const unsigned char high = used == 1 ? form.secondHigh : 0xBF;
        if (byte < low || byte > high)
            break;
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    bytes.remove_prefix(used);
    if (used < form.length)
        return std::nullopt;
    return codePoint;
}

char32_t takeCodePointOrReplacement(std::string_view &bytes)
{
    return takeCodePoint(bytes).value_or(ReplacementCharacter);
}

void appendUtf8(std::string &text, char32_t codePoint)
{
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

void appendUtf16Unit(std::string &bytes, char32_t unit, ByteOrder order)
{
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    if (order == ByteOrder::LittleEndian) {
        bytes.push_back(low);
        bytes.push_back(high);
    } else {
        bytes.push_back(high);
        bytes.push_back(low);
    }
}

bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        // ASCII runs are the common case and need no decoding.
        if (static_cast<unsigned char>(bytes.front()) < 0x80) {
            bytes.remove_prefix(1);
            continue;
        }
        if (!takeCodePoint(bytes))
            return false;
    }
    return true;
}

std::string sanitizeUtf8(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() + 8);
    while (!bytes.empty())
        appendUtf8(text, takeCodePointOrReplacement(bytes));
    return text;
}

std::string utf16ToUtf8(std::string_view bytes, ByteOrder order)
{
    const auto unitAt = [&](std::size_t index) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[index]);
        const auto second = static_cast<unsigned char>(bytes[index + 1]);
        return order == ByteOrder::LittleEndian ? char32_t(first | (second << 8))
                                                : char32_t((first << 8) | second);
    };
    std::string text;
    text.reserve(bytes.size() * 3 / 2 + 3);
    std::size_t index = 0;
    for (; index + 1 < bytes.size(); index += 2) {
        const char32_t unit = unitAt(index);
        if (isHighSurrogate(unit) && index + 3 < bytes.size() &&
            isLowSurrogate(unitAt(index + 2))) {
            appendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(index + 2) - 0xDC00));
            index += 2;
        } else {
            // A surrogate without its partner stands for no character.
            appendUtf8(text,
                       isHighSurrogate(unit) || isLowSurrogate(unit) ? ReplacementCharacter : unit);
        }
    }
    // A byte without its partner is a cut-off character.
    if (index < bytes.size())
        appendUtf8(text, ReplacementCharacter);
    return text;
}

std::string utf8ToUtf16(std::string_view text, ByteOrder order)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    while (!text.empty()) {
        const char32_t codePoint = takeCodePointOrReplacement(text);
        if (codePoint < 0x10000) {
            appendUtf16Unit(bytes, codePoint, order);
        } else {
            appendUtf16Unit(bytes, 0xD800 + ((codePoint - 0x10000) >> 10), order);
            appendUtf16Unit(bytes, 0xDC00 + ((codePoint - 0x10000) & 0x3FF), order);
        }
    }
    return bytes;
}

} // namespace perchlet
