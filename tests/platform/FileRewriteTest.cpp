// The two rewrites of an existing file, over real files in the build folder
// (a file system that takes the immutable flag, which stands for a folder or
// file the caller may not write, root included).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileRewrite.h"
#include "PlatformPath.h"
#include "support/BoundedChild.h"
#include "support/FileSizeLimit.h"

namespace {

namespace fs = std::filesystem;

enum class Rule { Sibling, KeptCopy };

enum Setup : unsigned long long {
    kPlain = 0,
    kMissing = 1u << 0,       // no file at all
    kLink = 1u << 1,          // written through a symbolic link beside the file
    kLockFolder = 1u << 2,    // the folder takes no new file
    kLockFile = 1u << 3,      // the file may not be written
    kSizeLimit = 1u << 4,     // writes stop after kSizeLimitBytes bytes
    kNoSpare = 1u << 5,       // no spare folder given
    kSpareBlocked = 1u << 6,  // the spare folder would lie below a plain file
    kShorter = 1u << 7,       // the new text is shorter than the old
    kLonger = 1u << 8,        // the new text is longer than the old (its port line grows)
    kNoRoom = 1u << 9,        // no blocks can be reserved (ENOSPC)
    kReserveEIO = 1u << 10,   // the reservation fails with EIO
    kReserveEOPNOTSUPP = 1u << 11,  // the file system offers no reservation (EOPNOTSUPP)
    kReserveENOSYS = 1u << 12,      // nor does the kernel (ENOSYS)
    kReserveEINTR = 1u << 13,       // the first reservation is interrupted (EINTR)
    kLowSpace = 1u << 14,     // one block less free than the write, its undo and the margin take
    kEnoughSpace = 1u << 15,  // just enough free blocks
    kUncounted = 1u << 16,    // ramfs, which counts no blocks: none free, none in all
    kCutShortensThenFails = 1u << 17,  // the first cut cuts the file, then fails (ENOSPC), as on a full btrfs
    kCutRefused = 1u << 18,   // every cut fails without cutting (ENOSPC)
    kPrefix = 1u << 19,       // the new text is the old one's beginning
    kFullExt4 = 1u << 20,     // an ext4 with no block free
    kFullXfs = 1u << 21,      // an xfs with no block free
    kFullOverlay = 1u << 22,  // an overlay with no block free
    kRootReserve = 1u << 23,  // an ext4 with none free to users, root's reserve left (f_bavail 0, f_bfree 1000)
    kLargeFile = 1u << 24,    // the old text takes three blocks, its port line in the last
    kMuchLonger = 1u << 25,   // the new text is 3 bytes longer than the old
    kCutEINTR = 1u << 26,     // the first cut is interrupted (EINTR) having cut nothing
    kBcachefs = 1u << 27,     // the faked file system is bcachefs (btrfs where none is named)
    kZfs = 1u << 28,          // ZFS
    kNilfs2 = 1u << 29,       // nilfs2
    kNotJson = 1u << 30,      // the texts, the other program's too, are not JSON (no closing brace)
    kCopyLimit = 1u << 31,    // after the other program's write, files stop one byte short of its text's length
    kSyncFails = 1ull << 32,  // every sync of the file fails (EIO)
    kPortTo80 = 1ull << 33    // the port goes from 2101 to 80: the new text is 2 bytes shorter
};

// What the writes into the file itself do (the injected writeAt).
enum class WriteFault {
    None,
    NoNewBlock,      // a full disk: bytes within the file's size are written, none beyond (ENOSPC)
    FailsOnce,       // the first write fails (EIO) having written nothing; later ones work
    ShortThenFails,  // the first write takes half its bytes, the next fails (ENOSPC); later ones work
    ShortThenDead,   // the first write takes half its bytes, every later one fails (EIO)
    OnlyTheFirstWorks,  // the first write works, every later one fails (EIO)
    AllButTheLastThenFails  // the first write takes all its bytes but the last, the next fails (ENOSPC); later ones work
};

// What the other program does to the file while it is rewritten.
enum class Meddling {
    None,
    Once,          // writes it once, after the copy is kept (line 2 grows, the port line stays)
    Twice,         // writes it once, then again the first time the change is made anew
    EveryRead,     // writes it once, then again each time the change is made anew
    DropsThePort,  // writes it once without the port line
    RenamedOnce,   // puts a new file in its place by a rename, just before our first write
    RenamedAlways, // does so before each of our writes
    RenamedSameLengthOnce,      // as RenamedOnce, the new file as long as the old
    BeforeOurWrite,             // writes it in place (line 2 grows) between our last read and our write
    TailBeforeOurWrite,         // so, its last line growing instead
    AfterOurWrite,              // writes it in place (line 2 grows) just after our first write
    AfterOurWriteDropsThePort,  // writes it in place without the port line just after our first write
    AfterEachOfOurWrites,       // writes it in place just after each of our writes
    HalfBeforeTheWrite,         // writes half of its text, and no more, after the copy is kept
    HalfAfterOurWrite,          // writes half of its text, and no more, just after our first write
    EmptiedAfterOurWrite,       // cuts it to 0 bytes just after our first write
    RemovedAfterOurWrite,       // removes it just after our first write
    LinkLeftDanglingAfterOurWrite,  // points the link at a missing file just after our first write
    LinkReplacedByAFile,        // renames a new file over the link just before our first write
    LinkPointedAtANewFile,      // points the link at a new file just before our first write
    SameLengthAfterOurWrite,    // writes in place, just after our first write, the old text with line 2's value
                                // changed: a whole text of the old one's length
    OurLengthAfterOurWrite,     // so, our text with line 2's value changed: a whole text of our length
    SameLengthTailBeforeOurWrite,  // writes in place, between our last read and our write, the old text with a
                                   // value beyond our text's end changed, its length kept
    SameLengthHeadBeforeOurWrite,  // so, the old text with line 2's value changed: before the first byte we write
    FirstByteBeyondOursBeforeOurWrite,  // so, the old text with its closing brace moved up a line, which changes
                                        // the first byte beyond our text's end (port 80) and none after it
    RenamedOursAfterOurWrite    // puts a new file holding our text and a newline in its place just after our first write
};

constexpr rlim_t kSizeLimitBytes = 8;

struct RewriteCase
{
    const char* name;
    Rule rule;
    unsigned long long setup;
    int siblingErrno;    // the sibling cannot be made, with this errno (0: it can)
    WriteFault write;
    Meddling meddling;
    int outcome;         // SiblingReplaceOutcome or KeptRewriteOutcome
    const char* after;   // the file as named: "old", "new", "none" (no file), "mixed" (the broken-off write),
                         // "meddled new" (the other program's text with the new port), "meddled" (its last text),
                         // "torn" (its text, torn by our write that came after it)
    bool sameInode;      // the file is still the same inode (not checked where there is no file)
    bool copyLeft;       // the copy of our text stays (beside the file, or in the spare folder where the folder is locked)
    const char* reason;  // part of the reason given, or ""
    int retries;         // how often the text is made again (KeptCopy only)
};

constexpr int Out(SiblingReplaceOutcome o) { return static_cast<int>(o); }
constexpr int Out(KeptRewriteOutcome o) { return static_cast<int>(o); }

constexpr WriteFault kNoFault = WriteFault::None;
constexpr Meddling kAlone = Meddling::None;

const RewriteCase kCases[] = {
    {"SiblingMissingFileIsRefusedNothingCreated", Rule::Sibling, kMissing, 0, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::NoFile), "none", false, false, "", 0},
    {"SiblingReplacesKeepingModeAndOwner", Rule::Sibling, kPlain, 0, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::Replaced), "new", false, false, "", 0},
    {"SiblingFollowsALinkThatStays", Rule::Sibling, kLink, 0, kNoFault, kAlone, Out(SiblingReplaceOutcome::Replaced),
     "new", false, false, "", 0},
    {"SiblingWithoutRoomInTheFolderRewritesInPlace", Rule::Sibling, kLockFolder, 0, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::RewrittenInPlace), "new", true, false, "", 0},
    {"SiblingFailedWriteLeavesTheOldFileWhole", Rule::Sibling, kSizeLimit, 0, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::ReplaceFailed), "old", true, false, "", 0},
    {"SiblingNoRoomAndFileRefusedLeavesItUntouched", Rule::Sibling, kLockFolder | kLockFile, 0, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::InPlaceRefused), "old", true, false, "", 0},
    {"SiblingInPlaceWritePastTheSizeLimitLeavesTheOldText", Rule::Sibling, kLockFolder | kSizeLimit, 0, kNoFault,
     kAlone, Out(SiblingReplaceOutcome::InPlaceFailed), "old", true, false, "", 0},

    // Only a folder that refuses us the sibling for lack of permission sends the write into the file.
    {"SiblingRefusedEACCESRewritesInPlace", Rule::Sibling, kPlain, EACCES, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::RewrittenInPlace), "new", true, false, "", 0},
    {"SiblingRefusedEPERMRewritesInPlace", Rule::Sibling, kPlain, EPERM, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::RewrittenInPlace), "new", true, false, "", 0},
    {"SiblingRefusedENOSPCLeavesTheFile", Rule::Sibling, kPlain, ENOSPC, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::SiblingRefused), "old", true, false, "", 0},
    {"SiblingRefusedEDQUOTLeavesTheFile", Rule::Sibling, kPlain, EDQUOT, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::SiblingRefused), "old", true, false, "", 0},
    {"SiblingRefusedEMFILELeavesTheFile", Rule::Sibling, kPlain, EMFILE, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::SiblingRefused), "old", true, false, "", 0},
    {"SiblingRefusedENFILELeavesTheFile", Rule::Sibling, kPlain, ENFILE, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::SiblingRefused), "old", true, false, "", 0},
    {"SiblingRefusedEIOLeavesTheFile", Rule::Sibling, kPlain, EIO, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::SiblingRefused), "old", true, false, "", 0},

    // The write in place: over the old text, then cut; undone where it fails.
    {"InPlaceShorterTextNeedsNoNewBlock", Rule::Sibling, kShorter, EACCES, WriteFault::NoNewBlock, kAlone,
     Out(SiblingReplaceOutcome::RewrittenInPlace), "new", true, false, "", 0},
    {"InPlaceLongerTextWithoutANewBlockIsUndone", Rule::Sibling, kLonger, EACCES, WriteFault::NoNewBlock, kAlone,
     Out(SiblingReplaceOutcome::InPlaceFailed), "old", true, false, "", 0},
    {"InPlaceWriteFailingAtOnceLeavesTheOldText", Rule::Sibling, kPlain, EACCES, WriteFault::FailsOnce, kAlone,
     Out(SiblingReplaceOutcome::InPlaceFailed), "old", true, false, "", 0},
    {"InPlaceShortWriteIsUndone", Rule::Sibling, kLonger, EACCES, WriteFault::ShortThenFails, kAlone,
     Out(SiblingReplaceOutcome::InPlaceFailed), "old", true, false, "", 0},
    {"InPlaceShortWriteOfAShorterTextIsUndone", Rule::Sibling, kShorter, EACCES, WriteFault::ShortThenFails, kAlone,
     Out(SiblingReplaceOutcome::InPlaceFailed), "old", true, false, "", 0},
    {"InPlaceWriteThatCannotBeUndoneSaysSo", Rule::Sibling, kLonger, EACCES, WriteFault::ShortThenDead, kAlone,
     Out(SiblingReplaceOutcome::InPlaceBroken), "mixed", true, false, "", 0},

    {"KeptMissingFileIsNotOpenedNothingKept", Rule::KeptCopy, kMissing, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NotOpened), "none", false, false, "No such file", 0},
    {"KeptRewritesInPlaceAndDropsTheCopy", Rule::KeptCopy, kPlain, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::Written), "new", true, false, "", 0},
    {"KeptShorterTextCutsTheFile", Rule::KeptCopy, kShorter, 0, kNoFault, kAlone, Out(KeptRewriteOutcome::Written),
     "new", true, false, "", 0},
    {"KeptLongerTextIsWritten", Rule::KeptCopy, kLonger, 0, kNoFault, kAlone, Out(KeptRewriteOutcome::Written),
     "new", true, false, "", 0},
    {"KeptWithoutRoomBesideUsesTheSpareFolder", Rule::KeptCopy, kLockFolder, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::Written), "new", true, false, "", 0},
    {"KeptRefusedFileLeavesNothingBesideIt", Rule::KeptCopy, kLockFile, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NotOpened), "old", true, false, "Operation not permitted", 0},
    {"KeptRefusedFileLeavesNothingInTheSpareFolder", Rule::KeptCopy, kLockFolder | kLockFile, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NotOpened), "old", true, false, "Operation not permitted", 0},
    {"KeptNoSpareFolderLeavesTheFileAsItWas", Rule::KeptCopy, kLockFolder | kNoSpare, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NotKept), "old", true, false, "no such folder", 0},
    {"KeptSpareFolderThatCannotBeMadeLeavesTheFileAsItWas", Rule::KeptCopy, kLockFolder | kSpareBlocked, 0,
     kNoFault, kAlone, Out(KeptRewriteOutcome::NotKept), "old", true, false, "cannot create the folder", 0},
    {"KeptCopyThatCannotBeWrittenLeavesTheFileAsItWas", Rule::KeptCopy, kSizeLimit, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NotKept), "old", true, false, "File too large", 0},
    {"KeptFileChangedBeforeTheWriteGetsTheChangeOnItsNewText", Rule::KeptCopy, kPlain, 0, kNoFault, Meddling::Once,
     Out(KeptRewriteOutcome::Written), "meddled new", true, false, "", 1},
    {"KeptGrowingFileChangedBeforeTheWriteGetsTheChangeOnItsNewText", Rule::KeptCopy, kLonger, 0, kNoFault,
     Meddling::Once, Out(KeptRewriteOutcome::Written), "meddled new", true, false, "", 1},
    {"KeptFileChangedAtEveryReadIsGivenUp", Rule::KeptCopy, kPlain, 0, kNoFault, Meddling::EveryRead,
     Out(KeptRewriteOutcome::KeptChanging), "meddled", true, false, "", 3},
    {"KeptFileThatLostItsChangedLineIsLeftAlone", Rule::KeptCopy, kPlain, 0, kNoFault, Meddling::DropsThePort,
     Out(KeptRewriteOutcome::NotRedone), "meddled", true, false, "", 1},
    {"KeptLongerTextWithoutRoomWritesNothing", Rule::KeptCopy, kLonger | kNoRoom, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NotReserved), "old", true, false, "No space left", 0},
    {"KeptShortWriteIsUndoneAndTheCopyGoes", Rule::KeptCopy, kLonger, 0, WriteFault::ShortThenFails, kAlone,
     Out(KeptRewriteOutcome::WriteUndone), "old", true, false, "No space left", 0},
    {"KeptWriteThatCannotBeUndoneLeavesTheTextInTheCopy", Rule::KeptCopy, kLonger, 0, WriteFault::ShortThenDead,
     kAlone, Out(KeptRewriteOutcome::WriteFailed), "mixed", true, true, "Input/output error", 0},

    // Where blocks cannot be reserved by the file system's nature, the undo of a failed write keeps the old text.
    {"KeptReserveEOPNOTSUPPWritesWithoutIt", Rule::KeptCopy, kLonger | kReserveEOPNOTSUPP, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::Written), "new", true, false, "", 0},
    {"KeptReserveENOSYSWritesWithoutIt", Rule::KeptCopy, kLonger | kReserveENOSYS, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::Written), "new", true, false, "", 0},
    {"KeptReserveInterruptedOnceIsTriedAgain", Rule::KeptCopy, kLonger | kReserveEINTR, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::Written), "new", true, false, "", 0},
    {"KeptReserveEIOWritesNothing", Rule::KeptCopy, kLonger | kReserveEIO, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NotReserved), "old", true, false, "Input/output error", 0},
    {"KeptWriteWithoutAReservationThatBreaksOffIsUndone", Rule::KeptCopy, kLonger | kReserveEOPNOTSUPP, 0,
     WriteFault::ShortThenFails, kAlone, Out(KeptRewriteOutcome::WriteUndone), "old", true, false, "No space left", 0},

    // Free space for the write and its undo: 2 x 1 block of 4096 bytes and the margin of 4.
    {"KeptTooLittleFreeSpaceWritesNothing", Rule::KeptCopy, kLowSpace, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NoFreeSpace), "old", true, false, "free 20480 needed 24576", 0},
    // Every file system that copies on write is checked.
    {"KeptTooLittleFreeSpaceOnBcachefsWritesNothing", Rule::KeptCopy, kLowSpace | kBcachefs, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NoFreeSpace), "old", true, false, "free 20480 needed 24576", 0},
    {"KeptTooLittleFreeSpaceOnZfsWritesNothing", Rule::KeptCopy, kLowSpace | kZfs, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NoFreeSpace), "old", true, false, "free 20480 needed 24576", 0},
    {"KeptTooLittleFreeSpaceOnNilfs2WritesNothing", Rule::KeptCopy, kLowSpace | kNilfs2, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NoFreeSpace), "old", true, false, "free 20480 needed 24576", 0},
    {"KeptTooLittleFreeSpaceForALongerTextWritesNothing", Rule::KeptCopy, kLonger | kLowSpace, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NoFreeSpace), "old", true, false, "free 20480 needed 24576", 0},
    {"KeptJustEnoughFreeSpaceIsWritten", Rule::KeptCopy, kEnoughSpace, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::Written), "new", true, false, "", 0},
    {"KeptFileSystemThatCountsNoBlocksIsWritten", Rule::KeptCopy, kLonger | kUncounted, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::Written), "new", true, false, "", 0},

    // The counts are written out: a smaller kChangedFileRetries fails them.
    {"KeptFileChangedAtTheFirstTwoReadsIsWrittenAfterTwoRedos", Rule::KeptCopy, kPlain, 0, kNoFault,
     Meddling::Twice, Out(KeptRewriteOutcome::Written), "meddled new", true, false, "", 2},

    // A new file renamed into the path is the one that gets the change.
    {"KeptFileReplacedBeforeTheWriteGetsTheChangeOnTheNewFile", Rule::KeptCopy, kPlain, 0, kNoFault,
     Meddling::RenamedOnce, Out(KeptRewriteOutcome::Written), "meddled new", false, false, "", 1},
    {"KeptGrowingFileReplacedBeforeTheWriteGetsTheChangeOnTheNewFile", Rule::KeptCopy, kLonger, 0, kNoFault,
     Meddling::RenamedOnce, Out(KeptRewriteOutcome::Written), "meddled new", false, false, "", 1},
    // Our writes reached files that were then replaced: the copy stays.
    {"KeptFileReplacedAtEveryTryIsGivenUp", Rule::KeptCopy, kPlain, 0, kNoFault, Meddling::RenamedAlways,
     Out(KeptRewriteOutcome::KeptChanging), "meddled", false, true, "", 3},
    // A new file as long as the old takes a reservation of its own for the longer text.
    {"KeptSameLengthFileReplacedBeforeALongerWriteIsReservedAgain", Rule::KeptCopy, kLonger, 0, kNoFault,
     Meddling::RenamedSameLengthOnce, Out(KeptRewriteOutcome::Written), "meddled new", false, false, "", 1},
    // Our write went to the file replaced since: the new one is judged on its own, not as one we wrote.
    {"KeptFileReplacedAfterOurWriteByOurTextAndANewlineIsWrittenOnIt", Rule::KeptCopy, kPlain, 0, kNoFault,
     Meddling::RenamedOursAfterOurWrite, Out(KeptRewriteOutcome::Written), "meddled", false, false, "", 1},

    // An undo puts back the whole old text, whatever the cut did; no cut where nothing is cut off.
    {"InPlaceCutThatShortensThenFailsIsUndoneWhole", Rule::Sibling, kShorter | kCutShortensThenFails, EACCES,
     kNoFault, kAlone, Out(SiblingReplaceOutcome::InPlaceFailed), "old", true, false, "", 0},
    {"InPlaceCutToAPrefixThatShortensThenFailsIsUndoneWhole", Rule::Sibling, kPrefix | kCutShortensThenFails,
     EACCES, kNoFault, kAlone, Out(SiblingReplaceOutcome::InPlaceFailed), "old", true, false, "", 0},
    {"InPlaceSameLengthTextAsksNoCut", Rule::Sibling, kCutRefused, EACCES, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::RewrittenInPlace), "new", true, false, "", 0},
    {"InPlaceFailedCutWhoseUndoCannotWriteSaysSo", Rule::Sibling, kShorter | kCutShortensThenFails, EACCES,
     WriteFault::OnlyTheFirstWorks, kAlone, Out(SiblingReplaceOutcome::InPlaceBroken), "new", true, false, "", 0},
    {"KeptCutThatShortensThenFailsIsUndoneWhole", Rule::KeptCopy, kShorter | kCutShortensThenFails, 0, kNoFault,
     kAlone, Out(KeptRewriteOutcome::WriteUndone), "old", true, false, "No space left", 0},
    {"KeptCutToAPrefixThatShortensThenFailsIsUndoneWhole", Rule::KeptCopy, kPrefix | kCutShortensThenFails, 0,
     kNoFault, kAlone, Out(KeptRewriteOutcome::WriteUndone), "old", true, false, "No space left", 0},
    {"KeptSameLengthTextAsksNoCut", Rule::KeptCopy, kCutRefused, 0, kNoFault, kAlone, Out(KeptRewriteOutcome::Written),
     "new", true, false, "", 0},
    // A cut interrupted before it cut is asked again.
    {"KeptCutInterruptedOnceIsAskedAgain", Rule::KeptCopy, kShorter | kCutEINTR, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::Written), "new", true, false, "", 0},
    // A failed write that left the file longer than the old text is cut back by the undo.
    {"InPlaceLongerWriteFailingAtItsLastByteIsUndoneWhole", Rule::Sibling, kMuchLonger, EACCES,
     WriteFault::AllButTheLastThenFails, kAlone, Out(SiblingReplaceOutcome::InPlaceFailed), "old", true, false, "", 0},
    {"KeptLongerWriteFailingAtItsLastByteIsUndoneWhole", Rule::KeptCopy, kMuchLonger, 0,
     WriteFault::AllButTheLastThenFails, kAlone, Out(KeptRewriteOutcome::WriteUndone), "old", true, false,
     "No space left", 0},
    {"KeptFailedCutWhoseUndoCannotWriteLeavesTheTextInTheCopy", Rule::KeptCopy, kShorter | kCutShortensThenFails, 0,
     WriteFault::OnlyTheFirstWorks, kAlone, Out(KeptRewriteOutcome::WriteFailed), "new", true, true,
     "No space left on device|Input/output error", 0},
    // The text written and cut whole, the file cannot be synced, nor after its undo: the step that failed is the sync.
    {"KeptFailedSyncWhoseUndoCannotSyncLeavesTheTextInTheCopy", Rule::KeptCopy, kShorter | kSyncFails, 0, kNoFault,
     kAlone, Out(KeptRewriteOutcome::WriteFailed), "old", true, true, "Input/output error|Input/output error", 0},

    // Free space counts only where a rewrite takes new blocks: on a file system that copies on write.
    {"KeptFullExt4TakesASameLengthText", Rule::KeptCopy, kFullExt4, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::Written), "new", true, false, "", 0},
    {"KeptFullXfsTakesAShorterText", Rule::KeptCopy, kFullXfs | kShorter, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::Written), "new", true, false, "", 0},
    {"KeptFullOverlayIsNotChecked", Rule::KeptCopy, kFullOverlay, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::Written), "new", true, false, "", 0},
    {"KeptExt4WithOnlyRootsReserveTakesALongerText", Rule::KeptCopy, kRootReserve | kLonger, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::Written), "new", true, false, "", 0},
    // 2 x the last of three blocks and the margin: 6 free are enough; counted from byte 0 they would not be.
    {"KeptChangeInTheLastBlockOfALargeFileNeedsOnlyThatBlock", Rule::KeptCopy, kLargeFile | kEnoughSpace, 0,
     kNoFault, kAlone, Out(KeptRewriteOutcome::Written), "new", true, false, "", 0},

    // After our write the file is ours and holds our text, or the change is made again on what it holds.
    // Our bytes over a longer text written just before them are no text of
    // either program: not written, whatever our text's length; the copy stays.
    {"KeptFileWrittenJustBeforeOurWriteIsTornAndNotWritten", Rule::KeptCopy, kPlain, 0, kNoFault,
     Meddling::BeforeOurWrite, Out(KeptRewriteOutcome::NotWhole), "torn", true, true, "", 0},
    {"KeptShorterTextOverALongerTextWrittenJustBeforeItCutsNothing", Rule::KeptCopy, kShorter, 0, kNoFault,
     Meddling::BeforeOurWrite, Out(KeptRewriteOutcome::NotWhole), "torn", true, true, "", 0},
    {"KeptLongerTextOverALongerTextWrittenJustBeforeItIsNotWritten", Rule::KeptCopy, kLonger, 0, kNoFault,
     Meddling::BeforeOurWrite, Out(KeptRewriteOutcome::NotWhole), "torn", true, true, "", 0},
    {"KeptFileWrittenJustAfterOurWriteGetsTheChangeAgain", Rule::KeptCopy, kPlain, 0, kNoFault,
     Meddling::AfterOurWrite, Out(KeptRewriteOutcome::Written), "meddled new", true, false, "", 1},
    // Its text is whole: our cut, which came after it, must not cut it.
    {"KeptShorterTextWrittenJustBeforeTheOtherProgramsTextCutsNothingOfIt", Rule::KeptCopy, kShorter, 0, kNoFault,
     Meddling::AfterOurWrite, Out(KeptRewriteOutcome::Written), "meddled new", true, false, "", 1},
    {"KeptLongerTextWrittenJustBeforeTheOtherProgramsTextGetsTheChangeAgain", Rule::KeptCopy, kLonger, 0, kNoFault,
     Meddling::AfterOurWrite, Out(KeptRewriteOutcome::Written), "meddled new", true, false, "", 1},
    // Nor where its text is as long as the old one: the file's size tells nothing, what it reads back does.
    {"KeptShorterPortWrittenJustBeforeATextOfTheOldLengthCutsNothingOfIt", Rule::KeptCopy, kPortTo80, 0, kNoFault,
     Meddling::SameLengthAfterOurWrite, Out(KeptRewriteOutcome::Written), "meddled new", true, false, "", 1},
    // Our text read back, but beyond it another tail than the old text's, from its first byte: not ours to cut.
    {"KeptShorterTextOverATextOfTheOldLengthWrittenJustBeforeItCutsNothing", Rule::KeptCopy, kShorter, 0, kNoFault,
     Meddling::SameLengthTailBeforeOurWrite, Out(KeptRewriteOutcome::NotWhole), "torn", true, true, "", 0},
    {"KeptShorterPortOverATextChangedAtTheFirstByteBeyondOursCutsNothing", Rule::KeptCopy, kPortTo80, 0, kNoFault,
     Meddling::FirstByteBeyondOursBeforeOurWrite, Out(KeptRewriteOutcome::NotWhole), "torn", true, true, "", 0},
    // Before the first byte we write the file was never ours: a change there is the other program's, and stays.
    {"KeptShorterPortOverATextChangedBeforeOurFirstByteIsWrittenOnIt", Rule::KeptCopy, kPortTo80, 0, kNoFault,
     Meddling::SameLengthHeadBeforeOurWrite, Out(KeptRewriteOutcome::Written), "meddled new", true, false, "", 1},
    // A whole text of our length written after ours is the other program's, not ours over a longer text.
    {"KeptFileWrittenJustAfterOurWriteWithATextOfOurLengthIsWrittenOnIt", Rule::KeptCopy, kPlain, 0, kNoFault,
     Meddling::OurLengthAfterOurWrite, Out(KeptRewriteOutcome::Written), "meddled", true, false, "", 1},
    // There our text's end lies 1 byte short of the other text's end, and its last byte is white space.
    {"KeptLongerTextOverALongerTailWrittenJustBeforeItIsNotWritten", Rule::KeptCopy, kLonger, 0, kNoFault,
     Meddling::TailBeforeOurWrite, Out(KeptRewriteOutcome::NotWhole), "torn", true, true, "", 0},
    // A text that does not parse as the first did is read again, and never changed.
    {"KeptFileHalfWrittenAtEveryReadIsLeftAlone", Rule::KeptCopy, kPlain, 0, kNoFault, Meddling::HalfBeforeTheWrite,
     Out(KeptRewriteOutcome::NotWhole), "meddled", true, false, "", 3},
    {"KeptFileHalfWrittenAfterOurWriteKeepsTheCopy", Rule::KeptCopy, kPlain, 0, kNoFault,
     Meddling::HalfAfterOurWrite, Out(KeptRewriteOutcome::NotWhole), "meddled", true, true, "", 3},
    // The file read back before the cut is shorter than where our bytes begin: no cut, no text to judge.
    {"KeptShorterPortOverAFileEmptiedJustAfterOurWriteKeepsTheCopy", Rule::KeptCopy, kPortTo80, 0, kNoFault,
     Meddling::EmptiedAfterOurWrite, Out(KeptRewriteOutcome::NotWhole), "meddled", true, true, "", 3},
    // A file that was not JSON to begin with is not judged by it.
    {"KeptFileNotJsonChangedBeforeTheWriteGetsTheChangeOnItsNewText", Rule::KeptCopy, kNotJson, 0, kNoFault,
     Meddling::Once, Out(KeptRewriteOutcome::Written), "meddled new", true, false, "", 1},
    // The copy made again is a new file: where it cannot take the text, the earlier copy stays whole.
    {"KeptCopyThatCannotTakeTheTextMadeAgainStaysWhole", Rule::KeptCopy, kCopyLimit, 0, kNoFault,
     Meddling::AfterOurWrite, Out(KeptRewriteOutcome::NotKept), "meddled", true, true, "File too large", 1},
    {"KeptFileThatLostItsPortLineAfterOurWriteKeepsTheCopy", Rule::KeptCopy, kPlain, 0, kNoFault,
     Meddling::AfterOurWriteDropsThePort, Out(KeptRewriteOutcome::NotRedone), "meddled", true, true, "", 1},
    {"KeptFileChangedAfterEachOfOurWritesKeepsTheCopy", Rule::KeptCopy, kPlain, 0, kNoFault,
     Meddling::AfterEachOfOurWrites, Out(KeptRewriteOutcome::KeptChanging), "meddled", true, true, "", 3},
    {"KeptPathRemovedAfterOurWriteIsNotWrittenAndKeepsTheCopy", Rule::KeptCopy, kPlain, 0, kNoFault,
     Meddling::RemovedAfterOurWrite, Out(KeptRewriteOutcome::NotOpened), "none", false, true, "No such file", 1},
    {"KeptLinkLeftDanglingAfterOurWriteIsNotWrittenAndSaysWhereItLeads", Rule::KeptCopy, kLink, 0, kNoFault,
     Meddling::LinkLeftDanglingAfterOurWrite, Out(KeptRewriteOutcome::NotOpened), "dangling", true, true,
     "No such file", 1},
    {"KeptLinkReplacedByAFileGetsTheChangeOnThatFile", Rule::KeptCopy, kLink, 0, kNoFault,
     Meddling::LinkReplacedByAFile, Out(KeptRewriteOutcome::Written), "meddled new", false, false, "", 1},
    {"KeptLinkPointedAtANewFileGetsTheChangeOnThatFile", Rule::KeptCopy, kLink, 0, kNoFault,
     Meddling::LinkPointedAtANewFile, Out(KeptRewriteOutcome::Written), "meddled new", false, false, "", 1},
};

