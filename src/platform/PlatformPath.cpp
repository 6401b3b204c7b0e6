/*
 * Derives paths from the running executable's /proc/self/exe link and creates folders. GetExePath
 * reads that link, and the folder and base-name helpers split its result at the last '/'.
 * GetModulePath and GetCurrentDir copy into the caller's buffer only when the text and its
 * terminator fit. CreateDirectories creates each prefix of a path in turn.
 */
#include "PlatformPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {
// The longest current folder GetCurrentDir accepts, as its callers' buffers.
constexpr size_t kMaxCurrentDirChars = 260;
}  // namespace

std::string GetExePath()
{
    char buffer[PATH_MAX + 1];
    // readlink writes no terminator, so n is used as the length; an error or an empty result gives
    // an empty string.
    ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(n));
}

std::string DirectoryOfPath(const std::string& path)
{
    // A path without '/' has no folder, and "/x" also gives an empty string, because the root's
    // slash is cut off.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string BaseNameOfPath(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last dot in the file name counts: "/a.b/c.tar.gz" gives "c.tar", and "/a.b/c" gives
    // "c".
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool GetModulePath(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return false;
    std::string path = GetExePath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    path.resize(slash + 1);
    if (path.size() + 1 > static_cast<size_t>(size))
        return false;
    memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

std::string GetExeDirectory() { return DirectoryOfPath(GetExePath()); }

std::string GetExeBaseName() { return BaseNameOfPath(GetExePath()); }

bool GetCurrentDir(char* buffer, unsigned size)
{
    if (!buffer || size == 0)
        return false;
    char current[PATH_MAX + 1];
    if (!getcwd(current, sizeof current)) {
        if (errno == ERANGE) {
            printf("GetCurrentDirectory Buffer too small\n");
        } else {
            printf("GetCurrentDirectory Error = %d\n", errno);
        }
        return false;
    }
    std::string dir(current);
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    // The limit counts the added '/' but not the terminator, so a 260-character folder fits.
    if (dir.size() > kMaxCurrentDirChars || dir.size() + 1 > size) {
        printf("GetCurrentDirectory Buffer too small\n");
        return false;
    }
    memcpy(buffer, dir.c_str(), dir.size() + 1);
    return true;
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirIfMissing(const std::string& path)
{
    if (path.empty())
        return false;
    // Any existing entry counts as success, even a file; EEXIST covers an entry made between the
    // check and mkdir.
    if (access(path.c_str(), F_OK) == 0)
        return true;
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool CreateDirectories(std::string path)
{
    if (path.empty())
        return true;
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    if (path.back() != '/')
        path += '/';
    // Each '/' ends one prefix: "a/b" becomes "a/b/", which creates "a" and then "a/b"; the empty
    // prefix before a leading '/' is skipped.
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (part.empty() || IsDirectory(part))
            continue;
        // EEXIST counts as success only when the entry is a folder, such as one made meanwhile by
        // another process.
        if (mkdir(part.c_str(), 0755) != 0 && !(errno == EEXIST && IsDirectory(part)))
            return false;
    }
    return true;
}
