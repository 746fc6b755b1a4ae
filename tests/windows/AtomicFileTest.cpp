// The atomic writer on the Windows file system: replaced whole on success,
// the old file kept on failure, leftovers of crashed writes removed.

#include "AtomicFile.h"
#include "FileReading.h"

#include "WideText.h"
#include "WindowsApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace perchlet {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class AtomicFileWindows : public ::testing::Test
{
protected:
    // Naming the folder after the test and the process id keeps concurrent runs and separate tests
    // apart. Removing it first clears anything left by an aborted run, so create_directories can
    // report that it made the folder anew.
    void SetUp() override
    {
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        directory_ = fs::temp_directory_path() / (std::string("perchlet-atomic-") + test->name() +
                                                  "-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(directory_);
        ASSERT_TRUE(fs::create_directories(directory_));
    }
    // Attributes are reset before removal because remove_all cannot delete the read-only file a
    // test leaves behind. Only direct entries of the folder are reset, since no test makes files
    // any deeper.
    void TearDown() override
    {
        for (const fs::directory_entry &entry : fs::directory_iterator(directory_))
            ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(directory_);
    }

    // A UTF-8 path, as the program passes them.
    std::string pathOf(const std::string &name) const
    {
        // Joining through wide text keeps non-ASCII names such as the Japanese one intact. The
        // result comes back as UTF-8, the form writeFileAtomically and readWholeFile take.
        return fromWide((directory_ / toWide(name)).wstring());
    }

    static std::string contentOf(const std::string &path)
    {
        std::ifstream file(fs::path(toWide(path)), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    static void writePlain(const std::string &path, const std::string &bytes)
    {
        // This writes the file directly, not through the atomic writer, to set up the state before
        // a test. The temporary stream closes at the end of the statement, so the bytes are on
        // disk before the next step.
        std::ofstream(fs::path(toWide(path)), std::ios::binary) << bytes;
    }

    // Sorting makes the comparisons independent of the order the directory lists its entries in.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry &entry : fs::directory_iterator(directory_))
            names.push_back(fromWide(entry.path().filename().wstring()));
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path directory_;
};

TEST_F(AtomicFileWindows, CreatesNewFile)
{
    const std::string path = pathOf("Perchlet.ini");
    writeFileAtomically(path, "[Form]\r\nLeft=10\r\n");
    EXPECT_EQ(contentOf(path), "[Form]\r\nLeft=10\r\n");
    // A listing of only the target shows that no temporary file was left behind.
    EXPECT_EQ(entries(), std::vector<std::string>{"Perchlet.ini"});
}

TEST_F(AtomicFileWindows, ReplacesExistingFileWhole)
{
    const std::string path = pathOf("PerchletDay2.csv");
    // The old content, 10000 bytes, is far longer than the new one. The later check therefore
    // fails if the new bytes were written over the start of the old file instead of replacing it.
    writePlain(path, std::string(10000, 'x'));
    writeFileAtomically(path, "2021/9/14,a\r\n");
    EXPECT_EQ(contentOf(path), "2021/9/14,a\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"PerchletDay2.csv"});
}

// Windows' ReplaceFileW carries the hidden attribute over to the new file;
// Wine's replaces the file without it. Both replace the content.
TEST_F(AtomicFileWindows, ReplacesHiddenFile)
{
    const std::string path = pathOf("Perchlet.ini");
    writePlain(path, "old");
    ASSERT_TRUE(::SetFileAttributesW(toWide(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
    writeFileAtomically(path, "new");
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(entries(), std::vector<std::string>{"Perchlet.ini"});
}

TEST_F(AtomicFileWindows, WritesPathWithJapaneseName)
{
    const std::string path = pathOf("設定 ファイル.ini");
    writeFileAtomically(path, "令和");
    EXPECT_EQ(contentOf(path), "令和");
    EXPECT_EQ(entries(), std::vector<std::string>{"設定 ファイル.ini"});
}

TEST_F(AtomicFileWindows, ReadOnlyFileIsKeptAndReported)
{
    const std::string path = pathOf("Perchlet.ini");
    writePlain(path, "old");
    ASSERT_TRUE(::SetFileAttributesW(toWide(path).c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        // Reaching the next line means the write succeeded, which the test counts as a failure.
        // The message checked below is the path followed by the program's Japanese text.
        writeFileAtomically(path, "new");
        FAIL() << "a read-only file was replaced";
    } catch (const FileWriteError &error) {
        EXPECT_EQ(std::string(error.what()), path + " に書き込めません");
        EXPECT_EQ(error.path(), path);
    }
    EXPECT_EQ(contentOf(path), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"Perchlet.ini"});
}

TEST_F(AtomicFileWindows, MissingFolderIsReported)
{
    // The subfolder does not exist. An empty listing of the test folder shows that no temporary
    // was made beside it either.
    const std::string path = pathOf("missing\\Perchlet.ini");
    EXPECT_THROW(writeFileAtomically(path, "new"), FileWriteError);
    EXPECT_TRUE(entries().empty());
}

TEST_F(AtomicFileWindows, FolderInThePlaceOfTheFileIsKept)
{
    const std::string path = pathOf("Perchlet.ini");
    fs::create_directory(fs::path(toWide(path)));
    EXPECT_THROW(writeFileAtomically(path, "new"), FileWriteError);
    EXPECT_TRUE(fs::is_directory(fs::path(toWide(path))));
    EXPECT_EQ(entries(), std::vector<std::string>{"Perchlet.ini"});
}

TEST_F(AtomicFileWindows, LeftoverTemporariesOfTheSameFileAreRemoved)
{
    const std::string path = pathOf("Perchlet.ini");
    // These two names have six letters or digits after ".tmp-" and are removed. The names kept
    // below differ in length or form, belong to another file, or are a folder.
    writePlain(pathOf("Perchlet.ini.tmp-a1B2c3"), "crashed");
    writePlain(pathOf("Perchlet.ini.tmp-zzzzzz"), "crashed");
    // Not temporaries of this file: other names, another file's, a folder.
    writePlain(pathOf("Perchlet.ini.tmp-abc"), "keep");
    writePlain(pathOf("Perchlet.ini.tmp-abc-de"), "keep");
    writePlain(pathOf("PerchletDay2.csv.tmp-a1B2c3"), "keep");
    fs::create_directory(fs::path(toWide(pathOf("Perchlet.ini.tmp-folder"))));
    writeFileAtomically(path, "new");
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(entries(), (std::vector<std::string>{
                             "Perchlet.ini", "Perchlet.ini.tmp-abc", "Perchlet.ini.tmp-abc-de",
                             "Perchlet.ini.tmp-folder", "PerchletDay2.csv.tmp-a1B2c3"}));
}

TEST_F(AtomicFileWindows, TemporaryInUseByAnotherWriterStays)
{
    const std::string path = pathOf("Perchlet.ini");
    // This file has the same six-character form as the leftovers, but a writer still holds it
    // open.
    const std::string busy = pathOf("Perchlet.ini.tmp-Busy01");
    // Held open as a writer holds its temporary, sharing reading, writing
    // and deletion.
    UniqueHandle held(::CreateFileW(toWide(busy).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    writeFileAtomically(path, "new");
    // A file deleted while open stays listed until its last handle closes.
    held.reset();
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(entries(), (std::vector<std::string>{"Perchlet.ini", "Perchlet.ini.tmp-Busy01"}));
}

TEST_F(AtomicFileWindows, ReadWholeFile)
{
    const std::string path = pathOf("PerchletDay1.csv");
    std::string bytes = "stale";
    // A missing file and a missing folder both give false rather than an exception.
    EXPECT_FALSE(readWholeFile(path, bytes));
    EXPECT_FALSE(readWholeFile(pathOf("missing\\PerchletDay1.csv"), bytes));
    // A byte-order mark and 100000 bytes check that the content comes back unchanged and in full.
    const std::string content = std::string("\xef\xbb\xbf", 3) + std::string(100000, 'a') + "\0z";
    writePlain(path, content);
    EXPECT_TRUE(readWholeFile(path, bytes));
    EXPECT_EQ(bytes, content);
}

TEST_F(AtomicFileWindows, FileHeldForWritingCannotBeRead)
{
    const std::string path = pathOf("PerchletDay2.csv");
    // Another program writing the file without sharing it.
    UniqueHandle writer(::CreateFileW(toWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer);
    std::string bytes;
    EXPECT_THROW(readWholeFile(path, bytes), std::runtime_error);
}

} // namespace
} // namespace perchlet
