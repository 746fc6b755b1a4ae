#include "AutoStart.h"

#include "AtomicFile.h"
#include "WideText.h"
#include "WindowsApi.h"

#include <stdexcept>

namespace perchlet {

namespace {

// Starting at log-in is the value "Perchlet" under the user's Run key; its
// presence is the setting.
constexpr wchar_t RunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t ValueName[] = L"Perchlet";

} // namespace

std::string autoStartEntryPath()
{
    return "HKEY_CURRENT_USER\\" + fromWide(RunKey) + "\\" + fromWide(ValueName);
}

bool isAutoStartEnabled()
{
    return ::RegGetValueW(HKEY_CURRENT_USER, RunKey, ValueName,
                          RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, nullptr,
                          nullptr) == ERROR_SUCCESS;
}

void setAutoStart(bool enabled, const std::string &executablePath)
{
    if (!enabled) {
        const LSTATUS status = ::RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKey, ValueName);
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            throw std::runtime_error(autoStartEntryPath() + " を削除できません");
        return;
    }
    // The path quoted, so that one with spaces starts the right program.
    const std::wstring command = L"\"" + toWide(executablePath) + L"\"";
    const DWORD size = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
    if (::RegSetKeyValueW(HKEY_CURRENT_USER, RunKey, ValueName, REG_SZ, command.c_str(), size) !=
        ERROR_SUCCESS)
        throw FileWriteError(autoStartEntryPath());
}

} // namespace perchlet
