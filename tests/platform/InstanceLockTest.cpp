// The lock that keeps one running copy per folder of files: refused to a
// second holder, readable note, released when its holder ends in any way.

#include "InstanceLock.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace perchlet {
namespace {

using testing::TemporaryDirectory;
using State = InstanceLock::State;

class InstanceLockTest : public ::testing::TestWithParam<const char *>
{
protected:
    // The folder's name is the parameter: plain, and Japanese with a space
    // as a Japanese user's folders are named.
    InstanceLockTest()
    {
        const std::string name = GetParam();
        std::filesystem::create_directory(testing::utf8Path(home_.file(name)));
        lockFile_ = home_.file(name + "/Perchlet.lock");
    }

    TemporaryDirectory home_;
    std::string lockFile_;
};

TEST_P(InstanceLockTest, OneHolderAtATimeAndTheNextOnceItIsGone)
{
    auto first = std::make_unique<InstanceLock>(lockFile_);
    ASSERT_EQ(first->state(), State::Held);
    {
        const InstanceLock second(lockFile_);
        EXPECT_EQ(second.state(), State::HeldElsewhere);
        EXPECT_FALSE(const_cast<InstanceLock &>(second).publish("not mine"));
    }
    // The refused one took nothing away: still held.
    EXPECT_EQ(InstanceLock(lockFile_).state(), State::HeldElsewhere);
    first.reset();
    const InstanceLock third(lockFile_);
    EXPECT_EQ(third.state(), State::Held);
}

TEST_P(InstanceLockTest, TheHoldersNoteIsReadByTheNextStart)
{
    InstanceLock holder(lockFile_);
    ASSERT_EQ(holder.state(), State::Held);
    ASSERT_TRUE(holder.publish("a rather long first note"));
    ASSERT_TRUE(holder.publish("12345")); // replaces, leaves no tail
    const InstanceLock second(lockFile_);
    ASSERT_EQ(second.state(), State::HeldElsewhere);
    EXPECT_EQ(second.note(), "12345");
}

INSTANTIATE_TEST_SUITE_P(Folders, InstanceLockTest, ::testing::Values("plain", "マイ ツール"),
                         [](const auto &info) {
                             return std::string(info.index == 0 ? "Plain" : "Japanese");
                         });

TEST(InstanceLock, AFolderThatIsNotThereGuardsNothing)
{
    TemporaryDirectory home;
    const InstanceLock lock(home.file("missing/Perchlet.lock"));
    EXPECT_EQ(lock.state(), State::Unavailable);
    EXPECT_EQ(lock.note(), "");
}

#ifndef _WIN32
// A holder killed outright leaves no lock behind: the next start runs.
TEST(InstanceLock, AKilledHolderReleasesIt)
{
    TemporaryDirectory home;
    const std::string path = home.file("Perchlet.lock");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const InstanceLock lock(path);
        const char state = lock.state() == State::Held ? 'H' : 'x';
        if (::write(ready[1], &state, 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(state, 'H');
    EXPECT_EQ(InstanceLock(path).state(), State::HeldElsewhere);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(InstanceLock(path).state(), State::Held);
}
#endif

} // namespace
} // namespace perchlet