// The service's file as the tests write it: line 2 and the port line vary.
std::string ServiceText(const std::string& a, const std::string& port)
{
    return "{\n\t\"a\":\t" + a + ",\n\t\t\"port\":\t" + port + ",\n\t\"tail\":\t\"kept as it is\"\n}\n";
}

const std::string kOld = ServiceText("1", "2100");
const std::string kNew = ServiceText("1", "2101");
const std::string kLong = ServiceText("1", "65000");
const std::string kShort = "{\n\t\"a\":\t1\n}\n";

// The injected operations and what they do in the running case.
struct Injected
{
    int siblingErrno = 0;
    WriteFault write = WriteFault::None;
    int writes = 0;
    int reserveErrno = 0;    // the reservation fails with this errno (0: it works)
    int reserveFailures = 0; // that many times (-1: always)
    int reserves = 0;        // reservations asked for
    unsigned cutFault = 0;   // kCutShortensThenFails, kCutRefused or 0
    int cuts = 0;            // cuts asked for
    bool syncFails = false;  // every sync of the file fails (EIO)
    bool fakeSpace = false;  // the file-system probe answers with the numbers below
    unsigned long fileSystem = 0;  // its type (f_type)
    fsblkcnt_t availableBlocks = 0;
    fsblkcnt_t freeBlocks = 0;
    fsblkcnt_t totalBlocks = 0;
    // The other program, just before or just after our writes into the file,
    // that many times (-1: at each).
    std::function<void()> meddleBefore;
    int meddlesBefore = 0;
    std::function<void()> meddleAfter;
    int meddlesAfter = 0;
};
Injected g_Injected;

