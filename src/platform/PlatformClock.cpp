/*
 * Reads the system clocks in milliseconds and breaks times down into calendar fields. MonotonicMs
 * goes through an atomic function pointer that a test may set, and otherwise reads
 * CLOCK_MONOTONIC. MonotonicMsOfWallClockNs maps a wall-clock stamp onto that clock by subtracting
 * the stamp's age. FormatTimeStamp and CivilFromUnixSeconds use only integer arithmetic and the
 * caller's storage.
 */
#include "PlatformClock.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<MonotonicClockFn> g_MonotonicOverride{nullptr};

int64_t ReadClockMs(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    // The nanoseconds are truncated, not rounded: 1 s and 999999999 ns give 1999 ms.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Writes value in decimal, at least width digits, padded with pad.
char* PutNumber(char* out, int value, int width, char pad)
{
    char digits[12];
    int n = 0;
    bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the magnitude of the most negative int, which has no
    // positive int value.
    unsigned v = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        digits[n++] = '-';
    // The width counts the sign as well; a number with more digits than width is never cut, so 7
    // at width 2 with pad '0' gives "07", while 123 gives "123".
    for (int i = n; i < width; ++i)
        *out++ = pad;
    while (n > 0)
        *out++ = digits[--n];
    return out;
}
}  // namespace

int64_t MonotonicMs()
{
    MonotonicClockFn clock = g_MonotonicOverride.load();
    return clock ? clock() : ReadClockMs(CLOCK_MONOTONIC);
}

void SetMonotonicClockForTest(MonotonicClockFn clock) { g_MonotonicOverride.store(clock); }

int64_t WallClockMs() { return ReadClockMs(CLOCK_REALTIME); }

int64_t MonotonicMsOfWallClockNs(int64_t wallClockNs)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const int64_t ageNs = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec - wallClockNs;
    // A stamp 2500000 ns old has an age of 2 ms; a stamp with an age of zero or less maps to now.
    return MonotonicMs() - (ageNs > 0 ? ageNs / 1000000 : 0);
}

LocalDateTime LocalDateTimeFromMs(int64_t msSinceEpoch)
{
    int64_t seconds = msSinceEpoch / 1000;
    int ms = static_cast<int>(msSinceEpoch % 1000);
    // % keeps the sign of the dividend, so -1 ms first gives 0 s and -1 ms, and is corrected to -1
    // s and 999 ms.
    if (ms < 0) {
        ms += 1000;
        --seconds;
    }
    time_t t = static_cast<time_t>(seconds);
    tm local{};
    localtime_r(&t, &local);
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min,         local.tm_sec,     ms};
}

LocalDateTime LocalDateTimeNow() { return LocalDateTimeFromMs(WallClockMs()); }

void FormatTimeStamp(char* out, int year, int month, int day, int hour, int minute, int second)
{
    out = PutNumber(out, year, 1, ' ');
    // Month 3 and day 5 come out as " 3" and " 5", padded with blanks; the time fields below are
    // padded with zeros.
    out = PutNumber(out, month, 2, ' ');
    out = PutNumber(out, day, 2, ' ');
    *out++ = '_';
    out = PutNumber(out, hour, 2, '0');
    out = PutNumber(out, minute, 2, '0');
    out = PutNumber(out, second, 2, '0');
    *out = '\0';
}

void CivilFromUnixSeconds(int64_t seconds, int* year, int* month, int* day, int* hour, int* minute,
                          int* second)
{
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Floors toward earlier times, so -1 s becomes day -1 at 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    *hour = static_cast<int>(rest / 3600);
    *minute = static_cast<int>(rest % 3600 / 60);
    *second = static_cast<int>(rest % 60);
    // Days to proleptic Gregorian date, counting in 400-year eras from 0000-03-01.
    days += 719468;
    // 146097 days make one 400-year era; subtracting 146096 first makes the division floor for
    // negative day counts.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months are counted from March (mp 0), so February and its leap day come last; mp 10 and 11
    // are January and February, which belong to the next year, hence the +1 to the year.
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    *day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *year = static_cast<int>(yearOfEra + era * 400 + (*month <= 2 ? 1 : 0));
}
