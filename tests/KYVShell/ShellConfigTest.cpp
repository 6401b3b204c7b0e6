// The settings file: the start-up read as one table of files, and the
// writers' round trips (kept members, number texts, locale, mode, refusals).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <memory>

#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Log.h"
#include "ShellConfig.h"
#include "support/ConfigFile.h"
#include "support/FullDiskCut.h"
#include "support/InChild.h"

using OrvaneTest::InodeOf;

namespace {

// Runs body with the file descriptor fd sent to a temporary file; returns what
// was written there.
template <typename Body>
QByteArray CaptureFd(int fd, Body body)
{
    // Both stdio streams are flushed before the swap, so output buffered earlier is not written
    // into the capture. They are flushed again after body, so what body buffered reaches the file
    // before the descriptor is restored.
    fflush(stdout);
    fflush(stderr);
    // mkstemp replaces the six X characters with a unique name and creates the file. The original
    // descriptor is kept by dup, sent to the file by dup2, and put back afterwards.
    char name[] = "/tmp/shellconfig_capture_XXXXXX";
    int file = mkstemp(name);
    int saved = dup(fd);
    dup2(file, fd);
    body();
    fflush(stdout);
    fflush(stderr);
    dup2(saved, fd);
    close(saved);
    close(file);
    // The captured text is read back by name and the file is then unlinked, so each capture leaves
    // nothing in /tmp.
    QFile captured(QString::fromLocal8Bit(name));
    captured.open(QFile::ReadOnly);
    QByteArray text = captured.readAll();
    unlink(name);
    return text;
}

// Declared ahead because CaptureLog, a template defined before it, calls it.
QByteArray ReadAll(const QString& path);

// Runs body with the client log open in a folder of its own; returns the lines
// written meanwhile.
template <typename Body>
QByteArray CaptureLog(Body body)
{
    // The log gets a folder of its own, so the text holds only lines written while body ran.
    // Log_ResetForTest closes the log afterwards so the next capture can call Log_Init again. If
    // Log_Init fails, the returned text says so instead of holding log lines.
    QTemporaryDir dir;
    const QByteArray prefix = dir.filePath("KYVShell").toLocal8Bit();
    if (Log_Init(prefix.constData()) != 0) {
        return QByteArray("Log_Init failed");
    }
    body();
    Log_ResetForTest();
    QByteArray text;
    // Every file in the folder is joined in name order, so the test need not know how the log
    // names its files.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
        text += ReadAll(dir.filePath(name));
    }
    return text;
}

// A file that cannot be opened reads as empty text.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QFile::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

// QVERIFY and QCOMPARE here return only from this helper: a failure is recorded, but the calling
// test goes on.
void WriteAll(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QFile::WriteOnly | QFile::Truncate));
    QCOMPARE(file.write(text), qint64(text.size()));
}

// A complete file with every key; overrides replace whole members of shell_config.
QByteArray ConfigText(const QByteArray& members)
{
    // The braces, tabs and newlines follow the layout the writer prints, as expected texts such as
    // "\"port\":\t2101" show.
    return "{\n\t\"shell_config\":\t{\n" + members + "\n\t}\n}";
}

// Nine members and no auto_login key. The port given here is 2101, which the start-up read does
// not keep.
const QByteArray kCompleteMembers =
    "\t\t\"port\":\t2101,\n"
    "\t\t\"login_ip\":\t\"192.168.1.20\",\n"
    "\t\t\"language\":\t\"English\",\n"
    "\t\t\"pppra_port\":\t9001,\n"
    "\t\t\"pppra_ip\":\t\"10.0.0.5\",\n"
    "\t\t\"username\":\t\"operator\",\n"
    "\t\t\"password\":\t\"s3cret-Value\",\n"
    "\t\t\"longitude\":\t121.5,\n"
    "\t\t\"latitude\":\t31.25";

// Hidden files are listed too, so a leftover temporary file with a dot name is still seen.
QStringList FilesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

// Stand-ins for a folder or a file that refuses writing (root would not be
// refused), and for a disk that fails a write.
int g_SiblingErrno = 0;

// Takes its errno from g_SiblingErrno, so each row chooses the reason the writer logs: for example
// EACCES as "Permission denied" or ENOSPC as "No space left on device".
int RefuseTemporary(char*)
{
    errno = g_SiblingErrno;
    return -1;
}

// Refuses to open the existing file with EROFS, which the writer logs as "Read-only file system".
int RefuseOpen(const char*)
{
    errno = EROFS;
    return -1;
}

// Every write fails with EIO, which the writer logs as "Input/output error".
ssize_t FailWrite(int, const void*, size_t, off_t)
{
    errno = EIO;
    return -1;
}

// A stand-in for a disk that takes one write and no more.
int g_InPlaceWrites = 0;

// The first call writes through the system operation and every later call fails with EIO. The
// count is reset per row, so when writing in place the new text goes in but the undo that follows
// cannot be written.
ssize_t WriteOnce(int fd, const void* data, size_t size, off_t offset)
{
    if (++g_InPlaceWrites > 1) {
        errno = EIO;
        return -1;
    }
    return SystemFileRewriteOps().writeAt(fd, data, size, offset);
}

} // namespace

class ShellConfigTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void startUpRead_data();
    void startUpRead();
    void readFailuresPrintTheirText_data();
    void readFailuresPrintTheirText();
    void irregularFileRefusedAtOnce_data();
    void irregularFileRefusedAtOnce();
    void passwordFileReadableByOthersWarnsWithoutValue_data();
    void passwordFileReadableByOthersWarnsWithoutValue();
    void writerRefusesWithoutTouchingFile_data();
    void writerRefusesWithoutTouchingFile();
    void writerKeepsOtherMembersAndKeySpelling();
    void writerNumberTexts_data();
    void writerNumberTexts();
    void writerNumbersIgnoreDecimalCommaLocale();
    void writerKeepsFileMode();
    void writerFollowsSymbolicLink();
    void failedWriteLeavesFileIntact();
    void readOnlyFolderFallsBackToRewriteInPlace_data();
    void readOnlyFolderFallsBackToRewriteInPlace();
    void inPlaceUndoPutsBackTheWholeOldText_data();
    void inPlaceUndoPutsBackTheWholeOldText();
    void writerCutsLongTextAtCharacterBoundary();
    void configPathIsBesideExecutable();

private:
    // A fresh folder per test function, so leftovers of one never hide another's.
    std::unique_ptr<QTemporaryDir> m_tempDir;
    // The configuration file's path inside the current temporary folder. The file itself exists
    // only once a test writes it.
    QString m_path;
};

// QtTest calls init before every data row as well, so each row starts in an empty folder.
// Resetting the pointer deletes the previous folder together with its contents.
void ShellConfigTest::init()
{
    m_tempDir.reset(new QTemporaryDir);
    QVERIFY(m_tempDir->isValid());
    m_path = m_tempDir->filePath(kShellConfigFileName);
}

// Each row gives the file's bytes, or its absence, and the fields the read must yield. pppra_ip
// and latitude are compared only for complete reads.
void ShellConfigTest::startUpRead_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("autoLogin");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("loginIp");
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<int>("pppraPort");
    QTest::addColumn<QByteArray>("username");
    QTest::addColumn<double>("longitude");

    const QByteArray complete = ConfigText(kCompleteMembers);

    // A file that cannot be read gives the defaults: port 8097, automatic login off, all texts
    // empty and all numbers 0.
    QTest::newRow("missing file: defaults, no automatic login")
        << false << QByteArray() << false << 0 << 8097 << QByteArray() << QByteArray() << 0 << QByteArray() << 0.0;
    QTest::newRow("empty file: defaults")
        << true << QByteArray() << false << 0 << 8097 << QByteArray() << QByteArray() << 0 << QByteArray() << 0.0;
    QTest::newRow("not JSON: defaults")
        << true << QByteArray("port = 8097\n") << false << 0 << 8097 << QByteArray() << QByteArray() << 0
        << QByteArray() << 0.0;

    // The spaces go in before the final brace, so the text stays valid JSON at 1100 bytes. The
    // reader keeps only the first 1024 bytes, which no longer parse.
    QByteArray padded = complete;
    padded.insert(padded.size() - 1, QByteArray(1100 - padded.size(), ' '));
    QTest::newRow("longer than 1024 bytes: cut, invalid, defaults")
        << true << padded << false << 0 << 8097 << QByteArray() << QByteArray() << 0 << QByteArray() << 0.0;

    // Valid JSON without a shell_config object still counts as a failed read, but it leaves the
    // port at 0 instead of 8097.
    QTest::newRow("no shell_config: all zero, port 0")
        << true << QByteArray("{\"other\": 1}") << false << 0 << 0 << QByteArray() << QByteArray() << 0
        << QByteArray() << 0.0;

    // Dropping the latitude makes the read incomplete: the fields are cleared and the port is 0.
    // Automatic login stays on unless the file sets auto_login to 0, as the two rows below show.
    QByteArray noLatitude = complete;
    noLatitude.replace(",\n\t\t\"latitude\":\t31.25", "");
    QTest::newRow("needed key missing, no auto_login: automatic login on, rest empty")
        << true << noLatitude << false << 1 << 0 << QByteArray() << QByteArray() << 0 << QByteArray() << 0.0;
    QByteArray noLatitudeAuto = noLatitude;
    // auto_login is inserted as the first member, before port.
    noLatitudeAuto.replace("\"port\"", "\"auto_login\":\t1,\n\t\t\"port\"");
    QTest::newRow("needed key missing, auto_login 1: automatic login on, rest empty")
        << true << noLatitudeAuto << false << 1 << 0 << QByteArray() << QByteArray() << 0 << QByteArray() << 0.0;
    QByteArray noLatitudeOff = noLatitude;
    noLatitudeOff.replace("\"port\"", "\"auto_login\":\t0,\n\t\t\"port\"");
    QTest::newRow("needed key missing, auto_login 0: off")
        << true << noLatitudeOff << false << 0 << 0 << QByteArray() << QByteArray() << 0 << QByteArray() << 0.0;

    // A complete file turns automatic login on when auto_login is absent, and the port reads as
    // 8097 even though the file says 2101.
    QTest::newRow("complete without auto_login: on; port always 8097")
        << true << complete << true << 1 << 8097 << QByteArray("192.168.1.20") << QByteArray("English") << 9001
        << QByteArray("operator") << 121.5;

    // JSON true and false under auto_login read as 1 and 0.
    QByteArray autoTrue = complete;
    autoTrue.replace("\"port\"", "\"auto_login\":\ttrue,\n\t\t\"port\"");
    QTest::newRow("auto_login true counts as 1")
        << true << autoTrue << true << 1 << 8097 << QByteArray("192.168.1.20") << QByteArray("English") << 9001
        << QByteArray("operator") << 121.5;
    QByteArray autoFalse = complete;
    autoFalse.replace("\"port\"", "\"auto_login\":\tfalse,\n\t\t\"port\"");
    QTest::newRow("auto_login false counts as 0")
        << true << autoFalse << true << 0 << 8097 << QByteArray("192.168.1.20") << QByteArray("English") << 9001
        << QByteArray("operator") << 121.5;

    // Keys match regardless of case, both for shell_config itself and for the members inside it.
    QByteArray mixedCase = complete;
    mixedCase.replace("shell_config", "Shell_Config")
        .replace("login_ip", "Login_IP")
        .replace("\"port\"", "\"PORT\"")
        .replace("pppra_port", "PPPRA_Port")
        .replace("longitude", "LongItude");
    QTest::newRow("keys in another case are read")
        << true << mixedCase << true << 1 << 8097 << QByteArray("192.168.1.20") << QByteArray("English") << 9001
        << QByteArray("operator") << 121.5;

    // A longer address keeps only its first 30 bytes, here "abcdefghij.klmnopqrst.uvwxyz01".
    QByteArray longAddress = complete;
    longAddress.replace("192.168.1.20", "abcdefghij.klmnopqrst.uvwxyz0123.456789");
    QTest::newRow("40-byte address keeps its first 30 bytes")
        << true << longAddress << true << 1 << 8097 << QByteArray("abcdefghij.klmnopqrst.uvwxyz01")
        << QByteArray("English") << 9001 << QByteArray("operator") << 121.5;

    // "a" then ten 3-byte characters: 31 bytes; byte 30 falls inside the tenth.
    QByteArray chinese = complete;
    chinese.replace("\"operator\"", "\"a" + QString::fromUtf8("甲乙丙丁戊己庚辛壬癸").toUtf8() + "\"");
    // The split character is dropped whole, so 28 bytes remain: "a" followed by nine 3-byte
    // characters.
    QTest::newRow("Chinese text cut before the character that byte 30 splits")
        << true << chinese << true << 1 << 8097 << QByteArray("192.168.1.20") << QByteArray("English") << 9001
        << ("a" + QString::fromUtf8("甲乙丙丁戊己庚辛壬").toUtf8()) << 121.5;

    // username and password are not needed for a complete read; without them, both read as empty.
    QByteArray noUser = complete;
    noUser.replace("\t\t\"username\":\t\"operator\",\n", "").replace("\t\t\"password\":\t\"s3cret-Value\",\n", "");
    QTest::newRow("username and password absent: complete, both empty")
        << true << noUser << true << 1 << 8097 << QByteArray("192.168.1.20") << QByteArray("English") << 9001
        << QByteArray() << 121.5;

    // A number under username and a text under pppra_port do not stop a complete read: the first
    // reads as empty and the second as 0.
    QByteArray wrongTypes = complete;
    wrongTypes.replace("\"operator\"", "42").replace("9001", "\"9001\"");
    QTest::newRow("non-text under a text key and text under a number key read as empty and 0")
        << true << wrongTypes << true << 1 << 8097 << QByteArray("192.168.1.20") << QByteArray("English") << 0
        << QByteArray() << 121.5;
}

