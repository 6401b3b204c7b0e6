// The stored-password look-up: which password wins, what the log note says,
// how fast the Secret Service source gives up without a keyring, and a real
// keyring daemon on a private session bus filled with secret-tool. Every test
// that looks up on a bus runs alone in a process of its own (RunInOwnProcess).

#include "StoredPassword.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kKeyringSecret = "kr-Secret 1";
const std::string kFileSecret = "file-Secret 2";

class FakeSource : public CredentialSource {
public:
    explicit FakeSource(KeyringLookup answer) : answer_(std::move(answer)) {}
    KeyringLookup Lookup(const std::string& user, const std::string& server) override
    {
        ++calls;
        lastUser = user;
        lastServer = server;
        return answer_;
    }
    int calls = 0;
    std::string lastUser;
    std::string lastServer;

private:
    KeyringLookup answer_;
};

KeyringLookup Answer(KeyringLookupStatus status, std::string secret = {}, std::string reason = {})
{
    KeyringLookup a;
    a.status = status;
    a.secret = std::move(secret);
    a.reason = std::move(reason);
    return a;
}

void ExpectNoSecretIn(const std::string& text)
{
    EXPECT_EQ(text.find(kKeyringSecret), std::string::npos) << "a password reached the log note";
    EXPECT_EQ(text.find(kFileSecret), std::string::npos) << "a password reached the log note";
}

// ---------------------------------------------------------------- fake source

struct ResolveCase {
    const char* name;
    KeyringLookup answer;
    std::string expectedPassword;
    const char* noteFragment;
};

class ResolveWithFake : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveWithFake, PicksKeyringOnlyWhenItHasTheEntry)
{
    const ResolveCase& c = GetParam();
    FakeSource source(c.answer);
    std::string note;
    const std::string password = ResolveStoredPassword("alice", "192.0.2.10", kFileSecret, source, &note);

