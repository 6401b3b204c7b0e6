// The scripts that test and run the project, each run in a scratch copy of
// scripts/ with stand-ins: scripts/setup.sh (the scripts call it by path), cmake
// and ctest first on PATH, and a client that makes itself not dumpable as
// Orvane does. The stand-ins log their calls to calls.log and fail where
// ORVANE_STANDIN_FAIL says ("setup", "build:<folder>", "tests:<folder>"); the
// ctest stand-in writes the log of its run that a real ctest leaves, from
// ctest-logs/<folder> where the test put one there.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RegularFile.h"
#include "support/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPeerPort = 8097;  // run.sh's test peer port
constexpr int kScriptMs = 60000;
// From run.sh's start to its client's start: a second on an idle machine, over
// 30 s on a busy one (the set-up and build steps before it).
constexpr int kClientStartMs = 240000;

// This part's deadline. ctest kills a part at its entry's TIMEOUT
// (ORVANE_SCRIPTS_TEST_TIMEOUT_S, from CMake), whatever its rows wait for:
// the long waits (a sibling row's release of the peer port's lock, the first
// run's client, the programs the two-program row runs) end at what is left
// before the deadline, kEndingMs before that TIMEOUT, so that a row fails in
// its own words and still has the time to end and report. A program that a
// row runs is given its own deadline in kMsLeftSwitch, kEndingMs before the
// row's.
constexpr int kEndingMs = 30000;
constexpr char kMsLeftSwitch[] = "ORVANE_SCRIPTS_TEST_MS_LEFT";
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

// The deadline, and what set it, for a message.
struct PartDeadline {
    std::chrono::steady_clock::time_point at;
    std::string set;
};

const PartDeadline& Deadline()
{
    static const PartDeadline deadline = [] {
        long long ms = ORVANE_SCRIPTS_TEST_TIMEOUT_S * 1000LL - kEndingMs;
        std::string set = std::to_string(kEndingMs / 1000) + " s before ctest's limit of "
                          + std::to_string(ORVANE_SCRIPTS_TEST_TIMEOUT_S) + " s";
        const char* left = std::getenv(kMsLeftSwitch);
        if (left && *left && std::atoll(left) < ms) {
            ms = std::atoll(left);
            set = std::string("as ") + kMsLeftSwitch + "=" + left + " set it";
        }
        return PartDeadline{kProgramStart + std::chrono::milliseconds(std::max(ms, 0LL)), set};
    }();
    return deadline;
}

// What is left until the deadline, in ms; at most bound.
int MsLeft(int bound = std::numeric_limits<int>::max())
{
    const long long left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline().at - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::max(0LL, std::min<long long>(bound, left)));
}

// How long a wait allowed allowedMs went on, where it ended without what it
// waited for; named as cut at the deadline where the deadline left it less
// than its own bound, ownMs.
std::string WaitedFor(int allowedMs, int ownMs = std::numeric_limits<int>::max())
{
    std::string text =
        "for " + std::to_string(allowedMs / 1000) + "." + std::to_string(allowedMs % 1000 / 100) + " s";
    if (allowedMs < ownMs)
        text += ", until this part's deadline (" + Deadline().set + ")";
    return text;
}

// The account the scripts run as. As root every folder is writable and every
// process's /proc/<pid>/exe readable, so root runs them as nobody; any other
// user runs them as itself.
struct Account {
    bool available = false;
    bool switched = false;  // another uid than the test's own
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
    std::string whyNot;
};

// Between fork and exec: system calls only.
bool SwitchTo(const Account& account)
{
    return !account.switched
        || (setgroups(0, nullptr) == 0 && setresgid(account.gid, account.gid, account.gid) == 0
            && setresuid(account.uid, account.uid, account.uid) == 0);
}

Account FindOrdinaryAccount()
{
    Account account;
    if (geteuid() != 0) {
        account.available = true;
        account.uid = geteuid();
        account.gid = getegid();
        const passwd* self = getpwuid(account.uid);
        account.name = self ? self->pw_name : std::to_string(account.uid);
        return account;
    }
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) {
        account.whyNot = "there is no account nobody to run the scripts as";
        return account;
    }
    account.switched = true;
    account.uid = nobody->pw_uid;
    account.gid = nobody->pw_gid;
    account.name = "nobody";
    // A container may keep the right to switch from root.
    const pid_t probe = fork();
    if (probe == 0)
        _exit(SwitchTo(account) ? 0 : 1);
    int status = 0;
    if (probe < 0 || waitpid(probe, &status, 0) != probe || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        account.whyNot = "this process cannot switch to the account nobody";
        return account;
    }
    account.available = true;
    return account;
}

const Account& OrdinaryAccount()
{
    static const Account account = FindOrdinaryAccount();
    return account;
}

// Standard output or error of a script: an unnamed file, read from its start.
class Output {
public:
    Output() : m_File(std::tmpfile()) {}
    ~Output()
    {
        if (m_File)
            std::fclose(m_File);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    int Fd() const { return m_File ? fileno(m_File) : -1; }
    std::string Text() const
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while (m_File && (n = pread(Fd(), buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }

private:
    FILE* m_File;
};

struct Finished {
    int status = -1;  // exit status; 128 + the signal when killed; -1 when it did not end in time
    std::string out;
    std::string err;
};

// Polls for the child's end: a script run waits on nothing else.
bool WaitForExit(pid_t pid, int* status, int timeoutMs)
{
    int raw = 0;
    const bool ended = OrvaneTest::WaitUntil([&] { return waitpid(pid, &raw, WNOHANG) == pid; }, timeoutMs);
    if (ended)
        *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return ended;
}

void KillAndReap(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Waits for the child's end, killing it past the limit, and takes what it wrote.
Finished Collect(pid_t pid, const Output& out, const Output& err, int timeoutMs = kScriptMs)
{
    Finished finished;
    if (pid > 0 && !WaitForExit(pid, &finished.status, timeoutMs)) {
        KillAndReap(pid);
        finished.status = -1;
    }
    finished.out = out.Text();
    finished.err = err.Text();
    return finished;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text, fs::perms mode = fs::perms(0644))
{
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, mode);
}

const char kSetupStandIn[] = R"(#!/usr/bin/env bash
# Stand-in for the set-up.
echo setup >> "$ORVANE_STANDIN_LOG"
case " ${ORVANE_STANDIN_FAIL:-} " in *" setup "*) echo "setup: stand-in failure" >&2; exit 3 ;; esac
exit 0
)";

const char kCmakeStandIn[] = R"(#!/usr/bin/env bash
# Stand-in for cmake: a configure makes its build folder; a build fails where
# told to; the target listing names the client's two targets.
echo "cmake $*" >> "$ORVANE_STANDIN_LOG"
previous=""
for argument in "$@"; do
  if [ "$previous" = -B ]; then mkdir -p "$argument"; fi
  previous=$argument
done
if [ "${1:-}" = --build ]; then
  case " ${ORVANE_STANDIN_FAIL:-} " in *" build:$2 "*) echo "stand-in: build of $2 fails" >&2; exit 1 ;; esac
  if [ "$*" = "--build $2 --target help" ]; then printf 'Orvane: phony\norvane_translations: phony\n'; fi
fi
exit 0
)";

const char kCtestStandIn[] = R"(#!/usr/bin/env bash
# Stand-in for ctest, run in a build folder: it leaves the log of its run where
# ctest does, the one the test gave for this folder or one passed test's.
here=$(basename "$PWD")
echo "ctest $here $*" >> "$ORVANE_STANDIN_LOG"
mkdir -p Testing/Temporary
if [ -f "$ORVANE_STANDIN_CTEST_LOGS/$here" ]; then
  cp "$ORVANE_STANDIN_CTEST_LOGS/$here" Testing/Temporary/LastTest.log