// What the other program wrote last, and how often it wrote.
std::string g_Meddled;
int g_Meddlings = 0;

// The other program's write: in place, or through a new file renamed over the old.
void Meddle(const std::string& path, const std::string& text, bool byRename)
{
    g_Meddled = text;
    ++g_Meddlings;
    const std::string written = byRename ? path + ".swap" : path;
    std::ofstream(written, std::ios::binary | std::ios::trunc) << text;
    if (byRename) {
        chmod(written.c_str(), 0640);
        if (geteuid() == 0 && chown(written.c_str(), 65534, 65534) != 0)
            ADD_FAILURE() << "chown " << written;
        if (rename(written.c_str(), path.c_str()) != 0)
            ADD_FAILURE() << "rename " << written << ": " << strerror(errno);
    }
}

// The running case's texts are not JSON (kNotJson).
bool g_NotJson = false;

// The service's file as the other program writes it the n-th time (from 1).
std::string ServiceText(const std::string& a, const std::string& port);
std::string MeddledText(int n)
{
    const std::string text = ServiceText(std::to_string(99 + n), "2100");
    return g_NotJson ? text.substr(0, text.rfind('}')) : text;
}

// The text with its port line's value set to port, as the service's caller
// makes the change again; false where it has no port line.
bool WithPort(const std::string& text, const std::string& port, std::string* out)
{
    const std::string key = "\"port\":\t";
    const size_t at = text.find(key);
    const size_t end = at == std::string::npos ? at : text.find(',', at);
    if (end == std::string::npos)
        return false;
    *out = text;
    out->replace(at + key.size(), end - at - key.size(), port);
    return true;
}