    EXPECT_EQ(password, c.expectedPassword);
    EXPECT_EQ(source.calls, 1);
    EXPECT_EQ(source.lastUser, "alice");
    EXPECT_EQ(source.lastServer, "192.0.2.10");
    EXPECT_NE(note.find(c.noteFragment), std::string::npos) << note;
    ExpectNoSecretIn(note);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ResolveWithFake,
    ::testing::Values(
        ResolveCase{"EntryPresent_FileValueIgnored", Answer(KeyringLookupStatus::Found, kKeyringSecret),
                    kKeyringSecret, "taken from the keyring"},
        ResolveCase{"EntryPresentButEmpty_StillWins", Answer(KeyringLookupStatus::Found, ""), "",
                    "taken from the keyring"},
        ResolveCase{"EntryAbsent_FileValueUsed", Answer(KeyringLookupStatus::Absent), kFileSecret,
                    "No keyring entry for user \"alice\" on \"192.0.2.10\""},
        ResolveCase{"KeyringUnavailable_FileValueUsedAndReasonLogged",
                    Answer(KeyringLookupStatus::Unavailable, "", "no session bus"), kFileSecret,
                    "Keyring unavailable (no session bus)"}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

TEST(ResolveStoredPassword, KeyringNotAskedWithoutUserOrServer)
{
    const std::pair<const char*, const char*> rows[] = {{"", "192.0.2.10"}, {"alice", ""}, {"", ""}};
    for (const auto& [user, server] : rows) {
        FakeSource source(Answer(KeyringLookupStatus::Found, kKeyringSecret));
        std::string note;
        EXPECT_EQ(ResolveStoredPassword(user, server, kFileSecret, source, &note), kFileSecret);
        EXPECT_EQ(source.calls, 0) << "user \"" << user << "\" server \"" << server << "\"";
        EXPECT_NE(note.find("Keyring not asked"), std::string::npos) << note;
    }
}

TEST(ResolveStoredPassword, NoteIsOptionalAndEmptyFileValueIsReported)
{
    FakeSource absent(Answer(KeyringLookupStatus::Absent));
    EXPECT_EQ(ResolveStoredPassword("alice", "192.0.2.10", "", absent), "");

    std::string note;
    EXPECT_EQ(ResolveStoredPassword("alice", "192.0.2.10", "", absent, &note), "");
    EXPECT_NE(note.find("(empty)"), std::string::npos) << note;
}

// ------------------------------------------------ helpers for the real source

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    void Set(const char* name, const std::string& value)
    {
        Remember(name);
        setenv(name, value.c_str(), 1);
    }
    void Unset(const char* name)
    {
        Remember(name);
        unsetenv(name);
    }
    ~EnvGuard()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

private:
    void Remember(const char* name)
    {
        const char* old = getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class TempDir {
public:
    TempDir()
    {
        GError* error = nullptr;
        gchar* made = g_dir_make_tmp("orvane-keyring-XXXXXX", &error);
        if (made == nullptr) {
            ADD_FAILURE() << "temporary folder: " << error->message;
            g_clear_error(&error);
            return;
        }
        path_ = made;
        g_free(made);
    }
    ~TempDir()
    {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A unix socket that accepts connections (through its backlog) and never
// says a word: a session bus that hangs.
class SilentSocket {
public:
    explicit SilentSocket(const std::string& path)
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (fd_ < 0 || path.size() >= sizeof(addr.sun_path)) {
            ADD_FAILURE() << "silent socket";
            return;
        }
        path.copy(addr.sun_path, path.size());
        path_ = path;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd_, 8) != 0) {
            ADD_FAILURE() << "silent socket: bind/listen failed";
        }
    }
    ~SilentSocket()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
        if (!path_.empty()) {
            unlink(path_.c_str());
        }
    }

    // A connection waits in the backlog until accepted, also after its
    // client has closed it.
    bool SawConnection() const
    {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }

private:
    int fd_ = -1;
    std::string path_;
};

// Waits for a child of ours to end, at most `bound`; true with its wait status.
bool WaitForExit(GPid pid, std::chrono::milliseconds bound, int* status)
{
    struct Wait {
        bool exited = false;
        bool late = false;
        int status = 0;
    } wait;
    GMainContext* context = g_main_context_new();
    GSource* child = g_child_watch_source_new(pid);
    GChildWatchFunc onExit = [](GPid, gint st, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        w->exited = true;
        w->status = st;
    };
    g_source_set_callback(child, G_SOURCE_FUNC(onExit), &wait, nullptr);
    g_source_attach(child, context);
    GSource* timer = g_timeout_source_new(static_cast<guint>(bound.count()));
    g_source_set_callback(timer, +[](gpointer data) -> gboolean {
        static_cast<Wait*>(data)->late = true;
        return G_SOURCE_REMOVE;
    }, &wait, nullptr);
    g_source_attach(timer, context);
    while (!wait.exited && !wait.late) {
        g_main_context_iteration(context, TRUE);
    }
    g_source_destroy(child);
    g_source_unref(child);
    g_source_destroy(timer);
    g_source_unref(timer);
    g_main_context_unref(context);
    if (status != nullptr) {
        *status = wait.status;
    }
    return wait.exited;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

// GLib shares one session-bus connection in a process and hands it out
// again, without reading a new bus address, for as long as anything holds it;
// a worker thread of GLib lets it go a moment after a look-up has returned.
// The client makes one look-up a process. A test here that looks up on a bus
// therefore runs alone in a new process of this program, so that it sees the
// bus it names and no bus an earlier test left behind.
constexpr const char* kOwnProcessVariable = "ORVANE_STOREDPW_OWN_PROCESS";
// Bounds a whole test in its process: far above what the slowest one (two
// daemons started) takes on a loaded machine, within ctest's limit.
constexpr auto kOwnProcessBound = std::chrono::milliseconds(4 * OrvaneTest::kSlowWorkMs);

bool InOwnProcess()
{
    return g_getenv(kOwnProcessVariable) != nullptr;
}

// Runs the current test alone in a new process of this program, where
// InOwnProcess() holds, and takes its result over. A test that calls it leaves
// at once; the new process goes on with the test itself.
void RunInOwnProcess()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const std::string filter = "--gtest_filter=" + name;
    const gchar* argv[] = {"/proc/self/exe", filter.c_str(), "--gtest_color=no", nullptr};

    // No sharding, repeat, shuffle or report file of this run: the new
    // process runs this one test once and writes nobody's report.
    gchar** envp = g_get_environ();
    std::vector<std::string> gtestVariables;
    for (gchar** it = envp; *it != nullptr; ++it) {
        if (g_str_has_prefix(*it, "GTEST_")) {
            gtestVariables.emplace_back(*it, strcspn(*it, "="));
        }
    }
    for (const std::string& variable : gtestVariables) {
        envp = g_environ_unsetenv(envp, variable.c_str());
    }
    envp = g_environ_setenv(envp, kOwnProcessVariable, "1", TRUE);

    gchar* outputPath = nullptr;
    GError* error = nullptr;
    const int output = g_file_open_tmp("orvane-stored-password-XXXXXX.log", &outputPath, &error);
    if (output < 0) {
        ADD_FAILURE() << "file for the test's output: " << error->message;
        g_clear_error(&error);
        g_strfreev(envp);
        return;
    }
    unlink(outputPath);
    g_free(outputPath);

    // A group of its own, so that a process that hangs is ended together
    // with the daemons it started.
    GSpawnChildSetupFunc ownGroup = [](gpointer) { setpgid(0, 0); };
    GPid pid = 0;
    const bool spawned = g_spawn_async_with_fds(nullptr, const_cast<gchar**>(argv), envp, G_SPAWN_DO_NOT_REAP_CHILD,
                                                ownGroup, nullptr, &pid, -1, output, output, &error);
    g_strfreev(envp);
    if (!spawned) {
        ADD_FAILURE() << "own process did not start: " << error->message;
        g_clear_error(&error);
        close(output);
        return;
    }
    int status = 0;
    const bool exited = WaitForExit(pid, kOwnProcessBound, &status);
    if (!exited) {
        kill(-pid, SIGKILL);
        WaitForExit(pid, 5s, nullptr);
    }
    g_spawn_close_pid(pid);
    lseek(output, 0, SEEK_SET);
    const std::string text = ReadAll(output);
    close(output);

    const bool ranThrough = exited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!exited) {
        ADD_FAILURE() << "own process still running after " << kOwnProcessBound.count() << " ms:\n" << text;
    } else if (ranThrough && text.find("[  SKIPPED ] " + name) != std::string::npos) {
        GTEST_SKIP() << "skipped in its own process:\n" << text;
    } else if (!ranThrough || text.find("[       OK ] " + name) == std::string::npos) {
        ADD_FAILURE() << "failed in its own process (wait status " << status << "):\n" << text;
    }
}