else
  printf '%s\n' 'Start testing: Dec 15 17:31 UTC' '1/1 Testing: plain_test' 'Output:' \
    '[  PASSED  ] 1 test.' '<end of output>' 'Test Passed.' > Testing/Temporary/LastTest.log
fi
case " ${ORVANE_STANDIN_FAIL:-} " in *" tests:$here "*) echo "stand-in: tests in $here fail" >&2; exit 8 ;; esac
exit 0
)";

// A log of a ctest run as ctest writes it (Testing/Temporary/LastTest.log):
// each test program's whole output, in the order the programs ended.
std::string CtestLog(const std::vector<std::pair<std::string, std::string>>& programs)
{
    std::string log = "Start testing: Dec 15 17:31 UTC\n----------------------------------------------------------\n";
    int number = 0;
    for (const auto& [program, output] : programs) {
        const std::string counter = std::to_string(++number) + "/" + std::to_string(programs.size());
        log += counter + " Testing: " + program + "\n" + counter + " Test: " + program + "\nCommand: \"/b/bin/"
               + program + "\"\nDirectory: /b/tests\n\"" + program
               + "\" start time: Dec 15 17:31 UTC\nOutput:\n----------------------------------------------------------\n"
               + output + "<end of output>\nTest time =   0.52 sec\n----------------------------------------------------------\n"
               + "Test Passed.\n\"" + program + "\" end time: Dec 15 17:31 UTC\n\"" + program
               + "\" time elapsed: 00:00:00\n----------------------------------------------------------\n\n";
    }
    return log + "End testing: Dec 15 17:32 UTC\n";
}

// A scratch tree in a new folder under base (/tmp by default), owned by the
// account the scripts run as: scripts/ (test.sh, run.sh and writable.sh copied,
// setup.sh a stand-in), bin/ (cmake and ctest), build/bin/ (what run.sh
// installs), ctest-logs/ and calls.log; in a folder named checkout below that
// new folder where one is named.
class ScratchTree {
public:
    explicit ScratchTree(const Account& account, const std::string& base = "/tmp", const std::string& checkout = "")
        : m_Account(account)
    {
        std::string pattern = base + "/orvane-scripts-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        m_Top = fs::canonical(pattern).string();
        m_Root = checkout.empty() ? m_Top : m_Top + "/" + checkout;
        fs::create_directories(Path("scripts"));
        fs::create_directories(Path("ctest-logs"));
        fs::create_directories(Path("bin"));
        fs::create_directories(Path("build/bin"));
        for (const char* script : {"test.sh", "run.sh", "writable.sh"})
            fs::copy_file(std::string(ORVANE_SCRIPTS_DIR) + "/" + script, Path("scripts/") + script);
        WriteFile(Path("scripts/setup.sh"), kSetupStandIn, fs::perms(0755));
        WriteFile(Path("bin/cmake"), kCmakeStandIn, fs::perms(0755));
        WriteFile(Path("bin/ctest"), kCtestStandIn, fs::perms(0755));
        fs::copy_file(STANDIN_CLIENT_PATH, Path("build/bin/Orvane"));
        fs::permissions(Path("build/bin/Orvane"), fs::perms(0755));
        WriteFile(Path("build/bin/orvane_en.qm"), "stand-in translation");
        WriteFile(Path("calls.log"), "");
        GiveToAccount("");
        if (m_Account.switched)
            lchown(m_Top.c_str(), m_Account.uid, m_Account.gid);
    }

    ~ScratchTree()
    {
        if (m_Top.empty())
            return;
        // Folders made read-only must take their entries' removal.
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(m_Top, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(m_Top, ignored);
    }

    ScratchTree(const ScratchTree&) = delete;
    ScratchTree& operator=(const ScratchTree&) = delete;

    bool Made() const { return !m_Root.empty(); }
    const std::string& Root() const { return m_Root; }
    std::string Path(const std::string& relative) const { return m_Root + "/" + relative; }
    std::string Calls() const { return ReadFile(Path("calls.log")); }

    // Hands a path of the tree ("" for all of it) and everything below it to the account.
    void GiveToAccount(const std::string& relative) const
    {
        if (!m_Account.switched)
            return;
        const std::string top = relative.empty() ? m_Root : Path(relative);
        lchown(top.c_str(), m_Account.uid, m_Account.gid);
        std::error_code ignored;
        if (!fs::is_directory(top))
            return;
        for (const auto& entry : fs::recursive_directory_iterator(top, ignored))
            lchown(entry.path().c_str(), m_Account.uid, m_Account.gid);
    }

    std::vector<std::string> Environment(const std::string& fail = "") const
    {
        return {"PATH=" + Path("bin") + ":/usr/local/bin:/usr/bin:/bin",
                "HOME=" + m_Root,
                "LC_ALL=C",
                "ORVANE_JOBS=2",
                "ORVANE_STANDIN_LOG=" + Path("calls.log"),
                "ORVANE_STANDIN_FAIL=" + fail,
                "ORVANE_STANDIN_CTEST_LOGS=" + Path("ctest-logs"),
                "ORVANE_STANDIN_CLIENT_MARK=" + Path("client.pid"),
                // A display of its own: run.sh then starts the client without xvfb-run.
                "DISPLAY=:0"};
    }

    // Starts bash on the script, from the tree's root, as the account.
    pid_t Start(const std::string& script, const std::vector<std::string>& environment, int in, int out,
                int err) const
    {
        // Everything the child needs is made before the fork.
        const std::string bash = "/bin/bash";
        std::vector<char*> argv{const_cast<char*>(bash.c_str()), const_cast<char*>(script.c_str()), nullptr};
        std::vector<char*> envp;
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0
                || chdir(m_Root.c_str()) != 0 || !SwitchTo(m_Account))
                _exit(126);
            execve(bash.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        return pid;
    }

    // Runs the script to its end with no input.
    Finished Run(const std::string& script, const std::vector<std::string>& environment) const
    {
        Output out, err;
        const int none = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const pid_t pid = Start(script, environment, none, out.Fd(), err.Fd());
        close(none);
        return Collect(pid, out, err);
    }

private:
    Account m_Account;
    std::string m_Top;   // the folder made, removed with all below it
    std::string m_Root;  // the checkout: m_Top or a folder in it
};

// ---- scripts/test.sh and writable.sh ------------------------------------------------------

// Starts a program as the test's own account, with no input, in the given
// environment (this process's where it is empty).
pid_t StartProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   const Output& out, const Output& err)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    const int none = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = fork();
    if (pid == 0) {
        if (dup2(none, STDIN_FILENO) < 0 || dup2(out.Fd(), STDOUT_FILENO) < 0 || dup2(err.Fd(), STDERR_FILENO) < 0)
            _exit(126);
        execvpe(argv[0], argv.data(), environment.empty() ? environ : envp.data());
        _exit(127);
    }
    close(none);
    return pid;
}

// Runs a program as the test's own account and waits for its end.
Finished RunProgram(const std::vector<std::string>& arguments)
{
    Output out, err;
    return Collect(StartProgram(arguments, {}, out, err), out, err);
}

enum class Tree {
    Clean,
    ForeignSubfolder,   // build-asan/sub owned by root, the account being nobody
    ReadOnlyOwnFolder,  // build-tsan/ the account's own, made read-only
};

// A GoogleTest program's output where cases skipped: each is named when it
// skips and again in the closing list.
std::string GoogleTestSkipping(const std::vector<std::string>& cases)
{
    std::string output = "Running main() from ./googletest/src/gtest_main.cc\n[==========] Running "
                         + std::to_string(cases.size() + 1) + " tests from 1 test suite.\n";
    for (const std::string& name : cases)
        output += "[ RUN      ] " + name + "\n/src/tests/x.cpp:12: Skipped\nneeds root\n\n[  SKIPPED ] " + name
                  + " (0 ms)\n";
    output += "[ RUN      ] Other.Case\n[       OK ] Other.Case (1 ms)\n[==========] "
              + std::to_string(cases.size() + 1) + " tests from 1 test suite ran. (3 ms total)\n[  PASSED  ] 1 test.\n"
              + "[  SKIPPED ] " + std::to_string(cases.size()) + (cases.size() == 1 ? " test" : " tests")
              + ", listed below:\n";
    for (const std::string& name : cases)
        output += "[  SKIPPED ] " + name + "\n";
    return output;
}

