#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QStringList>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileRewrite.h"
#include "Log.h"

namespace {

QString SystemError(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

// Numbers no name of this process twice.
quint64 NextNumber()
{
    static std::atomic<quint64> number{0};
    return ++number;
}

// A private folder for a copy of the file, its name used once in this
// process, so that QSettings' cache can hand back nothing of an earlier copy.
class Scratch
{
public:
    Scratch()
    {
        const QString folder = QDir::tempPath();  // empty where TMPDIR names no folder
        if (folder.isEmpty()) {
            m_Error = QString("no copy can be made: the temporary folder %1 is not there")
                          .arg(qEnvironmentVariable("TMPDIR"));
            return;
        }
        m_Dir = std::make_unique<QTemporaryDir>(
            QString("%1/orvane-ini-%2-%3-XXXXXX").arg(folder).arg(QCoreApplication::applicationPid()).arg(NextNumber()));
        if (!m_Dir->isValid())
            m_Error = QString("no copy can be made in %1: %2").arg(folder, m_Dir->errorString());
    }
    QString Path() const { return m_Dir->path() + "/settings.ini"; }

    // Makes the copy; false with the reason otherwise.
    bool Fill(const QByteArray& bytes, QString* reason)
    {
        if (!m_Error.isEmpty()) {
            *reason = m_Error;
            return false;
        }
        QFile copy(Path());
        if (copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size() && copy.flush())
            return true;
        *reason = QString("no copy can be made in %1: %2").arg(m_Dir->path(), copy.errorString());
        return false;
    }

private:
    std::unique_ptr<QTemporaryDir> m_Dir;
    QString m_Error;
};

enum class ReadEnd { Read, Missing, Failed, NotRegular };

// The file's bytes and status, a link followed; *error holds why it is
// missing or unreadable. Only a regular file is read: a pipe or a device
// could keep the read waiting, or never end it. A folder fails as its read would.
ReadEnd ReadBytes(const QByteArray& path, QByteArray* bytes, int* error, struct stat* status = nullptr)
{
    bytes->clear();
    // Without O_NONBLOCK the open of a pipe waits for a writer.
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = errno;
        // A socket, or a device without its driver.
        return errno == ENOENT ? ReadEnd::Missing : errno == ENXIO ? ReadEnd::NotRegular : ReadEnd::Failed;
    }
    struct stat st;
    ReadEnd end = ReadEnd::Read;
    if (fstat(fd, &st) != 0) {
        *error = errno;
        end = ReadEnd::Failed;
    } else if (S_ISDIR(st.st_mode)) {
        *error = EISDIR;
        end = ReadEnd::Failed;
    } else if (!S_ISREG(st.st_mode)) {
        end = ReadEnd::NotRegular;
    } else if (fcntl(fd, F_SETFL, 0) != 0) {
        *error = errno;
        end = ReadEnd::Failed;
    }
    char buffer[8192];
    while (end == ReadEnd::Read) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes->append(buffer, int(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            *error = errno;
            end = ReadEnd::Failed;
        }
    }
    close(fd);
    if (end == ReadEnd::Read && status)
        *status = st;
    return end;
}

QString NotRegular(const QByteArray& path)
{
    return QString("%1 is not a regular file").arg(QFile::decodeName(path));
}

// The file the path leads to, every link followed (a dangling one's target too).
bool FollowLinks(const QByteArray& path, QByteArray* target, int* error)
{
    QByteArray current = path;
    for (int depth = 0; depth < 40; ++depth) {
        char link[PATH_MAX];
        const ssize_t n = readlink(current.constData(), link, sizeof link);
        if (n < 0 && (errno == EINVAL || errno == ENOENT)) {
            *target = current;
            return true;
        }
        if (n < 0 || n == ssize_t(sizeof link)) {
            *error = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        const QByteArray text(link, int(n));
        const int slash = current.lastIndexOf('/');
        current = text.startsWith('/') || slash < 0 ? text : current.left(slash + 1) + text;
    }
    *error = ELOOP;
    return false;
}

QByteArray FolderOf(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// A folder with the append-only attribute takes new files but lets none be
// renamed or removed: a new file or a lock made there would stay for good.
bool AppendOnlyFolder(const QByteArray& folder)
{
    const int fd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool appendOnly = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
    close(fd);
    return appendOnly;
}

// Puts the text in a new file beside the target, synced, and renames it over
// the target; keeps the old file's mode, and its owner where we may. False,
// with the reason, and the new file gone, where a step fails.
bool Replace(const QByteArray& target, const QByteArray& text, const struct stat* old, QString* reason)
{
    QByteArray fresh;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 10; ++tries) {
        fresh = target + ".new-" + QByteArray::number(QCoreApplication::applicationPid()) + "-"
            + QByteArray::number(NextNumber());
        fd = open(fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *reason = SystemError(errno);
        return false;
    }
    if (old) {
        // Where the owner is not ours to give, the file becomes ours, as any new file would.
        if (fchown(fd, old->st_uid, old->st_gid) != 0 && errno != EPERM)
            Log_Error("Cannot give %s the owner of %s: %s", fresh.constData(), target.constData(), strerror(errno));
        fchmod(fd, old->st_mode & 07777);
    }
    bool ok = WriteAllBytes(fd, text.constData(), size_t(text.size())) && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(fresh.constData(), target.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(fresh.constData());
        *reason = SystemError(error);
        return false;
    }
    const QByteArray folder = FolderOf(target);
    const int folderFd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The file holds the text now; only its name may not yet be on the disk.
    if (folderFd < 0 || fsync(folderFd) != 0)
        Log_Error("Cannot sync the folder %s after writing %s: %s", folder.constData(), target.constData(), strerror(errno));
    if (folderFd >= 0)
        close(folderFd);
    return true;
}

// The largest lock file QLockFile is left to read. It writes a few lines;
// it reads whatever it finds whole, and a sparse file of a gigabyte
// costs no disk yet keeps that read going for minutes.
constexpr qint64 kLargestLockFile = 4096;

// QLockFile reads a lock file it finds, and the ".rmlock" beside a stale
// one, to learn whether its holder is gone: the open of a pipe there waits
// for a writer, a device may never end. It makes both by an exclusive
// create, so a real one is always a small regular file. The reason for the
// first of them (a stale ".rmlock" has its own beside it) that exists and is
// not one; empty where there is none.
QString IrregularLockFile(const QString& lockPath)
{
    for (QByteArray path = QFile::encodeName(lockPath);; path += ".rmlock") {
        struct stat st;
        if (lstat(path.constData(), &st) != 0)
            return QString();
        if (!S_ISREG(st.st_mode))
            return QString("its lock file %1 is not a regular file").arg(QFile::decodeName(path));
        if (st.st_size > kLargestLockFile)
            return QString("its lock file %1 is not a lock file (%2 bytes); remove it")
                .arg(QFile::decodeName(path))
                .arg(qint64(st.st_size));
    }
}

// QLockFile tells no cause; a new file where it makes its own finds it.
QString LockError(const QString& lockPath)
{
    QTemporaryFile probe(lockPath);
    if (!probe.open())
        return probe.errorString();
    return QString("its lock file %1 cannot be made").arg(lockPath);
}

// A lock another holder kept through the wait: the holder as the lock file names it.
QString HeldLockError(const QLockFile& lock, const QString& lockPath, int boundMs)
{
    const QString bound = QString::number(boundMs / 1000.0);
    // The lock file is read once more; it may have been replaced since.
    const QString irregular = IrregularLockFile(lockPath);
    if (!irregular.isEmpty())
        return irregular;
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock.getLockInfo(&pid, &host, &program))
        return QString("its lock file %1 was not free within %2 s").arg(lockPath, bound);
    QString holder = QString("process %1").arg(pid);
    QStringList about;
    if (!program.isEmpty())
        about << program;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        about << "on " + host;
    if (!about.isEmpty())
        holder += " (" + about.join(' ') + ")";
    return QString("its lock file %1, held by %2, was not free within %3 s").arg(lockPath, holder, bound);
}

} // namespace

IniLockWait::IniLockWait(int boundMs, IniLockClock clock)
    : m_BoundMs(boundMs), m_LeftMs(boundMs), m_Clock(std::move(clock))
{
    if (!m_Clock.nowMs)
        m_Clock.nowMs = [] {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
        };
    if (!m_Clock.pause)
        m_Clock.pause = [](qint64 ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

bool IniLockWait::Take(QLockFile& lock, const QString& lockPath, QString* reason)
{
    const auto refuse = [&](const QString& why) {
        m_Refusal = why;
        *reason = why;
        return false;
    };
    if (!m_Refusal.isEmpty())
        return refuse(m_Refusal);
    qint64 last = m_Clock.nowMs();
    const auto spend = [&] {
        const qint64 now = m_Clock.nowMs();
        m_LeftMs -= now - last;
        last = now;
    };
    // Each try reads what lies at the lock's path, so each is looked at
    // first: only the time between that look and QLockFile's open is left
    // for a pipe to be put there.
    for (;;) {
        const QString irregular = IrregularLockFile(lockPath);
        if (!irregular.isEmpty())
            return refuse(irregular);
        // A stale lock (its process gone, or older than QLockFile's stale time) is taken over.
        const bool taken = lock.tryLock(0);
        spend();
        if (taken)
            return true;
        if (lock.error() != QLockFile::LockFailedError)
            return refuse(LockError(lockPath));
        // No time left, or less than none.
        if (m_LeftMs <= 0)
            return refuse(HeldLockError(lock, lockPath, m_BoundMs));
        m_Clock.pause(qMin<qint64>(kRetryMs, m_LeftMs));
        spend();
    }
}

QVariant IniFile::Value(const QString& key, const QVariant& missing) const
{
    QByteArray bytes;
    int error = 0;
    const QByteArray path = QFile::encodeName(m_Path);
    const ReadEnd read = ReadBytes(path, &bytes, &error);
    if (read == ReadEnd::NotRegular)
        Log_Error("Cannot read %s: %s", path.constData(), NotRegular(path).toUtf8().constData());
    else if (read == ReadEnd::Failed)
        Log_Error("Cannot read %s: %s", path.constData(), strerror(error));
    if (read != ReadEnd::Read || bytes.isEmpty())
        return missing;
    Scratch scratch;
    QString reason;
    const bool copied = scratch.Fill(bytes, &reason);
    if (!copied)
        // Read in place, QSettings may trust a stale read of the file later,
        // but holds nothing to write: we never change it through QSettings.
        Log_Error("Cannot read %s through a copy (%s); it is read in place", path.constData(),
                  reason.toUtf8().constData());
    QSettings settings(copied ? scratch.Path() : m_Path, QSettings::IniFormat);
    settings.setIniCodec("UTF_8");
    return settings.value(key, missing);
}

bool IniFile::SetValue(const QString& key, const QVariant& value, QString* error, IniLockWait* wait) const
{
    QString reason;
    const auto fail = [&] {
        if (error)
            *error = reason;
        return false;
    };
    QByteArray target;
    int systemError = 0;
    if (!FollowLinks(QFile::encodeName(m_Path), &target, &systemError)) {
        reason = SystemError(systemError);
        return fail();
    }
    // The rename below needs only the folder's permission; the file's own
    // decides, as it would for an open for writing.
    if (faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        reason = SystemError(errno);
        return fail();
    }
    // Nothing is made beside a pipe or a device, nor is one replaced by a file.
    struct stat targetStat;
    if (stat(target.constData(), &targetStat) == 0 && !S_ISREG(targetStat.st_mode) && !S_ISDIR(targetStat.st_mode)) {
        reason = NotRegular(target);
        return fail();
    }
    const QByteArray folder = FolderOf(target);
    if (AppendOnlyFolder(folder)) {
        reason = QString("its folder %1 is append-only: a new file there could be neither renamed nor removed")
                     .arg(QFile::decodeName(folder));
        return fail();
    }
    // The lock QSettings would take on the file itself, so that two writers
    // through different links still wait for each other.
    const QString lockPath = QFile::decodeName(target) + ".lock";
    QLockFile lock(lockPath);
    IniLockWait own;
    if (!(wait ? *wait : own).Take(lock, lockPath, &reason))
        return fail();

    QByteArray old;
    struct stat oldStat;
    const ReadEnd read = ReadBytes(target, &old, &systemError, &oldStat);
    if (read == ReadEnd::NotRegular) {
        reason = NotRegular(target);
        return fail();
    }
    if (read == ReadEnd::Failed) {
        reason = SystemError(systemError);
        return fail();
    }

    // QSettings makes the new text on a copy: its format, the file's other
    // keys and sections kept as it keeps them.
    Scratch scratch;
    if (!scratch.Fill(old, &reason))
        return fail();
    QSettings::Status status;
    {
        QSettings settings(scratch.Path(), QSettings::IniFormat);
        settings.setIniCodec("UTF_8");
        settings.setValue(key, value);
        settings.sync();
        status = settings.status();
    }
    QByteArray text;
    if (status == QSettings::FormatError) {
        reason = "its text is not in the INI format";
        return fail();
    }
    if (status != QSettings::NoError || ReadBytes(QFile::encodeName(scratch.Path()), &text, &systemError) != ReadEnd::Read) {
        reason = QString("the new text could not be made in %1").arg(QDir::tempPath());
        return fail();
    }
    return Replace(target, text, read == ReadEnd::Read ? &oldStat : nullptr, &reason) || fail();
}
