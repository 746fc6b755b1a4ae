// Start at log-in as the "Perchlet" value of the user's Run key, read back
// with the registry's own calls. The value this user had before is restored.

#include "AutoStart.h"

#include "WideText.h"
#include "WindowsApi.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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
    EXPECT_TRUE(isAutoStartEnabled(program));
    EXPECT_EQ(runValue(), L"\"" + toWide(program) + L"\"");

    setAutoStart(false, program);
    EXPECT_FALSE(isAutoStartEnabled(program));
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

// One value serves every copy of the program: each copy counts it, and
// removes it, only when it starts that very copy. Paths compare without
// regard to case, as the file system does.
TEST_F(AutoStartWindows, ValueOfAnotherCopyIsNotThisProgramsOwn)
{
    const std::string self = "C:\\Users\\田中\\AppData\\Local\\Programs\\Perchlet\\perchlet.exe";
    const std::string other = "D:\\Tools\\Perchlet\\perchlet.exe";
    setAutoStart(true, other);
    EXPECT_FALSE(isAutoStartEnabled(self));
    setAutoStart(false, self);
    EXPECT_EQ(runValue(), L"\"" + toWide(other) + L"\"");

    setAutoStart(true, self);
    EXPECT_TRUE(isAutoStartEnabled(self));
    EXPECT_TRUE(
        isAutoStartEnabled("c:\\users\\田中\\appdata\\local\\programs\\perchlet\\PERCHLET.EXE"));
    EXPECT_FALSE(isAutoStartEnabled(other));
}

// Values written by other tools: the program is the quoted first word, or
// the command up to its first blank.
TEST_F(AutoStartWindows, ProgramIsReadFromTheCommand)
{
    const std::vector<std::pair<std::wstring, std::string>> rows = {
        {L"\"C:\\Program Files\\Perchlet\\perchlet.exe\" /min",
         "C:\\Program Files\\Perchlet\\perchlet.exe"},
        {L"C:\\Tools\\perchlet.exe /min", "C:\\Tools\\perchlet.exe"},
        {L"perchlet", "perchlet"},
    };
    for (const auto &[command, program] : rows) {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, RunKey, L"Perchlet", REG_SZ, command.c_str(),
                          static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        EXPECT_EQ(autoStartProgram(), program);
    }
}

TEST_F(AutoStartWindows, EntryPathNamesTheValue)
{
    EXPECT_EQ(autoStartEntryPath(),
              "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Perchlet");
}

} // namespace
} // namespace perchlet
