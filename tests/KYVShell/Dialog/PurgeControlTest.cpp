// The caster configuration's outside world: the purge copies (recorded by a
// fake controller, then real ones beside a temporary client folder) and the
// records of their ids, and the port line of the service's configuration file.
#include <QtTest>

#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QTranslator>

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "PurgeControl.h"
#include "PurgeDoubles.h"
#include "support/FileSizeLimit.h"
#include "support/FullDiskCut.h"
#include "support/InChild.h"
#include "support/WaitUntil.h"

using OrvaneTest::LogCapture;
using OrvaneTest::LogText;
using OrvaneTest::PurgeSandbox;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QStringList CmdlineOf(qint64 pid)
{
    QStringList words;
    const QByteArray raw = ReadAll(QString("/proc/%1/cmdline").arg(pid));
    for (const QByteArray& word : raw.split('\0'))
        words << QString::fromLocal8Bit(word);
    if (!words.isEmpty() && words.last().isEmpty())
        words.removeLast();
    return words;
}

// Alive and not yet a zombie: /proc/<id>/exe reads only for a running process.
bool Running(qint64 pid)
{
    return QFileInfo(QString("/proc/%1/exe").arg(pid)).isSymLink()
        && !QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget().isEmpty();
}

qint64 RecordOf(const QString& appDir, const char* program)
{
    return ReadAll(appDir + "/" + program + ".pid").trimmed().toLongLong();
}

bool IgnoresSigterm(qint64 pid)
{
    for (const QByteArray& line : ReadAll(QString("/proc/%1/status").arg(pid)).split('\n')) {
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

const char* const kCopyNames[] = {"PurgewellGGA", "PurgewellNtripLog", "PurgewellKYVLog"};

// A link's text as it stands ("pipe:[123]", "/dev/null").
QString Link(const QString& path)
{
    char target[4096];
    const ssize_t n = readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(target, int(n)));
}

// The value of a status line ("SigIgn:", "SigBlk:") of the process, a mask in hexadecimal.
QByteArray StatusLine(qint64 pid, const QByteArray& line)
{
    for (const QByteArray& entry : ReadAll(QString("/proc/%1/status").arg(pid)).split('\n')) {
        if (entry.startsWith(line))
            return entry.mid(line.size()).trimmed();
    }
    return QByteArray();
}

// Sets an environment variable for a scope; a null value unsets it.
class EnvironmentVariable
{
public:
    EnvironmentVariable(const char* name, const QByteArray& value)
        : m_Name(name), m_Had(qEnvironmentVariableIsSet(name)), m_Old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentVariable()
    {
        if (m_Had)
            qputenv(m_Name, m_Old);
        else
            qunsetenv(m_Name);
    }

private:
    const char* m_Name;
    bool m_Had;
    QByteArray m_Old;
};

// A path below a regular file: no one, root included, can create anything there.
QString Unwritable(const QString& folder, const char* name)
{
    const QString file = folder + "/" + name;
    QFile plain(file);
    if (!plain.exists() && plain.open(QIODevice::WriteOnly))
        plain.close();
    return file + "/below";
}

// The identity of a file that a rewrite must keep.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    std::map<QByteArray, QByteArray> attributes;  // every extended attribute, ACLs included

    bool operator==(const FileIdentity& o) const
    {
        return device == o.device && inode == o.inode && owner == o.owner && group == o.group && mode == o.mode
            && links == o.links && attributes == o.attributes;
    }
};

FileIdentity IdentityOf(const QString& path)
{
    FileIdentity identity;
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (stat(name.constData(), &st) != 0)
        return identity;
    identity = {st.st_dev, st.st_ino, st.st_uid, st.st_gid, st.st_mode, st.st_nlink, {}};
    QByteArray names(4096, '\0');
    const ssize_t size = listxattr(name.constData(), names.data(), size_t(names.size()));
    for (const QByteArray& attribute : names.left(int(qMax<ssize_t>(size, 0))).split('\0')) {
        if (attribute.isEmpty())
            continue;
        QByteArray value(4096, '\0');
        const ssize_t n = getxattr(name.constData(), attribute.constData(), value.data(), size_t(value.size()));
        identity.attributes[attribute] = value.left(int(qMax<ssize_t>(n, 0)));
    }
    return identity;
}

QString Describe(const FileIdentity& i)
{
    QStringList attributes;
    for (const auto& entry : i.attributes)
        attributes << QString::fromLatin1(entry.first + "=" + entry.second.toHex());
    return QString("inode %1 owner %2:%3 mode %4 links %5 [%6]")
        .arg(i.inode).arg(i.owner).arg(i.group).arg(i.mode, 0, 8).arg(i.links).arg(attributes.join(' '));
}

// The access ACL user::rw-, user:nobody:r--, group::r--, mask::r--, other::---
// in the kernel's attribute form (version 2, entries of tag, permissions and id).
QByteArray NobodyMayReadAcl()
{
    QByteArray acl;
    const auto put = [&acl](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl.append(char((value >> (8 * i)) & 0xff));
    };
    put(2, 4);
    const struct { quint16 tag, perm; quint32 id; } entries[] = {
        {0x01, 6, 0xffffffffu}, {0x02, 4, 65534}, {0x04, 4, 0xffffffffu}, {0x10, 4, 0xffffffffu}, {0x20, 0, 0xffffffffu}};
    for (const auto& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return acl;
}

// Sets the immutable flag (or another attribute flag, such as append-only)
// of a file or folder for a scope; the flag goes again at the end. False where
// the file system or the caller may not set it.
class Immutable
{
public:
    explicit Immutable(int flag = FS_IMMUTABLE_FL) : m_Flag(flag) {}
    bool Set(const QString& path)
    {
        const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        int flags = 0;
        if (fd < 0 || ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
            if (fd >= 0)
                close(fd);
            return false;
        }
        flags |= m_Flag;
        const bool ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        if (ok)
            m_Paths << path;
        return ok;
    }
    ~Immutable()
    {
        for (const QString& path : m_Paths) {
            const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            int flags = 0;
            if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~m_Flag;
                ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                close(fd);
        }
    }

private:
    int m_Flag;
    QStringList m_Paths;
};

// Rewrites need a file system that keeps ACLs and attributes: the build folder's.
QString BuildFolderTemplate()
{
    return QCoreApplication::applicationDirPath() + "/rewrite-XXXXXX";
}

// A JSON object as the service writes it: the brace and six keys in lines 1
// to 7, then the port line and two more.
QByteArray ServiceText(const char* port)
{
    QByteArray text = "{\n";
    for (int i = 2; i <= 7; ++i)
        text += "\t\"key" + QByteArray::number(i) + "\":\t" + QByteArray::number(i) + ",\n";
    return text + "\t\t\"port\":\t" + port + ",\n\t\"log\":\t1\n}\n";
}

} // namespace

class PurgeControlTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void retentionRuns_data();
    void retentionRuns();

    void unstoppedCopyKeepsItsRecordAndBlocksItsRestart();
    void realCopiesOutliveTheirDialogAndStopByRecord();
    void copyKeepsNothingOfTheClient_data();
    void copyKeepsNothingOfTheClient();
    void startRefusesWhatItCannotRun_data();
    void startRefusesWhatItCannotRun();
    void recordPlaceDecidesTheStart_data();
    void recordPlaceDecidesTheStart();
    void installationsKeepSeparateRecords_data();
    void installationsKeepSeparateRecords();
    void recordOfAnotherProcessLeavesItAlive();
    void copyIgnoringSigtermIsKilledWithinTheBound();
    void retentionStepsAddUp_data();
    void retentionStepsAddUp();
    void failedSettingsWriteLeavesNothing_data();
    void failedSettingsWriteLeavesNothing();
    void settingsReadAsTheFileStands_data();
    void settingsReadAsTheFileStands();
    void settingsWriteKeepsLinkAndMode_data();
    void settingsWriteKeepsLinkAndMode();
    void settingsWriteAsTheAccountMay_data();
    void settingsWriteAsTheAccountMay();
    void settingsWriteWhereTheFileLies_data();
    void settingsWriteWhereTheFileLies();
    void settingsLockBoundsTheSave_data();
    void settingsLockBoundsTheSave();
    void irregularFilesRefusedAtOnce_data();
    void irregularFilesRefusedAtOnce();
    void irregularRecordsAndServiceFileRefusedAtOnce_data();
    void irregularRecordsAndServiceFileRefusedAtOnce();
    void settingsSaveWaitsOnceInAll_data();
    void settingsSaveWaitsOnceInAll();

    void portLineRewrite_data();
    void portLineRewrite();
    void rewriteKeepsTheFilesIdentity_data();
    void rewriteKeepsTheFilesIdentity();
    void rewriteKeepsTheNewTextFirst_data();
    void rewriteKeepsTheNewTextFirst();
    void rewriteEndsAsTheFileStands_data();
    void rewriteEndsAsTheFileStands();
    void rewriteCutsNothingOfAServiceTextOfTheOldLength();
    void portLineEndIsWorded_data();
    void portLineEndIsWorded();

private:
    // Ends whatever real copies a test left recorded in its folder.
    void StopLeftovers(const QString& appDir);
    std::unique_ptr<PurgeSandbox> m_Sandbox;
    std::unique_ptr<LogCapture> m_Log;
};

void PurgeControlTest::initTestCase()
{
    QVERIFY(QFileInfo(QString(ORVANE_BIN_DIR) + "/PurgewellGGA").isExecutable());
}

void PurgeControlTest::init()
{
    m_Log = std::make_unique<LogCapture>();
    QVERIFY(m_Log->Ok());
}

void PurgeControlTest::cleanup()
{
    if (m_Sandbox)
        StopLeftovers(m_Sandbox->appDir);
    m_Sandbox.reset();
    m_Log.reset();
}

void PurgeControlTest::StopLeftovers(const QString& appDir)
{
    SystemProcessController controller(100);
    for (const char* name : kCopyNames) {
        const qint64 pid = RecordOf(appDir, name);
        if (pid > 1)
            controller.Stop(pid, appDir + "/" + name, QString());  // the tree counts only for copies out of reach
    }
}

// Each run is what a Save does with both day fields filled: "on" restarts the
// copies, "off" writes the days, starts nothing and stops the recorded copies.
void PurgeControlTest::retentionRuns_data()
{
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<qint64>("earlierRecord");  // GGA copy recorded by an earlier run of the client
    QTest::addColumn<bool>("failStarts");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QByteArray>("notices");
    QTest::addColumn<int>("ggaFlag");

    const QString gga = "start D/PurgewellGGA --filepath D/../OrvaneService/UserLog --retention 30";
    const QString ntrip = "start D/PurgewellNtripLog --filepath D/../OrvaneService --retention 7 --filetype .log";
    const QString kyv = "start D/PurgewellKYVLog --filepath D --retention 7 --filetype .log";
    const QByteArray allNotices = "PurgewellGGA has already been running\n"
                                  "PurgewellNtripLog has already been running\n"
                                  "PurgewellKYVLog has already been running\n";

    QTest::newRow("first run starts the three copies, no notice")
        << QStringList{"on"} << qint64(0) << false << QStringList{gga, ntrip, kyv} << QByteArray() << 1;
    QTest::newRow("second run: notices, each copy stopped before its start")
        << QStringList{"on", "on"} << qint64(0) << false
        << QStringList{gga, ntrip, kyv, "stop D/PurgewellGGA 1000", gga, "stop D/PurgewellNtripLog 1001", ntrip,
                       "stop D/PurgewellKYVLog 1002", kyv}
        << allNotices << 1;
    QTest::newRow("retention off: nothing starts, the recorded copies stop")
        << QStringList{"on", "off"} << qint64(0) << false
        << QStringList{gga, ntrip, kyv, "stop D/PurgewellGGA 1000", "stop D/PurgewellNtripLog 1001",
                       "stop D/PurgewellKYVLog 1002"}
        << QByteArray() << 1;
    QTest::newRow("retention off without records stops nothing")
        << QStringList{"off"} << qint64(0) << false << QStringList{} << QByteArray() << 0;
    QTest::newRow("failed start leaves the flag 0 and no record")
        << QStringList{"on", "on"} << qint64(0) << true << QStringList{gga, ntrip, kyv, gga, ntrip, kyv}
        << QByteArray() << 0;
    QTest::newRow("an earlier run's record is stopped before the first start")
        << QStringList{"on"} << qint64(4242) << false
        << QStringList{"stop D/PurgewellGGA 4242", gga, ntrip, kyv} << QByteArray() << 1;
}

void PurgeControlTest::retentionRuns()
{
    QFETCH(QStringList, runs);
    QFETCH(qint64, earlierRecord);
    QFETCH(bool, failStarts);
    QFETCH(QStringList, calls);
    QFETCH(QByteArray, notices);
    QFETCH(int, ggaFlag);
    m_Sandbox = std::make_unique<PurgeSandbox>();
    const QString appDir = m_Sandbox->appDir;
    if (earlierRecord)
        WriteFile(appDir + "/PurgewellGGA.pid", QByteArray::number(earlierRecord) + "\n");
    m_Sandbox->controller->failStarts = failStarts;

    PurgeControl control;
    int ggaStarted = 0, serviceStarted = 0, clientStarted = 0;
    for (const QString& run : runs) {
        const bool on = run == "on";
        control.GgaRetention(30, on, ggaStarted);
        control.LogRetention(7, on, serviceStarted, clientStarted);
        if (!on)
            control.StopAll();
    }

    QCOMPARE(m_Sandbox->controller->calls, calls);
    // Each copy is stopped on its own tree.
    const QMap<QString, QString> trees = {{"D/PurgewellGGA", "D/../OrvaneService/UserLog"},
                                          {"D/PurgewellNtripLog", "D/../OrvaneService"},
                                          {"D/PurgewellKYVLog", "D"}};
    QStringList stopTrees;
    for (const QString& call : calls) {
        if (call.startsWith("stop "))
            stopTrees << call + " on " + trees.value(call.section(' ', 1, 1));
    }
    QCOMPARE(m_Sandbox->controller->stopTrees, stopTrees);
    QCOMPARE(m_Sandbox->Notices(), notices);
    QCOMPARE(ggaStarted, ggaFlag);
    QCOMPARE(serviceStarted, ggaFlag);
    QCOMPARE(clientStarted, ggaFlag);
    QCOMPARE(control.ReadDays("GGA_SAVE_DAYS"), QString("30"));
    QCOMPARE(control.ReadDays("LOG_SAVE_DAYS"), QString("7"));
    // A record exists exactly for a copy that runs.
    const bool running = runs.last() == "on" && !failStarts;
    for (const char* name : kCopyNames)
        QCOMPARE(QFileInfo::exists(appDir + "/" + name + ".pid"), running);
    if (running)
        QCOMPARE(RecordOf(appDir, "PurgewellGGA"), qint64(runs.size() == 2 ? 1003 : 1000));
    QCOMPARE(LogText(*m_Log).contains("Cannot start " + appDir + "/PurgewellGGA"), failStarts);
}

