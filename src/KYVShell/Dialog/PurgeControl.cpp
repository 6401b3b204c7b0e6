#include "PurgeControl.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Log.h"

namespace {

// The three copies: program name, the folder they purge below D and the file type.
struct CopyInfo
{
    const char* program;
    const char* folderBelowApp;  // appended to D
    const char* fileType;        // null: every file
    const char* notice;
};

const CopyInfo kCopies[] = {
    {"PurgewellGGA", "/../OrvaneService/UserLog", nullptr, "PurgewellGGA has already been running\n"},
    {"PurgewellNtripLog", "/../OrvaneService", ".log", "PurgewellNtripLog has already been running\n"},
    {"PurgewellKYVLog", "", ".log", "PurgewellKYVLog has already been running\n"},
};

const CopyInfo& Info(PurgeCopy copy)
{
    return kCopies[static_cast<int>(copy)];
}

void LogInfo(const QString& text)
{
    Log_Info("%s", text.toUtf8().constData());
}

void LogError(const QString& text)
{
    Log_Error("%s", text.toUtf8().constData());
}

// The text of errno, read at once.
QString SystemError()
{
    return QString::fromLocal8Bit(strerror(errno));
}

PurgeEnvironment& CurrentEnvironment()
{
    static PurgeEnvironment environment;
    return environment;
}

// ---- processes ----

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
    // The client ignores SIGPIPE; a copy starts with the defaults.
    struct sigaction byDefault;
    memset(&byDefault, 0, sizeof byDefault);
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &byDefault, nullptr);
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

// ---- files ----

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const ssize_t n = write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// A new temporary file named pattern + "XXXXXX" that holds bytes, synced; its
// path, or empty with the reason in error.
QByteArray KeepInTemporary(const QByteArray& pattern, const QByteArray& bytes, QString* error)
{
    QByteArray path = pattern + "XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = SystemError();
        return QByteArray();
    }
    Fd file(fd);
    if (!WriteAll(fd, bytes) || fsync(fd) != 0) {
        *error = SystemError();
        unlink(path.constData());
        return QByteArray();
    }
    return path;
}

// Keeps the new text of target beside it, or else in spareFolder; the path
// that holds it, or empty (logged).
QByteArray KeepNewText(const QByteArray& target, const QString& spareFolder, const QByteArray& bytes)
{
    QString besideError;
    const QByteArray beside = KeepInTemporary(target + ".", bytes, &besideError);
    if (!beside.isEmpty())
        return beside;
    QString spareError;
    QByteArray spare;
    if (spareFolder.isEmpty())
        spareError = "no such folder";
    else if (!QDir().mkpath(spareFolder))
        spareError = "cannot create the folder";
    else
        spare = KeepInTemporary(
            QFile::encodeName(spareFolder + "/" + QFileInfo(QFile::decodeName(target)).fileName() + "."), bytes,
            &spareError);
    if (spare.isEmpty())
        LogError(QString("Cannot keep the new text of %1 beside it (%2) nor in %3 (%4); the file is left as it was")
                     .arg(QFile::decodeName(target), besideError, spareFolder, spareError));
    return spare;
}

// Writes bytes over the file's old text in the file itself, from the first
// byte that differs; the file's inode and all that hangs on it stay.
bool OverwriteInPlace(const QByteArray& target, const QByteArray& old, const QByteArray& bytes, QString* error)
{
    Fd file(open(target.constData(), O_WRONLY | O_CLOEXEC));
    int same = 0;
    const int common = qMin(old.size(), bytes.size());
    while (same < common && old[same] == bytes[same])
        ++same;
    if (file.get() < 0 || lseek(file.get(), same, SEEK_SET) < 0 || !WriteAll(file.get(), bytes.mid(same))
        || ftruncate(file.get(), bytes.size()) != 0 || fsync(file.get()) != 0) {
        *error = SystemError();
        return false;
    }
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Blanks or tabs, "port" in quotes, optional blanks, a colon.
bool IsPortLine(const QByteArray& line)
{
    int i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (!line.mid(i).startsWith("\"port\""))
        return false;
    i += 6;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    return i < line.size() && line[i] == ':';
}

} // namespace

// ---- SystemProcessController ----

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

// ---- service folder ----

const char* const SystemdServiceFolderProvider::kUnitName = "Morvath.service";

std::vector<QString> SystemdServiceFolderProvider::DefaultUnitFolders()
{
    return {"/etc/systemd/system", "/run/systemd/system", "/usr/local/lib/systemd/system",
            "/lib/systemd/system", "/usr/lib/systemd/system"};
}