// A QtTest program's output where cases skipped: each "function(tag) why" as
// QtTest writes it, followed by where the skip is.
std::string QtTestSkipping(const std::string& testClass, const std::vector<std::string>& skips)
{
    std::string output = "********* Start testing of " + testClass + " *********\n";
    for (const std::string& skip : skips)
        output += "SKIP   : " + testClass + "::" + skip + "\n   Loc: [/src/tests/" + testClass + ".cpp(101)]\n";
    return output + "Totals: 0 passed, 0 failed, " + std::to_string(skips.size()) + " skipped, 0 blacklisted, 12ms\n"
           + "********* Finished testing of " + testClass + " *********\n";
}

struct TestCommandCase {
    const char* name;
    const char* fail;
    Tree tree;
    int exitStatus;
    std::vector<std::string> results;  // the last three lines; none when no stage ran
    bool setupRuns;
    const char* errorLine;  // a line of standard error ({root}, {me}); "" for none looked for
    // The checkout's folder ("" for the scratch folder itself); {root} in
    // errorLine is the checkout's path with each space escaped by a backslash.
    const char* checkout = "";
    // The log of the ctest run in a build folder ("build", ...), where not one passed test's.
    std::vector<std::pair<std::string, std::string>> ctestLogs = {};
};

const std::string kPlainPassed = "== build (RelWithDebInfo): built, tests passed, no case skipped";
const std::string kAsanPassed = "== ASan+UBSan: built, tests passed, no case skipped";
const std::string kTsanPassed = "== TSan (Qt-free suites): built, tests passed, no case skipped";

const TestCommandCase kTestCommandCases[] = {
    {"AllPass", "", Tree::Clean, 0, {kPlainPassed, kAsanPassed, kTsanPassed}, true, ""},
    {"PlainBuildFails", "build:build", Tree::Clean, 1,
     {"== build (RelWithDebInfo): build FAILED (exit 1), tests not run", kAsanPassed, kTsanPassed}, true, ""},
    {"PlainTestsFail", "tests:build", Tree::Clean, 1,
     {"== build (RelWithDebInfo): built, tests FAILED (exit 8), no case skipped", kAsanPassed, kTsanPassed}, true, ""},
    {"AsanBuildFails", "build:build-asan", Tree::Clean, 1,
     {kPlainPassed, "== ASan+UBSan: build FAILED (exit 1), tests not run", kTsanPassed}, true, ""},
    {"TsanTestsFail", "tests:build-tsan", Tree::Clean, 1,
     {kPlainPassed, kAsanPassed, "== TSan (Qt-free suites): built, tests FAILED (exit 8), no case skipped"}, true, ""},
    {"SetupFails", "setup", Tree::Clean, 3, {}, true, "setup: stand-in failure"},
    {"SubfolderOfAnotherAccount", "", Tree::ForeignSubfolder, 1, {}, false,
     "test: {root}/build-asan/sub cannot be written by {me} (left by a run as root?); "
     "give build-asan/ back with: sudo chown -R {me}: {root}/build-asan"},
    {"FolderItsOwnerMadeReadOnly", "", Tree::ReadOnlyOwnFolder, 1, {}, false,
     "test: {root}/build-tsan cannot be written by {me}, though it is yours (made read-only?); "
     "make build-tsan/ writable again with: chmod -R u+w {root}/build-tsan"},
    // The mend pasted as printed must act on the checkout's folder and no other.
    {"SubfolderOfAnotherAccountInAPathWithASpace", "", Tree::ForeignSubfolder, 1, {}, false,
     "test: {path}/build-asan/sub cannot be written by {me} (left by a run as root?); "
     "give build-asan/ back with: sudo chown -R {me}: {root}/build-asan",
     "my checkout"},
    {"FolderItsOwnerMadeReadOnlyInAPathWithASpace", "", Tree::ReadOnlyOwnFolder, 1, {}, false,
     "test: {path}/build-tsan cannot be written by {me}, though it is yours (made read-only?); "
     "make build-tsan/ writable again with: chmod -R u+w {root}/build-tsan",
     "my checkout"},
    // Each skipped case counted once, in every program that skipped it.
    {"SkippedCasesCounted", "tests:build-tsan", Tree::Clean, 1,
     {"== build (RelWithDebInfo): built, tests passed, 5 cases skipped",
      "== ASan+UBSan: built, tests passed, 1 case skipped",
      "== TSan (Qt-free suites): built, tests FAILED (exit 8), 2 cases skipped"},
     true, "", "",
     {{"build", CtestLog({{"file_rewrite_test", GoogleTestSkipping({"FileRewrite.RefusedWrite", "Rows/Ini.Save/ReadOnly"})},
                          {"plain_test", "[  PASSED  ] 4 tests.\n"},
                          {"ini_file_test", GoogleTestSkipping({"FileRewrite.RefusedWrite"})},
                          {"purge_control_test",
                           "********* Start testing of PurgeControlTest *********\n"
                           "PASS   : PurgeControlTest::initTestCase()\n"
                           "SKIP   : PurgeControlTest::refusedSave(read-only ini) needs root\n"
                           "   Loc: [/src/tests/PurgeControlTest.cpp(101)]\n"
                           "SKIP   : PurgeControlTest::refusedSave(ini of another account) needs root\n"
                           "   Loc: [/src/tests/PurgeControlTest.cpp(101)]\n"
                           "PASS   : PurgeControlTest::cleanupTestCase()\n"
                           "Totals: 2 passed, 0 failed, 2 skipped, 0 blacklisted, 12ms\n"
                           "********* Finished testing of PurgeControlTest *********\n"}})},
      {"build-asan", CtestLog({{"file_rewrite_test", GoogleTestSkipping({"FileRewrite.RefusedWrite"})}})},
      {"build-tsan", CtestLog({{"a_test", GoogleTestSkipping({"A.One"})}, {"b_test", GoogleTestSkipping({"A.One"})}})}}},
    // A program run as several entries is one program: the skip in its
    // initTestCase, written by every entry, is one case; its other entries'
    // skips are cases of their own, and another program's like skip counts too.
    {"SkippedCasesOfAProgramInPartsCounted", "", Tree::Clean, 0,
     {"== build (RelWithDebInfo): built, tests passed, 4 cases skipped", kAsanPassed, kTsanPassed}, true, "", "",
     {{"build", CtestLog({{"window_test:1of2", QtTestSkipping("WindowTest", {"initTestCase() needs a window"})},
                          {"window_test:2of2", QtTestSkipping("WindowTest", {"initTestCase() needs a window"})},
                          {"other_window_test", QtTestSkipping("WindowTest", {"initTestCase() needs a window"})},
                          {"shard_test:1of2", GoogleTestSkipping({"A.One"})},
                          {"shard_test:2of2", GoogleTestSkipping({"A.Two"})}})}}},
    // QtTest tags and reasons hold parentheses and spaces: rows alike up to a
    // ")" in their tags are two cases, also where the reason holds one.
    {"SkippedRowsWithParenthesesCounted", "", Tree::Clean, 0,
     {"== build (RelWithDebInfo): built, tests passed, 4 cases skipped", kAsanPassed, kTsanPassed}, true, "", "",
     {{"build", CtestLog({{"purge_control_test",
                           QtTestSkipping("PurgeControlTest", {"refusedSave(ini (read-only) copy) needs root",
                                                               "refusedSave(ini (read-only) original) needs root",
                                                               "flags(chattr (e2fsprogs) append-only) needs root (uid 0)",
                                                               "flags(chattr (e2fsprogs) immutable) needs root (uid 0)"})}})}}},
};