// The text with line 2's value 1 made 2, its length kept.
std::string LineTwoChanged(std::string text)
{
    const std::string line = "\t\"a\":\t1,";
    const size_t at = text.find(line);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no line 2 to change in " << text;
        return text;
    }
    text[at + line.size() - 2] = '2';
    return text;
}

// Calls meddle if it is still to come (count -1: always).
void MeddleIfDue(const std::function<void()>& meddle, int* count)
{
    if (!meddle || *count == 0)
        return;
    if (*count > 0)
        --*count;
    meddle();
}

int InjectedMakeTemporary(char* pathTemplate)
{
    if (g_Injected.siblingErrno != 0) {
        errno = g_Injected.siblingErrno;
        return -1;
    }
    return SystemFileRewriteOps().makeTemporary(pathTemplate);
}

int InjectedOpen(const char* path)
{
    return SystemFileRewriteOps().openForRewrite(path);
}

ssize_t InjectedWrite(int fd, const void* data, size_t size, off_t offset);

ssize_t InjectedWriteAt(int fd, const void* data, size_t size, off_t offset)
{
    MeddleIfDue(g_Injected.meddleBefore, &g_Injected.meddlesBefore);
    const ssize_t written = InjectedWrite(fd, data, size, offset);
    if (written >= 0)
        MeddleIfDue(g_Injected.meddleAfter, &g_Injected.meddlesAfter);
    return written;
}

ssize_t InjectedWrite(int fd, const void* data, size_t size, off_t offset)
{
    const int call = ++g_Injected.writes;
    const auto fail = [](int error) {
        errno = error;
        return ssize_t(-1);
    };
    switch (g_Injected.write) {
    case WriteFault::None:
        break;
    case WriteFault::NoNewBlock: {
        struct stat info {};
        fstat(fd, &info);
        if (offset >= info.st_size)
            return fail(ENOSPC);
        size = std::min(size, static_cast<size_t>(info.st_size - offset));
        break;
    }
    case WriteFault::FailsOnce:
        if (call == 1)
            return fail(EIO);
        break;
    case WriteFault::ShortThenFails:
        if (call == 2)
            return fail(ENOSPC);
        if (call == 1)
            size = std::max<size_t>(1, size / 2);
        break;
    case WriteFault::ShortThenDead:
        if (call > 1)
            return fail(EIO);
        size = std::max<size_t>(1, size / 2);
        break;
    case WriteFault::OnlyTheFirstWorks:
        if (call > 1)
            return fail(EIO);
        break;
    case WriteFault::AllButTheLastThenFails:
        if (call == 2)
            return fail(ENOSPC);
        if (call == 1)
            size = std::max<size_t>(1, size - 1);
        break;
    }
    return SystemFileRewriteOps().writeAt(fd, data, size, offset);
}

int InjectedReserve(int fd, off_t length)
{
    ++g_Injected.reserves;
    if (g_Injected.reserveErrno != 0 && g_Injected.reserveFailures != 0) {
        if (g_Injected.reserveFailures > 0)
            --g_Injected.reserveFailures;
        errno = g_Injected.reserveErrno;
        return -1;
    }
    return SystemFileRewriteOps().reserve(fd, length);
}

