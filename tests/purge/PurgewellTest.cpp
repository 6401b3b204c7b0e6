// Purgewell: argument pairs, the purge of a tree against an injected "now", the
// 15-minute schedule on a fake clock, and the real program's console lines.
#include "Purgewell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/WaitUntil.h"

namespace {

// Printed byte for byte when too few arguments are given. The argument rows and the real-program
// row compare the output against it unchanged.
const QByteArray kUsage("Sweeptide\xb5\xf7\xd3\xc3\xb2\xce\xca\xfd\xb9\xfd\xc9\xd9\n");

// The injected "now" of the tree cases: 7 March 2024, 10:00 local time.
const QDateTime kNow(QDate(2024, 3, 7), QTime(10, 0));

// Collects what a function prints to a FILE*.
class CapturedOutput {
 public:
  // open_memstream grows a buffer of its own and stores its address and length in data_ and size_.
  // Both are brought up to date only at fflush or fclose.
  CapturedOutput() : file_(open_memstream(&data_, &size_)) {}
  // The stream owns the buffer until it is closed, so fclose must come before free; free(nullptr)
  // is harmless if the stream never opened.
  ~CapturedOutput() {
    if (file_) {
      fclose(file_);
    }
    free(data_);
  }
  FILE* file() const { return file_; }
  // Flushes first so that data_ and size_ cover everything printed so far. It returns a copy,
  // which later writes to the stream do not change.
  QByteArray text() {
    fflush(file_);
    return QByteArray(data_, static_cast<int>(size_));
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

// Makes any missing parent folders and writes a one-byte file. It then sets both its access and
// modification times to modified, in whole seconds. Returns false when the file cannot be opened
// or the times cannot be set.
bool MakeFile(const QString& path, const QDateTime& modified) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return false;
  }
  file.write("x");
  file.close();
  struct timeval times[2];
  // toSecsSinceEpoch reads a local QDateTime in the zone in force at the call, so a LocalZone
  // around MakeFile decides which instant the file gets.
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(modified.toSecsSinceEpoch());
  times[0].tv_usec = times[1].tv_usec = 0;
  return utimes(QFile::encodeName(path).constData(), times) == 0;
}

// Parsed as local time; text not in this exact pattern gives an invalid QDateTime.
QDateTime At(const QString& text) { return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm")); }

// A tree to purge and, beside it, a folder that no pass may touch.
struct TreeAndOutside {
  QTemporaryDir tmp;
  // Members are set up in declaration order, so tmp exists before these paths are built from it
  // and must stay declared first.
  QString root = tmp.path() + "/root";
  QString outside = tmp.path() + "/outside";
};

// Local time follows TZ for a scope: the C library reads the variable again at
// tzset(), which Qt's local-time conversions call each time.
class LocalZone {
 public:
  // Whether TZ was set, and its value, are kept apart so the destructor can restore an unset TZ as
  // unset rather than as empty.
  explicit LocalZone(const char* tz) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
    qputenv("TZ", tz);
    tzset();
  }
  ~LocalZone() {
    if (had_) {
      qputenv("TZ", old_);
    } else {
      qunsetenv("TZ");
    }
    // Calls tzset again so that later tests convert local times in the restored zone.
    tzset();
  }
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;

 private:
  bool had_;
  QByteArray old_;
};

// Runs a purge pass in a child process, killed when it has not ended after boundMs: a
// walk that follows the links back into the tree never ends, and in this process would
// run into the test program's time-out. Empty when the pass ended, else what happened.
QString PassInChild(const std::function<void()>& pass, int boundMs = 10000) {
  // Flushes every stdio buffer before the fork; otherwise text buffered in this process would also
  // be written by the child at its exit.
  fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    return QStringLiteral("no child process: %1").arg(strerror(errno));
  }
  if (child == 0) {
    pass();
    // _exit skips atexit handlers and stdio flushing, so the child never returns into the QtTest
    // runner or repeats the parent's cleanup.
    _exit(0);
  }
  int status = 0;
  // Polls with WNOHANG so the parent can give up after boundMs; a blocking waitpid would wait
  // forever on a walk that never ends.
  if (!OrvaneTest::WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, boundMs)) {
    kill(child, SIGKILL);
    // The blocking waitpid after SIGKILL reaps the child, so no zombie is left for the rest of the
    // run.
    waitpid(child, &status, 0);
    return QStringLiteral("the pass had not ended after %1 s: it walks through the links").arg(boundMs / 1000);
  }
  if (WIFSIGNALED(status)) {
    return QStringLiteral("the pass died of signal %1").arg(WTERMSIG(status));
  }
  // Any end other than exit status 0 is reported with the raw status that waitpid gave.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? QString()
                                                       : QStringLiteral("the pass ended with status %1").arg(status);
}

