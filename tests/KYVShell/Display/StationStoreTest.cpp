// "station.db" on a real file in a temporary working folder.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include "StationStore.h"
#include "support/BoundedChild.h"

namespace {

// Holds each qDebug message while RecordDebug is installed; init clears it, so each test sees only
// its own messages.
QStringList g_Debug;

// Only debug-level messages are kept; warnings and other types are dropped.
void RecordDebug(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg)
        g_Debug.append(message);
}

// Counts the entries in /proc/self/fd, one per open descriptor, so comparing the count before and
// after a call shows whether the store left a database handle open.
int OpenFileCount()
{
    return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
}

// Runs raw SQL through its own connection, apart from StationStore. sqlite3_close is called even
// when the open fails, because sqlite3_open can still hand back a handle.
bool Exec(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
              && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

bool Insert(const QString& path, const QString& name)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = name.toUtf8();
    // The name is bound as a parameter, so quotes and empty names are stored as they are;
    // SQLITE_TRANSIENT makes SQLite copy the bytes before utf8 goes away.
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
              && sqlite3_prepare_v2(db, "insert into station_tb(name) values(?1)", -1, &statement, nullptr) == SQLITE_OK
              && sqlite3_bind_text(statement, 1, utf8.constData(), utf8.size(), SQLITE_TRANSIENT) == SQLITE_OK
              && sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ok;
}

// Reads the names back in rowid order, which is insertion order, so lists compare element by
// element. A failed open or prepare gives an empty list.
QStringList Names(const QString& path)
{
    QStringList names;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_prepare_v2(db, "select name from station_tb order by rowid", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            names.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return names;
}

// 300 'n' characters, which is 300 bytes in UTF-8.
const QString kLongName = QString(300, QChar('n'));

} // namespace

class StationStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void removeDeletesExactlyItsRow_data();
    void removeDeletesExactlyItsRow();
    void missingTableIsReported();
    void unopenableFileIsReported();
    void selectReadsTheTable();
    void irregularFileRefusedAtOnce_data();
    void irregularFileRefusedAtOnce();

private:
    QTemporaryDir m_Dir;
    QString m_OldCurrent;
    QtMessageHandler m_OldHandler = nullptr;
};

void StationStoreTest::init()
{
    QVERIFY(m_Dir.isValid());
    m_OldCurrent = QDir::currentPath();
    // The store opens the bare name, so relative to the working folder.
    QVERIFY(QDir::setCurrent(m_Dir.path()));
    // Each test starts without a database file; the journal and other names are left for the tests
    // that make them to clear.
    QFile::remove("station.db");
    g_Debug.clear();
    // The previous handler is kept so that cleanup can put it back.
    m_OldHandler = qInstallMessageHandler(RecordDebug);
}

void StationStoreTest::cleanup()
{
    qInstallMessageHandler(m_OldHandler);
    QDir::setCurrent(m_OldCurrent);
}

void StationStoreTest::removeDeletesExactlyItsRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a name with a quote") << QString("JD'01");
    QTest::newRow("a 300-byte name") << kLongName;
    QTest::newRow("a Chinese name") << QString::fromUtf8("北京");
    QTest::newRow("an empty name") << QString();
}

void StationStoreTest::removeDeletesExactlyItsRow()
{
    QFETCH(QString, name);
    QVERIFY(Exec("station.db", "create table station_tb(name text)"));
    const QStringList all = {QString("JD'01"), kLongName, QString::fromUtf8("北京"), QString(), QString("??"),
                             QString("JD")};
    for (const QString& row : all)
        QVERIFY(Insert("station.db", row));
    // The count is taken after the helpers have closed their handles, so any difference comes from
    // the store.
    const int files = OpenFileCount();

    QVERIFY(StationStore().RemoveByName(name));
    QStringList expected = all;
    // removeAll drops only the entries equal to name and leaves the rest in insertion order.
    expected.removeAll(name);
    QCOMPARE(Names("station.db"), expected);
    QCOMPARE(g_Debug, QStringList({"Opened database successfully", "delete successfully"}));
    QCOMPARE(OpenFileCount(), files);
}

void StationStoreTest::missingTableIsReported()
{
    const int files = OpenFileCount();
    QVERIFY(!StationStore().RemoveByName("JD01"));
    QVERIFY(!StationStore().SelectAll());
    // Each call gets past the open and then fails on the missing table, giving four messages: an
    // open and an error for each call.
    QCOMPARE(g_Debug.size(), 4);
    QCOMPARE(g_Debug[0], QString("Opened database successfully"));
    QVERIFY2(g_Debug[1].startsWith("SQL Error ") && g_Debug[1].contains("no such table: station_tb"),
             qPrintable(g_Debug[1]));
    QVERIFY2(g_Debug[3].startsWith("SQL Error ") && g_Debug[3].contains("no such table: station_tb"),
             qPrintable(g_Debug[3]));
    QCOMPARE(OpenFileCount(), files);
}

