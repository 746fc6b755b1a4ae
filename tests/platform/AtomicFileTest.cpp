/*
 * Tests writeFileAtomically and readWholeFile, each test in a fresh temporary directory. The
 * checks are that a write replaces the whole file and keeps its mode, and that it leaves no
 * temporary file behind. A failing write must throw a FileWriteError naming the path and keep the
 * old content. Leftover temporaries of the same file are removed unless another writer holds them
 * locked. For the read-only cases, the files are handed to the unprivileged user and the write
 * runs through runAsUnprivileged; the helper reports back a complaint string.
 */
#include "AtomicFile.h"
#include "FileBytes.h"
#include "FileReading.h"
#include "TemporaryDirectory.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace perchlet {
namespace {

namespace fs = std::filesystem;

using testing::readBytes;
using testing::writeBytes;

// A fresh directory per test, removed afterwards.
class AtomicFile : public ::testing::Test
{
protected:
    std::string pathOf(const std::string &name) const { return directory_.file(name); }

    static mode_t modeOf(const std::string &path)
    {
        // Zero-initialised because the result of stat is not checked: a failed stat then gives
        // mode 0, which fails any comparison.
        struct stat status = {};
        ::stat(path.c_str(), &status);
        // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so a
        // regular file made with 0640 compares equal to 0640.
        return status.st_mode & 07777;
    }