// A copy that could not be stopped keeps its record, and no second copy of
// its program starts beside it; a later run whose stop succeeds stops that copy.
void PurgeControlTest::unstoppedCopyKeepsItsRecordAndBlocksItsRestart()
{
    m_Sandbox = std::make_unique<PurgeSandbox>();
    const QString appDir = m_Sandbox->appDir;
    OrvaneTest::FakePurgeController& controller = *m_Sandbox->controller;
    int gga = 0, service = 0, client = 0;
    const auto save = [&](PurgeControl& control) {
        control.GgaRetention(30, true, gga);
        control.LogRetention(7, true, service, client);
    };
    const QString ggaStart = "start D/PurgewellGGA --filepath D/../OrvaneService/UserLog --retention 30";
    const QString ntripStart = "start D/PurgewellNtripLog --filepath D/../OrvaneService --retention 7 --filetype .log";
    const QString kyvStart = "start D/PurgewellKYVLog --filepath D --retention 7 --filetype .log";

    PurgeControl first;
    save(first);
    controller.calls.clear();
    controller.stopResult = PurgeProcessController::StopResult::Failed;
    save(first);

    QCOMPARE(controller.calls, (QStringList{"stop D/PurgewellGGA 1000", "stop D/PurgewellNtripLog 1001",
                                            "stop D/PurgewellKYVLog 1002"}));
    const QString log = LogText(*m_Log);
    for (int i = 0; i < 3; ++i) {
        const QString line = QString("[err] %1 is not started: its earlier copy, process %2, could not be stopped\n")
                                 .arg(kCopyNames[i]).arg(1000 + i);
        QVERIFY2(log.contains(line), qPrintable(log));
        QCOMPARE(RecordOf(appDir, kCopyNames[i]), qint64(1000 + i));
    }

    controller.calls.clear();
    controller.stopResult = PurgeProcessController::StopResult::Stopped;
    PurgeControl laterRun;
    save(laterRun);

    QCOMPARE(controller.calls, (QStringList{"stop D/PurgewellGGA 1000", ggaStart, "stop D/PurgewellNtripLog 1001",
                                            ntripStart, "stop D/PurgewellKYVLog 1002", kyvStart}));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(RecordOf(appDir, kCopyNames[i]), qint64(1003 + i));
}

void PurgeControlTest::realCopiesOutliveTheirDialogAndStopByRecord()
{
    m_Sandbox = std::make_unique<PurgeSandbox>();
    const QString appDir = m_Sandbox->appDir;
    for (const char* name : kCopyNames)
        QVERIFY(QFile::copy(QString(ORVANE_BIN_DIR) + "/" + name, appDir + "/" + name));
    PurgeEnvironment environment = PurgeControl::Environment();
    environment.controller = std::make_shared<SystemProcessController>();
    PurgeControl::SetEnvironment(environment);

    qint64 pids[3];
    {
        PurgeControl first;
        int gga = 0, service = 0, client = 0;
        first.GgaRetention(30, true, gga);
        first.LogRetention(7, true, service, client);
        QCOMPARE(gga + service + client, 3);
        const PurgeCopy copies[] = {PurgeCopy::Gga, PurgeCopy::ServiceLog, PurgeCopy::ClientLog};
        for (int i = 0; i < 3; ++i) {
            pids[i] = RecordOf(appDir, kCopyNames[i]);
            QVERIFY(pids[i] > 1);
            const QStringList expected = QStringList{first.Program(copies[i])}
                                         + first.Arguments(copies[i], i == 0 ? 30 : 7);
            QTRY_COMPARE_WITH_TIMEOUT(CmdlineOf(pids[i]), expected, OrvaneTest::kSlowWorkMs);
        }
    }
    // The control that started them is gone; the copies run on.
    for (qint64 pid : pids)
        QVERIFY(Running(pid));

    PurgeControl laterRun;
    laterRun.StopAll();
    for (int i = 0; i < 3; ++i) {
        QVERIFY(OrvaneTest::WaitUntil([&] { return !Running(pids[i]); }));
        QVERIFY(!QFileInfo::exists(appDir + "/" + kCopyNames[i] + ".pid"));
    }
}

void PurgeControlTest::recordOfAnotherProcessLeavesItAlive()
{
    m_Sandbox = std::make_unique<PurgeSandbox>();
    const QString appDir = m_Sandbox->appDir;
    PurgeEnvironment environment = PurgeControl::Environment();
    environment.controller = std::make_shared<SystemProcessController>(100);
    PurgeControl::SetEnvironment(environment);

    QProcess other;
    other.start(QString(ORVANE_BIN_DIR) + "/Purgewell", QStringList{});
    QVERIFY(other.waitForStarted());
    WriteFile(appDir + "/PurgewellGGA.pid", QByteArray::number(other.processId()));

    PurgeControl control;
    control.StopAll();
    QVERIFY(!QFileInfo::exists(appDir + "/PurgewellGGA.pid"));
    QVERIFY(!other.waitForFinished(200));
    QCOMPARE(other.state(), QProcess::Running);
    other.kill();
    QVERIFY(other.waitForFinished());
}

void PurgeControlTest::copyIgnoringSigtermIsKilledWithinTheBound()
{
    m_Sandbox = std::make_unique<PurgeSandbox>();
    const QString appDir = m_Sandbox->appDir;
    QVERIFY(QFile::copy(QString(ORVANE_BIN_DIR) + "/purge_stand_in_ignoring_sigterm", appDir + "/PurgewellGGA"));
    const int boundMs = 300;
    PurgeEnvironment environment = PurgeControl::Environment();
    environment.controller = std::make_shared<SystemProcessController>(boundMs);
    PurgeControl::SetEnvironment(environment);

    PurgeControl control;
    int started = 0;
    control.GgaRetention(30, true, started);
    const qint64 pid = RecordOf(appDir, "PurgewellGGA");
    QVERIFY(pid > 1);
    QVERIFY(OrvaneTest::WaitUntil([&] { return IgnoresSigterm(pid); }));

    const auto before = std::chrono::steady_clock::now();
    control.StopAll();
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
    QVERIFY(OrvaneTest::WaitUntil([&] { return !Running(pid); }));
    QVERIFY2(tookMs < 2 * boundMs + 1000, qPrintable(QString("the stop took %1 ms").arg(tookMs)));
    QVERIFY(!QFileInfo::exists(appDir + "/PurgewellGGA.pid"));
}

// The copy is started while the test, like the client, holds a pipe that is
// not close-on-exec, and ignores and blocks a signal (the client ignores
// SIGPIPE; its launcher may have left others ignored): the copy must keep
// neither the pipe nor an ignored or blocked signal.
void PurgeControlTest::copyKeepsNothingOfTheClient_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM ignored") << int(SIGTERM);
    QTest::newRow("SIGINT ignored") << int(SIGINT);
    QTest::newRow("SIGHUP ignored") << int(SIGHUP);
    QTest::newRow("SIGQUIT ignored") << int(SIGQUIT);
    QTest::newRow("SIGPIPE ignored") << int(SIGPIPE);
}

void PurgeControlTest::copyKeepsNothingOfTheClient()
{
    QFETCH(int, signal);
    m_Sandbox = std::make_unique<PurgeSandbox>();
    const QString appDir = m_Sandbox->appDir;
    const QString program = appDir + "/PurgewellGGA";
    QVERIFY(QFile::copy(QString(ORVANE_BIN_DIR) + "/PurgewellGGA", program));
    QVERIFY(QDir(appDir).mkpath("work"));
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    sigaction(signal, &ignore, &before);
    sigset_t blocked, maskBefore;
    sigemptyset(&blocked);
    sigaddset(&blocked, signal);
    pthread_sigmask(SIG_BLOCK, &blocked, &maskBefore);
    int held[2];
    QCOMPARE(pipe(held), 0);
    struct stat pipeStat;
    QCOMPARE(fstat(held[0], &pipeStat), 0);
    const QString pipeLink = QString("pipe:[%1]").arg(pipeStat.st_ino);

    SystemProcessController controller;
    const qint64 pid = controller.Start(program, {"--filepath", appDir, "--retention", "30"}, appDir + "/work");
    pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
    sigaction(signal, &before, nullptr);
    if (pid > 1)
        WriteFile(appDir + "/PurgewellGGA.pid", QByteArray::number(pid));  // for cleanup()

    QVERIFY(pid > 1);
    const QString fdFolder = QString("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fdFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        QVERIFY2(Link(fdFolder + "/" + fd) != pipeLink, qPrintable("descriptor " + fd + " is the test's pipe"));
    for (const char* fd : {"0", "1", "2"})
        QCOMPARE(Link(fdFolder + "/" + fd), QString("/dev/null"));
    QCOMPARE(Link(QString("/proc/%1/cwd").arg(pid)), appDir + "/work");
    for (const char* line : {"SigIgn:", "SigBlk:"}) {
        const QByteArray mask = StatusLine(pid, line);
        QVERIFY2(!mask.isEmpty() && mask.toULongLong(nullptr, 16) == 0, (QByteArray("the copy's ") + line + " " + mask).constData());
    }
    QVERIFY(getsid(pid_t(pid)) != getsid(0));
    // The middle process is reaped and the copy is no child of ours.
    QCOMPARE(waitpid(-1, nullptr, WNOHANG), -1);
    QCOMPARE(errno, ECHILD);

    close(held[1]);
    pollfd p{held[0], POLLIN, 0};
    const int ready = poll(&p, 1, 2000);
    char byte;
    const bool endOfFile = ready == 1 && read(held[0], &byte, 1) == 0;
    close(held[0]);
    QVERIFY2(endOfFile, "the copy still holds the pipe's write end");
}

void PurgeControlTest::startRefusesWhatItCannotRun_data()
{
    QTest::addColumn<QString>("program");  // R: the test's folder
    QTest::addColumn<QString>("workingDir");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a bare name is looked up nowhere") << "true" << "R" << "not an absolute path";
    QTest::newRow("missing program") << "R/gone" << "R" << "exec failed: No such file or directory";
    QTest::newRow("file without execute bits") << "R/plain" << "R" << "exec failed: Permission denied";
    QTest::newRow("missing working folder") << "/bin/true" << "R/gone" << "chdir failed: No such file or directory";
}

void PurgeControlTest::startRefusesWhatItCannotRun()
{
    QFETCH(QString, program);
    QFETCH(QString, workingDir);
    QFETCH(QString, reason);
    QTemporaryDir root;
    WriteFile(root.path() + "/plain", "#!/bin/sh\n");
    program.replace("R/", root.path() + "/");
    workingDir.replace("R", root.path());

    SystemProcessController controller;
    QCOMPARE(controller.Start(program, {}, workingDir), qint64(-1));
    const QString log = LogText(*m_Log);
    QVERIFY2(log.contains("[err] Cannot start " + program + ": " + reason), qPrintable(log));
    QCOMPARE(waitpid(-1, nullptr, WNOHANG), -1);
}

// Where the GGA copy's record can go decides whether it starts at all; a
// second session then finds it there and stops the copy.
void PurgeControlTest::recordPlaceDecidesTheStart_data()
{
    QTest::addColumn<bool>("besideWritable");
    QTest::addColumn<bool>("stateWritable");
    QTest::addColumn<QString>("place");  // beside, state, none, full
    QTest::newRow("beside the client") << true << true << "beside";
    QTest::newRow("not beside the client: the state folder") << false << true << "state";
    QTest::newRow("no place: nothing starts") << false << false << "none";
    QTest::newRow("a record that takes no id: the copy is stopped again") << true << true << "full";
}

void PurgeControlTest::recordPlaceDecidesTheStart()
{
    QFETCH(bool, besideWritable);
    QFETCH(bool, stateWritable);
    QFETCH(QString, place);
    m_Sandbox = std::make_unique<PurgeSandbox>();
    const QString root = m_Sandbox->root.path();
    PurgeEnvironment environment = PurgeControl::Environment();
    environment.recordFolder = besideWritable ? root + "/records" : Unwritable(root, "file");
    environment.stateFolder = stateWritable ? root + "/state" : Unwritable(root, "file");
    PurgeControl::SetEnvironment(environment);
    QVERIFY(QDir(root).mkpath("records"));
    const QString beside = root + "/records/PurgewellGGA.pid";
    // While the copy starts, the open record turns into /dev/full, which takes no byte.
    if (place == "full") {
        m_Sandbox->controller->observer = [&](const QString& call) {
            if (!call.startsWith("start"))
                return;
            for (const QString& fd : QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
                if (Link("/proc/self/fd/" + fd) == beside) {
                    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
                    dup2(full, fd.toInt());
                    close(full);
                }
            }
        };
    }
    const QString state = root + "/state/PurgewellGGA.pid";
    const QString start = "start D/PurgewellGGA --filepath D/../OrvaneService/UserLog --retention 30";

    int started = 0;
    PurgeControl first;
    first.GgaRetention(30, true, started);

    const QString log = LogText(*m_Log);
    const QStringList calls = m_Sandbox->controller->calls;
    if (place == "none") {
        QCOMPARE(calls, QStringList());
        QCOMPARE(started, 0);
        QVERIFY2(log.contains("[err] Cannot create a record for PurgewellGGA"), qPrintable(log));
        return;
    }
    if (place == "full") {
        QCOMPARE(calls, (QStringList{start, "stop D/PurgewellGGA 1000"}));
        QVERIFY2(log.contains("[err] Cannot write the record " + beside), qPrintable(log));
        QVERIFY(!QFileInfo::exists(beside) && !QFileInfo::exists(state));
        return;
    }
    QCOMPARE(calls, QStringList{start});
    QCOMPARE(started, 1);
    QCOMPARE(ReadAll(place == "beside" ? beside : state), QByteArray("1000\n"));
    QVERIFY(!QFileInfo::exists(place == "beside" ? state : beside));

    PurgeControl second;
    second.StopAll();
    QCOMPARE(m_Sandbox->controller->calls, (QStringList{start, "stop D/PurgewellGGA 1000"}));
    QVERIFY(!QFileInfo::exists(beside) && !QFileInfo::exists(state));
}

// Two installations that cannot keep records beside themselves: each gets a
// state folder of its own below the state home, and stops only its own copy.
void PurgeControlTest::installationsKeepSeparateRecords_data()
{
    QTest::addColumn<QByteArray>("stateHome");  // null: unset; R: the test's folder
    QTest::addColumn<QString>("base");
    QTest::newRow("XDG_STATE_HOME") << QByteArray("R/xdg") << "R/xdg";
    QTest::newRow("no XDG_STATE_HOME: ~/.local/state") << QByteArray() << "R/home/.local/state";
    QTest::newRow("a relative XDG_STATE_HOME counts for nothing") << QByteArray("xdg") << "R/home/.local/state";
}

void PurgeControlTest::installationsKeepSeparateRecords()
{
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, base);
    QTemporaryDir root;
    const QString r = root.path();
    base.replace("R/", r + "/");
    EnvironmentVariable home("HOME", QFile::encodeName(r + "/home"));
    EnvironmentVariable xdg("XDG_STATE_HOME", stateHome.isNull() ? QByteArray() : stateHome.replace("R/", QFile::encodeName(r + "/")));
    // Both folders are named "client": only their paths tell them apart.
    const QString apps[] = {r + "/a/client", r + "/b/client"};
    auto controller = std::make_shared<OrvaneTest::FakePurgeController>(r);
    const auto session = [&](const QString& app) {
        QDir(app).mkpath(".");
        PurgeEnvironment environment;
        environment.applicationDir = app;
        environment.recordFolder = Unwritable(r, "file");
        environment.controller = controller;
        PurgeControl::SetEnvironment(environment);
        return std::make_unique<PurgeControl>();
    };

    for (const QString& app : apps) {
        int started = 0;
        session(app)->GgaRetention(30, true, started);
        QCOMPARE(started, 1);
    }
    const QString folderA = ClientStateFolder(apps[0]);
    const QString folderB = ClientStateFolder(apps[1]);
    PurgeControl::SetEnvironment(PurgeEnvironment());
    QVERIFY2(folderA != folderB, qPrintable(folderA));
    QVERIFY2(folderA.startsWith(base + "/Orvane/") && folderB.startsWith(base + "/Orvane/"), qPrintable(folderA));
    QCOMPARE(ReadAll(folderA + "/PurgewellGGA.pid"), QByteArray("1000\n"));
    QCOMPARE(ReadAll(folderB + "/PurgewellGGA.pid"), QByteArray("1001\n"));

    controller->calls.clear();
    session(apps[1])->StopAll();
    PurgeControl::SetEnvironment(PurgeEnvironment());
    QCOMPARE(controller->calls, QStringList{"stop D/b/client/PurgewellGGA 1001"});
    QCOMPARE(ReadAll(folderA + "/PurgewellGGA.pid"), QByteArray("1000\n"));
}

