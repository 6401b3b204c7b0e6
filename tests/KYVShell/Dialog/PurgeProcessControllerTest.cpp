// How the real process controller judges a recorded id it may not inspect or
// signal: through injected /proc readers and signals, so no process of the
// machine is read or signalled.
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "PurgeControl.h"
#include "PurgeDoubles.h"
#include "PurgeProcessController.h"

using OrvaneTest::LogCapture;
using OrvaneTest::LogText;
using OrvaneTest::PurgeSandbox;
using StopResult = PurgeProcessController::StopResult;

namespace {

const pid_t kPid = 4321;

// The one process the injected readers show, as the test sets it up.
struct FakeProcess
{
    bool pidfdRefused = false;  // no pidfds here: the stop goes by plain id
    int exeError = 0;           // the readlink of its exe fails with this
    QByteArray exe;
    int commandLineError = 0;   // the read of its command line fails with this
    QByteArray commandLine;     // words, each ending in NUL
    int signalError = 0;        // every signal, 0 included, is refused with this
};

FakeProcess g_Process;
QStringList g_Signals;  // every signal but 0 that the controller sent

int FakeOpenPidfd(pid_t pid)
{
    if (pid != kPid || g_Process.pidfdRefused) {
        errno = pid != kPid ? ESRCH : ENOSYS;
        return -1;
    }
    // Stands in for the pidfd: ready at once when polled, as for an ended process.
    return open("/dev/null", O_RDONLY | O_CLOEXEC);
}

int Signal(const char* path, int signal)
{
    if (g_Process.signalError != 0) {
        errno = g_Process.signalError;
        return -1;
    }
    if (signal == 0)
        return 0;
    g_Signals << QString("%1 %2").arg(path, strsignal(signal));
    g_Process.exeError = ENOENT;  // it ends at once
    return 0;
}

int FakeSignalPidfd(int, int signal)
{
    return Signal("pidfd", signal);
}

int FakeSignalPid(pid_t pid, int signal)
{
    if (pid != kPid) {
        errno = ESRCH;
        return -1;
    }
    return Signal("kill", signal);
}

// A read of /proc: the error, or as much of the text as the buffer takes.
ssize_t ReadInto(const QByteArray& text, int error, char* buffer, size_t size)
{
    if (error != 0) {
        errno = error;
        return -1;
    }
    const size_t n = qMin(size, size_t(text.size()));
    memcpy(buffer, text.constData(), n);
    return ssize_t(n);
}

ssize_t FakeReadExe(pid_t, char* buffer, size_t size)
{
    return ReadInto(g_Process.exe, g_Process.exeError, buffer, size);
}

ssize_t FakeReadCommandLine(pid_t, char* buffer, size_t size)
{
    return ReadInto(g_Process.commandLine, g_Process.commandLineError, buffer, size);
}

const ProcessProbeOps kFakeOps = {FakeOpenPidfd, FakeSignalPidfd, FakeSignalPid, FakeReadExe, FakeReadCommandLine};

// A word of a row with a leading R/ standing for the test's folder.
QString InFolder(const QString& word, const QString& root)
{
    return word.startsWith("R/") ? root + word.mid(1) : word;
}

// The words as /proc/<id>/cmdline holds them, each ending in NUL.
QByteArray CommandLine(const QStringList& words, const QString& root)
{
    QByteArray line;
    for (const QString& word : words)
        line += QFile::encodeName(InFolder(word, root)) + '\0';
    return line;
}

} // namespace

class PurgeProcessControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordedIdOutOfReach_data();
    void recordedIdOutOfReach();
    void copyOutOfReachKeepsItsRecord_data();
    void copyOutOfReachKeepsItsRecord();

private:
    std::unique_ptr<LogCapture> m_Log;
};

void PurgeProcessControllerTest::init()
{
    m_Log = std::make_unique<LogCapture>();
    QVERIFY(m_Log->Ok());
    g_Process = FakeProcess();
    g_Signals.clear();
}

void PurgeProcessControllerTest::cleanup()
{
    m_Log.reset();
}

