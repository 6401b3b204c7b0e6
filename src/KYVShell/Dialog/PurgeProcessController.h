#pragma once

// Starting and stopping the purge copies. Nothing goes through a shell, and no
// program is looked up by name.

#include <QString>
#include <QStringList>

// Starts and stops the purge copies; the tests replace it.
class PurgeProcessController
{
public:
    enum class StopResult {
        Stopped,   // it was the copy and has ended
        NotOurs,   // no such process, or it runs another program: no signal sent
        Failed     // it was the copy but could not be ended
    };

    virtual ~PurgeProcessController() = default;
    // Starts the program (an absolute path) with the arguments, detached, in
    // the working folder; the process id, or -1 when it could not be started.
    virtual qint64 Start(const QString& program, const QStringList& arguments, const QString& workingDir) = 0;
    // Ends the process pid, but only when it runs program (canonical path).
    virtual StopResult Stop(qint64 pid, const QString& program) = 0;
};

// The real controller. Starts through a double fork of its own, so that the
// copy keeps nothing of the client: no descriptor but /dev/null on 0 to 2, its
// own session, every signal's disposition and the mask back to the defaults. Stops
// through a pidfd (plain ids only where the system refuses pidfds): SIGTERM,
// up to killWaitMs for the end, then SIGKILL.
class SystemProcessController : public PurgeProcessController
{
public:
    static constexpr int kDefaultKillWaitMs = 2000;
    explicit SystemProcessController(int killWaitMs = kDefaultKillWaitMs);
    qint64 Start(const QString& program, const QStringList& arguments, const QString& workingDir) override;
    StopResult Stop(qint64 pid, const QString& program) override;

private:
    int m_KillWaitMs;
};
