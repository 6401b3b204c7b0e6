// Scrivlet as a program uses it: loaded with dlopen, called through the six exports.
#include "Scrivlet.h"
#include "scrivlet/ScrivletTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <dlfcn.h>
#include <sys/wait.h>

using scrivtest::FileExists;
using scrivtest::ReadLines;
using scrivtest::TempDir;

namespace {

// Each pointer has the exact type of the header's declaration and stays null where dlsym finds no
// symbol of that name, which the export test checks before anything calls through it.
struct ScrivletApi {
  decltype(&Scriv_Init) init = nullptr;
  decltype(&Scriv_Debug) debug = nullptr;
  decltype(&Scriv_Info) info = nullptr;
  decltype(&Scriv_Warn) warn = nullptr;
  decltype(&Scriv_Error) error = nullptr;
  decltype(&Scriv_ErrorAndAbort) errorAndAbort = nullptr;
};

// Loaded once and never closed: the library keeps its file open for the process.
const ScrivletApi& Api() {
  // A function-local static is initialised once, even where several threads call Api() first at
  // the same time; a failed dlopen records a test failure and leaves every pointer null.
  static const ScrivletApi api = [] {
    ScrivletApi a;
    // RTLD_NOW resolves all of the library's undefined symbols here, so a missing dependency fails
    // the load rather than a later call; RTLD_LOCAL keeps its symbols out of lookups made for
    // other objects.
    void* handle = dlopen(SCRIVLET_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      ADD_FAILURE() << "dlopen " << SCRIVLET_PATH << ": " << dlerror();
      return a;
    }
    a.init = reinterpret_cast<decltype(a.init)>(dlsym(handle, "Scriv_Init"));
    a.debug = reinterpret_cast<decltype(a.debug)>(dlsym(handle, "Scriv_Debug"));
    a.info = reinterpret_cast<decltype(a.info)>(dlsym(handle, "Scriv_Info"));
    a.warn = reinterpret_cast<decltype(a.warn)>(dlsym(handle, "Scriv_Warn"));
    a.error = reinterpret_cast<decltype(a.error)>(dlsym(handle, "Scriv_Error"));
    a.errorAndAbort = reinterpret_cast<decltype(a.errorAndAbort)>(dlsym(handle, "Scriv_ErrorAndAbort"));
    return a;
  }();
  return api;
}

// Runs a program with an argument list (no shell) and returns its standard output.
std::string RunCapture(const std::vector<std::string>& argv) {
  // The child writes its standard output into fds[1] and the parent reads fds[0] until end of
  // file.
  int fds[2];
  if (pipe(fds) != 0) {
    return {};
  }
  pid_t pid = fork();
  if (pid == 0) {
    // After dup2 the child closes both originals, so standard output is its only write end of the
    // pipe.
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) {
      args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    // execvp looks args[0] (such as "nm") up on PATH; where it cannot start, the child exits 127
    // and the parent's check fails.
    execvp(args[0], args.data());
    _exit(127);
  }
  // The parent must drop its own write end, or read would never see end of file while the pipe
  // still has a writer.
  close(fds[1]);
  std::string out;
  char buf[4096];
  // Reading to the end before waitpid matters: a child writing more than the pipe holds would
  // block while the parent waited for it to exit.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
    out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A failing command fails the test, but whatever it printed is still returned.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv[0] << " failed";
  return out;
}

// The local date as YYYY-MM-DD, ten characters plus the terminator in a 16-byte buffer, matching
// the date part of the library's file names.
std::string DateText(time_t t) {
  struct tm tmv;
  localtime_r(&t, &tmv);
  char buf[16];
  strftime(buf, sizeof buf, "%Y-%m-%d", &tmv);
  return buf;
}

// The file the library writes for a prefix today; a test that straddles midnight
// accepts either day's name. The library dates its files from CLOCK_REALTIME,
// which time()'s coarse clock can trail by a few milliseconds.
std::string TodaysFile(const std::string& prefix, time_t before) {
  // Example: before is 23:59:59 on 03-07 and the library opened its file just after midnight, so
  // the 03-07 name does not exist and the 03-08 name taken from the current time is used.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::string first = prefix + "_" + DateText(before) + ".log";
  std::string second = prefix + "_" + DateText(now.tv_sec) + ".log";
  return FileExists(first) ? first : second;
}

// The Init line has a millisecond time stamp but no bracketed level, unlike every other line.
const std::regex kInitLine(R"(\d\d:\d\d:\d\d\.\d{3}: Init OK)");

// The result is a regex, so a caller escapes any special characters in message, as "w 3\\.5" does.
std::string Stamped(const std::string& level, const std::string& message) {
  return R"(\d\d:\d\d:\d\d\.\d{3}:\[)" + level + R"(\] )" + message;
}

}  // namespace