// Runs the loop on a clock that moves only when the loop sleeps.
struct FakeSchedule {
  QDateTime now;
  int checksLeft = 0;
  QVector<int> sleeps;
  std::function<void()> onSleep;

  PurgeSchedule make(FILE* out) {
    PurgeSchedule s;
    // Both lambdas capture this, so the PurgeSchedule must not outlive the FakeSchedule that made
    // it.
    s.now = [this] { return now; };
    // Records the requested sleep, lets onSleep look at the state left by the check just made,
    // then advances the fake clock. It returns false once checksLeft reaches 0: with checksLeft 2,
    // the first sleep returns true (1 > 0) and the second false, so the loop makes exactly
    // checksLeft checks.
    s.sleep = [this](int ms) {
      sleeps << ms;
      if (onSleep) {
        onSleep();
      }
      now = now.addMSecs(ms);
      return --checksLeft > 0;
    };
    s.out = out;
    return s;
  }
};

}  // namespace

// Each slot with a _data partner runs once per row that the partner adds.
class PurgewellTest : public QObject {
  Q_OBJECT

 private slots:
  void parseArguments_data();
  void parseArguments();
  void purgeTree_data();
  void purgeTree();
  void dayWithoutMidnight_data();
  void dayWithoutMidnight();
  void missingOrEmptyRootPurgesNothing();
  void symlinksAreNeverFollowed_data();
  void symlinksAreNeverFollowed();
  void folderSwappedForALinkIsNotEntered_data();
  void folderSwappedForALinkIsNotEntered();
  void schedule_data();
  void schedule();
  void missingFolderOrRetentionPurgesNothing_data();
  void missingFolderOrRetentionPurgesNothing();
  void realProgram_data();
  void realProgram();
};

void PurgewellTest::parseArguments_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<bool>("tooFew");
  QTest::addColumn<QString>("filePath");
  QTest::addColumn<QString>("fileType");
  QTest::addColumn<bool>("hasRetention");
  QTest::addColumn<int>("retention");
  QTest::addColumn<QByteArray>("printed");

  const QString p = QStringLiteral("Purgewell");
  // Counting the program name, three or four entries are too few and only the usage text is
  // printed. The rows from five entries on (no retention given, last name without value) are
  // parsed and echoed.
  QTest::newRow("folder only: usage") << QStringList{p, "--filepath", "/d"} << true << "" << "" << false << 0 << kUsage;
  QTest::newRow("four arguments: usage") << QStringList{p, "--filepath", "/d", "--retention"} << true << "" << ""
                                         << false << 0 << kUsage;
  QTest::newRow("all three echoed in order")
      << QStringList{p, "--filepath", "/var/gga", "--filetype", ".gga", "--retention", "30"} << false << "/var/gga"
      << ".gga" << true << 30 << QByteArray("FilePath:/var/gga\nFileType:.gga\nRetention:30\n");
  QTest::newRow("unknown option skipped with its value")
      << QStringList{p, "--verbose", "yes", "--filepath", "/d", "--retention", "3"} << false << "/d" << "" << true << 3
      << QByteArray("FilePath:/d\nRetention:3\n");
  QTest::newRow("names are case-sensitive")
      << QStringList{p, "--FilePath", "/x", "--filepath", "/d", "--retention", "1"} << false << "/d" << "" << true << 1
      << QByteArray("FilePath:/d\nRetention:1\n");
  // Each occurrence echoes its own line as it is read; the settings keep the last value of each
  // name.
  QTest::newRow("later value wins")
      << QStringList{p, "--filepath", "/a", "--retention", "1", "--filepath", "/b", "--retention", "9"} << false
      << "/b" << "" << true << 9 << QByteArray("FilePath:/a\nRetention:1\nFilePath:/b\nRetention:9\n");
  QTest::newRow("last name without value ignored")
      << QStringList{p, "--filepath", "/d", "--retention", "2", "--filetype"} << false << "/d" << "" << true << 2
      << QByteArray("FilePath:/d\nRetention:2\n");
  // Retention takes a leading integer after spaces and a sign (" +12days" gives 12), is 0 when
  // none leads ("week"), and is clamped to INT_MAX on overflow.
  QTest::newRow("retention: leading number") << QStringList{p, "--filepath", "/d", "--retention", " +12days"} << false
                                             << "/d" << "" << true << 12 << QByteArray("FilePath:/d\nRetention:12\n");
  QTest::newRow("retention: negative") << QStringList{p, "--filepath", "/d", "--retention", "-1"} << false << "/d"
                                       << "" << true << -1 << QByteArray("FilePath:/d\nRetention:-1\n");
  QTest::newRow("retention: not a number is 0") << QStringList{p, "--filepath", "/d", "--retention", "week"} << false
                                                << "/d" << "" << true << 0 << QByteArray("FilePath:/d\nRetention:0\n");
  QTest::newRow("retention: held to 32 bits")
      << QStringList{p, "--filepath", "/d", "--retention", "99999999999"} << false << "/d" << "" << true << INT_MAX
      << QByteArray("FilePath:/d\nRetention:2147483647\n");
  QTest::newRow("no retention given") << QStringList{p, "--filepath", "/d", "--filetype", ".log"} << false << "/d"
                                      << ".log" << false << 0 << QByteArray("FilePath:/d\nFileType:.log\n");
  QTest::newRow("no folder given") << QStringList{p, "--filetype", ".log", "--retention", "5"} << false << "" << ".log"
                                   << true << 5 << QByteArray("FileType:.log\nRetention:5\n");
}