namespace {

// The names in the folders, hidden ones and dangling links included.
QStringList EntriesOf(const QStringList& folders)
{
    QStringList entries;
    for (const QString& folder : folders) {
        for (const QString& name :
             QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            entries << folder + "/" + name;
    }
    return entries;
}

void SetModified(const QString& path, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

// The sum of a Save's two retention steps: the first failure's reason, and
// every copy either step left unstarted, for want of its count or of a record.
void PurgeControlTest::retentionStepsAddUp_data()
{
    QTest::addColumn<bool>("firstSaved");
    QTest::addColumn<bool>("secondSaved");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("notStarted");
    QTest::addColumn<QStringList>("unrecorded");  // a step that saved its count found no record for its first copy
    const QStringList gga{"PurgewellGGA"};
    const QStringList logs{"PurgewellNtripLog", "PurgewellKYVLog"};
    QTest::newRow("neither fails") << true << true << true << QString() << QStringList()
                                   << QStringList{"PurgewellGGA", "PurgewellNtripLog"};
    QTest::newRow("the first fails") << false << true << false << "first reason" << gga
                                     << QStringList{"PurgewellNtripLog"};
    QTest::newRow("the second fails") << true << false << false << "second reason" << logs << gga;
    QTest::newRow("both fail: the first reason, both steps' copies")
        << false << false << false << "first reason" << gga + logs << QStringList();
}

void PurgeControlTest::retentionStepsAddUp()
{
    QFETCH(bool, firstSaved);
    QFETCH(bool, secondSaved);
    QFETCH(bool, saved);
    QFETCH(QString, error);
    QFETCH(QStringList, notStarted);
    QFETCH(QStringList, unrecorded);
    RetentionSave first;
    if (firstSaved)
        first.unrecorded = {{"PurgewellGGA", "R", "S", "first record"}};
    else
        first = {false, "first reason", {"PurgewellGGA"}, {}};
    RetentionSave second;
    if (secondSaved)
        second.unrecorded = {{"PurgewellNtripLog", "R", "S", "second record"}};
    else
        second = {false, "second reason", {"PurgewellNtripLog", "PurgewellKYVLog"}, {}};

    RetentionSave days;  // as a Save adds them up
    days += first;
    days += second;

    QCOMPARE(days.saved, saved);
    QCOMPARE(days.error, error);
    QCOMPARE(days.notStarted, notStarted);
    QStringList programs;
    for (const RetentionSave::Unrecorded& copy : days.unrecorded)
        programs << copy.program;
    QCOMPARE(programs, unrecorded);
}

// A value the retention file did not take is written by nothing later: not
// by the next read of the days, not by a QSettings of anyone else on the file
// once the cause is gone. The reason is the error of the step that failed:
// the lock and the new file are made beside the file a link leads to.
void PurgeControlTest::failedSettingsWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("text");  // the file's text before; null: no file
    QTest::addColumn<QString>("reason");   // %1: the temporary folder as TMPDIR names it
    QTest::addColumn<QString>("days");     // read back afterwards
    const QByteArray thirty = "[General]\nGGA_SAVE_DAYS=30\n";
    QTest::newRow("a writable file in a folder that refuses even root")
        << "locked folder" << thirty << QString::fromLocal8Bit(strerror(EPERM)) << "30";
    QTest::newRow("a link to a file in a folder that refuses even root")
        << "link into a locked folder" << thirty << QString::fromLocal8Bit(strerror(EPERM)) << "30";
    QTest::newRow("a dangling link into a missing folder")
        << "dangling link" << QByteArray() << QString::fromLocal8Bit(strerror(ENOENT)) << "";
    QTest::newRow("a text QSettings cannot read: left as it is")
        << "" << QByteArray("[General]\nGGA_SAVE_DAYS=30\nbroken\n") << "its text is not in the INI format" << "30";
    QTest::newRow("a temporary folder that refuses even root: nothing written, the days read in place")
        << "locked temporary folder" << thirty << "no copy can be made in %1: " + QString::fromLocal8Bit(strerror(EPERM))
        << "30";
    QTest::newRow("a temporary folder that is not there: nothing written, the days read in place")
        << "no temporary folder" << thirty << "no copy can be made: the temporary folder %1 is not there" << "30";
}

void PurgeControlTest::failedSettingsWriteLeavesNothing()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    QFETCH(QString, days);
    QTemporaryDir root(BuildFolderTemplate());
    QVERIFY(root.isValid());
    m_Sandbox = std::make_unique<PurgeSandbox>();
    const QString client = root.path() + "/client";
    const QString elsewhere = root.path() + "/elsewhere";
    QVERIFY(QDir().mkpath(client) && QDir().mkpath(elsewhere));
    PurgeEnvironment environment = PurgeControl::Environment();
    environment.applicationDir = client;
    PurgeControl::SetEnvironment(environment);
    const QString ini = client + "/Purgewell.ini";
    QString target = ini;
    if (setup == "dangling link")
        target = root.path() + "/missing/Purgewell.ini";
    if (setup == "link into a locked folder")
        target = elsewhere + "/Purgewell.ini";
    if (target != ini)
        QVERIFY(QFile::link(target, ini));
    if (!text.isNull())
        WriteFile(target, text);
    const QStringList entries = EntriesOf({client, elsewhere});
    auto locks = std::make_unique<Immutable>();
    if ((setup == "locked folder" && !locks->Set(client)) || (setup == "link into a locked folder" && !locks->Set(elsewhere)))
        QSKIP("the build folder's file system or this user may not set the immutable flag");
    std::unique_ptr<EnvironmentVariable> tmp;
    const QString tmpFolder = setup == "no temporary folder" ? root.path() + "/gone" : root.path() + "/tmp";
    if (setup.endsWith("temporary folder")) {
        QVERIFY(setup == "no temporary folder" || QDir().mkpath(tmpFolder));
        tmp = std::make_unique<EnvironmentVariable>("TMPDIR", QFile::encodeName(tmpFolder));
    }
    if (setup == "locked temporary folder" && !locks->Set(tmpFolder))
        QSKIP("the build folder's file system or this user may not set the immutable flag");

    PurgeControl control;
    QString error;
    QVERIFY(!control.WriteSetting("GGA_SAVE_DAYS", 7, &error));
    QCOMPARE(error, QString(reason).replace("%1", tmpFolder));
    const QString log = LogText(*m_Log);
    QVERIFY2(log.contains("[err] Cannot write GGA_SAVE_DAYS to " + ini + ": " + error + "\n"), qPrintable(log));
    // Without a temporary folder the days are read in place.
    QCOMPARE(control.ReadDays("GGA_SAVE_DAYS"), days);
    QCOMPARE(LogText(*m_Log).contains("[err] Cannot read " + ini + " through a copy (" + error + "); it is read in place\n"),
             bool(tmp));

    // The cause gone, the days read again, and another program's QSettings synced on the file.
    locks.reset();
    tmp.reset();
    if (setup == "dangling link")
        QVERIFY(QDir().mkpath(root.path() + "/missing"));
    QCOMPARE(control.ReadDays("GGA_SAVE_DAYS"), days);
    {
        QSettings other(ini, QSettings::IniFormat);
        other.sync();
    }
    if (text.isNull())
        QVERIFY(!QFileInfo::exists(target));
    else
        QCOMPARE(ReadAll(target), text);
    QCOMPARE(EntriesOf({client, elsewhere}), entries);
}

// QSettings trusts what it last read of a path while the file's size and
// time stay the same; the file changed in place by another program, or
// replaced by our write, within that time still reads and merges as it is now.
void PurgeControlTest::settingsReadAsTheFileStands_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("our write of the same size, then a read") << "ours";
    QTest::newRow("another program's write of the same size, then our write of another key") << "other";
}

void PurgeControlTest::settingsReadAsTheFileStands()
{
    QFETCH(QString, writer);
    m_Sandbox = std::make_unique<PurgeSandbox>();
    const QString ini = m_Sandbox->Ini();
    const time_t when = 1700000000;
    WriteFile(ini, "[General]\nGGA_SAVE_DAYS=30\n");
    SetModified(ini, when);
    PurgeControl control;
    QCOMPARE(control.ReadDays("GGA_SAVE_DAYS"), QString("30"));

    if (writer == "ours")
        QVERIFY(control.WriteSetting("GGA_SAVE_DAYS", 31));
    else
        WriteFile(ini, "[General]\nGGA_SAVE_DAYS=31\n");
    SetModified(ini, when);
    if (writer == "other")
        QVERIFY(control.WriteSetting("LOG_SAVE_DAYS", 7));

    QCOMPARE(control.ReadDays("GGA_SAVE_DAYS"), QString("31"));
    QVERIFY2(ReadAll(ini).contains("GGA_SAVE_DAYS=31\n"), ReadAll(ini).constData());
    QCOMPARE(control.ReadDays("LOG_SAVE_DAYS"), writer == "other" ? QString("7") : QString());
}

// The file is replaced where it lies: a link to it stays a link, and the file
// keeps its mode; nothing is left beside either.
void PurgeControlTest::settingsWriteKeepsLinkAndMode_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("the file itself") << false;
    QTest::newRow("a link to a file in another folder") << true;
}

void PurgeControlTest::settingsWriteKeepsLinkAndMode()
{
    QFETCH(bool, link);
    m_Sandbox = std::make_unique<PurgeSandbox>();
    const QString ini = m_Sandbox->Ini();
    const QString elsewhere = m_Sandbox->root.path() + "/elsewhere";
    QVERIFY(QDir().mkpath(elsewhere));
    const QString target = link ? elsewhere + "/retention.ini" : ini;
    WriteFile(target, "[General]\nLOGSET=1\n");
    QCOMPARE(chmod(QFile::encodeName(target).constData(), 0640), 0);
    if (link)
        QVERIFY(QFile::link(target, ini));
    const QStringList entries = EntriesOf({m_Sandbox->appDir, elsewhere});

    PurgeControl control;
    QVERIFY(control.WriteSetting("GGA_SAVE_DAYS", 30));

    QCOMPARE(QFileInfo(ini).isSymLink(), link);
    QCOMPARE(ReadAll(target), QByteArray("[General]\nGGA_SAVE_DAYS=30\nLOGSET=1\n"));
    struct stat st;
    QCOMPARE(stat(QFile::encodeName(target).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(EntriesOf({m_Sandbox->appDir, elsewhere}), entries);
}

namespace {

constexpr uid_t kOrdinaryAccount = 65534;  // nobody, and its group nogroup

// The lock wait of the Saves below: short, yet far above a write's own time.
constexpr int kLockBoundMs = 1000;

using OrvaneTest::InChild;

// Writes GGA_SAVE_DAYS = 7 as the given account, its temporary folder tmp:
// in a child process that switches to it where this one is root. "saved",
// "refused: <reason>" or "skip: <why>".
QString WriteAsAccount(const QString& ini, uid_t uid, gid_t gid, const QString& tmp)
{
    QByteArray answer;
    QString why;
    const bool answered = InChild(
        [&] {
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
                return "skip: this process cannot switch to the account " + QByteArray::number(uid) + ": "
                    + QByteArray(strerror(errno));
            qputenv("TMPDIR", QFile::encodeName(tmp));
            QString error;
            return IniFile(ini).SetValue("GGA_SAVE_DAYS", 7, &error) ? QByteArray("saved")
                                                                      : "refused: " + error.toUtf8();
        },
        &answer, &why);
    return answered ? QString::fromUtf8(answer) : why;
}

// A folder in which another account can reach what it is given: the
// temporary folder where it and every folder above it let others search
// them, else /tmp where that does; empty where neither does.
QString FolderEveryAccountReaches()
{
    for (const QString& base : {QDir::tempPath(), QString("/tmp")}) {
        QString path = QFileInfo(base).canonicalFilePath();
        bool searchable = !path.isEmpty();
        for (; searchable; path = QFileInfo(path).path()) {
            struct stat st;
            searchable = stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IXOTH);
            if (path == "/")
                break;
        }
        if (searchable)
            return base;
    }
    return QString();
}

// Leaves a lock at the path as a process that ended without removing it would.
void LeaveStaleLock(const QString& lockPath)
{
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        QLockFile lock(lockPath);
        _exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(QFileInfo::exists(lockPath));
}

// What one Save of the three writes (both day counts, then LOGSET) ended
// with, as the child that ran it saw it.
struct SaveSeen
{
    RetentionSave days;  // LOGSET's failure counted in
    QString logSetError;
    qint64 elapsedMs = 0;  // on the wall clock, or on the lock wait's clock where the row gives one
    QStringList calls;  // the controller's
    qint64 pid = 0;     // the child's
};

QByteArray Packed(const SaveSeen& seen)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << seen.days.saved << seen.days.error << seen.days.notStarted << seen.logSetError << seen.elapsedMs
        << seen.calls << seen.pid;
    return bytes;
}

SaveSeen Unpacked(const QByteArray& bytes)
{
    SaveSeen seen;
    QDataStream in(bytes);
    in >> seen.days.saved >> seen.days.error >> seen.days.notStarted >> seen.logSetError >> seen.elapsedMs
        >> seen.calls >> seen.pid;
    return seen;
}

// The three writes of a Save as the dialog makes them, the GGA days first;
// afterFirst runs between the first two.
SaveSeen SaveThree(PurgeControl& control, const OrvaneTest::FakePurgeController& controller,
                   const std::function<void()>& afterFirst = nullptr)
{
    SaveSeen seen;
    int started[3] = {0, 0, 0};
    QElapsedTimer clock;
    clock.start();
    {
        const PurgeControl::Save scope(control);
        seen.days = control.GgaRetention(30, true, started[0]);
        if (afterFirst)
            afterFirst();
        seen.days += control.LogRetention(7, true, started[1], started[2]);
        seen.days.saved = control.WriteSetting("LOGSET", 1, &seen.logSetError) && seen.days.saved;
    }
    seen.elapsedMs = clock.elapsed();
    seen.calls = controller.calls;
    seen.pid = getpid();
    return seen;
}

// Puts the working folder back at the end of a scope.
class WorkingFolder
{
public:
    explicit WorkingFolder(const QString& folder) : m_Old(QDir::currentPath()) { m_Ok = QDir::setCurrent(folder); }
    ~WorkingFolder() { QDir::setCurrent(m_Old); }
    bool Ok() const { return m_Ok; }

private:
    QString m_Old;
    bool m_Ok = false;
};

} // namespace

// Replacing the file needs only the folder's permission; an existing file is
// written only where its own permission lets this account write it, as an
// open for writing would: refused with the system's reason, the file as it
// was, nothing beside it. A missing file is made, a dangling link's target
// too; a file of another account that the account may write becomes its own.
// As root, the writes run as an ordinary account in a child process.
void PurgeControlTest::settingsWriteAsTheAccountMay_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("saved");
    QTest::newRow("the account's own file, read-only: refused") << "own" << 0444 << false;
    QTest::newRow("root's file: refused") << "root's" << 0644 << false;
    QTest::newRow("root's file that the account's group may write: saved, now the account's")
        << "root's, the account's group" << 0664 << true;
    QTest::newRow("no file: made") << "none" << 0 << true;
    QTest::newRow("a dangling link: its target made") << "dangling link" << 0 << true;
}

