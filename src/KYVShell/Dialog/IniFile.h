#pragma once

// An INI settings file read and written in QSettings' format without leaving
// anything in QSettings' per-process cache of the file. That cache keeps what
// it read of a path and trusts it while the file's size and time (to the
// millisecond) stay the same, and it keeps a change whose sync failed, which
// the next QSettings on that path writes. So QSettings here only ever reads or
// formats a copy at a path this process uses once, and the file is replaced
// by a new file beside it.

#include <QString>
#include <QVariant>

#include <utility>

class IniFile
{
public:
    explicit IniFile(QString path) : m_Path(std::move(path)) {}

    // The key's value in the general section; missing for a missing key or a
    // file that cannot be read.
    QVariant Value(const QString& key, const QVariant& missing = QVariant()) const;

    // Sets the key in the general section (UTF-8) and replaces the file (a
    // link is followed) by a new, synced file with the whole text, taking the
    // lock QSettings takes. False, the file as it was and nothing of the
    // change kept anywhere, with the reason in *error, where it fails.
    bool SetValue(const QString& key, const QVariant& value, QString* error = nullptr) const;

private:
    QString m_Path;
};
