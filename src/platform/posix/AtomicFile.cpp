#include "AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace perchlet {

namespace {

// Temporary files are named after their target: target + ".tmp-" + six
// letters or digits, the part mkostemp fills in.
constexpr std::string_view TemporarySuffix = ".tmp-";
constexpr std::size_t TemporaryUniquePart = 6;

// Closes a descriptor and removes the temporary file unless released.
class TemporaryFile
{
public:
    // A fresh, uniquely named file beside the target; a temporary left behind
    // by a crash never stands in the way of a later write. It stays locked
    // while it is in use, which tells it from a leftover.
    explicit TemporaryFile(const std::string &target)
        : path_(target + std::string(TemporarySuffix) + "XXXXXX")
    {
        descriptor_ = ::mkostemp(path_.data(), O_CLOEXEC);
        if (descriptor_ >= 0) {
            // The lock lives on a second descriptor of the same open file, so
            // it holds past close() until the rename is done.
            lock_ = ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
            if (lock_ >= 0)
                ::flock(lock_, LOCK_EX);
            ::fchmod(descriptor_, 0644);
        }
    }
    ~TemporaryFile()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        if (!kept_)
            ::unlink(path_.c_str());
        if (lock_ >= 0)
            ::close(lock_);
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool isOpen() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }
    const std::string &path() const { return path_; }
    bool close()
    {
        const int result = ::close(descriptor_);
        descriptor_ = -1;
        return result == 0;
    }
    void keep() { kept_ = true; }

private:
    std::string path_;
    int descriptor_ = -1;
    int lock_ = -1;
    bool kept_ = false;
};

bool writeAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string directoryOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool isTemporaryNameOf(std::string_view name, std::string_view targetName)
{
    if (name.size() != targetName.size() + TemporarySuffix.size() + TemporaryUniquePart ||
        !name.starts_with(targetName) ||
        name.substr(targetName.size(), TemporarySuffix.size()) != TemporarySuffix)
        return false;
    const std::string_view unique = name.substr(targetName.size() + TemporarySuffix.size());
    return std::all_of(unique.begin(), unique.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// Removes the temporaries of earlier writes of target that a crash left
// behind. A temporary that another writer still holds locked is in use and
// stays; so do folders, links and every other name.
void removeLeftoverTemporaries(const std::string &target)
{
    const std::string folder = directoryOf(target);
    const auto slash = target.find_last_of('/');
    const std::string targetName = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR *directory = ::opendir(folder.c_str());
    if (directory == nullptr)
        return;
    const int folderDescriptor = ::dirfd(directory);
    while (const dirent *entry = ::readdir(directory)) {
        if (!isTemporaryNameOf(entry->d_name, targetName))
            continue;
        const int descriptor = ::openat(folderDescriptor, entry->d_name,
                                        O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (descriptor < 0)
            continue;
        struct stat status
        {};
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
            ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folderDescriptor, entry->d_name, 0);
        ::close(descriptor);
    }
    ::closedir(directory);
}

} // namespace

FileWriteError::FileWriteError(const std::string &path)
    : std::runtime_error(path + " に書き込めません")
    , path_(path)
{}

void writeFileAtomically(const std::string &path, std::string_view bytes)
{
    // A link is written through: its target is replaced, the link stays.
    std::string target = path;
    char resolved[PATH_MAX];
    struct stat link
    {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        ::realpath(path.c_str(), resolved) != nullptr)
        target = resolved;

    // A file that exists but may not be written stays as it is, as the
    // system would refuse a write in place.
    struct stat existing
    {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && ::access(target.c_str(), W_OK) != 0)
        throw FileWriteError(path);

    removeLeftoverTemporaries(target);
    TemporaryFile temporary(target);
    if (!temporary.isOpen())
        throw FileWriteError(path);
    if (exists)
        ::fchmod(temporary.descriptor(), existing.st_mode & 07777);
    if (!writeAll(temporary.descriptor(), bytes) || ::fsync(temporary.descriptor()) != 0 ||
        !temporary.close())
        throw FileWriteError(path);
    if (::rename(temporary.path().c_str(), target.c_str()) != 0)
        throw FileWriteError(path);
    temporary.keep();

    // The rename itself reaches the disk with the directory.
    const int directory = ::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

} // namespace perchlet