TEST(ScrivletExports, ExactlySixFunctionsWithTheSoname) {
  const ScrivletApi& api = Api();
  EXPECT_NE(api.init, nullptr);
  EXPECT_NE(api.debug, nullptr);
  EXPECT_NE(api.info, nullptr);
  EXPECT_NE(api.warn, nullptr);
  EXPECT_NE(api.error, nullptr);
  EXPECT_NE(api.errorAndAbort, nullptr);

  std::set<std::string> exported;
  // Each line from nm -D --defined-only is address, type letter and name; lines with fewer fields
  // are skipped.
  std::istringstream nm(RunCapture({"nm", "-D", "--defined-only", SCRIVLET_PATH}));
  for (std::string line; std::getline(nm, line);) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) {
      exported.insert(name);
    }
  }
  const std::set<std::string> expected = {"Scriv_Init", "Scriv_Debug", "Scriv_Info",
                                          "Scriv_Warn", "Scriv_Error", "Scriv_ErrorAndAbort"};
  EXPECT_EQ(exported, expected);

  EXPECT_NE(RunCapture({"readelf", "-d", SCRIVLET_PATH}).find("Library soname: [libscrivlet.so.1]"),
            std::string::npos);
  char real[4096];
  // realpath follows the symlinks behind SCRIVLET_PATH; the size check keeps compare from throwing
  // before the last 20 characters are matched against the full versioned name.
  ASSERT_NE(realpath(SCRIVLET_PATH, real), nullptr);
  EXPECT_TRUE(std::string(real).size() >= 20 &&
              std::string(real).compare(std::string(real).size() - 20, 20, "libscrivlet.so.1.0.0") == 0)
      << real;
}

// Every call returns 0 when its line goes to the file. The embedded newline in "multi\nline" is
// written as it is, so "line" appears as a sixth, unstamped line after the Init line and the four
// stamped ones.
TEST(ScrivletFile, DailyFileStartsWithInitLineThenOneLinePerCall) {
  TempDir dir;
  const std::string prefix = dir.path() + "/trace";
  const time_t before = time(nullptr);
  ASSERT_EQ(Api().init(prefix.c_str()), 0);
  EXPECT_EQ(Api().debug("d %d", 1), 0);
  EXPECT_EQ(Api().info("i %s", "two"), 0);
  EXPECT_EQ(Api().warn("w %.1f", 3.5), 0);
  EXPECT_EQ(Api().error("multi\nline"), 0);

  const std::vector<std::string> lines = ReadLines(TodaysFile(prefix, before));
  const std::vector<std::string> expected = {Stamped("debug", "d 1"), Stamped("info", "i two"),
                                             Stamped("warn", "w 3\\.5"), Stamped("err", "multi"), "line"};
  ASSERT_EQ(lines.size(), expected.size() + 1);
  EXPECT_TRUE(std::regex_match(lines[0], kInitLine)) << lines[0];
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i + 1], std::regex(expected[i]))) << lines[i + 1];
  }
}

// The 2000 x's come back as exactly 1023 and the 1023 y's come back whole, which puts the cut at
// 1023 message bytes; a null format still writes a stamped line with an empty message.
TEST(ScrivletFile, MessagesCutAt1023BytesAndNullFormatIsEmpty) {
  TempDir dir;
  const std::string prefix = dir.path() + "/cut";
  const time_t before = time(nullptr);
  ASSERT_EQ(Api().init(prefix.c_str()), 0);
  const std::string longText(2000, 'x');
  EXPECT_EQ(Api().info("%s", longText.c_str()), 0);
  EXPECT_EQ(Api().info(nullptr), 0);
  EXPECT_EQ(Api().warn("%s", std::string(1023, 'y').c_str()), 0);

  const std::vector<std::string> lines = ReadLines(TodaysFile(prefix, before));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(Stamped("info", "x{1023}"))));
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(Stamped("info", ""))));
  EXPECT_TRUE(std::regex_match(lines[3], std::regex(Stamped("warn", "y{1023}"))));
}

// Each file holds its own Init line and one message, so a second Init writes nothing more to the
// first file.
TEST(ScrivletInit, SecondInitClosesFirstFileAndOpensTheNewPrefix) {
  TempDir dir;
  const time_t before = time(nullptr);
  const std::string first = dir.path() + "/first";
  const std::string second = dir.path() + "/second";
  ASSERT_EQ(Api().init(first.c_str()), 0);
  Api().info("one");
  ASSERT_EQ(Api().init(second.c_str()), 0);
  Api().info("two");

  const std::vector<std::string> a = ReadLines(TodaysFile(first, before));
  const std::vector<std::string> b = ReadLines(TodaysFile(second, before));
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_TRUE(std::regex_match(a[1], std::regex(Stamped("info", "one"))));
  EXPECT_TRUE(std::regex_match(b[0], kInitLine));
  EXPECT_TRUE(std::regex_match(b[1], std::regex(Stamped("info", "two"))));
}

