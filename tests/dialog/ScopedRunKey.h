#pragma once

// Windows only: the current user's registry hive, for this process, redirected
// to a fresh key of its own (RegOverridePredefKey), so that the program's
// start-at-log-in value lands in a Run key the test owns and the user's real
// Run key is never touched. The key is removed again at the end.

#include <windows.h>

#include <sddl.h>

#include <QString>
#include <optional>
#include <string>

namespace perchlet::testing {

class ScopedRunKey
{
public:
    static constexpr wchar_t RunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

    ScopedRunKey()
        : name_(L"Software\\Perchlet tests\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                std::to_wstring(::GetTickCount64()))
    {
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &root_, nullptr) != ERROR_SUCCESS)
            root_ = nullptr;
        else
            redirected_ = ::RegOverridePredefKey(HKEY_CURRENT_USER, root_) == ERROR_SUCCESS;
    }

    ~ScopedRunKey()
    {
        if (redirected_)
            ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (!root_)
            return;
        allowWriting();
        ::RegCloseKey(root_);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Perchlet tests"); // when empty
    }

    ScopedRunKey(const ScopedRunKey &) = delete;
    ScopedRunKey &operator=(const ScopedRunKey &) = delete;

    // Whether the hive is redirected: without it the test must not go on.
    bool active() const { return redirected_; }

    // The "Perchlet" value of the Run key, read with the registry's own call.
    std::optional<std::wstring> value() const
    {
        DWORD size = 0;
        if (::RegGetValueW(HKEY_CURRENT_USER, RunKey, L"Perchlet", RRF_RT_REG_SZ, nullptr, nullptr,
                           &size) != ERROR_SUCCESS)
            return std::nullopt;
        std::wstring text(size / sizeof(wchar_t), L'\0');
        if (::RegGetValueW(HKEY_CURRENT_USER, RunKey, L"Perchlet", RRF_RT_REG_SZ, nullptr,
                           text.data(), &size) != ERROR_SUCCESS)
            return std::nullopt;
        text.resize(size / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        return text;
    }

    // The value as text, "(none)" when there is none.
    QString valueText() const
    {
        const std::optional<std::wstring> text = value();
        return text ? QString::fromStdWString(*text) : QStringLiteral("(none)");
    }

    bool setValue(const std::wstring &command)
    {
        return ::RegSetKeyValueW(HKEY_CURRENT_USER, RunKey, L"Perchlet", REG_SZ, command.c_str(),
                                 DWORD((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }

    // Leaves everyone only reading the Run key, as a key under a policy that
    // forbids changes; true when a write to it is then really refused.
    bool denyWriting() { return setRunKeyAccess(L"D:P(A;;KR;;;WD)") && !probeWrite(); }

private:
    bool allowWriting() { return setRunKeyAccess(L"D:P(A;;KA;;;WD)"); }

    bool setRunKeyAccess(const wchar_t *descriptor)
    {
        HKEY run = nullptr;
        if (::RegCreateKeyExW(root_, RunKey, 0, nullptr, 0, READ_CONTROL | WRITE_DAC, nullptr, &run,
                              nullptr) != ERROR_SUCCESS)
            return false;
        PSECURITY_DESCRIPTOR security = nullptr;
        bool done = ::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                        descriptor, SDDL_REVISION_1, &security, nullptr) &&
                    ::RegSetKeySecurity(run, DACL_SECURITY_INFORMATION, security) == ERROR_SUCCESS;
        ::LocalFree(security);
        ::RegCloseKey(run);
        return done;
    }

    bool probeWrite()
    {
        const wchar_t probe[] = L"probe";
        if (::RegSetKeyValueW(root_, RunKey, L"Perchlet probe", REG_SZ, probe, sizeof probe) !=
            ERROR_SUCCESS)
            return false;
        ::RegDeleteKeyValueW(root_, RunKey, L"Perchlet probe");
        return true;
    }

    std::wstring name_;
    HKEY root_ = nullptr;
    bool redirected_ = false;
};

} // namespace perchlet::testing
