#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlatformClock.h"
#include "PlatformPath.h"

namespace {

struct ProbeRun {
    int status = 0;
    std::string output;
};

// Runs the probe (copied to path) with one argument and collects its stdout.
ProbeRun RunProbe(const std::string& path, const char* mode)
{
    ProbeRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return run;
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(path.c_str(), path.c_str(), mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    waitpid(child, &run.status, 0);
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

struct CrashCase {
    const char* name;
    const char* mode;
    int signal;
    const char* signalText;
    const char* frame;  // a function the backtrace must name
};

class CrashReportTest : public ::testing::TestWithParam<CrashCase> {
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

TEST_P(CrashReportTest, LeavesOneNamedReportAndDiesOfTheSignal)
{
    const CrashCase& c = GetParam();
    const time_t before = time(nullptr);
    ProbeRun run = RunProbe(m_Probe, c.mode);
    const time_t after = time(nullptr);

    ASSERT_TRUE(WIFSIGNALED(run.status)) << "exit status " << run.status;
    EXPECT_EQ(WTERMSIG(run.status), c.signal) << "the default action ran after the report";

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
    if (c.signal == SIGSEGV && std::string(c.mode) == "segv") {
        // The probe printed the address it was about to write to.
        std::string address = run.output.substr(0, run.output.find('\n'));
        EXPECT_NE(text.find("fault address: " + address + "\n"), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrashReportTest,
    ::testing::Values(CrashCase{"WriteToProtectedPage", "segv", SIGSEGV, "SIGSEGV", "CrashProbeFault"},
                      CrashCase{"Abort", "abort", SIGABRT, "SIGABRT", "main"},
                      CrashCase{"StackOverflowOnAThread", "overflow", SIGSEGV, "SIGSEGV", "CrashProbeRecurse"}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return info.param.name; });

}  // namespace
