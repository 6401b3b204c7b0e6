// Opening by path only what is a regular file, without waiting, over real
// files, pipes, links and devices in a folder of the test's own. Each open
// runs in a child ended after a bound, so an open or a read that waits fails
// its row instead of hanging the program.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RegularFile.h"
#include "support/BoundedChild.h"

namespace {

namespace fs = std::filesystem;

// What a child's open came to.
const std::string kOpenedRegular = "a regular file, O_NONBLOCK cleared, the other flags kept";
const std::string kRefusedNotRegular = "refused: not a regular file";
const std::string kFailedMissing = "failed: no such file";
const std::string kFlagsLost = "opened, but O_NONBLOCK still set or O_APPEND dropped";
const std::string kInherited = "opened without close-on-exec";

// What OpenRegularFile(path, flags) came to, after a read to the end of what
// it opened for reading.
std::string OpenedAs(const std::string& path, int flags)
{
    int error = 0;
    const int fd = OpenRegularFile(path.c_str(), flags, 0644, &error);
    if (fd < 0)
        return error == kNotRegularFile ? kRefusedNotRegular
               : error == ENOENT        ? kFailedMissing
                                        : "failed: " + OpenRegularFileReason(path, error);
    struct stat st;
    const int status = fcntl(fd, F_GETFL);
    std::string outcome = kOpenedRegular;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        outcome = "opened something else";
    else if ((status & O_NONBLOCK) || (status & O_APPEND) != (flags & O_APPEND))
        outcome = kFlagsLost;
    else if (!(fcntl(fd, F_GETFD) & FD_CLOEXEC))
        outcome = kInherited;
    char buffer[4096];
    if (outcome == kOpenedRegular && (flags & O_ACCMODE) != O_WRONLY)
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
    close(fd);
    return outcome;
}

// OpenedAs in a child ended after the bound.
std::string OpenInChild(const std::string& path, int flags)
{
    return OrvaneTest::InABoundedChild([&] { return OpenedAs(path, flags); });
}

class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/orvane-regular-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_Dir = name;
        std::ofstream(m_Dir / "file") << "text\n";
        ASSERT_EQ(mkfifo((m_Dir / "pipe").c_str(), 0600), 0);
        fs::create_directory(m_Dir / "folder");
        fs::create_symlink(m_Dir / "file", m_Dir / "link to file");
        fs::create_symlink(m_Dir / "pipe", m_Dir / "link to pipe");
        fs::create_symlink("/dev/zero", m_Dir / "link to the zero device");
        fs::create_symlink(m_Dir / "made by the open", m_Dir / "dangling link");
    }
    void TearDown() override { fs::remove_all(m_Dir); }

    fs::path m_Dir;
};

TEST_F(RegularFileTest, OpensOnlyARegularFileAndNeverWaits)
{
    const struct {
        const char* name;
        int flags;
        const std::string& outcome;
    } rows[] = {
        {"file", O_RDONLY, kOpenedRegular},
        {"file", O_WRONLY | O_APPEND, kOpenedRegular},
        {"file", O_RDWR | O_APPEND | O_CREAT, kOpenedRegular},
        {"link to file", O_RDONLY, kOpenedRegular},
        {"missing", O_RDONLY, kFailedMissing},
        {"missing", O_WRONLY | O_CREAT | O_TRUNC, kOpenedRegular},
        {"dangling link", O_WRONLY | O_CREAT, kOpenedRegular},
        {"pipe", O_RDONLY, kRefusedNotRegular},
        {"pipe", O_WRONLY | O_CREAT | O_APPEND, kRefusedNotRegular},
        {"link to pipe", O_RDONLY, kRefusedNotRegular},
        {"link to pipe", O_WRONLY, kRefusedNotRegular},
        {"link to the zero device", O_RDONLY, kRefusedNotRegular},
        {"folder", O_RDONLY, kRefusedNotRegular},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " opened with flags " + std::to_string(row.flags));
        EXPECT_EQ(OpenInChild((m_Dir / row.name).string(), row.flags), row.outcome);
    }
    EXPECT_TRUE(fs::is_regular_file(m_Dir / "made by the open"));
    EXPECT_TRUE(fs::is_fifo(m_Dir / "pipe"));
}