void PurgeControlTest::settingsWriteAsTheAccountMay()
{
    QFETCH(QString, setup);
    QFETCH(int, mode);
    QFETCH(bool, saved);
    const bool root = geteuid() == 0;
    if (setup.startsWith("root's") && !root)
        QSKIP("only root can give a file to root and write as another account");
    const uid_t uid = root ? kOrdinaryAccount : geteuid();
    const gid_t gid = root ? kOrdinaryAccount : getegid();
    // The account must reach the files; root's own temporary folder may be closed to it.
    const QString base = root ? FolderEveryAccountReaches() : QDir::tempPath();
    if (base.isEmpty())
        QSKIP(qPrintable(QString("another account can reach neither the temporary folder %1 nor /tmp")
                             .arg(QDir::tempPath())));
    QTemporaryDir dir(base + "/orvane-account-XXXXXX");
    QVERIFY(dir.isValid());
    QCOMPARE(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString client = dir.path() + "/client";
    const QString elsewhere = dir.path() + "/elsewhere";
    const QString tmp = dir.path() + "/tmp";  // the account's temporary folder
    for (const QString& folder : {client, elsewhere, tmp}) {
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(chown(QFile::encodeName(folder).constData(), uid, gid), 0);
    }
    const QString ini = client + "/Purgewell.ini";
    const QString target = setup == "dangling link" ? elsewhere + "/retention.ini" : ini;
    if (target != ini)
        QVERIFY(QFile::link(target, ini));
    const QByteArray before = "[General]\nGGA_SAVE_DAYS=30\n";
    const QByteArray name = QFile::encodeName(target);
    struct stat old = {};
    if (mode != 0) {
        WriteFile(target, before);
        QCOMPARE(chown(name.constData(), setup == "own" ? uid : 0, setup == "root's" ? 0 : gid), 0);
        QCOMPARE(chmod(name.constData(), mode_t(mode)), 0);
        QCOMPARE(stat(name.constData(), &old), 0);
    }
    const QStringList entries = EntriesOf({client, elsewhere});

    const QString answer = WriteAsAccount(ini, uid, gid, tmp);

    if (answer.startsWith("skip: "))
        QSKIP(qPrintable(answer.mid(6)));
    struct stat now = {};
    if (!saved) {
        QCOMPARE(answer, "refused: " + QString::fromLocal8Bit(strerror(EACCES)));
        QCOMPARE(ReadAll(target), before);
        QCOMPARE(stat(name.constData(), &now), 0);
        QCOMPARE(now.st_ino, old.st_ino);
        QCOMPARE(now.st_uid, old.st_uid);
        QCOMPARE(now.st_mode, old.st_mode);
        QCOMPARE(EntriesOf({client, elsewhere}), entries);
        return;
    }
    QCOMPARE(answer, QString("saved"));
    QCOMPARE(ReadAll(target), QByteArray("[General]\nGGA_SAVE_DAYS=7\n"));
    QCOMPARE(stat(name.constData(), &now), 0);
    QCOMPARE(now.st_uid, uid);
    if (mode != 0)
        QCOMPARE(now.st_mode & 07777, mode_t(mode));
    QCOMPARE(QFileInfo(ini).isSymLink(), target != ini);
    QCOMPARE(EntriesOf({client, elsewhere}), (target != ini ? QStringList{ini, target} : QStringList{ini}));
}

// Where the file lies decides how it is written: a relative link leads from
// its own folder, not from the working folder; an append-only file cannot be
// replaced and an append-only folder keeps whatever is made in it, so both
// are refused with nothing left beside the file; a file of another account
// keeps its owner, group and mode when root writes it.
void PurgeControlTest::settingsWriteWhereTheFileLies_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");  // empty: saved; %1: the client folder
    const QString appendOnly = "its folder %1 is append-only: a new file there could be neither renamed nor removed";
    QTest::newRow("a relative link, read from its own folder") << "relative link" << QString();
    QTest::newRow("an append-only file: the rename refused, nothing left beside it")
        << "append-only file" << QString::fromLocal8Bit(strerror(EPERM));
    QTest::newRow("an append-only folder: refused before anything is made there") << "append-only folder" << appendOnly;
    QTest::newRow("a link into an append-only folder: the link's target's folder refused")
        << "relative link into an append-only folder" << appendOnly.arg("%1/../elsewhere");
    QTest::newRow("another account's file: its owner, group and mode kept") << "another account's file" << QString();
}

void PurgeControlTest::settingsWriteWhereTheFileLies()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    if (setup != "relative link" && geteuid() != 0)
        QSKIP("only root may set the append-only flag or give a file to another account");
    m_Sandbox = std::make_unique<PurgeSandbox>();
    const QString client = m_Sandbox->appDir;
    const QString ini = m_Sandbox->Ini();
    const QString elsewhere = m_Sandbox->root.path() + "/elsewhere";
    // The relative link read from the working folder would lead here instead.
    const QString decoy = m_Sandbox->root.path() + "/decoy/elsewhere/retention.ini";
    const QString working = m_Sandbox->root.path() + "/decoy/working";
    QVERIFY(QDir().mkpath(elsewhere) && QDir().mkpath(QFileInfo(decoy).path()) && QDir().mkpath(working));
    const QByteArray before = "[General]\nGGA_SAVE_DAYS=30\n";
    WriteFile(decoy, before);
    const QString target = setup.startsWith("relative link") ? elsewhere + "/retention.ini" : ini;
    WriteFile(target, before);
    if (target != ini)
        QVERIFY(QFile::link("../elsewhere/retention.ini", ini));
    const QByteArray name = QFile::encodeName(target);
    if (setup == "another account's file") {
        QCOMPARE(chown(name.constData(), kOrdinaryAccount, kOrdinaryAccount), 0);
        QCOMPARE(chmod(name.constData(), 0640), 0);
    }
    const QStringList folders{client, elsewhere, QFileInfo(decoy).path(), working};
    const QStringList entries = EntriesOf(folders);
    WorkingFolder workingFolder(working);
    QVERIFY(workingFolder.Ok());
    Immutable flags(FS_APPEND_FL);
    if ((setup == "append-only file" && !flags.Set(target)) || (setup == "append-only folder" && !flags.Set(client))
        || (setup.endsWith("into an append-only folder") && !flags.Set(elsewhere)))
        QSKIP("the temporary folder's file system or this user may not set the append-only flag");

    PurgeControl control;
    QString error;
    const bool saved = control.WriteSetting("GGA_SAVE_DAYS", 7, &error);

    QCOMPARE(EntriesOf(folders), entries);
    QCOMPARE(ReadAll(decoy), before);
    if (!reason.isEmpty()) {
        QVERIFY(!saved);
        QCOMPARE(error, QString(reason).replace("%1", client));
        QCOMPARE(ReadAll(target), before);
        return;
    }
    QVERIFY2(saved, qPrintable(error));
    QCOMPARE(ReadAll(target), QByteArray("[General]\nGGA_SAVE_DAYS=7\n"));
    QCOMPARE(QFileInfo(ini).isSymLink(), target != ini);
    struct stat st;
    QCOMPARE(stat(name.constData(), &st), 0);
    if (setup == "another account's file") {
        QCOMPARE(st.st_uid, kOrdinaryAccount);
        QCOMPARE(st.st_gid, kOrdinaryAccount);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
    }
}

// A Save's three writes (both day counts and LOGSET) wait for the file's lock
// no longer than the bound in all: once the lock was refused to one, the rest
// are refused at once for the same reason, even where the lock is free by
// then. No copy is stopped or started, the file stays as it was and nothing
// is left beside it. The lock is the one beside the file the links lead to.
// Once the lock is free the next Save writes; a stale lock is taken over.
void PurgeControlTest::settingsLockBoundsTheSave_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");  // empty: saved; %1: the lock file, %2: its holder
    const QString held = "its lock file %1, held by %2, was not free within 1 s";
    QTest::newRow("the lock held by another holder") << "held" << held;
    QTest::newRow("the lock beside a link's target held") << "held through a link" << held;
    QTest::newRow("the lock freed after the first write was refused: the rest refused all the same")
        << "freed after the first" << held;
    QTest::newRow("a lock left by a process that has ended: taken over") << "stale" << QString();
    QTest::newRow("such a lock of 4096 bytes, the most a lock file may hold: taken over")
        << "stale, 4096 bytes" << QString();
}

void PurgeControlTest::settingsLockBoundsTheSave()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    m_Sandbox = std::make_unique<PurgeSandbox>();
    PurgeEnvironment environment = PurgeControl::Environment();
    environment.settingsLockWaitMs = kLockBoundMs;
    PurgeControl::SetEnvironment(environment);
    const QString ini = m_Sandbox->Ini();
    const QString elsewhere = m_Sandbox->root.path() + "/elsewhere";
    QVERIFY(QDir().mkpath(elsewhere));
    const QString target = setup == "held through a link" ? elsewhere + "/retention.ini" : ini;
    const QByteArray before = "[General]\nLOGSET=0\n";
    WriteFile(target, before);
    if (target != ini)
        QVERIFY(QFile::link(target, ini));
    const QString lockPath = target + ".lock";
    const QStringList entries = EntriesOf({m_Sandbox->appDir, elsewhere});
    if (setup.startsWith("stale"))
        LeaveStaleLock(lockPath);
    if (setup == "stale, 4096 bytes") {
        QFile lock(lockPath);  // filled out behind the lines QLockFile reads
        QVERIFY(lock.open(QIODevice::ReadWrite) && lock.size() < 4096 && lock.resize(4096));
    }

    // The Save runs in a child that holds the lock itself, where the row
    // holds it, and lets it go before it ends.
    PurgeControl control;
    const bool hold = !setup.startsWith("stale");
    QByteArray answer;
    QString why;
    const bool answered = InChild(
        [&] {
            auto holder = std::make_unique<QLockFile>(lockPath);
            if (hold && !holder->tryLock(0))
                return QByteArray();
            SaveSeen seen = SaveThree(control, *m_Sandbox->controller, [&] {
                if (setup == "freed after the first")
                    holder.reset();
            });
            holder.reset();
            return Packed(seen);
        },
        &answer, &why);
    QVERIFY2(answered, qPrintable(why));
    QVERIFY2(!answer.isEmpty(), "the child could not hold the lock");
    const SaveSeen first = Unpacked(answer);

    if (!reason.isEmpty()) {
        const QString holderName =
            QString("process %1 (%2)").arg(first.pid).arg(QCoreApplication::applicationName());
        const QString expected = QString(reason).replace("%1", lockPath).replace("%2", holderName);
        QVERIFY(!first.days.saved);
        QCOMPARE(first.days.error, expected);
        QCOMPARE(first.logSetError, expected);
        QCOMPARE(first.days.notStarted, (QStringList{"PurgewellGGA", "PurgewellNtripLog", "PurgewellKYVLog"}));
        QVERIFY2(first.elapsedMs >= kLockBoundMs - 50 && first.elapsedMs < 2 * kLockBoundMs,
                 qPrintable(QString::number(first.elapsedMs)));
        QCOMPARE(first.calls, QStringList());
        QCOMPARE(ReadAll(target), before);
        const QString log = LogText(*m_Log);
        for (const char* key : {"GGA_SAVE_DAYS", "LOG_SAVE_DAYS", "LOGSET"})
            QVERIFY2(log.contains(QString("[err] Cannot write %1 to %2: %3\n").arg(key, ini, expected)), qPrintable(log));
        QCOMPARE(EntriesOf({m_Sandbox->appDir, elsewhere}), entries);
        // The cause gone, the next Save writes.
        const SaveSeen next = SaveThree(control, *m_Sandbox->controller);
        QVERIFY2(next.days.saved, qPrintable(next.days.error + " / " + next.logSetError));
    } else {
        QVERIFY2(first.days.saved, qPrintable(first.days.error + " / " + first.logSetError));
    }
    QCOMPARE(control.ReadDays("GGA_SAVE_DAYS"), QString("30"));
    QCOMPARE(control.ReadDays("LOG_SAVE_DAYS"), QString("7"));
    QCOMPARE(control.ReadLogSet(), 1);
    // Beside the file only the copies' records are new.
    QCOMPARE(EntriesOf({m_Sandbox->appDir, elsewhere}).filter(QRegularExpression("(?<!\\.pid)$")), entries);
}

namespace {

// Each entry of the folders as lstat sees it: path, type and inode.
QStringList Listing(const QStringList& folders)
{
    QStringList listing;
    for (const QString& entry : EntriesOf(folders)) {
        struct stat st;
        if (lstat(QFile::encodeName(entry).constData(), &st) == 0)
            listing << QString("%1 %2 %3").arg(entry).arg(st.st_mode & S_IFMT, 0, 8).arg(st.st_ino);
    }
    return listing;
}

} // namespace

// A pipe, a device or a link where the lock file, the ".rmlock" beside a
// stale one or the retention file itself lies would keep a read waiting, or
// never end it: each is refused at once, its path named, everything left as
// it was. A folder or a dangling link at the lock's path is no lock either,
// nor is a file larger than a lock may be, which QLockFile would read whole.
// Once the cause is gone, a Save writes.
void PurgeControlTest::irregularFilesRefusedAtOnce_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");  // %1: the lock file, %2: the retention file
    const QString lock = "its lock file %1 is not a regular file";
    QTest::newRow("a pipe at the lock's path") << "lock pipe" << lock;
    QTest::newRow("a link to a pipe at the lock's path") << "lock link to a pipe" << lock;
    QTest::newRow("a link to /dev/zero at the lock's path") << "lock link to /dev/zero" << lock;
    QTest::newRow("a dangling link at the lock's path: not taken over as stale") << "lock dangling link" << lock;
    QTest::newRow("a folder at the lock's path") << "lock folder" << lock;
    QTest::newRow("a pipe put at the lock's path while the Save waits for it") << "lock made a pipe in the wait" << lock;
    QTest::newRow("a pipe put at the lock's path after the last try: refused by the holder's look")
        << "lock made a pipe after the last try" << lock;
    const QString large = "its lock file %1 is not a lock file (1073741824 bytes); remove it";
    QTest::newRow("a sparse 1 GB file at the lock's path") << "lock sparse 1 GB" << large;
    QTest::newRow("a file one byte larger than a lock at the lock's path")
        << "lock 4097 bytes" << "its lock file %1 is not a lock file (4097 bytes); remove it";
    QTest::newRow("a sparse 1 GB file at .rmlock beside a stale lock") << "rmlock sparse 1 GB" << large.arg("%1.rmlock");
    QTest::newRow("a pipe at .rmlock beside a stale lock") << "rmlock pipe" << "its lock file %1.rmlock is not a regular file";
    QTest::newRow("a pipe at the retention file: a Save") << "file pipe" << "%2 is not a regular file";
    QTest::newRow("a pipe at the retention file, its lock held: refused before the wait for the lock")
        << "file pipe, lock held" << "%2 is not a regular file";
    QTest::newRow("a pipe at the retention file: the read") << "file pipe, read" << "%2 is not a regular file";
}