void PurgewellTest::parseArguments() {
  QFETCH(QStringList, args);
  CapturedOutput out;
  const PurgeSettings s = ParsePurgeArguments(args, out.file());
  QTEST(s.tooFewArguments, "tooFew");
  QTEST(s.filePath, "filePath");
  QTEST(s.fileType, "fileType");
  QTEST(s.hasRetention, "hasRetention");
  // The retention column is compared only when a retention was given; the rows without one put 0
  // there.
  if (s.hasRetention) {
    QTEST(s.retention, "retention");
  }
  QTEST(out.text(), "printed");
}

// Each entry: "del|keep <relative path> <yyyy-MM-dd hh:mm>". Folders are made as needed.
void PurgewellTest::purgeTree_data() {
  QTest::addColumn<QString>("fileType");
  QTest::addColumn<int>("days");
  QTest::addColumn<QStringList>("entries");

  // With now at 10:00 and 0 days, the cut-off is today's midnight, so yesterday's 23:59 goes. With
  // -1 it is tomorrow's midnight, so today's 09:00 goes. With 2 it is the midnight two days back,
  // and a file from exactly then stays.
  QTest::newRow("0 days: yesterday 23:59 goes, today 00:01 stays")
      << "" << 0 << QStringList{"del a.log 2024-03-06 23:59", "keep b.log 2024-03-07 00:01"};
  QTest::newRow("-1 days: today goes, tomorrow stays")
      << "" << -1 << QStringList{"del a 2024-03-07 09:00", "keep b 2024-03-08 00:01"};
  QTest::newRow("age must be greater, not equal")
      << "" << 2 << QStringList{"del a 2024-03-04 23:59", "keep b 2024-03-05 00:00", "keep c 2024-03-05 23:59"};
  // The type is looked for anywhere in the path below the root, ignoring case. Everything below a
  // folder whose name holds it therefore matches too.
  QTest::newRow("file type in name, any case")
      << ".log" << 1 << QStringList{"del x/b.LOG 2024-01-01 00:00", "keep x/b.txt 2024-01-01 00:00"};
  QTest::newRow("file type in a folder name matches every file below")
      << ".log" << 1 << QStringList{"del x.log.d/readme.txt 2024-01-01 00:00", "del x.log.d/in/deep.bin 2024-01-01 00:00",
                                    "keep y.d/readme.txt 2024-01-01 00:00"};
  QTest::newRow("empty file type: every file")
      << "" << 5 << QStringList{"del a.gga 2024-01-01 00:00", "del s/b.log 2024-01-01 00:00", "keep s/c 2024-03-06 00:00"};
  QTest::newRow("hidden files and folders are skipped")
      << "" << 0 << QStringList{"keep .hidden 2020-01-01 00:00", "keep .dir/old 2020-01-01 00:00",
                               "del seen/old 2020-01-01 00:00"};
  QTest::newRow("nested folders each purged")
      << "" << 10 << QStringList{"del a/b/c/d/old 2023-12-01 00:00", "keep a/b/c/d/new 2024-03-01 00:00",
                                "del a/old 2023-12-01 00:00"};
}