// The file is made readable by its owner only, which keeps the warning about a password readable
// by others out of these rows. stdout is captured so the reader's printed lines stay out of the
// test output.
void ShellConfigTest::startUpRead()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, text);
    if (exists) {
        WriteAll(m_path, text);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Zero-initialised, so any field the read leaves alone compares as empty or 0.
    ShellConfig config = {};
    bool complete = false;
    CaptureFd(STDOUT_FILENO, [&] { complete = LoadShellConfigFile(m_path.toLocal8Bit().constData(), &config); });

    QTEST(complete, "complete");
    QTEST(config.auto_login, "autoLogin");
    QTEST(config.port, "port");
    QTEST(QByteArray(config.login_ip), "loginIp");
    QTEST(QByteArray(config.language), "language");
    QTEST(config.pppra_port, "pppraPort");
    QTEST(QByteArray(config.username), "username");
    QTEST(config.longitude, "longitude");
    // pppra_ip and latitude are compared only on complete reads, where they must hold the file's
    // values.
    if (complete) {
        QCOMPARE(QByteArray(config.pppra_ip), QByteArray("10.0.0.5"));
        QCOMPARE(config.latitude, 31.25);
    }
}

// The printed texts are compared byte for byte, including the space before the newline in two of
// them.
void ShellConfigTest::readFailuresPrintTheirText_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("missing") << false << QByteArray() << QByteArray("open file failed\n");
    QTest::newRow("empty") << true << QByteArray() << QByteArray("read file failed \n");
    QTest::newRow("not JSON") << true << QByteArray("{\"shell_config\": ") << QByteArray("create json failed \n");
}

void ShellConfigTest::readFailuresPrintTheirText()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, text);
    if (exists) {
        WriteAll(m_path, text);
    }
    // A non-null starting value shows that ReadJsonFile really ran and returned null, rather than
    // the variable being left as it was.
    cJSON* document = reinterpret_cast<cJSON*>(1);
    QByteArray printed = CaptureFd(STDOUT_FILENO, [&] { document = ReadJsonFile(m_path.toLocal8Bit().constData()); });
    QVERIFY(document == nullptr);
    QTEST(printed, "printed");
}

