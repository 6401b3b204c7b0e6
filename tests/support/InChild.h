#pragma once

// Work that may hang, run where a hang fails only its own row: in a child
// process, killed once the bound has passed.

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/WaitUntil.h"

namespace OrvaneTest {

// The bound of work run in a child: far above the longest a Save or a read
// takes on a busy machine, far below ctest's limit, so that work that hangs
// fails its row and the rows after it still run.
constexpr int kChildBoundMs = kSlowWorkMs;

// Runs work in a child process and gives back in *answer what it returned.
// False, with why in *why, where the child did not end within the bound (it
// is then killed) or ended otherwise than by returning.
inline bool InChild(const std::function<QByteArray()>& work, QByteArray* answer, QString* why)
{
    answer->clear();
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        *why = QString("no pipe: ") + strerror(errno);
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        *why = QString("no child: ") + strerror(errno);
        close(channel[0]);
        close(channel[1]);
        return false;
    }
    if (child == 0) {
        close(channel[0]);
        const QByteArray bytes = work();
        qint64 sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = write(channel[1], bytes.constData() + sent, size_t(bytes.size() - sent));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                _exit(1);
            sent += n;
        }
        _exit(0);
    }
    close(channel[1]);
    const bool ended = WaitUntil(
        [&] {
            struct pollfd ready = {channel[0], POLLIN, 0};
            if (poll(&ready, 1, 0) <= 0)
                return false;
            char buffer[4096];
            const ssize_t n = read(channel[0], buffer, sizeof buffer);
            if (n > 0)
                answer->append(buffer, int(n));
            return n == 0 || (n < 0 && errno != EINTR);
        },
        kChildBoundMs);
    close(channel[0]);
    if (!ended)
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!ended)
        *why = QString("the child did not end within %1 s").arg(kChildBoundMs / 1000);
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        *why = WIFSIGNALED(status) ? QString("the child ended by signal %1").arg(WTERMSIG(status))
                                   : QString("the child ended with %1").arg(WEXITSTATUS(status));
    else
        return true;
    return false;
}

} // namespace OrvaneTest