void PrintTo(const TestCommandCase& row, std::ostream* out) { *out << row.name; }

std::string Fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [name, value] : values) {
        for (size_t at = 0; (at = text.find(name, at)) != std::string::npos; at += value.size())
            text.replace(at, name.size(), value);
    }
    return text;
}

// The path as the shell reads it where each space is escaped, as printf %q does
// with a path of letters, digits, '/', '-', '_', '.' and spaces.
std::string EscapeSpaces(const std::string& path) { return Fill(path, {{" ", "\\ "}}); }

bool HasLine(const std::string& text, const std::string& line)
{
    for (const std::string& each : Lines(text)) {
        if (each == line)
            return true;
    }
    return false;
}

class TestCommand : public ::testing::TestWithParam<TestCommandCase> {};

TEST_P(TestCommand, EndsWithEachStagesResultAndItsExitStatus)
{
    const TestCommandCase& row = GetParam();
    const Account& account = OrdinaryAccount();
    if (row.tree != Tree::Clean && !account.available)
        GTEST_SKIP() << "needs an ordinary account: " << account.whyNot;
    if (row.tree == Tree::ForeignSubfolder && !account.switched)
        GTEST_SKIP() << "only root can make a folder of another account here";
    // Without an ordinary account the other rows run as root: they need none.
    const Account runAs = account.available ? account : Account{};
    ScratchTree tree(runAs, "/tmp", row.checkout);
    ASSERT_TRUE(tree.Made());
    for (const auto& [folder, log] : row.ctestLogs)
        WriteFile(tree.Path("ctest-logs/" + folder), log);
    tree.GiveToAccount("ctest-logs");
    if (row.tree == Tree::ForeignSubfolder) {
        fs::create_directories(tree.Path("build-asan/sub"));
        tree.GiveToAccount("build-asan");
        ASSERT_EQ(lchown(tree.Path("build-asan/sub").c_str(), 0, 0), 0);
    } else if (row.tree == Tree::ReadOnlyOwnFolder) {
        fs::create_directories(tree.Path("build-tsan"));
        tree.GiveToAccount("build-tsan");
        fs::permissions(tree.Path("build-tsan"), fs::perms(0555));
    }

    const Finished run = tree.Run("scripts/test.sh", tree.Environment(row.fail));
    const std::string calls = tree.Calls();
    SCOPED_TRACE("stdout:\n" + run.out + "stderr:\n" + run.err + "calls:\n" + calls);

    EXPECT_EQ(run.status, row.exitStatus);
    const std::vector<std::string> lines = Lines(run.out);
    if (row.results.empty()) {
        for (const std::string& line : lines)
            EXPECT_NE(line.rfind("== ", 0), 0u) << "a stage ran: " << line;
        EXPECT_EQ(calls.find("cmake"), std::string::npos);
    } else {
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), row.results);
    }
    EXPECT_EQ(calls.find("setup\n") != std::string::npos, row.setupRuns);
    if (!*row.errorLine)
        return;
    const std::string line =
        Fill(row.errorLine, {{"{root}", EscapeSpaces(tree.Root())}, {"{path}", tree.Root()}, {"{me}", runAs.name}});
    EXPECT_TRUE(HasLine(run.err, line)) << line;

    // The mend, pasted as printed, gives the folder back: the next run builds. As
    // root, the test gives back what sudo would.
    const size_t with = line.find(" with: ");
    if (with == std::string::npos)
        return;
    std::string mend = line.substr(with + 7);
    const bool asRoot = mend.rfind("sudo ", 0) == 0;
    WriteFile(tree.Path("mend.sh"), asRoot ? mend.substr(5) + "\n" : mend + "\n");
    tree.GiveToAccount("mend.sh");
    const Finished mended = asRoot ? RunProgram({"/bin/bash", tree.Path("mend.sh")})
                                   : tree.Run(tree.Path("mend.sh"), tree.Environment());
    ASSERT_EQ(mended.status, 0) << mend << "\n" << mended.err;
    const Finished next = tree.Run("scripts/test.sh", tree.Environment());
    EXPECT_EQ(next.status, 0) << "after " << mend << ": stdout:\n" << next.out << "stderr:\n" << next.err;
}

INSTANTIATE_TEST_SUITE_P(Rows, TestCommand, ::testing::ValuesIn(kTestCommandCases),
                         [](const ::testing::TestParamInfo<TestCommandCase>& info) { return info.param.name; });

// ---- scripts/run.sh: a second run ---------------------------------------------------------

// A listening socket on address:port (127.0.0.1, 0.0.0.0 or ::), or -1 when it cannot listen there.
int Listen(const char* address, int port)
{
    const bool ipv6 = std::strchr(address, ':') != nullptr;
    const int fd = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (ipv6) {
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET6, address, &in6->sin6_addr);
        length = sizeof *in6;
    } else {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, address, &in->sin_addr);
        length = sizeof *in;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&storage), length) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A descriptor, closed with the object.