// A pipe where the file lies would keep start-up, or a language or map-centre
// write, which reads the file first, waiting in the open: each is refused at
// once as a file that cannot be opened, the reason logged, the pipe left.
void ShellConfigTest::irregularFileRefusedAtOnce_data()
{
    QTest::addColumn<QString>("at");  // pipe, link to a pipe
    QTest::addColumn<QString>("use");
    QTest::newRow("a pipe: start-up's read") << "pipe" << "read";
    QTest::newRow("a link to a pipe: start-up's read") << "link to a pipe" << "read";
    QTest::newRow("a pipe: a language write") << "pipe" << "language";
    QTest::newRow("a pipe: a map-centre write") << "pipe" << "centre";
}

void ShellConfigTest::irregularFileRefusedAtOnce()
{
    QFETCH(QString, at);
    QFETCH(QString, use);
    // In the pipe rows the pipe takes the configuration file's own path. In the link row it sits
    // beside it, and the configuration path is a symbolic link to it.
    const QString pipe = at == "pipe" ? m_path : m_tempDir->filePath("pipe");
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    if (at == "link to a pipe") {
        QVERIFY(QFile::link(pipe, m_path));
    }
    const QByteArray path = QFile::encodeName(m_path);
    // The folder's listing before the call is kept to show that nothing was added or removed.
    const QStringList before = FilesIn(m_tempDir->path());

    QByteArray answer;
    QString why;
    // The body's outcome comes back as one text: "done" or "refused", a newline, what was printed,
    // then the log lines, so one answer covers all three. If no answer comes back, why holds the
    // reason.
    const bool answered = OrvaneTest::InChild(
        [&] {
            bool done = true;
            QByteArray printed;
            const QByteArray log = CaptureLog([&] {
                printed = CaptureFd(STDOUT_FILENO, [&] {
                    ShellConfig config = {};
                    done = use == "read"       ? LoadShellConfigFile(path.constData(), &config)
                           : use == "language" ? WriteShellConfigString(path.constData(), "language", "english")
                                               : WriteShellConfigDouble(path.constData(), "longitude", 120.5);
                });
            });
            return QByteArray(done ? "done" : "refused") + "\n" + printed + log;
        },
        &answer, &why);
    QVERIFY2(answered, qPrintable(why));

    // Every use must be refused with the read's own "open file failed", and the log must name the
    // path as not a regular file.
    QVERIFY2(answer.startsWith("refused\nopen file failed\n"), answer.constData());
    QVERIFY2(answer.contains("ReadJsonFile:" + path + " is not a regular file"), answer.constData());
    struct stat st;
    // lstat looks at the pipe itself rather than through a link, and it must still be a pipe.
    QVERIFY(lstat(QFile::encodeName(pipe).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    QCOMPARE(FilesIn(m_tempDir->path()), before);
}

// Group-readable 0640 warns just as 0644 does, while an empty password never warns.
void ShellConfigTest::passwordFileReadableByOthersWarnsWithoutValue_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withPassword");
    QTest::addColumn<bool>("warns");
    QTest::newRow("0644 with password warns") << 0644 << true << true;
    QTest::newRow("0640 with password warns") << 0640 << true << true;
    QTest::newRow("0600 with password is quiet") << 0600 << true << false;
    QTest::newRow("0644 without password is quiet") << 0644 << false << false;
}

void ShellConfigTest::passwordFileReadableByOthersWarnsWithoutValue()
{
    QFETCH(int, mode);
    QFETCH(bool, withPassword);
    QFETCH(bool, warns);
    QByteArray text = ConfigText(kCompleteMembers);
    if (!withPassword) {
        text.replace("s3cret-Value", "");
    }
    WriteAll(m_path, text);
    QCOMPARE(chmod(m_path.toLocal8Bit().constData(), static_cast<mode_t>(mode)), 0);

    ShellConfig config = {};
    QByteArray logged = CaptureLog([&] {
        CaptureFd(STDOUT_FILENO, [&] { LoadShellConfigFile(m_path.toLocal8Bit().constData(), &config); });
    });
    // The log mentions the password only when the mode lets others read it, and never contains the
    // value. The value is still loaded into the structure.
    QCOMPARE(logged.contains("password"), warns);
    QVERIFY(!logged.contains("s3cret-Value"));
    QCOMPARE(QByteArray(config.password), withPassword ? QByteArray("s3cret-Value") : QByteArray());
}

// Each row must be refused, leaving the file's bytes and the folder's listing unchanged. The first
// three rows expect no particular log line, since an empty text is contained in any log.
void ShellConfigTest::writerRefusesWithoutTouchingFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("logged");

    const QByteArray complete = ConfigText(kCompleteMembers);
    QByteArray noLanguage = complete;
    noLanguage.replace("\t\t\"language\":\t\"English\",\n", "");
    QTest::newRow("absent key is never added") << noLanguage << QByteArray("language") << QByteArray("english") << QByteArray();
    QTest::newRow("no shell_config object") << QByteArray("{\"shell_config\": 5}") << QByteArray("language")
                                            << QByteArray("english") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("{\"shell_config\": {\"language\": ") << QByteArray("language")
                              << QByteArray("english") << QByteArray();

    // Close to the limit: a 255-byte value takes the rewrite past 1024 bytes.
    QByteArray nearLimit = complete;
    // The username is padded with u characters so the text is 992 bytes: the 8 bytes of operator
    // give way to 1000 minus the old size. Writing 255 bytes over the 12-byte address would then
    // give about 1235 bytes, past the 1024 the reader reads.
    nearLimit.replace("\"operator\"", "\"" + QByteArray(1000 - complete.size(), 'u') + "\"");
    QTest::newRow("rewrite longer than the reader reads") << nearLimit << QByteArray("login_ip")
                                                          << QByteArray(255, 'x') << QByteArray("rewrite refused");

    // Valid JSON in the first 1024 bytes, blanks after: readable, but a
    // rewrite would drop what the reader never saw.
    QByteArray overLimit = nearLimit + QByteArray(100, ' ');
    // At 1092 bytes, with the valid text in its first 992, the file is refused even for a short
    // value such as chinese.
    QTest::newRow("file longer than the reader reads") << overLimit << QByteArray("language")
                                                       << QByteArray("chinese") << QByteArray("not rewritten");
}