int InjectedFreeSpace(int fd, struct statfs* info)
{
    if (!g_Injected.fakeSpace)
        return SystemFileRewriteOps().freeSpace(fd, info);
    *info = {};
    info->f_type = static_cast<decltype(info->f_type)>(g_Injected.fileSystem);
    info->f_bsize = 4096;
    info->f_frsize = 4096;
    info->f_blocks = g_Injected.totalBlocks;
    info->f_bfree = g_Injected.freeBlocks;
    info->f_bavail = g_Injected.availableBlocks;
    return 0;
}

int InjectedCut(int fd, off_t length)
{
    ++g_Injected.cuts;
    if (g_Injected.cutFault == kCutEINTR && g_Injected.cuts == 1) {
        errno = EINTR;
        return -1;
    }
    if (g_Injected.cutFault == kCutRefused || (g_Injected.cutFault == kCutShortensThenFails && g_Injected.cuts == 1)) {
        if (g_Injected.cutFault == kCutShortensThenFails && ftruncate(fd, length) != 0)
            ADD_FAILURE() << "ftruncate: " << strerror(errno);
        errno = ENOSPC;
        return -1;
    }
    return SystemFileRewriteOps().cut(fd, length);
}

int InjectedSync(int fd)
{
    if (g_Injected.syncFails) {
        errno = EIO;
        return -1;
    }
    return SystemFileRewriteOps().sync(fd);
}

const FileRewriteOps kInjectedOps = {InjectedMakeTemporary, InjectedOpen, InjectedWriteAt, InjectedReserve,
                                     InjectedFreeSpace, InjectedCut, InjectedSync};

// The other program's text torn by our write of text over old that came just after it.
std::string Torn(const std::string& old, const std::string& text, const std::string& meddled)
{
    size_t same = 0;
    while (same < old.size() && same < text.size() && old[same] == text[same])
        ++same;
    const std::string rest = meddled.size() > text.size() ? meddled.substr(text.size()) : "";
    return meddled.substr(0, same) + text.substr(same) + rest;
}

// The file after a write that took the first half of what differs and no more.
std::string Mixed(const std::string& old, const std::string& text)
{
    size_t same = 0;
    while (same < old.size() && same < text.size() && old[same] == text[same])
        ++same;
    const size_t half = std::max<size_t>(1, (text.size() - same) / 2);
    return old.substr(0, same) + text.substr(same, half) + (same + half < old.size() ? old.substr(same + half) : "");
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

bool SetImmutable(const std::string& path, bool on)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    int flags = 0;
    bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0)
        close(fd);
    return ok;
}

// Writes past kSizeLimitBytes fail with EFBIG.
class SizeLimit : public OrvaneTest::FileSizeLimit
{
public:
    explicit SizeLimit(rlim_t bytes = kSizeLimitBytes) : FileSizeLimit(bytes) {}
};

class FileRewriteTest : public ::testing::TestWithParam<RewriteCase>
{
protected:
    void SetUp() override
    {
        std::string root = GetExeDirectory() + "/file-rewrite-XXXXXX";
        ASSERT_NE(mkdtemp(&root[0]), nullptr) << strerror(errno);
        m_Root = root;
        m_Folder = m_Root + "/folder";
        fs::create_directory(m_Folder);
    }
    void TearDown() override
    {
        for (const std::string& path : m_Locked)
            SetImmutable(path, false);
        std::error_code error;
        fs::remove_all(m_Root, error);
    }
    // False (the case skipped) where the file system or the caller may not set the flag.
    bool Lock(const std::string& path)
    {
        if (!SetImmutable(path, true))
            return false;
        m_Locked.push_back(path);
        return true;
    }

    std::string m_Root;
    std::string m_Folder;
    std::vector<std::string> m_Locked;
};

