/*
 * Converts text between UTF-8, UTF-16 and Shift_JIS byte forms with ICU. UTF-8 and UTF-16 pass
 * through ICU's string functions with U+FFFD as the substitute, while Shift_JIS uses a windows-31j
 * converter that each call opens and closes. Every decoder returns UTF-8 built by toUtf8, so its
 * output is well-formed. A conversion failure throws std::runtime_error, except in utf8ToShiftJis,
 * which returns nothing when a character cannot be mapped.
 */
#include "TextCodec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <climits>
#include <memory>
#include <stdexcept>

namespace perchlet {

namespace {

constexpr UChar32 ReplacementCharacter = 0xFFFD;

// ICU measures strings in int32_t; a list file never comes near that.
int32_t icuLength(std::size_t size)
{
    // Sizes above this throw instead of being cast, since a wrapped or negative int32_t would give
    // ICU a wrong length.
    if (size > static_cast<std::size_t>(INT32_MAX / 4))
        throw std::length_error("text too long to convert");
    return static_cast<int32_t>(size);
}

std::u16string toUtf16(std::string_view text)
{
    // Each UTF-16 unit comes from at least one byte, so the byte count suffices.
    std::u16string units(text.size(), u'\0');
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = 0;
    // ICU writes at most the given capacity and reports in length the units it produced. For
    // example, the three bytes E3 81 82 give one unit, so a buffer of 3 is trimmed to 1.
    u_strFromUTF8WithSub(units.data(), icuLength(units.size()), &length, text.data(),
                         icuLength(text.size()), ReplacementCharacter, nullptr, &error);
    if (U_FAILURE(error))
        throw std::runtime_error(std::string("UTF-8 conversion failed: ") + u_errorName(error));
    // Drops the unused zero tail of the buffer.
    units.resize(static_cast<std::size_t>(length));
    return units;
}

std::string toUtf8(std::u16string_view units)
{
    // At most three bytes per unit: a surrogate pair gives four bytes for two.
    std::string text(units.size() * 3, '\0');
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8WithSub(text.data(), icuLength(text.size()), &length, units.data(),
                       icuLength(units.size()), ReplacementCharacter, nullptr, &error);
    if (U_FAILURE(error))
        throw std::runtime_error(std::string("UTF-16 conversion failed: ") + u_errorName(error));
    // For example, U+3042 gives three bytes in a three-byte buffer, and a surrogate pair gives
    // four in six.
    text.resize(static_cast<std::size_t>(length));
    return text;
}

struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openShiftJis()
{
    UErrorCode error = U_ZERO_ERROR;
    // The Converter closes it when it goes out of scope, on the throw below as well.
    Converter converter(ucnv_open("windows-31j", &error));
    if (U_FAILURE(error) || !converter)
        throw std::runtime_error(std::string("no Shift_JIS converter: ") + u_errorName(error));
    return converter;
}

// Bytes that are not Shift_JIS become U+FFFD, single bytes too (ICU's own
// substitution would give the control character U+001A for those).
void substituteReplacementCharacter(const void *, UConverterToUnicodeArgs *arguments, const char *,
                                    int32_t, UConverterCallbackReason reason, UErrorCode *error)
{
    // Other reasons (reset, close, clone) write nothing.
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return;
    const UChar replacement = static_cast<UChar>(ReplacementCharacter);
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(arguments, &replacement, 1, 0, error);
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    std::size_t index = 0;
    while (index < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[index]);
        if (lead < 0x80) {
            ++index;
            continue;
        }
        std::size_t trailCount = 0;
        // The allowed range of the second byte rules out overlong forms,
        // surrogates and code points past U+10FFFF.
        unsigned char secondLow = 0x80;
        unsigned char secondHigh = 0xBF;
        // C0 and C1 could begin only overlong two-byte forms, so they fall to the rejection below.
        if (lead >= 0xC2 && lead <= 0xDF) {
            trailCount = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trailCount = 2;
            // E0 needs A0 or above (below is overlong). ED needs 9F or below (above is a
            // surrogate, D800 to DFFF).
            if (lead == 0xE0)
                secondLow = 0xA0;
            else if (lead == 0xED)
                secondHigh = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trailCount = 3;
            // F0 needs 90 or above (below is overlong). F4 needs 8F or below (above is past
            // U+10FFFF).
            if (lead == 0xF0)
                secondLow = 0x90;
            else if (lead == 0xF4)
                secondHigh = 0x8F;
        } else {
            // Covers lone trail bytes 80 to BF, C0, C1 and F5 to FF.
            return false;
        }
        // The remaining bytes, lead included, must exceed trailCount. For example, lead E3 with
        // only one byte after it gives 2 <= 2, so the input is rejected as cut off.
        if (bytes.size() - index <= trailCount)
            return false;
        for (std::size_t trail = 1; trail <= trailCount; ++trail) {
            const auto byte = static_cast<unsigned char>(bytes[index + trail]);
            const unsigned char low = trail == 1 ? secondLow : 0x80;
            const unsigned char high = trail == 1 ? secondHigh : 0xBF;
            if (byte < low || byte > high)
                return false;
        }
        index += trailCount + 1;
    }
    return true;
}

std::string sanitizeUtf8(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return std::string(bytes);
    // Going through UTF-16 turns each ill-formed sequence into U+FFFD.
    return toUtf8(toUtf16(bytes));
}

std::string utf16ToUtf8(std::string_view bytes, ByteOrder order)
{
    std::u16string units;
    units.reserve(bytes.size() / 2 + 1);
    // Takes only whole pairs. For 5 bytes, pairs start at 0 and 2, and the byte at 4 is left over.
    // In LittleEndian order, 41 00 gives 0x0041.
    for (std::size_t index = 0; index + 1 < bytes.size(); index += 2) {
        const auto first = static_cast<unsigned char>(bytes[index]);
        const auto second = static_cast<unsigned char>(bytes[index + 1]);
        units.push_back(order == ByteOrder::LittleEndian
                            ? static_cast<char16_t>(first | (second << 8))
                            : static_cast<char16_t>((first << 8) | second));
    }
    // A byte without its partner is a cut-off character.
    if (bytes.size() % 2 != 0)
        units.push_back(static_cast<char16_t>(ReplacementCharacter));
    return toUtf8(units);
}

std::string utf8ToUtf16(std::string_view text, ByteOrder order)
{
    // Ill-formed input becomes U+FFFD here, and a character past U+FFFF becomes a surrogate pair
    // whose two units are each written as two bytes.
    const std::u16string units = toUtf16(text);
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) {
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
    return bytes;
}

std::string shiftJisToUtf8(std::string_view bytes)
{
    const Converter converter = openShiftJis();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), substituteReplacementCharacter, nullptr, nullptr, nullptr,
                        &error);
    // Measured first, then converted.
    const int32_t length =
        ucnv_toUChars(converter.get(), nullptr, 0, bytes.data(), icuLength(bytes.size()), &error);
    if (error == U_BUFFER_OVERFLOW_ERROR || error == U_STRING_NOT_TERMINATED_WARNING)
        error = U_ZERO_ERROR;
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    // Converts only when the callback was set and the measuring succeeded.
    if (U_SUCCESS(error))
        ucnv_toUChars(converter.get(), units.data(), length, bytes.data(), icuLength(bytes.size()),
                      &error);
    if (U_FAILURE(error))
        throw std::runtime_error(std::string("Shift_JIS conversion failed: ") + u_errorName(error));
    return toUtf8(units);
}

std::optional<std::string> utf8ToShiftJis(std::string_view text)
{
    const std::u16string units = toUtf16(text);
    const Converter converter = openShiftJis();
    UErrorCode error = U_ZERO_ERROR;
    // With STOP, an unmappable character leaves a failure code, which gives nothing below.
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &error);
    // Measured first, then converted; a character without a Shift_JIS form
    // stops the conversion.
    const int32_t length =
        ucnv_fromUChars(converter.get(), nullptr, 0, units.data(), icuLength(units.size()), &error);
    if (error == U_BUFFER_OVERFLOW_ERROR || error == U_STRING_NOT_TERMINATED_WARNING)
        error = U_ZERO_ERROR;
    if (U_FAILURE(error))
        return std::nullopt;
    // The buffer has no room for a terminator, so the second call may report
    // U_STRING_NOT_TERMINATED_WARNING. That is not a failure and the bytes are kept.
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ucnv_fromUChars(converter.get(), bytes.data(), length, units.data(), icuLength(units.size()),
                    &error);
    if (U_FAILURE(error))
        return std::nullopt;
    return bytes;
}

} // namespace perchlet
