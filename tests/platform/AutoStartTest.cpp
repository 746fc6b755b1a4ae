// The log-in autostart entry: written with the program's path, found by its
// presence, removed again; a failure changes nothing.

#include "AutoStart.h"
#include "AtomicFile.h"
#include "FileBytes.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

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
    EXPECT_FALSE(isAutoStartEnabled());

    setAutoStart(true, "/opt/my apps/perchlet");
    ASSERT_TRUE(fs::is_regular_file(entry));
    EXPECT_TRUE(isAutoStartEnabled());
    const std::string text = readBytes(entry);
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/my apps/perchlet\"\n"), std::string::npos);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);

    setAutoStart(false, "/opt/my apps/perchlet");
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(isAutoStartEnabled());
    EXPECT_NO_THROW(setAutoStart(false, "/opt/my apps/perchlet")); // already gone
}

TEST_F(AutoStartTest, FailedWriteThrowsAndLeavesNoEntry)
{
    // A file where the configuration folder should be: nothing can go below it.
    writeBytes(folder_ / "blocker", "x");
    ::setenv("XDG_CONFIG_HOME", (folder_ / "blocker").c_str(), 1);
    EXPECT_THROW(setAutoStart(true, "/usr/bin/perchlet"), FileWriteError);
    EXPECT_FALSE(isAutoStartEnabled());
    EXPECT_EQ(readBytes(folder_ / "blocker"), "x");
}

} // namespace