TEST_P(FileRewriteTest, RewritesAsItsRuleSays)
{
    const RewriteCase& c = GetParam();
    const std::string file = m_Folder + "/service.json";
    const std::string link = m_Folder + "/link.json";
    const std::string other = m_Folder + "/other.json";
    // The file as the caller names it, and as the other program reads it.
    const std::string named = (c.setup & kLink) ? link : file;
    // Three blocks of 4096 bytes, the port line in the last.
    const std::string large = std::string(9000, '7');
    g_NotJson = (c.setup & kNotJson) != 0;
    const auto notJson = [](const std::string& text) { return text.substr(0, text.rfind('}')); };
    const std::string oldText = (c.setup & kLargeFile) ? ServiceText(large, "2100")
                                : (c.setup & kPortTo80) ? ServiceText("1", "2101")
                                : g_NotJson            ? notJson(kOld)
                                                       : kOld;
    const std::string newText = (c.setup & kShorter)     ? kShort
                                : (c.setup & kLonger)    ? kLong
                                : (c.setup & kMuchLonger) ? ServiceText("1", "2100999")
                                : (c.setup & kPrefix)    ? oldText.substr(0, oldText.rfind("\t\"tail\""))
                                : (c.setup & kLargeFile) ? ServiceText(large, "2101")
                                : (c.setup & kPortTo80)  ? ServiceText("1", "80")
                                : g_NotJson              ? notJson(kNew)
                                                         : kNew;
    const std::string newPort = (c.setup & kLonger)      ? "65000"
                                : (c.setup & kMuchLonger) ? "2100999"
                                : (c.setup & kPortTo80)   ? "80"
                                                          : "2101";
    std::string spare = m_Root + "/spare";
    if (c.setup & kNoSpare)
        spare.clear();
    if (c.setup & kSpareBlocked) {
        WriteFile(m_Root + "/plain", "");
        spare = m_Root + "/plain/spare";
    }
    const bool root = geteuid() == 0;
    struct stat before {};
    if (!(c.setup & kMissing)) {
        WriteFile(file, oldText);
        ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        if (root) {
            ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(stat(file.c_str(), &before), 0);
    }
    if (c.setup & kLink) {
        ASSERT_EQ(symlink("service.json", link.c_str()), 0);
    }
    if (((c.setup & kLockFile) && !Lock(file)) || ((c.setup & kLockFolder) && !Lock(m_Folder)))
        GTEST_SKIP() << "the build folder's file system or this user may not set the immutable flag";
    g_Injected = Injected();
    g_Injected.siblingErrno = c.siblingErrno;
    g_Injected.write = c.write;
    const std::pair<unsigned, int> reserveFaults[] = {
        {kNoRoom, ENOSPC}, {kReserveEIO, EIO}, {kReserveEOPNOTSUPP, EOPNOTSUPP}, {kReserveENOSYS, ENOSYS},
        {kReserveEINTR, EINTR}};
    for (const auto& fault : reserveFaults) {
        if (c.setup & fault.first) {
            g_Injected.reserveErrno = fault.second;
            g_Injected.reserveFailures = fault.second == EINTR ? 1 : -1;
        }
    }
    g_Injected.cutFault = c.setup & (kCutShortensThenFails | kCutRefused | kCutEINTR);
    g_Injected.syncFails = (c.setup & kSyncFails) != 0;
    // Free blocks against the 6 that the write of one block, its undo and the margin take.
    constexpr unsigned kFakeSpace =
        kLowSpace | kEnoughSpace | kUncounted | kFullExt4 | kFullXfs | kFullOverlay | kRootReserve;
    g_Injected.fakeSpace = (c.setup & kFakeSpace) != 0;
    g_Injected.fileSystem = (c.setup & kUncounted)                  ? 0x858458F6   // ramfs
                            : (c.setup & (kFullExt4 | kRootReserve)) ? 0xEF53      // ext4
                            : (c.setup & kFullXfs)                   ? 0x58465342  // xfs
                            : (c.setup & kFullOverlay)               ? 0x794C7630  // overlayfs
                            : (c.setup & kBcachefs)                  ? 0xCA451A4E  // bcachefs
                            : (c.setup & kZfs)                       ? 0x2FC12FC1  // ZFS
                            : (c.setup & kNilfs2)                    ? 0x3434      // nilfs2
                                                                     : 0x9123683E;  // btrfs
    g_Injected.totalBlocks = (c.setup & kUncounted) ? 0 : 1000;
    g_Injected.availableBlocks = (c.setup & kLowSpace) ? 5 : (c.setup & kEnoughSpace) ? 6 : 0;
    // btrfs counts unallocated and metadata space in f_bfree too, root's reserve is in it on ext4.
    g_Injected.freeBlocks =
        (c.setup & (kRootReserve | kLowSpace | kEnoughSpace)) ? 1000 : g_Injected.availableBlocks;
    g_Meddled.clear();
    g_Meddlings = 0;
    // In place, as the service writes it.
    const auto meddle = [&](const std::string& text) { Meddle(file, text, false); };
    const std::string withoutPort = "{\n\t\"a\":\t100,\n\t\t\"host\":\t\"a\"\n}\n";
    std::string torn;  // the file just after our write that came after the other program's
    // Half of the other program's text: where it is still writing it.
    const std::string half = MeddledText(1).substr(0, MeddledText(1).size() / 2);
    // Set by the other program's write where the case says so, until the rewrite returns.
    std::optional<SizeLimit> copyLimit;
    switch (c.meddling) {
    case Meddling::RenamedOnce:
    case Meddling::RenamedAlways:
        g_Injected.meddleBefore = [&] { Meddle(file, MeddledText(g_Meddlings + 1), true); };
        g_Injected.meddlesBefore = c.meddling == Meddling::RenamedOnce ? 1 : -1;
        break;
    case Meddling::RenamedSameLengthOnce:
        g_Injected.meddleBefore = [&] { Meddle(file, ServiceText("2", "2100"), true); };
        g_Injected.meddlesBefore = 1;
        break;
    case Meddling::BeforeOurWrite:
    case Meddling::TailBeforeOurWrite:
    case Meddling::SameLengthTailBeforeOurWrite:
    case Meddling::SameLengthHeadBeforeOurWrite:
    case Meddling::FirstByteBeyondOursBeforeOurWrite:
        g_Injected.meddleBefore = [&] {
            std::string text = MeddledText(1);
            if (c.meddling == Meddling::TailBeforeOurWrite) {
                text = oldText;
                text.replace(text.find("kept as it is"), 13, "kept as it is!!");
            }
            if (c.meddling == Meddling::SameLengthTailBeforeOurWrite) {
                text = oldText;
                text.replace(text.find("kept as it is"), 13, "kept as it IS");
            }
            if (c.meddling == Meddling::SameLengthHeadBeforeOurWrite)
                text = LineTwoChanged(oldText);
            if (c.meddling == Meddling::FirstByteBeyondOursBeforeOurWrite) {
                text = oldText;
                text.replace(text.size() - 3, 3, "}\n\n");
                EXPECT_NE(text[newText.size()], oldText[newText.size()]);
                EXPECT_EQ(text.substr(newText.size() + 1), oldText.substr(newText.size() + 1));
            }
            meddle(text);
            torn = Torn(oldText, newText, text);
        };
        g_Injected.meddlesBefore = 1;
        break;
    case Meddling::AfterOurWrite:
    case Meddling::AfterEachOfOurWrites:
        g_Injected.meddleAfter = [&] {
            meddle(MeddledText(g_Meddlings + 1));
            if (c.setup & kCopyLimit)
                copyLimit.emplace(g_Meddled.size() - 1);
        };
        g_Injected.meddlesAfter = c.meddling == Meddling::AfterOurWrite ? 1 : -1;
        break;
    case Meddling::HalfAfterOurWrite:
        g_Injected.meddleAfter = [&] { meddle(half); };
        g_Injected.meddlesAfter = 1;
        break;
    case Meddling::EmptiedAfterOurWrite:
        g_Injected.meddleAfter = [&] { meddle(""); };
        g_Injected.meddlesAfter = 1;
        break;
    case Meddling::SameLengthAfterOurWrite:
    case Meddling::OurLengthAfterOurWrite:
        g_Injected.meddleAfter = [&] {
            meddle(LineTwoChanged(c.meddling == Meddling::SameLengthAfterOurWrite ? oldText : newText));
        };
        g_Injected.meddlesAfter = 1;
        break;
    case Meddling::RenamedOursAfterOurWrite:
        g_Injected.meddleAfter = [&] { Meddle(file, newText + "\n", true); };
        g_Injected.meddlesAfter = 1;
        break;
    case Meddling::AfterOurWriteDropsThePort:
        g_Injected.meddleAfter = [&] { meddle(withoutPort); };
        g_Injected.meddlesAfter = 1;
        break;
    case Meddling::RemovedAfterOurWrite:
        g_Injected.meddleAfter = [&] {
            if (unlink(file.c_str()) != 0)
                ADD_FAILURE() << "unlink " << file << ": " << strerror(errno);
        };
        g_Injected.meddlesAfter = 1;
        break;
    case Meddling::LinkLeftDanglingAfterOurWrite:
        g_Injected.meddleAfter = [&] {
            const std::string swap = link + ".swap";
            if (symlink("gone.json", swap.c_str()) != 0 || rename(swap.c_str(), link.c_str()) != 0)
                ADD_FAILURE() << "the link not pointed at a missing file: " << strerror(errno);
        };
        g_Injected.meddlesAfter = 1;
        break;
    case Meddling::LinkReplacedByAFile:
        g_Injected.meddleBefore = [&] { Meddle(link, MeddledText(1), true); };
        g_Injected.meddlesBefore = 1;
        break;
    case Meddling::LinkPointedAtANewFile:
        g_Injected.meddleBefore = [&] {
            Meddle(other, MeddledText(1), true);
            const std::string swap = link + ".swap";
            if (symlink("other.json", swap.c_str()) != 0 || rename(swap.c_str(), link.c_str()) != 0)
                ADD_FAILURE() << "the link not pointed at " << other << ": " << strerror(errno);
        };
        g_Injected.meddlesBefore = 1;
        break;
    default:
        break;
    }
    // Another file at the path after our write: its inode number is no mark.
    const bool anotherFile = c.meddling == Meddling::RenamedOnce || c.meddling == Meddling::RenamedAlways
        || c.meddling == Meddling::RenamedSameLengthOnce || c.meddling == Meddling::RemovedAfterOurWrite
        || c.meddling == Meddling::LinkReplacedByAFile || c.meddling == Meddling::LinkPointedAtANewFile
        || c.meddling == Meddling::LinkLeftDanglingAfterOurWrite || c.meddling == Meddling::RenamedOursAfterOurWrite;

    int outcome = -1;
    std::string reason;
    std::string keptPath;
    std::string textWhenKept;
    int keptCalls = 0;
    if (c.rule == Rule::Sibling) {
        SiblingReplaceResult result;
        {
            std::optional<SizeLimit> limit;
            if (c.setup & kSizeLimit)
                limit.emplace();
            result = ReplaceThroughSibling(named, newText, kInjectedOps);
        }
        outcome = Out(result.outcome);
        if (c.siblingErrno != 0) {
            EXPECT_EQ(result.folderError, c.siblingErrno);
        } else if (c.setup & kLockFolder) {
            EXPECT_EQ(result.folderError, EPERM);
        }
        if (result.outcome == SiblingReplaceOutcome::InPlaceRefused) {
            EXPECT_EQ(result.fileError, EPERM);
        }
        if (result.outcome == SiblingReplaceOutcome::InPlaceFailed
            || result.outcome == SiblingReplaceOutcome::InPlaceBroken) {
            EXPECT_NE(result.writeError, 0);
        }
        EXPECT_EQ(result.restoreError != 0, result.outcome == SiblingReplaceOutcome::InPlaceBroken);
    } else {
        KeptRewriteResult result;
        // The port line made again on the other program's text, as the service's caller does.
        const auto redo = [&](const std::string& current, std::string* changed) {
            if (!WithPort(current, newPort, changed))
                return false;
            if (c.meddling == Meddling::EveryRead || (c.meddling == Meddling::Twice && g_Meddlings < 2))
                meddle(MeddledText(g_Meddlings + 1));
            return true;
        };
        {
            std::optional<SizeLimit> limit;
            if (c.setup & kSizeLimit)
                limit.emplace();
            result = RewriteInPlaceKeepingCopy(
                named, file, (c.setup & kMissing) ? std::string() : oldText, newText, spare,
                [&](const std::string& path) {
                    ++keptCalls;
                    keptPath = path;
                    textWhenKept = ReadFile(file);
                    if (c.meddling == Meddling::DropsThePort)
                        meddle(withoutPort);
                    else if (c.meddling == Meddling::HalfBeforeTheWrite)
                        meddle(half);
                    else if (c.meddling == Meddling::Once || c.meddling == Meddling::Twice
                             || c.meddling == Meddling::EveryRead)
                        meddle(MeddledText(1));
                },
                redo, kInjectedOps);
            copyLimit.reset();
        }
        outcome = Out(result.outcome);
        reason = result.fileError + "|" + result.besideError + "|" + result.spareError + "|" + result.writeError + "|"
            + result.restoreError + "|" + result.removeError + "|free " + std::to_string(result.freeBytes)
            + " needed " + std::to_string(result.neededBytes);
        if (result.outcome == KeptRewriteOutcome::NotReserved) {
            EXPECT_EQ(result.reserveErrno, g_Injected.reserveErrno);
        }
        if (c.setup & kReserveEINTR) {
            EXPECT_EQ(g_Injected.reserves, 2);  // the interrupted one and the one that works
        }
        if (c.meddling == Meddling::RenamedSameLengthOnce) {
            EXPECT_EQ(g_Injected.reserves, 2);  // one for each file
        }
        if (result.outcome == KeptRewriteOutcome::WriteFailed && c.write == WriteFault::ShortThenDead) {
            // The first write took half of the 34 bytes from byte 21 (the port's first digit) on.
            EXPECT_EQ(result.failedStep, RewriteStep::Write);
            EXPECT_EQ(result.brokenAt, 38);
            EXPECT_EQ(result.brokenLine, 4);
        }
        if (result.outcome == KeptRewriteOutcome::WriteFailed && (c.setup & kCutShortensThenFails)) {
            // The whole text was written: the cut failed, no byte broke off.
            EXPECT_EQ(result.failedStep, RewriteStep::Cut);
            EXPECT_EQ(result.brokenAt, -1);
        }
        if (c.setup & kSyncFails) {
            // The whole text was written and cut: the sync failed, no byte broke off.
            EXPECT_EQ(result.failedStep, RewriteStep::Sync);
            EXPECT_EQ(result.brokenAt, -1);
        }
        EXPECT_EQ(result.keptPath, keptPath);
        EXPECT_TRUE(result.removeError.empty()) << result.removeError;
        // After a write of ours, only a written end drops the copy.
        if (result.outcome != KeptRewriteOutcome::Written && result.outcome != KeptRewriteOutcome::WriteFailed) {
            EXPECT_EQ(result.afterWrite, c.copyLeft);
        }
        if ((result.outcome == KeptRewriteOutcome::NotOpened || result.outcome == KeptRewriteOutcome::NotKept)
            && !result.afterWrite) {
            EXPECT_EQ(keptCalls, 0);
        } else {
            // The copy is made, and named, before the file is touched.
            EXPECT_EQ(keptCalls, 1);
            EXPECT_EQ(textWhenKept, oldText);
        }
        EXPECT_EQ(result.retries, c.retries);
        // What the path leads to once it leads to no file we could open.
        EXPECT_EQ(result.pathLost, c.meddling == Meddling::RemovedAfterOurWrite
                                       || c.meddling == Meddling::LinkLeftDanglingAfterOurWrite);
        EXPECT_EQ(result.pathLink, c.meddling == Meddling::LinkLeftDanglingAfterOurWrite ? "gone.json" : "");
        EXPECT_EQ(result.replacements, anotherFile ? c.retries : 0);
    }
    for (const std::string& path : m_Locked)
        SetImmutable(path, false);
    m_Locked.clear();

    EXPECT_EQ(outcome, c.outcome);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    // No cut is asked for where nothing is cut off.
    if (newText.size() >= oldText.size() && c.write == kNoFault && c.meddling == kAlone) {
        EXPECT_EQ(g_Injected.cuts, 0);
    }
    // Nor where the other program's text came between our last read and the cut.
    if ((c.setup & kShorter)
        && (c.meddling == Meddling::BeforeOurWrite || c.meddling == Meddling::AfterOurWrite
            || c.meddling == Meddling::SameLengthTailBeforeOurWrite)) {
        EXPECT_EQ(g_Injected.cuts, 0);
    }
    if (c.meddling == Meddling::FirstByteBeyondOursBeforeOurWrite) {
        EXPECT_EQ(g_Injected.cuts, 0);
    }
    // There the file is cut once in all: its text, with our port.
    if (c.meddling == Meddling::SameLengthAfterOurWrite || c.meddling == Meddling::SameLengthHeadBeforeOurWrite) {
        EXPECT_EQ(g_Injected.cuts, 1);
    }
    if (c.setup & kCutEINTR) {
        EXPECT_EQ(g_Injected.cuts, 2);  // the interrupted one and the one that cuts
    }
    const std::string after = c.after;
    std::string meddledNew;
    if (after == "meddled new") {
        ASSERT_TRUE(WithPort(g_Meddled, newPort, &meddledNew)) << g_Meddled;
    }
    if (after == "none") {
        EXPECT_FALSE(fs::exists(fs::symlink_status(named)));
    } else if (after == "dangling") {
        EXPECT_TRUE(fs::is_symlink(named));
        EXPECT_FALSE(fs::exists(named));
        EXPECT_EQ(ReadFile(file), newText);  // the file it led to
    } else {
        const std::string expected = after == "old"     ? oldText
                                     : after == "new"     ? newText
                                     : after == "meddled" ? g_Meddled
                                     : after == "mixed"   ? Mixed(oldText, newText)
                                     : after == "torn"    ? torn
                                                          : meddledNew;
        EXPECT_EQ(ReadFile(named), expected);
        struct stat now {};
        ASSERT_EQ(stat(named.c_str(), &now), 0);
        // A file renamed into the path may get the number of an inode freed on the way.
        if (!anotherFile) {
            EXPECT_EQ(now.st_ino == before.st_ino, c.sameInode);
        }
        EXPECT_EQ(now.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(now.st_uid, 65534u);
            EXPECT_EQ(now.st_gid, 65534u);
        }
    }
    if (c.setup & kLink) {
        EXPECT_EQ(fs::is_symlink(link), c.meddling != Meddling::LinkReplacedByAFile);
    }

    // Nothing is left beside the file or in the spare folder but the copy a
    // failed write names, which holds the whole of our last text.
    std::set<std::string> expectedBeside;
    if (!(c.setup & kMissing) && c.meddling != Meddling::RemovedAfterOurWrite)
        expectedBeside.insert("service.json");
    if (c.setup & kLink)
        expectedBeside.insert("link.json");
    if (c.meddling == Meddling::LinkPointedAtANewFile)
        expectedBeside.insert("other.json");
    std::set<std::string> expectedSpare;
    if (keptCalls == 1) {
        // Beside the file, or in the spare folder where its folder takes no new file.
        const fs::path kept(keptPath);
        const bool inSpare = (c.setup & kLockFolder) != 0;
        EXPECT_EQ(kept.parent_path().string(), inSpare ? spare : m_Folder);
        EXPECT_EQ(kept.filename().string().rfind("service.json.", 0), 0u) << keptPath;
        if (c.copyLeft) {
            std::string lastText = newText;
            // Made again on the other program's last text but one.
            if (c.meddling == Meddling::AfterEachOfOurWrites || c.meddling == Meddling::RenamedAlways) {
                EXPECT_TRUE(WithPort(MeddledText(c.retries), newPort, &lastText));
            }
            EXPECT_EQ(ReadFile(keptPath), lastText);
            (inSpare ? expectedSpare : expectedBeside).insert(kept.filename().string());
        }
    }
    EXPECT_EQ(keptCalls == 1 && c.copyLeft, c.copyLeft);
    EXPECT_EQ(Entries(m_Folder), expectedBeside);
    EXPECT_EQ(Entries(m_Root + "/spare"), expectedSpare);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileRewriteTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RewriteCase>& info) { return info.param.name; });