void PurgewellTest::purgeTree() {
  QFETCH(QString, fileType);
  QFETCH(int, days);
  QFETCH(QStringList, entries);

  QTemporaryDir tmp;
  QVERIFY(tmp.isValid());
  const QString root = tmp.path() + "/root";
  QStringList folders;
  for (const QString& e : entries) {
    const QStringList f = e.split(' ');
    // Each entry is split on single spaces into kind, relative path, date and time, so its paths
    // must not contain spaces.
    QVERIFY2(MakeFile(root + "/" + f[1], At(f[2] + " " + f[3])), qPrintable(e));
    // Each file's folder is recorded so that the check below can show the pass removes files but
    // never the folders that held them.
    folders << QFileInfo(root + "/" + f[1]).absolutePath();
  }

  PurgeFolder(root, fileType, days, [] { return kNow; });

  for (const QString& e : entries) {
    const QStringList f = e.split(' ');
    QVERIFY2(QFile::exists(root + "/" + f[1]) == (f[0] == "keep"), qPrintable(e));
  }
  for (const QString& folder : folders) {
    QVERIFY2(QFileInfo(folder).isDir(), qPrintable("folder removed: " + folder));
  }
}

void PurgewellTest::dayWithoutMidnight_data() {
  QTest::addColumn<QDate>("today");
  QTest::addColumn<int>("days");
  QTest::addColumn<QDateTime>("cutOff");  // the start of the oldest day kept

  // Clocks go from 00:00 to 01:00 on the last Sunday of March, 29 March 2026.
  const auto utc = [](const char* text) { return QDateTime::fromString(text, Qt::ISODate); };
  // At +2, the jump day's 01:00 is 22:00 UTC the evening before. The day after is in summer time,
  // so its midnight at +3 is 21:00 UTC.
  QTest::newRow("day of the jump, 0 days: its 01:00") << QDate(2026, 3, 29) << 0 << utc("2026-03-28T22:00:00Z");
  QTest::newRow("day of the jump, 1 day: the midnight before") << QDate(2026, 3, 29) << 1 << utc("2026-03-27T22:00:00Z");
  QTest::newRow("day after, 0 days: its midnight") << QDate(2026, 3, 30) << 0 << utc("2026-03-29T21:00:00Z");
  QTest::newRow("day after, 1 day: the jump day's 01:00") << QDate(2026, 3, 30) << 1 << utc("2026-03-28T22:00:00Z");
}

// A zone whose summer time begins at midnight, given as a rule so that no zone
// files are needed; the day of the jump starts at 01:00.
void PurgewellTest::dayWithoutMidnight() {
  QFETCH(QDate, today);
  QFETCH(int, days);
  QFETCH(QDateTime, cutOff);
  // A POSIX TZ rule: standard time at +2, summer time at +3, switching at 00:00 on the last Sunday
  // of March and of October.
  const LocalZone zone("EET-2EEST,M3.5.0/0,M10.5.0/0");
  const QDateTime now(today, QTime(10, 0));
  // 10:00 on these days falls in summer time. An offset other than +3 h means the rule was not
  // applied, and the cut-offs below would prove nothing.
  QVERIFY2(now.offsetFromUtc() == 3 * 3600, qPrintable("TZ not in effect: " + now.toString(Qt::ISODate)));

  QTemporaryDir tmp;
  const QString before = tmp.path() + "/before";
  const QString at = tmp.path() + "/at";
  // One file a second before the cut-off and one exactly at it test the boundary from both sides.
  QVERIFY(MakeFile(before, cutOff.addSecs(-1)));
  QVERIFY(MakeFile(at, cutOff));

  PurgeFolder(tmp.path(), "", days, [now] { return now; });

  QVERIFY2(!QFile::exists(before), "a file from the second before the cut-off was kept");
  QVERIFY2(QFile::exists(at), "a file from the cut-off was deleted");
}

