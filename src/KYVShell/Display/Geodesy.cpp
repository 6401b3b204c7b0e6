#include "Geodesy.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kWholeEpsilon = 0.0000001;

// The ellipsoid: WGS 84's semi-major axis, a flattening close to WGS 84's.
const double kSemiMajorAxis = 6378137.0;
const double kFlattening = 0.0033528106647429845;

constexpr double kZero = 1e-20;
constexpr double kInfiniteTangent = 1e99;
constexpr double kPi = 3.141592653589793;
constexpr double kLatitudeTolerance = 1e-11;  // radians
constexpr double kHeightTolerance = 1e-5;     // metres
constexpr double kDegreesPerRadian = 57.29577951308232;
// Real points converge in under ten rounds. Some finite points a few tens of kilometres from
// the centre never meet the tolerances (their iterates cycle); they stop here.
constexpr int kMaxRounds = 100;

} // namespace

GeodeticPosition XYZToBLH(const EcefPosition& xyz)
{
    const double a = kSemiMajorAxis;
    const double f = kFlattening;
    const double e2 = 2 * f - f * f;
    const double x = xyz.x;
    const double y = xyz.y;
    const double z = xyz.z;
    const double p = std::sqrt(x * x + y * y);

    const bool onAxis = std::fabs(x) < kZero && std::fabs(y) < kZero;
    const double l = onAxis ? 0.0 : std::atan2(y, x);
    if (std::fabs(p) < kZero && z != 0) {
        // On the polar axis the iteration below would divide by cos(90 degrees).
        return GeodeticPosition(z > 0 ? kPi / 2 : -kPi / 2, 0.0, std::fabs(z) - a * (1 - f));
    }

    const double t = std::fabs(p) < kZero ? kInfiniteTangent : z / p;
    double h = std::sqrt(x * x + y * y + z * z) - a;
    double b = std::atan(t / (1 - e2 * a / (a + h)));
    for (int round = 0; round < kMaxRounds; ++round) {
        const double sinB = std::sin(b);
        const double n = a / std::sqrt(1 - e2 * sinB * sinB);
        const double b0 = b;
        const double h0 = h;
        h = p / std::cos(b) - n;
        b = std::atan(t / (1 - e2 * n / (n + h)));
        // A NaN difference counts as within tolerance, so NaN input ends the loop too.
        if (!(std::fabs(b0 - b) > kLatitudeTolerance) && !(std::fabs(h0 - h) > kHeightTolerance))
            break;
    }
    return GeodeticPosition(b, l, h);
}

double RadToDeg(double radians)
{
    return radians * kDegreesPerRadian;
}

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