void PurgeControlTest::irregularFilesRefusedAtOnce()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    m_Sandbox = std::make_unique<PurgeSandbox>();
    const QString ini = m_Sandbox->Ini();
    const QString lockPath = ini + ".lock";
    const QString elsewhere = m_Sandbox->root.path() + "/elsewhere";
    QVERIFY(QDir().mkpath(elsewhere));
    const QString pipe = setup.startsWith("lock")     ? elsewhere + "/pipe"
                         : setup.startsWith("rmlock") ? lockPath + ".rmlock"
                                                      : ini;
    const QByteArray before = "[General]\nLOGSET=0\n";
    if (pipe != ini)
        WriteFile(ini, before);
    if (setup.startsWith("rmlock"))
        LeaveStaleLock(lockPath);
    const qint64 large = setup.endsWith("sparse 1 GB") ? qint64(1) << 30 : setup.endsWith("4097 bytes") ? 4097 : 0;
    if (!large && !setup.startsWith("lock made a pipe")
        && !QStringList{"lock link to /dev/zero", "lock dangling link", "lock folder"}.contains(setup))
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    if (large) {
        QFile file(setup.startsWith("lock") ? lockPath : pipe);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(large));
    }
    if (setup == "lock pipe")
        QVERIFY(QFile::rename(pipe, lockPath));
    if (setup == "lock link to a pipe")
        QVERIFY(QFile::link(pipe, lockPath));
    if (setup == "lock link to /dev/zero")
        QVERIFY(QFile::link("/dev/zero", lockPath));
    if (setup == "lock dangling link")
        QVERIFY(QFile::link(elsewhere + "/missing", lockPath));
    if (setup == "lock folder")
        QVERIFY(QDir().mkdir(lockPath));
    const QStringList listing = Listing({m_Sandbox->appDir, elsewhere});
    // The other holder, where the row has one: in the child, which lets it go before it ends.
    QLockFile holder(lockPath);
    const bool held = setup.endsWith("lock held") || setup.startsWith("lock made a pipe");
    // The lock wait runs on the test's clock, which moves only in its pauses:
    // how long it waited does not depend on how busy the machine is.
    qint64 waitedMs = 0;
    PurgeEnvironment environment = PurgeControl::Environment();
    const int boundMs = environment.settingsLockWaitMs;
    // The clock is read twice once the bound is reached: after the last
    // pause, then after the last try, which the holder's look follows.
    int readsAtTheBound = 0;
    environment.settingsLockClock.nowMs = [&] {
        if (setup == "lock made a pipe after the last try" && waitedMs >= boundMs && ++readsAtTheBound == 2) {
            holder.unlock();
            mkfifo(QFile::encodeName(lockPath).constData(), 0600);
        }
        return waitedMs;
    };
    environment.settingsLockClock.pause = [&](qint64 ms) {
        waitedMs += ms;
        // At the first pause, the holder lets the lock go and a pipe takes its place.
        if (setup == "lock made a pipe in the wait" && holder.isLocked()) {
            holder.unlock();
            mkfifo(QFile::encodeName(lockPath).constData(), 0600);
        }
    };
    PurgeControl::SetEnvironment(environment);

    PurgeControl control;
    QByteArray answer;
    QString why;
    const bool answered = InChild(
        [&] {
            if (held && !holder.tryLock(0))
                return QByteArray();
            if (!setup.endsWith("read")) {
                SaveSeen seen = SaveThree(control, *m_Sandbox->controller);
                seen.elapsedMs = waitedMs;
                holder.unlock();
                return Packed(seen);
            }
            SaveSeen seen;  // the values read, where a Save's reason would go
            seen.days.error = control.ReadDays("GGA_SAVE_DAYS") + " " + QString::number(control.ReadLogSet());
            return Packed(seen);
        },
        &answer, &why);
    QVERIFY2(answered, qPrintable(why));
    QVERIFY2(!answer.isEmpty(), "the child could not hold the lock");
    const SaveSeen seen = Unpacked(answer);

    const QString expected = QString(reason).replace("%1", lockPath).replace("%2", ini);
    // Refused without waiting for the lock; where the pipe came in the wait,
    // after its first pause; where it came after the last try, at the bound.
    QCOMPARE(seen.elapsedMs, setup == "lock made a pipe in the wait"          ? qint64(IniLockWait::kRetryMs)
                             : setup == "lock made a pipe after the last try" ? qint64(boundMs)
                                                                              : 0);
    const QString log = LogText(*m_Log);
    if (setup.endsWith("read")) {
        QCOMPARE(seen.days.error, QString(" 0"));
        QVERIFY2(log.contains(QString("[err] Cannot read %1: %2\n").arg(ini, expected)), qPrintable(log));
    } else {
        QVERIFY(!seen.days.saved);
        QCOMPARE(seen.days.error, expected);
        QCOMPARE(seen.logSetError, expected);
        QCOMPARE(seen.calls, QStringList());
        for (const char* key : {"GGA_SAVE_DAYS", "LOG_SAVE_DAYS", "LOGSET"})
            QVERIFY2(log.contains(QString("[err] Cannot write %1 to %2: %3\n").arg(key, ini, expected)), qPrintable(log));
    }
    QStringList now = Listing({m_Sandbox->appDir, elsewhere});
    if (setup.startsWith("lock made a pipe")) {
        struct stat st;
        QVERIFY(lstat(QFile::encodeName(lockPath).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        now = now.filter(QRegularExpression("^(?!" + QRegularExpression::escape(lockPath + " ") + ")"));
    }
    QCOMPARE(now, listing);
    if (pipe != ini)
        QCOMPARE(ReadAll(ini), before);

    // The cause gone, a Save writes.
    QVERIFY(setup == "lock folder" ? QDir().rmdir(lockPath) : QFile::remove(setup.startsWith("lock") ? lockPath : pipe));
    const SaveSeen next = SaveThree(control, *m_Sandbox->controller);
    QVERIFY2(next.days.saved, qPrintable(next.days.error + " / " + next.logSetError));
    QCOMPARE(control.ReadLogSet(), 1);
}

// A pipe or a device where a copy's record or the service's file lies would
// keep the Save's open or read waiting, or never end the read. A record that
// is no regular file names no copy and goes, as an unreadable one does; where
// it cannot go and no other place takes a record, the copy is not started and
// the Save says why. The service's file is refused, left as it stands.
void PurgeControlTest::irregularRecordsAndServiceFileRefusedAtOnce_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("at");  // beside, state, both, service
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QStringList>("seen");  // B: beside the client, S: the state folder, F: the service's file
    QTest::addColumn<QStringList>("logged");  // the log's lines on the records, each once
    const QString start = "start D/PurgewellGGA --filepath D/../OrvaneService/UserLog --retention 30";
    const auto dropped = [](const char* record) {
        return QString("[info] The record %1 names no copy (%1 is not a regular file); it is removed").arg(record);
    };
    // Where the folders refuse the removal: root's immutable folder, an
    // ordinary account's read-only one.
    const QString refused = geteuid() == 0 ? "Operation not permitted" : "Permission denied";
    QTest::newRow("a pipe at the GGA record beside the client, unticked: the Save ends, the pipe goes")
        << "pipe" << "beside" << false << QStringList{"calls:", "B: none"} << QStringList{dropped("B")};
    QTest::newRow("a pipe at the GGA record in the state folder, unticked: the Save ends, the pipe goes")
        << "pipe" << "state" << false << QStringList{"calls:", "S: none"} << QStringList{dropped("S")};
    QTest::newRow("a pipe at the GGA record beside the client, ticked: started with a fresh record")
        << "pipe" << "beside" << true << QStringList{"calls:" + start, "B: regular 1000"} << QStringList{dropped("B")};
    QTest::newRow("ticked, neither folder takes a file: not started, said")
        << "no folder" << "both" << true
        << QStringList{"calls:", "unrecorded: PurgewellGGA in B/.. or S/.. (Not a directory; cannot create the folder)",
                       "B: none", "S: none"}
        << QStringList();
    QTest::newRow("ticked, a pipe that stays at each record: not started, said")
        << "pipe, kept" << "both" << true
        << QStringList{"calls:", "unrecorded: PurgewellGGA in B/.. or S/.. (B is not a regular file; S is not a regular file)",
                       "B: pipe", "S: pipe"}
        << QStringList{dropped("B"), "[err] Cannot remove the record B: " + refused, dropped("S"),
                       "[err] Cannot remove the record S: " + refused};
    QTest::newRow("a pipe at the service's file: refused, left as it is")
        << "pipe" << "service" << false << QStringList{"not readable: F is not a regular file", "F: pipe"}
        << QStringList();
    QTest::newRow("a link to /dev/zero at the service's file: refused, left as it is")
        << "link to /dev/zero" << "service" << false
        << QStringList{"not readable: /dev/zero is not a regular file", "F: link to /dev/zero"} << QStringList();
}

void PurgeControlTest::irregularRecordsAndServiceFileRefusedAtOnce()
{
    QFETCH(QString, setup);
    QFETCH(QString, at);
    QFETCH(bool, ticked);
    QFETCH(QStringList, seen);
    QFETCH(QStringList, logged);
    m_Sandbox = std::make_unique<PurgeSandbox>();
    const QString root = m_Sandbox->root.path();
    QVERIFY(QDir(root).mkpath("records") && QDir(root).mkpath("state") && QDir(root).mkpath("service"));
    PurgeEnvironment environment = PurgeControl::Environment();
    environment.recordFolder = setup == "no folder" ? Unwritable(root, "records-file") : root + "/records";
    environment.stateFolder = setup == "no folder" ? Unwritable(root, "state-file") : root + "/state";
    PurgeControl::SetEnvironment(environment);
    PurgeControl control;
    const QString beside = control.RecordPath(PurgeCopy::Gga);
    const QString state = control.StateRecordPath(PurgeCopy::Gga);
    const QString service = root + "/service/MorvathConfig.json";
    const QMap<QString, QString> paths{{"beside", beside}, {"state", state}, {"service", service}};
    for (const QString& place : at == "both" ? QStringList{"beside", "state"} : QStringList{at}) {
        if (setup.startsWith("pipe"))
            QCOMPARE(mkfifo(QFile::encodeName(paths[place]).constData(), 0600), 0);
        else if (setup == "link to /dev/zero")
            QVERIFY(QFile::link("/dev/zero", paths[place]));
    }
    // Neither folder lets the pipes go: an ordinary account may not write
    // them; root writes anywhere, but not in an immutable folder.
    Immutable immutable;
    if (setup == "pipe, kept") {
        for (const QString& folder : {root + "/records", root + "/state"}) {
            if (geteuid() == 0 ? !immutable.Set(folder) : chmod(QFile::encodeName(folder).constData(), 0555) != 0)
                QSKIP("the folders cannot be made unwritable here (root needs chattr +i on this file system)");
        }
    }
    const auto restoreModes = qScopeGuard([&] {
        for (const QString& folder : {root + "/records", root + "/state"})
            chmod(QFile::encodeName(folder).constData(), 0755);
    });

    QByteArray answer;
    QString why;
    const bool answered = InChild(
        [&] {
            QStringList lines;
            if (at == "service") {
                const PortLineRewrite rewrite = RewritePortLineOfFile(service, 2101, root);
                lines << (rewrite.step == PortLineStep::NotReadable ? "not readable: " + rewrite.error
                                                                     : QString("step %1").arg(int(rewrite.step)));
            } else {
                int started[3] = {0, 0, 0};
                const PurgeControl::Save scope(control);
                RetentionSave days = control.GgaRetention(30, ticked, started[0]);
                if (!ticked)
                    control.StopAll();
                lines << "calls:" + m_Sandbox->controller->calls.join(", ");
                for (const RetentionSave::Unrecorded& copy : days.unrecorded)
                    lines << QString("unrecorded: %1 in %2 or %3 (%4)")
                                 .arg(copy.program, copy.recordFolder, copy.stateFolder, copy.reason);
            }
            return lines.join('\n').toUtf8();
        },
        &answer, &why);
    QVERIFY2(answered, qPrintable(why));

    QStringList now = QString::fromUtf8(answer).split('\n');
    // What the log says of the records (the child wrote to the same file).
    QStringList told;
    const QRegularExpression recordLine(R"((\[(?:info|err)\] (?:The record|Cannot remove the record) .*)$)");
    for (const QString& line : LogText(*m_Log).split('\n')) {
        const QRegularExpressionMatch match = recordLine.match(line);
        if (match.hasMatch())
            told << match.captured(1).replace(beside, "B").replace(state, "S");
    }
    QCOMPARE(told, logged);
    // What stands at each path now.
    for (const auto& [tag, path] : {std::pair<QString, QString>{"B", beside}, {"S", state}, {"F", service}}) {
        struct stat st;
        if (lstat(QFile::encodeName(path).constData(), &st) != 0)
            now << (tag == "F" ? QStringList() : QStringList{tag + ": none"});
        else if (S_ISFIFO(st.st_mode))
            now << tag + ": pipe";
        else if (S_ISLNK(st.st_mode))
            now << tag + ": link to " + Link(path);
        else if (S_ISREG(st.st_mode))
            now << tag + ": regular " + ReadAll(path).trimmed();
    }
    for (QString& line : now) {
        line.replace(beside, "B").replace(state, "S").replace(service, "F");
        line.replace(environment.recordFolder, "B/..").replace(environment.stateFolder, "S/..");
    }
    // Only the places the row is about.
    const QStringList tags = at == "service" ? QStringList{"F"}
                             : at == "both"  ? QStringList{"B", "S"}
                             : at == "state" ? QStringList{"S"}
                                             : QStringList{"B"};
    now.erase(std::remove_if(now.begin(), now.end(),
                             [&](const QString& line) {
                                 return QRegularExpression("^[BSF]: ").match(line).hasMatch()
                                     && !tags.contains(line.left(1));
                             }),
              now.end());
    QCOMPARE(now, seen);
}

// The writes of a Save share the bound: one that got the lock after a wait
// leaves the next only the rest of it, and one that got it past the bound
// (a pause that overran it, as a stalled thread's would) leaves none, so the
// next is refused at once. The wait runs on the test's clock, which moves
// only in the wait's pauses: the writes' own work, syncs included, counts
// for nothing, and the other writer frees the lock at a time on that clock.
void PurgeControlTest::settingsSaveWaitsOnceInAll_data()
{
    QTest::addColumn<int>("freeAtMs");  // the other writer frees the lock once the clock reaches it
    QTest::addColumn<int>("stallMs");   // the pause that reaches it overruns by so much
    QTest::newRow("the lock freed within the bound: the next write waits the rest") << 800 << 0;
    QTest::newRow("the lock taken past the bound: the next write refused at once") << 2000 << 300;
}

void PurgeControlTest::settingsSaveWaitsOnceInAll()
{
    QFETCH(int, freeAtMs);
    QFETCH(int, stallMs);
    const int boundMs = 2000;
    m_Sandbox = std::make_unique<PurgeSandbox>();
    const QString lockPath = m_Sandbox->Ini() + ".lock";

    QByteArray answer;
    QString why;
    const bool answered = InChild(
        [&] {
            QLockFile holder(lockPath);  // the other writer
            if (!holder.tryLock(0))
                return QByteArray();
            qint64 now = 0;
            bool freed = false;
            PurgeEnvironment environment = PurgeControl::Environment();
            environment.settingsLockWaitMs = boundMs;
            environment.settingsLockClock.nowMs = [&] { return now; };
            environment.settingsLockClock.pause = [&](qint64 ms) {
                now += ms;
                if (!freed && now >= freeAtMs) {
                    freed = true;
                    now += stallMs;
                    holder.unlock();
                }
            };
            PurgeControl::SetEnvironment(environment);
            PurgeControl control;
            const PurgeControl::Save save(control);
            QString firstError;
            const bool firstSaved = control.WriteSetting("GGA_SAVE_DAYS", 30, &firstError);
            const qint64 firstMs = now;
            const bool heldAgain = holder.tryLock(0);  // the other writer back at once
            QString secondError;
            const bool secondSaved = control.WriteSetting("LOG_SAVE_DAYS", 7, &secondError);
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << firstSaved << firstError << firstMs << heldAgain << secondSaved << secondError << now - firstMs
                << qint64(getpid());
            return bytes;
        },
        &answer, &why);
    QVERIFY2(answered, qPrintable(why));
    QVERIFY2(!answer.isEmpty(), "the child could not hold the lock");
    bool firstSaved = false;
    bool heldAgain = false;
    bool secondSaved = true;
    QString firstError;
    QString secondError;
    qint64 firstMs = 0;
    qint64 secondMs = 0;
    qint64 pid = 0;
    QDataStream in(answer);
    in >> firstSaved >> firstError >> firstMs >> heldAgain >> secondSaved >> secondError >> secondMs >> pid;

    QVERIFY2(firstSaved, qPrintable(firstError));
    QVERIFY(heldAgain);
    QVERIFY(firstMs >= freeAtMs + stallMs);
    QVERIFY(!secondSaved);
    QCOMPARE(secondError, QString("its lock file %1, held by process %2 (%3), was not free within 2 s")
                              .arg(lockPath)
                              .arg(pid)
                              .arg(QCoreApplication::applicationName()));
    // One wait for the whole Save: the second write waits what the first left, never less than nothing.
    QCOMPARE(secondMs, qMax<qint64>(0, boundMs - firstMs));
}