    // Names in the directory, to see that no temporary file is left behind.
    static std::vector<std::string> namesIn(const std::string &folder)
    {
        std::vector<std::string> names;
        // The iterator skips "." and "..", so an empty folder gives an empty vector; the order is
        // unspecified, which is why callers compare against one name or only a count.
        for (const auto &entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    std::vector<std::string> entries() const { return namesIn(directory_.path()); }

    // Expects the write to fail with the path in the message.
    static void expectWriteError(const std::string &path, const std::string &bytes)
    {
        try {
            writeFileAtomically(path, bytes);
            // Reached only when nothing was thrown; exceptions other than FileWriteError propagate
            // and fail the test.
            ADD_FAILURE() << "write to " << path << " succeeded";
        } catch (const FileWriteError &error) {
            EXPECT_EQ(std::string(error.what()), path + " に書き込めません");
            EXPECT_EQ(error.path(), path);
        }
    }

    // The complaint of a write that should fail, empty when it failed as it should.
    static std::string writeErrorComplaint(const std::string &path, const std::string &bytes)
    {
        // Returns its complaint instead of using gtest assertions, so the caller can compare the
        // result of runAsUnprivileged with an empty string.
        try {
            writeFileAtomically(path, bytes);
            return "write to " + path + " succeeded";
        } catch (const FileWriteError &error) {
            // Both the message and the reported path must match, or the write failed for the wrong
            // reason.
            if (std::string(error.what()) != path + " に書き込めません" || error.path() != path)
                return std::string("wrong error: ") + error.what();
        }
        return {};
    }

    // Makes the unprivileged user the owner, as with a user's own files.
    static void giveToUnprivilegedUser(const std::string &path)
    {
        // Only root can change owners; any other runner already owns the files it made.
        if (::geteuid() == 0) {
            // An ASSERT in a void helper returns only from the helper, so the calling test goes on
            // after a failed chown.
            ASSERT_EQ(::chown(path.c_str(), testing::UnprivilegedId, testing::UnprivilegedId), 0);
        }
    }

    testing::TemporaryDirectory directory_;
};

TEST_F(AtomicFile, CreatesNewFileWithExactBytes)
{
    const std::string path = pathOf("Perchlet.ini");
    // The explicit length keeps the embedded zero byte, where a plain const char* constructor
    // would stop.
    const std::string bytes = std::string("[Form]\r\nTop=1\r\n\0binary\xff", 22);
    writeFileAtomically(path, bytes);
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_EQ(entries(), std::vector<std::string>{"Perchlet.ini"});
}

TEST_F(AtomicFile, ReplacesExistingFileWholeAndKeepsItsMode)
{
    const std::string path = pathOf("PerchletDay2.csv");
    // The old content is longer than the new, so an in-place write without truncation would leave
    // a visible tail.
    writeBytes(path, "2021/1/1,a long old line that is longer than the new content\r\n");
    // A non-default mode, so the test can tell whether the replacement kept it.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    writeFileAtomically(path, "2021/2/1,new\r\n");
    EXPECT_EQ(readBytes(path), "2021/2/1,new\r\n");
    EXPECT_EQ(modeOf(path), mode_t{0640});
    EXPECT_EQ(entries(), std::vector<std::string>{"PerchletDay2.csv"});

    // An empty write still replaces the file, leaving it present with zero bytes.
    writeFileAtomically(path, "");
    EXPECT_EQ(readBytes(path), "");
}

TEST_F(AtomicFile, FailsIntoMissingDirectory)
{
    expectWriteError(pathOf("missing/Perchlet.ini"), "x");
    // The missing subdirectory must not be created, nor any temporary placed elsewhere.
    EXPECT_TRUE(entries().empty());
}

TEST_F(AtomicFile, ReadOnlyDirectoryOrFileKeepsOldContent)
{
    struct Row
    {
        const char *name;
        bool directoryReadOnly; // else the file
        mode_t mode;
    };
    const std::vector<Row> rows = {
        {"ReadOnlyDirectory", true, 0555},
        {"ReadOnlyFile", false, 0444},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own folder, so a read-only folder in one row cannot affect the other
        // row or the fixture's folder.
        const testing::TemporaryDirectory folder;
        const std::string path = folder.file("Perchlet.ini");
        writeBytes(path, "old");
        // Ownership goes to the unprivileged user, so only the mode bits deny the write.
        giveToUnprivilegedUser(path);
        giveToUnprivilegedUser(folder.path());
        // The chmod comes after writeBytes, which itself needs write access.
        ASSERT_EQ(::chmod(row.directoryReadOnly ? folder.path().c_str() : path.c_str(), row.mode),
                  0);

        EXPECT_EQ(testing::runAsUnprivileged([&] { return writeErrorComplaint(path, "new"); }), "");
        EXPECT_EQ(readBytes(path), "old");
        // A failed write must also leave no temporary behind.
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Perchlet.ini"});
    }
}

TEST_F(AtomicFile, RemovesTemporariesLeftByAnEarlierWriteOfTheSameFile)
{
    const std::string path = pathOf("Perchlet.ini");
    writeBytes(path, "old");
    // What a crash between creating and renaming the temporary leaves behind.
    const std::vector<std::string> leftovers = {"Perchlet.ini.tmp-AbC123",
                                                "Perchlet.ini.tmp-zz09ZZ"};
    // Names of other files, or of other shapes, that must stay.
    const std::vector<std::string> unrelated = {
        "Perchlet.ini.tmp-short",   "Perchlet.ini.tmp-TooLong1",
        "Perchlet.ini.tmp-Ab_123",  "PerchletDay1.csv.tmp-AbC123",
        "xPerchlet.ini.tmp-AbC123", "Perchlet.ini.bak",
        "Perchlet.ini.tmp-AbC12",   "notes.txt"};
    for (const std::string &name : leftovers)
        writeBytes(pathOf(name), "half");
    // Each unrelated name breaks one part of the leftover shape, which is the exact base name,
    // ".tmp-" and six letters or digits: it has five or eight characters, an underscore, another
    // base name, a prefix, or another suffix.
    for (const std::string &name : unrelated)
        writeBytes(pathOf(name), "mine");
    // A folder of the temporaries' shape is not a temporary file.
    fs::create_directory(pathOf("Perchlet.ini.tmp-Dir123"));

    writeFileAtomically(path, "new");

    EXPECT_EQ(readBytes(path), "new");
    for (const std::string &name : leftovers)
        EXPECT_FALSE(fs::exists(pathOf(name))) << name;
    for (const std::string &name : unrelated)
        EXPECT_EQ(readBytes(pathOf(name)), "mine") << name;
    EXPECT_TRUE(fs::is_directory(pathOf("Perchlet.ini.tmp-Dir123")));
    // Eight unrelated files plus the written file and the directory make ten entries.
    EXPECT_EQ(entries().size(), unrelated.size() + 2);
}

TEST_F(AtomicFile, LeavesTheTemporaryOfAWriteStillInProgress)
{
    // Another writer of the same file holds its temporary locked until it
    // has renamed it: that one is not a leftover.
    const std::string path = pathOf("PerchletDay2.csv");
    const std::string busy = pathOf("PerchletDay2.csv.tmp-Busy01");
    const std::string stale = pathOf("PerchletDay2.csv.tmp-Stale1");
    writeBytes(busy, "in progress");
    writeBytes(stale, "half");
    // flock locks belong to the open file description, so this lock conflicts with the writer's
    // own open of the same file even within one process.
    const int descriptor = ::open(busy.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::flock(descriptor, LOCK_EX), 0);

    // The lock is still held during the write and is released only afterwards.
    writeFileAtomically(path, "new");
    ::close(descriptor);

    EXPECT_EQ(readBytes(path), "new");
    EXPECT_EQ(readBytes(busy), "in progress");
    EXPECT_FALSE(fs::exists(stale));
}

TEST_F(AtomicFile, ReadWholeFileReadsAllBytesAndReportsMissingFile)
{
    std::string bytes = "kept";
    EXPECT_FALSE(readWholeFile(pathOf("missing.csv"), bytes));

    // Larger than one read, with a zero byte inside.
    std::string large(200000, 'a');
    // A zero byte in the middle catches a read that stops at a NUL.
    large[100000] = '\0';
    const std::string path = pathOf("large.csv");
    writeBytes(path, large);
    ASSERT_TRUE(readWholeFile(path, bytes));
    EXPECT_EQ(bytes, large);
}

} // namespace
} // namespace perchlet