void StationStoreTest::unopenableFileIsReported()
{
    const int files = OpenFileCount();
    // The path lies in a folder that does not exist, so every open fails.
    const StationStore store(m_Dir.filePath("no-such-folder/station.db"));
    QVERIFY(!store.RemoveByName("JD01"));
    QCOMPARE(g_Debug, QStringList({"cannot open database"}));
    // The select still runs its statement on the failed handle and reports its error.
    QVERIFY(!store.SelectAll());
    QCOMPARE(g_Debug.size(), 3);
    QCOMPARE(g_Debug[1], QString("cannot open database"));
    QVERIFY(g_Debug[2].startsWith("SQL Error "));
    QCOMPARE(OpenFileCount(), files);
}

void StationStoreTest::selectReadsTheTable()
{
    QVERIFY(Exec("station.db", "create table station_tb(name text)"));
    QVERIFY(Insert("station.db", "JD01"));
    QVERIFY(StationStore().SelectAll());
    QCOMPARE(g_Debug, QStringList({"Opened database successfully", "Operation done successfully"}));
    QCOMPARE(Names("station.db"), QStringList({"JD01"}));
}

void StationStoreTest::irregularFileRefusedAtOnce_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("stands");  // what the link at leads to, or stands there itself
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("heard");
    // In each refused row both calls fail. select reports its failed open followed by an SQL error
    // naming the irregular file, and remove reports only the failed open.
    const QString refused = "select 0 remove 0: cannot open database | SQL Error  %1 is not a regular file | "
                            "cannot open database";
    QTest::newRow("a pipe at the journal")
        << QString("station.db-journal") << QString("pipe") << false << refused.arg("station.db-journal");
    QTest::newRow("a link to a pipe at the journal")
        << QString("station.db-journal") << QString("pipe") << true << refused.arg("station.db-journal");
    QTest::newRow("a pipe at the database") << QString("station.db") << QString("pipe") << false
                                            << refused.arg("station.db");
    QTest::newRow("a link to a database at the database: opened and read")
        << QString("station.db") << QString("database") << true
        << QString("select 1 remove 1: Opened database successfully | Operation done successfully | "
                   "Opened database successfully | delete successfully");
}

// SQLite opens and reads the database and its journal itself: a pipe at
// either is refused before the open, as a file that cannot be opened, instead
// of holding the first statement for good; a link is followed to what it
// names. In a child ended after 30 s.
void StationStoreTest::irregularFileRefusedAtOnce()
{
    QFETCH(QString, at);
    QFETCH(QString, stands);
    QFETCH(bool, link);
    QFETCH(QString, heard);
    // Leftovers from earlier rows are removed first, because the rows share one working folder and
    // init only removes station.db.
    QFile::remove("station.db-journal");
    QFile::remove("pipe");
    QFile::remove("database");
    // For a link to a database, the real table goes in a file named database, which the link at
    // station.db then points to.
    const QString database = stands == "database" ? QString("database") : QString("station.db");
    // The table and its row are written unless a pipe is to stand at station.db itself.
    if (at != "station.db" || stands == "database")
        QVERIFY(Exec(database, "create table station_tb(name text)") && Insert(database, "JD01"));
    if (stands == "pipe")
        QCOMPARE(mkfifo(link ? "pipe" : at.toUtf8().constData(), 0600), 0);
    if (link)
        QCOMPARE(symlink(stands.toUtf8().constData(), at.toUtf8().constData()), 0);
    const std::string told = OrvaneTest::InABoundedChild([] {
        const bool selected = StationStore().SelectAll();
        const bool removed = StationStore().RemoveByName("JD01");
        return QString("select %1 remove %2: %3")
            .arg(selected)
            .arg(removed)
            .arg(g_Debug.join(" | "))
            .toStdString();
    });
    QCOMPARE(QString::fromStdString(told), heard);
    struct stat info {};
    // The pipe or link must still be in place afterwards and must not have been replaced by a
    // regular file.
    QVERIFY(lstat(at.toUtf8().constData(), &info) == 0 && (link ? S_ISLNK(info.st_mode) : S_ISFIFO(info.st_mode)));
    QFile::remove(at);
    QFile::remove("pipe");
    // A row removed through the link is gone from the file it points to; when the pipe sits at the
    // journal, station.db must still hold its row.
    if (stands == "database")
        QCOMPARE(Names(database), QStringList());  // the row went from the database the link names
    else if (at != "station.db")
        QCOMPARE(Names("station.db"), QStringList({"JD01"}));
}

QTEST_GUILESS_MAIN(StationStoreTest)
#include "StationStoreTest.moc"
