#pragma once

// Opening a file by its path where something else may stand at that path.
//
// A named pipe, a link to a pipe or to a device, or a folder put where a
// program keeps its file can stop it: the open of a pipe waits for the other
// end, a read of /dev/zero never ends, and writes to a pipe nobody reads
// block once its buffer is full. OpenRegularFile opens only a regular file:
// it looks at the path first and opens nothing else, opens without waiting,
// and checks that what it opened is a regular file. That need not be the one
// it looked at: a program that rewrites its file renames a new one over it.
//
// Async-signal-safe: it calls only stat, open, fstat, fcntl and close, and
// allocates nothing, so the crash handler uses it as well.

#include <string>

#include <sys/types.h>

// The error OpenRegularFile reports for a path that holds something other
// than a regular file. Not an errno value.
constexpr int kNotRegularFile = -1;

// Opens path with open(2)'s flags and mode, never waiting in the open.
// Returns the descriptor, with O_NONBLOCK cleared and every other flag as
// given (O_APPEND included); O_NOCTTY and O_CLOEXEC are always added, so no
// started program inherits it. On failure returns -1 and sets *error to
// errno, or to kNotRegularFile where the path holds a pipe, a socket, a
// device or a folder (a link is followed), at the look or by the time of the
// open; a regular file renamed over the path in between is opened as any
// other. A missing path is opened as open(2) does:
// made where flags hold O_CREAT, ENOENT where they do not.
int OpenRegularFile(const char* path, int flags, mode_t mode, int* error);

// Why OpenRegularFile failed with error, for a message:
// "<path> is not a regular file", or the system's text for errno.
std::string OpenRegularFileReason(const std::string& path, int error);

// The same, naming the path in either case, for a line that stands alone:
// "<path> is not a regular file", or "<path>: <the system's text>".
std::string OpenRegularFileFailure(const std::string& path, int error);
