/*
 * Resolves a UTF-8 path to its full form and tests whether a path names a folder, both through the
 * wide Win32 calls. On any failure the path comes back unchanged, or the test is false.
 */
#include "FilePaths.h"

#include "WideText.h"
#include "WindowsApi.h"

namespace perchlet {

std::string absolutePath(const std::string &path)
{
    const std::wstring wide = toWide(path);
    if (wide.empty())
        return path;
    // The full path also turns every "/" into "\".
    const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    // The first call gave the size including the terminator; the filled length excludes it.
    const DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return path;
    full.resize(length);
    return fromWide(full);
}

bool isFolder(const std::string &path)
{
    const std::wstring wide = toWide(path);
    if (wide.empty())
        return false;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace perchlet
