#pragma once

// OpenRegularFile for a QFile: the client's own files by their path, where a
// pipe or a device put in their place must not stop the window.

#include <QFile>
#include <QString>

// Opens file on path with open(2)'s flags (made 0666 less the umask where
// they hold O_CREAT) as OpenRegularFile does, for mode. False, with the
// reason in *error ("<path> is not a regular file" or the system's), where it
// cannot. The QFile then has no name: callers keep the path.
bool OpenRegular(QFile& file, const QString& path, int flags, QIODevice::OpenMode mode, QString* error);