// ------------------------------------------- real source, no keyring around

// GLib reads XDG_RUNTIME_DIR once per process and then looks for the session
// bus at <runtime dir>/bus. Pin it to an empty folder of the test's own before
// anything asks, so that no test reaches the bus of the desktop it runs on.
class PrivateRuntimeDir : public ::testing::Environment {
public:
    void SetUp() override
    {
        gchar* made = g_dir_make_tmp("orvane-runtime-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        path = made;
        g_free(made);
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_EQ(std::string(g_get_user_runtime_dir()), path) << "runtime folder read before the test set it";
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    static inline std::string path;
};
[[maybe_unused]] const auto* const kRuntimeDir = ::testing::AddGlobalTestEnvironment(new PrivateRuntimeDir);

// A row about the deadline gets a short one: generous against a loaded
// machine, far below what a hanging D-Bus call costs (25 s). A row whose
// answer is an error gets the client's own, which the first look-up in a
// process, while GLib starts its threads, does not run into.
constexpr auto kInjectedTimeout = 300ms;
constexpr auto kErrorRowTimeout = SecretServiceSource::kDefaultTimeout;
constexpr auto kPromptBound = 3s;
constexpr auto kRealDaemonTimeout = 10s;

struct NoKeyringCase {
    const char* name;
    std::chrono::milliseconds timeout;
    // Prepares the environment in `dir`; returns the text the reason must hold.
    std::string (*prepare)(EnvGuard& env, const std::string& dir, std::optional<SilentSocket>& silent);
};

void PrintTo(const NoKeyringCase& row, std::ostream* out)
{
    *out << row.name;
}

class SecretServiceWithoutKeyring : public ::testing::TestWithParam<NoKeyringCase> {};

TEST_P(SecretServiceWithoutKeyring, GivesUpPromptlyAsUnavailable)
{
    if (!InOwnProcess()) {
        RunInOwnProcess();
        return;
    }
    TempDir dir;
    EnvGuard env;
    std::optional<SilentSocket> silent;
    const std::string reasonFragment = GetParam().prepare(env, dir.path(), silent);

    SecretServiceSource source(GetParam().timeout);
    const auto start = Clock::now();
    const KeyringLookup result = source.Lookup("alice", "192.0.2.10");
    const auto elapsed = Clock::now() - start;

    EXPECT_EQ(result.status, KeyringLookupStatus::Unavailable);
    EXPECT_TRUE(result.secret.empty());
    EXPECT_NE(result.reason.find(reasonFragment), std::string::npos) << result.reason;
    EXPECT_LT(elapsed, kPromptBound);

    std::string note;
    EXPECT_EQ(ResolveStoredPassword("alice", "192.0.2.10", kFileSecret, source, &note), kFileSecret);
    EXPECT_NE(note.find("Keyring unavailable"), std::string::npos) << note;
}

INSTANTIATE_TEST_SUITE_P(
    Environments, SecretServiceWithoutKeyring,
    ::testing::Values(
        NoKeyringCase{"NoBusAddressNorRuntimeBusSocket", kErrorRowTimeout,
                      [](EnvGuard& env, const std::string&, std::optional<SilentSocket>&) {
                          env.Unset("DBUS_SESSION_BUS_ADDRESS");
                          return std::string("no session bus");
                      }},
        NoKeyringCase{"EmptyBusAddress", kErrorRowTimeout,
                      [](EnvGuard& env, const std::string&, std::optional<SilentSocket>&) {
                          env.Set("DBUS_SESSION_BUS_ADDRESS", "");
                          return std::string("no session bus");
                      }},
        NoKeyringCase{"BusAddressNobodyListensOn", kErrorRowTimeout,
                      [](EnvGuard& env, const std::string& dir, std::optional<SilentSocket>&) {
                          env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir + "/gone");
                          return std::string("keyring error: Could not connect");
                      }},
        NoKeyringCase{"BusThatNeverAnswers_DeadlineCancels", kInjectedTimeout,
                      [](EnvGuard& env, const std::string& dir, std::optional<SilentSocket>& silent) {
                          silent.emplace(dir + "/silent");
                          env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir + "/silent");
                          return std::string("no answer from the keyring within 300 ms");
                      }},
        NoKeyringCase{"RuntimeBusSocketThatNeverAnswers", kInjectedTimeout,
                      [](EnvGuard& env, const std::string&, std::optional<SilentSocket>& silent) {
                          silent.emplace(PrivateRuntimeDir::path + "/bus");
                          env.Unset("DBUS_SESSION_BUS_ADDRESS");
                          return std::string("no answer from the keyring within 300 ms");
                      }}),
    [](const ::testing::TestParamInfo<NoKeyringCase>& info) { return std::string(info.param.name); });