// Line 8 of the service's file is its port line: "\t\t\"port\":\t<port>,".
void PurgeControlTest::portLineRewrite_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");  // empty: left as it was, an error logged

    QByteArray seven;
    for (int i = 1; i <= 7; ++i)
        seven += "\t\"key" + QByteArray::number(i) + "\":\t" + QByteArray::number(i) + ",\n";
    const QByteArray port = "\t\t\"port\":\t8080,";
    const QByteArray newPort = "\t\t\"port\":\t2101,";
    const QByteArray tail = "\t\"log\":\t\"x\",\n\t\"end\":\t0\n";
    const QByteArray eight = seven + port + "\n";
    const QByteArray eightNew = seven + newPort + "\n";
    const QByteArray longLine = "\t\"long\":\t\"" + QByteArray(5000, 'x') + "\",\n";
    QByteArray crlf = eight + tail;
    crlf.replace("\n", "\r\n");
    QByteArray crlfNew = eightNew + tail;
    crlfNew.replace("\n", "\r\n");

    QTest::newRow("7 lines untouched") << "plain" << seven << QByteArray();
    QTest::newRow("8 lines: line 8 changes") << "plain" << eight << eightNew;
    QTest::newRow("10 lines: only line 8 changes") << "plain" << eight + tail << eightNew + tail;
    QTest::newRow("line 8 not the port line") << "plain" << seven + "\t\t\"host\":\t\"a\",\n" + tail << QByteArray();
    QTest::newRow("port line with blanks before its colon")
        << "plain" << seven + "  \"port\" : 1,\n" + tail << eightNew + tail;
    QTest::newRow("5000-byte lines before and after line 8")
        << "plain" << longLine + seven.mid(seven.indexOf('\n') + 1) + port + "\n" + longLine + tail
        << longLine + seven.mid(seven.indexOf('\n') + 1) + newPort + "\n" + longLine + tail;
    QTest::newRow("CRLF stays") << "plain" << crlf << crlfNew;
    QTest::newRow("no final newline") << "plain" << seven + port << seven + newPort;
    QTest::newRow("symbolic link: the target replaced, the link kept") << "link" << eight << eightNew;
    QTest::newRow("mode 0640 kept") << "mode" << eight << eightNew;
    QTest::newRow("owner and group kept") << "owner" << eight << eightNew;
    QTest::newRow("unreadable file") << "unreadable" << eight << QByteArray();
    QTest::newRow("a folder in the file's place") << "folder" << QByteArray() << QByteArray();
    QTest::newRow("missing file") << "missing" << QByteArray() << QByteArray();
}

void PurgeControlTest::portLineRewrite()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    if (setup == "owner" && geteuid() != 0)
        QSKIP("only root can give a file to another owner");
    if (setup == "unreadable" && geteuid() == 0)
        QSKIP("root reads every file");
    QTemporaryDir root;
    const QString path = root.path() + "/MorvathConfig.json";
    QString file = path;  // the file that holds the text
    if (setup == "link") {
        QDir(root.path()).mkpath("real");
        file = root.path() + "/real/MorvathConfig.json";
        QVERIFY(QFile::link(file, path));
    }
    if (setup == "folder")
        QDir(root.path()).mkpath("MorvathConfig.json");
    else if (setup != "missing")
        WriteFile(file, before);
    if (setup == "mode")
        QCOMPARE(chmod(QFile::encodeName(file).constData(), 0640), 0);
    if (setup == "owner")
        QCOMPARE(chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    if (setup == "unreadable")
        QCOMPARE(chmod(QFile::encodeName(file).constData(), 0), 0);

    RewritePortLineOfFile(path, 2101, root.path() + "/state");

    if (setup == "unreadable")
        chmod(QFile::encodeName(file).constData(), 0600);
    QCOMPARE(ReadAll(file), after.isEmpty() ? before : after);
    QCOMPARE(LogText(*m_Log).contains("[err]"), after.isEmpty());
    // Nothing is left beside the file.
    QStringList expectedEntries{"MorvathConfig.json"};
    if (setup == "link")
        expectedEntries << "real";
    if (setup == "missing")
        expectedEntries.clear();
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             expectedEntries);
    if (setup == "link")
        QVERIFY(QFileInfo(path).isSymLink());
    struct stat st;
    if (setup == "mode") {
        QCOMPARE(stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0640);
    }
    if (setup == "owner") {
        QCOMPARE(stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(int(st.st_uid), 65534);
        QCOMPARE(int(st.st_gid), 65534);
    }
}

// What the service's administrator set up on the file stays after a rewrite.
void PurgeControlTest::rewriteKeepsTheFilesIdentity_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("inode, owner, group and mode") << "plain";
    QTest::newRow("ACL user:nobody:r--") << "acl";
    QTest::newRow("user.* attribute") << "xattr";
    QTest::newRow("second hard link") << "hardlink";
}

void PurgeControlTest::rewriteKeepsTheFilesIdentity()
{
    QFETCH(QString, setup);
    QTemporaryDir root(BuildFolderTemplate());
    QVERIFY(root.isValid());
    const QString path = root.path() + "/MorvathConfig.json";
    const QByteArray name = QFile::encodeName(path);
    const QString other = root.path() + "/other/MorvathConfig.json";
    WriteFile(path, ServiceText("2100"));
    QCOMPARE(chmod(name.constData(), 0640), 0);
    if (geteuid() == 0)
        QCOMPARE(chown(name.constData(), 65534, 65534), 0);
    if (setup == "acl") {
        const QByteArray acl = NobodyMayReadAcl();
        if (setxattr(name.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
            QSKIP(qPrintable("the build folder's file system refuses ACLs: " + QString(strerror(errno))));
    }
    if (setup == "xattr" && setxattr(name.constData(), "user.orvane.test", "kept", 4, 0) != 0)
        QSKIP(qPrintable("the build folder's file system refuses user attributes: " + QString(strerror(errno))));
    if (setup == "hardlink") {
        QVERIFY(QDir(root.path()).mkpath("other"));
        QCOMPARE(link(name.constData(), QFile::encodeName(other).constData()), 0);
    }
    const FileIdentity before = IdentityOf(path);
    if (setup == "acl")
        QVERIFY(before.attributes.count("system.posix_acl_access"));

    RewritePortLineOfFile(path, 2101, root.path() + "/state");

    QCOMPARE(ReadAll(path), ServiceText("2101"));
    const FileIdentity after = IdentityOf(path);
    QVERIFY2(after == before, qPrintable(Describe(before) + " became " + Describe(after)));
    if (setup == "hardlink")
        QCOMPARE(ReadAll(other), ServiceText("2101"));
    QVERIFY2(!LogText(*m_Log).contains("[err]"), qPrintable(LogText(*m_Log)));
    QStringList entries{"MorvathConfig.json"};
    if (setup == "hardlink")
        entries << "other";
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name), entries);
}

namespace {

// The service's own change of its file while we rewrite it: line 2 (before
// the port line) or line 9 (after it) two bytes longer.
QByteArray ServiceChange(QByteArray text, int line = 2)
{
    if (line == 2)
        return text.replace("\t\"key2\":\t2,\n", "\t\"key2\":\t200,\n");
    return text.replace("\t\"log\":\t1\n", "\t\"log\":\t100\n");
}

QByteArray ServiceTextMeddled(const char* port)
{
    return ServiceChange(ServiceText(port));
}

// Stand-ins for the service writing its file just before we open it, and for
// a write into the file that stops half way on a full disk.
QByteArray g_ServiceWrites;
int g_Writes = 0;

int OpenAfterTheServiceWrites(const char* path)
{
    const int service = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (service >= 0) {
        if (write(service, g_ServiceWrites.constData(), size_t(g_ServiceWrites.size())) != g_ServiceWrites.size())
            qWarning("the service's write broke off");
        close(service);
    }
    return SystemFileRewriteOps().openForRewrite(path);
}

ssize_t ShortWriteThenNoSpace(int fd, const void* data, size_t size, off_t offset)
{
    if (++g_Writes == 2) {
        errno = ENOSPC;
        return -1;
    }
    return SystemFileRewriteOps().writeAt(fd, data, g_Writes == 1 ? qMax<size_t>(1, size / 2) : size, offset);
}

} // namespace

// The file is opened for writing first and the new text then kept, flushed,
// before the file is written: beside the file, or in the state folder where
// the file's folder takes no new file (an immutable folder stands for one the
// client may not write). A file we may not write keeps nothing beside it, Save
// after Save; a copy goes again wherever nothing was written.
void PurgeControlTest::rewriteKeepsTheNewTextFirst_data()
{
    QTest::addColumn<bool>("folderLocked");
    QTest::addColumn<bool>("fileLocked");
    QTest::addColumn<bool>("stateUsable");
    QTest::addColumn<QString>("fault");   // "", "service writes", "short write"
    QTest::addColumn<int>("saves");
    QTest::addColumn<QString>("keptIn");  // beside, state or none
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("logged");  // the error, or the info that it was redone
    QTest::newRow("beside the file, gone after the write")
        << false << false << true << "" << 1 << "beside" << ServiceText("2101") << "";
    QTest::newRow("folder takes no new file: the state folder")
        << true << false << true << "" << 1 << "state" << ServiceText("2101") << "";
    QTest::newRow("file refused, three Saves: nothing beside it")
        << false << true << true << "" << 3 << "none" << ServiceText("2100")
        << "[err] Cannot open %1 for writing: Operation not permitted; the file is left as it was";
    QTest::newRow("file and folder refused, three Saves: nothing in the state folder")
        << true << true << true << "" << 3 << "none" << ServiceText("2100")
        << "[err] Cannot open %1 for writing: Operation not permitted; the file is left as it was";
    QTest::newRow("no place for the text: the file is left as it was")
        << true << false << false << "" << 1 << "none" << ServiceText("2100")
        << "[err] Cannot keep the new text of %1";
    QTest::newRow("written by the service since the read: its change and the port both land")
        << false << false << true << "service writes" << 1 << "beside" << ServiceTextMeddled("2101")
        << "[info] %1 had changed since it was read; its port line is made again on its new text";
    QTest::newRow("short write: undone, the copy gone")
        << false << false << true << "short write" << 1 << "beside" << ServiceText("2100")
        << "[err] Writing %1 in place failed: No space left on device; its old text is written back";
}

void PurgeControlTest::rewriteKeepsTheNewTextFirst()
{
    QFETCH(bool, folderLocked);
    QFETCH(bool, fileLocked);
    QFETCH(bool, stateUsable);
    QFETCH(QString, fault);
    QFETCH(int, saves);
    QFETCH(QString, keptIn);
    QFETCH(QByteArray, after);
    QFETCH(QString, logged);
    QTemporaryDir root(BuildFolderTemplate());
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath("service"));
    const QString folder = root.path() + "/service";
    const QString path = folder + "/MorvathConfig.json";
    const QString state = stateUsable ? root.path() + "/state" : Unwritable(root.path(), "file");
    WriteFile(path, ServiceText("2100"));
    Immutable locks;
    if ((fileLocked && !locks.Set(path)) || (folderLocked && !locks.Set(folder)))
        QSKIP("the build folder's file system or this user may not set the immutable flag");
    FileRewriteOps ops = SystemFileRewriteOps();
    g_ServiceWrites = ServiceTextMeddled("2100");
    g_Writes = 0;
    if (fault == "service writes")
        ops.openForRewrite = OpenAfterTheServiceWrites;
    if (fault == "short write")
        ops.writeAt = ShortWriteThenNoSpace;

    for (int save = 0; save < saves; ++save)
        RewritePortLineOfFile(path, 2101, state, ops);

    QCOMPARE(ReadAll(path), after);
    // Nothing is left beside the file or in the state folder.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"MorvathConfig.json"});
    if (stateUsable)
        QCOMPARE(QDir(state).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    const QString log = LogText(*m_Log);
    if (!logged.isEmpty())
        QVERIFY2(log.count(logged.arg(path)) == saves, qPrintable(log));
    QCOMPARE(log.contains("[err]"), logged.startsWith("[err]"));
    const QRegularExpression keptLine(" is kept in (.*) until the file holds it\n");
    const QRegularExpressionMatch kept = keptLine.match(log);
    QCOMPARE(kept.hasMatch(), keptIn != "none");
    if (kept.hasMatch()) {
        QCOMPARE(QFileInfo(kept.captured(1)).absolutePath(), keptIn == "beside" ? folder : state);
        QVERIFY(QFileInfo(kept.captured(1)).fileName().startsWith("MorvathConfig.json."));
    }
}

namespace {

// The service, and a full btrfs, around our write into the file (the
// injected writeAt and cut of rewriteEndsAsTheFileStands).
std::function<void()> g_BeforeOurWrite;
std::function<void()> g_AfterOurWrite;
bool g_UndoCannotWrite = false;  // every write after the first fails (EIO)

ssize_t WriteAmidTheService(int fd, const void* data, size_t size, off_t offset)
{
    if (g_BeforeOurWrite)
        std::exchange(g_BeforeOurWrite, nullptr)();
    if (g_UndoCannotWrite && ++g_Writes > 1) {
        errno = EIO;
        return -1;
    }
    const ssize_t written = SystemFileRewriteOps().writeAt(fd, data, size, offset);
    if (written >= 0 && g_AfterOurWrite)
        std::exchange(g_AfterOurWrite, nullptr)();
    return written;
}

// The service's text torn by our write of text over old that came just after it.
QByteArray Torn(const QByteArray& old, const QByteArray& text, const QByteArray& service)
{
    int same = 0;
    while (same < old.size() && same < text.size() && old[same] == text[same])
        ++same;
    return service.left(same) + text.mid(same) + service.mid(text.size());
}

// The service's file through the other program's rename: the new file holds text.
void RenameInto(const QString& path, const QByteArray& text)
{
    WriteFile(path + ".swap", text);
    if (rename(QFile::encodeName(path + ".swap").constData(), QFile::encodeName(path).constData()) != 0)
        qWarning("rename over %s: %s", qPrintable(path), strerror(errno));
}

} // namespace