SystemdServiceFolderProvider::SystemdServiceFolderProvider(std::vector<QString> unitFolders, QString unitName)
    : m_UnitFolders(std::move(unitFolders))
    , m_UnitName(std::move(unitName))
{
}

ServiceFolder SystemdServiceFolderProvider::Find()
{
    ServiceFolder result;
    QString unitPath;
    for (const QString& folder : m_UnitFolders) {
        const QFileInfo info(folder + "/" + m_UnitName);
        if (info.exists() || info.isSymLink()) {
            unitPath = info.filePath();
            break;
        }
    }
    if (unitPath.isEmpty()) {
        result.reason = QString("no unit %1").arg(m_UnitName);
        return result;
    }
    if (QFileInfo(unitPath).canonicalFilePath() == "/dev/null") {
        result.reason = QString("unit %1 is masked").arg(unitPath);
        return result;
    }
    QFile unit(unitPath);
    if (!unit.open(QIODevice::ReadOnly)) {
        result.reason = QString("cannot read unit %1: %2").arg(unitPath, unit.errorString());
        return result;
    }
    const QString program = ExecStartProgram(unit.readAll());
    if (program.isEmpty()) {
        result.reason = QString("no ExecStart= in unit %1").arg(unitPath);
        return result;
    }
    if (!program.startsWith('/')) {
        result.reason = QString("program %1 of unit %2 is not an absolute path").arg(program, unitPath);
        return result;
    }
    const QString folder = program.left(program.lastIndexOf('/') + 1);
    if (!QFileInfo(folder).isDir()) {
        result.reason = QString("folder %1 of unit %2 does not exist").arg(folder, unitPath);
        return result;
    }
    result.found = true;
    result.folder = folder;
    return result;
}

QString ExecStartProgram(const QByteArray& unitText)
{
    const QList<QByteArray> rawLines = unitText.split('\n');
    QByteArray section;
    for (int i = 0; i < rawLines.size(); ++i) {
        QByteArray line = rawLines[i].trimmed();
        // A backslash at the end continues the line.
        while (line.endsWith('\\') && i + 1 < rawLines.size()) {
            line.chop(1);
            line += ' ' + rawLines[++i].trimmed();
        }
        if (line.startsWith('[')) {
            section = line;
            continue;
        }
        if (section != "[Service]" || line.startsWith('#') || line.startsWith(';'))
            continue;
        const int equals = line.indexOf('=');
        if (equals < 0 || line.left(equals).trimmed() != "ExecStart")
            continue;
        QByteArray value = line.mid(equals + 1).trimmed();
        int start = 0;
        while (start < value.size() && strchr("@-:+!", value[start]) != nullptr)
            ++start;
        value = value.mid(start);
        if (value.isEmpty())
            continue;
        QByteArray word;
        if (value[0] == '"' || value[0] == '\'') {
            const int close = value.indexOf(value[0], 1);
            word = close < 0 ? value.mid(1) : value.mid(1, close - 1);
        } else {
            int end = 0;
            while (end < value.size() && !IsBlank(value[end]))
                ++end;
            word = value.left(end);
        }
        if (!word.isEmpty())
            return QString::fromUtf8(word);
    }
    return QString();
}

// ---- port line ----

bool ReplacePortLine(const QByteArray& text, int port, QByteArray* out)
{
    int begin = 0;
    for (int line = 1; line < 8; ++line) {
        const int newline = text.indexOf('\n', begin);
        if (newline < 0)
            return false;
        begin = newline + 1;
    }
    if (begin >= text.size())
        return false;
    const int newline = text.indexOf('\n', begin);
    const int next = newline < 0 ? text.size() : newline + 1;
    int end = newline < 0 ? text.size() : newline;
    if (end > begin && text[end - 1] == '\r')
        --end;
    if (!IsPortLine(text.mid(begin, end - begin)))
        return false;
    *out = text.left(begin) + "\t\t\"port\":\t" + QByteArray::number(port) + "," + text.mid(end, next - end)
        + text.mid(next);
    return true;
}

