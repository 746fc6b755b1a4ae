// A program killed at any moment while it saves its settings and its event
// list leaves both files whole: every file on disk parses, the settings file
// holds all twenty keys, each from a save that was started, and the event list
// is exactly one of the versions written.

#include "ListFile.h"
#include "Settings.h"
#include "SettingsGenerations.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace perchlet;
using namespace perchlet::testing;

namespace {

// The event list of the number-th write. Even numbers hold only characters
// that Shift_JIS has, so they are written in Shift_JIS; odd numbers hold one
// that it lacks, so they are written as UTF-8. Lengths differ from one number
// to the next, so a file cut short or mixed would show.
DayList eventsOf(int number)
{
    DayList list;
    list.encoding = TextEncoding::ShiftJis; // as read from a Shift_JIS file
    list.lines.push_back("2021/1/1," + std::to_string(number));
    for (int line = 0; line < 5 + number % 7; ++line) {
        const std::string day =
            "2021/" + std::to_string(line % 12 + 1) + "/" + std::to_string(line % 28 + 1) + ",";
        list.lines.push_back(day + (number % 2 == 0 ? "初詣～忘年会" : "花火🎆大会") + " #" +
                             std::to_string(number * 31 + line));
    }
    return list;
}

// A child process that saves and writes the numbers from first on, forever,
// and reports each one done with a byte on a pipe. Killed and reaped at the
// latest when it goes out of scope.
class Writer
{
public:
    Writer(const std::string &settingsPath, const std::string &listPath, int first)
    {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make a pipe");
        // A full pipe must not hold the writer up.
        ::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
        process_ = ::fork();
        if (process_ == 0) {
            ::close(pipeEnds[0]);
            try {
                IniFile file(settingsPath);
                for (int number = first;; ++number) {
                    SaveSettings(file, settingsOf(number));
                    DayList list = eventsOf(number);
                    writeListFile(listPath, list);
                    [[maybe_unused]] const auto written = ::write(pipeEnds[1], "", 1);
                }
            } catch (...) {
            }
            ::_exit(1);
        }
        ::close(pipeEnds[1]);
        doneReports_ = pipeEnds[0];
        if (process_ < 0)
            throw std::runtime_error("cannot fork");
    }
    ~Writer()
    {
        if (process_ > 0) {
            ::kill(process_, SIGKILL);
            ::waitpid(process_, nullptr, 0);
        }
        ::close(doneReports_);
    }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Waits until the writer has finished one number.
    bool waitForOneDone()
    {
        char done = 0;
        return ::read(doneReports_, &done, 1) == 1;
    }

    // Kills the writer; true when it was still writing until then.
    bool kill()
    {
        int status = 0;
        const bool reaped =
            ::kill(process_, SIGKILL) == 0 && ::waitpid(process_, &status, 0) == process_;
        process_ = -1;
        return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t process_ = -1;
    int doneReports_ = -1;
};

class CrashSafety : public ::testing::Test
{
protected:
    // Memory-backed storage where there is some: the writer is killed often.
    TemporaryDirectory directory{::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : ""};
    std::string settingsPath = directory.file("Perchlet.ini");
    std::string listPath = directory.file("PerchletDay2.csv");

    // The number of each key's save as last seen; no key may go back.
    std::vector<int> keyNumbers = std::vector<int>(settingsKeys().size(), 0);
    int listNumber = 0;

    // Checks both files against the numbers written so far (up to last) and
    // moves the seen numbers on.
    void checkFiles(int last)
    {
        const IniFile file(settingsPath);
        for (const SettingsKey &row : settingsKeys())
            ASSERT_NE(file.ReadString(row.section, row.key, "\x01"), "\x01")
                << row.section << "/" << row.key << " is missing";
        SettingsValues loaded;
        ASSERT_NO_THROW(LoadSettings(file, loaded));

        // Each key comes from a save no newer than the key before it and no
        // older than the one it came from last time.
        const std::vector<int> saves = saveOfEachKey(loaded, last, keyNumbers);
        for (std::size_t index = 0; index < saves.size(); ++index) {
            const SettingsKey &row = settingsKeys()[index];
            ASSERT_GE(saves[index], keyNumbers[index])
                << row.section << "/" << row.key << " holds no value saved since "
                << keyNumbers[index];
        }
        keyNumbers = saves;

        std::optional<DayList> list = readListFile(listPath);
        ASSERT_TRUE(list.has_value());
        ASSERT_FALSE(list->lines.empty());
        const std::string &first = list->lines.front();
        ASSERT_TRUE(first.starts_with("2021/1/1,")) << first;
        const int number = std::stoi(first.substr(9));
        ASSERT_GE(number, listNumber);
        ASSERT_LE(number, last);
        const DayList expected = eventsOf(number);
        EXPECT_EQ(list->lines, expected.lines);
        EXPECT_EQ(list->encoding,
                  number % 2 == 0 ? TextEncoding::ShiftJis : TextEncoding::Utf8WithBom);
        // A list is written only after the settings of the same number.
        EXPECT_GE(keyNumbers.back(), number);
        listNumber = number;
    }
};

} // namespace

TEST_F(CrashSafety, FilesStayWholeWhenTheWriterIsKilledAtAnyMoment)
{
    {
        IniFile file(settingsPath);
        SaveSettings(file, settingsOf(0));
        DayList list = eventsOf(0);
        writeListFile(listPath, list);
    }

    std::mt19937 random(20211123);
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    // Each writer starts past every number the last one may have begun.
    int next = 1;
    bool sawShiftJis = false;
    bool sawUtf8 = false;
    for (int kill = 0; kill < 300; ++kill) {
        Writer writer(settingsPath, listPath, next);
        // Every third writer finishes one whole number first, so the writers
        // get on however slow the machine is; the rest die at any moment.
        if (kill % 3 == 0) {
            ASSERT_TRUE(writer.waitForOneDone()) << "the writer failed";
        }
        ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ASSERT_TRUE(writer.kill()) << "the writer failed";

        // The writer may have begun any number up to far beyond next; the
        // newest key bounds what it reached.
        const IniFile file(settingsPath);
        const int reached = std::max(next, file.ReadInteger("Form", "Top", 0));
        ASSERT_NO_FATAL_FAILURE(checkFiles(reached)) << "after kill " << kill;
        (listNumber % 2 == 0 ? sawShiftJis : sawUtf8) = true;
        next = reached + 1;
    }

    // The writers got far enough for the kills to land in both encodings.
    EXPECT_GE(listNumber, 100);
    EXPECT_TRUE(sawShiftJis);
    EXPECT_TRUE(sawUtf8);
}
