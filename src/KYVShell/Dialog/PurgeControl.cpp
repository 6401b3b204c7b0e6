#include "PurgeControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

PurgeEnvironment& CurrentEnvironment()
{
    static PurgeEnvironment environment;
    return environment;
}

// ---- processes ----

class Fd
{
public:
    explicit Fd(int fd) : m_Fd(fd) {}
    ~Fd()
    {
        if (m_Fd >= 0)
            close(m_Fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_Fd; }

private:
    int m_Fd;
};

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

QString SystemError()
{
    return QString::fromLocal8Bit(strerror(errno));
}

enum class ReplaceOutcome { Replaced, InPlaceNeeded, Failed };

// A temporary file beside the target, renamed over it with the target's mode,
// owner and group.
ReplaceOutcome ReplaceThroughTemporary(const QByteArray& target, const struct stat& st, const QByteArray& bytes)
{
    QByteArray pattern = target + ".XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return ReplaceOutcome::InPlaceNeeded;
    Fd file(fd);
    const auto discard = [&](ReplaceOutcome outcome) {
        unlink(pattern.constData());
        return outcome;
    };
    struct stat created;
    if (fstat(fd, &created) != 0)
        return discard(ReplaceOutcome::Failed);
    // The owner before the mode: a change of owner clears set-id bits.
    if ((created.st_uid != st.st_uid || created.st_gid != st.st_gid) && fchown(fd, st.st_uid, st.st_gid) != 0)
        return discard(ReplaceOutcome::InPlaceNeeded);
    if (fchmod(fd, st.st_mode & 07777) != 0 || !WriteAll(fd, bytes) || fsync(fd) != 0) {
        LogError(QString("Writing %1 failed: %2").arg(QFile::decodeName(pattern), SystemError()));
        return discard(ReplaceOutcome::Failed);
    }
    if (rename(pattern.constData(), target.constData()) != 0)
        return discard(ReplaceOutcome::InPlaceNeeded);
    return ReplaceOutcome::Replaced;
}

void WriteInPlace(const QByteArray& target, const QByteArray& bytes)
{
    Fd file(open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (file.get() < 0 || !WriteAll(file.get(), bytes) || fsync(file.get()) != 0)
        LogError(QString("Writing %1 in place failed: %2").arg(QFile::decodeName(target), SystemError()));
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
    // An absolute path only: QProcess would search PATH for a bare name.
    if (!QDir::isAbsolutePath(program))
        return -1;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDir);
    // The copies outlive the client: nothing of it may be a pipe they write into.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = -1;
    if (!process.startDetached(&pid))
        return -1;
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

void RewritePortLineOfFile(const QString& path, int port)
{
    // The link's target is replaced; the link stays.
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
    struct stat st;
    if (stat(target.constData(), &st) != 0) {
        LogError(QString("Cannot open %1: %2").arg(path, SystemError()));
        return;
    }
    if (ReplaceThroughTemporary(target, st, rewritten) == ReplaceOutcome::InPlaceNeeded)
        WriteInPlace(target, rewritten);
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
    return m_AppDir + "/" + Info(copy).program + ".pid";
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
    const qint64 pid = m_Controller->Start(Program(copy), Arguments(copy, days), QDir::currentPath());
    if (pid <= 0) {
        LogError(QString("Cannot start %1").arg(Program(copy)));
        return;
    }
    Record(copy, pid);
    started = 1;
}

void PurgeControl::StopCopy(PurgeCopy copy)
{
    const qint64 pid = RecordedId(copy);
    if (pid <= 0) {
        ForgetRecord(copy);  // an unreadable record names nothing to stop
        return;
    }
    switch (m_Controller->Stop(pid, Program(copy))) {
    case PurgeProcessController::StopResult::Stopped:
        break;
    case PurgeProcessController::StopResult::NotOurs:
        LogInfo(QString("Process %1 recorded for %2 no longer runs it; record dropped").arg(pid).arg(Info(copy).program));
        break;
    case PurgeProcessController::StopResult::Failed:
        LogError(QString("Cannot stop process %1 of %2").arg(pid).arg(Info(copy).program));
        return;
    }
    ForgetRecord(copy);
}

qint64 PurgeControl::RecordedId(PurgeCopy copy) const
{
    const qint64 kept = m_Ids[static_cast<int>(copy)];
    if (kept > 0)
        return kept;
    QFile record(RecordPath(copy));
    if (!record.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 pid = record.read(32).trimmed().toLongLong(&ok);
    return ok && pid > 1 ? pid : -1;
}

void PurgeControl::Record(PurgeCopy copy, qint64 pid)
{
    m_Ids[static_cast<int>(copy)] = pid;
    QFile record(RecordPath(copy));
    if (!record.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || record.write(QByteArray::number(pid) + "\n") < 0 || !record.flush())
        LogError(QString("Cannot write the record %1: %2").arg(RecordPath(copy), record.errorString()));
}

void PurgeControl::ForgetRecord(PurgeCopy copy)
{
    m_Ids[static_cast<int>(copy)] = -1;
    if (QFileInfo::exists(RecordPath(copy)) && !QFile::remove(RecordPath(copy)))
        LogError(QString("Cannot remove the record %1").arg(RecordPath(copy)));
}
