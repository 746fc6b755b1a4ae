// The log-in autostart entry: written with the program's path, counted only
// when it starts this program, removed again only then; a failure changes
// nothing.

#include "AutoStart.h"
#include "AtomicFile.h"
#include "FileBytes.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace fs = std::filesystem;
using namespace perchlet;
using namespace perchlet::testing;

namespace {

class AutoStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char *old = std::getenv("XDG_CONFIG_HOME"))
            saved_ = old;
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    }
    void TearDown() override
    {
        if (saved_)
            ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    TemporaryDirectory directory_;
    fs::path folder_ = directory_.path();
    std::optional<std::string> saved_;
};

TEST_F(AutoStartTest, EntryIsWrittenFoundAndRemoved)
{
    const fs::path entry = folder_ / "config/autostart/perchlet.desktop";
    EXPECT_EQ(autoStartEntryPath(), entry.string());
    EXPECT_FALSE(isAutoStartEnabled("/opt/my apps/perchlet"));

    setAutoStart(true, "/opt/my apps/perchlet");
    ASSERT_TRUE(fs::is_regular_file(entry));
    EXPECT_TRUE(isAutoStartEnabled("/opt/my apps/perchlet"));
    EXPECT_EQ(autoStartProgram(), "/opt/my apps/perchlet");
    const std::string text = readBytes(entry);
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/my apps/perchlet\"\n"), std::string::npos);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);

    setAutoStart(false, "/opt/my apps/perchlet");
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(isAutoStartEnabled("/opt/my apps/perchlet"));
    EXPECT_NO_THROW(setAutoStart(false, "/opt/my apps/perchlet")); // already gone
}

TEST_F(AutoStartTest, FailedWriteThrowsAndLeavesNoEntry)
{
    // A file where the configuration folder should be: nothing can go below it.
    writeBytes(folder_ / "blocker", "x");
    ::setenv("XDG_CONFIG_HOME", (folder_ / "blocker").c_str(), 1);
    EXPECT_THROW(setAutoStart(true, "/usr/bin/perchlet"), FileWriteError);
    EXPECT_FALSE(isAutoStartEnabled("/usr/bin/perchlet"));
    EXPECT_EQ(readBytes(folder_ / "blocker"), "x");
}

// One entry serves every copy of the program: each copy counts it, and
// removes it, only when it starts that very copy.
TEST_F(AutoStartTest, EntryOfAnotherCopyIsNotThisProgramsOwn)
{
    const fs::path entry = folder_ / "config/autostart/perchlet.desktop";
    setAutoStart(true, "/opt/other copy/perchlet");
    EXPECT_FALSE(isAutoStartEnabled("/usr/bin/perchlet"));
    EXPECT_TRUE(isAutoStartEnabled("/opt/other copy/perchlet"));

    // Removing it as this copy leaves the other copy's entry.
    setAutoStart(false, "/usr/bin/perchlet");
    EXPECT_TRUE(isAutoStartEnabled("/opt/other copy/perchlet"));

    // Ticking it as this copy makes it this copy's.
    setAutoStart(true, "/usr/bin/perchlet");
    EXPECT_TRUE(isAutoStartEnabled("/usr/bin/perchlet"));
    EXPECT_FALSE(isAutoStartEnabled("/opt/other copy/perchlet"));
}

// Entries written by other tools: the program is the first word of Exec,
// quoted or not, with its escapes undone.
TEST_F(AutoStartTest, ProgramIsReadFromTheExecLine)
{
    struct Row
    {
        const char *name;
        std::string text;
        std::optional<std::string> program;
    };
    const std::vector<Row> rows = {
        {"quoted with escapes", "[Desktop Entry]\nExec=\"/opt/a \\\"b\\\"/perchlet\"\n",
         "/opt/a \"b\"/perchlet"},
        {"unquoted with arguments", "[Desktop Entry]\r\nExec=/usr/bin/perchlet --x\r\n",
         "/usr/bin/perchlet"},
        {"blank after the equals sign", "[Desktop Entry]\nExec= perchlet\n", "perchlet"},
        {"no Exec line", "[Desktop Entry]\nName=Perchlet\n", ""},
        {"Exec of another key", "[Desktop Entry]\nTryExec=/bin/x\nExec=/bin/y\n", "/bin/y"},
    };
    fs::create_directories(folder_ / "config/autostart");
    for (const Row &row : rows) {
        writeBytes(folder_ / "config/autostart/perchlet.desktop", row.text);
        EXPECT_EQ(autoStartProgram(), row.program) << row.name;
    }
    fs::remove(folder_ / "config/autostart/perchlet.desktop");
    EXPECT_EQ(autoStartProgram(), std::nullopt);
}

} // namespace
