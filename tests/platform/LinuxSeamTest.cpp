// The OS-neutral services as Linux provides them: the user's configuration
// folder, the stand-in for the ANSI code page, the default drive, the platform
// the program makes for itself, and the line walker over procfs texts.

#include "AnsiCodePage.h"
#include "LinuxPlatform.h"
#include "PlatformFactory.h"
#include "ProcText.h"
#include "UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace perchlet;

namespace {

// Sets or clears an environment variable for one scope.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const char *value)
        : name_(name)
    {
        if (const char *old = std::getenv(name))
            saved_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char *name_;
    std::optional<std::string> saved_;
};

TEST(UserFolders, ConfigHomeIsAnAbsoluteXdgConfigHomeOrDotConfig)
{
    struct Row
    {
        const char *name;
        const char *xdgConfigHome;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"Absolute", "/srv/conf", "/srv/conf"},
        {"RelativeIsIgnored", "conf", "/home/someone/.config"},
        {"EmptyIsIgnored", "", "/home/someone/.config"},
        {"Unset", nullptr, "/home/someone/.config"},
    };
    const ScopedVariable home("HOME", "/home/someone");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const ScopedVariable xdg("XDG_CONFIG_HOME", row.xdgConfigHome);
        EXPECT_EQ(configHome(), row.expected);
    }
}

TEST(AnsiCodePage, StandsInWithCodePage932AndRefusesWhatItCannotHold)
{
    // ～ and － as code page 932 maps them, not as plain JIS does.
    const std::string text = "2021/3/3,ひな祭り～－①";
    const std::string bytes = "2021/3/3,\x82\xD0\x82\xC8\x8D\xD5\x82\xE8\x81\x60\x81\x7C\x87\x40";
    EXPECT_EQ(ansiToUtf8(bytes), text);
    EXPECT_EQ(utf8ToAnsi(text), bytes);
    EXPECT_EQ(utf8ToAnsi("2021/3/3,🎎"), std::nullopt);
    EXPECT_EQ(ansiToUtf8("A\x81"), "A\xEF\xBF\xBD");
    // Unmarked UTF-8 is the system's own text; new files are UTF-8 with mark.
    EXPECT_TRUE(readsUnmarkedUtf8AsUtf8());
    EXPECT_FALSE(writesNewFilesInAnsi());
}

TEST(LinuxSeam, DefaultDriveIsTheRootAndTheFactoryMakesTheLinuxPlatform)
{
    EXPECT_EQ(defaultDrive(), "/");
    const std::unique_ptr<Platform> platform = makePlatform();
    ASSERT_NE(platform, nullptr);
    EXPECT_NE(dynamic_cast<LinuxPlatform *>(platform.get()), nullptr);
    EXPECT_TRUE(platform->memoryStatus().has_value());
}

TEST(ProcText, LineReaderGivesEveryLineWithoutItsLineFeed)
{
    struct Row
    {
        const char *name;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Row> rows = {
        {"Empty", "", {}},
        {"OneLineWithFeed", "cpu 1 2\n", {"cpu 1 2"}},
        {"OneLineWithoutFeed", "cpu 1 2", {"cpu 1 2"}},
        {"EmptyLinesInside", "a\n\nb\n", {"a", "", "b"}},
        {"OnlyFeeds", "\n\n", {"", ""}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        procfs::LineReader reader(row.text);
        std::vector<std::string> lines;
        while (const std::optional<std::string_view> line = reader.next())
            lines.emplace_back(*line);
        EXPECT_EQ(lines, row.lines);
    }
}

} // namespace
