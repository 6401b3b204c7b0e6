// The two rewrites of an existing file, over real files in the build folder
// (a file system that takes the immutable flag, which stands for a folder or
// file the caller may not write, root included).
#include <gtest/gtest.h>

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
    kShorter = 1u << 7        // the new text is shorter than the old
};

constexpr rlim_t kSizeLimitBytes = 8;

struct RewriteCase
{
    const char* name;
    Rule rule;
    unsigned setup;
    int outcome;         // SiblingReplaceOutcome or KeptRewriteOutcome
    const char* after;   // "old", "new", "part" (the first kSizeLimitBytes of the new), "none" (no file)
    bool sameInode;      // the file is still the same inode (not checked where there is no file)
    bool copyLeft;       // the copy of the new text stays (beside the file, or in the spare folder where the folder is locked)
    const char* reason;  // part of the reason given, or ""
};

constexpr int Out(SiblingReplaceOutcome o) { return static_cast<int>(o); }
constexpr int Out(KeptRewriteOutcome o) { return static_cast<int>(o); }

const RewriteCase kCases[] = {
    {"SiblingMissingFileIsRefusedNothingCreated", Rule::Sibling, kMissing, Out(SiblingReplaceOutcome::NoFile),
     "none", false, false, ""},
    {"SiblingReplacesKeepingModeAndOwner", Rule::Sibling, kPlain, Out(SiblingReplaceOutcome::Replaced), "new",
     false, false, ""},
    {"SiblingFollowsALinkThatStays", Rule::Sibling, kLink, Out(SiblingReplaceOutcome::Replaced), "new", false,
     false, ""},
    {"SiblingWithoutRoomInTheFolderRewritesInPlace", Rule::Sibling, kLockFolder,
     Out(SiblingReplaceOutcome::RewrittenInPlace), "new", true, false, ""},
    {"SiblingFailedWriteLeavesTheOldFileWhole", Rule::Sibling, kSizeLimit,
     Out(SiblingReplaceOutcome::ReplaceFailed), "old", true, false, ""},
    {"SiblingNoRoomAndFileRefusedLeavesItUntouched", Rule::Sibling, kLockFolder | kLockFile,
     Out(SiblingReplaceOutcome::InPlaceRefused), "old", true, false, ""},
    {"SiblingInPlaceWriteBreaksOff", Rule::Sibling, kLockFolder | kSizeLimit,
     Out(SiblingReplaceOutcome::InPlaceFailed), "part", true, false, ""},

    {"KeptMissingFileLeavesTheTextInTheCopy", Rule::KeptCopy, kMissing, Out(KeptRewriteOutcome::WriteFailed),
     "none", false, true, "No such file"},
    {"KeptRewritesInPlaceAndDropsTheCopy", Rule::KeptCopy, kPlain, Out(KeptRewriteOutcome::Written), "new", true,
     false, ""},
    {"KeptShorterTextCutsTheFile", Rule::KeptCopy, kShorter, Out(KeptRewriteOutcome::Written), "new", true,
     false, ""},
    {"KeptWithoutRoomBesideUsesTheSpareFolder", Rule::KeptCopy, kLockFolder, Out(KeptRewriteOutcome::Written),
     "new", true, false, ""},
    {"KeptRefusedFileLeavesTheTextBesideIt", Rule::KeptCopy, kLockFile, Out(KeptRewriteOutcome::WriteFailed),
     "old", true, true, "Operation not permitted"},
    {"KeptRefusedFileLeavesTheTextInTheSpareFolder", Rule::KeptCopy, kLockFolder | kLockFile,
     Out(KeptRewriteOutcome::WriteFailed), "old", true, true, "Operation not permitted"},
    {"KeptNoSpareFolderLeavesTheFileAsItWas", Rule::KeptCopy, kLockFolder | kNoSpare,
     Out(KeptRewriteOutcome::NotKept), "old", true, false, "no such folder"},
    {"KeptSpareFolderThatCannotBeMadeLeavesTheFileAsItWas", Rule::KeptCopy, kLockFolder | kSpareBlocked,
     Out(KeptRewriteOutcome::NotKept), "old", true, false, "cannot create the folder"},
    {"KeptCopyThatCannotBeWrittenLeavesTheFileAsItWas", Rule::KeptCopy, kSizeLimit,
     Out(KeptRewriteOutcome::NotKept), "old", true, false, "File too large"},
};

const std::string kOld = "{\n\t\"a\":\t1,\n\t\t\"port\":\t2100,\n\t\"tail\":\t\"kept as it is\"\n}\n";
const std::string kNew = "{\n\t\"a\":\t1,\n\t\t\"port\":\t2101,\n\t\"tail\":\t\"kept as it is\"\n}\n";
const std::string kShort = "{\n\t\"a\":\t1\n}\n";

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
    const std::string newText = (c.setup & kShorter) ? kShort : kNew;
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
            result = ReplaceThroughSibling((c.setup & kLink) ? link : file, newText);
        }
        outcome = Out(result.outcome);
        if (c.setup & kLockFolder) {
            EXPECT_EQ(result.folderError, EPERM);
        }
        if (result.outcome == SiblingReplaceOutcome::InPlaceRefused) {
            EXPECT_EQ(result.fileError, EPERM);
        }
    } else {
        KeptRewriteResult result;
        {
            std::optional<SizeLimit> limit;
            if (c.setup & kSizeLimit)
                limit.emplace();
            result = RewriteInPlaceKeepingCopy(file, (c.setup & kMissing) ? std::string() : kOld, newText, spare,
                                               [&](const std::string& path) {
                                                   ++keptCalls;
                                                   keptPath = path;
                                                   textWhenKept = ReadFile(file);
                                               });
        }
        outcome = Out(result.outcome);
        reason = result.besideError + "|" + result.spareError + "|" + result.writeError + "|" + result.removeError;
        EXPECT_EQ(result.keptPath, keptPath);
        EXPECT_TRUE(result.removeError.empty()) << result.removeError;
        if (result.outcome == KeptRewriteOutcome::NotKept) {
            EXPECT_EQ(keptCalls, 0);
        } else {
            // The copy is made, and named, before the file is touched.
            EXPECT_EQ(keptCalls, 1);
            EXPECT_EQ(textWhenKept, (c.setup & kMissing) ? std::string() : kOld);
        }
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
        const std::string expected = after == "old" ? kOld : after == "new" ? newText : newText.substr(0, kSizeLimitBytes);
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
