#include "PurgeProcessController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Log.h"

namespace {

void LogError(const QString& text)
{
    Log_Error("%s", text.toUtf8().constData());
}

// The text of errno, read at once.
QString SystemError()
{
    return QString::fromLocal8Bit(strerror(errno));
}

class Fd
{
public:
    explicit Fd(int fd = -1) : m_Fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_Fd; }
    void reset(int fd = -1)
    {
        if (m_Fd >= 0)
            close(m_Fd);
        m_Fd = fd;
    }

private:
    int m_Fd;
};

// Everything the started copy's side needs, made before the fork: after it
// only async-signal-safe calls run there, so nothing may be allocated.
struct ExecPlan
{
    QByteArray program;
    std::vector<QByteArray> words;
    std::vector<char*> argv;  // points into program and words, null-terminated
    QByteArray workingDir;    // empty: the client's
    long fdLimit = 0;         // the highest descriptor number + 1, for plain close()
};

ExecPlan MakeExecPlan(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    ExecPlan plan;
    plan.program = QFile::encodeName(program);
    plan.words.reserve(static_cast<size_t>(arguments.size()));
    for (const QString& argument : arguments)
        plan.words.push_back(QFile::encodeName(argument));
    plan.argv.push_back(plan.program.data());
    for (QByteArray& word : plan.words)
        plan.argv.push_back(word.data());
    plan.argv.push_back(nullptr);
    plan.workingDir = QFile::encodeName(workingDir);
    const long limit = sysconf(_SC_OPEN_MAX);
    plan.fdLimit = limit > 0 ? limit : 1024;
    return plan;
}

// What the copy's side reports through the failure pipe before it gives up.
struct StartFailure
{
    int step;
    int error;
};

enum StartStep { kStepFork = 1, kStepNullDevice, kStepStandardFiles, kStepWorkingDir, kStepExec };

const char* StepName(int step)
{
    switch (step) {
    case kStepFork: return "fork";
    case kStepNullDevice: return "open /dev/null";
    case kStepStandardFiles: return "dup2 onto 0 to 2";
    case kStepWorkingDir: return "chdir";
    case kStepExec: return "exec";
    }
    return "start";
}

const char kNullDevice[] = "/dev/null";

[[noreturn]] void ReportAndExit(int reportFd, int step)
{
    const StartFailure failure{step, errno};
    const ssize_t written = write(reportFd, &failure, sizeof failure);
    (void)written;
    _exit(127);
}

// Closes every descriptor from 3 up but keep.
void CloseAllButStandardAnd(int keep, long fdLimit)
{
    if ((keep == 3 || close_range(3, static_cast<unsigned>(keep - 1), 0) == 0)
        && close_range(static_cast<unsigned>(keep + 1), ~0U, 0) == 0)
        return;
    for (long fd = 3; fd < fdLimit; ++fd) {
        if (fd != keep)
            close(static_cast<int>(fd));
    }
}

// The copy's own process, between the fork and the exec: async-signal-safe
// calls only. The report pipe is close-on-exec, so a successful exec closes it.
[[noreturn]] void ExecCopy(const ExecPlan& plan, int reportFd)
{
    const int null = open(kNullDevice, O_RDWR);
    if (null < 0)
        ReportAndExit(reportFd, kStepNullDevice);
    for (int fd = 0; fd < 3; ++fd) {
        if (dup2(null, fd) < 0)
            ReportAndExit(reportFd, kStepStandardFiles);
    }
    CloseAllButStandardAnd(reportFd, plan.fdLimit);
    if (!plan.workingDir.isEmpty() && chdir(plan.workingDir.constData()) != 0)
        ReportAndExit(reportFd, kStepWorkingDir);
    // Ignored signals survive exec: the client ignores SIGPIPE, and whatever
    // started the client may have left others ignored (SIGTERM would make
    // every stop wait for its kill). A copy starts with the defaults. The
    // numbers that cannot be caught, or that the C library keeps for itself,
    // are refused, and stay as they are.
    struct sigaction byDefault;
    memset(&byDefault, 0, sizeof byDefault);
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(plan.program.constData(), plan.argv.data());
    ReportAndExit(reportFd, kStepExec);
}

// A fork for a process that may only make async-signal-safe calls: no fork
// handlers of the client's libraries run in it.
pid_t ForkBare()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    return _Fork();
#else
    return fork();
#endif
}

// A close-on-exec pipe whose ends lie above the standard descriptors, which
// the copy's side replaces.
bool MakePipe(Fd& readEnd, Fd& writeEnd)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    for (int& fd : fds) {
        if (fd < 3) {
            const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
            close(fd);
            fd = moved;
        }
    }
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return readEnd.get() >= 0 && writeEnd.get() >= 0;
}