class Descriptor {
public:
    Descriptor() = default;
    ~Descriptor() { Reset(-1); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void Reset(int fd)
    {
        if (m_Fd >= 0)
            close(m_Fd);
        m_Fd = fd;
    }
    int Fd() const { return m_Fd; }

private:
    int m_Fd = -1;
};

// Set (to anything but "") to have the rows share the machine's network as an
// ordinary account does, also where they could have one of their own.
constexpr char kShareNetworkSwitch[] = "ORVANE_SCRIPTS_TEST_SHARE_NETWORK";

// A network namespace of this thread's own for the life of the object, with
// its loopback up: a listener on every address reaches no other interface, and
// the peer's port is free whatever else runs on this machine. The scripts
// started meanwhile share it.
class OwnNetwork {
public:
    OwnNetwork()
    {
        const char* share = std::getenv(kShareNetworkSwitch);
        if (share && *share) {
            m_WhyNot = std::string("told to share the machine's network (") + kShareNetworkSwitch + ")";
            return;
        }
        m_Previous = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (m_Previous < 0) {
            m_WhyNot = std::string("cannot open this thread's network namespace: ") + std::strerror(errno);
        } else if (unshare(CLONE_NEWNET) != 0) {
            m_WhyNot = std::string("cannot make a network namespace of its own: ") + std::strerror(errno);
        } else {
            m_Entered = true;
            if (!LoopbackUp())
                m_WhyNot = std::string("cannot bring its loopback up: ") + std::strerror(errno);
        }
    }
    ~OwnNetwork()
    {
        // Back to the machine's: later rows listen on its loopback.
        if (m_Entered && setns(m_Previous, CLONE_NEWNET) != 0)
            std::abort();
        if (m_Previous >= 0)
            close(m_Previous);
    }
    OwnNetwork(const OwnNetwork&) = delete;
    OwnNetwork& operator=(const OwnNetwork&) = delete;
    bool Entered() const { return m_Entered && m_WhyNot.empty(); }
    const std::string& WhyNot() const { return m_WhyNot; }

private:
    static bool LoopbackUp()
    {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        const bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0
                        && (request.ifr_flags |= IFF_UP, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
        if (fd >= 0)
            close(fd);
        return up;
    }

    int m_Previous = -1;
    bool m_Entered = false;
    std::string m_WhyNot;
};

// Set to a path to have the rows take the lock below there, not in /tmp.
constexpr char kPeerPortLockSwitch[] = "ORVANE_SCRIPTS_TEST_PORT_LOCK";

// The tests' own lock on the machine's peer port, held from Take() for the
// life of the object: rows that share the machine's network, in any test
// program of any account, take it before they look at the port, so the port is
// theirs alone until they end, and one taken while they hold it is another
// program's. A fixed file, made 0644 where missing by whoever comes first and
// opened read-only by all others: another account's file in the sticky /tmp
// may be refused to an open that could create it. Opened through
// OpenRegularFile: a pipe that any account may put there would hold an open.
class PeerPortLock {
public:
    PeerPortLock()
    {
        const char* path = std::getenv(kPeerPortLockSwitch);
        m_Path = path && *path ? path : "/tmp/orvane-scripts-test-port-8097.lock";
        int error = 0;
        int fd = OpenRegularFile(m_Path.c_str(), O_RDONLY, 0, &error);
        if (fd < 0 && error == ENOENT) {
            fd = OpenRegularFile(m_Path.c_str(), O_RDONLY | O_CREAT | O_EXCL, 0644, &error);
            if (fd >= 0)
                fchmod(fd, 0644);  // whatever this process's umask
            else if (error == EEXIST)
                fd = OpenRegularFile(m_Path.c_str(), O_RDONLY, 0, &error);
        }
        if (fd < 0) {
            m_CannotOpen = "cannot open or make the rows' lock on the peer's port: "
                           + (error == kNotRegularFile ? "" : m_Path + ": ") + OpenRegularFileReason(m_Path, error);
            return;
        }
        m_Fd.Reset(fd);
    }
    // "" once opened; else why not, and the row skips.
    const std::string& CannotOpen() const { return m_CannotOpen; }
    // Waits for a sibling row's release until the deadline, and says so where
    // it waited: "" once held; else what it waited for, and the row fails.
    std::string Take() const
    {
        const int fd = m_Fd.Fd();
        if (fd < 0)
            return m_CannotOpen;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return "";
        const auto start = std::chrono::steady_clock::now();
        const int allowed = MsLeft();
        if (!OrvaneTest::WaitUntil([fd] { return flock(fd, LOCK_EX | LOCK_NB) == 0; }, allowed))
            return "another row held " + m_Path + " " + WaitedFor(allowed);
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        std::printf("waited %lld ms for %s, which another row held\n", static_cast<long long>(waited), m_Path.c_str());
        std::fflush(stdout);
        return "";
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
    Descriptor m_Fd;  // closing it releases the lock
    std::string m_CannotOpen;
};

// A btrfs file system on a loop-mounted image, mounted at mountName in a
// folder of its own, the scratch trees in a subvolume of it: there stat gives a
// file the subvolume's device, and the kernel's table of locks the file
// system's. Needs root, mkfs.btrfs (btrfs-progs, which the set-up installs) and
// a loop device.
class BtrfsImage {
public:
    explicit BtrfsImage(const std::string& mountName = "mount")
    {
        if (geteuid() != 0) {
            m_WhyNot = "mounting a file system image needs root";
            return;
        }
        char pattern[] = "/tmp/orvane-btrfs-XXXXXX";
        if (!mkdtemp(pattern)) {
            m_WhyNot = "cannot make a folder under /tmp";
            return;
        }
        m_Folder = pattern;
        fs::permissions(m_Folder, fs::perms(0755));  // the scripts' account reaches the mount through it
        const std::string image = m_Folder + "/image";
        const std::string mountPoint = m_Folder + "/" + mountName;
        fs::create_directories(mountPoint);
        std::error_code ignored;
        std::ofstream(image).close();
        fs::resize_file(image, 128 << 20, ignored);  // sparse; mkfs.btrfs asks for about 110 MB
        const Finished made = RunProgram({"mkfs.btrfs", "-q", image});
        if (made.status != 0) {
            m_WhyNot = "mkfs.btrfs cannot make the image (exit " + std::to_string(made.status) + "): " + made.err;
            return;
        }
        const Finished mounted = RunProgram({"mount", "-t", "btrfs", "-o", "loop", image, mountPoint});
        if (mounted.status != 0) {
            m_WhyNot = "cannot loop-mount a btrfs image (no loop device?): " + mounted.err;
            return;
        }
        m_Mounts.push_back(mountPoint);
        m_MountPoint = mountPoint;
        const Finished subvolume = RunProgram({"btrfs", "subvolume", "create", mountPoint + "/subvolume"});
        if (subvolume.status != 0) {
            m_WhyNot = "cannot make a btrfs subvolume: " + subvolume.err;
            return;
        }
        fs::permissions(mountPoint, fs::perms(0755), ignored);
        fs::permissions(mountPoint + "/subvolume", fs::perms(0755), ignored);
        m_Subvolume = mountPoint + "/subvolume";
    }
    ~BtrfsImage()
    {
        for (auto mount = m_Mounts.rbegin(); mount != m_Mounts.rend(); ++mount) {
            if (RunProgram({"umount", *mount}).status != 0)
                RunProgram({"umount", "-l", *mount});
        }
        std::error_code ignored;
        if (!m_Folder.empty())
            fs::remove_all(m_Folder, ignored);
    }
    BtrfsImage(const BtrfsImage&) = delete;
    BtrfsImage& operator=(const BtrfsImage&) = delete;
    // The folder for scratch trees; "" when there is none, and WhyNot() says why.
    const std::string& Subvolume() const { return m_Subvolume; }
    const std::string& WhyNot() const { return m_WhyNot; }