void PurgewellTest::missingOrEmptyRootPurgesNothing() {
  QTemporaryDir tmp;
  QVERIFY(MakeFile(tmp.path() + "/old", At("2000-01-01 00:00")));
  // With -1 days every file would be old, yet a missing root must delete nothing and must not
  // fail.
  PurgeFolder(tmp.path() + "/missing", "", -1, [] { return kNow; });

  // An empty folder name must not mean the working folder.
  const QString cwd = QDir::currentPath();
  // The working folder becomes tmp, so an empty root that fell back to "." would delete "old" and
  // fail the check below.
  QVERIFY(QDir::setCurrent(tmp.path()));
  PurgeFolder("", "", -1, [] { return kNow; });
  QVERIFY(QDir::setCurrent(cwd));
  QVERIFY(QFile::exists(tmp.path() + "/old"));
}

void PurgewellTest::symlinksAreNeverFollowed_data() {
  QTest::addColumn<QString>("links");
  // Each link on its own: a walk that follows the loops never ends (the pass runs in a
  // child process, killed after a bound), and would get to the outside folder only after
  // it had recursed into them.
  QTest::newRow("link to a folder outside the tree") << "outside-folder";
  QTest::newRow("link to a file outside the tree") << "outside-file";
  QTest::newRow("links back into the tree") << "loops";
}

void PurgewellTest::symlinksAreNeverFollowed() {
  QFETCH(QString, links);
  TreeAndOutside t;
  const QString& root = t.root;
  const QString& outside = t.outside;
  const QDateTime old = At("2000-01-01 00:00");
  QVERIFY(MakeFile(root + "/own/old", old));
  QVERIFY(MakeFile(outside + "/dir/old", old));
  QVERIFY(MakeFile(outside + "/file.log", old));
  QString link;
  if (links == "outside-folder") {
    link = root + "/linked-dir";
    QVERIFY(QFile::link(outside + "/dir", link));
  } else if (links == "outside-file") {
    link = root + "/linked-file.log";
    QVERIFY(QFile::link(outside + "/file.log", link));
  } else {
    link = root + "/own/loop";
    QVERIFY(QFile::link(root, link));
    // Two loops: root/own/loop leads back to the root, and root/own/self to its own folder.
    QVERIFY(QFile::link(root + "/own", root + "/own/self"));
  }

  // With -1 days every file counts as old. The child's deletions act on the shared file system, so
  // the checks below see them.
  const QString ended = PassInChild([&] { PurgeFolder(root, "", -1, [] { return kNow; }); });
  QVERIFY2(ended.isEmpty(), qPrintable(ended));

  // The tree's own old file must be gone, which shows that the pass ran at all.
  QVERIFY(!QFile::exists(root + "/own/old"));
  QVERIFY2(QFile::exists(outside + "/dir/old"), "the pass followed root/linked-dir out of the tree");
  QVERIFY2(QFile::exists(outside + "/file.log"), "the pass deleted through root/linked-file.log");
  // The link itself must stay: it is neither followed nor removed.
  QVERIFY2(QFileInfo(link).isSymLink(), qPrintable("the link " + link + " was deleted"));
}

void PurgewellTest::folderSwappedForALinkIsNotEntered_data() {
  QTest::addColumn<QString>("swapAfterListing");
  QTest::newRow("swapped after its parent's listing") << "root";
  QTest::newRow("swapped after its own listing") << "sub";
}

