#include "Scrivlet.h"
#include "ScrivletClock.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "PlatformClock.h"
#include "RegularFile.h"
#include "SyncPrimitives.h"

namespace {

enum LogLevel { LOG_DEBUG = 0, LOG_INFO = 1, LOG_WARN = 2, LOG_ERR = 3 };

const char* const kLevelNames[] = {"debug", "info", "warn", "err"};

constexpr size_t kPrefixSize = 256;
constexpr size_t kFileNameSize = 300;
constexpr size_t kMessageSize = 1024;
constexpr int kWriteRetries = 3;

LogDateTime LocalClock() {
  const LocalDateTime now = LocalDateTimeNow();
  return LogDateTime{now.year, now.month,  now.day,        now.hour,
                     now.minute, now.second, now.millisecond};
}

// One state per process. The lock covers initialisation, the day change and each
// line, so a thread that logs while another re-initialises never sees a closed stream.
std::mutex g_lock;
char g_prefix[kPrefixSize];
FILE* g_file = nullptr;
LogDateTime g_opened = {0, 0, 0, 0, 0, 0, 0};
ScrivClockFn g_clock = LocalClock;

// The day's file name whose open failed last; its reason has been told.
char g_failedName[kFileNameSize];

// Caller holds g_lock. Says on standard error why the lines go there, once
// for each name that fails: a failed day change tries again at every line.
void TellFailedOpen(const char* name, int error) {
  if (strcmp(name, g_failedName) == 0) {
    return;
  }
  snprintf(g_failedName, sizeof g_failedName, "%s", name);
  fprintf(stderr, "%s; the log's lines go to standard error\n", OpenRegularFileFailure(name, error).c_str());
}

// Caller holds g_lock. Only a regular file: the open of a pipe would wait for
// a reader, and its writes would stop the program once nobody read them; the
// lines then go to standard error, as where the file cannot be opened.
FILE* OpenDayFile(const LogDateTime& when) {
  char name[kFileNameSize];
  snprintf(name, sizeof name, "%s_%04d-%02d-%02d.log", g_prefix, when.year, when.month, when.day);
  int error = 0;
  const int fd = OpenRegularFile(name, O_WRONLY | O_CREAT | O_APPEND, 0666, &error);
  FILE* file = fd < 0 ? nullptr : fdopen(fd, "a");
  if (fd >= 0 && !file) {
    error = errno;
    close(fd);
  }
  if (!file) {
    TellFailedOpen(name, error);
    return nullptr;
  }
  g_failedName[0] = '\0';
  return file;
}

// Caller holds g_lock.
void WriteOpeningLine() {
  fprintf(g_file, "%02d:%02d:%02d.%03d: Init OK\n", g_opened.hour, g_opened.minute,
          g_opened.second, g_opened.millisecond);
  fflush(g_file);
}

// Caller holds g_lock.
int RollOverLogFile(const LogDateTime& now) {
  if (now.year == g_opened.year && now.month == g_opened.month && now.day == g_opened.day) {
    return 0;
  }
  if (g_file) {
    fclose(g_file);
    g_file = nullptr;
  }
  g_file = OpenDayFile(now);
  if (!g_file) {
    return -1;
  }
  g_opened = now;
  WriteOpeningLine();
  return 0;
}

int WriteLogLine(LogLevel level, const char* message) {
  const char* levelName = kLevelNames[level];
  std::lock_guard<std::mutex> guard(g_lock);
  const LogDateTime now = g_clock();
  RollOverLogFile(now);
  if (!g_file) {
    return fprintf(stderr, "%02d:%02d:%02d.%03d:[%s] %s\n", now.hour, now.minute, now.second,
                   now.millisecond, levelName, message);
  }
  for (int attempt = 0; attempt <= kWriteRetries; ++attempt) {
    if (attempt > 0) {
      SleepMs(1);
    }
    if (fprintf(g_file, "%02d:%02d:%02d.%03d:[%s] %s\n", now.hour, now.minute, now.second,
                now.millisecond, levelName, message) >= 0) {
      break;
    }
  }
  return fflush(g_file);
}

void FormatMessage(char (&buffer)[kMessageSize], const char* format, va_list args) {
  buffer[0] = '\0';
  if (format) {
    vsnprintf(buffer, sizeof buffer, format, args);
  }
  buffer[kMessageSize - 1] = '\0';
}

}  // namespace

void ScrivSetClock(ScrivClockFn clock) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_clock = clock ? clock : LocalClock;
}

void ScrivResetState() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_file) {
    fclose(g_file);
    g_file = nullptr;
  }
  memset(g_prefix, 0, sizeof g_prefix);
  g_opened = LogDateTime{0, 0, 0, 0, 0, 0, 0};
  g_failedName[0] = '\0';
}

extern "C" {

int Scriv_Init(const char* prefix) {
  if (!prefix || strnlen(prefix, kPrefixSize) >= kPrefixSize) {
    return -1;
  }
  std::lock_guard<std::mutex> guard(g_lock);
  memset(g_prefix, 0, sizeof g_prefix);
  memcpy(g_prefix, prefix, strlen(prefix));
  g_opened = g_clock();
  if (g_file) {
    fclose(g_file);
    g_file = nullptr;
  }
  g_file = OpenDayFile(g_opened);
  if (!g_file) {
    return -1;
  }
  WriteOpeningLine();
  return 0;
}

#define SCRIV_LEVEL_EXPORT(name, level)      \
  int name(const char* format, ...) {        \
    char message[kMessageSize];              \
    va_list args;                            \
    va_start(args, format);                  \
    FormatMessage(message, format, args);    \
    va_end(args);                            \
    return WriteLogLine(level, message);     \
  }

SCRIV_LEVEL_EXPORT(Scriv_Debug, LOG_DEBUG)
SCRIV_LEVEL_EXPORT(Scriv_Info, LOG_INFO)
SCRIV_LEVEL_EXPORT(Scriv_Warn, LOG_WARN)
SCRIV_LEVEL_EXPORT(Scriv_Error, LOG_ERR)

void Scriv_ErrorAndAbort(const char* format, ...) {
  char message[kMessageSize];
  va_list args;
  va_start(args, format);
  FormatMessage(message, format, args);
  va_end(args);
  WriteLogLine(LOG_ERR, message);
  abort();
}

}  // extern "C"
