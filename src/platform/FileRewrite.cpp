#include "FileRewrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int MakeTemporary(char* pathTemplate)
{
    return mkostemp(pathTemplate, O_CLOEXEC);
}

int OpenForRewrite(const char* path)
{
    return open(path, O_RDWR | O_CLOEXEC);
}

ssize_t WriteAt(int fd, const void* data, size_t size, off_t offset)
{
    return pwrite(fd, data, size, offset);
}

int Reserve(int fd, off_t length)
{
    return fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length);
}

int FreeSpace(int fd, struct statvfs* info)
{
    return fstatvfs(fd, info);
}

const FileRewriteOps kSystemOps = {MakeTemporary, OpenForRewrite, WriteAt, Reserve, FreeSpace};

// The step every write of a new file here ends with: all of the text, then on the disk.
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

// The whole file behind fd, from its first byte; false with errno set.
bool ReadWhole(int fd, std::string* text)
{
    text->clear();
    char buffer[8192];
    for (;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(text->size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        text->append(buffer, static_cast<size_t>(n));
    }
}

// Writes size bytes at offset into the file; *done counts what reached it.
bool WriteAllAt(const FileRewriteOps& ops, int fd, const char* data, size_t size, off_t offset, size_t* done)
{
    *done = 0;
    while (*done < size) {
        const ssize_t n = ops.writeAt(fd, data + *done, size - *done, offset + static_cast<off_t>(*done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        *done += static_cast<size_t>(n);
    }
    return true;
}

enum class Overwrite { Written, Undone, Broken };

// The length of the text that old and text begin with.
size_t SamePrefix(const std::string& old, const std::string& text)
{
    size_t same = 0;
    while (same < old.size() && same < text.size() && old[same] == text[same])
        ++same;
    return same;
}

// Writes text over old, which the file behind fd holds, from the first byte
// that differs, cuts the file to the text's length and syncs it. Where that
// fails, the bytes it may have changed get their old value back; *stoppedAt
// is the byte at which the write stopped.
Overwrite OverwriteInPlace(const FileRewriteOps& ops, int fd, const std::string& old, const std::string& text,
                           int* writeError, int* restoreError, size_t* stoppedAt = nullptr)
{
    const size_t same = SamePrefix(old, text);
    size_t done = 0;
    bool cut = false;
    bool ok = WriteAllAt(ops, fd, text.data() + same, text.size() - same, static_cast<off_t>(same), &done);
    if (ok) {
        ok = ftruncate(fd, static_cast<off_t>(text.size())) == 0;
        cut = ok && text.size() < old.size();
        ok = ok && fsync(fd) == 0;
    }
    if (ok)
        return Overwrite::Written;
    *writeError = errno;
    if (stoppedAt)
        *stoppedAt = same + done;
    if (done == 0 && !cut)
        return Overwrite::Undone;
    const size_t end = cut ? old.size() : std::min(old.size(), same + done);
    size_t back = 0;
    if ((end <= same || WriteAllAt(ops, fd, old.data() + same, end - same, static_cast<off_t>(same), &back))
        && ftruncate(fd, static_cast<off_t>(old.size())) == 0 && fsync(fd) == 0)
        return Overwrite::Undone;
    *restoreError = errno;
    return Overwrite::Broken;
}

SiblingReplaceResult RewriteInPlace(const std::string& target, const std::string& text, int folderError,
                                    const FileRewriteOps& ops)
{
    SiblingReplaceResult result;
    result.folderError = folderError;
    Fd file(ops.openForRewrite(target.c_str()));
    std::string old;
    if (file.get() < 0 || !ReadWhole(file.get(), &old)) {
        result.fileError = errno;
        result.outcome = SiblingReplaceOutcome::InPlaceRefused;
        return result;
    }
    switch (OverwriteInPlace(ops, file.get(), old, text, &result.writeError, &result.restoreError)) {
    case Overwrite::Written:
        result.outcome = SiblingReplaceOutcome::RewrittenInPlace;
        break;
    case Overwrite::Undone:
        result.outcome = SiblingReplaceOutcome::InPlaceFailed;
        break;
    case Overwrite::Broken:
        result.outcome = SiblingReplaceOutcome::InPlaceBroken;
        break;
    }
    return result;
}

// A new temporary file named pattern + "XXXXXX" that holds text, synced; its
// path, or empty with the reason in error.
std::string KeepInTemporary(const FileRewriteOps& ops, const std::string& pattern, const std::string& text,
                            std::string* error)
{
    std::string path = TemporaryTemplate(pattern);
    Fd file(ops.makeTemporary(&path[0]));
    if (file.get() < 0) {
        *error = ErrorText(errno);
        return std::string();
    }
    if (!WriteAndSync(file.get(), text)) {
        *error = ErrorText(errno);
        unlink(path.c_str());
        return std::string();
    }
    return path;
}

// Keeps text beside target, or else in spareFolder; fills in the result's
// keptPath, or its two reasons.
void KeepNewText(const FileRewriteOps& ops, const std::string& target, const std::string& spareFolder,
                 const std::string& text, KeptRewriteResult* result)
{
    result->keptPath = KeepInTemporary(ops, target + ".", text, &result->besideError);
    if (!result->keptPath.empty())
        return;
    std::error_code error;
    if (spareFolder.empty()) {
        result->spareError = "no such folder";
    } else if (!std::filesystem::create_directories(spareFolder, error) && error) {
        result->spareError = "cannot create the folder";
    } else {
        const std::string name = target.substr(target.rfind('/') + 1);
        result->keptPath = KeepInTemporary(ops, spareFolder + "/" + name + ".", text, &result->spareError);
    }
}

// Puts text in the place of what the kept copy at path holds.
bool RewriteCopy(const std::string& path, const std::string& text, std::string* error)
{
    Fd file(open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (file.get() < 0 || !WriteAndSync(file.get(), text)) {
        *error = ErrorText(errno);
        return false;
    }
    return true;
}

} // namespace

unsigned long long BlocksSpanned(unsigned long long first, unsigned long long end, unsigned long long blockSize)
{
    if (end <= first || blockSize == 0)
        return 0;
    return (end - 1) / blockSize - first / blockSize + 1;
}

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

const FileRewriteOps& SystemFileRewriteOps()
{
    return kSystemOps;
}

SiblingReplaceResult ReplaceThroughSibling(const std::string& path, const std::string& text,
                                           const FileRewriteOps& ops)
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
    if (fd < 0) {
        // In place only for a folder we may not write, beside a file we may:
        // an error of space, descriptors or the device would hit that write too.
        const int error = errno;
        if (error == EACCES || error == EPERM)
            return RewriteInPlace(target, text, error, ops);
        result.folderError = error;
        result.outcome = SiblingReplaceOutcome::SiblingRefused;
        return result;
    }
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
                                            const std::function<void(const std::string& keptPath)>& kept,
                                            const RedoChange& redo, const FileRewriteOps& ops)
{
    KeptRewriteResult result;
    const auto finish = [&result](KeptRewriteOutcome outcome) {
        result.outcome = outcome;
        if (outcome != KeptRewriteOutcome::WriteFailed && !result.keptPath.empty()
            && unlink(result.keptPath.c_str()) != 0)
            result.removeError = ErrorText(errno);
        return result;
    };
    // Opened first: a file we may not write gets no copy beside it.
    std::unique_ptr<Fd> file = std::make_unique<Fd>(ops.openForRewrite(target.c_str()));
    if (file->get() < 0) {
        result.fileError = ErrorText(errno);
        return finish(KeptRewriteOutcome::NotOpened);
    }
    std::string expected = oldText;
    std::string text = newText;
    std::string keptText;
    off_t reserved = 0;
    bool reserveOffered = true;  // false once the file system has said it cannot reserve
    bool spaceChecked = false;   // for the file and the text as they are now
    bool newFile = false;        // the path's new file, not yet read: its text differs by right
    // The other program may write the file at any time. Each step that takes
    // time (a copy synced, blocks reserved) is followed by another read, so
    // that the write comes right after a read that found the text it changes.
    for (;;) {
        std::string current;
        if (!ReadWhole(file->get(), &current)) {
            result.fileError = ErrorText(errno);
            return finish(KeptRewriteOutcome::NotOpened);
        }
        const bool fresh = newFile;
        newFile = false;
        if (current != expected) {
            // A new file in the path's place has had its try counted already.
            if (!fresh) {
                if (result.retries == kChangedFileRetries)
                    return finish(KeptRewriteOutcome::KeptChanging);
                ++result.retries;
            }
            std::string redone;
            if (!redo || !redo(current, &redone))
                return finish(KeptRewriteOutcome::NotRedone);
            expected = current;
            text = redone;
            spaceChecked = false;
            continue;
        }
        if (result.keptPath.empty()) {
            // A write in place that breaks off leaves a mixed file: the new
            // text is kept elsewhere first.
            KeepNewText(ops, target, spareFolder, text, &result);
            if (result.keptPath.empty())
                return finish(KeptRewriteOutcome::NotKept);
            keptText = text;
            if (kept)
                kept(result.keptPath);
            continue;
        }
        if (keptText != text) {
            if (!RewriteCopy(result.keptPath, text, &result.besideError))
                return finish(KeptRewriteOutcome::NotKept);
            keptText = text;
            continue;
        }
        // On a file system that copies on write, rewriting blocks takes new
        // ones, for the write and again for its undo: a nearly full one would
        // stop both half way. A reservation cannot tell: the old blocks exist.
        if (!spaceChecked) {
            struct statvfs space {};
            if (ops.freeSpace(file->get(), &space) == 0 && space.f_blocks > 0) {
                const unsigned long long block = space.f_frsize > 0 ? space.f_frsize : space.f_bsize;
                const size_t first = SamePrefix(expected, text);
                const unsigned long long spanned =
                    BlocksSpanned(first, std::max(expected.size(), text.size()), block);
                const unsigned long long needed = 2 * spanned + (spanned > 0 ? kRewriteMarginBlocks : 0);
                if (space.f_bavail < needed) {
                    result.freeBytes = static_cast<unsigned long long>(space.f_bavail) * block;
                    result.neededBytes = needed * block;
                    return finish(KeptRewriteOutcome::NoFreeSpace);
                }
            }
            // A file system that cannot tell, or counts no blocks (ramfs), is
            // left to the write and its undo.
            spaceChecked = true;
        }
        // A longer text on a full disk would stop part way and cut the file.
        if (reserveOffered && text.size() > current.size() && reserved < static_cast<off_t>(text.size())) {
            int status;
            do
                status = ops.reserve(file->get(), static_cast<off_t>(text.size()));
            while (status != 0 && errno == EINTR);
            if (status != 0) {
                // Where the file system has no reservation, the undo of a
                // failed write is what keeps the old text.
                if (errno == EOPNOTSUPP || errno == ENOSYS) {
                    reserveOffered = false;
                } else {
                    result.reserveErrno = errno;
                    result.writeError = ErrorText(errno);
                    return finish(KeptRewriteOutcome::NotReserved);
                }
            } else {
                reserved = static_cast<off_t>(text.size());
                continue;
            }
        }
        int writeError = 0;
        int restoreError = 0;
        size_t stoppedAt = 0;
        switch (OverwriteInPlace(ops, file->get(), expected, text, &writeError, &restoreError, &stoppedAt)) {
        case Overwrite::Written:
            break;
        case Overwrite::Undone:
            result.writeError = ErrorText(writeError);
            return finish(KeptRewriteOutcome::WriteUndone);
        case Overwrite::Broken:
            result.writeError = ErrorText(writeError);
            result.restoreError = ErrorText(restoreError);
            result.brokenAt = static_cast<long long>(stoppedAt);
            result.brokenLine =
                1 + static_cast<int>(std::count(text.begin(), text.begin() + std::min(stoppedAt, text.size()), '\n'));
            return finish(KeptRewriteOutcome::WriteFailed);
        }
        // Our reads and writes go through the descriptor: a file that the
        // other program renamed into the path meanwhile would not hold the text.
        // A path that cannot be looked up for another reason than a missing
        // file tells nothing: the write stands.
        struct stat ours {};
        struct stat atPath {};
        const bool samePlace = fstat(file->get(), &ours) != 0
            || (stat(target.c_str(), &atPath) == 0 ? ours.st_dev == atPath.st_dev && ours.st_ino == atPath.st_ino
                                                     : errno != ENOENT && errno != ENOTDIR);
        if (samePlace)
            return finish(KeptRewriteOutcome::Written);
        if (result.retries == kChangedFileRetries)
            return finish(KeptRewriteOutcome::KeptChanging);
        ++result.retries;
        ++result.replacements;
        file = std::make_unique<Fd>(ops.openForRewrite(target.c_str()));
        if (file->get() < 0) {
            result.fileError = ErrorText(errno);
            return finish(KeptRewriteOutcome::NotOpened);
        }
        reserved = 0;
        spaceChecked = false;
        newFile = true;
    }
}
