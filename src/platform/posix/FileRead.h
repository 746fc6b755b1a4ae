#pragma once

// Reading files on a POSIX system: an owned descriptor and the one read loop
// that every reader of a file shares, safe against interrupting signals.

#include <cstddef>

namespace perchlet::posix {

// A file opened for reading, closed with the object.
class FileDescriptor
{
public:
    explicit FileDescriptor(const char *path);
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    bool isOpen() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

// One read into buffer, repeated when a signal interrupts it before any byte
// arrives. The number of bytes read, 0 at the end of the file, -1 on an error.
std::ptrdiff_t readOnce(int descriptor, char *buffer, std::size_t size);

// Reads until buffer is full or the file ends. The number of bytes read, or
// -1 on an error.
std::ptrdiff_t readToEnd(int descriptor, char *buffer, std::size_t size);

} // namespace perchlet::posix
