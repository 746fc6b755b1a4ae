/*
 * Finds the user's configuration folder: the APPDATA environment value when it is set and
 * non-empty, else the roaming application-data known folder, else an empty string.
 */
#include "WideText.h"
#include "WindowsApi.h"
#include "WindowsServices.h"

#include <shlobj.h>

namespace perchlet {

std::string configHome()
{
    // %APPDATA%, or the roaming application-data folder when it is unset.
    const DWORD size = ::GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    // A size of 1 is only the terminator, an empty value, which falls through to the known folder.
    if (size > 1) {
        std::wstring value(size, L'\0');
        const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", value.data(), size);
        if (length > 0 && length < size) {
            value.resize(length);
            return fromWide(value);
        }
    }
    PWSTR folder = nullptr;
    std::string result;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder)))
        result = fromWide(folder);
    ::CoTaskMemFree(folder);
    return result;
}

} // namespace perchlet
