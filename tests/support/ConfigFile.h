#pragma once
// The configuration file of the window tests: each test program runs from a
// folder of its own, and the window reads "KYVShellConfig.json" beside it.

#include <QCoreApplication>
#include <QString>

#include <sys/stat.h>

namespace OrvaneTest {

inline QString ConfigPath()
{
    return QCoreApplication::applicationDirPath() + "/KYVShellConfig.json";
}

// The file's inode, 0 when it is absent. The writer renames a new file over
// the old one, so a new inode means a write.
inline ino_t InodeOf(const QString& path)
{
    struct stat info {};
    return stat(path.toLocal8Bit().constData(), &info) == 0 ? info.st_ino : 0;
}

inline ino_t ConfigInode()
{
    return InodeOf(ConfigPath());
}

}  // namespace OrvaneTest