// root/sub is moved aside and a link to a folder outside the tree takes its name, while
// the pass is between listing a folder and handling its entries.
void PurgewellTest::folderSwappedForALinkIsNotEntered() {
  QFETCH(QString, swapAfterListing);
  TreeAndOutside t;
  const QString& root = t.root;
  const QString& outside = t.outside;
  const QDateTime old = At("2000-01-01 00:00");
  QVERIFY(MakeFile(root + "/sub/old", old));
  QVERIFY(MakeFile(root + "/sub/deeper/old", old));
  QVERIFY(MakeFile(outside + "/old", old));
  QVERIFY(MakeFile(outside + "/deeper/old", old));

  bool swapped = false;
  // The fifth argument is called with each folder the pass has just listed. The swap happens once,
  // at the root's listing or at sub's own, as the row chooses.
  PurgeFolder(root, "", -1, [] { return kNow; }, [&](const QString& folder) {
    if (!swapped && QFileInfo(folder).fileName() == swapAfterListing) {
      // The real folder's files survive at root/moved, and the link to the outside folder takes
      // the name the pass has already listed.
      swapped = QDir().rename(root + "/sub", root + "/moved") && QFile::link(outside, root + "/sub");
    }
  });

  // True only if the callback met the chosen folder and both the rename and the link succeeded, so
  // the checks below test a real swap.
  QVERIFY(swapped);
  QVERIFY(QFile::exists(outside + "/old"));
  QVERIFY(QFile::exists(outside + "/deeper/old"));
  QVERIFY(QFileInfo(root + "/sub").isSymLink());
}

void PurgewellTest::schedule_data() {
  QTest::addColumn<QDateTime>("start");
  QTest::addColumn<int>("checks");
  QTest::addColumn<int>("passes");
  // Whether the old file still exists at each sleep, i.e. after each check.
  QTest::addColumn<QVector<bool>>("existsAfterCheck");

  // Retention 1 and a file three days old, so any pass deletes it; passes run only in the hour of
  // 10. From 09:59:59, the checks at 10:14:59, 10:29:59, 10:44:59 and 10:59:59 are the four
  // passes. From 23:30, the 42 checks run 41 steps of 15 minutes, up to 09:45.
  QTest::newRow("09:59:59: nothing, then the next check purges")
      << QDateTime(kNow.date(), QTime(9, 59, 59)) << 6 << 4 << QVector<bool>{true, false, false, false, false, false};
  QTest::newRow("10:00: purges at once, four passes in the hour")
      << QDateTime(kNow.date(), QTime(10, 0)) << 6 << 4 << QVector<bool>{false, false, false, false, false, false};
  QTest::newRow("11:00: nothing for the rest of the day")
      << QDateTime(kNow.date(), QTime(11, 0)) << 4 << 0 << QVector<bool>{true, true, true, true};
  QTest::newRow("23:30: nothing through midnight up to 09:45")
      << QDateTime(kNow.date(), QTime(23, 30)) << 42 << 0 << QVector<bool>(42, true);
}

void PurgewellTest::schedule() {
  QFETCH(QDateTime, start);
  QFETCH(int, checks);
  QFETCH(int, passes);
  QFETCH(QVector<bool>, existsAfterCheck);

  QTemporaryDir tmp;
  const QString old = tmp.path() + "/old.log";
  QVERIFY(MakeFile(old, start.addDays(-3)));
  QVector<bool> exists;
  FakeSchedule fake;
  fake.now = start;
  fake.checksLeft = checks;
  // Runs inside each sleep, after the check and before the clock moves, so there is one entry per
  // check.
  fake.onSleep = [&] { exists << QFile::exists(old); };

  PurgeSettings settings;
  settings.filePath = tmp.path();
  settings.hasRetention = true;
  settings.retention = 1;
  CapturedOutput out;
  QCOMPARE(RunPurgeLoop(settings, fake.make(out.file())), passes);
  // A pass prints its line even when the file is already gone, so the text counts the passes, not
  // the deletions.
  QCOMPARE(out.text(), QByteArray("Delete Success!\n").repeated(passes));
  // Every sleep is 900000 ms, 15 minutes, whatever the start time or the outcome of the check.
  QCOMPARE(fake.sleeps, QVector<int>(checks, 900000));
  QCOMPARE(exists, existsAfterCheck);
}

void PurgewellTest::missingFolderOrRetentionPurgesNothing_data() {
  QTest::addColumn<bool>("giveFolder");
  QTest::addColumn<bool>("giveRetention");
  QTest::newRow("no folder") << false << true;
  QTest::newRow("no retention") << true << false;
}

