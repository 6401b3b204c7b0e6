// Opening by path only what is a regular file, without waiting, over real
// files, pipes, links and devices in a folder of the test's own. Each open
// runs in a child ended after a bound, so an open or a read that waits fails
// its row instead of hanging the program.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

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

// OpenRegularFile(path, flags) in a child ended after the bound, and a read
// to the end of what it opened for reading.
std::string OpenInChild(const std::string& path, int flags)
{
    return OrvaneTest::InABoundedChild([&]() -> std::string {
        int error = 0;
        const int fd = OpenRegularFile(path.c_str(), flags, 0644, &error);
        if (fd < 0)
            return error == kNotRegularFile ? kRefusedNotRegular
                   : error == ENOENT        ? kFailedMissing
                                            : "failed: " + OpenRegularFileReason(path, error);
        struct stat st;
        const int status = fcntl(fd, F_GETFL);
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            return "opened something else";
        if ((status & O_NONBLOCK) || (status & O_APPEND) != (flags & O_APPEND))
            return kFlagsLost;
        if (!(fcntl(fd, F_GETFD) & FD_CLOEXEC))
            return kInherited;
        char buffer[4096];
        if ((flags & O_ACCMODE) != O_WRONLY)
            while (read(fd, buffer, sizeof buffer) > 0) {
            }
        close(fd);
        return kOpenedRegular;
    });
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

TEST(RegularFileReasonTest, NamesThePathOrTheSystemsReason)
{
    EXPECT_EQ(OpenRegularFileReason("/x/y.pid", kNotRegularFile), "/x/y.pid is not a regular file");
    EXPECT_EQ(OpenRegularFileReason("/x/y.pid", ENOENT), "No such file or directory");
}

}  // namespace
