#include "AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace perchlet {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class AtomicFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "perchlet-atomic-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }
    void TearDown() override
    {
        fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(directory_);
    }

    std::string pathOf(const std::string &name) const { return (directory_ / name).string(); }

    static std::string contentOf(const std::string &path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    static void writePlain(const std::string &path, const std::string &bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static mode_t modeOf(const std::string &path)
    {
        struct stat status = {};
        ::stat(path.c_str(), &status);
        return status.st_mode & 07777;
    }

    // Names in the directory, to see that no temporary file is left behind.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(directory_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Expects the write to fail with the path in the message.
    static void expectWriteError(const std::string &path, const std::string &bytes)
    {
        try {
            writeFileAtomically(path, bytes);
            ADD_FAILURE() << "write to " << path << " succeeded";
        } catch (const FileWriteError &error) {
            EXPECT_EQ(std::string(error.what()), path + " に書き込めません");
            EXPECT_EQ(error.path(), path);
        }
    }

    fs::path directory_;
};

TEST_F(AtomicFile, CreatesNewFileWithExactBytes)
{
    const std::string path = pathOf("Perchlet.ini");
    const std::string bytes = std::string("[Form]\r\nTop=1\r\n\0binary\xff", 22);
    writeFileAtomically(path, bytes);
    EXPECT_EQ(contentOf(path), bytes);
    EXPECT_EQ(entries(), std::vector<std::string>{"Perchlet.ini"});
}

TEST_F(AtomicFile, ReplacesExistingFileWholeAndKeepsItsMode)
{
    const std::string path = pathOf("PerchletDay2.csv");
    writePlain(path, "2021/1/1,a long old line that is longer than the new content\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    writeFileAtomically(path, "2021/2/1,new\r\n");
    EXPECT_EQ(contentOf(path), "2021/2/1,new\r\n");
    EXPECT_EQ(modeOf(path), mode_t{0640});
    EXPECT_EQ(entries(), std::vector<std::string>{"PerchletDay2.csv"});

    writeFileAtomically(path, "");
    EXPECT_EQ(contentOf(path), "");
}

TEST_F(AtomicFile, FailsIntoMissingDirectory)
{
    expectWriteError(pathOf("missing/Perchlet.ini"), "x");
    EXPECT_TRUE(entries().empty());
}

TEST_F(AtomicFile, ReadOnlyDirectoryKeepsOldFile)
{
    const std::string path = pathOf("Perchlet.ini");
    writePlain(path, "old");
    ASSERT_EQ(::chmod(directory_.c_str(), 0555), 0);
    // Privileged users write regardless of permission bits.
    if (::access(directory_.c_str(), W_OK) == 0)
        GTEST_SKIP() << "permission bits do not bind this user";

    expectWriteError(path, "new");
    EXPECT_EQ(contentOf(path), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"Perchlet.ini"});
}

TEST_F(AtomicFile, ReadOnlyFileKeepsOldContent)
{
    const std::string path = pathOf("Perchlet.ini");
    writePlain(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    if (::access(path.c_str(), W_OK) == 0)
        GTEST_SKIP() << "permission bits do not bind this user";

    expectWriteError(path, "new");
    EXPECT_EQ(contentOf(path), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"Perchlet.ini"});
}

TEST_F(AtomicFile, ReadWholeFileReadsAllBytesAndReportsMissingFile)
{
    std::string bytes = "kept";
    EXPECT_FALSE(readWholeFile(pathOf("missing.csv"), bytes));

    // Larger than one read, with a zero byte inside.
    std::string large(200000, 'a');
    large[100000] = '\0';
    const std::string path = pathOf("large.csv");
    writePlain(path, large);
    ASSERT_TRUE(readWholeFile(path, bytes));
    EXPECT_EQ(bytes, large);
}

} // namespace
} // namespace perchlet
