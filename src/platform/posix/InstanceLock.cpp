/*
 * Holds one exclusive flock on a file to keep a single instance; the constructor records Held or
 * HeldElsewhere, or leaves state_ as it was when opening or locking fails otherwise. Only the
 * holder can publish a note, and any instance can read it.
 */
#include "InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace perchlet {

struct InstanceLock::Handle
{
    int fd = -1;
    ~Handle()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

InstanceLock::InstanceLock(const std::string &path)
    : handle_(std::make_unique<Handle>())
{
    handle_->fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A file that cannot be opened for writing is opened read-only; flock still works on that
    // descriptor, and note() can still read it.
    if (handle_->fd < 0)
        handle_->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle_->fd < 0)
        return;
    // flock belongs to the open file: another open of the same file, in this
    // process or another, is refused while this one holds it.
    int result;
    do {
        result = ::flock(handle_->fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        state_ = State::Held;
    else if (errno == EWOULDBLOCK)
        state_ = State::HeldElsewhere;
}

InstanceLock::~InstanceLock() = default;

InstanceLock::State InstanceLock::state() const
{
    return state_;
}

bool InstanceLock::publish(const std::string &note)
{
    // The file is emptied first, so a note shorter than the last one leaves none of the old text
    // behind.
    if (state_ != State::Held || ::ftruncate(handle_->fd, 0) != 0)
        return false;
    std::size_t written = 0;
    while (written < note.size()) {
        const ssize_t count = ::pwrite(handle_->fd, note.data() + written, note.size() - written,
                                       static_cast<off_t>(written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

std::string InstanceLock::note() const
{
    std::string text;
    if (handle_->fd < 0)
        return text;
    char buffer[256];
    for (;;) {
        const ssize_t count =
            ::pread(handle_->fd, buffer, sizeof buffer, static_cast<off_t>(text.size()));
        if (count < 0 && errno == EINTR)
            continue;
        // Reading stops at the end of the file, on an error, or once more than 4096 bytes are
        // gathered, so a note is at most 4352 bytes.
        if (count <= 0 || text.size() > 4096)
            break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

} // namespace perchlet