TEST(SecretServiceSource, NamesThatAreNotUtf8AreRefusedBeforeAnyBusCall)
{
    if (!InOwnProcess()) {
        RunInOwnProcess();
        return;
    }
    TempDir dir;
    SilentSocket silent(dir.path() + "/silent");
    EnvGuard env;
    env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.path() + "/silent");

    // A look-up that went to the bus would wait here long enough for its
    // connection to reach the silent socket.
    SecretServiceSource source(kRealDaemonTimeout);
    for (const auto& [user, server] : {std::pair<std::string, std::string>{"al\xffice", "192.0.2.10"},
                                       std::pair<std::string, std::string>{"alice", "192.0.2.\xc3"}}) {
        const KeyringLookup result = source.Lookup(user, server);
        EXPECT_EQ(result.status, KeyringLookupStatus::Unavailable);
        EXPECT_NE(result.reason.find("not UTF-8"), std::string::npos) << result.reason;
    }
    EXPECT_FALSE(silent.SawConnection()) << "a bus call was made";
}

// ---------------------------------------------- real source, real keyring

void StopChild(GPid& pid)
{
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    if (!WaitForExit(pid, 5s, nullptr)) {
        kill(pid, SIGKILL);
        WaitForExit(pid, 5s, nullptr);
    }
    g_spawn_close_pid(pid);
    pid = 0;
}

