/*
 * Opens a path through OpenRegularFile and hands the descriptor to a QFile, turning a failure of
 * either step into a text reason.
 */
#include "RegularQFile.h"

#include <unistd.h>

#include "RegularFile.h"

bool OpenRegular(QFile& file, const QString& path, int flags, QIODevice::OpenMode mode, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    int openError = 0;
    const int fd = OpenRegularFile(name.constData(), flags, 0666, &openError);
    if (fd < 0) {
        *error = QFile::decodeName(OpenRegularFileReason(name.toStdString(), openError).c_str());
        return false;
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        *error = file.errorString();
        // A QFile that failed to open does not own the descriptor, so it is closed here.
        close(fd);
        return false;
    }
    return true;
}