// The copy is R/client/PurgewellGGA on R/client/../OrvaneService/UserLog; R/alias
// is a link to R/client. Every case runs through a pidfd and by plain id.
void PurgeProcessControllerTest::recordedIdOutOfReach_data()
{
    QTest::addColumn<bool>("pidfdRefused");
    QTest::addColumn<int>("exeError");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<int>("commandLineError");
    QTest::addColumn<QString>("commandLine");  // words split at blanks
    QTest::addColumn<int>("signalError");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("terminated");  // SIGTERM sent
    QTest::addColumn<QString>("kept");     // how the error line words a process left running; empty: none

    const QString ours = "R/client/PurgewellGGA --filepath R/client/../OrvaneService/UserLog --retention 30";
    const QString program = "R/client/PurgewellGGA";
    struct Case
    {
        const char* name;
        int exeError;
        QString exe;
        int commandLineError;
        QString commandLine;
        int signalError;
        StopResult result;
        bool terminated;
        const char* kept;
    };
    const Case cases[] = {
        {"exe ours, signal 0 allowed: stopped", 0, program, 0, ours, 0, StopResult::Stopped, true, ""},
        {"exe unreadable (EACCES), our command line: kept", EACCES, "", 0, ours, EPERM, StopResult::Failed, false, "names"},
        {"exe unreadable (EPERM), our command line: kept", EPERM, "", 0, ours, EPERM, StopResult::Failed, false, "names"},
        {"exe unreadable, signal 0 allowed, our command line: kept, never signalled", EACCES, "", 0, ours, 0,
         StopResult::Failed, false, "names"},
        {"exe unreadable, our program and tree through a link: kept", EACCES, "", 0,
         "R/alias/PurgewellGGA --filepath R/alias/../OrvaneService/UserLog --retention 30", EPERM,
         StopResult::Failed, false, "names"},
        {"exe unreadable, --filepath twice, the later one ours: kept", EACCES, "", 0,
         "R/client/PurgewellGGA --filepath R/elsewhere --retention 30 --filepath R/OrvaneService/UserLog", EPERM,
         StopResult::Failed, false, "names"},
        {"exe unreadable, another program's command line: not ours", EACCES, "", 0,
         "/usr/bin/sleep --filepath R/client/../OrvaneService/UserLog --retention 30", EPERM, StopResult::NotOurs,
         false, ""},
        {"exe unreadable, our program on another tree: not ours", EACCES, "", 0,
         "R/client/PurgewellGGA --filepath R/client --retention 30", EPERM, StopResult::NotOurs, false, ""},
        {"exe unreadable, our program by a relative name: not ours", EACCES, "", 0,
         "PurgewellGGA --filepath R/client/../OrvaneService/UserLog --retention 30", EPERM, StopResult::NotOurs,
         false, ""},
        {"exe unreadable, our words too few to purge: not ours", EACCES, "", 0,
         "R/client/PurgewellGGA --filepath R/client/../OrvaneService/UserLog", EPERM, StopResult::NotOurs, false, ""},
        {"exe unreadable, a zombie (empty command line): not ours", EACCES, "", 0, "", EPERM, StopResult::NotOurs,
         false, ""},
        {"exe unreadable, gone before its command line was read: not ours", EACCES, "", ENOENT, "", ESRCH,
         StopResult::NotOurs, false, ""},
        {"exe gone (ENOENT), our command line: not ours", ENOENT, "", 0, ours, EPERM, StopResult::NotOurs, false, ""},
        {"exe another program, our command line: not ours", 0, "/usr/bin/sleep", 0, ours, EPERM,
         StopResult::NotOurs, false, ""},
        {"signal 0 refused, our command line: kept", 0, program, 0, ours, EPERM, StopResult::Failed, false, "runs"},
        {"signal 0 refused, another command line: not ours", 0, program, 0,
         "/usr/bin/sleep --filepath R/client/../OrvaneService/UserLog --retention 30", EPERM, StopResult::NotOurs,
         false, ""},
        {"signal 0 refused, our program on another tree: not ours", 0, program, 0,
         "R/client/PurgewellGGA --filepath R/client --retention 30", EPERM, StopResult::NotOurs, false, ""},
        {"signal 0 refused, a zombie by then: not ours", 0, program, 0, "", EPERM, StopResult::NotOurs, false, ""},
        {"signal 0: gone (ESRCH), our command line: not ours", 0, program, 0, ours, ESRCH, StopResult::NotOurs,
         false, ""},
        // /proc mounted with hidepid: another account's process shows nothing.
        {"hidden (hidepid=2: exe and command line ENOENT), signal 0 refused: kept, never signalled", ENOENT, "",
         ENOENT, "", EPERM, StopResult::Failed, false, "hidden"},
        {"hidden (hidepid=1: exe and command line EPERM), signal 0 refused: kept, never signalled", EPERM, "", EPERM,
         "", EPERM, StopResult::Failed, false, "hidden"},
        {"hidden, signal 0: gone (ESRCH): not ours", ENOENT, "", ENOENT, "", ESRCH, StopResult::NotOurs, false, ""},
        {"hidden, signal 0 allowed: not ours, never signalled", ENOENT, "", ENOENT, "", 0, StopResult::NotOurs, false,
         ""},
    };
    for (const bool refused : {false, true}) {
        for (const Case& c : cases) {
            QTest::newRow(qPrintable(QString(c.name) + (refused ? " [plain id]" : " [pidfd]")))
                << refused << c.exeError << c.exe << c.commandLineError << c.commandLine << c.signalError
                << int(c.result) << c.terminated << QString(c.kept);
        }
    }
}

