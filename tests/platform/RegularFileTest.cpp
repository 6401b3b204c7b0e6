// Opening by path only what is a regular file, without waiting, over real
// files, pipes, links and devices in a folder of the test's own. Each open
// runs in a child that the test ends after 30 s, so an open or a read that
// waits fails its row instead of hanging the program.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "RegularFile.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kChildBound = std::chrono::seconds(30);

// What a child's open came to, packed in its exit status.
enum Outcome : int {
    kOpenedRegular = 10,   // a descriptor of a regular file, O_NONBLOCK cleared, flags kept
    kRefusedNotRegular = 11,
    kFailedMissing = 12,   // ENOENT
    kFailedOther = 13,
    kFlagsLost = 14,       // opened, but O_NONBLOCK still set or O_APPEND dropped
    kInherited = 15,       // opened without close-on-exec
};

// Runs OpenRegularFile(path, flags) in a child; the outcome, or -1 where the
// child did not end within the bound.
int OpenInChild(const std::string& path, int flags)
{
    const pid_t child = fork();
    if (child == 0) {
        int error = 0;
        const int fd = OpenRegularFile(path.c_str(), flags, 0644, &error);
        if (fd < 0)
            _exit(error == kNotRegularFile ? kRefusedNotRegular : error == ENOENT ? kFailedMissing : kFailedOther);
        struct stat st;
        const int status = fcntl(fd, F_GETFL);
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            _exit(kFailedOther);
        if ((status & O_NONBLOCK) || (status & O_APPEND) != (flags & O_APPEND))
            _exit(kFlagsLost);
        if (!(fcntl(fd, F_GETFD) & FD_CLOEXEC))
            _exit(kInherited);
        // A read of what was opened for reading ends too.
        char buffer[4096];
        if ((flags & O_ACCMODE) != O_WRONLY)
            while (read(fd, buffer, sizeof buffer) > 0) {
            }
        _exit(kOpenedRegular);
    }
    const auto deadline = std::chrono::steady_clock::now() + kChildBound;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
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
        int outcome;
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

TEST(RegularFileReasonTest, NamesThePathOrTheSystemsReason)
{
    EXPECT_EQ(OpenRegularFileReason("/x/y.pid", kNotRegularFile), "/x/y.pid is not a regular file");
    EXPECT_EQ(OpenRegularFileReason("/x/y.pid", ENOENT), "No such file or directory");
}

}  // namespace
