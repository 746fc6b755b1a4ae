#include "Settings.h"

#include "FileBytes.h"
#include "SettingsGenerations.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace perchlet;
using namespace perchlet::testing;

namespace {

// Checks that the file holds exactly the twenty keys, and that, read in
// table order, each key holds the value of a save no newer than the key
// before it: a save interrupted anywhere leaves a newer head and an older
// tail, never a torn or lost value. Returns the saves of the first and the
// last key.
std::pair<int, int> checkFile(const std::string &path)
{
    const std::string bytes = readBytes(path);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 27) << bytes;
    EXPECT_TRUE(bytes.ends_with('\n')) << bytes;

    const IniFile file(path);
    for (const SettingsKey &row : settingsKeys())
        EXPECT_NE(file.ReadString(row.section, row.key, "\x01"), "\x01") << row.key;
    SettingsValues loaded;
    LoadSettings(file, loaded);

    const int newest = loaded.Top;
    const std::vector<int> saves =
        saveOfEachKey(loaded, newest, std::vector<int>(settingsKeys().size(), 0));
    int previous = newest;
    for (std::size_t index = 0; index < saves.size(); ++index) {
        const SettingsKey &row = settingsKeys()[index];
        EXPECT_GE(saves[index], 0)
            << row.section << "/" << row.key << " after save " << previous << "\n"
            << bytes;
        if (saves[index] < 0)
            break;
        previous = saves[index];
    }
    return {newest, previous};
}

} // namespace

TEST(SaveSettings, SurvivesBeingKilledAtAnyMoment)
{
    // In memory when the system offers it: a kill tests the same either way,
    // and without disk flushes far more saves fit into the run.
    const bool inMemory = ::access("/dev/shm", W_OK) == 0;
    TemporaryDirectory directory(inMemory ? "/dev/shm" : "");
    const std::string path = directory.file("Perchlet.ini");
    // The kills are spread over about two saves, however fast the file
    // system is, within bounds that keep the whole run short.
    const auto firstSaveStart = std::chrono::steady_clock::now();
    {
        IniFile file(path);
        SaveSettings(file, settingsOf(0));
    }
    const auto saveDuration = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - firstSaveStart);
    const auto longestDelay = std::clamp<std::int64_t>(2 * saveDuration.count(), 5000, 40000);

    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::int64_t> delayMicroseconds(0, longestDelay);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    int interruptedSaves = 0;
    int newest = 0;
    for (int round = 0; round < 200 && std::chrono::steady_clock::now() < deadline; ++round) {
        const int firstGeneration = newest + 1;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(30); // never outlives a test run that went wrong
            try {
                IniFile file(path);
                for (int number = firstGeneration;; ++number)
                    SaveSettings(file, settingsOf(number));
            } catch (...) {
            }
            ::_exit(1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saving process ended by itself";

        const auto [head, tail] = checkFile(path);
        if (::testing::Test::HasFailure())
            return;
        if (head != tail)
            ++interruptedSaves;
        newest = head;
    }
    EXPECT_GT(newest, 0) << "no save was ever made";
    EXPECT_GT(interruptedSaves, 0) << "no kill came in the middle of a save";
}
