// Runs a piece of a test in a forked child that is ended after a bound, so
// that an open, a read or a write that waits fails its row instead of hanging
// the program, and so that no row sees what an earlier one left in a
// process-wide object.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OrvaneTest {

constexpr auto kChildBound = std::chrono::seconds(30);
constexpr const char* kChildStillRunning = "still running after 30 s";
// The child's exit status where the work threw; what it sent is then why.
constexpr int kChildThrew = 3;

// Reads fd into *text until its end (every writer closed it) or until
// deadline, whichever comes first; true where the end came in time.
inline bool ReadToEndBy(int fd, std::chrono::steady_clock::time_point deadline, std::string* text)
{
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        text->append(buffer, static_cast<size_t>(n));
    }
}

// Runs run in a forked child and gives back in *answer what it returned.
// False, with why in *why, where the child did not end within kChildBound (it
// is then killed: kChildStillRunning) or ended otherwise than by returning.
inline bool RunInBoundedChild(const std::function<std::string()>& run, std::string* answer, std::string* why)
{
    answer->clear();
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        *why = std::string("no pipe: ") + strerror(errno);
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        *why = std::string("no fork: ") + strerror(errno);
        close(channel[0]);
        close(channel[1]);
        return false;
    }
    if (child == 0) {
        close(channel[0]);
        // Whatever the work throws ends the child here, told to the parent:
        // it must not unwind into the rest of the test program.
        std::string text;
        int code = 0;
        try {
            text = run();
        } catch (const std::exception& thrown) {
            text = std::string("the work threw: ") + thrown.what();
            code = kChildThrew;
        } catch (...) {
            text = "the work threw something other than an exception";
            code = kChildThrew;
        }
        size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = write(channel[1], text.data() + sent, text.size() - sent);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                _exit(1);
            sent += static_cast<size_t>(n);
        }
        _exit(code);
    }
    close(channel[1]);
    const bool ended = ReadToEndBy(channel[0], std::chrono::steady_clock::now() + kChildBound, answer);
    close(channel[0]);
    if (!ended)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended)
        *why = kChildStillRunning;
    else if (WIFEXITED(status) && WEXITSTATUS(status) == kChildThrew)
        why->swap(*answer);
    else if (WIFSIGNALED(status))
        *why = "the child ended by signal " + std::to_string(WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0)
        *why = "the child ended with " + std::to_string(WEXITSTATUS(status));
    else
        return true;
    return false;
}

// What run returned, or why it returned nothing (kChildStillRunning where
// the child did not end within the bound).
inline std::string InABoundedChild(const std::function<std::string()>& run)
{
    std::string answer;
    std::string why;
    return RunInBoundedChild(run, &answer, &why) ? answer : why;
}

}  // namespace OrvaneTest
