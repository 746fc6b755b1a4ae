#pragma once

// One running copy per folder of files: a lock on a small file beside the
// settings, held for the life of the process. The system releases it when the
// process ends in any way, a crash or a kill included, so a stale lock never
// blocks the next start. The file also carries a short note from the copy
// that holds it (its window), for a second start to find that copy.

#include <memory>
#include <string>

namespace perchlet {

class InstanceLock
{
public:
    enum class State {
        Held,          // this process holds the lock
        HeldElsewhere, // another process holds it
        Unavailable,   // the file could not be opened or locked: no guard
    };

    // Tries to take the lock on the file at path (UTF-8), making the file
    // when missing. Never waits.
    explicit InstanceLock(const std::string &path);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    State state() const;
    // Replaces the note while the lock is held; whether it was written.
    bool publish(const std::string &note);
    // The note of the file, as the copy that holds the lock wrote it; empty
    // when there is none or it cannot be read.
    std::string note() const;

    struct Handle;

private:
    std::unique_ptr<Handle> handle_;
    State state_ = State::Unavailable;
};

} // namespace perchlet
