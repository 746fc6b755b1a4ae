#include "AnsiCodePage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <climits>
#include <memory>
#include <stdexcept>

// Linux has no ANSI code page. Shift_JIS as Windows code page 932 maps it
// (～ is U+FF5E, － is U+FF0D) stands in for it, since that is what a Japanese
// system supplies; unmarked text that is well-formed UTF-8 is the system's own
// encoding and read as such, and a new file is written as UTF-8 with mark so
// that no character is lost.

namespace perchlet {

namespace {

constexpr UChar32 ReplacementCharacter = 0xFFFD;

// ICU measures strings in int32_t; a list file never comes near that.
int32_t icuLength(std::size_t size)
{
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
    u_strFromUTF8WithSub(units.data(), icuLength(units.size()), &length, text.data(),
                         icuLength(text.size()), ReplacementCharacter, nullptr, &error);
    if (U_FAILURE(error))
        throw std::runtime_error(std::string("UTF-8 conversion failed: ") + u_errorName(error));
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
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return;
    const UChar replacement = static_cast<UChar>(ReplacementCharacter);
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(arguments, &replacement, 1, 0, error);
}

} // namespace

std::string ansiToUtf8(std::string_view bytes)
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
    if (U_SUCCESS(error))
        ucnv_toUChars(converter.get(), units.data(), length, bytes.data(), icuLength(bytes.size()),
                      &error);
    if (U_FAILURE(error))
        throw std::runtime_error(std::string("Shift_JIS conversion failed: ") + u_errorName(error));
    return toUtf8(units);
}

std::optional<std::string> utf8ToAnsi(std::string_view text)
{
    const std::u16string units = toUtf16(text);
    const Converter converter = openShiftJis();
    UErrorCode error = U_ZERO_ERROR;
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
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ucnv_fromUChars(converter.get(), bytes.data(), length, units.data(), icuLength(units.size()),
                    &error);
    if (U_FAILURE(error))
        return std::nullopt;
    return bytes;
}

bool ansiCodePageIsUtf8()
{
    return false;
}

bool readsUnmarkedUtf8AsUtf8()
{
    return true;
}

bool writesNewFilesInAnsi()
{
    return false;
}

} // namespace perchlet
