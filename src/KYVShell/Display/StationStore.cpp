#include "StationStore.h"

#include <memory>
#include <string>

#include <sys/stat.h>

#include <QDebug>

#include <sqlite3.h>

#include "RegularFile.h"

namespace {

struct CloseDatabase
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Why the database or its journal beside it is no file SQLite may open; empty
// where each is a regular file or missing. SQLite opens and reads both by
// their paths itself, and a pipe at either would hold the first statement for
// good. Only a look, before the open: SQLite makes and removes the journal at
// every write, so a pipe put there while the client runs still hangs it.
std::string IrregularFile(const std::string& path)
{
    for (const std::string& file : {path, path + "-journal"}) {
        struct stat info;
        if (stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            return OpenRegularFileReason(file, kNotRegularFile);
    }
    return std::string();
}

// Opens the file read-write, creating it when missing. A failed open still hands back
// a handle (for its error message), which the owner closes; a refused one none,
// with the reason in *refused.
bool Open(const QString& path, Database& db, std::string* refused = nullptr)
{
    const std::string irregular = IrregularFile(path.toStdString());
    if (!irregular.empty()) {
        qDebug() << "cannot open database";
        if (refused)
            *refused = irregular;
        return false;
    }
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open(path.toUtf8().constData(), &handle);
    db.reset(handle);
    if (rc != SQLITE_OK) {
        qDebug() << "cannot open database";
        return false;
    }
    qDebug() << "Opened database successfully";
    return true;
}

} // namespace

StationStore::StationStore(QString path)
    : m_Path(std::move(path))
{
}

bool StationStore::SelectAll() const
{
    Database db;
    std::string refused;
    Open(m_Path, db, &refused);  // a failed open is reported by the statement's error as well
    if (!refused.empty()) {
        qDebug() << "SQL Error " << refused.c_str();
        return false;
    }
    char* error = nullptr;
    if (sqlite3_exec(db.get(), "select * from station_tb;", nullptr, nullptr, &error) != SQLITE_OK) {
        qDebug() << "SQL Error " << (error ? error : sqlite3_errmsg(db.get()));
        sqlite3_free(error);
        return false;
    }
    qDebug() << "Operation done successfully";
    return true;
}

bool StationStore::RemoveByName(const QString& name) const
{
    Database db;
    if (!Open(m_Path, db))
        return false;
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(db.get(), "delete from station_tb where name = ?1", -1, &raw, nullptr);
    Statement statement(raw);
    const QByteArray utf8 = name.toUtf8();
    if (prepared != SQLITE_OK
        || sqlite3_bind_text(statement.get(), 1, utf8.constData(), utf8.size(), SQLITE_TRANSIENT) != SQLITE_OK
        || sqlite3_step(statement.get()) != SQLITE_DONE) {
        qDebug() << "SQL Error " << sqlite3_errmsg(db.get());
        return false;
    }
    qDebug() << "delete successfully";
    return true;
}
