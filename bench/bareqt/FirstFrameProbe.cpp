// first_frame_probe SHIM TIMEOUT_SECONDS PROGRAM [ARGUMENTS...]
//
// Starts PROGRAM with SHIM preloaded, takes the monotonic clock right before
// exec, and prints the milliseconds until the program's first frame reached
// the window system, and the CPU time (user + system, all threads) the program
// had used by then. Then it stops the program with SIGTERM. Exit status 1 when
// the program ends or the time-out passes before a frame.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void stop(pid_t child)
{
    kill(child, SIGTERM);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SHIM TIMEOUT_SECONDS PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const std::string shim = argv[1];
    const int timeoutMilliseconds = std::atoi(argv[2]) * 1000;

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        std::perror("pipe");
        return 2;
    }
    fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);

    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        const char *preload = std::getenv("LD_PRELOAD");
        const std::string preloads = preload && *preload ? shim + ":" + preload : shim;
        setenv("LD_PRELOAD", preloads.c_str(), 1);
        setenv("FIRST_FRAME_PROBE_FD", std::to_string(pipeEnds[1]).c_str(), 1);
        // The environment is ready; only the clock reading stands between it
        // and exec.
        setenv("FIRST_FRAME_PROBE_T0", std::to_string(monotonicNanoseconds()).c_str(), 1);
        execv(argv[3], argv + 3);
        std::perror("exec");
        _exit(127);
    }
    close(pipeEnds[1]);

    char buffer[64] = {};
    std::size_t length = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (length < sizeof buffer - 1) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd waiting{pipeEnds[0], POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t got = read(pipeEnds[0], buffer + length, sizeof buffer - 1 - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += static_cast<std::size_t>(got);
        if (buffer[length - 1] == '\n')
            break;
    }
    stop(child);

    if (length == 0 || buffer[length - 1] != '\n') {
        std::fprintf(stderr, "%s: no frame from %s\n", argv[0], argv[3]);
        return 1;
    }
    char *rest = nullptr;
    const double wallMilliseconds = static_cast<double>(std::strtoll(buffer, &rest, 10)) / 1e6;
    const double processorMilliseconds = static_cast<double>(std::strtoll(rest, nullptr, 10)) / 1e6;
    std::printf("%.1f %.1f\n", wallMilliseconds, processorMilliseconds);
    return 0;
}
