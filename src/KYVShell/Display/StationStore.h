#pragma once

#include <QString>

// The local station database "station.db" (table station_tb, column name). Each call
// opens the file, runs one statement and closes it again; nothing stays open between
// calls. Results go to the debug output only.
class StationStore
{
public:
    explicit StationStore(QString path = QStringLiteral("station.db"));

    // Reads every row of station_tb and drops them. True when the select ran.
    bool SelectAll() const;
    // Deletes the rows of that name; the name is bound as UTF-8, never part of the SQL.
    bool RemoveByName(const QString& name) const;

private:
    QString m_Path;
};
