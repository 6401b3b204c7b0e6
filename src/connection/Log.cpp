#include "Log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "PlatformClock.h"
#include "PlatformThread.h"
#include "RegularFile.h"
#include "SyncPrimitives.h"

namespace {

// One lock for the file, its date and the prefix: the date check, a roll-over
// and the write happen together, so no thread writes to a stream another one is
// closing and no line lands in the wrong day's file.
std::mutex g_LogMutex;
char g_Prefix[kLogMaxPrefixLength + 1];
LogDateTime g_FileDateTime;
FILE* g_File = nullptr;
std::atomic<LogClockFn> g_Clock{nullptr};

const char* LevelName(int level)
{
    switch (level) {
    case LOG_LEVEL_DEBUG: return "debug";
    case LOG_LEVEL_INFO: return "info";
    case LOG_LEVEL_WARN: return "warn";
    case LOG_LEVEL_ERR: return "err";
    default: return "???";
    }
}

void Now(LogDateTime* now)
{
    LogClockFn clock = g_Clock.load();
    if (clock) {
        clock(now);
        return;
    }
    LocalDateTime local = LocalDateTimeNow();
    *now = LogDateTime{local.year, local.month, local.day, local.hour, local.minute, local.second, local.millisecond};
}

// The day's file name whose open failed last, told once on standard error.
char g_FailedName[300];

// Caller holds g_LogMutex. Why the day's file could not be opened, once for
// each name: a failed roll-over tries again at every line, and the reason is
// the same each time.
void TellFailedOpen(const char* name, int error)
{
    if (strcmp(name, g_FailedName) == 0)
        return;
    snprintf(g_FailedName, sizeof g_FailedName, "%s", name);
    fprintf(stderr, "%s; the log's lines go to standard error\n", OpenRegularFileFailure(name, error).c_str());
}

// Close-on-exec, so the programs the client starts do not inherit the file.
// Only a regular file: every thread writes under the one lock, so a pipe at
// the day's name would stop the whole client once its buffer was full; there
// is then no file, as where it cannot be opened.
FILE* OpenDayFile(const LogDateTime& date)
{
    char name[300];
    snprintf(name, sizeof name, "%s_%04d-%02d-%02d.log", g_Prefix, date.year, date.month, date.day);
    int error = 0;
    const int fd = OpenRegularFile(name, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666, &error);
    FILE* file = fd < 0 ? nullptr : fdopen(fd, "a+");
    if (fd >= 0 && !file) {
        error = errno;
        close(fd);
    }
    if (!file) {
        TellFailedOpen(name, error);
        return nullptr;
    }
    g_FailedName[0] = '\0';
    return file;
}

bool SameDay(const LogDateTime& a, const LogDateTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// Caller holds g_LogMutex.
void RollOverIfNewDay(const LogDateTime& now)
{
    if (SameDay(now, g_FileDateTime))
        return;
    if (g_File) {
        fclose(g_File);
        g_File = nullptr;
    }
    g_File = OpenDayFile(now);
    if (!g_File)
        return;
    g_FileDateTime = now;
    fprintf(g_File, "%02d:%02d:%02d.%03d: Init OK\n", now.hour, now.minute, now.second, now.millisecond);
    fflush(g_File);
}

// Bytes of the well-formed UTF-8 character at in: 0 when the bytes there are
// not one; *partial when they begin one that the text ends in the middle of.
size_t Utf8Length(const unsigned char* in, bool* partial)
{
    *partial = false;
    const unsigned char lead = in[0];
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong form
        else if (lead == 0xED)
            high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned char c = in[i];
        if (c == '\0') {
            *partial = true;
            return 0;
        }
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

// Whether the well-formed 3-byte character at in is one that readers act on
// rather than show: the line and paragraph separators U+2028 and U+2029 (some
// break lines there), the bidirectional embeddings and overrides U+202A to
// U+202E and the isolates U+2066 to U+2069 (they reverse what follows).
bool IsSeparatorOrBidiControl(const unsigned char* in)
{
    if (in[0] != 0xE2)
        return false;
    return (in[1] == 0x80 && in[2] >= 0xA8 && in[2] <= 0xAE) || (in[1] == 0x81 && in[2] >= 0xA6 && in[2] <= 0xA9);
}

// Copies text with what a terminal or reader could act on written visibly (line
// feed "\n", carriage return "\r", the other C0 controls, DEL, the C1 controls
// U+0080 to U+009F, the separators and bidirectional controls above and every
// byte that is not part of well-formed UTF-8 as "\xNN", byte by byte), so a
// text from outside can neither forge lines of the file, nor reach a terminal
// that follows it, nor turn a line around for the one who reads it. What does
// not fit into size - 1 bytes is cut before a whole escape or a whole
// character. When the text itself was cut (by the formatting), a character it
// ends in the middle of is that cut's doing and left out; otherwise its bytes
// are escaped.
void EscapeControls(const char* text, bool textWasCut, char* out, size_t size)
{
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    size_t used = 0;
    while (*in) {
        char escape[5];
        const char* piece = escape;
        size_t length = 2;
        size_t consumed = 1;
        bool partial = false;
        const size_t whole = *in < 0x20 || *in == 0x7F ? 0 : Utf8Length(in, &partial);
        if (partial && textWasCut)
            break;
        if (*in == '\n') {
            memcpy(escape, "\\n", 2);
        } else if (*in == '\r') {
            memcpy(escape, "\\r", 2);
        } else if (whole == 0 || (whole == 2 && *in == 0xC2 && in[1] < 0xA0)
                   || (whole == 3 && IsSeparatorOrBidiControl(in))) {
            // Only the lead byte here: the bytes after it, alone, are escaped in
            // their own turns.
            length = static_cast<size_t>(snprintf(escape, sizeof escape, "\\x%02X", *in));
        } else {
            piece = reinterpret_cast<const char*>(in);
            length = consumed = whole;
        }
        if (used + length > size - 1)
            break;
        memcpy(out + used, piece, length);
        used += length;
        in += consumed;
    }
    out[used] = '\0';
}

}  // namespace

int Log_FormatV(char* buffer, int size, const char* format, va_list arguments)
{
    if (!buffer || size <= 0)
        return -1;
    memset(buffer, 0, static_cast<size_t>(size));
    if (!format)
        return 0;
    int length = vsnprintf(buffer, static_cast<size_t>(size), format, arguments);
    buffer[size - 1] = '\0';
    return length;
}

int Log_Init(const char* prefix)
{
    if (!prefix || strlen(prefix) > static_cast<size_t>(kLogMaxPrefixLength))
        return -1;
    std::lock_guard<std::mutex> guard(g_LogMutex);
    memset(g_Prefix, 0, sizeof g_Prefix);
    memcpy(g_Prefix, prefix, strlen(prefix));
    Now(&g_FileDateTime);
    if (g_File) {
        fclose(g_File);
        g_File = nullptr;
    }
    g_File = OpenDayFile(g_FileDateTime);
    if (!g_File)
        return -1;
    const LogDateTime& t = g_FileDateTime;
    fprintf(g_File, "%02d:%02d:%02d.%03d:Log Init OK\n", t.hour, t.minute, t.second, t.millisecond);
    fflush(g_File);
    return 0;
}

int Log_WriteV(int level, const char* format, va_list arguments)
{
    char formatted[kLogTextBufferSize];
    const int length = Log_FormatV(formatted, sizeof formatted, format, arguments);
    // Escapes only lengthen a text: what the formatting cut could never fit.
    char text[kLogTextBufferSize];
    EscapeControls(formatted, length >= static_cast<int>(sizeof formatted), text, sizeof text);
    const char* levelName = LevelName(level);
    const long threadId = CurrentThreadId();

    std::lock_guard<std::mutex> guard(g_LogMutex);
    // The time is taken under the lock, so lines reach the files in time order
    // and a late writer cannot reopen yesterday's file after a roll-over.
    LogDateTime now;
    Now(&now);
    RollOverIfNewDay(now);
    if (!g_File) {
        int n = fprintf(stderr, "%02d:%02d:%02d.%03d:[%s] %s\n", now.hour, now.minute, now.second, now.millisecond,
                        levelName, text);
        return n < 0 ? -1 : 0;
    }
    for (int attempt = 0; attempt < kLogWriteTries; ++attempt) {
        if (attempt > 0) {
            clearerr(g_File);
            SleepMs(kLogRetryPauseMs);
        }
        if (fprintf(g_File, "thread:%ld %02d:%02d:%02d.%03d:[%s] %s\n", threadId, now.hour, now.minute, now.second,
                    now.millisecond, levelName, text) >= 0) {
            return fflush(g_File) == 0 ? 0 : -1;
        }
    }
    return -1;
}

#define ORVANE_LOG_AT(level)                          \
    va_list arguments;                                \
    va_start(arguments, format);                      \
    int result = Log_WriteV(level, format, arguments); \
    va_end(arguments);                                \
    return result

int Log_Debug(const char* format, ...) { ORVANE_LOG_AT(LOG_LEVEL_DEBUG); }
int Log_Info(const char* format, ...) { ORVANE_LOG_AT(LOG_LEVEL_INFO); }
int Log_Warn(const char* format, ...) { ORVANE_LOG_AT(LOG_LEVEL_WARN); }
int Log_Error(const char* format, ...) { ORVANE_LOG_AT(LOG_LEVEL_ERR); }

void Log_ErrorAndAbort(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Log_WriteV(LOG_LEVEL_ERR, format, arguments);
    va_end(arguments);
    abort();
}

void Log_SetClockForTest(LogClockFn clock) { g_Clock.store(clock); }

void Log_ResetForTest()
{
    std::lock_guard<std::mutex> guard(g_LogMutex);
    if (g_File) {
        fclose(g_File);
        g_File = nullptr;
    }
    memset(g_Prefix, 0, sizeof g_Prefix);
    memset(&g_FileDateTime, 0, sizeof g_FileDateTime);
    g_FailedName[0] = '\0';
}