// Reads up to size bytes, until end of file; the count read, or -1.
ssize_t ReadUpTo(int fd, void* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, static_cast<char*>(data) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Double fork: the middle process starts a session of its own, forks the copy,
// reports the copy's id and ends at once, so the copy is nobody's child here.
qint64 SpawnDetached(const ExecPlan& plan, QString* error)
{
    Fd idRead, idWrite, failureRead, failureWrite;
    if (!MakePipe(idRead, idWrite) || !MakePipe(failureRead, failureWrite)) {
        *error = "pipe failed: " + SystemError();
        return -1;
    }
    const pid_t middle = fork();
    if (middle < 0) {
        *error = "fork failed: " + SystemError();
        return -1;
    }
    if (middle == 0) {
        setsid();
        const pid_t copy = ForkBare();
        if (copy == 0)
            ExecCopy(plan, failureWrite.get());
        if (copy < 0)
            ReportAndExit(failureWrite.get(), kStepFork);
        const ssize_t written = write(idWrite.get(), &copy, sizeof copy);
        _exit(written == static_cast<ssize_t>(sizeof copy) ? 0 : 1);
    }
    idWrite.reset();
    failureWrite.reset();
    pid_t copy = -1;
    const ssize_t idBytes = ReadUpTo(idRead.get(), &copy, sizeof copy);
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    // End of file without a report: the exec closed the pipe.
    StartFailure failure{0, 0};
    if (ReadUpTo(failureRead.get(), &failure, sizeof failure) == static_cast<ssize_t>(sizeof failure)) {
        *error = QString("%1 failed: %2").arg(StepName(failure.step), QString::fromLocal8Bit(strerror(failure.error)));
        return -1;
    }
    if (idBytes != static_cast<ssize_t>(sizeof copy) || copy <= 0) {
        *error = "no process id came back";
        return -1;
    }
    return copy;
}

// The program's path as /proc/<id>/exe shows it: links resolved; a file that
// is gone resolves through its folder.
QByteArray CanonicalProgram(const QString& program)
{
    const QFileInfo info(program);
    QString path = info.canonicalFilePath();
    if (path.isEmpty()) {
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        path = folder.isEmpty() ? info.absoluteFilePath() : folder + "/" + info.fileName();
    }
    return QFile::encodeName(path);
}

// The target of /proc/<id>/exe; empty when the process is gone, a zombie or not readable.
QByteArray ExeOf(qint64 pid)
{
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return QByteArray();
        if (static_cast<size_t>(n) < buffer.size())
            return QByteArray(buffer.data(), static_cast<int>(n));
        buffer.resize(buffer.size() * 2);
    }
}

bool RunsProgram(qint64 pid, const QByteArray& program)
{
    const QByteArray exe = ExeOf(pid);
    return !exe.isEmpty() && (exe == program || exe == program + " (deleted)");
}

int PidfdOpen(qint64 pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0u));
}

int PidfdSignal(int pidfd, int signal)
{
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0u));
}

// True once the process behind the pidfd has ended, within timeoutMs.
bool WaitPidfd(int pidfd, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        pollfd p{pidfd, POLLIN, 0};
        const int n = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// Without a pidfd the process can only be watched by its id.
bool WaitGone(qint64 pid, const QByteArray& program, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (RunsProgram(pid, program)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

PurgeProcessController::StopResult StopByPlainId(qint64 pid, const QByteArray& program, int waitMs)
{
    using R = PurgeProcessController::StopResult;
    if (!RunsProgram(pid, program))
        return R::NotOurs;
    if (kill(static_cast<pid_t>(pid), SIGTERM) != 0)
        return errno == ESRCH ? R::Stopped : R::Failed;
    if (WaitGone(pid, program, waitMs))
        return R::Stopped;
    if (RunsProgram(pid, program) && kill(static_cast<pid_t>(pid), SIGKILL) != 0 && errno != ESRCH)
        return R::Failed;
    return WaitGone(pid, program, waitMs) ? R::Stopped : R::Failed;
}

} // namespace

SystemProcessController::SystemProcessController(int killWaitMs)
    : m_KillWaitMs(killWaitMs)
{
}

qint64 SystemProcessController::Start(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    // An absolute path only: no program is looked up by name.
    if (!QDir::isAbsolutePath(program)) {
        LogError(QString("Cannot start %1: not an absolute path").arg(program));
        return -1;
    }
    QString error;
    const qint64 pid = SpawnDetached(MakeExecPlan(program, arguments, workingDir), &error);
    if (pid <= 0)
        LogError(QString("Cannot start %1: %2").arg(program, error));
    return pid;
}

PurgeProcessController::StopResult SystemProcessController::Stop(qint64 pid, const QString& program)
{
    if (pid <= 1)
        return StopResult::NotOurs;
    const QByteArray expected = CanonicalProgram(program);
    const int pidfd = PidfdOpen(pid);
    if (pidfd < 0) {
        if (errno == ESRCH)
            return StopResult::NotOurs;
        return StopByPlainId(pid, expected, m_KillWaitMs);
    }
    Fd process(pidfd);
    if (!RunsProgram(pid, expected))
        return StopResult::NotOurs;
    // The check read the id's current process; it is the pidfd's own only if
    // that one still lives (otherwise the id may have been reused meanwhile).
    if (PidfdSignal(pidfd, 0) != 0)
        return StopResult::NotOurs;
    if (PidfdSignal(pidfd, SIGTERM) != 0)
        return errno == ESRCH ? StopResult::Stopped : StopResult::Failed;
    if (WaitPidfd(pidfd, m_KillWaitMs))
        return StopResult::Stopped;
    if (PidfdSignal(pidfd, SIGKILL) != 0 && errno != ESRCH)
        return StopResult::Failed;
    return WaitPidfd(pidfd, m_KillWaitMs) ? StopResult::Stopped : StopResult::Failed;
}
