/*
 * Tests the logger: Log_Init opens a file named prefix_YYYY-MM-DD.log and appends to it. Each
 * written line carries the thread id and the time taken from an injected clock, and text from
 * outside is escaped and cut to 1023 characters. A change of date opens the next day's file, and
 * without an open file the lines go to standard error. Each test runs on a fresh temporary folder
 * with the clock set to 2026-01-05 09:30:00.007. SetUp resets the logger before it installs
 * FakeClock, and TearDown resets it again, removes the clock and deletes the folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Log.h"
#include "PlatformClock.h"
#include "PlatformThread.h"
#include "support/BoundedChild.h"

namespace {

// The injected local time, in ms since 1970 read as local time.
std::atomic<int64_t> g_FakeLocalMs{0};

// Builds the logger's date and time from g_FakeLocalMs, which the tests set. For example, kJan5 +
// kDayMs - 1 gives 86,399 seconds into the day, which is 23:59:59, and ms % 1000 gives millisecond
// 999.
void FakeClock(LogDateTime* now)
{
    const int64_t ms = g_FakeLocalMs.load();
    CivilFromUnixSeconds(ms / 1000, &now->year, &now->month, &now->day, &now->hour, &now->minute, &now->second);
    now->millisecond = static_cast<int>(ms % 1000);
}

// 2026-01-05 00:00:00 as a local time.
constexpr int64_t kJan5 = 1767571200000LL;
constexpr int64_t kDayMs = 86400000LL;

// Gives an empty string when the file does not exist, so Lines of it is empty.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// getline drops each '\n', so a text that ends in a newline adds no empty last element.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Reaches Log_WriteV directly so a test can pass a level that no Log_ wrapper uses, such as 7 or
// -1.
int WriteAt(int level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int result = Log_WriteV(level, format, arguments);
    va_end(arguments);
    return result;
}

// Wraps Log_FormatV with a size the test chooses, to check its return value and its cut.
int FormatInto(char* buffer, int size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int result = Log_FormatV(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}

class LogFileTest : public ::testing::Test {
protected:
    // The reset comes first so nothing from an earlier test, such as an open file or the
    // failed-open state, carries over.
    void SetUp() override
    {
        Log_ResetForTest();
        // 9 * 3600 + 30 * 60 = 34,200 s, that is 34,200,000 ms, plus 7 gives 09:30:00.007 on the
        // fifth.
        g_FakeLocalMs = kJan5 + (9 * 3600 + 30 * 60) * 1000LL + 7;  // 09:30:00.007
        Log_SetClockForTest(FakeClock);
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path.
        char pattern[] = "/tmp/orvane_log_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
        m_Prefix = m_Dir + "/KYVShell";
        // The tests write from this thread, so their file lines start with "thread:" and this id.
        m_Tid = std::to_string(CurrentThreadId());
    }
    void TearDown() override
    {
        Log_ResetForTest();
        // The clock is removed only after the reset, so the logger keeps FakeClock while it
        // resets.
        Log_SetClockForTest(nullptr);
        std::error_code error;
        // The error_code overload reports a failure here instead of throwing it out of TearDown.
        std::filesystem::remove_all(m_Dir, error);
        EXPECT_FALSE(error) << error.message();
    }
    std::string DayFile(const std::string& prefix, const char* date) const { return prefix + "_" + date + ".log"; }
    std::string m_Dir, m_Prefix, m_Tid;
};

TEST_F(LogFileTest, InitNamesTheDayFileAndEveryLevelHasItsLine)
{
    ASSERT_EQ(Log_Init(m_Prefix.c_str()), 0);
    EXPECT_EQ(Log_Debug("d %d", 1), 0);
    EXPECT_EQ(Log_Info("i %s", "two"), 0);
    EXPECT_EQ(Log_Warn("w %.1f", 3.0), 0);
    EXPECT_EQ(Log_Error("e %c", '4'), 0);
    EXPECT_EQ(WriteAt(7, "unknown level"), 0);
    EXPECT_EQ(WriteAt(-1, "negative level"), 0);

    const std::string prefix = "thread:" + m_Tid + " 09:30:00.007:";
    // The line Init writes carries only the time, with no thread prefix and no level tag.
    const std::vector<std::string> expected = {"09:30:00.007:Log Init OK",  prefix + "[debug] d 1",
                                               prefix + "[info] i two",     prefix + "[warn] w 3.0",
                                               prefix + "[err] e 4",        prefix + "[???] unknown level",
                                               prefix + "[???] negative level"};
    EXPECT_EQ(Lines(ReadFile(DayFile(m_Prefix, "2026-01-05"))), expected);
}

TEST_F(LogFileTest, InitAppendsToAnExistingFile)
{
    {
        std::ofstream old(DayFile(m_Prefix, "2026-01-05"));
        old << "earlier line\n";
    }
    ASSERT_EQ(Log_Init(m_Prefix.c_str()), 0);
    const std::vector<std::string> lines = Lines(ReadFile(DayFile(m_Prefix, "2026-01-05")));
    // Two lines, the old one first, show that Init appended to the file and did not truncate it.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "earlier line");
}

TEST_F(LogFileTest, PrefixOf255IsAcceptedAnd256RefusedWithoutChange)
{
    ASSERT_EQ(Log_Init(m_Prefix.c_str()), 0);
    // The name has as many 'p's as make the whole path 255 long. For a 22-character folder that is
    // 255 - 22 - 1 = 232, plus 23 for the folder and its '/'.
    const std::string at255 = m_Dir + "/" + std::string(255 - m_Dir.size() - 1, 'p');
    const std::string at256 = at255 + "p";
    ASSERT_EQ(at255.size(), 255u);
    // A refused Init leaves the first file open: the next line still lands in it.
    EXPECT_EQ(Log_Init(at256.c_str()), -1);
    Log_Info("still in the first file");
    EXPECT_NE(ReadFile(DayFile(m_Prefix, "2026-01-05")).find("still in the first file"), std::string::npos);

    EXPECT_EQ(Log_Init(at255.c_str()), 0);
    Log_Info("in the long-named file");
    EXPECT_NE(ReadFile(DayFile(at255, "2026-01-05")).find("in the long-named file"), std::string::npos);
    // A null prefix is refused too.
    EXPECT_EQ(Log_Init(nullptr), -1);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
// The format warnings are switched off because a null format is passed on purpose.
TEST_F(LogFileTest, NullFormatWritesAnEmptyText)
{
    ASSERT_EQ(Log_Init(m_Prefix.c_str()), 0);
    const char* none = nullptr;
    EXPECT_EQ(Log_Info(none), 0);
    const std::vector<std::string> lines = Lines(ReadFile(DayFile(m_Prefix, "2026-01-05")));
    ASSERT_EQ(lines.size(), 2u);
    // A null format gives the line's prefix and tag followed by nothing.
    EXPECT_EQ(lines[1], "thread:" + m_Tid + " 09:30:00.007:[info] ");
}
#pragma GCC diagnostic pop

TEST_F(LogFileTest, LongTextIsCutTo1023Characters)
{
    std::string text;
    // The 2000 characters repeat a to z, so a wrong cut point would show as a different last
    // letter.
    for (int i = 0; i < 2000; ++i)
        text += static_cast<char>('a' + i % 26);
    ASSERT_EQ(Log_Init(m_Prefix.c_str()), 0);
    Log_Info("%s", text.c_str());
    const std::vector<std::string> lines = Lines(ReadFile(DayFile(m_Prefix, "2026-01-05")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "thread:" + m_Tid + " 09:30:00.007:[info] " + text.substr(0, 1023));

    char buffer[kLogTextBufferSize];
    // Like vsnprintf, the return value is the length the text would need in full, not what was
    // stored.
    EXPECT_EQ(FormatInto(buffer, sizeof buffer, "%s", text.c_str()), 2000) << "the full length is reported";
    EXPECT_EQ(std::string(buffer), text.substr(0, 1023));
    // Size 4 holds three characters and the terminator, and the return is still 6. A null buffer
    // gives -1.
    EXPECT_EQ(FormatInto(buffer, 4, "%s", "abcdef"), 6);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(FormatInto(nullptr, 4, "x"), -1);
}

TEST_F(LogFileTest, OutsideTextIsWrittenLiterally)
{
    ASSERT_EQ(Log_Init(m_Prefix.c_str()), 0);
    // The server's text goes in as an argument of %s, so its % sequences are written as they stand
    // and never read as format.
    const char* fromServer = "station %n%s%d%x %% 基准站";
    Log_Info("%s:name=%s", "DisplayWidget::AddLog", fromServer);
    const std::vector<std::string> lines = Lines(ReadFile(DayFile(m_Prefix, "2026-01-05")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "thread:" + m_Tid + " 09:30:00.007:[info] DisplayWidget::AddLog:name=" + fromServer);
}

// A text from outside stays one line of the file: control characters are
// written visibly, escaped before the cut, and the cut never splits an escape
// or a character.
TEST_F(LogFileTest, ControlCharactersAreEscapedAndTheCutKeepsWholePieces)
{
    // With 1023 characters to fill, 1021 'a's leave room for exactly two more, and 1022 leave room
    // for one.
    const std::string a1021(1021, 'a'), a1022(1022, 'a');
    const struct {
        const char* name;
        std::string text;
        std::string written;
    } cases[] = {
        {"CR, LF, ESC, DEL and a tab", "A\r\nB\x1b[31mC\x7f\tD\\E", "A\\r\\nB\\x1B[31mC\\x7F\\x09D\\E"},
        {"UTF-8 kept as it is", "\xe5\x9f\xba\xe5\x87\x86\xe7\xab\x99 01", "\xe5\x9f\xba\xe5\x87\x86\xe7\xab\x99 01"},
        {"the 8-bit CSI, a C1 control", "A\xc2\x9b" "31mB\xc2\x85", "A\\xC2\\x9B31mB\\xC2\\x85"},
        {"a lone CSI byte", "A\x9b" "31mB", "A\\x9B31mB"},
        {"a name that ends inside a character", "A\xe5\x9f online", "A\\xE5\\x9F online"},
        {"a text that ends inside a character", "M1\xe5\x9f", "M1\\xE5\\x9F"},
        {"overlong, surrogate and beyond U+10FFFF", "\xc0\xaf\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80\xfe",
         "\\xC0\\xAF\\xE0\\x80\\xAF\\xED\\xA0\\x80\\xF4\\x90\\x80\\x80\\xFE"},
        {"just past the C1 range, and the last characters", "\xc2\xa0\xc2\xa9\xed\x9f\xbf\xf4\x8f\xbf\xbf",
         "\xc2\xa0\xc2\xa9\xed\x9f\xbf\xf4\x8f\xbf\xbf"},
        {"4-byte overlong forms", "\xf0\x80\x80\xaf\xf0\x8f\xbf\xbf", "\\xF0\\x80\\x80\\xAF\\xF0\\x8F\\xBF\\xBF"},
        {"the first 4-byte character", "\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},
        {"the line and paragraph separators", "A\xe2\x80\xa8" "B\xe2\x80\xa9" "C",
         "A\\xE2\\x80\\xA8B\\xE2\\x80\\xA9C"},
        {"the bidirectional embeddings and overrides",
         "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae" "ab",
         "\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD\\xE2\\x80\\xAEab"},
        {"the bidirectional isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9" "ab",
         "\\xE2\\x81\\xA6\\xE2\\x81\\xA7\\xE2\\x81\\xA8\\xE2\\x81\\xA9ab"},
        {"the characters beside them", "\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
         "\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
        {"an escaped byte that does not fit", a1021 + "\x9b", a1021},
        {"an escape that just fits", a1021 + "\n" + "tail", a1021 + "\\n"},
        {"an escape that does not fit", a1021 + "\x1b" + "tail", a1021},
        {"a character that does not fit", a1021 + "\xe5\x9f\xba", a1021},
        {"a character the formatting cut", a1022 + "\xe5\x9f\xba", a1022},
        {"escapes past the cut end on a whole one", std::string(600, '\n'), [] {
             std::string out;
             // Each of the 600 newlines becomes the two characters "\n". 511 of them make 1022
             // characters, and a 512th would need 1024, so the cut ends on the last whole escape.
             for (int i = 0; i < 511; ++i)
                 out += "\\n";
             return out;
         }()},
    };
    ASSERT_EQ(Log_Init(m_Prefix.c_str()), 0);
    for (const auto& c : cases)
        Log_Info("%s", c.text.c_str());
    const std::vector<std::string> lines = Lines(ReadFile(DayFile(m_Prefix, "2026-01-05")));
    // One line for Init plus one per case: no case may break its text onto a second line.
    ASSERT_EQ(lines.size(), 1u + sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(lines[i + 1], "thread:" + m_Tid + " 09:30:00.007:[info] " + cases[i].written) << cases[i].name;
}

// Without a file the line goes to a terminal: the same escapes.
TEST_F(LogFileTest, TheStandardErrorFormIsEscapedAlike)
{
    const std::string prefix = m_Dir + "/absent/KYVShell";
    // The folder does not exist, so Init fails and every line below goes to standard error.
    ASSERT_EQ(Log_Init(prefix.c_str()), -1);
    testing::internal::CaptureStderr();
    Log_Warn("%s", "A\xc2\x9b" "2J\x9b\xe5\x9f");
    Log_Warn("%s", "B\xe2\x80\xa8" "C\xe2\x80\xae" "D\xe2\x81\xa9");
    // The standard error form drops the "thread:" prefix but escapes the text the same way.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "09:30:00.007:[warn] A\\xC2\\x9B2J\\x9B\\xE5\\x9F\n"
              "09:30:00.007:[warn] B\\xE2\\x80\\xA8C\\xE2\\x80\\xAED\\xE2\\x81\\xA9\n");
}

TEST_F(LogFileTest, MidnightStartsTheNextDaysFile)
{
    g_FakeLocalMs = kJan5 + kDayMs - 1;  // 23:59:59.999
    ASSERT_EQ(Log_Init(m_Prefix.c_str()), 0);
    Log_Info("last of the day");
    // Two milliseconds later, on the next date, the first line written triggers the roll-over.
    g_FakeLocalMs = kJan5 + kDayMs + 1;  // 00:00:00.001 next day
    Log_Info("first of the next day");

    EXPECT_EQ(Lines(ReadFile(DayFile(m_Prefix, "2026-01-05"))),
              (std::vector<std::string>{"23:59:59.999:Log Init OK",
                                        "thread:" + m_Tid + " 23:59:59.999:[info] last of the day"}));
    EXPECT_EQ(Lines(ReadFile(DayFile(m_Prefix, "2026-01-06"))),
              (std::vector<std::string>{"00:00:00.001: Init OK",
                                        "thread:" + m_Tid + " 00:00:00.001:[info] first of the next day"}));
}

TEST_F(LogFileTest, WithoutAFileLinesGoToStandardErrorUntilOneOpens)
{
    const std::string folder = m_Dir + "/logs";
    const std::string prefix = folder + "/KYVShell";
    EXPECT_EQ(Log_Init(prefix.c_str()), -1) << "the folder does not exist";

    testing::internal::CaptureStderr();
    Log_Warn("no file yet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "09:30:00.007:[warn] no file yet\n");

    // The folder now exists, but no open is tried again on the same date: the line still goes to
    // standard error and no file appears.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    testing::internal::CaptureStderr();
    Log_Info("same day, not tried again");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "09:30:00.007:[info] same day, not tried again\n");
    EXPECT_FALSE(Exists(DayFile(prefix, "2026-01-05")));

    // Only the change of date at 00:00:05.000 on the sixth makes the logger try again, and this
    // time it succeeds.
    g_FakeLocalMs = kJan5 + kDayMs + 5000;
    Log_Info("next day");
    EXPECT_EQ(Lines(ReadFile(DayFile(prefix, "2026-01-06"))),
              (std::vector<std::string>{"00:00:05.000: Init OK", "thread:" + m_Tid + " 00:00:05.000:[info] next day"}));
}

TEST_F(LogFileTest, FailedRollOverRetriesOnEveryLine)
{
    const std::string folder = m_Dir + "/logs";
    const std::string prefix = folder + "/KYVShell";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(Log_Init(prefix.c_str()), 0);
    // The open file and its folder are removed so that the next day's file cannot be created.
    ASSERT_EQ(unlink(DayFile(prefix, "2026-01-05").c_str()), 0);
    ASSERT_EQ(rmdir(folder.c_str()), 0);

    g_FakeLocalMs = kJan5 + kDayMs + 1;
    testing::internal::CaptureStderr();
    Log_Info("folder gone");
    Log_Info("still gone");
    // The reason is printed once, before the first line, and is not repeated for the second
    // failing line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              DayFile(prefix, "2026-01-06") + ": No such file or directory; the log's lines go to standard error\n"
                  "00:00:00.001:[info] folder gone\n00:00:00.001:[info] still gone\n")
        << "the reason once, before the first line";

    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // Unlike a failed Init, a failed roll-over is retried on each line, so the line after mkdir
    // opens the file.
    g_FakeLocalMs = kJan5 + kDayMs + 2;
    Log_Info("folder back");
    EXPECT_EQ(Lines(ReadFile(DayFile(prefix, "2026-01-06"))),
              (std::vector<std::string>{"00:00:00.002: Init OK", "thread:" + m_Tid + " 00:00:00.002:[info] folder back"}));
}

TEST_F(LogFileTest, BeforeInitTheFirstLineOpensAFileWithAnEmptyPrefix)
{
    char saved[PATH_MAX];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // Without Init the prefix is empty, so the file "_2026-01-05.log" is created in the working
    // folder. Moving into the test's folder puts it there.
    ASSERT_EQ(chdir(m_Dir.c_str()), 0);
    Log_Info("early");
    // The logger is reset before the old working folder is restored.
    Log_ResetForTest();
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(Lines(ReadFile(m_Dir + "/_2026-01-05.log")),
              (std::vector<std::string>{"09:30:00.007: Init OK", "thread:" + m_Tid + " 09:30:00.007:[info] early"}));
}

// Writers on several threads while the clock crosses midnight: every line lands
// whole, once, in the file of its own date.
std::atomic<int> g_ClockCalls{0};
constexpr int kWriters = 8;
constexpr int kLinesPerWriter = 400;

void MidnightClock(LogDateTime* now)
{
    // The first half of the lines are written before midnight.
    const int call = g_ClockCalls.fetch_add(1);
    // The first 1600 calls, half of 8 × 400, get times in the last second before midnight. Call 5
    // gives 23:59:59.005 and call 1600 gives 00:00:00.600.
    g_FakeLocalMs = call < kWriters * kLinesPerWriter / 2 ? kJan5 + kDayMs - 1000 + call % 1000 : kJan5 + kDayMs + call % 1000;
    FakeClock(now);
}

TEST_F(LogFileTest, ConcurrentWritersAcrossMidnightLoseAndTearNothing)
{
    // Init is called two seconds before midnight with FakeClock, before the counting clock is
    // installed.
    g_FakeLocalMs = kJan5 + kDayMs - 2000;
    ASSERT_EQ(Log_Init(m_Prefix.c_str()), 0);
    g_ClockCalls = 0;
    Log_SetClockForTest(MidnightClock);
    {
        // The checks below rely on every writer having finished by the end of this block.
        PlatformThread writers[kWriters];
        for (int w = 0; w < kWriters; ++w) {
            ASSERT_TRUE(writers[w].Start([w] {
                for (int i = 0; i < kLinesPerWriter; ++i)
                    Log_Info("writer %d line %d %s", w, i, "payload-payload-payload-payload");
            }));
        }
    }
    Log_SetClockForTest(FakeClock);

    // The captured hour tells which day the line's time belongs to, so it can be matched against
    // the file it sits in.
    const std::regex line(R"(thread:\d+ (\d\d):\d\d:\d\d\.\d{3}:\[info\] writer (\d+) line (\d+) payload-payload-payload-payload)");
    std::map<std::pair<int, int>, int> seen;
    std::map<int, int> lastBeforeMidnight, firstAfterMidnight;
    const char* dates[] = {"2026-01-05", "2026-01-06"};
    for (int day = 0; day < 2; ++day) {
        const std::vector<std::string> lines = Lines(ReadFile(DayFile(m_Prefix, dates[day])));
        ASSERT_FALSE(lines.empty());
        // The first line of the next day's file comes from the roll-over, so it has the " Init OK"
        // form and a time just after midnight.
        EXPECT_TRUE(std::regex_match(lines[0], std::regex(day == 0 ? R"(\d\d:\d\d:\d\d\.\d{3}:Log Init OK)"
                                                                 : R"(00:00:\d\d\.\d{3}: Init OK)")))
            << lines[0];
        for (size_t k = 1; k < lines.size(); ++k) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(lines[k], m, line)) << "torn or foreign line: " << lines[k];
            EXPECT_EQ(m[1].str(), day == 0 ? "23" : "00") << "line in the wrong day's file";
            const int writer = std::stoi(m[2].str());
            const int index = std::stoi(m[3].str());
            ++seen[{writer, index}];
            if (day == 0)
                lastBeforeMidnight[writer] = std::max(lastBeforeMidnight[writer], index);
            else if (!firstAfterMidnight.count(writer))
                firstAfterMidnight[writer] = index;
        }
    }
    // 8 × 400 = 3200 distinct writer and line pairs, each seen exactly once.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kWriters * kLinesPerWriter)) << "every line written";
    for (const auto& entry : seen)
        EXPECT_EQ(entry.second, 1) << "writer " << entry.first.first << " line " << entry.first.second;
    // For every writer with lines on both days, its last line before midnight must come before its
    // first line after it.
    for (const auto& entry : firstAfterMidnight) {
        if (lastBeforeMidnight.count(entry.first)) {
            EXPECT_LT(lastBeforeMidnight[entry.first], entry.second) << "a writer's lines keep their order";
        }
    }
}

// A pipe at the day's file, with more written after it than a pipe holds
// unread (64 KB): the open does not wait, no write blocks, and the lines go
// to standard error as where the file cannot be opened. In a child ended
// after 30 s, with its standard error in a file.
TEST_F(LogFileTest, APipeAtTheDaysFileStopsNoWrite)
{
    const struct {
        const char* name;
        const char* pipeDate;  // the day whose file is a pipe
        int64_t writtenAt;     // the lines' time, after Init on 2026-01-05
        int initResult;
    } rows[] = {
        {"a pipe at the file Init opens", "2026-01-05", kJan5 + 1000, -1},
        {"a pipe at the next day's file", "2026-01-06", kJan5 + kDayMs + 1000, 0},
    };
    // About 100 KB in all, more than a pipe with no reader holds, so a write into the pipe would
    // block.
    constexpr int kLines = 100;  // of about 1000 bytes each
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string pipePath = DayFile(m_Prefix, row.pipeDate);
        ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0) << strerror(errno);
        const std::string errors = m_Dir + "/stderr";
        const std::string heard = OrvaneTest::InABoundedChild([&] {
            // The child's standard error goes into a file, so the parent can read the reason and
            // the lines after the child ends.
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || dup2(fd, STDERR_FILENO) < 0)
                return std::string("no standard error file");
            const int init = Log_Init(m_Prefix.c_str());
            g_FakeLocalMs = row.writtenAt;
            int written = 0;
            const std::string text(1000, 'x');
            for (int i = 0; i < kLines; ++i)
                written += Log_Info("%d %s", i, text.c_str()) == 0 ? 1 : 0;
            return "init " + std::to_string(init) + " written " + std::to_string(written);
        });
        EXPECT_EQ(heard, "init " + std::to_string(row.initResult) + " written " + std::to_string(kLines));
        // Why the lines go there, once, before them.
        const std::vector<std::string> told = Lines(ReadFile(errors));
        // The reason comes first, then one line for each of the 100 written.
        ASSERT_EQ(told.size(), static_cast<size_t>(kLines + 1));
        EXPECT_EQ(told[0], pipePath + " is not a regular file; the log's lines go to standard error");
        for (size_t k = 1; k < told.size(); ++k)
            EXPECT_NE(told[k].find(":[info] " + std::to_string(k - 1) + " x"), std::string::npos) << told[k];
        struct stat info {};
        EXPECT_TRUE(lstat(pipePath.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) << "the pipe is left";
        // The folder is emptied and made again so the next row starts without the pipe or any
        // other file.
        std::filesystem::remove_all(m_Dir);
        ASSERT_TRUE(std::filesystem::create_directory(m_Dir));
    }
}

TEST_F(LogFileTest, ErrorAndAbortWritesTheLineThenEndsTheProcess)
{
    ASSERT_EQ(Log_Init(m_Prefix.c_str()), 0);
    // EXPECT_DEATH runs the call in a child process. The parent then finds the line in the file,
    // so it was written to the file before the process ended.
    EXPECT_DEATH(Log_ErrorAndAbort("%s:ev is null", "RRFW::RRFWClientMgr::Loop"), "");
    const std::string text = ReadFile(DayFile(m_Prefix, "2026-01-05"));
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(thread:\d+ 09:30:00\.007:\[err\] RRFW::RRFWClientMgr::Loop:ev is null\n)")))
        << text;
}

}  // namespace