TEST(BlocksSpannedTest, CountsEveryBlockTheBytesTouch)
{
    struct Span
    {
        unsigned long long first, end, block, blocks;
    };
    const Span spans[] = {
        {0, 0, 4096, 0},        // nothing
        {10, 10, 4096, 0},      // nothing at an offset
        {0, 1, 4096, 1},        // one byte
        {0, 4096, 4096, 1},     // a whole block
        {0, 4097, 4096, 2},     // one byte into the next
        {4095, 4097, 4096, 2},  // two bytes across a boundary
        {4096, 8192, 4096, 1},  // the second block exactly
        {100, 9000, 4096, 3},   // from inside the first to inside the third
        {5, 6, 0, 0},           // no block size: nothing to count by
    };
    for (const Span& span : spans) {
        EXPECT_EQ(BlocksSpanned(span.first, span.end, span.block), span.blocks)
            << span.first << ".." << span.end << " in blocks of " << span.block;
    }
}

// What counts as a whole text of a program that writes its JSON file whole.
TEST(IsWholeJsonTextTest, OneValueWithNothingButWhiteSpaceAroundIt)
{
    struct Text
    {
        const char* text;
        bool whole;
    };
    const Text texts[] = {
        {"{\n\t\"a\":\t1,\n\t\t\"port\":\t2101,\n\t\"b\":\t[true, false, null, \"x\"]\n}\n", true},
        {" \t\r\n{}\r\n", true},
        {"[]", true},
        {"[[[[{\"a\":[{}]}]]]]", true},
        {"-0.5e+10", true},
        {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\"", true},
        {"{\"\xe7\xab\xaf\xe5\x8f\xa3\": 2101}", true},
        {"", false},
        {"  \n", false},
        {"{\"a\": 1}\n}\n", false},         // a tail left behind a shorter text
        {"{\"a\": 1}{\"a\": 1}", false},    // two values
        {"{\"a\": 1,\n\t\"port\":", false},  // cut short
        {"{\"a\": 1,\n\"port\": 21", false},  // cut short just after a value, the object open
        {"[1, 2", false},                     // so, the array open
        {"{\"a\": 1,}", false},              // a comma before the end
        {"[1,]", false},
        {"{\"a\" 1}", false},
        {"{a: 1}", false},
        {"{\"a\": 01}", false},
        {"{\"a\": 1.}", false},
        {"{\"a\": -}", false},
        {"{\"a\": 1e}", false},
        {"{\"a\": tru}", false},
        {"{\"a\": \"tab\tinside\"}", false},  // a control character in a string
        {"{\"a\": \"\x1f\"}", false},
        {"{\"a\": \"\x7f\"}", true},
        {"{\"a\": \"\\x\"}", false},
        {"{\"a\": \"\\u12G4\"}", false},
        {"{\"a\": \"open}", false},
        {"[[[", false},
        {"]", false},
    };
    for (const Text& t : texts) {
        EXPECT_EQ(IsWholeJsonText(t.text), t.whole) << t.text;
    }
    // Deep nesting: no recursion to exhaust.
    EXPECT_TRUE(IsWholeJsonText(std::string(100000, '[') + std::string(100000, ']')));
    EXPECT_FALSE(IsWholeJsonText(std::string(100000, '[')));
    EXPECT_FALSE(IsWholeJsonText(std::string("{\"a\": 1}\0", 10)));
}

// The fork keeps the namespaces to a child that ends with the test; only
// that single-threaded child may enter a new user namespace.
std::string RewriteOnRamfsInAChild(const std::string& mountPoint)
{
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0)
        return std::string("no pipe: ") + strerror(errno);
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    const pid_t child = fork();
    if (child < 0)
        return std::string("no fork: ") + strerror(errno);
    if (child == 0) {
        close(channel[0]);
        // The parent reads whatever arrives; a lost report fails its comparison.
        const auto say = [&](const std::string& text) {
            const ssize_t sent = write(channel[1], text.data(), text.size());
            _exit(sent == static_cast<ssize_t>(text.size()) ? 0 : 1);
        };
        const auto refused = [&](const char* step) { say(std::string("skip: ") + step + ": " + strerror(errno)); };
        const auto writeProc = [](const char* path, const std::string& text) {
            const int fd = open(path, O_WRONLY | O_CLOEXEC);
            const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0)
                close(fd);
            return ok;
        };
        // EINVAL: the child has more than one thread (a thread sanitizer's own).
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            refused(errno == EINVAL ? "a user namespace to a process of several threads"
                                    : "a user and mount namespace");
        if (!writeProc("/proc/self/setgroups", "deny")
            || !writeProc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
            || !writeProc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            refused("the namespace's id maps");
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            refused("private mounts");
        if (mount("orvane-test", mountPoint.c_str(), "ramfs", 0, "mode=0700") != 0)
            refused("a ramfs");
        const std::string file = mountPoint + "/MorvathConfig.json";
        WriteFile(file, ServiceText("1", "2101"));
        // What this file system says to a reservation, for the record.
        const int probe = open(file.c_str(), O_RDWR | O_CLOEXEC);
        const int reserved = probe >= 0 ? fallocate(probe, FALLOC_FL_KEEP_SIZE, 0, 4096) : -1;
        const int reserveErrno = reserved == 0 ? 0 : errno;
        if (probe >= 0)
            close(probe);
        const KeptRewriteResult result =
            RewriteInPlaceKeepingCopy(file, file, ServiceText("1", "2101"), ServiceText("1", "21010"), std::string(),
                                      nullptr);
        std::string entries;
        for (const std::string& name : Entries(mountPoint))
            entries += name + " ";
        say("outcome " + std::to_string(static_cast<int>(result.outcome)) + "\nreserve " + std::to_string(reserveErrno)
            + "\nentries " + entries + "\nerror " + result.writeError + "\n" + ReadFile(file));
    }
    close(channel[1]);
    std::string heard;
    char buffer[4096];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            heard.append(buffer, static_cast<size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return heard;
}

