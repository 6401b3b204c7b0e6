#pragma once

// Two ways of rewriting a file that already exists, for two kinds of file.
//
// The client's own files: replaced through a temporary sibling that is given
// the old file's mode (and owner, where the caller may give it), written,
// synced and renamed over the old one, so a failed write leaves the old file
// whole. Where the folder refuses a new file for lack of permission, the new
// text is written over the old in the file itself, and the file cut only where
// the text is shorter, so that a text no longer than the old needs no new
// block; a write or a cut that fails there is undone with the old text, and
// counts as undone only where the file reads back as the old text, synced.
// Any other refusal of the sibling (no space, no descriptor, I/O) leaves the
// file as it is.
//
// Another program's files (the caster service's): rewritten in the file
// itself, so that its inode and all that hangs on it (owner, group, mode,
// ACLs, extended attributes, hard links) stay. The other program may write
// the file while we do: the text is read again through our descriptor just
// before the write and the change made again on what it holds now, and after
// the write the file is read back, so that a write of the other program's
// that came between that read and ours gets the change made again too. A text
// read back is a base for the change only where the other program may have
// written it whole: it parses as the text first read did (JSON), and it is not
// our write over the other program's longer text, which leaves its tail behind
// ours. Our cut to a shorter text is made only where the file, read back just
// before it, holds what our last read and our write left (our bytes from the
// first we wrote, then the old text's tail), so that it cuts no text that the
// other program wrote before that read; the file is otherwise left uncut and
// read again. A change of the other program's before our first byte is kept,
// the cut leaving its text with our change; one within our bytes is not seen.
// The new text is first kept, synced, in a temporary file beside the file or
// in a spare folder, so that a write that breaks off and cannot be undone
// leaves the whole text somewhere. The other program may also put a new file in its
// place by a rename, or point a link at another file: after the write the file
// at the path as named is compared with ours, and another one gets the change too.
//
// Either way only a regular file is opened or replaced: a pipe, a device or a
// folder at the path is refused as it is (RegularFile.h), never waited on.
//
// Nothing here logs: each call says what happened and the caller words it.

#include <cstddef>
#include <functional>
#include <string>

#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>

#include "RegularFile.h"

// The file behind path with every symbolic link followed; empty when it does
// not resolve (a missing file, a dangling link).
std::string ResolvedFilePath(const std::string& path);

// Writes size bytes to fd, again after an interruption; false with errno set.
bool WriteAllBytes(int fd, const char* data, size_t size);

// True where text is one JSON value (RFC 8259) with nothing but white space
// around it: what a program that writes its JSON file whole leaves there.
bool IsWholeJsonText(const std::string& text);

// The steps of a rewrite that a file system may refuse, as the tests stand
// them in. Each returns what the system call it stands for returns, with errno set.
struct FileRewriteOps
{
    // A temporary file from a "...XXXXXX" template (as mkostemp).
    int (*makeTemporary)(char* pathTemplate);
    // The file itself for a rewrite in place: read and write, never truncated,
    // and only a regular file, opened without waiting (OpenRegularFile); ENXIO
    // where the path holds anything else. The results below then carry
    // kNotRegularFile as the errno.
    int (*openForRewrite)(const char* path);
    // A write into the file itself, at an offset (as pwrite).
    ssize_t (*writeAt)(int fd, const void* data, size_t size, off_t offset);
    // Blocks for the first length bytes, the file's size unchanged (fallocate, FALLOC_FL_KEEP_SIZE).
    int (*reserve)(int fd, off_t length);
    // The type and the free space of the file system that holds the file (as fstatfs).
    int (*freeSpace)(int fd, struct statfs* info);
    // The file cut, or lengthened, to length (as ftruncate).
    int (*cut)(int fd, off_t length);
    // The file itself written through to the disk, after a write in place and
    // after its undo (as fsync). Last and the system's by default, so that a
    // list of the steps above alone syncs as the system does.
    int (*sync)(int fd) = fsync;
};

const FileRewriteOps& SystemFileRewriteOps();

// ---- the client's own files ----

enum class SiblingReplaceOutcome {
    Replaced,          // through the sibling and a rename
    RewrittenInPlace,  // the folder takes no new file (EACCES, EPERM); the file itself rewritten
    NoFile,            // the file cannot be stat'ed, or is no regular file (a pipe, a device, a folder): nothing written
    SiblingRefused,    // the sibling could not be made for another reason (no space, no descriptor, I/O): nothing written
    ReplaceFailed,     // the sibling could not be written or renamed: it is gone, the file untouched
    InPlaceRefused,    // no sibling, and the file cannot be opened or read: nothing written
    InPlaceFailed,     // the rewrite in place failed and was undone: the file reads back as its old text, synced
    InPlaceBroken      // the rewrite in place failed and could not be undone: the file may not hold a valid text
};

struct SiblingReplaceResult
{
    SiblingReplaceOutcome outcome = SiblingReplaceOutcome::NoFile;
    int folderError = 0;   // errno of the refused sibling (all but Replaced, NoFile, ReplaceFailed)
    int fileError = 0;     // errno of the failed stat (NoFile) or the refused open or read (InPlaceRefused);
                           // kNotRegularFile where no regular file is there (see OpenRegularFileReason)
    int writeError = 0;    // errno of the failed write in place (InPlaceFailed, InPlaceBroken)
    int restoreError = 0;  // errno of the failed undo (InPlaceBroken); 0: no step failed, yet it reads back otherwise
};

