#pragma once

// Replacing a file whole: the bytes go to a temporary file beside the target,
// reach the disk, and are renamed over it. A failure or a crash at any moment
// leaves either the old file or the new one, never a mix.

#include <stdexcept>
#include <string>
#include <string_view>

namespace perchlet {

// A file that could not be written; the message is "<path> に書き込めません".
class FileWriteError : public std::runtime_error
{
public:
    explicit FileWriteError(const std::string &path);
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// Writes bytes as the whole new content of path; throws FileWriteError.
// The file keeps the permissions of the one it replaces.
void writeFileAtomically(const std::string &path, std::string_view bytes);

} // namespace perchlet
