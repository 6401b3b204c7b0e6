/*
 * Turns the wall clock and 64-bit millisecond times into texts, converts WGS-84 geodetic positions
 * to earth-centred coordinates, and bounds string lengths. FormatTimeMs relies on GmTime64, which
 * breaks a time down as UTC through gmtime_r rather than gmtime's shared buffer.
 */
#include "CommonHelpers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

int64_t GetCurrentTimeMs() { return WallClockMs(); }

int GmTime64(struct tm* out, const int64_t* time)
{
    if (!out || !time)
        return EINVAL;
    time_t t = static_cast<time_t>(*time);
    // The round trip through time_t refuses a time that a narrower time_t would truncate, before
    // gmtime_r sees it.
    if (static_cast<int64_t>(t) != *time || !gmtime_r(&t, out))
        return EINVAL;
    return 0;
}

std::string FormatTimeMs(int64_t ms)
{
    // Shown in China standard time whatever the machine's zone.
    constexpr int64_t kChinaOffsetMs = 28800000;
    const int64_t shifted = ms + kChinaOffsetMs;
    int64_t seconds = shifted / 1000;
    int millis = static_cast<int>(shifted % 1000);
    // Division truncates toward zero, so a negative remainder borrows a second. For example, ms =
    // -28800500 gives shifted -500, seconds 0 and millis -500. These become millis 500 and seconds
    // -1, printed as 1969-12-31 23:59:59.500.
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    tm broken{};
    if (GmTime64(&broken, &seconds) != 0)
        return std::string();
    char text[64];
    snprintf(text, sizeof text, "%4d-%02d-%02d %02d:%02d:%02d.%03d", broken.tm_year + 1900, broken.tm_mon + 1,
             broken.tm_mday, broken.tm_hour, broken.tm_min, broken.tm_sec, millis);
    return text;
}

std::string GetTimeOfDayString()
{
    LocalDateTime now = LocalDateTimeNow();
    char text[32];
    snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", now.hour, now.minute, now.second, now.millisecond);
    return text;
}

std::string GetTimeStampString()
{
    LocalDateTime now = LocalDateTimeNow();
    char stamp[32];
    FormatTimeStamp(stamp, now.year, now.month, now.day, now.hour, now.minute, now.second);
    return stamp;
}

void BLHToXYZ(double latitude, double longitude, double height, double* x, double* y, double* z)
{
    // The constants as the client has always used them (pi to ten decimals).
    const double pi = 3.1415926535;
    const double a = 6378137.0;
    const double e2 = 0.00669437999014132;
    const double oneMinusE2 = 0.9933056200098587;
    const double phi = latitude * pi / 180.0;
    const double lambda = longitude * pi / 180.0;
    const double sinPhi = std::sin(phi);
    // n is the prime vertical radius of curvature at latitude phi. An output pointer that is null
    // is skipped.
    const double n = a / std::sqrt(1.0 - e2 * sinPhi * sinPhi);
    if (x)
        *x = (n + height) * std::cos(phi) * std::cos(lambda);
    if (y)
        *y = (n + height) * std::cos(phi) * std::sin(lambda);
    if (z)
        *z = (n * oneMinusE2 + height) * sinPhi;
}

int BoundedStrLen(const char* text)
{
    // strnlen reads at most 260 bytes, so a text with no terminator within them gives 260.
    return text ? static_cast<int>(strnlen(text, 260)) : 0;
}