void RewritePortLineOfFile(const QString& path, int port, const QString& spareFolder)
{
    const QString targetPath = QFileInfo(path).canonicalFilePath();
    if (targetPath.isEmpty()) {
        LogError(QString("Cannot open %1: no such file").arg(path));
        return;
    }
    QFile in(targetPath);
    if (!in.open(QIODevice::ReadOnly)) {
        LogError(QString("Cannot open %1: %2").arg(path, in.errorString()));
        return;
    }
    const QByteArray text = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        LogError(QString("Cannot read %1: %2").arg(path, in.errorString()));
        return;
    }
    in.close();
    QByteArray rewritten;
    if (!ReplacePortLine(text, port, &rewritten)) {
        LogError(QString("Line 8 of %1 is not the port line; the file is left as it was").arg(path));
        return;
    }
    const QByteArray target = QFile::encodeName(targetPath);
    // A write in place that breaks off leaves a mixed file: the new text is
    // kept elsewhere first.
    const QByteArray kept = KeepNewText(target, spareFolder, rewritten);
    if (kept.isEmpty())
        return;
    const QString keptPath = QFile::decodeName(kept);
    LogInfo(QString("The new text of %1 is kept in %2 until the file holds it").arg(targetPath, keptPath));
    QString error;
    if (!OverwriteInPlace(target, text, rewritten, &error)) {
        LogError(QString("Writing %1 in place failed: %2; its new text is kept in %3").arg(targetPath, error, keptPath));
        return;
    }
    if (unlink(kept.constData()) != 0)
        LogError(QString("Cannot remove %1: %2").arg(keptPath, SystemError()));
}

QString ClientStateFolder(const QString& appDir)
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + "/.local/state";
    QString installation = QFileInfo(appDir).canonicalFilePath();
    if (installation.isEmpty())
        installation = QFileInfo(appDir).absoluteFilePath();
    const QByteArray digest =
        QCryptographicHash::hash(installation.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return base + "/Orvane/" + QFileInfo(installation).fileName() + "-" + QString::fromLatin1(digest);
}

// ---- PurgeControl ----

void PurgeControl::SetEnvironment(const PurgeEnvironment& environment)
{
    CurrentEnvironment() = environment;
}

PurgeEnvironment PurgeControl::Environment()
{
    return CurrentEnvironment();
}

PurgeControl::PurgeControl()
{
    const PurgeEnvironment environment = Environment();
    m_AppDir = environment.applicationDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                    : environment.applicationDir;
    m_Controller = environment.controller ? environment.controller : std::make_shared<SystemProcessController>();
    m_ServiceFolders = environment.serviceFolders ? environment.serviceFolders
                                                  : std::make_shared<SystemdServiceFolderProvider>();
    m_NoticeOut = environment.noticeOut ? environment.noticeOut : stdout;
    m_RecordFolder = environment.recordFolder.isEmpty() ? m_AppDir : environment.recordFolder;
    m_StateFolder = environment.stateFolder.isEmpty() ? ClientStateFolder(m_AppDir) : environment.stateFolder;
}

QString PurgeControl::SettingsPath() const
{
    return m_AppDir + "/Purgewell.ini";
}

int PurgeControl::ReadLogSet() const
{
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    settings.setIniCodec("UTF_8");
    return settings.value("LOGSET", 0).toInt();
}

QString PurgeControl::ReadDays(const char* key) const
{
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    settings.setIniCodec("UTF_8");
    return settings.value(key).toString();
}

void PurgeControl::WriteSetting(const char* key, int value) const
{
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    settings.setIniCodec("UTF_8");
    settings.setValue(key, value);
    // Written now: the copies started next belong to this value.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        LogError(QString("Cannot write %1 to %2").arg(key, SettingsPath()));
}

QString PurgeControl::Program(PurgeCopy copy) const
{
    return m_AppDir + "/" + Info(copy).program;
}

QStringList PurgeControl::Arguments(PurgeCopy copy, int days) const
{
    const CopyInfo& info = Info(copy);
    QStringList arguments{"--filepath", m_AppDir + info.folderBelowApp, "--retention", QString::number(days)};
    if (info.fileType)
        arguments << "--filetype" << info.fileType;
    return arguments;
}

QString PurgeControl::RecordPath(PurgeCopy copy) const
{
    return m_RecordFolder + "/" + Info(copy).program + ".pid";
}

QString PurgeControl::StateRecordPath(PurgeCopy copy) const
{
    return m_StateFolder + "/" + Info(copy).program + ".pid";
}

void PurgeControl::GgaRetention(int days, bool start, int& ggaStarted)
{
    WriteSetting("GGA_SAVE_DAYS", days);
    if (start)
        RestartCopy(PurgeCopy::Gga, days, ggaStarted);
}

void PurgeControl::LogRetention(int days, bool start, int& serviceStarted, int& clientStarted)
{
    WriteSetting("LOG_SAVE_DAYS", days);
    if (start) {
        RestartCopy(PurgeCopy::ServiceLog, days, serviceStarted);
        RestartCopy(PurgeCopy::ClientLog, days, clientStarted);
    }
}

