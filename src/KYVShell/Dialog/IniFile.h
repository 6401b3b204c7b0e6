#pragma once

// An INI settings file read and written in QSettings' format without leaving
// anything in QSettings' per-process cache of the file. That cache keeps what
// it read of a path and trusts it while the file's size and time (to the
// millisecond) stay the same, and it keeps a change whose sync failed, which
// the next QSettings on that path writes. So QSettings here only ever reads or
// formats a copy at a path this process uses once, and the file is replaced
// by a new file beside it.

#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

class QLockFile;

// How a lock wait reads the time and pauses between its tries. Left empty,
// they are the monotonic clock and a real pause; tests give their own.
struct IniLockClock
{
    std::function<qint64()> nowMs;
    std::function<void(qint64 ms)> pause;
};

// The wait for the file's lock that the writes of one save share: together
// they wait at most the bound, and once the lock was refused to one of them,
// the later ones are refused at once, for the same reason. Time spent past
// the bound (a try or a pause that took longer) leaves none for the later ones.
class IniLockWait
{
public:
    // Long enough for another writer's whole save, short enough for a window to wait.
    static constexpr int kDefaultBoundMs = 3000;
    // Between two tries for a held lock: a freed lock is taken soon after.
    static constexpr int kRetryMs = 20;
    explicit IniLockWait(int boundMs = kDefaultBoundMs, IniLockClock clock = {});

private:
    friend class IniFile;
    // Takes the lock at lockPath within what is left of the wait; false with the reason otherwise.
    bool Take(QLockFile& lock, const QString& lockPath, QString* reason);

    int m_BoundMs;
    qint64 m_LeftMs;
    IniLockClock m_Clock;
    QString m_Refusal;  // empty while the lock was never refused
};

class IniFile
{
public:
    explicit IniFile(QString path) : m_Path(std::move(path)) {}

    // The key's value in the general section; missing for a missing key, a
    // missing file, or one that cannot be read or is not a regular file (logged).
    QVariant Value(const QString& key, const QVariant& missing = QVariant()) const;

    // Sets the key in the general section (UTF-8) and replaces the file the
    // links lead to by a new, synced file with the whole text, holding the
    // lock beside that file (its path + ".lock", as QSettings names it) and
    // waiting for it no longer than *wait allows (a wait of its own where
    // null). An existing file this account may not write is refused, as an
    // open for writing would be; a missing one is made. A file, a lock file
    // or a lock's ".rmlock" that is there and not a regular file (a pipe, a
    // device, a link at the lock's path) is refused at once, as its read could
    // wait for ever (a folder at the file's path fails as its read does); so
    // is a lock file or ".rmlock" of more than 4096 bytes, which QLockFile
    // would read whole.
    // False, the file as it was, nothing left beside it and nothing of the
    // change kept anywhere, with the reason in *error, where it fails.
    bool SetValue(const QString& key, const QVariant& value, QString* error = nullptr,
                  IniLockWait* wait = nullptr) const;

private:
    QString m_Path;
};