    // A folder of the subvolume, made open to every account; "" when it cannot be made.
    std::string Folder(const std::string& name) const
    {
        const std::string folder = m_Subvolume + "/" + name;
        std::error_code failed;
        fs::create_directories(folder, failed);
        if (!failed)
            fs::permissions(folder, fs::perms(0755), failed);
        return failed ? "" : folder;
    }
    // A tmpfs on a new folder of the subvolume, until the image goes; an error text, "" when mounted.
    std::string MountTmpfs(const std::string& name)
    {
        const std::string folder = Folder(name);
        if (folder.empty())
            return "cannot make " + m_Subvolume + "/" + name;
        const Finished mounted = RunProgram({"mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", folder});
        if (mounted.status != 0)
            return "cannot mount a tmpfs: " + mounted.err;
        m_Mounts.push_back(folder);
        return "";
    }
    // A snapshot of the subvolume beside it, its files numbered as the
    // subvolume's, at SnapshotPath(); an error text, "" when made.
    std::string Snapshot() const
    {
        const Finished made = RunProgram({"btrfs", "subvolume", "snapshot", m_Subvolume, SnapshotPath()});
        return made.status == 0 ? "" : "cannot snapshot the subvolume: " + made.err;
    }
    std::string SnapshotPath() const { return m_MountPoint + "/snapshot"; }

private:
    std::string m_Folder;
    std::vector<std::string> m_Mounts;  // unmounted last first
    std::string m_MountPoint;
    std::string m_Subvolume;
    std::string m_WhyNot;
};

// The file ("major:minor:inode") under which the kernel's table of locks has a
// lock of the process on a file with the path's inode; "" when it has none.
// Where it has one, run.sh can name the process.
std::string LockedFileOf(pid_t pid, const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return "";
    const std::string inode = ":" + std::to_string(info.st_ino);
    for (const std::string& line : Lines(ReadFile("/proc/locks"))) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, holder, file;
        fields >> number >> kind >> mode >> access >> holder >> file;
        if (kind != "->" && holder == std::to_string(pid) && file.size() > inode.size()
            && file.compare(file.size() - inode.size(), inode.size(), inode) == 0)
            return file;
    }
    return "";
}

// A lock of this process on the file, taken on the first processor it may run
// on; the descriptor, -1 when it cannot. The kernel's table of locks lists each
// processor's locks newest first, the processors in order, so the lock comes
// before every lock taken earlier by a process of the same processors.
int LockFirstInTheTable(const std::string& path)
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return -1;
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool pinned = fd >= 0 && sched_setaffinity(0, sizeof one, &one) == 0;
    const bool locked = pinned && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (pinned)
        sched_setaffinity(0, sizeof allowed, &allowed);
    if (!locked && fd >= 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Every entry of a folder tree, hidden ones included, with what a change would
// alter (the content as a hash: a failure prints the whole map).
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat info {};
        if (lstat(entry.path().c_str(), &info) != 0)
            continue;
        std::ostringstream state;
        state << std::oct << info.st_mode << std::dec << " ino " << info.st_ino << " size " << info.st_size
              << " mtime " << info.st_mtim.tv_sec << "." << info.st_mtim.tv_nsec;
        if (S_ISREG(info.st_mode))
            state << " content " << std::hash<std::string>{}(ReadFile(entry.path().string()));
        entries[fs::relative(entry.path(), folder).string()] = state.str();
    }
    return entries;
}

enum class Hold {
    RunningClient,       // the client of the first run still runs
    ListenerOnLoopback,  // the first run ended; another program listens on 127.0.0.1 at the peer's port
    ListenerOnEveryIpv4Address,  // ... on 0.0.0.0 at that port
    ListenerOnEveryIpv6Address,  // ... on [::] at that port
    RunLockHeld,         // the first run ended; another holder holds build/run/.run.lock
};

enum class FileSystem {
    Tmp,    // the scratch tree under /tmp
    Btrfs,  // in a subvolume of a btrfs image
    BtrfsMountedAtAPathWithASpace,  // ... mounted at ".../mount point"
    // ... the tree in the subvolume's data2/, beside a tmpfs mounted at data/:
    // a string prefix of the tree's path, but not a folder of it
    BtrfsBesideAMountAtAPrefixOfItsPath,
    // ... where a snapshot of the subvolume, taken while the client runs, has
    // the lock file under the same device and inode, and the test holds that
    BtrfsBesideALockedSnapshot,
};

struct SecondRunCase {
    const char* name;
    Hold hold;
    FileSystem fileSystem = FileSystem::Tmp;
};

const SecondRunCase kSecondRunCases[] = {
    {"ClientStillRuns", Hold::RunningClient},
    {"ClientStillRunsOnBtrfs", Hold::RunningClient, FileSystem::Btrfs},
    {"ClientStillRunsOnBtrfsMountedAtAPathWithASpace", Hold::RunningClient,
     FileSystem::BtrfsMountedAtAPathWithASpace},
    {"ClientStillRunsOnBtrfsBesideAMountAtAPrefixOfItsPath", Hold::RunningClient,
     FileSystem::BtrfsBesideAMountAtAPrefixOfItsPath},
    {"ClientStillRunsOnBtrfsBesideALockedSnapshot", Hold::RunningClient, FileSystem::BtrfsBesideALockedSnapshot},
    {"AnotherProgramListensOnThePeersPort", Hold::ListenerOnLoopback},
    {"AnotherProgramListensOnEveryIpv4Address", Hold::ListenerOnEveryIpv4Address},
    {"AnotherProgramListensOnEveryIpv6Address", Hold::ListenerOnEveryIpv6Address},
    {"AnotherRunHoldsTheRunLock", Hold::RunLockHeld},
};

void PrintTo(const SecondRunCase& row, std::ostream* out) { *out << row.name; }

// The first run, whose client runs until its input ends; it is ended, and its
// client with it, when the row ends.
class FirstRun {
public:
    explicit FirstRun(const ScratchTree& tree) : m_Tree(tree)
    {
        int feed[2];
        if (pipe2(feed, O_CLOEXEC) != 0)
            return;
        m_Feed = feed[1];
        m_Pid = tree.Start("scripts/run.sh", tree.Environment(), feed[0], m_Out.Fd(), m_Err.Fd());
        close(feed[0]);
    }
    ~FirstRun()
    {
        int status = 0;
        if (m_Pid > 0 && !Finish(&status)) {
            KillAndReap(m_Pid);
            if (m_Client > 0)
                kill(m_Client, SIGKILL);
        }
    }

    // Until the client says it runs, or the run ended without one: "" once it
    // runs; else what it waited for.
    std::string WaitForClient()
    {
        const std::string mark = m_Tree.Path("client.pid");
        int status = 0;
        const int allowed = MsLeft(kClientStartMs);
        OrvaneTest::WaitUntil([&] { return fs::exists(mark) || Ended(&status); }, allowed);
        if (!fs::exists(mark)) {
            return Ended(&status) ? "the first run ended (exit " + std::to_string(status) + ") without its client"
                                  : "waited for the first run's client (" + mark + ") "
                                        + WaitedFor(allowed, kClientStartMs);
        }
        m_Client = std::atoi(ReadFile(mark).c_str());
        return m_Client > 0 ? "" : "the first run's client wrote no process id to " + mark;
    }
    pid_t Client() const { return m_Client; }

    // Ends the client's input and waits for the run's end.
    bool Finish(int* status)
    {
        if (m_Feed >= 0) {
            close(m_Feed);
            m_Feed = -1;
        }
        if (m_Ended) {
            *status = m_Status;
            return true;
        }
        if (m_Pid <= 0 || !WaitForExit(m_Pid, &m_Status, kScriptMs))
            return false;
        m_Ended = true;
        *status = m_Status;
        return true;
    }
    std::string Report() const { return "first run's stdout:\n" + m_Out.Text() + "stderr:\n" + m_Err.Text(); }

private:
    bool Ended(int* status)
    {
        if (!m_Ended && m_Pid > 0) {
            int raw = 0;
            if (waitpid(m_Pid, &raw, WNOHANG) == m_Pid) {
                m_Ended = true;
                m_Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            }
        }
        *status = m_Status;
        return m_Ended;
    }

