#include "FileRewrite.h"

#include "RegularFile.h"

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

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
    int error = 0;
    const int fd = OpenRegularFile(path, O_RDWR, 0, &error);
    if (fd < 0)
        errno = error == kNotRegularFile ? ENXIO : error;
    return fd;
}

ssize_t WriteAt(int fd, const void* data, size_t size, off_t offset)
{
    return pwrite(fd, data, size, offset);
}

int Reserve(int fd, off_t length)
{
    return fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length);
}

int FreeSpace(int fd, struct statfs* info)
{
    return fstatfs(fd, info);
}

int Cut(int fd, off_t length)
{
    return ftruncate(fd, length);
}

const FileRewriteOps kSystemOps = {MakeTemporary, OpenForRewrite, WriteAt, Reserve, FreeSpace, Cut, fsync};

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

// The errno of a refused openForRewrite as OpenRegularFile has it: ENXIO, as
// the open of a pipe without a reader or of a device without its driver
// gives, is kNotRegularFile.
int OpenError(int error)
{
    return error == ENXIO ? kNotRegularFile : error;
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

int CutTo(const FileRewriteOps& ops, int fd, size_t length)
{
    int status;
    do
        status = ops.cut(fd, static_cast<off_t>(length));
    while (status != 0 && errno == EINTR);
    return status;
}

// How a write in place is to treat a file that others may write too.
struct OverwriteGuard
{
    // Cut only where the file, read back just before the cut, holds what our
    // last read and our write left there: our bytes from the first we wrote,
    // then the tail of the old text that the cut takes off, at the old text's
    // length. Anything else is another program's write since, and the cut
    // would cut its text. The file is then left uncut, for the caller to read
    // again. The bytes before our first were never ours: a change of the
    // other program's there is kept, and the cut leaves its text with our
    // change. One within the bytes we wrote is gone under ours, unseen.
    bool cutOnlyWhatWeLeft = false;
};

// Writes text over old, which the file behind fd holds, from the first byte
// that differs, cuts the file where the text is shorter and syncs it. Where
// that fails, the old text goes back whole from that byte on; *failedStep is
// the step that failed, *stoppedAt the byte at which the write stopped,
// *restoreError the errno of the first step of the undo that failed (0: none
// did, yet the file reads back otherwise).
Overwrite OverwriteInPlace(const FileRewriteOps& ops, int fd, const std::string& old, const std::string& text,
                           int* writeError, int* restoreError, size_t* stoppedAt = nullptr,
                           RewriteStep* failedStep = nullptr, OverwriteGuard guard = OverwriteGuard())
{
    const size_t same = SamePrefix(old, text);
    size_t done = 0;
    RewriteStep step = RewriteStep::Write;
    bool ok = WriteAllAt(ops, fd, text.data() + same, text.size() - same, static_cast<off_t>(same), &done);
    // No cut where nothing is cut off: a full btrfs refuses even a cut that changes nothing.
    if (ok && text.size() < old.size()) {
        step = RewriteStep::Cut;
        bool ours = true;
        if (guard.cutOnlyWhatWeLeft) {
            std::string now;
            ok = ReadWhole(fd, &now);
            ours = ok && now.size() == old.size()
                && now.compare(same, text.size() - same, text, same, std::string::npos) == 0
                && now.compare(text.size(), std::string::npos, old, text.size(), std::string::npos) == 0;
        }
        if (ok && ours)
            ok = CutTo(ops, fd, text.size()) == 0;
    }
    if (ok) {
        step = RewriteStep::Sync;
        ok = ops.sync(fd) == 0;
    }
    if (ok)
        return Overwrite::Written;
    *writeError = errno;
    if (stoppedAt)
        *stoppedAt = same + done;
    if (failedStep)
        *failedStep = step;
    // A failed cut may have cut the file all the same, and a failed sync says
    // nothing of what reached it: whatever the steps returned, the old text
    // goes back from the first byte that may differ, and only what the file
    // then reads back, synced, tells whether it is undone.
    int firstError = 0;
    const auto failed = [&firstError] {
        if (firstError == 0)
            firstError = errno;
    };
    size_t back = 0;
    if (!WriteAllAt(ops, fd, old.data() + same, old.size() - same, static_cast<off_t>(same), &back))
        failed();
    struct stat info {};
    const bool sized = fstat(fd, &info) == 0;
    if (!sized)
        failed();
    if ((!sized || info.st_size > static_cast<off_t>(old.size())) && CutTo(ops, fd, old.size()) != 0)
        failed();
    const bool synced = ops.sync(fd) == 0;
    if (!synced)
        failed();
    std::string now;
    const bool read = ReadWhole(fd, &now);
    if (!read)
        failed();
    if (synced && read && now == old)
        return Overwrite::Undone;
    *restoreError = firstError;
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
        result.fileError = file.get() < 0 ? OpenError(errno) : errno;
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

// Puts text in the place of what the kept copy at path (a name that
// KeepInTemporary made) holds: a new copy beside it, synced, then renamed over
// it, so that the copy holds one whole text whatever fails; where something
// does, the earlier text stays.
bool RewriteCopy(const FileRewriteOps& ops, const std::string& path, const std::string& text, std::string* error)
{
    std::string temporary = TemporaryTemplate(path.substr(0, path.size() - std::string("XXXXXX").size()));
    Fd file(ops.makeTemporary(&temporary[0]));
    if (file.get() < 0) {
        *error = ErrorText(errno);
        return false;
    }
    if (!WriteAndSync(file.get(), text) || rename(temporary.c_str(), path.c_str()) != 0) {
        *error = ErrorText(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// The text of the link at path; empty where there is no link.
std::string LinkText(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::string();
    std::string target(static_cast<size_t>(std::max<off_t>(info.st_size, 255)) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), &target[0], target.size());
    if (n < 0)
        return std::string();
    target.resize(static_cast<size_t>(n));
    return target;
}

// Where a write of ours went over a text of another program's that was longer
// than ours, the file holds our bytes from the first we wrote to our text's
// end, and bytes of the other text beyond: neither its text nor ours.
bool SplicedOver(const std::string& now, const std::string& written, size_t writtenFrom)
{
    return writtenFrom < written.size() && now.size() > written.size()
        && now.compare(writtenFrom, written.size() - writtenFrom, written, writtenFrom, std::string::npos) == 0;
}

// File systems that copy on write, by the magic number fstatfs gives as f_type.
bool CopiesOnWrite(const struct statfs& info)
{
    switch (static_cast<uint32_t>(info.f_type)) {
    case 0x9123683EU:  // btrfs
    case 0xCA451A4EU:  // bcachefs
    case 0x2FC12FC1U:  // ZFS
    case 0x3434U:      // nilfs2
        return true;
    default:
        return false;
    }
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

namespace {

// A reader of JSON text that only checks it, without recursion, so that no
// nesting in a file can exhaust the stack.
class JsonChecker
{
public:
    explicit JsonChecker(const std::string& text) : m_Text(text) {}

    bool WholeValue()
    {
        std::vector<char> open;  // the containers the next value lies in, '{' or '['
        for (;;) {
            Blanks();
            if (At('{') || At('[')) {
                const char opening = m_Text[m_At++];
                const char closing = opening == '{' ? '}' : ']';
                Blanks();
                if (At(closing)) {
                    ++m_At;
                } else {
                    open.push_back(opening);
                    if (opening == '{' && !MemberName())
                        return false;
                    continue;
                }
            } else if (!Scalar()) {
                return false;
            }
            // A value ends: close what it ends, or go on to the next element.
            for (;;) {
                Blanks();
                if (open.empty())
                    return m_At == m_Text.size();
                if (At(open.back() == '{' ? '}' : ']')) {
                    ++m_At;
                    open.pop_back();
                    continue;
                }
                if (!At(','))
                    return false;
                ++m_At;
                if (open.back() == '{' && !MemberName())
                    return false;
                break;
            }
        }
    }

private:
    bool At(char c) const { return m_At < m_Text.size() && m_Text[m_At] == c; }

    void Blanks()
    {
        while (At(' ') || At('\t') || At('\n') || At('\r'))
            ++m_At;
    }

    // A name, then its colon.
    bool MemberName()
    {
        Blanks();
        if (!String())
            return false;
        Blanks();
        if (!At(':'))
            return false;
        ++m_At;
        return true;
    }

    bool Scalar()
    {
        if (At('"'))
            return String();
        if (At('-') || Digit())
            return Number();
        for (const char* word : {"true", "false", "null"}) {
            const size_t length = strlen(word);
            if (m_Text.compare(m_At, length, word) == 0) {
                m_At += length;
                return true;
            }
        }
        return false;
    }

    bool String()
    {
        if (!At('"'))
            return false;
        ++m_At;
        while (m_At < m_Text.size()) {
            const unsigned char c = static_cast<unsigned char>(m_Text[m_At++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\')
                continue;
            if (m_At >= m_Text.size())
                return false;
            const char escaped = m_Text[m_At++];
            if (escaped == 'u') {
                for (int i = 0; i < 4; ++i, ++m_At) {
                    if (m_At >= m_Text.size() || !isxdigit(static_cast<unsigned char>(m_Text[m_At])))
                        return false;
                }
            } else if (escaped == '\0' || !strchr("\"\\/bfnrt", escaped)) {
                return false;
            }
        }
        return false;
    }

    bool Digit() const { return m_At < m_Text.size() && m_Text[m_At] >= '0' && m_Text[m_At] <= '9'; }

    bool Digits()
    {
        if (!Digit())
            return false;
        while (Digit())
            ++m_At;
        return true;
    }

    bool Number()
    {
        if (At('-'))
            ++m_At;
        if (At('0'))
            ++m_At;
        else if (!Digits())
            return false;
        if (At('.')) {
            ++m_At;
            if (!Digits())
                return false;
        }
        if (At('e') || At('E')) {
            ++m_At;
            if (At('+') || At('-'))
                ++m_At;
            if (!Digits())
                return false;
        }
        return true;
    }

    const std::string& m_Text;
    size_t m_At = 0;
};

} // namespace

bool IsWholeJsonText(const std::string& text)
{
    return JsonChecker(text).WholeValue();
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
        result.fileError = errno;
        result.outcome = SiblingReplaceOutcome::NoFile;
        return result;
    }
    // A pipe, a device or a folder there is not ours to replace by a file.
    if (!S_ISREG(info.st_mode)) {
        result.fileError = kNotRegularFile;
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

KeptRewriteResult RewriteInPlaceKeepingCopy(const std::string& path, const std::string& target,
                                            const std::string& oldText, const std::string& newText,
                                            const std::string& spareFolder,
                                            const std::function<void(const std::string& keptPath)>& kept,
                                            const RedoChange& redo, const FileRewriteOps& ops)
{
    KeptRewriteResult result;
    const auto finish = [&result](KeptRewriteOutcome outcome) {
        result.outcome = outcome;
        // After a write of ours the copy is the one whole text left to the operator.
        const bool keep = outcome == KeptRewriteOutcome::WriteFailed
            || (outcome != KeptRewriteOutcome::Written && result.afterWrite);
        if (!keep && !result.keptPath.empty() && unlink(result.keptPath.c_str()) != 0)
            result.removeError = ErrorText(errno);
        return result;
    };
    const auto notOpened = [&result, &finish](int error, const std::string& at) {
        result.fileErrno = error;
        result.fileError = OpenRegularFileReason(at, error);
        return finish(KeptRewriteOutcome::NotOpened);
    };
    // Opened first: a file we may not write gets no copy beside it.
    std::unique_ptr<Fd> file = std::make_unique<Fd>(ops.openForRewrite(target.c_str()));
    if (file->get() < 0)
        return notOpened(OpenError(errno), target);
    // The other program writes its file whole: where the text first read
    // parses as JSON, a text that does not is one it is still writing.
    const bool judgeWhole = IsWholeJsonText(oldText);
    std::string expected = oldText;
    std::string text = newText;
    std::string keptText;
    // Our last write into the file open now: its text and the first byte it wrote.
    bool wroteThisFile = false;
    std::string written;
    size_t writtenFrom = 0;
    off_t reserved = 0;
    bool reserveOffered = true;  // false once the file system has said it cannot reserve
    bool spaceChecked = false;   // for the file and the text as they are now
    // The try of the next read's change is counted already (another file at the path).
    bool counted = false;
    // The other program may write the file at any time. Each step that takes
    // time (a copy synced, blocks reserved) is followed by another read, so
    // that the write comes right after a read that found the text it changes.
    for (;;) {
        std::string current;
        if (!ReadWhole(file->get(), &current))
            return notOpened(errno, target);
        const bool fresh = counted;
        counted = false;
        if (current != expected) {
            // Our bytes over a longer text that the other program wrote just
            // before them, its tail behind ours: neither its text nor ours.
            if (wroteThisFile && SplicedOver(current, written, writtenFrom))
                return finish(KeptRewriteOutcome::NotWhole);
            // A text that is not whole is read again: the other program may be half way through its write.
            const bool whole = !judgeWhole || IsWholeJsonText(current);
            if (!fresh) {
                if (result.retries == kChangedFileRetries)
                    return finish(whole ? KeptRewriteOutcome::KeptChanging : KeptRewriteOutcome::NotWhole);
                ++result.retries;
            }
            if (!whole)
                continue;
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
            if (!RewriteCopy(ops, result.keptPath, text, &result.besideError))
                return finish(KeptRewriteOutcome::NotKept);
            keptText = text;
            continue;
        }
        // File systems that copy on write take new blocks for a rewrite of
        // blocks, for the write and again for its undo: a nearly full one
        // would stop both half way, and a reservation cannot tell, the old
        // blocks existing. Those are btrfs, bcachefs, ZFS and nilfs2. xfs is
        // not among them: with reflink a failed write there is undone in
        // blocks the file already owns. The others write in place and need
        // no new block for a text that is not longer (that one is reserved
        // below); an overlay, a FUSE or an unknown file system is not checked
        // either, and is left to the undo, which keeps the old text or says
        // it could not. f_bavail, not f_bfree: btrfs counts its unallocated
        // and metadata space in f_bfree, which would let root past the rule
        // where the data space is short.
        if (!spaceChecked) {
            struct statfs space {};
            if (ops.freeSpace(file->get(), &space) == 0 && CopiesOnWrite(space)) {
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
        RewriteStep failedStep = RewriteStep::Write;
        OverwriteGuard guard;
        guard.cutOnlyWhatWeLeft = true;
        switch (OverwriteInPlace(ops, file->get(), expected, text, &writeError, &restoreError, &stoppedAt,
                                 &failedStep, guard)) {
        case Overwrite::Written:
            result.afterWrite = true;
            wroteThisFile = true;
            written = text;
            writtenFrom = SamePrefix(expected, text);
            break;
        case Overwrite::Undone:
            result.writeError = ErrorText(writeError);
            return finish(KeptRewriteOutcome::WriteUndone);
        case Overwrite::Broken:
            result.writeError = ErrorText(writeError);
            result.restoreError = restoreError != 0 ? ErrorText(restoreError) : "the file reads back otherwise";
            result.failedStep = failedStep;
            if (failedStep == RewriteStep::Write) {
                result.brokenAt = static_cast<long long>(stoppedAt);
                result.brokenLine = 1
                    + static_cast<int>(std::count(text.begin(), text.begin() + std::min(stoppedAt, text.size()), '\n'));
            }
            return finish(KeptRewriteOutcome::WriteFailed);
        }
        // The other program reads the file at the path as named, a link
        // followed, and may have put another file there meanwhile (a rename
        // over it, the link pointed elsewhere, the file removed). A path that
        // cannot be looked up for another reason than a missing file tells
        // nothing: the file is taken as ours.
        struct stat ours {};
        struct stat atPath {};
        const bool another = fstat(file->get(), &ours) == 0
            && (stat(path.c_str(), &atPath) == 0 ? ours.st_dev != atPath.st_dev || ours.st_ino != atPath.st_ino
                                                 : errno == ENOENT || errno == ENOTDIR);
        // The next read, of what our file or the other one holds, judges it
        // and makes the change again.
        expected = text;
        if (!another) {
            // Ours; the other program may have written it between our last read
            // and our write, or since.
            std::string now;
            if (!ReadWhole(file->get(), &now))
                return notOpened(errno, target);
            if (now == text)
                return finish(KeptRewriteOutcome::Written);
            continue;
        }
        if (result.retries == kChangedFileRetries)
            return finish(KeptRewriteOutcome::KeptChanging);
        ++result.retries;
        ++result.replacements;
        counted = true;
        file = std::make_unique<Fd>(ops.openForRewrite(path.c_str()));
        if (file->get() < 0) {
            // What the service now finds at its path, for the operator.
            const int error = errno;
            result.pathLost = true;
            result.pathLink = LinkText(path);
            return notOpened(OpenError(error), path);
        }
        wroteThisFile = false;
        reserved = 0;
        spaceChecked = false;
    }
}
