/*
 * Checks the path helpers against fixed strings and against the real file system. A table of paths
 * is split into folder and base name, and the running executable's own path is compared with what
 * the kernel reports through /proc/self/exe. Folders are made under a fresh temporary directory
 * that the fixture creates in SetUp and removes whole in TearDown. GetModulePath and GetCurrentDir
 * are tried at exactly the size they need and at one less, so the trailing '/' and the terminator
 * both count against the size.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "PlatformPath.h"

namespace {

// One row of the split table; name also becomes the gtest case name, so it must be unique across
// rows and made only of letters, digits and underscores.
struct PathCase {
    const char* name;
    const char* path;
    const char* directory;
    const char* baseName;
};

class ExePathPartsTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ExePathPartsTest, SplitsFolderAndNameWithoutExtension)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(DirectoryOfPath(c.path), c.directory);
    EXPECT_EQ(BaseNameOfPath(c.path), c.baseName);
}

// Only the part after the last '/' loses an extension, and only its last one. A dot in the folder
// is kept ("/opt/App.v2/App" gives "App"), "App.tar.gz" gives "App.tar", and a file directly under
// the root yields an empty folder, not "/".
INSTANTIATE_TEST_SUITE_P(
    Cases, ExePathPartsTest,
    ::testing::Values(PathCase{"PlainName", "/opt/App/App", "/opt/App", "App"},
                      PathCase{"NameWithExtension", "/opt/App/App.exe", "/opt/App", "App"},
                      PathCase{"DottedFolderKeepsName", "/opt/App.v2/App", "/opt/App.v2", "App"},
                      PathCase{"DottedFolderAndExtension", "/opt/App.v2/App.bin", "/opt/App.v2", "App"},
                      PathCase{"OnlyLastExtensionDropped", "/srv/x/App.tar.gz", "/srv/x", "App.tar"},
                      PathCase{"InTheRootFolder", "/App", "", "App"},
                      PathCase{"ChineseNames", "/opt/测试.d/客户端.exe", "/opt/测试.d", "客户端"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

// readlink does not add a terminator, so the string is built from the returned length n; a failure
// (n of -1) gives an empty string.
std::string SelfPath()
{
    char buffer[PATH_MAX + 1] = {};
    ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

TEST(ModulePathTest, NamesThisExecutablesFolder)
{
    const std::string self = SelfPath();
    // Everything before the last '/', the same rule DirectoryOfPath is held to above.
    const std::string folder = self.substr(0, self.rfind('/'));
    EXPECT_EQ(GetExePath(), self);
    EXPECT_EQ(GetExeDirectory(), folder);
    EXPECT_EQ(GetExeBaseName(), "platform_path_text_test");

    char buffer[PATH_MAX];
    ASSERT_TRUE(GetModulePath(buffer, sizeof buffer));
    // Unlike GetExeDirectory, GetModulePath ends the folder with '/'.
    EXPECT_EQ(std::string(buffer), folder + "/");

    // For a folder "/opt/App" of 8 bytes, exact is 10: the 8 characters, the added '/' and the
    // terminator. A size of 9 must be refused.
    const int exact = static_cast<int>(folder.size() + 2);
    EXPECT_TRUE(GetModulePath(buffer, exact)) << "the folder, its '/' and the terminator fit";
    EXPECT_FALSE(GetModulePath(buffer, exact - 1));
    EXPECT_FALSE(GetModulePath(nullptr, 10));
}

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the X's in place, so the pattern has to be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/orvane_path_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
    }
    void TearDown() override
    {
        // The error_code overload keeps remove_all from throwing in TearDown; a failure is
        // reported instead.
        std::error_code error;
        std::filesystem::remove_all(m_Root, error);
        EXPECT_FALSE(error) << error.message();
    }
    std::string m_Root;
};

TEST_F(FolderTest, CreateDirectoriesMakesEveryFolderAlongThePath)
{
    // An empty path counts as success, with nothing made.
    EXPECT_TRUE(CreateDirectories(""));
    EXPECT_TRUE(CreateDirectories(m_Root + "/a/b.c/日志"));
    EXPECT_TRUE(IsDirectory(m_Root + "/a/b.c/日志"));
    EXPECT_TRUE(CreateDirectories(m_Root + "\\x\\y\\")) << "backslashes read as '/'";
    EXPECT_TRUE(IsDirectory(m_Root + "/x/y"));
    EXPECT_TRUE(CreateDirectories(m_Root + "/a/b.c")) << "existing folders are fine";

    FILE* f = fopen((m_Root + "/file").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // The plain file at "file" blocks "sub" beneath it, so the whole call fails.
    EXPECT_FALSE(CreateDirectories(m_Root + "/file/sub")) << "a file in the way";
}

TEST_F(FolderTest, MakeDirIfMissingAcceptsAnyExistingPath)
{
    EXPECT_TRUE(MakeDirIfMissing(m_Root + "/dump"));
    EXPECT_TRUE(IsDirectory(m_Root + "/dump"));
    EXPECT_TRUE(MakeDirIfMissing(m_Root + "/dump"));
    FILE* f = fopen((m_Root + "/plain").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // An existing plain file is accepted as well, not only a directory.
    EXPECT_TRUE(MakeDirIfMissing(m_Root + "/plain"));
    // Unlike CreateDirectories, only the last component is made; a missing parent fails the call.
    EXPECT_FALSE(MakeDirIfMissing(m_Root + "/missing/dump")) << "only one level is created";
    EXPECT_FALSE(MakeDirIfMissing(""));
}

TEST_F(FolderTest, CurrentDirEndsWithOneSlashAndChecksTheBuffer)
{
    char saved[PATH_MAX];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // The working directory is shared by the whole process. It is changed only around the two
    // calls and restored before any ASSERT that could return early and leave the process inside
    // the temporary folder.
    ASSERT_EQ(chdir(m_Root.c_str()), 0);
    char buffer[300];
    const bool ok = GetCurrentDir(buffer, sizeof buffer);
    // m_Root.size() + 1 holds the path and a terminator but not the added '/', so this call must
    // fail.
    const bool small = GetCurrentDir(buffer, static_cast<unsigned>(m_Root.size() + 1));
    ASSERT_EQ(chdir(saved), 0);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::string(buffer), m_Root + "/");
    EXPECT_FALSE(small) << "no room for the terminator after the added '/'";
}

}  // namespace