    const ScratchTree& m_Tree;
    Output m_Out, m_Err;
    int m_Feed = -1;
    pid_t m_Pid = -1;
    pid_t m_Client = -1;
    bool m_Ended = false;
    int m_Status = -1;
};

class SecondRun : public ::testing::TestWithParam<SecondRunCase> {};

TEST_P(SecondRun, IsRefusedBeforeAnythingIsTouchedAndGoesOnOnceReleased)
{
    const SecondRunCase& row = GetParam();
    const Account& account = OrdinaryAccount();
    if (!account.available)
        GTEST_SKIP() << "needs an ordinary account: " << account.whyNot;
    // In a network namespace of the test's own where it can have one: there no
    // other program on this machine takes the peer's port meanwhile, and a
    // listener on every address reaches loopback only.
    const bool everyAddress =
        row.hold == Hold::ListenerOnEveryIpv4Address || row.hold == Hold::ListenerOnEveryIpv6Address;
    const OwnNetwork network;
    if (everyAddress && !network.Entered())
        GTEST_SKIP() << "a listener on every address is made only in a network namespace of the test's own, "
                        "which needs root here: "
                     << network.WhyNot();
    std::unique_ptr<BtrfsImage> btrfs;
    std::string base = "/tmp";
    if (row.fileSystem != FileSystem::Tmp) {
        btrfs = std::make_unique<BtrfsImage>(
            row.fileSystem == FileSystem::BtrfsMountedAtAPathWithASpace ? "mount point" : "mount");
        if (btrfs->Subvolume().empty())
            GTEST_SKIP() << "no btrfs file system to run on: " << btrfs->WhyNot();
        base = btrfs->Subvolume();
    }
    if (row.fileSystem == FileSystem::BtrfsBesideAMountAtAPrefixOfItsPath) {
        const std::string whyNot = btrfs->MountTmpfs("data");
        if (!whyNot.empty())
            GTEST_SKIP() << whyNot;
        base = btrfs->Folder("data2");
        ASSERT_FALSE(base.empty());
    }
    // On the machine's network the port is shared: a sibling row is waited
    // for, any other program makes the row skip.
    std::unique_ptr<PeerPortLock> portLock;
    if (!network.Entered()) {
        portLock = std::make_unique<PeerPortLock>();
        if (!portLock->CannotOpen().empty())
            GTEST_SKIP() << portLock->CannotOpen();
        ASSERT_EQ(portLock->Take(), "");
        const int probe = Listen("127.0.0.1", kPeerPort);
        if (probe < 0)
            GTEST_SKIP() << "127.0.0.1:" << kPeerPort << " is taken on this machine, where run.sh refuses to run";
        close(probe);
    }
    ScratchTree tree(account, base);
    ASSERT_TRUE(tree.Made());
    const std::string runDir = tree.Path("build/run");

    FirstRun first(tree);
    ASSERT_EQ(first.WaitForClient(), "") << first.Report();
    Descriptor snapshotLock;  // the test's lock on the snapshot's lock file; released before the image goes
    if (row.fileSystem == FileSystem::BtrfsBesideALockedSnapshot) {
        ASSERT_EQ(btrfs->Snapshot(), "");
        const std::string lock =
            btrfs->SnapshotPath() + "/" + fs::relative(runDir, btrfs->Subvolume()).string() + "/.client.lock";
        // Taken after the client's, first in the table: a run.sh that took the
        // table's first line for that device and inode would name the test.
        snapshotLock.Reset(LockFirstInTheTable(lock));
        ASSERT_GE(snapshotLock.Fd(), 0) << "cannot lock " << lock << ": " << std::strerror(errno);
        const std::string file = LockedFileOf(first.Client(), runDir + "/.client.lock");
        ASSERT_FALSE(file.empty()) << ReadFile("/proc/locks");
        ASSERT_EQ(LockedFileOf(getpid(), lock), file) << "the two locks are not on one device and inode";
    }
    int held = -1;  // the listener, or the run lock's descriptor
    if (row.hold != Hold::RunningClient) {
        int status = -1;
        ASSERT_TRUE(first.Finish(&status));
        ASSERT_EQ(status, 0) << first.Report();
        switch (row.hold) {
        case Hold::ListenerOnLoopback:
            held = Listen("127.0.0.1", kPeerPort);
            break;
        case Hold::ListenerOnEveryIpv4Address:
            held = Listen("0.0.0.0", kPeerPort);
            break;
        case Hold::ListenerOnEveryIpv6Address:
            held = Listen("::", kPeerPort);
            break;
        default:
            held = open(tree.Path("build/run/.run.lock").c_str(), O_RDONLY | O_CLOEXEC);
            if (held >= 0 && flock(held, LOCK_EX | LOCK_NB) != 0) {
                close(held);
                held = -1;
            }
            break;
        }
        ASSERT_GE(held, 0) << "cannot listen at port " << kPeerPort << " or take the run lock: " << std::strerror(errno);
    }
    const std::map<std::string, std::string> before = Snapshot(runDir);
    const std::string callsBefore = tree.Calls();

    const Finished second = tree.Run("scripts/run.sh", tree.Environment());
    SCOPED_TRACE("second run's stdout:\n" + second.out + "stderr:\n" + second.err);
    EXPECT_EQ(second.status, 1);
    switch (row.hold) {
    case Hold::RunningClient: {
        const std::string named = "run: Orvane from " + runDir + " is still running (pid "
                                  + std::to_string(first.Client()) + "); close it first";
        const std::string unnamed =
            "run: the run folder " + runDir + " is in use: Orvane from it is still running; close it first";
        if (snapshotLock.Fd() >= 0) {
            // Two holders under one device and inode: neither is named.
            EXPECT_TRUE(HasLine(second.err, unnamed)) << unnamed << "\n/proc/locks:\n" << ReadFile("/proc/locks");
        } else if (!LockedFileOf(first.Client(), runDir + "/.client.lock").empty()) {
            // The id wherever the kernel's table of locks names the client's lock.
            EXPECT_TRUE(HasLine(second.err, named)) << named << "\n/proc/locks:\n" << ReadFile("/proc/locks");
        } else {
            EXPECT_EQ(row.fileSystem, FileSystem::Tmp) << "the kernel's table of locks names no lock of the client";
            EXPECT_TRUE(HasLine(second.err, named) || HasLine(second.err, unnamed));
        }
        break;
    }
    case Hold::RunLockHeld:
        EXPECT_TRUE(HasLine(second.err, "run: another scripts/run.sh is starting a client from " + runDir
                                            + "; let it finish first"));
        break;
    default:
        EXPECT_NE(second.err.find("listens on 127.0.0.1:8097, where the test peer must listen; stop it first"),
                  std::string::npos);
        break;
    }
    EXPECT_EQ(Snapshot(runDir), before) << "the second run touched the run folder";
    EXPECT_EQ(tree.Calls(), callsBefore) << "the second run went on to the set-up or the build";

    // Released: the client ended (its lock with it), the port is free again, or the run lock.
    if (held >= 0) {
        close(held);
    } else {
        int status = -1;
        ASSERT_TRUE(first.Finish(&status));
        EXPECT_EQ(status, 0) << first.Report();
    }
    const Finished third = tree.Run("scripts/run.sh", tree.Environment());
    EXPECT_EQ(third.status, 0) << "a run after the release: stdout:\n" << third.out << "stderr:\n" << third.err;
}

INSTANTIATE_TEST_SUITE_P(Rows, SecondRun, ::testing::ValuesIn(kSecondRunCases),
                         [](const ::testing::TestParamInfo<SecondRunCase>& info) { return info.param.name; });

// ---- scripts/run.sh: what stands at the paths of its files ----------------------------------

// A pipe where run.sh keeps a file of its run folder would hold its open of
// that path: run.sh refuses it at once, naming it, and leaves it there.
struct RunFolderFileCase {
    const char* name;
    const char* file;  // in build/run
};

const RunFolderFileCase kRunFolderFileCases[] = {
    {"ClientLock", ".client.lock"},
    {"RunLock", ".run.lock"},
    {"PeerLog", "testpeer.log"},
};

void PrintTo(const RunFolderFileCase& row, std::ostream* out) { *out << row.name; }

class RunFolderFile : public ::testing::TestWithParam<RunFolderFileCase> {};

TEST_P(RunFolderFile, ThatIsAPipeIsRefusedAtOnceAndLeft)
{
    const Account& account = OrdinaryAccount();
    const Account runAs = account.available ? account : Account{};
    ScratchTree tree(runAs);
    ASSERT_TRUE(tree.Made());
    fs::create_directories(tree.Path("build/run"));
    const std::string pipe = tree.Path("build/run/") + GetParam().file;
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0) << pipe << ": " << std::strerror(errno);
    tree.GiveToAccount("build");

    const auto start = std::chrono::steady_clock::now();
    const Finished run = tree.Run("scripts/run.sh", tree.Environment());
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    SCOPED_TRACE("stdout:\n" + run.out + "stderr:\n" + run.err);
    std::printf("run.sh ended in %lld ms\n", static_cast<long long>(tookMs));
    ASSERT_NE(run.status, -1) << "run.sh waited on the pipe " << pipe << " for " << kScriptMs / 1000 << " s";
    EXPECT_NE(run.status, 0);
    const std::string line = "run: " + pipe + " is not a regular file; remove it";
    EXPECT_TRUE(HasLine(run.err, line)) << line;
    struct stat info {};
    EXPECT_TRUE(lstat(pipe.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) << "the pipe is gone";
    EXPECT_EQ(tree.Calls(), "") << "run.sh went on to the set-up or the build";
}

INSTANTIATE_TEST_SUITE_P(Rows, RunFolderFile, ::testing::ValuesIn(kRunFolderFileCases),
                         [](const ::testing::TestParamInfo<RunFolderFileCase>& info) { return info.param.name; });

// ---- the rows' lock on the machine's peer port ---------------------------------------------

const std::string kSecondRunRows = "Rows/SecondRun.IsRefusedBeforeAnythingIsTouchedAndGoesOnOnceReleased/";
const std::string kTwoProgramsRow = "SecondRunOnTheMachinesNetwork.RowsRunByTwoProgramsAtOnceAllRunAndPass";

// This program's environment for a copy of it that a row runs, with the given
// switches (NAME=value) in place of any it had and this part's time left, less
// kEndingMs, as the copy's: without ctest's sharding, which would pick among
// the rows asked for.
std::vector<std::string> CopyEnvironment(std::vector<std::string> switches)
{
    switches.push_back(std::string(kMsLeftSwitch) + "=" + std::to_string(std::max(0, MsLeft() - kEndingMs)));
    std::vector<std::string> environment = switches;
    for (char** entry = environ; *entry; ++entry) {
        bool replaced = std::strncmp(*entry, "GTEST_", 6) == 0;
        for (const std::string& each : switches)
            replaced = replaced || std::strncmp(*entry, each.c_str(), each.find('=') + 1) == 0;
        if (!replaced)
            environment.push_back(*entry);
    }
    return environment;
}

std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }

