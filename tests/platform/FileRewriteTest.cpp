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
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileRewrite.h"
#include "PlatformPath.h"

namespace {

namespace fs = std::filesystem;

enum class Rule { Sibling, KeptCopy };

enum Setup : unsigned {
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
    kNoRoom = 1u << 9         // no blocks can be reserved
};

// What the writes into the file itself do (the injected writeAt).
enum class WriteFault {
    None,
    NoNewBlock,      // a full disk: bytes within the file's size are written, none beyond (ENOSPC)
    FailsOnce,       // the first write fails (EIO) having written nothing; later ones work
    ShortThenFails,  // the first write takes half its bytes, the next fails (ENOSPC); later ones work
    ShortThenDead    // the first write takes half its bytes, every later one fails (EIO)
};

// What the other program does to the file while it is rewritten.
enum class Meddling {
    None,
    Once,         // writes it once, after the copy is kept (line 2 grows, the port line stays)
    EveryRead,    // writes it once, then again each time the change is made anew
    DropsThePort  // writes it once without the port line
};

constexpr rlim_t kSizeLimitBytes = 8;

struct RewriteCase
{
    const char* name;
    Rule rule;
    unsigned setup;
    int siblingErrno;    // the sibling cannot be made, with this errno (0: it can)
    WriteFault write;
    Meddling meddling;
    int outcome;         // SiblingReplaceOutcome or KeptRewriteOutcome
    const char* after;   // "old", "new", "none" (no file), "mixed" (the broken-off write),
                         // "meddled new" (the other program's text with the new port), "meddled" (its last text)
    bool sameInode;      // the file is still the same inode (not checked where there is no file)
    bool copyLeft;       // the copy of the new text stays (beside the file, or in the spare folder where the folder is locked)
    const char* reason;  // part of the reason given, or ""
};

constexpr int Out(SiblingReplaceOutcome o) { return static_cast<int>(o); }
constexpr int Out(KeptRewriteOutcome o) { return static_cast<int>(o); }

constexpr WriteFault kNoFault = WriteFault::None;
constexpr Meddling kAlone = Meddling::None;

const RewriteCase kCases[] = {
    {"SiblingMissingFileIsRefusedNothingCreated", Rule::Sibling, kMissing, 0, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::NoFile), "none", false, false, ""},
    {"SiblingReplacesKeepingModeAndOwner", Rule::Sibling, kPlain, 0, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::Replaced), "new", false, false, ""},
    {"SiblingFollowsALinkThatStays", Rule::Sibling, kLink, 0, kNoFault, kAlone, Out(SiblingReplaceOutcome::Replaced),
     "new", false, false, ""},
    {"SiblingWithoutRoomInTheFolderRewritesInPlace", Rule::Sibling, kLockFolder, 0, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::RewrittenInPlace), "new", true, false, ""},
    {"SiblingFailedWriteLeavesTheOldFileWhole", Rule::Sibling, kSizeLimit, 0, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::ReplaceFailed), "old", true, false, ""},
    {"SiblingNoRoomAndFileRefusedLeavesItUntouched", Rule::Sibling, kLockFolder | kLockFile, 0, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::InPlaceRefused), "old", true, false, ""},
    {"SiblingInPlaceWritePastTheSizeLimitLeavesTheOldText", Rule::Sibling, kLockFolder | kSizeLimit, 0, kNoFault,
     kAlone, Out(SiblingReplaceOutcome::InPlaceFailed), "old", true, false, ""},

    // Only a folder that refuses us the sibling for lack of permission sends the write into the file.
    {"SiblingRefusedEACCESRewritesInPlace", Rule::Sibling, kPlain, EACCES, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::RewrittenInPlace), "new", true, false, ""},
    {"SiblingRefusedEPERMRewritesInPlace", Rule::Sibling, kPlain, EPERM, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::RewrittenInPlace), "new", true, false, ""},
    {"SiblingRefusedENOSPCLeavesTheFile", Rule::Sibling, kPlain, ENOSPC, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::SiblingRefused), "old", true, false, ""},
    {"SiblingRefusedEDQUOTLeavesTheFile", Rule::Sibling, kPlain, EDQUOT, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::SiblingRefused), "old", true, false, ""},
    {"SiblingRefusedEMFILELeavesTheFile", Rule::Sibling, kPlain, EMFILE, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::SiblingRefused), "old", true, false, ""},
    {"SiblingRefusedENFILELeavesTheFile", Rule::Sibling, kPlain, ENFILE, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::SiblingRefused), "old", true, false, ""},
    {"SiblingRefusedEIOLeavesTheFile", Rule::Sibling, kPlain, EIO, kNoFault, kAlone,
     Out(SiblingReplaceOutcome::SiblingRefused), "old", true, false, ""},

    // The write in place: over the old text, then cut; undone where it fails.
    {"InPlaceShorterTextNeedsNoNewBlock", Rule::Sibling, kShorter, EACCES, WriteFault::NoNewBlock, kAlone,
     Out(SiblingReplaceOutcome::RewrittenInPlace), "new", true, false, ""},
    {"InPlaceLongerTextWithoutANewBlockIsUndone", Rule::Sibling, kLonger, EACCES, WriteFault::NoNewBlock, kAlone,
     Out(SiblingReplaceOutcome::InPlaceFailed), "old", true, false, ""},
    {"InPlaceWriteFailingAtOnceLeavesTheOldText", Rule::Sibling, kPlain, EACCES, WriteFault::FailsOnce, kAlone,
     Out(SiblingReplaceOutcome::InPlaceFailed), "old", true, false, ""},
    {"InPlaceShortWriteIsUndone", Rule::Sibling, kLonger, EACCES, WriteFault::ShortThenFails, kAlone,
     Out(SiblingReplaceOutcome::InPlaceFailed), "old", true, false, ""},
    {"InPlaceShortWriteOfAShorterTextIsUndone", Rule::Sibling, kShorter, EACCES, WriteFault::ShortThenFails, kAlone,
     Out(SiblingReplaceOutcome::InPlaceFailed), "old", true, false, ""},
    {"InPlaceWriteThatCannotBeUndoneSaysSo", Rule::Sibling, kLonger, EACCES, WriteFault::ShortThenDead, kAlone,
     Out(SiblingReplaceOutcome::InPlaceBroken), "mixed", true, false, ""},

    {"KeptMissingFileIsNotOpenedNothingKept", Rule::KeptCopy, kMissing, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NotOpened), "none", false, false, "No such file"},
    {"KeptRewritesInPlaceAndDropsTheCopy", Rule::KeptCopy, kPlain, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::Written), "new", true, false, ""},
    {"KeptShorterTextCutsTheFile", Rule::KeptCopy, kShorter, 0, kNoFault, kAlone, Out(KeptRewriteOutcome::Written),
     "new", true, false, ""},
    {"KeptLongerTextIsWritten", Rule::KeptCopy, kLonger, 0, kNoFault, kAlone, Out(KeptRewriteOutcome::Written),
     "new", true, false, ""},
    {"KeptWithoutRoomBesideUsesTheSpareFolder", Rule::KeptCopy, kLockFolder, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::Written), "new", true, false, ""},
    {"KeptRefusedFileLeavesNothingBesideIt", Rule::KeptCopy, kLockFile, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NotOpened), "old", true, false, "Operation not permitted"},
    {"KeptRefusedFileLeavesNothingInTheSpareFolder", Rule::KeptCopy, kLockFolder | kLockFile, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NotOpened), "old", true, false, "Operation not permitted"},
    {"KeptNoSpareFolderLeavesTheFileAsItWas", Rule::KeptCopy, kLockFolder | kNoSpare, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NotKept), "old", true, false, "no such folder"},
    {"KeptSpareFolderThatCannotBeMadeLeavesTheFileAsItWas", Rule::KeptCopy, kLockFolder | kSpareBlocked, 0,
     kNoFault, kAlone, Out(KeptRewriteOutcome::NotKept), "old", true, false, "cannot create the folder"},
    {"KeptCopyThatCannotBeWrittenLeavesTheFileAsItWas", Rule::KeptCopy, kSizeLimit, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NotKept), "old", true, false, "File too large"},
    {"KeptFileChangedBeforeTheWriteGetsTheChangeOnItsNewText", Rule::KeptCopy, kPlain, 0, kNoFault, Meddling::Once,
     Out(KeptRewriteOutcome::Written), "meddled new", true, false, ""},
    {"KeptGrowingFileChangedBeforeTheWriteGetsTheChangeOnItsNewText", Rule::KeptCopy, kLonger, 0, kNoFault,
     Meddling::Once, Out(KeptRewriteOutcome::Written), "meddled new", true, false, ""},
    {"KeptFileChangedAtEveryReadIsGivenUp", Rule::KeptCopy, kPlain, 0, kNoFault, Meddling::EveryRead,
     Out(KeptRewriteOutcome::KeptChanging), "meddled", true, false, ""},
    {"KeptFileThatLostItsChangedLineIsLeftAlone", Rule::KeptCopy, kPlain, 0, kNoFault, Meddling::DropsThePort,
     Out(KeptRewriteOutcome::NotRedone), "meddled", true, false, ""},
    {"KeptLongerTextWithoutRoomWritesNothing", Rule::KeptCopy, kLonger | kNoRoom, 0, kNoFault, kAlone,
     Out(KeptRewriteOutcome::NotReserved), "old", true, false, "No space left"},
    {"KeptShortWriteIsUndoneAndTheCopyGoes", Rule::KeptCopy, kLonger, 0, WriteFault::ShortThenFails, kAlone,
     Out(KeptRewriteOutcome::WriteUndone), "old", true, false, "No space left"},
    {"KeptWriteThatCannotBeUndoneLeavesTheTextInTheCopy", Rule::KeptCopy, kLonger, 0, WriteFault::ShortThenDead,
     kAlone, Out(KeptRewriteOutcome::WriteFailed), "mixed", true, true, "Input/output error"},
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
    bool noRoom = false;
};
Injected g_Injected;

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

