// The caster configuration's outside world: the purge copies (recorded by a
// fake controller, then real ones beside a temporary client folder), the
// systemd unit that names the service's folder, and the port line of the
// service's configuration file.
#include <QtTest>

#include <QProcess>

#include <chrono>
#include <csignal>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "PurgeControl.h"
#include "PurgeDoubles.h"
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

    void realCopiesOutliveTheirDialogAndStopByRecord();
    void recordOfAnotherProcessLeavesItAlive();
    void copyIgnoringSigtermIsKilledWithinTheBound();

    void serviceFolderFromUnit_data();
    void serviceFolderFromUnit();

    void portLineRewrite_data();
    void portLineRewrite();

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
            controller.Stop(pid, appDir + "/" + name);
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
            QTRY_COMPARE(CmdlineOf(pids[i]), expected);
        }
    }
    // The control that started them is gone; the copies run on.
    for (qint64 pid : pids)
        QVERIFY(Running(pid));

    PurgeControl laterRun;
    laterRun.StopAll();
    for (int i = 0; i < 3; ++i) {
        QVERIFY(OrvaneTest::WaitUntil([&] { return !Running(pids[i]); }, 5000));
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
    QVERIFY(OrvaneTest::WaitUntil([&] { return IgnoresSigterm(pid); }, 5000));

    const auto before = std::chrono::steady_clock::now();
    control.StopAll();
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
    QVERIFY(OrvaneTest::WaitUntil([&] { return !Running(pid); }, 5000));
    QVERIFY2(tookMs < 2 * boundMs + 1000, qPrintable(QString("the stop took %1 ms").arg(tookMs)));
    QVERIFY(!QFileInfo::exists(appDir + "/PurgewellGGA.pid"));
}

// Unit trees: "etc" is searched before "lib"; R stands for the test's folder,
// in which "svc", "svc2" and "svc with blank" exist. "->null" links the unit to
// /dev/null; "->folder" puts a folder in its place.
void PurgeControlTest::serviceFolderFromUnit_data()
{
    QTest::addColumn<QByteArray>("etcUnit");  // empty: none
    QTest::addColumn<QByteArray>("libUnit");
    QTest::addColumn<QString>("folder");  // empty: none found
    QTest::addColumn<QString>("reason");

    QTest::newRow("plain ExecStart") << QByteArray() << QByteArray("[Unit]\nDescription=x\n[Service]\nExecStart=R/svc/Morvath -c a.json\n")
                                     << "R/svc/" << "";
    QTest::newRow("'-' prefix") << QByteArray() << QByteArray("[Service]\nExecStart=-R/svc/Morvath\n") << "R/svc/" << "";
    QTest::newRow("'@' prefix") << QByteArray() << QByteArray("[Service]\nExecStart=@R/svc/Morvath morvathd\n")
                                << "R/svc/" << "";
    QTest::newRow("quoted path with a blank")
        << QByteArray() << QByteArray("[Service]\nExecStart=\"R/svc with blank/Morvath\" --x\n") << "R/svc with blank/" << "";
    QTest::newRow("relative program") << QByteArray() << QByteArray("[Service]\nExecStart=Morvath\n") << ""
                                      << "is not an absolute path";
    QTest::newRow("missing unit") << QByteArray() << QByteArray() << "" << "no unit Morvath.service";
    QTest::newRow("the /etc copy over the /lib one")
        << QByteArray("[Service]\nExecStart=R/svc2/Morvath\n") << QByteArray("[Service]\nExecStart=R/svc/Morvath\n")
        << "R/svc2/" << "";
    QTest::newRow("missing folder") << QByteArray() << QByteArray("[Service]\nExecStart=R/gone/Morvath\n") << ""
                                    << "does not exist";
    QTest::newRow("unit linked to /dev/null") << QByteArray("->null") << QByteArray("[Service]\nExecStart=R/svc/Morvath\n")
                                              << "" << "is masked";
    QTest::newRow("two ExecStart= lines: the first non-empty one")
        << QByteArray() << QByteArray("[Service]\nExecStart=\nExecStart=R/svc/Morvath\nExecStart=R/svc2/Morvath\n")
        << "R/svc/" << "";
    QTest::newRow("unit that cannot be read") << QByteArray("->folder") << QByteArray() << "" << "cannot read unit";
    QTest::newRow("no ExecStart=") << QByteArray() << QByteArray("[Service]\nType=simple\n") << ""
                                   << "no ExecStart=";
}

void PurgeControlTest::serviceFolderFromUnit()
{
    QFETCH(QByteArray, etcUnit);
    QFETCH(QByteArray, libUnit);
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    QTemporaryDir root;
    const QString r = root.path();
    QDir(r).mkpath("etc");
    QDir(r).mkpath("lib");
    for (const char* svc : {"svc", "svc2", "svc with blank"})
        QDir(r).mkpath(svc);
    const auto place = [&](const char* dir, QByteArray unit) {
        const QString path = r + "/" + dir + "/Morvath.service";
        if (unit == "->null")
            QVERIFY(QFile::link("/dev/null", path));
        else if (unit == "->folder")
            QVERIFY(QDir(r).mkpath(QString(dir) + "/Morvath.service"));
        else if (!unit.isEmpty())
            WriteFile(path, unit.replace("R/", r.toUtf8() + "/"));
    };
    place("etc", etcUnit);
    place("lib", libUnit);

    SystemdServiceFolderProvider provider({r + "/etc", r + "/lib"});
    const ServiceFolder found = provider.Find();
    QCOMPARE(found.found, !folder.isEmpty());
    QCOMPARE(found.folder, folder.isEmpty() ? QString() : folder.replace("R/", r + "/"));
    QVERIFY2(found.reason.contains(reason), qPrintable(found.reason));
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

    RewritePortLineOfFile(path, 2101);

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

QTEST_GUILESS_MAIN(PurgeControlTest)
#include "PurgeControlTest.moc"