// Enough renames that the look and the open of some opens straddle one:
// 1,000 took 0.1-1.6 s here idle, 0.15-0.7 s at load 40-50. The opens go on
// until the renames are done; a loop bounded by opens could starve the
// renaming thread and see no swap at all.
constexpr int kRenamesOverThePath = 1000;

// Makes a regular file, or a pipe, at from and renames it over to; "" where
// it did, else what failed.
std::string RenameOver(const std::string& from, const std::string& to, bool pipe)
{
    unlink(from.c_str());  // left by a row whose child was killed
    if (pipe) {
        if (mkfifo(from.c_str(), 0600) != 0)
            return std::string("no pipe: ") + strerror(errno);
    } else {
        const int fd = open(from.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, "text\n", 5) != 5 || close(fd) != 0)
            return std::string("no file: ") + strerror(errno);
    }
    if (rename(from.c_str(), to.c_str()) != 0)
        return std::string("no rename: ") + strerror(errno);
    return std::string();
}

// A file replaced whole by a rename between the look and the open (a service
// rewriting its file, a second writer of ours) is opened all the same; a pipe
// renamed there in that time is refused, never waited on, never returned.
TEST_F(RegularFileTest, RefusesOnlyWhatIsNoRegularFileWhileFilesAreRenamedOverIt)
{
    const struct {
        const char* name;
        bool pipeInTurn;  // false: two regular files in turn
        int flags;
        std::set<std::string> outcomes;  // every outcome the opens came to
    } rows[] = {
        {"two regular files in turn, read", false, O_RDONLY, {kOpenedRegular}},
        {"two regular files in turn, written", false, O_WRONLY | O_APPEND, {kOpenedRegular}},
        // A pipe opened for reading fails the check of what was opened; one
        // opened for writing, with nobody reading it, fails the open (ENXIO).
        {"a pipe and a regular file in turn, read", true, O_RDONLY, {kOpenedRegular, kRefusedNotRegular}},
        {"a pipe and a regular file in turn, written", true, O_WRONLY | O_APPEND,
         {kOpenedRegular, kRefusedNotRegular}},
    };
    const std::string path = (m_Dir / "renamed over").string();
    const std::string next = (m_Dir / "next").string();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string heard = OrvaneTest::InABoundedChild([&]() -> std::string {
            std::string failed = RenameOver(next, path, false);
            if (!failed.empty())
                return failed;
            std::atomic<bool> done{false};
            std::thread renamer([&] {
                for (int i = 1; i <= kRenamesOverThePath && failed.empty(); ++i)
                    failed = RenameOver(next, path, row.pipeInTurn && i % 2 == 1);
                done = true;
            });
            std::set<std::string> outcomes;
            while (!done)
                outcomes.insert(OpenedAs(path, row.flags));
            renamer.join();
            std::string text = failed;
            for (const std::string& outcome : outcomes)
                text += outcome + "\n";
            return text;
        });
        std::string expected;
        for (const std::string& outcome : row.outcomes)
            expected += outcome + "\n";
        EXPECT_EQ(heard, expected);
    }
}

TEST(RegularFileReasonTest, NamesThePathOrTheSystemsReason)
{
    EXPECT_EQ(OpenRegularFileReason("/x/y.pid", kNotRegularFile), "/x/y.pid is not a regular file");
    EXPECT_EQ(OpenRegularFileReason("/x/y.pid", ENOENT), "No such file or directory");
    EXPECT_EQ(OpenRegularFileFailure("/x/y.pid", kNotRegularFile), "/x/y.pid is not a regular file");
    EXPECT_EQ(OpenRegularFileFailure("/x/y.pid", ENOENT), "/x/y.pid: No such file or directory");
}

}  // namespace