void ShellConfigTest::writerRefusesWithoutTouchingFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    WriteAll(m_path, text);
    const QStringList before = FilesIn(m_tempDir->path());

    // Preset to true, so the check passes only if the writer itself returns false.
    bool written = true;
    const QByteArray log = CaptureLog([&] {
        CaptureFd(STDOUT_FILENO, [&] {
            written = WriteShellConfigString(m_path.toLocal8Bit().constData(), key.constData(), value.constData());
        });
    });
    QVERIFY(!written);
    QFETCH(QByteArray, logged);
    QVERIFY2(log.contains(logged), log.constData());
    QCOMPARE(ReadAll(m_path), text);
    QCOMPARE(FilesIn(m_tempDir->path()), before);
}

// The key is found as Login_IP and written back under that spelling, and no lowercase member is
// added. Every other member, at either level and of any type, survives the rewrite.
void ShellConfigTest::writerKeepsOtherMembersAndKeySpelling()
{
    QByteArray text = "{\"note\": \"top\", \"shell_config\": {\"Login_IP\": \"1.1.1.1\", \"extra\": [1, 2.5, \"x\"],"
                      " \"password\": \"pw\", \"nested\": {\"k\": true}}, \"tail\": null}";
    WriteAll(m_path, text);
    const QByteArray path = m_path.toLocal8Bit();

    QVERIFY(WriteShellConfigString(path.constData(), "login_ip", "10.9.8.7"));

    const QByteArray after = ReadAll(m_path);
    QVERIFY2(after.contains("\"Login_IP\":\t\"10.9.8.7\""), after.constData());
    QVERIFY(!after.contains("\"login_ip\""));
    // The rewritten file must parse as JSON; cJSON_Delete frees the tree when the pointer goes out
    // of scope.
    std::unique_ptr<cJSON, void (*)(cJSON*)> document(cJSON_Parse(after.constData()), cJSON_Delete);
    QVERIFY(document != nullptr);
    QCOMPARE(QByteArray(cJSON_GetObjectItem(document.get(), "note")->valuestring), QByteArray("top"));
    QVERIFY(cJSON_IsNull(cJSON_GetObjectItem(document.get(), "tail")));
    cJSON* shellConfig = cJSON_GetObjectItem(document.get(), "shell_config");
    QCOMPARE(QByteArray(cJSON_GetObjectItem(shellConfig, "password")->valuestring), QByteArray("pw"));
    cJSON* extra = cJSON_GetObjectItem(shellConfig, "extra");
    QCOMPARE(cJSON_GetArraySize(extra), 3);
    QCOMPARE(cJSON_GetArrayItem(extra, 1)->valuedouble, 2.5);
    QVERIFY(cJSON_IsTrue(cJSON_GetObjectItem(cJSON_GetObjectItem(shellConfig, "nested"), "k")));
    // Kept numbers are written in the same forms as the written ones.
    QVERIFY2(after.contains("[1, 2.500000000000, \"x\"]"), after.constData());
}

// Whole doubles within 32 bits print as integers, and other doubles with twelve decimals: 121.5 as
// 121.500000000000, 120.0 as 120, and 5e9, past the int range, as 5000000000.000000000000. An int
// may also replace a text member.
void ShellConfigTest::writerNumberTexts_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("asInt");
    QTest::addColumn<int>("intValue");
    QTest::addColumn<double>("doubleValue");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("int port") << QByteArray("port") << true << 2101 << 0.0 << QByteArray("\"port\":\t2101");
    QTest::newRow("int over a text member") << QByteArray("login_ip") << true << 7 << 0.0
                                            << QByteArray("\"login_ip\":\t7");
    QTest::newRow("double with fraction: twelve decimals")
        << QByteArray("longitude") << false << 0 << 121.5 << QByteArray("\"longitude\":\t121.500000000000");
    QTest::newRow("negative double") << QByteArray("latitude") << false << 0 << -33.875
                                     << QByteArray("\"latitude\":\t-33.875000000000");
    QTest::newRow("whole double: as integer") << QByteArray("longitude") << false << 0 << 120.0
                                              << QByteArray("\"longitude\":\t120");
    QTest::newRow("whole double past 32 bits: decimals")
        << QByteArray("longitude") << false << 0 << 5e9 << QByteArray("\"longitude\":\t5000000000.000000000000");
}