void PurgeProcessControllerTest::recordedIdOutOfReach()
{
    QFETCH(bool, pidfdRefused);
    QFETCH(int, exeError);
    QFETCH(QString, exe);
    QFETCH(int, commandLineError);
    QFETCH(QString, commandLine);
    QFETCH(int, signalError);
    QFETCH(int, result);
    QFETCH(bool, terminated);
    QFETCH(QString, kept);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString root = QFileInfo(temporary.path()).canonicalFilePath();
    QVERIFY(QDir(root).mkpath("client") && QDir(root).mkpath("OrvaneService/UserLog") && QDir(root).mkpath("elsewhere"));
    QVERIFY(QFile::link(root + "/client", root + "/alias"));
    const QString program = root + "/client/PurgewellGGA";
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    g_Process.pidfdRefused = pidfdRefused;
    g_Process.exeError = exeError;
    g_Process.exe = QFile::encodeName(InFolder(exe, root));
    g_Process.commandLineError = commandLineError;
    g_Process.commandLine = CommandLine(commandLine.split(' ', Qt::SkipEmptyParts), root);
    g_Process.signalError = signalError;

    SystemProcessController controller(100, kFakeOps);
    const QString tree = root + "/client/../OrvaneService/UserLog";
    QCOMPARE(int(controller.Stop(kPid, program, tree)), result);

    QStringList signalsSent;
    if (terminated)
        signalsSent << QString(pidfdRefused ? "kill " : "pidfd ") + strsignal(SIGTERM);
    QCOMPARE(g_Signals, signalsSent);
    // "runs" only where its exe was read as the program.
    const QString proc = QString("/proc/%1/").arg(kPid);
    const QMap<QString, QString> lines = {
        {"runs", QString("[err] Process %1 runs %2 on %3 out of this account's reach (signal: %4); it is left running\n")
                     .arg(kPid).arg(program, tree, strerror(signalError))},
        {"names", QString("[err] Process %1, whose command line names %2 on %3, is out of this account's reach "
                          "(%4exe: %5); it is left running\n")
                      .arg(kPid).arg(program, tree, proc, strerror(exeError))},
        {"hidden", QString("[err] Process %1 is hidden from this account (%4exe: %5; %4cmdline: %6) and may not be "
                           "signalled (%7); it may be the copy of %2 on %3 out of this account's reach and is left "
                           "running. Its record is kept, and holds for any other account's process at this id until "
                           "that process ends\n")
                       .arg(kPid)
                       .arg(program, tree, proc, strerror(exeError), strerror(commandLineError), strerror(signalError))},
    };
    const QString log = LogText(*m_Log);
    if (kept.isEmpty())
        QVERIFY2(!log.contains("[err]"), qPrintable(log));
    else
        QVERIFY2(log.contains(lines.value(kept)) && log.count("[err]") == 1, qPrintable(log));
}

