/*
 * Path helpers on std::filesystem and stat: making a path absolute, and telling whether a path
 * names a folder.
 */
#include "FilePaths.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace perchlet {

std::string absolutePath(const std::string &path)
{
    if (path.empty())
        return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // On error the path comes back as given.
    return error ? path : absolute.string();
}

bool isFolder(const std::string &path)
{
    struct stat status
    {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace perchlet
