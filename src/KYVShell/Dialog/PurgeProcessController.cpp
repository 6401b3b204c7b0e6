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

// A folder with its links resolved, so that two spellings of one folder
// compare equal; one that does not exist, cleaned of "." and "..".
QString ResolvedFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

std::string ProcPath(pid_t pid, const char* entry)
{
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

int SystemOpenPidfd(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0u));
}

int SystemSignalPidfd(int pidfd, int signal)
{
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0u));
}

int SystemSignalPid(pid_t pid, int signal)
{
    return kill(pid, signal);
}

ssize_t SystemReadExe(pid_t pid, char* buffer, size_t size)
{
    return readlink(ProcPath(pid, "exe").c_str(), buffer, size);
}

ssize_t SystemReadCommandLine(pid_t pid, char* buffer, size_t size)
{
    const int fd = open(ProcPath(pid, "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const ssize_t n = ReadUpTo(fd, buffer, size);
    const int error = errno;
    close(fd);
    errno = error;
    return n;
}

const ProcessProbeOps kSystemProbeOps = {SystemOpenPidfd, SystemSignalPidfd, SystemSignalPid, SystemReadExe,
                                         SystemReadCommandLine};

// Longer than any command line we start: the program's path and six words,
// two of them paths.
constexpr size_t kCommandLineLimit = 64 * 1024;

using StopResult = PurgeProcessController::StopResult;

// What a recorded id is, as far as we may read it.
enum class Identity {
    Ours,        // it runs the program
    OutOfReach,  // its exe may not be read; its command line is the copy's
    Hidden,      // neither its exe nor its command line may be read (/proc mounted with hidepid)
    NotOurs      // gone, a zombie, or another program
};

// How /proc answers for a process that it hides (hidepid=2: ENOENT,
// hidepid=1: EPERM) or whose entries it closes to us (EACCES); ENOENT also
// for one that has gone, which signal 0 tells apart.
bool Withheld(int error)
{
    return error == ENOENT || error == EACCES || error == EPERM;
}

QString EntryError(pid_t pid, const char* entry, int error)
{
    return QString("%1: %2").arg(QString::fromStdString(ProcPath(pid, entry)), QString::fromLocal8Bit(strerror(error)));
}

// One recorded process, read through the probe operations.
class Probe
{
public:
    Probe(const ProcessProbeOps& ops, qint64 pid, const QString& program, const QString& tree)
        : m_Ops(ops), m_Pid(static_cast<pid_t>(pid)), m_Program(CanonicalProgram(program)), m_Tree(tree)
    {
    }

    const ProcessProbeOps& Ops() const { return m_Ops; }
    pid_t Pid() const { return m_Pid; }

    bool RunsProgram() const
    {
        int error = 0;
        return ExeIsProgram(&error);
    }

    Identity Identify()
    {
        int exeError = 0;
        if (ExeIsProgram(&exeError))
            return Identity::Ours;
        if (!Withheld(exeError))
            return Identity::NotOurs;
        int lineError = 0;
        const bool lineIsOurs = CommandLineIsOurs(&lineError);
        // Another account's process: its exe is closed to us, its command line is not.
        if (lineIsOurs && exeError != ENOENT) {
            m_Refusal = EntryError(m_Pid, "exe", exeError);
            return Identity::OutOfReach;
        }
        // Nothing of it may be read; only signal 0 tells whether it lives.
        if (Withheld(lineError)) {
            m_Refusal = EntryError(m_Pid, "exe", exeError) + "; " + EntryError(m_Pid, "cmdline", lineError);
            return Identity::Hidden;
        }
        return Identity::NotOurs;
    }

    // What follows signal 0 (its result and errno): true when the stop may go
    // on and signal the process; otherwise *result tells the caller what to return.
    bool MaySignal(Identity identity, int signalled, int error, StopResult* result)
    {
        if (signalled != 0 && error != EPERM) {
            *result = StopResult::NotOurs;  // gone meanwhile
            return false;
        }
        if (identity == Identity::Ours && signalled == 0)
            return true;
        const QString program = QFile::decodeName(m_Program);
        *result = StopResult::Failed;
        switch (identity) {
        case Identity::Ours:
            // It lives, but a copy we may not signal is ours only by its command line.
            if (!CommandLineIsOurs()) {
                *result = StopResult::NotOurs;
                return false;
            }
            LogError(QString("Process %1 runs %2 on %3 out of this account's reach (signal: %4); it is left running")
                         .arg(m_Pid)
                         .arg(program, m_Tree, QString::fromLocal8Bit(strerror(error))));
            return false;
        case Identity::OutOfReach:
            // Its command line can be anyone's making: it keeps the record, but
            // gets no signal on that word alone.
            LogError(QString("Process %1, whose command line names %2 on %3, is out of this account's reach (%4); it "
                             "is left running")
                         .arg(m_Pid)
                         .arg(program, m_Tree, m_Refusal));
            return false;
        case Identity::Hidden:
            // What it runs is unknown: one we may signal gets no signal and no
            // record. One we may not could be the copy of another account;
            // dropping its record would start a second copy beside it.
            if (signalled == 0) {
                *result = StopResult::NotOurs;
                return false;
            }
            LogError(QString("Process %1 is hidden from this account (%4) and may not be signalled (%5); it may be "
                             "the copy of %2 on %3 out of this account's reach and is left running. Its record is "
                             "kept, and holds for any other account's process at this id until that process ends")
                         .arg(m_Pid)
                         .arg(program, m_Tree, m_Refusal, QString::fromLocal8Bit(strerror(error))));
            return false;
        case Identity::NotOurs:
            break;
        }
        *result = StopResult::NotOurs;
        return false;
    }

private:
    // False with *error set where the exe cannot be read (0 where it reads
    // but is another program).
    bool ExeIsProgram(int* error) const
    {
        std::vector<char> buffer(256);
        for (;;) {
            const ssize_t n = m_Ops.readExe(m_Pid, buffer.data(), buffer.size());
            if (n < 0) {
                *error = errno;
                return false;
            }
            if (static_cast<size_t>(n) < buffer.size()) {
                const QByteArray exe(buffer.data(), static_cast<int>(n));
                return !exe.isEmpty() && (exe == m_Program || exe == m_Program + " (deleted)");
            }
            buffer.resize(buffer.size() * 2);
        }
    }

    // Its first word resolves to the program, and its --filepath, read the way
    // the copy reads its words, is the tree. Gone, a zombie (no words) or
    // another command line: false; *readError is errno where it cannot be read.
    bool CommandLineIsOurs(int* readError = nullptr) const
    {
        std::vector<char> buffer(kCommandLineLimit + 1);
        const ssize_t n = m_Ops.readCommandLine(m_Pid, buffer.data(), buffer.size());
        if (n < 0 && readError)
            *readError = errno;
        if (n <= 0 || static_cast<size_t>(n) > kCommandLineLimit)
            return false;
        QList<QByteArray> words = QByteArray(buffer.data(), static_cast<int>(n)).split('\0');
        if (words.last().isEmpty())
            words.removeLast();
        // With fewer words the copy only idles: not one we start.
        if (words.size() < 5)
            return false;
        const QString first = QFile::decodeName(words.first());
        if (!QDir::isAbsolutePath(first) || CanonicalProgram(first) != m_Program)
            return false;
        QString tree;
        for (int i = 1; i + 1 < words.size(); i += 2) {
            if (words[i] == "--filepath")
                tree = QFile::decodeName(words[i + 1]);
        }
        return QDir::isAbsolutePath(tree) && !m_Tree.isEmpty() && ResolvedFolder(tree) == ResolvedFolder(m_Tree);
    }

    const ProcessProbeOps& m_Ops;
    pid_t m_Pid;
    QByteArray m_Program;
    QString m_Tree;
    QString m_Refusal;  // what of it may not be read, and why
};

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
bool WaitGone(const Probe& probe, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (probe.RunsProgram()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

StopResult StopByPlainId(Probe& probe, int waitMs)
{
    const Identity identity = probe.Identify();
    if (identity == Identity::NotOurs)
        return StopResult::NotOurs;
    const ProcessProbeOps& ops = probe.Ops();
    const pid_t pid = probe.Pid();
    const int signalled = ops.signalPid(pid, 0);
    StopResult result = StopResult::Failed;
    if (!probe.MaySignal(identity, signalled, errno, &result))
        return result;
    if (ops.signalPid(pid, SIGTERM) != 0)
        return errno == ESRCH ? StopResult::Stopped : StopResult::Failed;
    if (WaitGone(probe, waitMs))
        return StopResult::Stopped;
    if (probe.RunsProgram() && ops.signalPid(pid, SIGKILL) != 0 && errno != ESRCH)
        return StopResult::Failed;
    return WaitGone(probe, waitMs) ? StopResult::Stopped : StopResult::Failed;
}

} // namespace

const ProcessProbeOps& SystemProcessProbeOps()
{
    return kSystemProbeOps;
}

SystemProcessController::SystemProcessController(int killWaitMs, const ProcessProbeOps& ops)
    : m_KillWaitMs(killWaitMs), m_Ops(ops)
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

PurgeProcessController::StopResult SystemProcessController::Stop(qint64 pid, const QString& program,
                                                                 const QString& tree)
{
    if (pid <= 1)
        return StopResult::NotOurs;
    Probe probe(m_Ops, pid, program, tree);
    const int pidfd = m_Ops.openPidfd(static_cast<pid_t>(pid));
    if (pidfd < 0) {
        if (errno == ESRCH)
            return StopResult::NotOurs;
        return StopByPlainId(probe, m_KillWaitMs);
    }
    Fd process(pidfd);
    const Identity identity = probe.Identify();
    if (identity == Identity::NotOurs)
        return StopResult::NotOurs;
    // The reads were of the id's current process; it is the pidfd's own only
    // if that one still lives (otherwise the id may have been reused meanwhile).
    const int signalled = m_Ops.signalPidfd(pidfd, 0);
    StopResult result = StopResult::Failed;
    if (!probe.MaySignal(identity, signalled, errno, &result))
        return result;
    if (m_Ops.signalPidfd(pidfd, SIGTERM) != 0)
        return errno == ESRCH ? StopResult::Stopped : StopResult::Failed;
    if (WaitPidfd(pidfd, m_KillWaitMs))
        return StopResult::Stopped;
    if (m_Ops.signalPidfd(pidfd, SIGKILL) != 0 && errno != ESRCH)
        return StopResult::Failed;
    return WaitPidfd(pidfd, m_KillWaitMs) ? StopResult::Stopped : StopResult::Failed;
}
