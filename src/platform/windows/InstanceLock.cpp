/*
 * Holds a single-instance lock on a file. The constructor opens or creates the file and tries an
 * exclusive one-byte lock far past its content, recording whether it got the lock or another
 * process holds it. Only the holder may publish a note, which becomes the file's whole content.
 * Any instance, including one that lost the lock, can read that note back through note().
 */
#include "InstanceLock.h"

#include "WideText.h"
#include "WindowsApi.h"

namespace perchlet {

namespace {

// The locked byte lies far beyond the note, so the note stays readable by the
// second start while the lock is held (a locked range cannot be read).
constexpr DWORD LockedOffsetHigh = 1; // 4 GiB

OVERLAPPED lockedRange()
{
    OVERLAPPED range{};
    range.Offset = 0;
    range.OffsetHigh = LockedOffsetHigh;
    return range;
}

} // namespace

struct InstanceLock::Handle
{
    HANDLE file = INVALID_HANDLE_VALUE;
    ~Handle()
    {
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file); // releases the lock too
    }
};

InstanceLock::InstanceLock(const std::string &path)
    : handle_(std::make_unique<Handle>())
{
    const std::wstring wide = toWide(path);
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    handle_->file = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // When the file cannot be opened for writing, a read-only handle still lets note() read the
    // holder's note.
    if (handle_->file == INVALID_HANDLE_VALUE)
        handle_->file = ::CreateFileW(wide.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_->file == INVALID_HANDLE_VALUE)
        return;
    OVERLAPPED range = lockedRange();
    // LOCKFILE_FAIL_IMMEDIATELY makes the call return at once; only ERROR_LOCK_VIOLATION means
    // another handle holds the lock, and any other failure leaves state_ as initialized.
    if (::LockFileEx(handle_->file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                     &range))
        state_ = State::Held;
    else if (::GetLastError() == ERROR_LOCK_VIOLATION)
        state_ = State::HeldElsewhere;
}

InstanceLock::~InstanceLock() = default;

InstanceLock::State InstanceLock::state() const
{
    return state_;
}

bool InstanceLock::publish(const std::string &note)
{
    if (state_ != State::Held)
        return false;
    LARGE_INTEGER start{};
    // The file is cut at offset 0 before writing, so a shorter note leaves no tail of the previous
    // one.
    if (!::SetFilePointerEx(handle_->file, start, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(handle_->file))
        return false;
    DWORD written = 0;
    return ::WriteFile(handle_->file, note.data(), static_cast<DWORD>(note.size()), &written,
                       nullptr) &&
           written == note.size();
}

std::string InstanceLock::note() const
{
    std::string text;
    if (handle_->file == INVALID_HANDLE_VALUE)
        return text;
    char buffer[256];
    OVERLAPPED at{};
    DWORD count = 0;
    while (text.size() <= 4096) {
        at.Offset = static_cast<DWORD>(text.size());
        if (!::ReadFile(handle_->file, buffer, sizeof buffer, &count, &at) || count == 0)
            break;
        text.append(buffer, count);
    }
    return text;
}

} // namespace perchlet
