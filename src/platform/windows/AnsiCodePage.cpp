#include "WideText.h"
#include "WindowsApi.h"
#include "WindowsServices.h"

#include <climits>

namespace perchlet {

namespace {

// Text of one code page in UTF-16; nothing when strict and a byte sequence
// is invalid in it.
std::optional<std::wstring> decode(UINT codePage, std::string_view bytes, bool strict)
{
    if (bytes.empty())
        return std::wstring();
    if (bytes.size() > INT_MAX)
        return std::nullopt;
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(codePage, flags, bytes.data(), size, wide.data(), length) != length)
        return std::nullopt;
    return wide;
}

} // namespace

std::string ansiToUtf8(std::string_view ansi)
{
    // Bytes the code page does not know become its default character.
    const std::optional<std::wstring> wide = decode(::GetACP(), ansi, false);
    return wide ? fromWide(*wide) : std::string();
}

std::optional<std::string> utf8ToAnsi(std::string_view utf8)
{
    const std::optional<std::wstring> wide = decode(CP_UTF8, utf8, true);
    if (!wide)
        return std::nullopt;
    const UINT codePage = ::GetACP();
    if (codePage == CP_UTF8)
        return std::string(utf8);
    if (wide->empty())
        return std::string();
    // No best fit ("ā" as "a"): a character the code page lacks makes the
    // whole text unrepresentable.
    const int size = static_cast<int>(wide->size());
    BOOL usedDefault = FALSE;
    const int length = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide->data(), size,
                                             nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return std::nullopt;
    std::string ansi(static_cast<std::size_t>(length), '\0');
    if (::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide->data(), size, ansi.data(),
                              length, nullptr, &usedDefault) != length ||
        usedDefault)
        return std::nullopt;
    return ansi;
}

} // namespace perchlet

namespace perchlet {

bool ansiCodePageIsUtf8()
{
    return ::GetACP() == CP_UTF8;
}

// Windows reads a text file without byte-order mark in the ANSI code page,
// whether or not its bytes happen to be well-formed UTF-8.
bool readsUnmarkedUtf8AsUtf8()
{
    return false;
}

// A new list is written as Windows programs expect it: in the ANSI code page
// without byte-order mark.
bool writesNewFilesInAnsi()
{
    return true;
}

} // namespace perchlet
