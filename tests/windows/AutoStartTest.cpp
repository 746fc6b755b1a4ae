// Start at log-in as the "Perchlet" value of the user's Run key, read back
// with the registry's own calls. The value this user had before is restored.

#include "AutoStart.h"

#include "WideText.h"
#include "WindowsApi.h"

#include <gtest/gtest.h>

namespace perchlet {
namespace {

constexpr wchar_t RunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::optional<std::wstring> runValue()
{
    DWORD size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, RunKey, L"Perchlet", RRF_RT_REG_SZ, nullptr, nullptr,
                       &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(HKEY_CURRENT_USER, RunKey, L"Perchlet", RRF_RT_REG_SZ, nullptr, value.data(),
                       &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.resize(size / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0')
        value.pop_back();
    return value;
}

class AutoStartWindows : public ::testing::Test
{
protected:
    void SetUp() override { previous_ = runValue(); }
    void TearDown() override
    {
        if (previous_)
            ::RegSetKeyValueW(HKEY_CURRENT_USER, RunKey, L"Perchlet", REG_SZ, previous_->c_str(),
                              static_cast<DWORD>((previous_->size() + 1) * sizeof(wchar_t)));
        else
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKey, L"Perchlet");
    }

    std::optional<std::wstring> previous_;
};

TEST_F(AutoStartWindows, ValueIsWrittenAndRemoved)
{
    const std::string program = "C:\\Program Files\\Perchlet 令和\\perchlet.exe";
    setAutoStart(true, program);
    EXPECT_TRUE(isAutoStartEnabled());
    EXPECT_EQ(runValue(), L"\"" + toWide(program) + L"\"");

    setAutoStart(false, program);
    EXPECT_FALSE(isAutoStartEnabled());
    EXPECT_EQ(runValue(), std::nullopt);
    // Removing what is not there is no error.
    EXPECT_NO_THROW(setAutoStart(false, program));
}

TEST_F(AutoStartWindows, WritingAgainReplacesThePath)
{
    setAutoStart(true, "C:\\old\\perchlet.exe");
    setAutoStart(true, "D:\\new\\perchlet.exe");
    EXPECT_EQ(runValue(), L"\"D:\\new\\perchlet.exe\"");
}

TEST_F(AutoStartWindows, EntryPathNamesTheValue)
{
    EXPECT_EQ(autoStartEntryPath(),
              "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Perchlet");
}

} // namespace
} // namespace perchlet