// A real file system without reservations (ramfs, as ext2 or bindfs): a port
// line that grows is written all the same.
TEST(RewriteOnARealFileSystemTest, RamfsTakesALongerPortLine)
{
    std::string mountPoint = GetExeDirectory() + "/file-rewrite-ramfs-XXXXXX";
    ASSERT_NE(mkdtemp(&mountPoint[0]), nullptr) << strerror(errno);
    const std::string heard = RewriteOnRamfsInAChild(mountPoint);
    rmdir(mountPoint.c_str());
    if (heard.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << "this system refuses " << heard.substr(6) << ": no ramfs of the test's own";
    const std::string expected = "outcome " + std::to_string(static_cast<int>(KeptRewriteOutcome::Written))
        + "\nreserve " + std::to_string(EOPNOTSUPP) + "\nentries MorvathConfig.json \nerror \n"
        + ServiceText("1", "21010");
    EXPECT_EQ(heard, expected);
}

// ---- what is not a regular file at the path ----

// What stands at the file's path, and when.
enum class Irregular {
    Pipe,               // a pipe in the file's place
    LinkToPipe,         // the path a link to a pipe
    Folder,             // a folder in the file's place
    PipeWhenInPlace,    // a regular file, a pipe renamed over it as the folder refuses the sibling (EACCES)
    PipeAfterOurWrite,  // a regular file, a pipe renamed over it just after our first write into it
};

struct IrregularCase
{
    const char* name;
    Rule rule;
    Irregular at;
    int outcome;
    const char* named;  // the path the reason names: "file" or "link"
    bool copyLeft;      // the copy of our text stays beside the file (written before the pipe came)
};

void PrintTo(const IrregularCase& c, std::ostream* out)
{
    *out << c.name;
}

// The file a pipe is renamed over in the child, once.
std::string g_PipeOver;

void RenameAPipeOver()
{
    if (g_PipeOver.empty())
        return;
    const std::string pipePath = g_PipeOver + ".pipe";
    if (mkfifo(pipePath.c_str(), 0600) == 0)
        rename(pipePath.c_str(), g_PipeOver.c_str());
    g_PipeOver.clear();
}

int MakeTemporaryRefusedAfterAPipe(char*)
{
    RenameAPipeOver();
    errno = EACCES;
    return -1;
}

ssize_t WriteAtThenAPipe(int fd, const void* data, size_t size, off_t offset)
{
    const ssize_t written = pwrite(fd, data, size, offset);
    RenameAPipeOver();
    return written;
}

class IrregularFileRewriteTest : public ::testing::TestWithParam<IrregularCase>
{
protected:
    void SetUp() override
    {
        std::string root = GetExeDirectory() + "/file-rewrite-XXXXXX";
        ASSERT_NE(mkdtemp(&root[0]), nullptr) << strerror(errno);
        // As the reasons name it: the rewrite in place is given the file with its links followed.
        m_Root = ResolvedFilePath(root);
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_Root, error);
    }
    std::string m_Root;
};

// Only a regular file is opened or replaced: anything else at the path is
// refused at once, named in the reason, and left as it is, nothing made beside it.
TEST_P(IrregularFileRewriteTest, RefusesAtOnceWhatIsNoRegularFile)
{
    const IrregularCase& c = GetParam();
    const std::string file = m_Root + "/file";
    const std::string link = m_Root + "/link";
    const bool pipeLater = c.at == Irregular::PipeWhenInPlace || c.at == Irregular::PipeAfterOurWrite;
    if (c.at == Irregular::Folder) {
        fs::create_directory(file);
    } else if (pipeLater) {
        WriteFile(file, kOld);
    } else {
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0) << strerror(errno);
    }
    if (c.at == Irregular::LinkToPipe) {
        ASSERT_EQ(symlink("file", link.c_str()), 0);
    }
    const std::string path = c.at == Irregular::LinkToPipe ? link : file;

    const std::string heard = OrvaneTest::InABoundedChild([&] {
        FileRewriteOps ops = SystemFileRewriteOps();
        if (pipeLater)
            g_PipeOver = file;
        if (c.at == Irregular::PipeWhenInPlace)
            ops.makeTemporary = MakeTemporaryRefusedAfterAPipe;
        if (c.at == Irregular::PipeAfterOurWrite)
            ops.writeAt = WriteAtThenAPipe;
        int outcome, error;
        std::string reason;
        if (c.rule == Rule::Sibling) {
            const SiblingReplaceResult result = ReplaceThroughSibling(path, kNew, ops);
            outcome = static_cast<int>(result.outcome);
            error = result.fileError;
            reason = OpenRegularFileReason(path, error);
        } else {
            const KeptRewriteResult result =
                RewriteInPlaceKeepingCopy(path, ResolvedFilePath(path), kOld, kNew, std::string(), nullptr,
                                          nullptr, ops);
            outcome = static_cast<int>(result.outcome);
            error = result.fileErrno;
            reason = result.fileError;
        }
        return "outcome " + std::to_string(outcome) + "\nerror " + std::to_string(error) + "\nreason " + reason;
    });
    const std::string named = m_Root + "/" + c.named;
    EXPECT_EQ(heard, "outcome " + std::to_string(c.outcome) + "\nerror " + std::to_string(kNotRegularFile)
                  + "\nreason " + named + " is not a regular file");

    struct stat info {};
    ASSERT_EQ(lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(c.at == Irregular::Folder ? S_ISDIR(info.st_mode) : S_ISFIFO(info.st_mode)) << "left as it is";
    std::set<std::string> expected = {"file"};
    if (c.at == Irregular::LinkToPipe) {
        expected.insert("link");
        EXPECT_TRUE(fs::is_symlink(link));
    }
    std::set<std::string> entries = Entries(m_Root);
    if (c.copyLeft) {
        const auto copy = std::find_if(entries.begin(), entries.end(),
                                       [](const std::string& name) { return name.rfind("file.", 0) == 0; });
        ASSERT_NE(copy, entries.end()) << "the copy of our text stays";
        EXPECT_EQ(ReadFile(m_Root + "/" + *copy), kNew);
        entries.erase(copy);
    }
    EXPECT_EQ(entries, expected) << "nothing else made beside";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IrregularFileRewriteTest,
    ::testing::Values(
        IrregularCase{"SiblingPipe", Rule::Sibling, Irregular::Pipe, Out(SiblingReplaceOutcome::NoFile), "file", false},
        IrregularCase{"SiblingLinkToPipe", Rule::Sibling, Irregular::LinkToPipe, Out(SiblingReplaceOutcome::NoFile),
                      "link", false},
        IrregularCase{"SiblingFolder", Rule::Sibling, Irregular::Folder, Out(SiblingReplaceOutcome::NoFile), "file",
                      false},
        IrregularCase{"SiblingPipeWhenRewrittenInPlace", Rule::Sibling, Irregular::PipeWhenInPlace,
                      Out(SiblingReplaceOutcome::InPlaceRefused), "file", false},
        IrregularCase{"KeptCopyPipe", Rule::KeptCopy, Irregular::Pipe, Out(KeptRewriteOutcome::NotOpened), "file",
                      false},
        IrregularCase{"KeptCopyLinkToPipe", Rule::KeptCopy, Irregular::LinkToPipe, Out(KeptRewriteOutcome::NotOpened),
                      "file", false},
        IrregularCase{"KeptCopyPipeRenamedOverAfterOurWrite", Rule::KeptCopy, Irregular::PipeAfterOurWrite,
                      Out(KeptRewriteOutcome::NotOpened), "file", true}),
    [](const ::testing::TestParamInfo<IrregularCase>& info) { return info.param.name; });

TEST(ResolvedFilePathTest, FollowsLinksAndIsEmptyForAMissingFile)
{
    std::string root = GetExeDirectory() + "/file-rewrite-XXXXXX";
    ASSERT_NE(mkdtemp(&root[0]), nullptr);
    const std::string real = ResolvedFilePath(root);
    WriteFile(root + "/file", "x");
    ASSERT_EQ(symlink("file", (root + "/link").c_str()), 0);
    ASSERT_EQ(symlink("gone", (root + "/dangling").c_str()), 0);
    EXPECT_EQ(ResolvedFilePath(root + "/link"), real + "/file");
    EXPECT_EQ(ResolvedFilePath(root + "/dangling"), "");
    EXPECT_EQ(ResolvedFilePath(root + "/gone"), "");
    fs::remove_all(root);
}

} // namespace