// How a rewrite through the service's path ends where a cut or an undo fails,
// or the service writes, removes or replaces the file around our write: the
// whole old text back, or the port line made again on what the file at the
// path (its link followed) holds, or, after a write of ours, the copy kept and
// named. A link's file is the one the path leads to when the rewrite starts.
void PurgeControlTest::rewriteEndsAsTheFileStands_data()
{
    QTest::addColumn<bool>("link");   // the path is a link to real/MorvathConfig.json
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("after");  // at the path; empty: no file there
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("cuts");          // -1: not counted
    QTest::addColumn<bool>("copyLeft");     // holds the text we wrote last
    QTest::addColumn<QString>("logged");    // %1: the file the path led to at the start, <path>: the path
    const QByteArray seven = ServiceText("2100").left(ServiceText("2100").indexOf("		\"port\""));
    const QString undone = "[err] Writing %1 in place failed: No space left on device; its old text is written back";
    QTest::newRow("shorter port, the cut cuts and fails: the whole old text back")
        << false << ServiceText("2100") << 80 << "cut shortens then fails" << ServiceText("2100") << false << 1
        << false << undone;
    QTest::newRow("port line last with blanks after it, the cut cuts and fails: the whole old text back")
        << false << seven + "\t\t\"port\":\t80,   " << 80 << "cut shortens then fails"
        << seven + "\t\t\"port\":\t80,   " << false << 1 << false << undone;
    QTest::newRow("same length, every cut refused: written, no cut asked")
        << false << ServiceText("2100") << 2101 << "cuts refused" << ServiceText("2101") << true << 0 << false
        << "";
    // The cut failed after the whole text was written: no line broke off.
    QTest::newRow("the cut cuts and fails, the undo cannot write: not undone, the text in the copy")
        << false << ServiceText("2100") << 80 << "cut shortens then fails, undo cannot write" << ServiceText("80")
        << false << 1 << true
        << "[err] Writing %1 in place failed: its whole new text was written, but cutting the file to its length "
           "failed (No space left on device), and its old text could not be written back (Input/output error); its "
           "new text is kept in ";
    const QString torn = "[err] The port line of %1 was written, but then it changed, and what it now holds is not a "
                         "whole text of the service; the file may not hold a valid text, and its new text is kept in ";
    const QString redone = "[info] %1 had changed since it was read; its port line is made again on its new text";
    QTest::newRow("service writes just before our write: not written, the text in the copy")
        << false << ServiceText("2100") << 2101 << "service writes before"
        << Torn(ServiceText("2100"), ServiceText("2101"), ServiceTextMeddled("2100")) << false << 0 << true << torn;
    QTest::newRow("service writes just after our write: the port line made again")
        << false << ServiceText("2100") << 2101 << "service writes after" << ServiceTextMeddled("2101") << true << -1
        << false << redone;
    // The service writes a text two bytes longer, its port kept, once, just
    // before or just after our first write: written only on its whole text,
    // else the copy and the warning; never with another text.
    for (const char* when : {"before", "after"}) {
        for (const int line : {2, 9}) {
            for (const int port : {2102, 80, 21010}) {
                const QByteArray before = ServiceText("2101");
                const QByteArray service = ServiceChange(before, line);
                QByteArray ours;
                QByteArray redoneText;
                ReplacePortLine(before, port, &ours);
                ReplacePortLine(service, port, &redoneText);
                const bool after = QByteArray(when) == "after";
                // Only the shorter port line made again on its longer text is cut.
                QTest::newRow(qPrintable(QString("service writes %1 our write, line %2 grows, port 2101 to %3")
                                             .arg(when).arg(line).arg(port)))
                    << false << before << port << QString("service writes %1, line %2").arg(when).arg(line)
                    << (after ? redoneText : Torn(before, ours, service)) << after << (after && port == 80 ? 1 : 0)
                    << !after << (after ? redone : torn);
            }
        }
    }
    QTest::newRow("file removed just after our write: not written, the text in the copy")
        << false << ServiceText("2100") << 2101 << "removed after" << QByteArray() << false << -1 << true
        << "[err] The port line of %1 was written, but then the path the service reads, <path>, was removed: there "
           "is no file there now; its new text is kept in ";
    QTest::newRow("link removed just after our write: the path named, not written, the text in the copy")
        << true << ServiceText("2100") << 2101 << "removed after" << QByteArray() << false << -1 << true
        << "[err] The port line of %1 was written, but then the path the service reads, <path>, was removed: there "
           "is no file there now; its new text is kept in ";
    QTest::newRow("link left dangling just after our write: the path and its link named, the text in the copy")
        << true << ServiceText("2100") << 2101 << "link dangling after" << QByteArray() << false << -1 << true
        << "[err] The port line of %1 was written, but then the path the service reads, <path>, is a link to "
           "../real/Gone.json that cannot be opened (No such file or directory); its new text is kept in ";
    // A copy made again that breaks off (here at the file-size limit) leaves the earlier copy whole.
    QByteArray large = ServiceText("2101");
    large.replace("\t\"log\":\t1\n", "\t\"log\":\t1,\n\t\"note\":\t\"" + QByteArray(9000, 'n') + "\"\n");
    QTest::newRow("service writes after our write, the copy cannot take the longer text: the earlier copy whole")
        << false << large << 2102 << "service writes after, line 2, copy limited" << ServiceChange(large) << false
        << 0 << true
        << "[err] The port line of %1 was written, but then it changed, or was replaced, and the copy could not take "
           "the port line made again on it (File too large); the file may not hold a valid text, and ";
    QTest::newRow("link replaced by a file during the rewrite: that file gets the port line")
        << true << ServiceText("2100") << 2101 << "link replaced" << ServiceTextMeddled("2101") << true << -1
        << false
        << "[info] %1 was replaced by another file while its port line was rewritten; the new file holds the port "
           "line";
    QTest::newRow("link pointed at a new file during the rewrite: that file gets the port line")
        << true << ServiceText("2100") << 2101 << "link pointed elsewhere" << ServiceTextMeddled("2101") << true
        << -1 << false
        << "[info] %1 was replaced by another file while its port line was rewritten; the new file holds the port "
           "line";
}

void PurgeControlTest::rewriteEndsAsTheFileStands()
{
    QFETCH(bool, link);
    QFETCH(QByteArray, before);
    QFETCH(int, port);
    QFETCH(QString, fault);
    QFETCH(QByteArray, after);
    QFETCH(bool, written);
    QFETCH(int, cuts);
    QFETCH(bool, copyLeft);
    QFETCH(QString, logged);
    QTemporaryDir root(BuildFolderTemplate());
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath("service"));
    QVERIFY(QDir(root.path()).mkpath("real"));
    const QString path = root.path() + "/service/MorvathConfig.json";
    const QString file = link ? root.path() + "/real/MorvathConfig.json" : path;
    const QString other = root.path() + "/real/Other.json";
    WriteFile(file, before);
    if (link)
        QVERIFY(QFile::link("../real/MorvathConfig.json", path));
    const QString target = QFileInfo(path).canonicalFilePath();

    FileRewriteOps ops = SystemFileRewriteOps();
    ops.writeAt = WriteAmidTheService;
    ops.cut = OrvaneTest::FullDiskCut;
    g_Writes = 0;
    OrvaneTest::g_Cuts = 0;
    g_UndoCannotWrite = fault.contains("undo cannot write");
    OrvaneTest::g_CutFault = fault.startsWith("cut shortens then fails") ? "shortens then fails"
                 : fault == "cuts refused"                   ? "refused"
                                                             : "";
    g_BeforeOurWrite = nullptr;
    g_AfterOurWrite = nullptr;
    // The service's write: its change of the text the file held at the start.
    const QByteArray service = ServiceChange(before, fault.contains("line 9") ? 9 : 2);
    std::optional<OrvaneTest::FileSizeLimit> limit;
    if (fault.startsWith("service writes before"))
        g_BeforeOurWrite = [&] { WriteFile(path, service); };
    if (fault.startsWith("service writes after")) {
        g_AfterOurWrite = [&] {
            WriteFile(path, service);
            if (fault.contains("copy limited"))
                limit.emplace(rlim_t(service.size() - 1));
        };
    }
    if (fault == "removed after")
        g_AfterOurWrite = [&] { QFile::remove(path); };
    if (fault == "link dangling after") {
        g_AfterOurWrite = [&] {
            QFile::link("../real/Gone.json", path + ".swap");
            if (rename(QFile::encodeName(path + ".swap").constData(), QFile::encodeName(path).constData()) != 0)
                qWarning("the link not left dangling: %s", strerror(errno));
        };
    }
    if (fault == "link replaced")
        g_BeforeOurWrite = [&] { RenameInto(path, ServiceTextMeddled("2100")); };
    if (fault == "link pointed elsewhere") {
        g_BeforeOurWrite = [&] {
            WriteFile(other, ServiceTextMeddled("2100"));
            QFile::link("../real/Other.json", path + ".swap");
            if (rename(QFile::encodeName(path + ".swap").constData(), QFile::encodeName(path).constData()) != 0)
                qWarning("the link not pointed elsewhere: %s", strerror(errno));
        };
    }

    const PortLineRewrite rewrite = RewritePortLineOfFile(path, port, root.path() + "/state", ops);
    limit.reset();

    QCOMPARE(rewrite.Written(), written);
    QCOMPARE(DescribePortLineRewrite(rewrite).warning.isEmpty(), written);
    QCOMPARE(QFileInfo::exists(path), !after.isEmpty());
    if (!after.isEmpty())
        QCOMPARE(ReadAll(path), after);
    if (cuts >= 0)
        QCOMPARE(OrvaneTest::g_Cuts, cuts);
    const QString log = LogText(*m_Log);
    if (!logged.isEmpty())
        QVERIFY2(log.contains(logged.arg(target).replace("<path>", path)), qPrintable(log));
    QCOMPARE(log.contains("[err]"), logged.startsWith("[err]"));
    // The copy beside the file the path led to at the start; after a write
    // that did not end written it stays, holds the text written, and is named.
    const QRegularExpressionMatch kept = QRegularExpression(" is kept in (.*) until the file holds it\n").match(log);
    QVERIFY2(kept.hasMatch(), qPrintable(log));
    const QString copy = kept.captured(1);
    QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(target).absolutePath());
    QCOMPARE(QFileInfo::exists(copy), copyLeft);
    if (copyLeft) {
        QByteArray ours;
        QVERIFY(ReplacePortLine(before, port, &ours));
        QCOMPARE(ReadAll(copy), ours);
        // The error names it too.
        QVERIFY2(QRegularExpression("\\[err\\] [^\n]*").match(log).captured().contains(copy), qPrintable(log));
        QVERIFY(DescribePortLineRewrite(rewrite).warning.contains(copy));
    }
    QVERIFY(QDir(root.path() + "/state").entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The service writes a whole text as long as the old one just after our write
// of a shorter port line: the file's size is the one our write left, its text
// is not. Our cut would cut that text; the port line is made again on it instead.
void PurgeControlTest::rewriteCutsNothingOfAServiceTextOfTheOldLength()
{
    QTemporaryDir root(BuildFolderTemplate());
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath("service"));
    const QString folder = root.path() + "/service";
    const QString path = folder + "/MorvathConfig.json";
    const QByteArray before = ServiceText("2101");
    const QByteArray service = QByteArray(before).replace("\t\"key2\":\t2,\n", "\t\"key2\":\t9,\n");
    QCOMPARE(service.size(), before.size());
    WriteFile(path, before);
    FileRewriteOps ops = SystemFileRewriteOps();
    ops.writeAt = WriteAmidTheService;
    ops.cut = OrvaneTest::FullDiskCut;
    g_Writes = 0;
    OrvaneTest::g_Cuts = 0;
    OrvaneTest::g_CutFault = "";
    g_UndoCannotWrite = false;
    g_BeforeOurWrite = nullptr;
    g_AfterOurWrite = [&] { WriteFile(path, service); };

    const PortLineRewrite rewrite = RewritePortLineOfFile(path, 80, root.path() + "/state", ops);

    QVERIFY(rewrite.Written());
    QByteArray redone;
    QVERIFY(ReplacePortLine(service, 80, &redone));
    QCOMPARE(ReadAll(path), redone);
    QCOMPARE(OrvaneTest::g_Cuts, 1);  // that of the service's text, made again
    const QString log = LogText(*m_Log);
    QVERIFY2(log.contains(QString("[info] %1 had changed since it was read; its port line is made again on its new "
                                  "text")
                              .arg(QFileInfo(path).canonicalFilePath())),
             qPrintable(log));
    QVERIFY2(!log.contains("[err]"), qPrintable(log));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"MorvathConfig.json"});
}

namespace {

// A rewrite that ended at step, for the file "/srv/caster/MorvathConfig.json".
PortLineRewrite Ended(PortLineStep step, QString error = QString())
{
    PortLineRewrite rewrite;
    rewrite.step = step;
    rewrite.path = "/srv/caster/MorvathConfig.json";
    rewrite.port = "2101";
    rewrite.error = std::move(error);
    return rewrite;
}

// A rewrite in place of the file behind the link /srv/caster/MorvathConfig.json.
PortLineRewrite InPlace(KeptRewriteOutcome outcome)
{
    PortLineRewrite rewrite = Ended(PortLineStep::Rewritten);
    rewrite.target = "/data/caster/MorvathConfig.json";
    rewrite.spareFolder = "/home/op/.local/state/Orvane/client-1";
    rewrite.result.outcome = outcome;
    return rewrite;
}

} // namespace

Q_DECLARE_METATYPE(PortLineRewrite)