void PurgeControl::StopAll()
{
    StopCopy(PurgeCopy::Gga);
    StopCopy(PurgeCopy::ServiceLog);
    StopCopy(PurgeCopy::ClientLog);
}

ServiceFolder PurgeControl::FindServiceFolder()
{
    return m_ServiceFolders->Find();
}

void PurgeControl::RestartCopy(PurgeCopy copy, int days, int& started)
{
    if (started == 1) {
        fputs(Info(copy).notice, m_NoticeOut);
        fflush(m_NoticeOut);
    }
    // Also a copy recorded by an earlier run: it would go on purging with its old retention.
    StopCopy(copy);
    // A copy without a record could be stopped by no later run: no record, no copy.
    const std::unique_ptr<QFile> record = CreateRecord(copy);
    if (!record)
        return;
    // By name: QFile::remove() refuses a file whose last write failed.
    const auto dropRecord = [&record] {
        record->close();
        QFile::remove(record->fileName());
    };
    const qint64 pid = m_Controller->Start(Program(copy), Arguments(copy, days), QDir::currentPath());
    if (pid <= 0) {
        dropRecord();
        LogError(QString("Cannot start %1").arg(Program(copy)));
        return;
    }
    started = 1;
    if (record->write(QByteArray::number(pid) + "\n") < 0 || !record->flush()) {
        LogError(QString("Cannot write the record %1: %2; process %3 is stopped again")
                     .arg(record->fileName(), record->errorString())
                     .arg(pid));
        dropRecord();
        m_Controller->Stop(pid, Program(copy));
        return;
    }
    m_Ids[static_cast<int>(copy)] = pid;
}

std::unique_ptr<QFile> PurgeControl::CreateRecord(PurgeCopy copy)
{
    auto beside = std::make_unique<QFile>(RecordPath(copy));
    if (beside->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return beside;
    auto spare = std::make_unique<QFile>(StateRecordPath(copy));
    QString spareError = "cannot create the folder";
    if (QDir().mkpath(m_StateFolder)) {
        if (spare->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            LogInfo(QString("Cannot create the record %1 (%2); it goes to %3")
                        .arg(beside->fileName(), beside->errorString(), spare->fileName()));
            return spare;
        }
        spareError = spare->errorString();
    }
    LogError(QString("Cannot create a record for %1 in %2 (%3) nor in %4 (%5); it is not started")
                 .arg(Info(copy).program, m_RecordFolder, beside->errorString(), m_StateFolder, spareError));
    return nullptr;
}

namespace {

// The id a record names; -1 when it names none.
qint64 ReadRecord(const QString& path)
{
    QFile record(path);
    if (!record.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 pid = record.read(32).trimmed().toLongLong(&ok);
    return ok && pid > 1 ? pid : -1;
}

} // namespace

void PurgeControl::StopCopy(PurgeCopy copy)
{
    const QString records[] = {RecordPath(copy), StateRecordPath(copy)};
    qint64& kept = m_Ids[static_cast<int>(copy)];
    // Each id once: the one this control started and those the records name.
    std::vector<qint64> ids;
    if (kept > 0)
        ids.push_back(kept);
    for (const QString& record : records) {
        const qint64 pid = ReadRecord(record);
        if (pid > 0 && std::find(ids.begin(), ids.end(), pid) == ids.end())
            ids.push_back(pid);
    }
    std::vector<qint64> failed;
    for (const qint64 pid : ids) {
        switch (m_Controller->Stop(pid, Program(copy))) {
        case PurgeProcessController::StopResult::Stopped:
            break;
        case PurgeProcessController::StopResult::NotOurs:
            LogInfo(QString("Process %1 recorded for %2 no longer runs it; record dropped").arg(pid).arg(Info(copy).program));
            break;
        case PurgeProcessController::StopResult::Failed:
            LogError(QString("Cannot stop process %1 of %2").arg(pid).arg(Info(copy).program));
            failed.push_back(pid);
            break;
        }
    }
    const auto stillRuns = [&](qint64 pid) { return std::find(failed.begin(), failed.end(), pid) != failed.end(); };
    if (!stillRuns(kept))
        kept = -1;
    // An unreadable record names nothing to stop and goes as well.
    for (const QString& record : records) {
        if (!stillRuns(ReadRecord(record)) && QFileInfo::exists(record) && !QFile::remove(record))
            LogError(QString("Cannot remove the record %1").arg(record));
    }
}
