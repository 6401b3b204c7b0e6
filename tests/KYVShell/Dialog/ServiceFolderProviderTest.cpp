// The service's folder as its systemd unit names it.
#include <QtTest>

#include <sys/stat.h>

#include "ServiceFolderProvider.h"
#include "support/InChild.h"

namespace {

// Writes the whole unit text. QVERIFY and QCOMPARE return only from this helper, so a failed open
// or short write marks the test failed, but the caller still places the other unit.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

} // namespace

class ServiceFolderProviderTest : public QObject
{
    Q_OBJECT
private slots:
    void serviceFolderFromUnit_data();
    void serviceFolderFromUnit();
};

// Unit trees: "etc" is searched before "lib"; R stands for the test's folder,
// in which "svc", "svc2" and "svc with blank" exist. "->null" links the unit to
// /dev/null; "->folder" puts a folder in its place, "->pipe" a pipe and
// "->zero" a link to /dev/zero, which would keep the read waiting or never end
// it: each look runs in a child, bounded.
void ServiceFolderProviderTest::serviceFolderFromUnit_data()
{
    QTest::addColumn<QByteArray>("etcUnit");  // empty: none
    QTest::addColumn<QByteArray>("libUnit");
    QTest::addColumn<QString>("folder");  // empty: none found
    QTest::addColumn<QString>("reason");

    // The folder expected is the program's own folder with a trailing slash. R/svc/Morvath gives
    // R/svc/, and the arguments after the program play no part.
    QTest::newRow("plain ExecStart") << QByteArray() << QByteArray("[Unit]\nDescription=x\n[Service]\nExecStart=R/svc/Morvath -c a.json\n")
                                     << "R/svc/" << "";
    // A '-' or '@' before the program is not part of its path, so both rows expect the same folder
    // as the plain ExecStart.
    QTest::newRow("'-' prefix") << QByteArray() << QByteArray("[Service]\nExecStart=-R/svc/Morvath\n") << "R/svc/" << "";
    QTest::newRow("'@' prefix") << QByteArray() << QByteArray("[Service]\nExecStart=@R/svc/Morvath morvathd\n")
                                << "R/svc/" << "";
    // The quotes hold the program path together, so its blank stays in the folder and " --x" is
    // left as an argument.
    QTest::newRow("quoted path with a blank")
        << QByteArray() << QByteArray("[Service]\nExecStart=\"R/svc with blank/Morvath\" --x\n") << "R/svc with blank/" << "";
    // The reason is matched with contains, so a row need give only the part of the message that
    // tells the cases apart.
    QTest::newRow("relative program") << QByteArray() << QByteArray("[Service]\nExecStart=Morvath\n") << ""
                                      << "is not an absolute path";
    QTest::newRow("missing unit") << QByteArray() << QByteArray() << "" << "no unit Morvath.service";
    // Both trees hold a unit here, and the expected R/svc2/ shows that the first tree given to the
    // provider is taken.
    QTest::newRow("the /etc copy over the /lib one")
        << QByteArray("[Service]\nExecStart=R/svc2/Morvath\n") << QByteArray("[Service]\nExecStart=R/svc/Morvath\n")
        << "R/svc2/" << "";
    QTest::newRow("missing folder") << QByteArray() << QByteArray("[Service]\nExecStart=R/gone/Morvath\n") << ""
                                    << "does not exist";
    QTest::newRow("unit linked to /dev/null") << QByteArray("->null") << QByteArray("[Service]\nExecStart=R/svc/Morvath\n")
                                              << "" << "is masked";
    // The empty ExecStart= line is passed over, and of the two non-empty lines only the first one
    // counts.
    QTest::newRow("two ExecStart= lines: the first non-empty one")
        << QByteArray() << QByteArray("[Service]\nExecStart=\nExecStart=R/svc/Morvath\nExecStart=R/svc2/Morvath\n")
        << "R/svc/" << "";
    QTest::newRow("unit that cannot be read") << QByteArray("->folder") << QByteArray() << "" << "cannot read unit";
    // Even a refusal that should come at once runs in the bounded child, so a read that blocked on
    // the pipe would fail the row and not hang the run.
    QTest::newRow("a pipe at the unit: refused at once")
        << QByteArray("->pipe") << QByteArray("[Service]\nExecStart=R/svc/Morvath\n") << ""
        << "cannot read unit R/etc/Morvath.service: R/etc/Morvath.service is not a regular file";
    QTest::newRow("a unit linked to /dev/zero: refused at once")
        << QByteArray("->zero") << QByteArray("[Service]\nExecStart=R/svc/Morvath\n") << ""
        << "cannot read unit R/etc/Morvath.service: R/etc/Morvath.service is not a regular file";
    QTest::newRow("no ExecStart=") << QByteArray() << QByteArray("[Service]\nType=simple\n") << ""
                                   << "no ExecStart=";
}

void ServiceFolderProviderTest::serviceFolderFromUnit()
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
    // The unit is taken by value because QByteArray::replace changes it in place. A QVERIFY or
    // QCOMPARE that fails here returns only from the lambda.
    const auto place = [&](const char* dir, QByteArray unit) {
        const QString path = r + "/" + dir + "/Morvath.service";
        if (unit == "->null")
            QVERIFY(QFile::link("/dev/null", path));
        else if (unit == "->pipe")
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (unit == "->zero")
            QVERIFY(QFile::link("/dev/zero", path));
        else if (unit == "->folder")
            QVERIFY(QDir(r).mkpath(QString(dir) + "/Morvath.service"));
        else if (!unit.isEmpty())
            WriteFile(path, unit.replace("R/", r.toUtf8() + "/"));
    };
    place("etc", etcUnit);
    place("lib", libUnit);

    // The provider is given etc before lib, in the same order the "etc over lib" row relies on.
    SystemdServiceFolderProvider provider({r + "/etc", r + "/lib"});
    QByteArray answer;
    QString why;
    // The child's memory is not shared with the test, so the answer comes back as bytes. The three
    // fields are streamed in a fixed order and read back in that same order below.
    const bool answered = OrvaneTest::InChild(
        [&] {
            const ServiceFolder seen = provider.Find();
            QByteArray bytes;
            QDataStream(&bytes, QIODevice::WriteOnly) << seen.found << seen.folder << seen.reason;
            return bytes;
        },
        &answer, &why);
    QVERIFY2(answered, qPrintable(why));
    ServiceFolder found;
    QDataStream(answer) >> found.found >> found.folder >> found.reason;
    QCOMPARE(found.found, !folder.isEmpty());
    // replace changes folder in place. An empty expected folder stands for a null QString.
    QCOMPARE(found.folder, folder.isEmpty() ? QString() : folder.replace("R/", r + "/"));
    // An empty reason is contained in any text, so rows that expect a folder check only found and
    // folder.
    QVERIFY2(found.reason.contains(reason.replace("R/", r + "/")), qPrintable(found.reason));
}

// QTEST_GUILESS_MAIN creates no GUI application, because only files and a child process are
// involved here.
QTEST_GUILESS_MAIN(ServiceFolderProviderTest)
#include "ServiceFolderProviderTest.moc"