void ShellConfigTest::writerNumberTexts()
{
    QFETCH(QByteArray, key);
    QFETCH(bool, asInt);
    QFETCH(int, intValue);
    QFETCH(double, doubleValue);
    WriteAll(m_path, ConfigText(kCompleteMembers));
    const QByteArray path = m_path.toLocal8Bit();
    const bool written = asInt ? WriteShellConfigInt(path.constData(), key.constData(), intValue)
                               : WriteShellConfigDouble(path.constData(), key.constData(), doubleValue);
    QVERIFY(written);
    const QByteArray after = ReadAll(m_path);
    QFETCH(QByteArray, expected);
    QVERIFY2(after.contains(expected), after.constData());
    // The other numbers of the file print in the same forms.
    if (key != "latitude") {
        QVERIFY2(after.contains("\"latitude\":\t31.250000000000"), after.constData());
    }
}

void ShellConfigTest::writerNumbersIgnoreDecimalCommaLocale()
{
    // Build a German locale into a private folder; glibc reads LOCPATH at setlocale.
    QTemporaryDir localeDir;
    // localedef builds the de_DE locale into the private folder, and any exit code above 1 skips
    // the test. LOCPATH then makes setlocale look in that folder.
    QProcess localedef;
    localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", localeDir.filePath("de_DE.UTF-8")});
    if (!localedef.waitForFinished(60000) || localedef.exitCode() > 1) {
        QSKIP("localedef cannot build de_DE here");
    }
    qputenv("LOCPATH", localeDir.path().toLocal8Bit());
    if (setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        qunsetenv("LOCPATH");
        QSKIP("de_DE.UTF-8 cannot be selected");
    }
    char probe[16];
    // The probe shows the locale is in force: printf then writes 1.5 as "1,5".
    snprintf(probe, sizeof probe, "%.1f", 1.5);
    const QByteArray probeText(probe);

    WriteAll(m_path, ConfigText(kCompleteMembers));
    const QByteArray path = m_path.toLocal8Bit();
    const bool written = WriteShellConfigDouble(path.constData(), "longitude", 121.5);
    ShellConfig config = {};
    // The file is read back under the same locale, showing that the reader accepts the dotted
    // numbers too.
    CaptureLog([&] { CaptureFd(STDOUT_FILENO, [&] { LoadShellConfigFile(path.constData(), &config); }); });

    // The C locale is restored before any check, because a failing check returns at once and would
    // leave the comma locale in place for later tests.
    setlocale(LC_ALL, "C");
    qunsetenv("LOCPATH");

    // Even with the comma locale active, the writer prints dots, both for the written longitude
    // and for the reprinted latitude.
    QCOMPARE(probeText, QByteArray("1,5"));
    QVERIFY(written);
    const QByteArray after = ReadAll(m_path);
    QVERIFY2(after.contains("\"longitude\":\t121.500000000000"), after.constData());
    QVERIFY2(after.contains("\"latitude\":\t31.250000000000"), after.constData());
    QCOMPARE(config.longitude, 121.5);
    QCOMPARE(config.latitude, 31.25);
}

