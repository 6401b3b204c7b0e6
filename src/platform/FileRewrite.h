#pragma once

// Two ways of rewriting a file that already exists, for two kinds of file.
//
// The client's own files: replaced through a temporary sibling that is given
// the old file's mode (and owner, where the caller may give it), written,
// synced and renamed over the old one, so a failed write leaves the old file
// whole. Where the folder takes no new file, the file is truncated and
// written where it is: not atomic, but the alternative is not saving at all.
//
// Another program's files (the caster service's): rewritten in the file
// itself, so that its inode and all that hangs on it (owner, group, mode,
// ACLs, extended attributes, hard links) stay. The new text is first kept,
// synced, in a temporary file beside it or in a spare folder, so that a write
// that breaks off leaves the whole text somewhere.
//
// Nothing here logs: each call says what happened and the caller words it.

#include <cstddef>
#include <functional>
#include <string>

// The file behind path with every symbolic link followed; empty when it does
// not resolve (a missing file, a dangling link).
std::string ResolvedFilePath(const std::string& path);

// Writes size bytes to fd, again after an interruption; false with errno set.
bool WriteAllBytes(int fd, const char* data, size_t size);

// ---- the client's own files ----

// The two steps a folder or a file may refuse: make the temporary sibling
// from a "...XXXXXX" template (as mkstemp), and open the file itself for a
// rewrite in place (truncating). Each returns a descriptor, or -1 with errno set.
struct SiblingReplaceOps
{
    int (*makeTemporary)(char* pathTemplate);
    int (*openForRewrite)(const char* path);
};

// mkstemp, and open() for writing with truncation.
const SiblingReplaceOps& SystemSiblingReplaceOps();

enum class SiblingReplaceOutcome {
    Replaced,          // through the sibling and a rename
    RewrittenInPlace,  // no sibling could be made; the file itself rewritten
    NoFile,            // the file cannot be stat'ed: nothing written
    ReplaceFailed,     // the sibling could not be written or renamed: it is gone, the file untouched
    InPlaceRefused,    // no sibling, and the file cannot be opened: nothing written
    InPlaceFailed      // the rewrite in place broke off: the file may hold part of the text
};

struct SiblingReplaceResult
{
    SiblingReplaceOutcome outcome = SiblingReplaceOutcome::NoFile;
    int folderError = 0;  // errno of the refused sibling (RewrittenInPlace, InPlaceRefused, InPlaceFailed)
    int fileError = 0;    // errno of the refused open (InPlaceRefused)
};

// Replaces the file behind path (links followed; the link stays) with text.
SiblingReplaceResult ReplaceThroughSibling(const std::string& path, const std::string& text,
                                           const SiblingReplaceOps& ops = SystemSiblingReplaceOps());

// ---- another program's files ----

enum class KeptRewriteOutcome {
    Written,     // the file holds the text; the copy is removed unless removeError says otherwise
    NotKept,     // no place for the copy: the file is left as it was
    WriteFailed  // the file may hold part of the text; the copy at keptPath holds all of it
};

struct KeptRewriteResult
{
    KeptRewriteOutcome outcome = KeptRewriteOutcome::NotKept;
    std::string keptPath;     // where the copy is or was
    std::string besideError;  // NotKept: why not beside the file
    std::string spareError;   // NotKept: why not in the spare folder
    std::string writeError;   // WriteFailed
    std::string removeError;  // Written: why the copy could not be removed; empty once removed
};

// Rewrites target (a resolved path) from oldText, the text it holds, to
// newText. The copy goes beside target as "<name>.XXXXXX", or else into
// spareFolder (created when missing; empty: none); kept hears its path before
// the file is touched. Then the bytes from the first that differs are written
// over the file, which is cut to the new length and synced, and the copy goes.
KeptRewriteResult RewriteInPlaceKeepingCopy(const std::string& target, const std::string& oldText,
                                            const std::string& newText, const std::string& spareFolder,
                                            const std::function<void(const std::string& keptPath)>& kept);
