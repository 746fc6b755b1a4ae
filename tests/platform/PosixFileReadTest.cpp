// Reading files whole and reading until a buffer is full, across reads that
// return only part of what was asked for.

#include "AtomicFile.h"
#include "FileBytes.h"
#include "FileRead.h"
#include "FileReading.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace perchlet;

namespace {

// Sizes around the block the whole-file read works in.
TEST(PosixFileRead, ReadsWholeFilesOfEverySizeAroundItsBlock)
{
    const perchlet::testing::TemporaryDirectory folder;
    for (const std::size_t size :
         std::initializer_list<std::size_t>{0, 1, 65535, 65536, 65537, 131072, 200003}) {
        SCOPED_TRACE(size);
        std::string written(size, '\0');
        for (std::size_t index = 0; index < size; ++index)
            written[index] = static_cast<char>(index * 7 + index / 251);
        const std::string path = folder.file("file.bin");
        perchlet::testing::writeBytes(path, written);

        std::string bytes = "left over from before";
        ASSERT_TRUE(readWholeFile(path, bytes));
        EXPECT_EQ(bytes.size(), size);
        EXPECT_TRUE(bytes == written);
    }
}

// A packet socket hands out one packet per read, as a slow device or a pipe
// fed piecewise would; the buffer is still filled from all of them.
TEST(PosixFileRead, FillsTheBufferAcrossShortReadsAndStopsAtTheEnd)
{
    struct Row
    {
        const char *name;
        std::vector<std::string> packets;
        std::size_t bufferSize;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"AllPacketsFit", {"ab", "cde", "f"}, 16, "abcdef"},
        {"BufferFullMidway", {"ab", "cde", "f"}, 4, "abcd"},
        {"NothingSent", {}, 8, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
        for (const std::string &packet : row.packets)
            ASSERT_EQ(::write(ends[1], packet.data(), packet.size()),
                      static_cast<ssize_t>(packet.size()));
        ::shutdown(ends[1], SHUT_WR);

        std::string buffer(row.bufferSize, '\0');
        const std::ptrdiff_t count = posix::readToEnd(ends[0], buffer.data(), buffer.size());
        ASSERT_GE(count, 0);
        EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(count)), row.expected);
        ::close(ends[0]);
        ::close(ends[1]);
    }
}

TEST(PosixFileRead, ReportsAReadErrorAndAMissingFile)
{
    char buffer[8];
    EXPECT_EQ(posix::readToEnd(-1, buffer, sizeof buffer), -1);
    EXPECT_EQ(posix::readOnce(-1, buffer, sizeof buffer), -1);
    EXPECT_FALSE(posix::FileDescriptor("/nonexistent/perchlet").isOpen());

    std::string bytes;
    EXPECT_FALSE(readWholeFile("/nonexistent-perchlet-file", bytes));
    // A folder opens but cannot be read as a file.
    EXPECT_THROW(readWholeFile(fs::temp_directory_path().string(), bytes), std::runtime_error);
}

} // namespace