// Every end of a rewrite gets its log line; all but a written port line a
// warning that names the file, in Chinese and, through the translator, in English.
void PurgeControlTest::portLineEndIsWorded_data()
{
    QTest::addColumn<PortLineRewrite>("rewrite");
    QTest::addColumn<QString>("log");  // "[err] ..." or "[info] ...", empty: none
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("english");
    const auto U = [](const char* text) { return QString::fromUtf8(text); };
    const QString file = "/data/caster/MorvathConfig.json";

    QTest::newRow("written: nothing to say") << InPlace(KeptRewriteOutcome::Written) << "" << "" << "";
    PortLineRewrite redone = InPlace(KeptRewriteOutcome::Written);
    redone.result.retries = 2;
    QTest::newRow("written after a change: an info line, no warning")
        << redone << "[info] " + file + " had changed since it was read; its port line is made again on its new text"
        << "" << "";
    PortLineRewrite replaced = InPlace(KeptRewriteOutcome::Written);
    replaced.result.retries = 1;
    replaced.result.replacements = 1;
    QTest::newRow("written on a file that replaced it: an info line, no warning")
        << replaced
        << "[info] " + file + " was replaced by another file while its port line was rewritten; the new file holds the "
               "port line"
        << "" << "";

    PortLineRewrite badPort = Ended(PortLineStep::BadPort);
    badPort.port = "80a";
    QTest::newRow("port that is no number")
        << badPort << "[err] Port 80a is not a number from 1 to 65535; /srv/caster/MorvathConfig.json left as it was"
        << U("端口 80a 不是1到65535之间的整数，服务配置文件 /srv/caster/MorvathConfig.json 的端口行未改写。")
        << "Port 80a is not a whole number from 1 to 65535; the port line of the service's configuration file "
           "/srv/caster/MorvathConfig.json was not written.";
    QTest::newRow("file gone") << Ended(PortLineStep::NoFile)
                               << "[err] Cannot open /srv/caster/MorvathConfig.json: no such file"
                               << U("找不到服务配置文件 /srv/caster/MorvathConfig.json，端口行未改写。")
                               << "The service's configuration file /srv/caster/MorvathConfig.json was not found; its "
                                  "port line was not written.";
    QTest::newRow("file unreadable")
        << Ended(PortLineStep::NotReadable, "Permission denied")
        << "[err] Cannot read /srv/caster/MorvathConfig.json: Permission denied"
        << U("无法读取服务配置文件 /srv/caster/MorvathConfig.json（Permission denied），端口行未改写。")
        << "Cannot read the service's configuration file /srv/caster/MorvathConfig.json (Permission denied); its port "
           "line was not written.";
    QTest::newRow("line 8 not the port line")
        << Ended(PortLineStep::NotPortLine)
        << "[err] Line 8 of /srv/caster/MorvathConfig.json is not the port line; the file is left as it was"
        << U("服务配置文件 /srv/caster/MorvathConfig.json 的第8行不是端口行，文件保持原样。")
        << "Line 8 of the service's configuration file /srv/caster/MorvathConfig.json is not the port line; the file "
           "was left as it was.";

    PortLineRewrite notOpened = InPlace(KeptRewriteOutcome::NotOpened);
    notOpened.result.fileError = "Operation not permitted";
    QTest::newRow("not opened for writing")
        << notOpened << "[err] Cannot open " + file + " for writing: Operation not permitted; the file is left as it was"
        << U("无法打开服务配置文件 %1 进行写入（Operation not permitted），文件保持原样。").arg(file)
        << "Cannot open the service's configuration file " + file
            + " for writing (Operation not permitted); the file was left as it was.";
    PortLineRewrite notKept = InPlace(KeptRewriteOutcome::NotKept);
    notKept.result.besideError = "Permission denied";
    notKept.result.spareError = "No space left on device";
    QTest::newRow("no place for the copy")
        << notKept
        << "[err] Cannot keep the new text of " + file
            + " beside it (Permission denied) nor in /home/op/.local/state/Orvane/client-1 (No space left on device); "
              "the file is left as it was"
        << U("无法保存服务配置文件 %1 的新内容副本（文件旁：Permission denied；/home/op/.local/state/Orvane/client-1：No "
             "space left on device），文件保持原样。")
               .arg(file)
        << "Cannot keep a copy of the new text of the service's configuration file " + file
            + " (beside it: Permission denied; in /home/op/.local/state/Orvane/client-1: No space left on device); the "
              "file was left as it was.";
    QTest::newRow("port line gone from the changed file")
        << InPlace(KeptRewriteOutcome::NotRedone)
        << "[err] " + file
            + " changed while its port line was rewritten and line 8 is no longer the port line; the file is left as "
              "it was"
        << U("改写期间服务配置文件 %1 被改动，第8行已不是端口行，文件保持原样。").arg(file)
        << "The service's configuration file " + file
            + " changed while its port line was rewritten and line 8 is no longer the port line; the file was left as "
              "it was.";
    PortLineRewrite changing = InPlace(KeptRewriteOutcome::KeptChanging);
    changing.result.retries = 3;
    QTest::newRow("changed or replaced at every try")
        << changing
        << "[err] " + file
            + " changed, or was replaced, again at each of 3 tries while its port line was rewritten; the file is left "
              "as it was"
        << U("改写期间服务配置文件 %1 在 3 次重试中一再被改动或替换，文件保持原样。").arg(file)
        << "The service's configuration file " + file
            + " was changed or replaced again at each of 3 tries while its port line was rewritten; the file was left "
              "as it was.";
    PortLineRewrite noSpace = InPlace(KeptRewriteOutcome::NoFreeSpace);
    noSpace.result.freeBytes = 8192;
    noSpace.result.neededBytes = 24576;
    QTest::newRow("too little free space")
        << noSpace
        << "[err] Too little free space to rewrite " + file
            + " in place: 8192 bytes free, 24576 needed for the write and its undo; the file is left as it was"
        << U("磁盘空间不足，无法安全改写服务配置文件 %1（可用 8192 字节，需要 24576 字节），文件保持原样。").arg(file)
        << "Too little free space to rewrite the service's configuration file " + file
            + " safely (8192 bytes free, 24576 needed); the file was left as it was.";
    // "No room" only for a full disk or quota.
    const struct
    {
        const char* name;
        int error;
        bool noRoom;
    } reservations[] = {{"reservation refused: ENOSPC", ENOSPC, true},
                        {"reservation refused: EDQUOT", EDQUOT, true},
                        {"reservation refused: EIO", EIO, false},
                        {"reservation refused: EBADF", EBADF, false}};
    for (const auto& refused : reservations) {
        PortLineRewrite notReserved = InPlace(KeptRewriteOutcome::NotReserved);
        notReserved.result.reserveErrno = refused.error;
        notReserved.result.writeError = strerror(refused.error);
        const QString reason = QString::fromLocal8Bit(strerror(refused.error));
        QTest::newRow(refused.name)
            << notReserved
            << (refused.noRoom ? "[err] No room for the longer text of " + file + ": " + reason
                                     + "; the file is left as it was"
                               : "[err] Cannot reserve blocks for the longer text of " + file + ": " + reason
                                     + "; the file is left as it was")
            << (refused.noRoom ? U("没有空间容纳服务配置文件 %1 的更长内容（%2），文件保持原样。").arg(file, reason)
                               : U("无法为服务配置文件 %1 的更长内容预留空间（%2），文件保持原样。").arg(file, reason))
            << (refused.noRoom ? "No room for the longer text of the service's configuration file " + file + " ("
                                     + reason + "); the file was left as it was."
                               : "Cannot reserve space for the longer text of the service's configuration file " + file
                                     + " (" + reason + "); the file was left as it was.");
    }
    PortLineRewrite undone = InPlace(KeptRewriteOutcome::WriteUndone);
    undone.result.writeError = "No space left on device";
    QTest::newRow("write undone")
        << undone << "[err] Writing " + file + " in place failed: No space left on device; its old text is written back"
        << U("写入服务配置文件 %1 失败（No space left on device），已恢复原内容。").arg(file)
        << "Writing the service's configuration file " + file
            + " failed (No space left on device); its old text was written back.";
    // A path with "%2" in it is taken as it is.
    PortLineRewrite broken = InPlace(KeptRewriteOutcome::WriteFailed);
    broken.target = "/data/caster %2/MorvathConfig.json";
    broken.result.writeError = "No space left on device";
    broken.result.restoreError = "Input/output error";
    broken.result.brokenAt = 213;
    broken.result.brokenLine = 8;
    broken.result.keptPath = "/data/caster %2/MorvathConfig.json.Ab12Cd";
    // The whole text was written, then the cut or the sync failed: that step is named, no line.
    for (const RewriteStep step : {RewriteStep::Cut, RewriteStep::Sync}) {
        PortLineRewrite afterText = InPlace(KeptRewriteOutcome::WriteFailed);
        afterText.result.failedStep = step;
        afterText.result.writeError = "No space left on device";
        afterText.result.restoreError = "Input/output error";
        afterText.result.brokenAt = 298;  // where the text ends: no place to name
        afterText.result.brokenLine = 12;
        afterText.result.keptPath = "/data/caster/MorvathConfig.json.Ab12Cd";
        const bool cut = step == RewriteStep::Cut;
        QTest::newRow(cut ? "whole text written, the cut failed, not undone: the cut named"
                          : "whole text written, the sync failed, not undone: the sync named")
            << afterText
            << "[err] Writing " + file + " in place failed: its whole new text was written, but "
                + (cut ? "cutting the file to its length" : "syncing it to the disk")
                + " failed (No space left on device), and its old text could not be written back (Input/output "
                  "error); its new text is kept in /data/caster/MorvathConfig.json.Ab12Cd"
            << (cut ? U("服务配置文件 %1 的新内容已完整写入，但将文件截断到新长度失败（No space left on "
                        "device），且无法恢复原内容（Input/output error）。完整的新内容保存在 "
                        "/data/caster/MorvathConfig.json.Ab12Cd。")
                    : U("服务配置文件 %1 的新内容已完整写入，但同步到磁盘失败（No space left on "
                        "device），且无法恢复原内容（Input/output error）。完整的新内容保存在 "
                        "/data/caster/MorvathConfig.json.Ab12Cd。"))
                   .arg(file)
            << "The whole new text of the service's configuration file " + file + " was written, but "
                + (cut ? "cutting the file to its length" : "syncing it to the disk")
                + " failed (No space left on device), and its old text could not be written back (Input/output "
                  "error). The whole new text is kept in /data/caster/MorvathConfig.json.Ab12Cd.";
    }
    PortLineRewrite halfWritten = InPlace(KeptRewriteOutcome::NotWhole);
    halfWritten.result.retries = 3;
    QTest::newRow("no whole text at any try, nothing written")
        << halfWritten
        << "[err] " + file
            + " changed while its port line was rewritten, and what it held at each of 3 tries was not a whole text "
              "of the service; the file is left as it was"
        << U("改写期间服务配置文件 %1 被改动，3 次重试中其内容都不是服务写出的完整内容，文件保持原样。").arg(file)
        << "The service's configuration file " + file
            + " changed while its port line was rewritten, and what it held at each of 3 tries was not a whole text of "
              "the service; the file was left as it was.";
    QTest::newRow("write broken off, not undone: where it stopped, where the text is")
        << broken
        << "[err] Writing /data/caster %2/MorvathConfig.json in place failed: No space left on device, and its old text "
           "could not be written back (Input/output error); the write broke off in line 8 (byte 213); its new text is "
           "kept in /data/caster %2/MorvathConfig.json.Ab12Cd"
        << U("写入服务配置文件 /data/caster %2/MorvathConfig.json 时在第 8 行（第 213 字节）中断（No space left on "
             "device），且无法恢复原内容（Input/output error）。完整的新内容保存在 /data/caster "
             "%2/MorvathConfig.json.Ab12Cd。")
        << "Writing the service's configuration file /data/caster %2/MorvathConfig.json broke off in line 8, at byte "
           "213 (No space left on device), and its old text could not be written back (Input/output error). The whole "
           "new text is kept in /data/caster %2/MorvathConfig.json.Ab12Cd.";

    // After a write of ours had reached the file: never "left as it was"; the
    // file may not hold a valid text, and the copy is named.
    const QString copy = "/data/caster/MorvathConfig.json.Ab12Cd";
    const auto afterWrite = [&](KeptRewriteOutcome outcome) {
        PortLineRewrite rewrite = InPlace(outcome);
        rewrite.result.afterWrite = true;
        rewrite.result.keptPath = copy.toStdString();
        return rewrite;
    };
    const auto rows = [&](const char* name, const PortLineRewrite& rewrite, const QString& log, const char* chinese,
                          const QString& english) {
        QTest::newRow(name) << rewrite
                            << "[err] The port line of " + file + " was written, but then " + log
                                   + "; the file may not hold a valid text, and its new text is kept in " + copy
                            << U("服务配置文件 %1 的端口行已写入，但随后%2；该文件可能不是有效的内容。完整的新内容保存在 %3。")
                                   .arg(file, U(chinese), copy)
                            << "The port line of the service's configuration file " + file + " was written, but then "
                                   + english + "; the file may not hold a valid text. The whole new text is kept in "
                                   + copy + ".";
    };
    PortLineRewrite gone = afterWrite(KeptRewriteOutcome::NotOpened);
    gone.result.fileError = "No such file or directory";
    rows("after our write: gone", gone, "it could not be opened or read again (No such file or directory)",
         "无法再次打开或读取该文件（No such file or directory）",
         "it could not be opened or read again (No such file or directory)");
    // The copy keeps the text it held, which is not the text made again: the words say which it is.
    PortLineRewrite copyStuck = afterWrite(KeptRewriteOutcome::NotKept);
    copyStuck.result.besideError = "File too large";
    QTest::newRow("after our write: the copy cannot take the text made again, and holds the earlier one")
        << copyStuck
        << "[err] The port line of " + file
            + " was written, but then it changed, or was replaced, and the copy could not take the port line made "
              "again on it (File too large); the file may not hold a valid text, and "
            + copy + " still holds, whole, the port line written on an earlier text of the file"
        << U("服务配置文件 %1 的端口行已写入，但随后该文件被改动或替换，且新内容副本无法更新为重新改写的内容（File too "
             "large）；该文件可能不是有效的内容。%2 仍完整保存着在该文件较早内容上改写端口行后的内容。")
               .arg(file, copy)
        << "The port line of the service's configuration file " + file
            + " was written, but then it changed, or was replaced, and the copy could not take the port line made "
              "again on it (File too large); the file may not hold a valid text. "
            + copy + " still holds, whole, the port line written on an earlier text of the file.";
    rows("after our write: what the file holds is not a whole text", afterWrite(KeptRewriteOutcome::NotWhole),
         "it changed, and what it now holds is not a whole text of the service",
         "该文件被改动，其现有内容不是服务写出的完整内容",
         "it changed, and what it now holds is not a whole text of the service");
    // The path the service reads led to no file after our write: named, with what is there.
    const QString path = "/srv/caster/MorvathConfig.json";
    const auto lost = [&](int error, const char* link) {
        PortLineRewrite rewrite = afterWrite(KeptRewriteOutcome::NotOpened);
        rewrite.result.pathLost = true;
        rewrite.result.fileErrno = error;
        rewrite.result.fileError = strerror(error);
        rewrite.result.pathLink = link;
        return rewrite;
    };
    QTest::newRow("after our write: the path removed")
        << lost(ENOENT, "")
        << "[err] The port line of " + file + " was written, but then the path the service reads, " + path
            + ", was removed: there is no file there now; its new text is kept in " + copy
        << U("服务配置文件 %1 的端口行已写入，但随后服务读取的路径 %2 被删除，该处已没有文件。完整的新内容保存在 %3。")
               .arg(file, path, copy)
        << "The port line of the service's configuration file " + file + " was written, but then the path the service "
            "reads, " + path + ", was removed: there is no file there now. The whole new text is kept in " + copy + ".";
    const QString missing = QString::fromLocal8Bit(strerror(ENOENT));
    QTest::newRow("after our write: the path a dangling link")
        << lost(ENOENT, "/data/old/MorvathConfig.json")
        << "[err] The port line of " + file + " was written, but then the path the service reads, " + path
            + ", is a link to /data/old/MorvathConfig.json that cannot be opened (" + missing
            + "); its new text is kept in " + copy
        << U("服务配置文件 %1 的端口行已写入，但随后服务读取的路径 %2 成为指向 %4 的链接，无法打开（%5）。完整的新内容保存在 %3。")
               .arg(file, path, copy, "/data/old/MorvathConfig.json", missing)
        << "The port line of the service's configuration file " + file + " was written, but then the path the service "
            "reads, " + path + ", is a link to /data/old/MorvathConfig.json that cannot be opened (" + missing
            + "). The whole new text is kept in " + copy + ".";
    const QString denied = QString::fromLocal8Bit(strerror(EACCES));
    QTest::newRow("after our write: the file at the path refused")
        << lost(EACCES, "")
        << "[err] The port line of " + file + " was written, but then the file at the path the service reads, " + path
            + ", cannot be opened (" + denied + "); its new text is kept in " + copy
        << U("服务配置文件 %1 的端口行已写入，但随后无法打开服务读取的路径 %2 上的文件（%4）。完整的新内容保存在 %3。")
               .arg(file, path, copy, denied)
        << "The port line of the service's configuration file " + file
            + " was written, but then the file at the path the service reads, " + path + ", cannot be opened ("
            + denied + "). The whole new text is kept in " + copy + ".";
    rows("after our write: the port line gone", afterWrite(KeptRewriteOutcome::NotRedone),
         "it changed, or was replaced, and line 8 is no longer the port line", "该文件被改动或替换，第8行已不是端口行",
         "it changed, or was replaced, and line 8 is no longer the port line");
    PortLineRewrite changingAfter = afterWrite(KeptRewriteOutcome::KeptChanging);
    changingAfter.result.retries = 3;
    rows("after our write: changed at every try", changingAfter,
         "it changed, or was replaced, again at each of 3 tries", "该文件在 3 次重试中一再被改动或替换",
         "it changed, or was replaced, again at each of 3 tries");
    PortLineRewrite spaceAfter = afterWrite(KeptRewriteOutcome::NoFreeSpace);
    spaceAfter.result.freeBytes = 8192;
    spaceAfter.result.neededBytes = 24576;
    rows("after our write: too little free space", spaceAfter,
         "it changed, or was replaced, and there was too little free space to write it again (8192 bytes free, 24576 "
         "needed)",
         "该文件被改动或替换，且磁盘空间不足，无法再次写入（可用 8192 字节，需要 24576 字节）",
         "it changed, or was replaced, and there was too little free space to write it again (8192 bytes free, 24576 "
         "needed)");
    PortLineRewrite reserveAfter = afterWrite(KeptRewriteOutcome::NotReserved);
    reserveAfter.result.reserveErrno = ENOSPC;
    reserveAfter.result.writeError = "No space left on device";
    rows("after our write: no reservation", reserveAfter,
         "it changed, or was replaced, and blocks for its longer text could not be reserved (No space left on device)",
         "该文件被改动或替换，且无法为其更长内容预留空间（No space left on device）",
         "it changed, or was replaced, and blocks for its longer text could not be reserved (No space left on "
         "device)");
    PortLineRewrite undoneAfter = afterWrite(KeptRewriteOutcome::WriteUndone);
    undoneAfter.result.writeError = "No space left on device";
    rows("after our write: the write again undone", undoneAfter,
         "it changed, or was replaced, and writing it again failed (No space left on device); what it held before "
         "that write is written back",
         "该文件被改动或替换，再次写入失败（No space left on device），已恢复该次写入前的内容",
         "it changed, or was replaced, and writing it again failed (No space left on device); what it held before that "
         "write is written back");
}

void PurgeControlTest::portLineEndIsWorded()
{
    QFETCH(PortLineRewrite, rewrite);
    QFETCH(QString, log);
    QFETCH(QString, warning);
    QFETCH(QString, english);
    const PortLineReport report = DescribePortLineRewrite(rewrite);
    QCOMPARE(report.log.isEmpty() ? QString() : QString(report.logError ? "[err] " : "[info] ") + report.log, log);
    QCOMPARE(report.warning, warning);
    QCOMPARE(rewrite.Written(), warning.isEmpty());

    QTranslator translator;
    QVERIFY(translator.load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
    QCoreApplication::installTranslator(&translator);
    const QString translated = DescribePortLineRewrite(rewrite).warning;
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(translated, english);
}

QTEST_GUILESS_MAIN(PurgeControlTest)
#include "PurgeControlTest.moc"