// The limit is on the prefix, not on the file name: 255 characters are accepted and 256 refused.
// With a 20-character folder, for example, 234 'p's follow the slash.
TEST(ScrivletInit, RefusedPrefixLeavesTheOpenFileInUse) {
  TempDir dir;
  const time_t before = time(nullptr);
  const std::string kept = dir.path() + "/kept";
  ASSERT_EQ(Api().init(kept.c_str()), 0);

  std::string longest = dir.path() + "/";
  longest.append(255 - longest.size(), 'p');
  ASSERT_EQ(longest.size(), 255u);
  const std::string tooLong = longest + "q";

  // A refused Init, like a null prefix, returns -1 and keeps the open file, so "still here" lands
  // after kept's Init line.
  EXPECT_EQ(Api().init(tooLong.c_str()), -1);
  EXPECT_EQ(Api().init(nullptr), -1);
  Api().info("still here");
  const std::vector<std::string> lines = ReadLines(TodaysFile(kept, before));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(Stamped("info", "still here"))));

  EXPECT_EQ(Api().init(longest.c_str()), 0);
  Api().info("longest");
  EXPECT_EQ(ReadLines(TodaysFile(longest, before)).size(), 2u);
}

// Init into a missing folder returns -1. The capture starts only after Init returns, and the match
// requires the single warn line with its newline; unlike a file write, the call returns a positive
// count.
TEST(ScrivletInit, UnopenableFileSendsLinesToStandardError) {
  EXPECT_EQ(Api().init("/nonexistent-scrivlet-folder/log"), -1);
  testing::internal::CaptureStderr();
  const int written = Api().warn("to stderr %d", 5);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_GT(written, 0);
  EXPECT_TRUE(std::regex_match(err, std::regex(Stamped("warn", "to stderr 5") + "\n"))) << err;
}

// EXPECT_DEATH runs the block in a child process, and "" accepts any output. The parent then reads
// the file the child wrote, so the err line must reach the file before the abort.
TEST(ScrivletDeathTest, ErrorAndAbortWritesItsLineThenAborts) {
  TempDir dir;
  const time_t before = time(nullptr);
  const std::string prefix = dir.path() + "/fatal";
  EXPECT_DEATH(
      {
        Api().init(prefix.c_str());
        Api().errorAndAbort("fatal %d", 7);
      },
      "");
  const std::vector<std::string> lines = ReadLines(TodaysFile(prefix, before));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(Stamped("err", "fatal 7"))));
}

// Writers keep logging while the main thread switches the file back and forth:
// every line must land whole in one of the two files, none lost or torn.
TEST(ScrivletThreads, ConcurrentWritersAcrossInitialisation) {
  TempDir dir;
  const time_t before = time(nullptr);
  const std::string a = dir.path() + "/a";
  const std::string b = dir.path() + "/b";
  ASSERT_EQ(Api().init(a.c_str()), 0);

  constexpr int kWriters = 4;
  constexpr int kLines = 400;
  // The main thread keeps switching while any writer is still logging and at least 20 times, so
  // switches overlap the writes even when the writers finish early.
  std::atomic<int> running{kWriters};
  std::vector<std::thread> writers;
  for (int t = 0; t < kWriters; ++t) {
    writers.emplace_back([t, &running] {
      for (int i = 0; i < kLines; ++i) {
        Api().info("w%d %d", t, i);
      }
      --running;
    });
  }
  int switches = 0;
  while (running.load() > 0 || switches < 20) {
    // Even counts open b and odd ones a; since a is already open, the first switch goes to b.
    EXPECT_EQ(Api().init((switches % 2 ? a : b).c_str()), 0);
    ++switches;
  }
  for (std::thread& w : writers) {
    w.join();
  }

  std::vector<std::string> lines = ReadLines(TodaysFile(a, before));
  const std::vector<std::string> more = ReadLines(TodaysFile(b, before));
  lines.insert(lines.end(), more.begin(), more.end());
  const std::regex writerLine(Stamped("info", R"(w(\d) (\d+))"));
  std::set<std::pair<int, int>> seen;
  int inits = 0;
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, m, writerLine)) {
      // A second copy of a writer's line makes emplace return false.
      EXPECT_TRUE(seen.emplace(std::stoi(m[1]), std::stoi(m[2])).second) << "twice: " << line;
    } else {
      EXPECT_TRUE(std::regex_match(line, kInitLine)) << "torn: " << line;
      ++inits;
    }
  }
  // All 4 × 400 = 1600 writer lines must be found across the two files.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kWriters * kLines));
  // One Init line comes from the first Init on a, and one more from each switch, whether it opened
  // a file new or one already written.
  EXPECT_EQ(inits, switches + 1);
}
