#include "Settings.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace perchlet;
using namespace perchlet::testing;

namespace {

// The values of the generation-th save: every field but the flags tells its
// generation; the flags tell its parity.
SettingsValues generation(int number)
{
    const bool odd = number % 2 != 0;
    const auto tag = static_cast<std::uint32_t>(number);
    SettingsValues values;
    values.Top = number;
    values.Left = number + 1;
    values.Height = number + 2;
    values.Width = number + 3;
    values.TopStay = odd;
    values.Opacity = static_cast<float>(number) * 0.25f;
    values.isShowTask = !odd;
    values.WhiteChar = odd;
    values.Bold = !odd;
    values.FontColor = 0xFF000000u | tag;
    values.Shadow = odd;
    values.clShadow = FormatColor(0x11000000u | tag);
    values.BC0 = 0x22000000u | tag;
    values.BC1 = 0x33000000u | tag;
    values.isGradient = !odd;
    values.Direction = number + 4;
    values.isGazou = odd;
    values.GazouFile = "/画像/" + std::to_string(number) + ".png";
    values.Interval = 1000 + number;
    values.DriveStr = "/mnt/" + std::to_string(number);
    return values;
}

bool sameField(const SettingsKey &row, const SettingsValues &a, const SettingsValues &b)
{
    return std::visit([&](auto field) { return a.*field == b.*field; }, row.field);
}

// Checks that the file holds exactly the twenty keys, and that, read in
// table order, each key holds the value of a generation no newer than the key
// before it: a save interrupted anywhere leaves a newer head and an older
// tail, never a torn or lost value. Returns the generations of the first and
// the last key.
std::pair<int, int> checkFile(const std::string &path)
{
    const std::string bytes = readBytes(path).value();
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 27) << bytes;
    EXPECT_TRUE(bytes.ends_with('\n')) << bytes;

    const IniFile file(path);
    for (const SettingsKey &row : SettingsKeys())
        EXPECT_NE(file.ReadString(row.section, row.key, "\x01"), "\x01") << row.key;
    SettingsValues loaded;
    LoadSettings(file, loaded);

    const int newest = loaded.Top;
    int previous = newest;
    for (const SettingsKey &row : SettingsKeys()) {
        int candidate = previous;
        while (candidate >= 0 && !sameField(row, loaded, generation(candidate)))
            --candidate;
        EXPECT_GE(candidate, 0) << row.section << "/" << row.key << " after generation " << previous
                                << "\n"
                                << bytes;
        if (candidate < 0)
            break;
        previous = candidate;
    }
    return {newest, previous};
}

} // namespace

TEST(SaveSettings, SurvivesBeingKilledAtAnyMoment)
{
    // In memory when the system offers it: a kill tests the same either way,
    // and without disk flushes far more saves fit into the run.
    const bool inMemory = ::access("/dev/shm", W_OK) == 0;
    TemporaryDirectory directory(inMemory ? "/dev/shm" : ::testing::TempDir());
    const std::string path = directory.file("Perchlet.ini");
    // The kills are spread over about two saves, however fast the file
    // system is, within bounds that keep the whole run short.
    const auto firstSaveStart = std::chrono::steady_clock::now();
    {
        IniFile file(path);
        SaveSettings(file, generation(0));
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
                    SaveSettings(file, generation(number));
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
