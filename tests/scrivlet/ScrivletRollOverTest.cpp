// The day change, driven by a replaced clock: the library's code linked straight in.
#include "Scrivlet.h"
#include "ScrivletClock.h"
#include "scrivlet/ScrivletTestUtil.h"
#include "support/BoundedChild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using scrivtest::FileExists;
using scrivtest::ReadLines;
using scrivtest::TempDir;

namespace {

// The time FakeClock hands the library; each test moves the library's clock by setting this before
// a call.
LogDateTime g_now;
LogDateTime FakeClock() { return g_now; }

class ScrivletRollOver : public testing::Test {
 protected:
  // Resetting the library state before the clock is installed means no prefix or open file carries
  // over from an earlier test; TearDown clears both again and passes nullptr back to
  // ScrivSetClock.
  void SetUp() override {
    ScrivResetState();
    ScrivSetClock(FakeClock);
    // One second before midnight on 2016-03-07, so a single step of the clock crosses into the
    // next day.
    g_now = LogDateTime{2016, 3, 7, 23, 59, 59, 0};
  }
  void TearDown() override {
    ScrivResetState();
    ScrivSetClock(nullptr);
  }
  std::string File(const std::string& name) const { return dir_.path() + "/" + name; }

  TempDir dir_;
};

}  // namespace

// The line at 23:59:59.999 still goes into the 03-07 file. The first line at 00:00:00.005 opens
// the 03-08 file, which begins with its own Init line carrying that same time.
TEST_F(ScrivletRollOver, FirstLineAfterMidnightOpensTheNewDaysFile) {
  ASSERT_EQ(Scriv_Init(File("trace").c_str()), 0);
  g_now.millisecond = 999;
  Scriv_Info("last of the day");
  g_now = LogDateTime{2016, 3, 8, 0, 0, 0, 5};
  EXPECT_EQ(Scriv_Info("first of the next"), 0);
  // Only the seconds change, so the millisecond 5 stays: 00:00:01.005.
  g_now.second = 1;
  Scriv_Debug("second of the next");

  const std::vector<std::string> oldDay = ReadLines(File("trace_2016-03-07.log"));
  const std::vector<std::string> newDay = ReadLines(File("trace_2016-03-08.log"));
  EXPECT_EQ(oldDay, (std::vector<std::string>{"23:59:59.000: Init OK", "23:59:59.999:[info] last of the day"}));
  EXPECT_EQ(newDay, (std::vector<std::string>{"00:00:00.005: Init OK", "00:00:00.005:[info] first of the next",
                                               "00:00:01.005:[debug] second of the next"}));
}

// Any part of the date changing opens a new file, the day number staying the same included.
TEST_F(ScrivletRollOver, MonthOrYearChangeAloneOpensTheNewDaysFile) {
  // The day number is 7 in both cases, so only the month or the year differs.
  struct Case {
    const char* name;
    LogDateTime later;
    const char* laterFile;
  };
  const Case cases[] = {
      {"month", LogDateTime{2016, 4, 7, 9, 0, 0, 0}, "month_2016-04-07.log"},
      {"year", LogDateTime{2017, 3, 7, 9, 0, 0, 0}, "year_2017-03-07.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_now = LogDateTime{2016, 3, 7, 9, 0, 0, 0};
    ASSERT_EQ(Scriv_Init(File(c.name).c_str()), 0);
    g_now = c.later;
    EXPECT_EQ(Scriv_Info("later"), 0);

    EXPECT_EQ(ReadLines(File(std::string(c.name) + "_2016-03-07.log")),
              (std::vector<std::string>{"09:00:00.000: Init OK"}));
    EXPECT_EQ(ReadLines(File(c.laterFile)),
              (std::vector<std::string>{"09:00:00.000: Init OK", "09:00:00.000:[info] later"}));
  }
}

// Going back to the 7th appends a fresh Init line to the existing 03-07 file, which then has three
// lines; the 03-08 file keeps its two.
TEST_F(ScrivletRollOver, ClockSetBackReopensTheEarlierDaysFile) {
  ASSERT_EQ(Scriv_Init(File("back").c_str()), 0);
  g_now = LogDateTime{2016, 3, 8, 0, 0, 1, 0};
  Scriv_Info("tomorrow");
  g_now = LogDateTime{2016, 3, 7, 23, 0, 0, 0};
  Scriv_Info("today again");

  EXPECT_EQ(ReadLines(File("back_2016-03-07.log")),
            (std::vector<std::string>{"23:59:59.000: Init OK", "23:00:00.000: Init OK", "23:00:00.000:[info] today again"}));
  EXPECT_EQ(ReadLines(File("back_2016-03-08.log")).size(), 2u);
}

// Removing the file and its folder after Init leaves the next day's file uncreatable. The reason
// is written once, each line returns its own length, and each later line tries the open again, so
// once the folder is back the next line returns 0.
TEST_F(ScrivletRollOver, UnopenableNewDayGoesToStandardErrorAndRetriesEachLine) {
  const std::string sub = File("sub");
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  ASSERT_EQ(Scriv_Init((sub + "/log").c_str()), 0);
  ASSERT_EQ(remove((sub + "/log_2016-03-07.log").c_str()), 0);
  ASSERT_EQ(rmdir(sub.c_str()), 0);

  g_now = LogDateTime{2016, 3, 8, 0, 0, 0, 0};
  testing::internal::CaptureStderr();
  const int written = Scriv_Warn("lost folder");
  Scriv_Warn("still lost");
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string line = "00:00:00.000:[warn] lost folder\n";
  EXPECT_EQ(written, static_cast<int>(line.size())) << "the count of the line alone";
  EXPECT_EQ(err, sub + "/log_2016-03-08.log: No such file or directory; the log's lines go to standard error\n" +
                     line + "00:00:00.000:[warn] still lost\n")
      << "the reason once, before the first line";

  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  g_now.second = 2;
  EXPECT_EQ(Scriv_Warn("folder back"), 0);
  EXPECT_EQ(ReadLines(sub + "/log_2016-03-08.log"),
            (std::vector<std::string>{"00:00:02.000: Init OK", "00:00:02.000:[warn] folder back"}));
}

// Without Init, the file name is "_" plus the date, created in the working folder, so the test
// moves there for the call.
TEST_F(ScrivletRollOver, LoggingBeforeInitOpensTheEmptyPrefixFileInTheWorkingFolder) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  const int result = Scriv_Error("early");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadLines(File("_2016-03-07.log")),
            (std::vector<std::string>{"23:59:59.000: Init OK", "23:59:59.000:[err] early"}));
}

