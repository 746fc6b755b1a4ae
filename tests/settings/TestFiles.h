#pragma once

// Files for the settings tests: a fresh directory per test, whole-file reads
// and writes, the fixture files, and running a check as an unprivileged user.

#include "AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace perchlet::testing {

class TemporaryDirectory
{
public:
    explicit TemporaryDirectory(const std::string &parent = ::testing::TempDir())
    {
        std::string pattern = (std::filesystem::path(parent) / "perchlet-settings-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary directory");
        path_ = pattern;
    }
    ~TemporaryDirectory()
    {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory &) = delete;
    TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << bytes;
    if (!stream.flush())
        throw std::runtime_error("cannot write " + path);
}

// The file's bytes; nothing when it does not exist.
inline std::optional<std::string> readBytes(const std::string &path)
{
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return std::nullopt;
    return bytes;
}

inline std::string fixtureBytes(const std::string &name)
{
    return readBytes(std::string(SETTINGS_FIXTURES) + "/" + name).value();
}

// Runs check in a child process that, when the test runs as root, first
// becomes the user "nobody", so that file permissions apply. The result is
// check's complaint, empty when all was well; nothing when the child could
// not drop its privileges.
inline std::optional<std::string> runAsUnprivileged(const std::function<std::string()> &check)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("cannot make a pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string complaint = "\x01";
        if (::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0)) {
            try {
                complaint = check();
            } catch (const std::exception &error) {
                complaint = std::string("unexpected exception: ") + error.what();
            }
        }
        [[maybe_unused]] const auto written =
            ::write(pipeEnds[1], complaint.data(), complaint.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string complaint;
    char buffer[512];
    ssize_t count;
    while ((count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        complaint.append(buffer, static_cast<std::size_t>(count));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return "the checking process did not end normally";
    if (complaint == "\x01")
        return std::nullopt;
    return complaint;
}

} // namespace perchlet::testing
