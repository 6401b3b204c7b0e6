#pragma once

#include <cstdarg>

// The client's daily log file "<prefix>_YYYY-MM-DD.log" in the working folder.
// Any thread may write; one lock covers the date check, the roll-over and the
// write, so a line is never torn or lost across midnight.
// Outside text (server messages, names, file contents) goes in only as an
// argument of "%s", never as the format.

#if defined(__GNUC__)
#define ORVANE_LOG_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define ORVANE_LOG_PRINTF(fmt, args)
#endif

enum LogLevel {
    LOG_LEVEL_DEBUG = 0,
    LOG_LEVEL_INFO = 1,
    LOG_LEVEL_WARN = 2,
    LOG_LEVEL_ERR = 3,
};

struct LogDateTime {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int millisecond;
};

// Bytes of the formatting buffer; a longer text is cut to one byte less.
constexpr int kLogTextBufferSize = 1024;
// Longest prefix accepted by Log_Init.
constexpr int kLogMaxPrefixLength = 255;
// A failed write is tried this many times in all, kLogRetryPauseMs apart.
constexpr int kLogWriteTries = 4;
constexpr int kLogRetryPauseMs = 1;

// 0, or -1 when the prefix has 256 characters or more (nothing changes) or the
// file cannot be opened.
int Log_Init(const char* prefix);
int Log_Debug(const char* format, ...) ORVANE_LOG_PRINTF(1, 2);
int Log_Info(const char* format, ...) ORVANE_LOG_PRINTF(1, 2);
int Log_Warn(const char* format, ...) ORVANE_LOG_PRINTF(1, 2);
int Log_Error(const char* format, ...) ORVANE_LOG_PRINTF(1, 2);
// Logs at level err, then aborts the process.
[[noreturn]] void Log_ErrorAndAbort(const char* format, ...) ORVANE_LOG_PRINTF(1, 2);
// 0 when the line was written, -1 when it was lost.
int Log_WriteV(int level, const char* format, va_list arguments) ORVANE_LOG_PRINTF(2, 0);
// Formats into buffer, always zero-terminated at size - 1; returns the full
// length of the text even when it was cut, 0 for a null format, -1 for no buffer.
int Log_FormatV(char* buffer, int size, const char* format, va_list arguments) ORVANE_LOG_PRINTF(3, 0);

// Test hooks. The clock gives the local date-time of every line; null restores
// the system's local time.
using LogClockFn = void (*)(LogDateTime* now);
void Log_SetClockForTest(LogClockFn clock);
// Closes the file and forgets prefix and date, as before Log_Init.
void Log_ResetForTest();
