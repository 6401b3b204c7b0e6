#pragma once

#include <string>

// Paths of the running executable (read from /proc/self/exe) and folder helpers.
// Separators are '/'.

// The executable's folder with a trailing '/'. False when the path cannot be
// read or does not fit into size bytes (terminator included).
bool GetModulePath(char* buffer, int size);
// The executable's folder without a trailing '/'; empty when it cannot be read.
std::string GetExeDirectory();
// The executable's file name without folder and extension.
std::string GetExeBaseName();
// The executable's full path; empty when it cannot be read.
std::string GetExePath();

// Pure forms of the two above, for any path.
std::string DirectoryOfPath(const std::string& path);
// The extension is taken from the file name only, never from a dotted folder.
std::string BaseNameOfPath(const std::string& path);

// The current folder with a trailing '/' added when missing. Prints the
// reason on the standard output and returns false on failure; a folder longer
// than 260 characters or than size - 1 does not fit.
bool GetCurrentDir(char* buffer, unsigned size);
// True when the path exists (any kind) or a folder of that name was created.
bool MakeDirIfMissing(const std::string& path);
// Creates every folder along path ('\\' read as '/'); true for an empty path.
bool CreateDirectories(std::string path);
// True when path names an existing folder.
bool IsDirectory(const std::string& path);