// Stops through the real controller on the injected /proc and signals, and
// starts nothing: it notes the program's name.
class NotingStarts : public SystemProcessController
{
public:
    NotingStarts() : SystemProcessController(100, kFakeOps) {}
    qint64 Start(const QString& program, const QStringList&, const QString&) override
    {
        starts << QFileInfo(program).fileName();
        return 5000 + starts.size();
    }
    QStringList starts;
};

// A Save meets the earlier copy of one program running under another account,
// its command line readable or all of it hidden: that record stays, no copy of
// that program starts beside it, and the error names the copy. Each copy is
// judged on its own tree.
void PurgeProcessControllerTest::copyOutOfReachKeepsItsRecord_data()
{
    QTest::addColumn<int>("copy");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QStringList>("starts");  // of the retention step that restarts the copy
    const char* const names[] = {"GGA", "service-log", "client-log"};
    const QStringList starts[] = {{}, {"PurgewellKYVLog"}, {"PurgewellNtripLog"}};
    for (int copy = 0; copy < 3; ++copy) {
        QTest::newRow(qPrintable(QString("%1 copy, its command line ours").arg(names[copy])))
            << copy << false << starts[copy];
        QTest::newRow(qPrintable(QString("%1 copy hidden by hidepid").arg(names[copy]))) << copy << true << starts[copy];
    }
}

void PurgeProcessControllerTest::copyOutOfReachKeepsItsRecord()
{
    QFETCH(int, copy);
    QFETCH(bool, hidden);
    QFETCH(QStringList, starts);
    PurgeSandbox sandbox;
    const QString appDir = sandbox.appDir;
    PurgeEnvironment environment = PurgeControl::Environment();
    const auto controller = std::make_shared<NotingStarts>();
    environment.controller = controller;
    PurgeControl::SetEnvironment(environment);
    const PurgeCopy which = PurgeCopy(copy);
    PurgeControl control;
    const QString name = QFileInfo(control.Program(which)).fileName();
    const QString record = control.RecordPath(which);
    {
        QFile file(record);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(kPid) + "\n");
    }
    if (hidden) {
        g_Process.exeError = ENOENT;
        g_Process.commandLineError = ENOENT;
    } else {
        g_Process.exeError = EACCES;
        g_Process.commandLine =
            CommandLine(QStringList{control.Program(which)} + control.Arguments(which, 7), appDir);
    }
    g_Process.signalError = EPERM;

    int started[3] = {0, 0, 0};
    if (which == PurgeCopy::Gga)
        control.GgaRetention(30, true, started[0]);
    else
        control.LogRetention(30, true, started[1], started[2]);

    QCOMPARE(controller->starts, starts);
    QCOMPARE(started[copy], 0);
    QVERIFY(g_Signals.isEmpty());
    QFile file(record);
    QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("no record"), QByteArray::number(kPid) + "\n");
    const QString log = LogText(*m_Log);
    QVERIFY2(log.contains(QString("[err] %1 is not started: its earlier copy, process %2, could not be stopped\n")
                              .arg(name)
                              .arg(kPid)),
             qPrintable(log));
    const QString judged = QString(hidden ? "may be the copy of %1 on %2 out of" : "names %1 on %2, is out of")
                               .arg(control.Program(which), control.Tree(which));
    QVERIFY2(log.contains(QString("[err] Process %1").arg(kPid)) && log.contains(judged), qPrintable(log));
}

QTEST_GUILESS_MAIN(PurgeProcessControllerTest)
#include "PurgeProcessControllerTest.moc"