void ShellConfigTest::writerKeepsFileMode()
{
    WriteAll(m_path, ConfigText(kCompleteMembers));
    const QByteArray path = m_path.toLocal8Bit();
    // The mode 0640, and when running as root the owner, must survive the rewrite.
    QCOMPARE(chmod(path.constData(), 0640), 0);
    // Run as root (CI), the owner is kept as well.
    const bool root = geteuid() == 0;
    if (root) {
        // Only root may change the owner, so this part runs only there.
        QCOMPARE(chown(path.constData(), 65534, 65534), 0);
    }
    QVERIFY(WriteShellConfigString(path.constData(), "language", "chinese"));
    struct stat info;
    QCOMPARE(stat(path.constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, static_cast<mode_t>(0640));
    if (root) {
        QCOMPARE(info.st_uid, static_cast<uid_t>(65534));
        QCOMPARE(info.st_gid, static_cast<gid_t>(65534));
    }
    QVERIFY(ReadAll(m_path).contains("\"language\":\t\"chinese\""));
    // The rewrite leaves no temporary file beside the configuration file.
    QCOMPARE(FilesIn(m_tempDir->path()), QStringList{kShellConfigFileName});
}

void ShellConfigTest::writerFollowsSymbolicLink()
{
    const QString real = m_tempDir->filePath("real.json");
    WriteAll(real, ConfigText(kCompleteMembers));
    QFile::remove(m_path);
    QVERIFY(QFile::link(real, m_path));
    // The write must go to the link's target and leave the link itself a symbolic link.
    QVERIFY(WriteShellConfigInt(m_path.toLocal8Bit().constData(), "pppra_port", 9100));
    QVERIFY(QFileInfo(m_path).isSymLink());
    QVERIFY(ReadAll(real).contains("\"pppra_port\":\t9100"));
    QFile::remove(m_path);
}

void ShellConfigTest::failedWriteLeavesFileIntact()
{
    const QByteArray text = ConfigText(kCompleteMembers);
    WriteAll(m_path, text);
    const QByteArray path = m_path.toLocal8Bit();

    // A file-size limit smaller than the new text makes the write fail even for root.
    struct rlimit saved;
    // With a 64-byte file size limit, any write past 64 bytes fails, even for root. SIGXFSZ is
    // ignored so that exceeding the limit makes the write fail instead of ending the process.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit tight = saved;
    tight.rlim_cur = 64;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    bool written = true;
    const QByteArray logged =
        CaptureLog([&] { written = WriteShellConfigString(path.constData(), "language", "chinese"); });
    // The limit and the signal handler are restored before any check, so a failed check cannot
    // leave them in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    QVERIFY(!written);
    // The same size limit cuts the log line short: only its start is there.
    QVERIFY2(logged.contains("[err] Write"), logged.constData());
    // The old file is untouched and no temporary file remains.
    QCOMPARE(ReadAll(m_path), text);
    QCOMPARE(FilesIn(m_tempDir->path()), QStringList{kShellConfigFileName});
}

void ShellConfigTest::readOnlyFolderFallsBackToRewriteInPlace_data()
{
    // A siblingErrno of 0 keeps the system's temporary file, and any other value refuses it with
    // that errno. Permission denied falls back to writing in place, while no space left on device
    // does not. sameFile is true where the file keeps its inode.
    QTest::addColumn<int>("siblingErrno");  // 0: the temporary file can be made
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("sameFile");
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("writable folder: temporary file and rename")
        << 0 << true << false << true << false << QByteArray("[info] WriteShellConfig:rewritten through a temporary file");
    QTest::newRow("read-only folder, writable file: rewritten in place")
        << EACCES << true << false << true << true
        << QByteArray("[warn] WriteShellConfig:no temporary file beside the configuration file (Permission denied); "
                      "rewritten in place");
    QTest::newRow("read-only folder and file: nothing written")
        << EACCES << false << false << false << true << QByteArray("the file is not writable (Read-only file system)");
    QTest::newRow("full disk: no temporary file, nothing written")
        << ENOSPC << true << false << false << true
        << QByteArray("[err] WriteShellConfig:cannot make a temporary file beside the configuration file (No space "
                      "left on device); not rewritten");
    QTest::newRow("read-only folder, failing write in place: the old text stays")
        << EACCES << true << true << false << true
        << QByteArray("[err] WriteShellConfig:rewriting the configuration file in place failed (Input/output error); "
                      "its old text is written back");
}

void ShellConfigTest::readOnlyFolderFallsBackToRewriteInPlace()
{
    QFETCH(int, siblingErrno);
    QFETCH(bool, fileWritable);
    QFETCH(bool, writeFails);
    const QByteArray text = ConfigText(kCompleteMembers);
    WriteAll(m_path, text);
    const QByteArray path = m_path.toLocal8Bit();
    QCOMPARE(chmod(path.constData(), 0640), 0);
    const ino_t inodeBefore = InodeOf(m_path);

    const ShellConfigFileOps& system = SystemFileRewriteOps();
    g_SiblingErrno = siblingErrno;
    const ShellConfigFileOps ops = {siblingErrno == 0 ? system.makeTemporary : RefuseTemporary,
                                    fileWritable ? system.openForRewrite : RefuseOpen,
                                    writeFails ? FailWrite : system.writeAt,
                                    system.reserve,
                                    system.freeSpace,
                                    system.cut};
    SetShellConfigFileOpsForTest(&ops);
    bool written = false;
    const QByteArray log = CaptureLog([&] { written = WriteShellConfigString(path.constData(), "language", "chinese"); });
    SetShellConfigFileOpsForTest(nullptr);

    QTEST(written, "written");
    QFETCH(QByteArray, logged);
    QVERIFY2(log.contains(logged), log.constData());
    // An unchanged inode means the file was rewritten in place or not at all; renaming a temporary
    // file over it gives a new inode.
    QTEST(InodeOf(m_path) == inodeBefore, "sameFile");
    const QByteArray after = ReadAll(m_path);
    if (written) {
        QVERIFY2(after.contains("\"language\":\t\"chinese\""), after.constData());
        QVERIFY2(after.contains("\"login_ip\":\t\"192.168.1.20\""), after.constData());
    } else {
        QCOMPARE(after, text);
    }
    struct stat info;
    QCOMPARE(stat(path.constData(), &info), 0);
    // In every row the mode 0640 is kept and no temporary file is left.
    QCOMPARE(info.st_mode & 07777, static_cast<mode_t>(0640));
    QCOMPARE(FilesIn(m_tempDir->path()), QStringList{kShellConfigFileName});
}

// In place (the folder takes no new file), a write or a cut that fails puts
// the whole old text back, whatever the cut did, and is undone only where the
// file reads back as it; no cut is asked for where nothing is cut off.
void ShellConfigTest::inPlaceUndoPutsBackTheWholeOldText_data()
{
    // Every row refuses temporary files with EACCES, so the writer always rewrites in place.
    // cutFault goes into OrvaneTest::g_CutFault for OrvaneTest::FullDiskCut, and
    // OrvaneTest::g_Cuts must end equal to cuts.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("trailing");  // after the text as the writer prints it
    QTest::addColumn<QByteArray>("cutFault");
    QTest::addColumn<bool>("undoFails");       // every write after the first fails (EIO)
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("oldTextAfter");    // else the new value is in the file
    QTest::addColumn<int>("cuts");
    QTest::addColumn<QByteArray>("logged");
    const QByteArray undone = "[err] WriteShellConfig:rewriting the configuration file in place failed (No space left "
                              "on device); its old text is written back";
    // The 12-byte address becomes 8 bytes, so the text shrinks and a cut is asked for once.
    QTest::newRow("shorter text, the cut cuts and fails: the whole old text back")
        << QByteArray("login_ip") << QByteArray("10.0.0.1") << QByteArray() << QByteArray("shortens then fails")
        << false << false << true << 1 << undone;
    // Writing English again prints the old text without its two trailing newlines, so the new text
    // begins the old one and only a cut can drop them.
    QTest::newRow("text that begins the old one, the cut cuts and fails: the whole old text back")
        << QByteArray("language") << QByteArray("English") << QByteArray("\n\n") << QByteArray("shortens then fails")
        << false << false << true << 1 << undone;
    // English and chinese are both 7 bytes, so nothing is cut off and no cut is asked for, even
    // though every cut would be refused.
    QTest::newRow("same length, every cut refused: written, no cut asked")
        << QByteArray("language") << QByteArray("chinese") << QByteArray() << QByteArray("refused") << false << true
        << false << 0 << QByteArray("[warn] WriteShellConfig:no temporary file beside the configuration file");
    // With WriteOnce the new text goes in but the undo cannot write, so the new value stays in the
    // file and the log warns that the file may not hold a valid text.
    QTest::newRow("the cut cuts and fails, the undo cannot write: not undone")
        << QByteArray("login_ip") << QByteArray("10.0.0.1") << QByteArray() << QByteArray("shortens then fails")
        << true << false << false << 1
        << QByteArray("[err] WriteShellConfig:rewriting the configuration file in place failed (No space left on "
                      "device) and its old text could not be written back (Input/output error); the file may not "
                      "hold a valid text, and its new text is kept nowhere");
}

void ShellConfigTest::inPlaceUndoPutsBackTheWholeOldText()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, trailing);
    QFETCH(QByteArray, cutFault);
    QFETCH(bool, undoFails);
    const QByteArray path = m_path.toLocal8Bit();
    // The file as the writer prints it, then what the row adds.
    WriteAll(m_path, ConfigText(kCompleteMembers));
    // A first write through the system operations leaves the file in the writer's printed form, so
    // the row's rewrite differs from it only where the row says.
    QVERIFY(WriteShellConfigString(path.constData(), "language", "English"));
    {
        QFile file(m_path);
        QVERIFY(file.open(QFile::Append));
        QCOMPARE(file.write(trailing), qint64(trailing.size()));
    }
    const QByteArray before = ReadAll(m_path);

    const ShellConfigFileOps& system = SystemFileRewriteOps();
    g_SiblingErrno = EACCES;
    // The fault text, the cut counter and the write counter are globals that persist between rows,
    // so they are reset here for each row.
    OrvaneTest::g_CutFault = cutFault.toStdString();
    OrvaneTest::g_Cuts = 0;
    g_InPlaceWrites = 0;
    const ShellConfigFileOps ops = {RefuseTemporary,   system.openForRewrite,
                                    undoFails ? WriteOnce : system.writeAt,
                                    system.reserve,    system.freeSpace,
                                    OrvaneTest::FullDiskCut};
    SetShellConfigFileOpsForTest(&ops);
    bool written = false;
    const QByteArray log =
        CaptureLog([&] { written = WriteShellConfigString(path.constData(), key.constData(), value.constData()); });
    SetShellConfigFileOpsForTest(nullptr);

    QTEST(written, "written");
    QTEST(OrvaneTest::g_Cuts, "cuts");
    QFETCH(QByteArray, logged);
    QVERIFY2(log.contains(logged), log.constData());
    const QByteArray after = ReadAll(m_path);
    QFETCH(bool, oldTextAfter);
    // Where the undo worked, the file must equal the text from before the write byte for byte,
    // including any trailing text.
    if (oldTextAfter) {
        QCOMPARE(after, before);
    } else {
        QVERIFY2(after.contains("\"" + key + "\":\t\"" + value + "\""), after.constData());
    }
    QCOMPARE(FilesIn(m_tempDir->path()), QStringList{kShellConfigFileName});
}

