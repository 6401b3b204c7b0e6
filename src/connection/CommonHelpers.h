#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Small shared helpers: time texts, one geodetic conversion, a bounded length.
// The platform headers below carry the locks, paths and code pages, so
// including this one gives all of the common utilities.
#include "CriticalSectionLock.h"
#include "PlatformClock.h"
#include "PlatformPath.h"
#include "TextCodec.h"

// Milliseconds since 1970-01-01 00:00 UTC from the system (wall) clock. For
// texts and stored times; measure ages with MonotonicMs.
int64_t GetCurrentTimeMs();
// "%4d-%02d-%02d %02d:%02d:%02d.%03d" of ms shifted by eight hours (China
// standard time) and broken down as UTC.
std::string FormatTimeMs(int64_t ms);
// Local "%02d:%02d:%02d:%02d": hour, minute, second, millisecond.
std::string GetTimeOfDayString();
// Local time as the stamp "%d%2d%2d_%02d%02d%02d" (month and day blank-padded).
std::string GetTimeStampString();
// Thread-safe 64-bit time to UTC broken-down time; 0, or EINVAL for a null
// argument or a time that does not fit.
int GmTime64(struct tm* out, const int64_t* time);

// WGS-84 latitude and longitude in degrees and ellipsoidal height in metres to
// earth-centred, earth-fixed x, y, z in metres.
void BLHToXYZ(double latitude, double longitude, double height, double* x, double* y, double* z);

// Length of text counted up to 260 at most; 0 for null.
int BoundedStrLen(const char* text);