// Reads one line from `fd` within `bound`; empty on time-out or end of file.
std::string ReadLine(int fd, std::chrono::milliseconds bound)
{
    std::string line;
    const auto end = Clock::now() + bound;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return {};
        }
        char c = 0;
        if (read(fd, &c, 1) != 1) {
            return {};
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
}

// A connection of the test's own to the bus at `address`, not the process's
// shared session bus; null when it cannot connect.
GDBusConnection* OpenBus(const std::string& address)
{
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                          | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (bus != nullptr) {
        g_dbus_connection_set_exit_on_close(bus, FALSE);
    }
    return bus;
}

void CloseBus(GDBusConnection* bus)
{
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
}

// Waits until a name has an owner on the bus at `address`, at most `bound`.
bool WaitForBusName(const std::string& address, const char* name, std::chrono::milliseconds bound)
{
    GDBusConnection* bus = OpenBus(address);
    if (bus == nullptr) {
        return false;
    }

    struct Watch {
        bool appeared = false;
        bool late = false;
    } watch;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    const guint id = g_bus_watch_name_on_connection(
        bus, name, G_BUS_NAME_WATCHER_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
            static_cast<Watch*>(data)->appeared = true;
        },
        nullptr, &watch, nullptr);
    GSource* timer = g_timeout_source_new(static_cast<guint>(bound.count()));
    g_source_set_callback(timer, +[](gpointer data) -> gboolean {
        static_cast<Watch*>(data)->late = true;
        return G_SOURCE_REMOVE;
    }, &watch, nullptr);
    g_source_attach(timer, context);
    while (!watch.appeared && !watch.late) {
        g_main_context_iteration(context, TRUE);
    }
    g_bus_unwatch_name(id);
    g_source_destroy(timer);
    g_source_unref(timer);
    CloseBus(bus);
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return watch.appeared;
}

// A session bus of our own (no service activation, so nothing starts behind
// our back) with gnome-keyring-daemon's secret service on it, its keyring in a
// temporary home. Each test gets fresh daemons; both are ended by pid.
class RealKeyring : public ::testing::Test {
protected:
    static constexpr auto kStartBound = std::chrono::milliseconds(OrvaneTest::kSlowWorkMs);

    void SetUp() override
    {
        // The test's own process starts the daemons (see the tests).
        if (!InOwnProcess()) {
            return;
        }
        const std::string skipReason = Start();
        if (!skipReason.empty()) {
            GTEST_SKIP() << "no Secret Service for this test: " << skipReason;
        }
        env_.Set("DBUS_SESSION_BUS_ADDRESS", address_);
    }

    void TearDown() override
    {
        StopChild(keyringPid_);
        StopChild(busPid_);
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }

    // Stores an entry the way the operator's instructions say: secret-tool
    // store, the password on standard input.
    void Store(const std::vector<std::string>& attributes, const std::string& password)
    {
        std::vector<std::string> args = {"secret-tool", "store", "--label=Orvane login"};
        args.insert(args.end(), attributes.begin(), attributes.end());
        int status = 0;
        std::string errors;
        ASSERT_TRUE(RunWithInput(args, password, &status, &errors)) << "secret-tool did not finish";
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "secret-tool store failed: " << errors;
    }