void PurgewellTest::missingFolderOrRetentionPurgesNothing() {
  QFETCH(bool, giveFolder);
  QFETCH(bool, giveRetention);
  QTemporaryDir tmp;
  QVERIFY(MakeFile(tmp.path() + "/old", At("2000-01-01 00:00")));
  PurgeSettings settings;
  settings.filePath = giveFolder ? tmp.path() : QString();
  settings.hasRetention = giveRetention;

  const QString cwd = QDir::currentPath();
  // The working folder becomes tmp, so a loop that used an empty folder as "." would delete "old"
  // there.
  QVERIFY(QDir::setCurrent(tmp.path()));
  FakeSchedule fake;
  fake.now = QDateTime(kNow.date(), QTime(10, 0));
  fake.checksLeft = 2;
  CapturedOutput out;
  const int passes = RunPurgeLoop(settings, fake.make(out.file()));
  QVERIFY(QDir::setCurrent(cwd));

  QCOMPARE(passes, 0);
  // Not even the success line is printed when a setting is missing.
  QCOMPARE(out.text(), QByteArray());
  QVERIFY(QFile::exists(tmp.path() + "/old"));
}

void PurgewellTest::realProgram_data() {
  QTest::addColumn<QString>("program");
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QByteArray>("printed");
  QTest::newRow("Purgewell, folder only: usage, then idles")
      << "Purgewell" << QStringList{"--filepath", "@"} << kUsage;
  QTest::newRow("PurgewellGGA: echo lines")
      << "PurgewellGGA" << QStringList{"--filepath", "@", "--filetype", ".gga", "--retention", "30"}
      << QByteArray("FilePath:@\nFileType:.gga\nRetention:30\n");
  // The echo lines follow the order in which the arguments were given.
  QTest::newRow("PurgewellNtripLog: echo lines")
      << "PurgewellNtripLog" << QStringList{"--retention", "7", "--filepath", "@"}
      << QByteArray("Retention:7\nFilePath:@\n");
  QTest::newRow("PurgewellKYVLog: echo lines")
      << "PurgewellKYVLog" << QStringList{"--filepath", "@", "--retention", "0"}
      << QByteArray("FilePath:@\nRetention:0\n");
}

// The real program, started as the client starts it and stopped by its process id.
// Its folder is empty, so a start during the hour of 10 purges nothing.
void PurgewellTest::realProgram() {
  QFETCH(QString, program);
  QFETCH(QStringList, args);
  QFETCH(QByteArray, printed);

  QTemporaryDir tmp;
  // Both the arguments and the expected text have each '@' replaced by the temporary folder. The
  // expected text uses the file-name encoding, as the program prints the path.
  args.replaceInStrings("@", tmp.path());
  printed.replace("@", QFile::encodeName(tmp.path()));

  QProcess process;
  process.setProgram(QStringLiteral(PURGEWELL_BIN_DIR "/") + program);
  process.setArguments(args);
  // Only standard output is read and compared; standard error is kept apart.
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start();
  QVERIFY2(process.waitForStarted(OrvaneTest::kSlowWorkMs), qPrintable(process.errorString()));

  QByteArray output;
  QElapsedTimer waited;
  waited.start();
  // Reads in slices of up to 200 ms until the expected start has arrived, the time bound is spent,
  // or the program stops.
  while (!output.startsWith(printed) && waited.elapsed() < OrvaneTest::kSlowWorkMs &&
         process.state() == QProcess::Running) {
    process.waitForReadyRead(200);
    output += process.readAllStandardOutput();
  }
  QVERIFY2(output.startsWith(printed), output.constData());
  // It never ends by itself.
  QVERIFY(!process.waitForFinished(200));
  QCOMPARE(process.state(), QProcess::Running);

  // CrashExit is QProcess's status for a process ended by a signal, so the program ends by the
  // SIGTERM itself, not by a normal exit.
  QCOMPARE(::kill(static_cast<pid_t>(process.processId()), SIGTERM), 0);
  QVERIFY(process.waitForFinished(OrvaneTest::kSlowWorkMs));
  QCOMPARE(process.exitStatus(), QProcess::CrashExit);
}

// Builds a main with a QCoreApplication and no GUI, which runs every private slot of
// PurgewellTest.
QTEST_GUILESS_MAIN(PurgewellTest)
#include "PurgewellTest.moc"
