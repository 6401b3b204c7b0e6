#pragma once

// Starting and stopping the purge copies. Nothing goes through a shell, and no
// program is looked up by name.

#include <QString>
#include <QStringList>

#include <sys/types.h>

// Starts and stops the purge copies; the tests replace it.
class PurgeProcessController
{
public:
    enum class StopResult {
        Stopped,   // it was the copy and has ended
        NotOurs,   // no such process, or it runs another program: no signal sent
        Failed     // it is the copy but could not be ended, or may not be signalled at all
    };

    virtual ~PurgeProcessController() = default;
    // Starts the program (an absolute path) with the arguments, detached, in
    // the working folder; the process id, or -1 when it could not be started.
    virtual qint64 Start(const QString& program, const QStringList& arguments, const QString& workingDir) = 0;
    // Ends the process pid, but only when it runs program (canonical path).
    // tree is the copy's --filepath: one that may not be inspected or
    // signalled counts as the copy only where its command line names both.
    virtual StopResult Stop(qint64 pid, const QString& program, const QString& tree) = 0;
};

// What a stop reads of a recorded process and the signals it sends, as the
// tests stand them in. Each returns what the call it stands for returns, with
// errno set.
struct ProcessProbeOps
{
    // A pidfd of the process (pidfd_open).
    int (*openPidfd)(pid_t pid);
    // A signal through a pidfd (pidfd_send_signal); 0 sends none, it only asks.
    int (*signalPidfd)(int pidfd, int signal);
    // A signal by plain id (kill).
    int (*signalPid)(pid_t pid, int signal);
    // The target of /proc/<pid>/exe (as readlink).
    ssize_t (*readExe)(pid_t pid, char* buffer, size_t size);
    // Up to size bytes of /proc/<pid>/cmdline: the count read (0 for a
    // zombie), or -1.
    ssize_t (*readCommandLine)(pid_t pid, char* buffer, size_t size);
};

const ProcessProbeOps& SystemProcessProbeOps();

// The real controller. Starts through a double fork of its own, so that the
// copy keeps nothing of the client: no descriptor but /dev/null on 0 to 2, its
// own session, every signal's disposition and the mask back to the defaults. Stops
// through a pidfd (plain ids only where the system refuses pidfds): SIGTERM,
// up to killWaitMs for the end, then SIGKILL. A process whose /proc/<pid>/exe
// it may not read, or that it may not signal (another account's copy), is
// judged by its command line, which anyone may read: where that names the
// program and the tree, the copy runs on out of reach and the stop fails,
// no signal sent; otherwise it is not ours. Where /proc hides the process
// (hidepid) and it may not be signalled, it may be another account's copy:
// the stop fails the same way, so the record holds until that process ends.
class SystemProcessController : public PurgeProcessController
{
public:
    static constexpr int kDefaultKillWaitMs = 2000;
    explicit SystemProcessController(int killWaitMs = kDefaultKillWaitMs,
                                     const ProcessProbeOps& ops = SystemProcessProbeOps());
    qint64 Start(const QString& program, const QStringList& arguments, const QString& workingDir) override;
    StopResult Stop(qint64 pid, const QString& program, const QString& tree) override;

private:
    int m_KillWaitMs;
    ProcessProbeOps m_Ops;
};
