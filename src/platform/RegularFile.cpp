#include "RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(const char* path, int flags, mode_t mode, int* error)
{
    struct stat before;
    if (stat(path, &before) == 0 && !S_ISREG(before.st_mode)) {
        *error = kNotRegularFile;
        return -1;
    }
    // A missing path (or one stat may not look at) goes on to the open, which
    // makes the file or gives the system's reason.
    int fd;
    do {
        fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // ENXIO: a pipe with no reader opened for writing, or a device
        // without its driver, put there after the look.
        *error = errno == ENXIO ? kNotRegularFile : errno;
        return -1;
    }
    // Something else may have been put at the path after the look. Another
    // regular file is as good (a writer replaces its file whole by a rename);
    // anything else is refused, though the open did not wait for it.
    struct stat opened;
    if (fstat(fd, &opened) != 0) {
        *error = errno;
        close(fd);
        return -1;
    }
    if (!S_ISREG(opened.st_mode)) {
        *error = kNotRegularFile;
        close(fd);
        return -1;
    }
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        *error = errno;
        close(fd);
        return -1;
    }
    return fd;
}

std::string OpenRegularFileReason(const std::string& path, int error)
{
    if (error == kNotRegularFile)
        return path + " is not a regular file";
    return std::strerror(error);
}

std::string OpenRegularFileFailure(const std::string& path, int error)
{
    if (error == kNotRegularFile)
        return OpenRegularFileReason(path, error);
    return path + ": " + OpenRegularFileReason(path, error);
}
