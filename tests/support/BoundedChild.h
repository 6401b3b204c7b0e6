// Runs a piece of a test in a forked child that is ended after a bound, so
// that an open, a read or a write that waits fails its row instead of hanging
// the program, and so that no row sees what an earlier one left in a
// process-wide object.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OrvaneTest {

constexpr auto kChildBound = std::chrono::seconds(30);
constexpr const char* kChildStillRunning = "still running after 30 s";

// What run returns, as the child sent it; kChildStillRunning where the child
// had not ended within kChildBound (it is then killed).
inline std::string InABoundedChild(const std::function<std::string()>& run)
{
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0)
        return std::string("no pipe: ") + strerror(errno);
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return std::string("no fork: ") + strerror(errno);
    }
    if (child == 0) {
        close(channel[0]);
        const std::string text = run();
        _exit(write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string heard;
    const auto deadline = std::chrono::steady_clock::now() + kChildBound;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{channel[0], POLLIN, 0};
        const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0) {
            kill(child, SIGKILL);
            heard = kChildStillRunning;
            break;
        }
        char buffer[4096];
        const ssize_t n = read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        heard.append(buffer, static_cast<size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return heard;
}

}  // namespace OrvaneTest