// The 256-character prefix is refused, so the next day's file still uses "keep", and the 03-07
// file holds only its Init line.
TEST_F(ScrivletRollOver, RefusedInitKeepsPrefixFileAndOpeningTime) {
  ASSERT_EQ(Scriv_Init(File("keep").c_str()), 0);
  const std::string tooLong(256, 'z');
  EXPECT_EQ(Scriv_Init(tooLong.c_str()), -1);
  g_now = LogDateTime{2016, 3, 8, 9, 0, 0, 0};
  Scriv_Info("next day");
  EXPECT_TRUE(FileExists(File("keep_2016-03-08.log")));
  EXPECT_EQ(ReadLines(File("keep_2016-03-07.log")).size(), 1u);
}

// A pipe at the day's file, with more written after it than a pipe holds
// unread (64 KB): the open does not wait for a reader, no write blocks, and
// the lines go to standard error as where the file cannot be opened. In a
// child ended after 30 s, with its standard error in a file.
TEST_F(ScrivletRollOver, APipeAtTheDaysFileStopsNoWrite) {
  // In the first row Init meets the pipe and returns -1. In the second, Init opens a regular 03-07
  // file and the pipe waits at the 03-08 name.
  const struct {
    const char* name;
    const char* pipeFile;
    LogDateTime writtenAt;  // the lines' time, after Init on 2016-03-07
    int initResult;
  } rows[] = {
      {"a pipe at the file Init opens", "pipe_2016-03-07.log", LogDateTime{2016, 3, 7, 23, 59, 59, 1}, -1},
      {"a pipe at the next day's file", "pipe_2016-03-08.log", LogDateTime{2016, 3, 8, 0, 0, 1, 0}, 0},
  };
  constexpr int kLines = 100;  // of about 1000 bytes each
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TempDir dir;
    const std::string pipePath = dir.path() + "/" + row.pipeFile;
    ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0) << strerror(errno);
    const std::string errors = dir.path() + "/stderr";
    // The child keeps the standard error redirect and the library's state away from the parent,
    // and the bound ends it if an open or a write blocks.
    const std::string heard = OrvaneTest::InABoundedChild([&] {
      const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) {
        return std::string("no standard error file");
      }
      const int init = Scriv_Init((dir.path() + "/pipe").c_str());
      g_now = row.writtenAt;
      int written = 0;
      const std::string text(1000, 'x');
      for (int i = 0; i < kLines; ++i) {
        // A call is counted only where it returns a positive byte count, which happens when its
        // line goes to standard error; a file write returns 0.
        written += Scriv_Info("%d %s", i, text.c_str()) > 0 ? 1 : 0;
      }
      return "init " + std::to_string(init) + " to standard error " + std::to_string(written);
    });
    EXPECT_EQ(heard, "init " + std::to_string(row.initResult) + " to standard error " + std::to_string(kLines));
    // Why the lines go there, once, before them.
    const std::vector<std::string> told = ReadLines(errors);
    // The reason line plus one line per call: 101.
    ASSERT_EQ(told.size(), static_cast<size_t>(kLines + 1));
    EXPECT_EQ(told[0], pipePath + " is not a regular file; the log's lines go to standard error");
    for (size_t k = 1; k < told.size(); ++k) {
      // told[k] holds the line written for call k - 1.
      EXPECT_NE(told[k].find(":[info] " + std::to_string(k - 1) + " x"), std::string::npos) << told[k];
    }
    struct stat info {};
    EXPECT_TRUE(lstat(pipePath.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) << "the pipe is left";
  }
}
