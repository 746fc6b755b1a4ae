#include "AutoStart.h"

#include "AtomicFile.h"
#include "WideText.h"
#include "WindowsApi.h"

#include <cwchar>
#include <stdexcept>
#include <string_view>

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

std::optional<std::string> autoStartProgram()
{
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    DWORD size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, RunKey, ValueName, flags, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    std::wstring command(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(command.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_CURRENT_USER, RunKey, ValueName, flags, nullptr, command.data(),
                       &size) != ERROR_SUCCESS)
        return std::nullopt;
    command.resize(::wcsnlen(command.c_str(), command.size()));
    // The program is the quoted first word, or the command up to its first
    // blank when it is not quoted.
    std::wstring_view program = command;
    if (program.starts_with(L'"')) {
        program.remove_prefix(1);
        program = program.substr(0, program.find(L'"'));
    } else {
        program = program.substr(0, program.find_first_of(L" \t"));
    }
    return fromWide(program);
}

bool isAutoStartEnabled(const std::string &executablePath)
{
    const std::optional<std::string> program = autoStartProgram();
    if (!program)
        return false;
    // Paths compare without regard to case, as the file system does.
    const std::wstring named = toWide(*program);
    const std::wstring self = toWide(executablePath);
    return !named.empty() &&
           ::CompareStringOrdinal(named.c_str(), static_cast<int>(named.size()), self.c_str(),
                                  static_cast<int>(self.size()), TRUE) == CSTR_EQUAL;
}

void setAutoStart(bool enabled, const std::string &executablePath)
{
    if (!enabled) {
        if (!isAutoStartEnabled(executablePath))
            return;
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
