/*
 * Reads files through POSIX descriptors. readOnce retries reads that signals interrupt, readToEnd
 * repeats it until a buffer fills, and readWholeFile grows a string block by block over readToEnd.
 */
#include "FileRead.h"

#include "AtomicFile.h"
#include "FileReading.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace perchlet {

namespace posix {

FileDescriptor::FileDescriptor(const char *path)
    : descriptor_(::open(path, O_RDONLY | O_CLOEXEC))
{}

FileDescriptor::~FileDescriptor()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

std::ptrdiff_t readOnce(int descriptor, char *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, size);
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

std::ptrdiff_t readToEnd(int descriptor, char *buffer, std::size_t size)
{
    std::size_t length = 0;
    while (length < size) {
        const std::ptrdiff_t count = readOnce(descriptor, buffer + length, size - length);
        if (count < 0)
            return -1;
        // End of file: the bytes so far are the result, so a count short of size means the file
        // ended.
        if (count == 0)
            break;
        length += static_cast<std::size_t>(count);
    }
    return static_cast<std::ptrdiff_t>(length);
}

} // namespace posix

bool readWholeFile(const std::string &path, std::string &bytes)
{
    const posix::FileDescriptor file(path.c_str());
    if (!file.isOpen()) {
        // errno is still that of the open in the constructor; a missing file gives false, other
        // failures throw.
        if (errno == ENOENT)
            return false;
        throw std::runtime_error(path + " を開けません");
    }
    // Read in blocks until one comes back short: only the end of the file
    // leaves a block unfilled.
    constexpr std::size_t blockSize = 65536;
    bytes.clear();
    for (;;) {
        const std::size_t start = bytes.size();
        bytes.resize(start + blockSize);
        const std::ptrdiff_t count =
            posix::readToEnd(file.descriptor(), bytes.data() + start, blockSize);
        if (count < 0)
            throw std::runtime_error(path + " を読み込めません");
        // For example, a 70000-byte file reads 65536, then 4464 bytes, which is short, so the
        // string ends at 70000; an empty file returns true with no bytes.
        bytes.resize(start + static_cast<std::size_t>(count));
        if (static_cast<std::size_t>(count) < blockSize)
            return true;
    }
}

} // namespace perchlet
