#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlatformClock.h"
#include "PlatformPath.h"
#include "support/BoundedChild.h"

namespace {

struct ProbeRun {
    pid_t pid = -1;
    int status = 0;
    bool ended = false;  // false: still running after kProbeBound, and killed
    std::string output;
};

// A probe's crash takes well under a second; one whose handler waits is killed.
constexpr auto kProbeBound = std::chrono::seconds(30);

// Runs the probe (copied to path) with one argument in the folder cwd, with
// the core limit as high as it goes, and collects its stdout.
ProbeRun RunProbe(const std::string& path, const char* mode, const std::string& cwd)
{
    ProbeRun run;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        // A dumpable probe would leave a core file here or in the system's
        // collector; the report must be all it leaves.
        rlimit core{};
        if (getrlimit(RLIMIT_CORE, &core) == 0) {
            core.rlim_cur = core.rlim_max;
            setrlimit(RLIMIT_CORE, &core);
        }
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        execl(path.c_str(), path.c_str(), mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    run.pid = child;
    run.ended = OrvaneTest::ReadToEndBy(pipeFds[0], std::chrono::steady_clock::now() + kProbeBound, &run.output);
    if (!run.ended)
        kill(child, SIGKILL);
    close(pipeFds[0]);
    while (waitpid(child, &run.status, 0) < 0 && errno == EINTR) {
    }
    return run;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

std::string LocalStamp(time_t t)
{
    tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    FormatTimeStamp(stamp, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    local.tm_sec);
    return stamp;
}

// What the report says about where the signal came from.
enum class Origin {
    FaultAtPrintedAddress,  // the probe printed the address it was about to write to
    Fault,
    SentByTheProbe,         // kill or abort: the probe's own pid and our uid
};

struct CrashCase {
    const char* name;
    const char* mode;
    int signal;
    const char* signalText;
    const char* frame;  // a function the backtrace must name
    Origin origin;
};

class CrashProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvane_crash_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        // A dotted folder: the base name must still be "App".
        m_Folder = m_Root + "/App.v2";
        ASSERT_TRUE(CreateDirectories(m_Folder));
        m_Probe = m_Folder + "/App";
        std::ifstream in(GetExeDirectory() + "/crash_probe", std::ios::binary);
        ASSERT_TRUE(in) << "crash_probe is built beside this test";
        std::ofstream out(m_Probe, std::ios::binary);
        out << in.rdbuf();
        out.close();
        ASSERT_EQ(chmod(m_Probe.c_str(), 0755), 0);
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(m_Root, error);
        EXPECT_FALSE(error) << error.message();
    }
    std::string m_Root, m_Folder, m_Probe;
};

class CrashReportTest : public CrashProbeTest, public ::testing::WithParamInterface<CrashCase> {
};

TEST_P(CrashReportTest, LeavesOneNamedReportAndDiesOfTheSignal)
{
    const CrashCase& c = GetParam();
    // The handler stamps its report from CLOCK_REALTIME, as WallClockMs reads
    // it; time() reads the kernel's coarse clock, which can still show the
    // previous second a few milliseconds after the real one has turned.
    const time_t before = static_cast<time_t>(WallClockMs() / 1000);
    ProbeRun run = RunProbe(m_Probe, c.mode, m_Root);
    const time_t after = static_cast<time_t>(WallClockMs() / 1000);

    ASSERT_TRUE(run.ended) << "still running after 30 s";
    ASSERT_TRUE(WIFSIGNALED(run.status)) << "exit status " << run.status;
    EXPECT_EQ(WTERMSIG(run.status), c.signal) << "the default action ran after the report";
    EXPECT_FALSE(WCOREDUMP(run.status)) << "no core file, whatever the core limit";
    EXPECT_EQ(FilesIn(m_Root), std::vector<std::string>{"App.v2"});
    std::istringstream printed(run.output);
    std::string dumpable, address;
    std::getline(printed, dumpable);
    std::getline(printed, address);
    EXPECT_EQ(dumpable, "dumpable: 0");

    const std::vector<std::string> files = FilesIn(m_Folder + "/dump");
    ASSERT_EQ(files.size(), 1u);
    bool stampMatches = false;
    for (time_t t = before; t <= after; ++t)
        stampMatches = stampMatches || files[0] == LocalStamp(t) + "_App_core.dmp";
    EXPECT_TRUE(stampMatches) << files[0];

    std::ifstream in(m_Folder + "/dump/" + files[0]);
    std::stringstream report;
    report << in.rdbuf();
    const std::string text = report.str();
    EXPECT_NE(text.find(std::string("signal: ") + std::to_string(c.signal) + " (" + c.signalText + ")"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("backtrace:\n"), std::string::npos);
    EXPECT_NE(text.find(c.frame), std::string::npos) << "the backtrace names the crashing function\n" << text;
    EXPECT_NE(text.find("mappings:\n"), std::string::npos);
    // A mapping line of the probe itself: the handler could still read its
    // own /proc files although the process is not dumpable.
    EXPECT_NE(text.find(m_Probe + "\n"), std::string::npos) << text;

    const bool sent = c.origin == Origin::SentByTheProbe;
    EXPECT_EQ(text.find("fault address: 0x") != std::string::npos, !sent) << text;
    EXPECT_EQ(text.find("sent by pid: ") != std::string::npos, sent) << text;
    if (sent) {
        EXPECT_NE(text.find("sent by pid: " + std::to_string(run.pid) + "\nsender uid: " + std::to_string(getuid()) +
                            "\n"),
                  std::string::npos)
            << text;
    }
    if (c.origin == Origin::FaultAtPrintedAddress) {
        EXPECT_NE(text.find("fault address: " + address + "\n"), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrashReportTest,
    ::testing::Values(
        CrashCase{"WriteToProtectedPage", "segv", SIGSEGV, "SIGSEGV", "CrashProbeFault", Origin::FaultAtPrintedAddress},
        CrashCase{"SegvSentWithKill", "sent", SIGSEGV, "SIGSEGV", "CrashProbeSendSignal", Origin::SentByTheProbe},
        CrashCase{"Abort", "abort", SIGABRT, "SIGABRT", "main", Origin::SentByTheProbe},
        CrashCase{"StackOverflowOnAThread", "overflow", SIGSEGV, "SIGSEGV", "CrashProbeRecurse", Origin::Fault}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return info.param.name; });

// The folder holds the names given and nothing else, each of the type given
// (S_IFLNK, S_IFIFO): what the test put there, left as it was.
void ExpectOnly(const std::string& folder, std::vector<std::string> names, mode_t type)
{
    std::vector<std::string> files = FilesIn(folder);
    std::sort(files.begin(), files.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(files, names) << "nothing else made there";
    for (const std::string& name : names) {
        struct stat info {};
        ASSERT_EQ(lstat((folder + "/" + name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IFMT, type) << name;
    }
}

// A pipe, or a link to one, at the report's name: the handler writes no
// report, leaves what is there, and the process still dies of its signal.
// A pipe stands at the name of every second the crash may be stamped with.
TEST_F(CrashProbeTest, APipeAtTheReportsNameHoldsNoCrash)
{
    const struct {
        const char* name;
        const char* mode;
        int signal;
        bool link;
    } rows[] = {
        {"a pipe, a fault", "segv", SIGSEGV, false},
        {"a link to a pipe, an abort", "abort", SIGABRT, true},
    };
    const std::string dump = m_Folder + "/dump";
    const std::string pipePath = m_Root + "/pipe";
    ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0) << strerror(errno);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(CreateDirectories(dump));
        const time_t now = static_cast<time_t>(WallClockMs() / 1000);
        std::vector<std::string> names;
        for (time_t t = now - 1; t <= now + 40; ++t) {
            const std::string name = LocalStamp(t) + "_App_core.dmp";
            const std::string at = dump + "/" + name;
            ASSERT_EQ(row.link ? symlink(pipePath.c_str(), at.c_str()) : mkfifo(at.c_str(), 0600), 0) << at;
            names.push_back(name);
        }
        const ProbeRun run = RunProbe(m_Probe, row.mode, m_Root);
        EXPECT_TRUE(run.ended) << "still running after 30 s";
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == row.signal) << "exit status " << run.status;
        ExpectOnly(dump, names, row.link ? S_IFLNK : S_IFIFO);
        std::filesystem::remove_all(dump);
    }
    struct stat info {};
    EXPECT_TRUE(stat(pipePath.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
}

// A link at the report's name, whose every second is known beforehand, to a
// file of the account or to a name where none is yet: the handler writes
// through no link, so that file stays as it was and nothing is made, just as
// where the folder cannot be written, and the process still dies of its signal.
TEST_F(CrashProbeTest, ALinkAtTheReportsNameIsNotWrittenThrough)
{
    const struct {
        const char* name;
        bool fileThere;
    } rows[] = {
        {"a link to a file of the account", true},
        {"a link to a name where no file is", false},
    };
    const std::string dump = m_Folder + "/dump";
    const std::string target = m_Root + "/settings";
    const std::string kept = "the account's own file, not for a report\n";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.fileThere)
            std::ofstream(target, std::ios::binary) << kept;
        ASSERT_TRUE(CreateDirectories(dump));
        const time_t now = static_cast<time_t>(WallClockMs() / 1000);
        std::vector<std::string> names;
        for (time_t t = now - 1; t <= now + 40; ++t) {
            const std::string name = LocalStamp(t) + "_App_core.dmp";
            ASSERT_EQ(symlink(target.c_str(), (dump + "/" + name).c_str()), 0) << name;
            names.push_back(name);
        }
        const ProbeRun run = RunProbe(m_Probe, "segv", m_Root);
        EXPECT_TRUE(run.ended) << "still running after 30 s";
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGSEGV) << "exit status " << run.status;
        ExpectOnly(dump, names, S_IFLNK);
        if (row.fileThere) {
            std::ifstream in(target, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            EXPECT_TRUE(text.str() == kept)
                << "the linked file holds " << text.str().size() << " bytes, not its own " << kept.size();
        } else {
            EXPECT_EQ(access(target.c_str(), F_OK), -1) << "no file made through the link";
        }
        std::filesystem::remove_all(dump);
        std::filesystem::remove(target);
    }
}

}  // namespace