    bool RunWithInput(const std::vector<std::string>& args, const std::string& input, int* status,
                             std::string* errors)
    {
        std::vector<gchar*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<gchar*>(a.c_str()));
        }
        argv.push_back(nullptr);
        gchar** envp = ChildEnvironment();
        GPid pid = 0;
        gint in = -1;
        gint err = -1;
        GError* error = nullptr;
        const bool spawned = g_spawn_async_with_pipes(
            dir_.c_str(), argv.data(), envp,
            static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
            nullptr, nullptr, &pid, &in, nullptr, &err, &error);
        g_strfreev(envp);
        if (!spawned) {
            *errors = error->message;
            g_clear_error(&error);
            return false;
        }
        const bool written = write(in, input.data(), input.size()) == static_cast<ssize_t>(input.size());
        close(in);
        const bool exited = WaitForExit(pid, kStartBound, status);
        if (!exited) {
            StopChild(pid);
        } else {
            g_spawn_close_pid(pid);
        }
        *errors = ReadAll(err);
        close(err);
        return written && exited;
    }

    gchar** ChildEnvironment() const
    {
        gchar** envp = g_get_environ();
        envp = g_environ_setenv(envp, "DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
        envp = g_environ_setenv(envp, "HOME", (dir_ + "/home").c_str(), TRUE);
        envp = g_environ_setenv(envp, "XDG_RUNTIME_DIR", (dir_ + "/run").c_str(), TRUE);
        envp = g_environ_setenv(envp, "XDG_DATA_HOME", (dir_ + "/home/data").c_str(), TRUE);
        envp = g_environ_setenv(envp, "XDG_CONFIG_HOME", (dir_ + "/home/config").c_str(), TRUE);
        envp = g_environ_setenv(envp, "XDG_CACHE_HOME", (dir_ + "/home/cache").c_str(), TRUE);
        // No display: nothing may try to show an unlock prompt.
        envp = g_environ_unsetenv(envp, "DISPLAY");
        envp = g_environ_unsetenv(envp, "WAYLAND_DISPLAY");
        // The daemons are ordinary programs, not built with our sanitizers.
        envp = g_environ_unsetenv(envp, "LD_PRELOAD");
        return envp;
    }

    std::string Start()
    {
        for (const char* program : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool"}) {
            gchar* found = g_find_program_in_path(program);
            if (found == nullptr) {
                return std::string(program) + " is not installed";
            }
            g_free(found);
        }
        gchar* made = g_dir_make_tmp("orvane-keyring-XXXXXX", nullptr);
        if (made == nullptr) {
            return "no temporary folder";
        }
        dir_ = made;
        g_free(made);
        std::filesystem::create_directories(dir_ + "/run");
        std::filesystem::create_directories(dir_ + "/home");
        std::filesystem::permissions(dir_ + "/run", std::filesystem::perms::owner_all);

        const std::string config = dir_ + "/bus.conf";
        std::ofstream(config) << "<busconfig>\n"
                                 "  <type>session</type>\n"
                                 "  <listen>unix:dir="
                              << dir_
                              << "</listen>\n"
                                 "  <auth>EXTERNAL</auth>\n"
                                 "  <policy context=\"default\">\n"
                                 "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                 "    <allow eavesdrop=\"true\"/>\n"
                                 "    <allow own=\"*\"/>\n"
                                 "  </policy>\n"
                                 "</busconfig>\n";

        GError* error = nullptr;
        const std::string configArg = "--config-file=" + config;
        const gchar* busArgv[] = {"dbus-daemon", configArg.c_str(), "--nofork", "--nopidfile",
                                  "--print-address=1", nullptr};
        gint busOut = -1;
        if (!g_spawn_async_with_pipes(dir_.c_str(), const_cast<gchar**>(busArgv), nullptr,
                                      static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH
                                                               | G_SPAWN_STDERR_TO_DEV_NULL),
                                      nullptr, nullptr, &busPid_, nullptr, &busOut, nullptr, &error)) {
            std::string why = std::string("dbus-daemon did not start: ") + error->message;
            g_clear_error(&error);
            return why;
        }
        address_ = ReadLine(busOut, kStartBound);
        close(busOut);
        if (address_.empty()) {
            return "dbus-daemon printed no address";
        }

        // --unlock reads the login keyring's password from standard input and
        // creates the keyring with it; an empty line gives an empty password.
        gchar** envp = ChildEnvironment();
        const gchar* keyringArgv[] = {"gnome-keyring-daemon", "--foreground", "--unlock",
                                      "--components=secrets", nullptr};
        gint keyringIn = -1;
        const bool spawned = g_spawn_async_with_pipes(
            dir_.c_str(), const_cast<gchar**>(keyringArgv), envp,
            static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL
                                     | G_SPAWN_STDERR_TO_DEV_NULL),
            nullptr, nullptr, &keyringPid_, &keyringIn, nullptr, nullptr, &error);
        g_strfreev(envp);
        if (!spawned) {
            std::string why = std::string("gnome-keyring-daemon did not start: ") + error->message;
            g_clear_error(&error);
            return why;
        }
        const bool fed = write(keyringIn, "\n", 1) == 1;
        close(keyringIn);
        if (!fed || !WaitForBusName(address_, "org.freedesktop.secrets", kStartBound)) {
            return "gnome-keyring-daemon did not take org.freedesktop.secrets on the private bus";
        }
        return {};
    }

    EnvGuard env_;
    std::string dir_;
    std::string address_;
    GPid busPid_ = 0;
    GPid keyringPid_ = 0;
};