ssize_t InjectedWriteAt(int fd, const void* data, size_t size, off_t offset)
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
    }
    return SystemFileRewriteOps().writeAt(fd, data, size, offset);
}

int InjectedReserve(int fd, off_t length)
{
    if (g_Injected.noRoom) {
        errno = ENOSPC;
        return -1;
    }
    return SystemFileRewriteOps().reserve(fd, length);
}

const FileRewriteOps kInjectedOps = {InjectedMakeTemporary, InjectedOpen, InjectedWriteAt, InjectedReserve};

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

// Holds RLIMIT_FSIZE low for a scope, with SIGXFSZ ignored, so that writes
// past the limit fail with EFBIG.
class SizeLimit
{
public:
    SizeLimit()
    {
        getrlimit(RLIMIT_FSIZE, &m_Saved);
        m_OldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit tight = m_Saved;
        tight.rlim_cur = kSizeLimitBytes;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~SizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_Saved);
        signal(SIGXFSZ, m_OldHandler);
    }

private:
    struct rlimit m_Saved {};
    void (*m_OldHandler)(int) = nullptr;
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
    const std::string newText = (c.setup & kShorter) ? kShort : (c.setup & kLonger) ? kLong : kNew;
    const std::string newPort = (c.setup & kLonger) ? "65000" : "2101";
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
        WriteFile(file, kOld);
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
    g_Injected.noRoom = (c.setup & kNoRoom) != 0;

    int outcome = -1;
    std::string reason;
    std::string keptPath;
    std::string textWhenKept;
    int keptCalls = 0;
    std::string meddled;  // what the other program wrote last
    int meddlings = 0;
    const auto meddle = [&](const std::string& text) {
        meddled = text;
        ++meddlings;
        WriteFile(file, text);  // in place, as the service writes it
    };
    if (c.rule == Rule::Sibling) {
        SiblingReplaceResult result;
        {
            std::optional<SizeLimit> limit;
            if (c.setup & kSizeLimit)
                limit.emplace();
            result = ReplaceThroughSibling((c.setup & kLink) ? link : file, newText, kInjectedOps);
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
            const std::string line = "\t2100,";
            const size_t at = current.find(line);
            if (at == std::string::npos)
                return false;
            *changed = current;
            changed->replace(at, line.size(), "\t" + newPort + ",");
            if (c.meddling == Meddling::EveryRead)
                meddle(ServiceText(std::to_string(100 + meddlings), "2100"));
            return true;
        };
        {
            std::optional<SizeLimit> limit;
            if (c.setup & kSizeLimit)
                limit.emplace();
            result = RewriteInPlaceKeepingCopy(
                file, (c.setup & kMissing) ? std::string() : kOld, newText, spare,
                [&](const std::string& path) {
                    ++keptCalls;
                    keptPath = path;
                    textWhenKept = ReadFile(file);
                    if (c.meddling == Meddling::DropsThePort)
                        meddle("{\n\t\"a\":\t100,\n\t\t\"host\":\t\"a\"\n}\n");
                    else if (c.meddling != Meddling::None)
                        meddle(ServiceText("100", "2100"));
                },
                redo, kInjectedOps);
        }
        outcome = Out(result.outcome);
        reason = result.fileError + "|" + result.besideError + "|" + result.spareError + "|" + result.writeError + "|"
            + result.restoreError + "|" + result.removeError;
        EXPECT_EQ(result.keptPath, keptPath);
        EXPECT_TRUE(result.removeError.empty()) << result.removeError;
        if (result.outcome == KeptRewriteOutcome::NotOpened || result.outcome == KeptRewriteOutcome::NotKept) {
            EXPECT_EQ(keptCalls, 0);
        } else {
            // The copy is made, and named, before the file is touched.
            EXPECT_EQ(keptCalls, 1);
            EXPECT_EQ(textWhenKept, kOld);
        }
        const int expectedRetries = c.meddling == Meddling::EveryRead ? kChangedFileRetries
                                    : c.meddling == Meddling::None    ? 0
                                                                      : 1;
        EXPECT_EQ(result.retries, expectedRetries);
    }
    for (const std::string& path : m_Locked)
        SetImmutable(path, false);
    m_Locked.clear();

    EXPECT_EQ(outcome, c.outcome);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    const std::string after = c.after;
    if (after == "none") {
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    } else {
        std::string meddledNew = ServiceText("100", newPort);
        const std::string expected = after == "old"           ? kOld
                                     : after == "new"         ? newText
                                     : after == "meddled new" ? meddledNew
                                     : after == "meddled"     ? meddled
                                                              : Mixed(kOld, newText);
        EXPECT_EQ(ReadFile(file), expected);
        struct stat now {};
        ASSERT_EQ(stat(file.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino == before.st_ino, c.sameInode);
        EXPECT_EQ(now.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(now.st_uid, 65534u);
            EXPECT_EQ(now.st_gid, 65534u);
        }
    }
    if (c.setup & kLink) {
        EXPECT_TRUE(fs::is_symlink(link));
    }

    // Nothing is left beside the file or in the spare folder but the copy a
    // failed write names, which holds the whole new text.
    std::set<std::string> expectedBeside;
    if (!(c.setup & kMissing))
        expectedBeside.insert("service.json");
    if (c.setup & kLink)
        expectedBeside.insert("link.json");
    std::set<std::string> expectedSpare;
    if (keptCalls == 1) {
        // Beside the file, or in the spare folder where its folder takes no new file.
        const fs::path kept(keptPath);
        const bool inSpare = (c.setup & kLockFolder) != 0;
        EXPECT_EQ(kept.parent_path().string(), inSpare ? spare : m_Folder);
        EXPECT_EQ(kept.filename().string().rfind("service.json.", 0), 0u) << keptPath;
        if (c.copyLeft) {
            EXPECT_EQ(ReadFile(keptPath), newText);
            (inSpare ? expectedSpare : expectedBeside).insert(kept.filename().string());
        }
    }
    EXPECT_EQ(keptCalls == 1 && c.copyLeft, c.copyLeft);
    EXPECT_EQ(Entries(m_Folder), expectedBeside);
    EXPECT_EQ(Entries(m_Root + "/spare"), expectedSpare);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileRewriteTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RewriteCase>& info) { return info.param.name; });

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
