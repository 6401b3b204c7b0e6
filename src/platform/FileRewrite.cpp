#include "FileRewrite.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int MakeTemporary(char* pathTemplate)
{
    return mkstemp(pathTemplate);
}

int OpenForRewrite(const char* path)
{
    return open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
}

const SiblingReplaceOps kSystemOps = {MakeTemporary, OpenForRewrite};

// The step every write here ends with: all of the text, then on the disk.
bool WriteAndSync(int fd, const std::string& text)
{
    return WriteAllBytes(fd, text.data(), text.size()) && fsync(fd) == 0;
}

// A temporary file's name for mkstemp: prefix, then six random characters.
std::string TemporaryTemplate(const std::string& prefix)
{
    return prefix + "XXXXXX";
}

std::string ErrorText(int error)
{
    return strerror(error);
}

SiblingReplaceResult RewriteInPlace(const std::string& target, const std::string& text, int folderError,
                                    const SiblingReplaceOps& ops)
{
    SiblingReplaceResult result;
    result.folderError = folderError;
    const int fd = ops.openForRewrite(target.c_str());
    if (fd < 0) {
        result.fileError = errno;
        result.outcome = SiblingReplaceOutcome::InPlaceRefused;
        return result;
    }
    bool ok = WriteAndSync(fd, text);
    if (close(fd) != 0)
        ok = false;
    result.outcome = ok ? SiblingReplaceOutcome::RewrittenInPlace : SiblingReplaceOutcome::InPlaceFailed;
    return result;
}

class Fd
{
public:
    explicit Fd(int fd) : m_Fd(fd) {}
    ~Fd()
    {
        if (m_Fd >= 0)
            close(m_Fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_Fd; }

private:
    int m_Fd;
};

// A new temporary file named pattern + "XXXXXX" that holds text, synced; its
// path, or empty with the reason in error.
std::string KeepInTemporary(const std::string& pattern, const std::string& text, std::string* error)
{
    std::string path = TemporaryTemplate(pattern);
    const int fd = mkostemp(&path[0], O_CLOEXEC);
    if (fd < 0) {
        *error = ErrorText(errno);
        return std::string();
    }
    Fd file(fd);
    if (!WriteAndSync(fd, text)) {
        *error = ErrorText(errno);
        unlink(path.c_str());
        return std::string();
    }
    return path;
}

// Keeps text beside target, or else in spareFolder; fills in the result's
// keptPath, or its two reasons.
void KeepNewText(const std::string& target, const std::string& spareFolder, const std::string& text,
                 KeptRewriteResult* result)
{
    result->keptPath = KeepInTemporary(target + ".", text, &result->besideError);
    if (!result->keptPath.empty())
        return;
    std::error_code error;
    if (spareFolder.empty()) {
        result->spareError = "no such folder";
    } else if (!std::filesystem::create_directories(spareFolder, error) && error) {
        result->spareError = "cannot create the folder";
    } else {
        const std::string name = target.substr(target.rfind('/') + 1);
        result->keptPath = KeepInTemporary(spareFolder + "/" + name + ".", text, &result->spareError);
    }
}

// Writes text over the file's old text in the file itself, from the first
// byte that differs; the file's inode and all that hangs on it stay.
bool OverwriteInPlace(const std::string& target, const std::string& old, const std::string& text, std::string* error)
{
    Fd file(open(target.c_str(), O_WRONLY | O_CLOEXEC));
    size_t same = 0;
    while (same < old.size() && same < text.size() && old[same] == text[same])
        ++same;
    if (file.get() < 0 || lseek(file.get(), static_cast<off_t>(same), SEEK_SET) < 0
        || !WriteAllBytes(file.get(), text.data() + same, text.size() - same)
        || ftruncate(file.get(), static_cast<off_t>(text.size())) != 0 || fsync(file.get()) != 0) {
        *error = ErrorText(errno);
        return false;
    }
    return true;
}

} // namespace

std::string ResolvedFilePath(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return std::string();
    std::string result(resolved);
    free(resolved);
    return result;
}

bool WriteAllBytes(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

const SiblingReplaceOps& SystemSiblingReplaceOps()
{
    return kSystemOps;
}

SiblingReplaceResult ReplaceThroughSibling(const std::string& path, const std::string& text,
                                           const SiblingReplaceOps& ops)
{
    // A link is followed, so that the linked file is replaced and the link stays.
    std::string target = ResolvedFilePath(path);
    if (target.empty())
        target = path;
    SiblingReplaceResult result;
    struct stat info;
    if (stat(target.c_str(), &info) != 0) {
        result.outcome = SiblingReplaceOutcome::NoFile;
        return result;
    }
    std::string temporary = TemporaryTemplate(target + ".");
    const int fd = ops.makeTemporary(&temporary[0]);
    if (fd < 0)
        return RewriteInPlace(target, text, errno, ops);
    // Keep the owner too where we may (as root); failing that is harmless, since
    // a plain user owns what it rewrites and the mode below still applies.
    const bool ownerKept = fchown(fd, info.st_uid, info.st_gid) == 0;
    (void)ownerKept;
    bool ok = fchmod(fd, info.st_mode & 07777) == 0 && WriteAndSync(fd, text);
    if (close(fd) != 0)
        ok = false;
    if (ok && rename(temporary.c_str(), target.c_str()) != 0)
        ok = false;
    if (!ok) {
        unlink(temporary.c_str());
        result.outcome = SiblingReplaceOutcome::ReplaceFailed;
        return result;
    }
    result.outcome = SiblingReplaceOutcome::Replaced;
    return result;
}

KeptRewriteResult RewriteInPlaceKeepingCopy(const std::string& target, const std::string& oldText,
                                            const std::string& newText, const std::string& spareFolder,
                                            const std::function<void(const std::string& keptPath)>& kept)
{
    KeptRewriteResult result;
    // A write in place that breaks off leaves a mixed file: the new text is
    // kept elsewhere first.
    KeepNewText(target, spareFolder, newText, &result);
    if (result.keptPath.empty()) {
        result.outcome = KeptRewriteOutcome::NotKept;
        return result;
    }
    if (kept)
        kept(result.keptPath);
    if (!OverwriteInPlace(target, oldText, newText, &result.writeError)) {
        result.outcome = KeptRewriteOutcome::WriteFailed;
        return result;
    }
    result.outcome = KeptRewriteOutcome::Written;
    if (unlink(result.keptPath.c_str()) != 0)
        result.removeError = ErrorText(errno);
    return result;
}
