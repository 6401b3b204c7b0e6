#include "Geodesy.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kWholeEpsilon = 0.0000001;

} // namespace

bool SplitDegreeToDms(double degrees, int& d, int& m, double& s)
{
    d = 0;
    m = 0;
    s = 0.0;
    // The truncation to int is undefined for values it cannot hold.
    if (!std::isfinite(degrees) || std::fabs(degrees) + kWholeEpsilon >= 2147483648.0)
        return false;
    const bool negative = degrees < 0;
    double x = negative ? -degrees : degrees;
    const int wholeDegrees = static_cast<int>(x + kWholeEpsilon);
    x = (x - wholeDegrees) * 60;
    if (x < 0)
        x = 0;
    const int wholeMinutes = static_cast<int>(x + kWholeEpsilon);
    double seconds = (x - wholeMinutes) * 60;
    if (std::fabs(seconds) < kWholeEpsilon)
        seconds = 0;
    if (negative) {
        d = -wholeDegrees;
        m = -wholeMinutes;
        s = -seconds;
    } else {
        d = wholeDegrees;
        m = wholeMinutes;
        s = std::fabs(seconds);
    }
    return true;
}

void FormatDegreeToDms(double degrees, char* buffer, int length)
{
    if (buffer == nullptr || length <= 0)
        return;
    std::memset(buffer, 0, static_cast<size_t>(length));
    int d = 0;
    int m = 0;
    double s = 0.0;
    if (!SplitDegreeToDms(degrees, d, m, s))
        return;
    if (d >= 0 && m >= 0 && s >= 0)
        std::snprintf(buffer, static_cast<size_t>(length), "%d\xC2\xB0%02d'%.6f\"", d, m, s);
    else
        std::snprintf(buffer, static_cast<size_t>(length), "-%d\xC2\xB0%02d'%.6f\"", std::abs(d), std::abs(m),
                      std::fabs(s));
}