TEST_F(RealKeyring, StoredWithSecretToolFoundOnlyForItsUserAndServer)
{
    if (!InOwnProcess()) {
        RunInOwnProcess();
        return;
    }
    const std::string stored = "pässwörd with spaces & $igns";
    ASSERT_NO_FATAL_FAILURE(Store({"xdg:schema", "Orvane", "user", "alice", "server", "192.0.2.10"}, stored));
    // Same attributes but no schema name: another program's entry, never ours.
    ASSERT_NO_FATAL_FAILURE(Store({"user", "bob", "server", "192.0.2.10"}, "not-for-orvane"));

    struct Row {
        const char* what;
        const char* user;
        const char* server;
        KeyringLookupStatus status;
        std::string secret;
    };
    const Row rows[] = {
        {"the stored entry", "alice", "192.0.2.10", KeyringLookupStatus::Found, stored},
        {"another server", "alice", "192.0.2.11", KeyringLookupStatus::Absent, ""},
        {"another user", "alicia", "192.0.2.10", KeyringLookupStatus::Absent, ""},
        {"an entry without our schema", "bob", "192.0.2.10", KeyringLookupStatus::Absent, ""},
    };
    // A generous deadline: on a loaded machine a real daemon may be slow, and a
    // cut-off look-up would show as "unavailable", not as a wrong answer.
    SecretServiceSource source(kRealDaemonTimeout);
    for (const Row& row : rows) {
        const KeyringLookup result = source.Lookup(row.user, row.server);
        EXPECT_EQ(result.status, row.status) << row.what << ": " << result.reason;
        EXPECT_TRUE(result.secret == row.secret) << row.what << ": wrong secret (not printed)";
    }

    std::string note;
    EXPECT_TRUE(ResolveStoredPassword("alice", "192.0.2.10", kFileSecret, source, &note) == stored)
        << "the keyring's password must win over the file's";
    EXPECT_EQ(note.find(stored), std::string::npos);
    EXPECT_NE(note.find("taken from the keyring"), std::string::npos) << note;
    EXPECT_EQ(ResolveStoredPassword("alice", "192.0.2.11", kFileSecret, source), kFileSecret);
}

TEST_F(RealKeyring, LockedKeyringIsUnavailableWithoutAPrompt)
{
    if (!InOwnProcess()) {
        RunInOwnProcess();
        return;
    }
    ASSERT_NO_FATAL_FAILURE(Store({"xdg:schema", "Orvane", "user", "carol", "server", "192.0.2.20"}, "carol-pw"));
    // Locked straight through the Secret Service API ("secret-tool lock" crashes in this version).
    GDBusConnection* bus = OpenBus(address_);
    ASSERT_NE(bus, nullptr);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
        g_variant_new_parsed("([objectpath '/org/freedesktop/secrets/collection/login'],)"), nullptr,
        G_DBUS_CALL_FLAGS_NONE, OrvaneTest::kSlowWorkMs, nullptr, &error);
    CloseBus(bus);
    ASSERT_NE(reply, nullptr) << "Lock failed: " << error->message;
    g_variant_unref(reply);

    // The reason tells a locked collection from a look-up cut off at its deadline.
    SecretServiceSource source(kRealDaemonTimeout);
    const KeyringLookup result = source.Lookup("carol", "192.0.2.20");
    EXPECT_EQ(result.status, KeyringLookupStatus::Unavailable);
    EXPECT_TRUE(result.secret.empty());
    EXPECT_NE(result.reason.find("locked"), std::string::npos) << result.reason;
    EXPECT_EQ(ResolveStoredPassword("carol", "192.0.2.20", kFileSecret, source), kFileSecret);
}

} // namespace
