#pragma once

#include <cstdint>

// Milliseconds on the monotonic clock: every age, timeout and watchdog measures
// with this, so a wall-clock step (NTP, GNSS time sync) cannot fake or hide one.
int64_t MonotonicMs();
// Lets a test drive MonotonicMs; null restores the system clock.
using MonotonicClockFn = int64_t (*)();
void SetMonotonicClockForTest(MonotonicClockFn clock);

// Wall clock: milliseconds since 1970-01-01 00:00 UTC. For texts only.
int64_t WallClockMs();

// A kernel stamp on the wall clock (nanoseconds since 1970, as the socket's
// receive time stamps come) as a MonotonicMs time: its age now on the wall
// clock, taken from MonotonicMs now. A stamp ahead of the wall clock is now.
// Only a wall-clock step between the stamp and this call can put it off.
int64_t MonotonicMsOfWallClockNs(int64_t wallClockNs);

// Local (wall) time broken down, to the millisecond.
struct LocalDateTime {
    int year;
    int month;   // 1..12
    int day;     // 1..31
    int hour;
    int minute;
    int second;
    int millisecond;
};
LocalDateTime LocalDateTimeNow();
// Breaks down ms since 1970 in the local time zone.
LocalDateTime LocalDateTimeFromMs(int64_t msSinceEpoch);

// The stamp "%d%2d%2d_%02d%02d%02d" (month and day padded with blanks) written
// into out (at least 32 bytes). Async-signal-safe: the crash handler uses it.
void FormatTimeStamp(char* out, int year, int month, int day, int hour, int minute, int second);
// Breaks seconds since 1970 down as UTC without the C library, for the crash
// handler. Valid while the year fits in an int.
void CivilFromUnixSeconds(int64_t seconds, int* year, int* month, int* day, int* hour, int* minute,
                          int* second);
