#include "AtomicFile.h"
#include "FileReading.h"

#include "WideText.h"
#include "WindowsApi.h"

#include <algorithm>
#include <random>

namespace perchlet {

namespace {

// Temporary files are named after their target: target + ".tmp-" + six
// letters or digits.
constexpr std::wstring_view TemporarySuffix = L".tmp-";
constexpr std::size_t TemporaryUniquePart = 6;

bool isAlphanumeric(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool isTemporaryNameOf(std::wstring_view name, std::wstring_view targetName)
{
    if (name.size() != targetName.size() + TemporarySuffix.size() + TemporaryUniquePart)
        return false;
    // File names compare without regard to case on Windows.
    if (::CompareStringOrdinal(name.data(), static_cast<int>(targetName.size()), targetName.data(),
                               static_cast<int>(targetName.size()), TRUE) != CSTR_EQUAL ||
        name.substr(targetName.size(), TemporarySuffix.size()) != TemporarySuffix)
        return false;
    const std::wstring_view unique = name.substr(targetName.size() + TemporarySuffix.size());
    return std::all_of(unique.begin(), unique.end(), isAlphanumeric);
}

std::size_t nameStart(std::wstring_view path)
{
    const auto separator = path.find_last_of(L"\\/:");
    return separator == std::wstring_view::npos ? 0 : separator + 1;
}

// Removes the temporaries of earlier writes of target that a crash left
// behind. One that a writer still holds open is in use and stays: it can
// only be deleted through a handle that nobody else shares.
void removeLeftoverTemporaries(const std::wstring &target)
{
    const std::size_t start = nameStart(target);
    const std::wstring folder = target.substr(0, start);
    const std::wstring_view targetName = std::wstring_view(target).substr(start);
    WIN32_FIND_DATAW found = {};
    const std::wstring pattern = target + std::wstring(TemporarySuffix) + L"*";
    HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (!isTemporaryNameOf(found.cFileName, targetName))
            continue;
        const std::wstring leftover = folder + found.cFileName;
        UniqueHandle handle(::CreateFileW(leftover.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
                                          nullptr));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// A fresh, uniquely named file beside the target, removed unless kept. While
// it is being written its handle stays open, which tells it from a leftover;
// it is closed before the rename, which needs the file to itself.
class TemporaryFile
{
public:
    explicit TemporaryFile(const std::wstring &target)
    {
        static constexpr wchar_t Letters[] =
            L"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        std::random_device device;
        std::mt19937 generator(device() ^ ::GetCurrentProcessId() ^ ::GetTickCount());
        std::uniform_int_distribution<std::size_t> pick(0, std::size(Letters) - 2);
        for (int attempt = 0; attempt < 100 && !handle_; ++attempt) {
            path_ = target + std::wstring(TemporarySuffix);
            for (std::size_t index = 0; index < TemporaryUniquePart; ++index)
                path_ += Letters[pick(generator)];
            handle_ = UniqueHandle(::CreateFileW(path_.c_str(), GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!handle_ && ::GetLastError() != ERROR_FILE_EXISTS &&
                ::GetLastError() != ERROR_ALREADY_EXISTS)
                break;
        }
        created_ = handle_.valid();
    }
    ~TemporaryFile()
    {
        // Deleting while the handle is open is allowed by its sharing; the
        // file goes when the handle closes.
        if (created_ && !kept_)
            ::DeleteFileW(path_.c_str());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool isOpen() const { return handle_.valid(); }
    HANDLE handle() const { return handle_.get(); }
    const std::wstring &path() const { return path_; }
    void close() { handle_.reset(); }
    void keep() { kept_ = true; }

private:
    std::wstring path_;
    UniqueHandle handle_;
    bool created_ = false;
    bool kept_ = false;
};

bool writeAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

} // namespace

FileWriteError::FileWriteError(const std::string &path)
    : std::runtime_error(path + " に書き込めません")
    , path_(path)
{}

void writeFileAtomically(const std::string &path, std::string_view bytes)
{
    const std::wstring target = toWide(path);
    if (target.empty())
        throw FileWriteError(path);

    // A file that exists but may not be written stays as it is, as the
    // system would refuse a write in place.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists) {
        if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
            throw FileWriteError(path);
        const UniqueHandle probe(::CreateFileW(
            target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe)
            throw FileWriteError(path);
    }

    removeLeftoverTemporaries(target);
    TemporaryFile temporary(target);
    if (!temporary.isOpen())
        throw FileWriteError(path);
    if (!writeAll(temporary.handle(), bytes) || !::FlushFileBuffers(temporary.handle()))
        throw FileWriteError(path);
    temporary.close();

    // ReplaceFileW keeps the old file's attributes and security; it needs an
    // existing target, and where it fails the plain rename still replaces.
    bool replaced = exists && ::ReplaceFileW(target.c_str(), temporary.path().c_str(), nullptr,
                                             REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    if (!replaced)
        replaced = ::MoveFileExW(temporary.path().c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced)
        throw FileWriteError(path);
    temporary.keep();
}

bool readWholeFile(const std::string &path, std::string &bytes)
{
    const std::wstring wide = toWide(path);
    UniqueHandle file(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return false;
        throw std::runtime_error(path + " を開けません");
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr))
            throw std::runtime_error(path + " を読み込めません");
        if (count == 0)
            break;
        bytes.append(buffer, count);
    }
    return true;
}

} // namespace perchlet