// What a GoogleTest program wrote for the row, from its start to its result.
std::string RowOutput(const std::string& out, const std::string& row)
{
    const size_t start = out.find("[ RUN      ] " + row + "\n");
    if (start == std::string::npos)
        return "";
    const size_t end = out.find("] " + row + " (", start + 1);
    return out.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The rows that use the machine's port, run by two test programs started at
// once (as parts of this program, or two accounts' runs, may be) on the
// machine's network also where a namespace of their own could be had: in step,
// each program's row would meet the other's. Each waits for the other's use of
// the port; none fails or skips for it.
TEST(SecondRunOnTheMachinesNetwork, RowsRunByTwoProgramsAtOnceAllRunAndPass)
{
    // Taken below, after the programs have run: one that cannot be opened or
    // made skips the row before they start.
    const PeerPortLock lock;
    if (!lock.CannotOpen().empty())
        GTEST_SKIP() << lock.CannotOpen();
    const std::vector<std::string> environment = CopyEnvironment({std::string(kShareNetworkSwitch) + "=1"});
    const std::string rows[] = {kSecondRunRows + "ClientStillRuns", kSecondRunRows + "AnotherProgramListensOnThePeersPort"};
    const std::string filter = "--gtest_filter=" + rows[0] + ":" + rows[1];
    Output out[2], err[2];
    pid_t pids[2];
    for (int i = 0; i < 2; ++i)
        pids[i] = StartProgram({Self(), filter}, environment, out[i], err[i]);
    Finished runs[2];
    std::string cut[2];
    for (int i = 0; i < 2; ++i) {
        const int allowed = MsLeft();
        runs[i] = Collect(pids[i], out[i], err[i], allowed);
        if (runs[i].status == -1)
            cut[i] = "waited for the program running " + filter + " " + WaitedFor(allowed) + ", and killed it";
    }

    // A row skips where another program holds the port; one that skipped for
    // the other program's row would find it free now.
    const std::string taken = "127.0.0.1:" + std::to_string(kPeerPort) + " is taken on this machine";
    for (const Finished& run : runs) {
        if (run.out.find(taken) == std::string::npos)
            continue;
        ASSERT_EQ(lock.Take(), "");
        const int probe = Listen("127.0.0.1", kPeerPort);
        if (probe < 0)
            GTEST_SKIP() << taken << ", where run.sh refuses to run";
        close(probe);
        ADD_FAILURE() << "a row skipped though no other program holds the port:\n" << run.out;
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("a program's output:\n" + runs[i].out + runs[i].err);
        EXPECT_EQ(runs[i].status, 0) << cut[i];
        for (const std::string& row : rows)
            EXPECT_NE(runs[i].out.find("[       OK ] " + row + " ("), std::string::npos) << row << " did not pass";
    }
}

// A pipe at the lock's path (any account may make one in /tmp) makes the rows
// that take the lock skip at once, naming it: an open of it would wait for a
// writer until ctest killed the part.
TEST(PeerPortLockFile, APipeThereMakesTheRowsThatTakeItSkipAtOnce)
{
    char folder[] = "/tmp/orvane-port-lock-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr) << std::strerror(errno);
    const std::string pipe = std::string(folder) + "/port.lock";
    const int made = mkfifo(pipe.c_str(), 0666);
    const int madeError = errno;
    const std::string rows[] = {kSecondRunRows + "ClientStillRuns", kTwoProgramsRow};
    Finished run;
    long long tookMs = 0;
    constexpr int kBoundMs = 60000;
    const int allowed = MsLeft(kBoundMs);
    if (made == 0) {
        Output out, err;
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = StartProgram(
            {Self(), "--gtest_filter=" + rows[0] + ":" + rows[1]},
            CopyEnvironment({std::string(kShareNetworkSwitch) + "=1", std::string(kPeerPortLockSwitch) + "=" + pipe}),
            out, err);
        run = Collect(pid, out, err, allowed);
        tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    ASSERT_EQ(made, 0) << "cannot make a pipe at " << pipe << ": " << std::strerror(madeError);

    SCOPED_TRACE("the program's output:\n" + run.out + run.err);
    std::printf("the program ended in %lld ms\n", tookMs);
    ASSERT_NE(run.status, -1) << "waited for the program " << WaitedFor(allowed, kBoundMs) << ", and killed it";
    EXPECT_EQ(run.status, 0);
    for (const std::string& row : rows) {
        EXPECT_NE(run.out.find("[  SKIPPED ] " + row + " ("), std::string::npos) << row << " did not skip";
        EXPECT_NE(RowOutput(run.out, row).find(pipe + " is not a regular file"), std::string::npos)
            << row << " did not name " << pipe;
    }
}

// A sibling row that holds the lock and the port, and frees both after 2 s, is
// waited for: the row takes the lock before it looks at the port, so it passes
// rather than skips, and run.sh starts only once both are free.
TEST(PeerPortLockFile, ARowWaitsForASiblingThatHoldsTheLockAndThePortAndPasses)
{
    auto lock = std::make_unique<PeerPortLock>();
    if (!lock->CannotOpen().empty())
        GTEST_SKIP() << lock->CannotOpen();
    ASSERT_EQ(lock->Take(), "");
    const std::string lockPath = lock->Path();
    Descriptor port;
    port.Reset(Listen("127.0.0.1", kPeerPort));
    if (port.Fd() < 0)
        GTEST_SKIP() << "127.0.0.1:" << kPeerPort << " is taken on this machine, where run.sh refuses to run";

    const std::string row = kSecondRunRows + "ClientStillRuns";
    Output out, err;
    const pid_t pid = StartProgram({Self(), "--gtest_filter=" + row},
                                   CopyEnvironment({std::string(kShareNetworkSwitch) + "=1"}), out, err);
    // Any run.sh that the program starts while both are held.
    const std::string runSh = "scripts/run.sh";
    std::string early;
    OrvaneTest::WaitUntil(
        [&] {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
                const std::string stat = ReadFile(entry.path().string() + "/stat");
                const size_t name = stat.rfind(") ");
                int parent = 0;
                if (name == std::string::npos || std::sscanf(stat.c_str() + name + 2, "%*c %d", &parent) != 1
                    || parent != pid)
                    continue;
                std::string command = ReadFile(entry.path().string() + "/cmdline");
                std::replace(command.begin(), command.end(), '\0', ' ');
                if (command.find(runSh) != std::string::npos)
                    early = entry.path().filename().string() + ": " + command;
            }
            return !early.empty();
        },
        2000);
    port.Reset(-1);  // the port first: the lock's next holder finds it free
    lock.reset();
    const int allowed = MsLeft();
    const Finished run = Collect(pid, out, err, allowed);

    SCOPED_TRACE("the program's output:\n" + run.out + run.err);
    EXPECT_EQ(early, "") << "run.sh started while the lock and the port were held";
    ASSERT_NE(run.status, -1) << "waited for the program " << WaitedFor(allowed) << ", and killed it";
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("[       OK ] " + row + " ("), std::string::npos) << row << " did not pass";
    bool waited = false;
    for (const std::string& line : Lines(run.out)) {
        const std::string tail = " ms for " + lockPath + ", which another row held";
        waited = waited
                 || (line.rfind("waited ", 0) == 0 && line.size() > tail.size()
                     && line.compare(line.size() - tail.size(), tail.size(), tail) == 0);
    }
    EXPECT_TRUE(waited) << "the program did not say that it waited for " << lockPath;
}

} // namespace
