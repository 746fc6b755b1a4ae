#pragma once

// Runs a check in a child process that, when the tests run as root, first
// becomes the user and group "nobody" (65534), so that permission bits bind it
// as they bind an ordinary user. Files the check touches must lie in a folder
// that user can reach (a TemporaryDirectory under /tmp, opened up with chmod).

#include <exception>
#include <functional>
#include <grp.h>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace perchlet::testing {

inline constexpr uid_t UnprivilegedId = 65534;

// The check returns its complaint, empty when all was well. The result is that
// complaint; a child that could not drop its privileges, threw, or died says so.
inline std::string runAsUnprivileged(const std::function<std::string()> &check)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("cannot make a pipe");
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("cannot fork");
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string complaint;
        int exitStatus = 0;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 ||
                                 ::setresgid(UnprivilegedId, UnprivilegedId, UnprivilegedId) != 0 ||
                                 ::setresuid(UnprivilegedId, UnprivilegedId, UnprivilegedId) != 0 ||
                                 ::geteuid() != UnprivilegedId)) {
            complaint = "the checking process could not become nobody";
            exitStatus = 2;
        } else {
            try {
                complaint = check();
            } catch (const std::exception &error) {
                complaint = std::string("unexpected exception: ") + error.what();
            }
            exitStatus = complaint.empty() ? 0 : 1;
        }
        const char *data = complaint.data();
        std::size_t left = complaint.size();
        while (left > 0) {
            const ssize_t written = ::write(pipeEnds[1], data, left);
            if (written <= 0)
                break;
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        ::_exit(exitStatus);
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
    if (WEXITSTATUS(status) != 0 && complaint.empty())
        return "the checking process failed without a message";
    if (WEXITSTATUS(status) == 0 && !complaint.empty())
        return "inconsistent report: " + complaint;
    return complaint;
}

} // namespace perchlet::testing