// The writer keeps at most 255 bytes of a text and cuts before a split character, so 1 plus 84
// times 3 gives the 253 bytes stored.
void ShellConfigTest::writerCutsLongTextAtCharacterBoundary()
{
    WriteAll(m_path, ConfigText(kCompleteMembers));
    // "a" and 86 three-byte characters: 259 bytes; byte 255 falls inside the 85th.
    QByteArray text("a");
    for (int i = 0; i < 86; ++i) {
        text += QString::fromUtf8("中").toUtf8();
    }
    QVERIFY(WriteShellConfigString(m_path.toLocal8Bit().constData(), "pppra_ip", text.constData()));
    std::unique_ptr<cJSON, void (*)(cJSON*)> document(cJSON_Parse(ReadAll(m_path).constData()), cJSON_Delete);
    QVERIFY(document != nullptr);
    const QByteArray stored = cJSON_GetObjectItem(cJSON_GetObjectItem(document.get(), "shell_config"), "pppra_ip")
                                  ->valuestring;
    QCOMPARE(stored, text.left(253));
    // A null value and a NaN are both refused, and the NaN refusal is logged as not a finite
    // number.
    QVERIFY(!WriteShellConfigString(m_path.toLocal8Bit().constData(), "pppra_ip", nullptr));
    bool nanWritten = true;
    const QByteArray logged =
        CaptureLog([&] { nanWritten = WriteShellConfigDouble(m_path.toLocal8Bit().constData(), "longitude", std::nan("")); });
    QVERIFY(!nanWritten);
    QVERIFY(logged.contains("not a finite number"));
}

// The path is the executable's folder joined with KYVShellConfig.json.
void ShellConfigTest::configPathIsBesideExecutable()
{
    QCOMPARE(QString::fromStdString(GetShellConfigPath()),
             QCoreApplication::applicationDirPath() + "/KYVShellConfig.json");
}

// Only a core application object is made, since these tests need no widgets.
QTEST_GUILESS_MAIN(ShellConfigTest)
#include "ShellConfigTest.moc"