// Replaces the file behind path (links followed; the link stays) with text.
SiblingReplaceResult ReplaceThroughSibling(const std::string& path, const std::string& text,
                                           const FileRewriteOps& ops = SystemFileRewriteOps());

// ---- another program's files ----

// Each end but Written and WriteFailed leaves the file as it was, unless
// afterWrite says that a write of ours had reached it before (the text then
// made again on what another program wrote meanwhile): then the file may not
// hold a valid text, and the copy at keptPath, which holds our text, stays.
enum class KeptRewriteOutcome {
    Written,      // the file holds the text; the copy is removed unless removeError says otherwise
    NotOpened,    // the file cannot be opened for reading and writing, or read: nothing kept, nothing written
    NotKept,      // no place for the copy, or it cannot take the text made again: nothing written
    NotRedone,    // the file changed since it was read and the change no longer applies: nothing written
    KeptChanging, // the file changed, or was replaced, again at each of kChangedFileRetries tries: nothing written
    NotWhole,     // the file changed and holds no whole text of the other program (not JSON where the text first
                  // read was, at each of the tries; or a write of ours over its longer text): nothing written
    NoFreeSpace,  // too little free space for the write and its undo: nothing written
    NotReserved,  // the blocks for the longer text could not be reserved: nothing written
    WriteUndone,  // the write failed and the file reads back as what it held before it, synced
    WriteFailed   // the write failed and could not be undone: the copy at keptPath holds the new text
};

// The step of a write in place that failed.
enum class RewriteStep {
    Write,  // the text did not all reach the file
    Cut,    // the text was written whole; the file could not be cut to its length
    Sync    // the text was written (and cut) whole; the file could not be synced
};

// How often a file that changed under a rewrite, or was replaced, is read and changed again.
constexpr int kChangedFileRetries = 3;

// Blocks kept free beyond what a write in place and its undo take.
constexpr unsigned long long kRewriteMarginBlocks = 4;

// The blocks of blockSize bytes that the bytes from first up to end (not
// included) lie in; 0 where there are none.
unsigned long long BlocksSpanned(unsigned long long first, unsigned long long end, unsigned long long blockSize);

struct KeptRewriteResult
{
    KeptRewriteOutcome outcome = KeptRewriteOutcome::NotKept;
    std::string keptPath;      // where the copy is or was
    std::string fileError;     // NotOpened: "<path> is not a regular file", or the system's text
    int fileErrno = 0;         // NotOpened: the errno of fileError, or kNotRegularFile
    bool pathLost = false;     // NotOpened: another file had taken the path, and the path then led to none we could open
    std::string pathLink;      // then: the link at the path, as it reads; empty where there is none
    std::string besideError;   // NotKept: why not beside the file
    std::string spareError;    // NotKept: why not in the spare folder
    std::string writeError;    // NotReserved, WriteUndone, WriteFailed
    int reserveErrno = 0;      // NotReserved: the errno of the refused reservation
    std::string restoreError;  // WriteFailed: why the old text could not be written back
    std::string removeError;   // why the copy could not be removed; empty once removed
    unsigned long long freeBytes = 0;    // NoFreeSpace: what the file system has free
    unsigned long long neededBytes = 0;  // NoFreeSpace: what the write and its undo may take
    RewriteStep failedStep = RewriteStep::Write;  // WriteFailed: the step that failed
    long long brokenAt = -1;   // WriteFailed in the step Write: the byte of the file at which the write stopped
    int brokenLine = 0;        // WriteFailed in the step Write: the line of the new text that holds that byte (from 1)
    int retries = 0;           // how often the file had changed or been replaced and the text was made again
    int replacements = 0;      // how many of those were another file at the path, or none
    bool afterWrite = false;   // a write of ours had reached the file before this end (see the outcomes)
};

// Makes the new text from the file's current text; false when the change no
// longer applies to it.
using RedoChange = std::function<bool(const std::string& current, std::string* changed)>;

// Rewrites the file named path, resolved as target (its links followed),
// read earlier as oldText, to newText.
// The file is opened for reading and writing first; then the copy goes
// beside target as "<name>.XXXXXX", or else into spareFolder (created when
// missing; empty: none); kept hears its path before the file is touched.
// Where the file no longer holds oldText, redo makes the text again from what
// it holds (null: the rewrite is given up). On a file system that copies on
// write, the file system must have free twice the blocks from the first byte
// that differs to the end (new blocks for the write and again for its undo)
// and kRewriteMarginBlocks more. A longer text has its blocks reserved first
// where the file system offers that. The bytes from the first that differs
// are then written over the file, which is cut where the text is shorter and
// the file reads back as our bytes and the old one's tail, and synced. Then
// the file at path (links followed) must be ours and read back as the text;
// where another file has taken the path, or another program wrote ours
// meanwhile, the change is made again on what it holds, within the same
// kChangedFileRetries, once it holds a whole text (where oldText is JSON, one
// that parses; never our write over a longer text). A copy made again after
// a change is a new file renamed over the earlier one, which stays whole where
// that fails. The copy goes once the file holds the text, and wherever nothing
// was written.
KeptRewriteResult RewriteInPlaceKeepingCopy(const std::string& path, const std::string& target,
                                            const std::string& oldText, const std::string& newText,
                                            const std::string& spareFolder,
                                            const std::function<void(const std::string& keptPath)>& kept,
                                            const RedoChange& redo = RedoChange(),
                                            const FileRewriteOps& ops = SystemFileRewriteOps());
