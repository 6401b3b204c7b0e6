// Earth-centred to geodetic conversion; degree-minute-second splitting and texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Geodesy.h"

namespace {

// Equatorial radius and flattening of the ellipsoid that Forward works on; the first table row, x
// = kA on the equator, converts to height 0.
constexpr double kA = 6378137.0;
constexpr double kF = 0.0033528106647429845;
constexpr double kPi = 3.141592653589793;

// Shorthand so the checks read in degrees; RadToDeg(pi) is also checked to give exactly 180.
double Deg(double radians) { return RadToDeg(radians); }

// The closed-form transform the other way, on the same ellipsoid.
EcefPosition Forward(double latDeg, double lonDeg, double h)
{
    // Eccentricity squared, e2 = f(2 - f). With n the radius of curvature at the latitude, the
    // point lies (n + h) cos b from the axis and (n(1 - e2) + h) sin b above the equator. At
    // latitude 0, sin b = 0 gives n = kA, so (0, 0, 0 m) maps to (kA, 0, 0).
    const double e2 = 2 * kF - kF * kF;
    const double b = latDeg * kPi / 180;
    const double l = lonDeg * kPi / 180;
    const double n = kA / std::sqrt(1 - e2 * std::sin(b) * std::sin(b));
    return EcefPosition((n + h) * std::cos(b) * std::cos(l), (n + h) * std::cos(b) * std::sin(l),
                        (n * (1 - e2) + h) * std::sin(b));
}

// One conversion: the input point, the expected latitude, longitude and height, and how close each
// must come; a tolerance of 0 demands the exact value.
struct BlhCase {
    const char* name;
    double x, y, z;
    double latDeg, lonDeg, h;
    double angleTolerance;  // degrees
    double heightTolerance;  // metres
};

// The pole rows put z at kA(1 - kF), the ellipsoid's polar radius, so their heights are 100 and 0.
// The origin row pins the height of -kA the iteration returns there, with latitude and longitude
// 0.
const BlhCase kConversions[] = {
    {"on the equator at Greenwich", 6378137.0, 0, 0, 0, 0, 0, 0, 0},
    {"Shanghai station of the UPD page", -2853445.340, 4667464.957, 3268291.049, 31.025034513, 121.439446506, 36.317,
     1e-9, 1e-3},
    {"third quadrant subtracts pi", -2175000.0, -4380000.0, 4080000.0, 40.027843, -116.407862, -549.44, 1e-6, 1e-2},
    {"south and a little west", 4000000.0, -500000.0, -4900000.0, -50.745869, -7.125016, -20280.88, 1e-6, 1e-2},
    {"published point", 3816209.60, 3737108.55, 3485109.57, 33.3, 44.4, 6000, 1e-7, 0.01},
    {"north pole, 100 m up", 0, 0, 6356752.314245179 + 100, 90, 0, 100, 0, 1e-6},
    {"south pole on the ellipsoid", 0, 0, -6356752.314245179, -90, 0, 0, 0, 1e-6},
    {"origin keeps the iteration's answer", 0, 0, 0, 0, 0, -6378137.0, 0, 0},
    {"negative x on the equator is 180 degrees", -6378137.0, 0, 0, 0, 180, 0, 0, 1e-9},
};

TEST(GeodesyTest, XYZToBLHConvertsTheTablePoints) {
    for (const BlhCase& c : kConversions) {
        SCOPED_TRACE(c.name);
        const GeodeticPosition blh = XYZToBLH(EcefPosition(c.x, c.y, c.z));
        EXPECT_NEAR(Deg(blh.b), c.latDeg, c.angleTolerance);
        EXPECT_NEAR(Deg(blh.l), c.lonDeg, c.angleTolerance);
        EXPECT_NEAR(blh.h, c.h, c.heightTolerance);
    }
    EXPECT_EQ(RadToDeg(3.141592653589793), 180.0);
}

TEST(GeodesyTest, PublishedPointGoesForwardToItsCoordinates) {
    const EcefPosition xyz = Forward(33.3, 44.4, 6000);
    EXPECT_NEAR(xyz.x, 3816209.60, 0.01);
    EXPECT_NEAR(xyz.y, 3737108.55, 0.01);
    EXPECT_NEAR(xyz.z, 3485109.57, 0.01);
}

// Forward and back over a grid of 10 × 10 × 7 = 700 points, with heights from 1 km below the
// ellipsoid to 40000 km above it; each must come back within 1e-9 degrees and 0.1 mm.
TEST(GeodesyTest, RoundTripOverLatitudesLongitudesAndHeights) {
    for (double lat : {-89.0, -60.5, -31.0, -1.0, 0.0, 0.5, 22.25, 45.0, 67.8, 89.0}) {
        for (double lon : {-179.5, -135.0, -90.0, -45.5, -0.25, 0.0, 10.0, 90.0, 135.0, 179.5}) {
            for (double h : {-1000.0, 0.0, 36.3, 8848.0, 400000.0, 20200000.0, 40000000.0}) {
                SCOPED_TRACE(::testing::Message() << lat << ", " << lon << ", " << h);
                const GeodeticPosition blh = XYZToBLH(Forward(lat, lon, h));
                EXPECT_NEAR(Deg(blh.b), lat, 1e-9);
                EXPECT_NEAR(Deg(blh.l), lon, 1e-9);
                EXPECT_NEAR(blh.h, h, 1e-4);
            }
        }
    }
}

// These points lie only tens of kilometres from the centre. The test asks only that the call
// returns and that the longitude equals atan2(y, x), whatever latitude and height it stops at.
TEST(GeodesyTest, PointsThatNeverConvergeStillReturn) {
    const EcefPosition cycling[] = {
        {30000, 1, 30000},
        {20000, 0, 10000},
        {0.5, 0.5, 40000},
        {-25000, 12000, -30000},
    };
    for (const EcefPosition& xyz : cycling) {
        SCOPED_TRACE(::testing::Message() << xyz.x << ", " << xyz.y << ", " << xyz.z);
        const GeodeticPosition blh = XYZToBLH(xyz);
        // Whatever values it stops with, it stops, and the longitude is the point's own.
        EXPECT_NEAR(blh.l, std::atan2(xyz.y, xyz.x), 1e-15);
    }
    // A NaN coordinate carries through to a NaN height.
    const GeodeticPosition nan = XYZToBLH(EcefPosition(std::nan(""), 1, 1));
    EXPECT_TRUE(std::isnan(nan.h));
}

struct DmsCase {
    const char* name;
    double degrees;
    const char* text;  // without the closing double quote
};

// Minutes take two digits and seconds six decimals. Rounding can carry upward: 29.999999999 is
// 59.9999964 seconds past 29°59', which rounds to 60 and becomes 30°00'0.000000.
const DmsCase kTexts[] = {
    {"half a degree of minutes", 31.5, "31°30'0.000000"},
    {"seconds with decimals", 121.123456, "121°07'24.441600"},
    {"negative latitude", -33.8688, "-33°52'7.680000"},
    {"between -1 and 0 keeps its sign", -0.5, "-0°30'0.000000"},
    {"tiny negative", -0.0001, "-0°00'0.360000"},
    {"zero", 0.0, "0°00'0.000000"},
    {"a hair below 30 counts as 30", 29.999999999, "30°00'0.000000"},
    {"a hair below 40 counts as 40", 39.9999999, "40°00'0.000000"},
    {"minus 180", -180.0, "-180°00'0.000000"},
    {"largest degrees an int holds", 2147483647.0, "2147483647°00'0.000000"},
};

TEST(GeodesyTest, FormatDegreeToDmsWritesTheTableTexts) {
    for (const DmsCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        char buffer[32];
        // The buffer is filled with 'x' first, so a missing terminator shows up as stray
        // characters in the compared string.
        std::memset(buffer, 'x', sizeof(buffer));
        FormatDegreeToDms(c.degrees, buffer, sizeof(buffer));
        EXPECT_EQ(std::string(buffer), std::string(c.text) + "\"");
    }
}

// Non-finite values and degrees outside int range (2147483648 is 2^31, one past the largest int)
// have no text. All 32 bytes must be zeroed, not just the first, and SplitDegreeToDms returns
// false with all three outputs set to 0.
TEST(GeodesyTest, ValuesWithoutATextLeaveTheBufferEmpty) {
    const struct {
        const char* name;
        double degrees;
    } cases[] = {
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
        {"plus infinity", std::numeric_limits<double>::infinity()},
        {"minus infinity", -std::numeric_limits<double>::infinity()},
        {"1e10 degrees do not fit an int", 1e10},
        {"-1e10 neither", -1e10},
        {"2^31 neither", 2147483648.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[32];
        std::memset(buffer, 'x', sizeof(buffer));
        FormatDegreeToDms(c.degrees, buffer, sizeof(buffer));
        for (char byte : buffer) EXPECT_EQ(byte, '\0');
        int d = 7;
        int m = 7;
        double s = 7;
        EXPECT_FALSE(SplitDegreeToDms(c.degrees, d, m, s));
        EXPECT_EQ(d, 0);
        EXPECT_EQ(m, 0);
        EXPECT_EQ(s, 0.0);
    }
}

// The text goes into the middle of a larger buffer, with four guard bytes before it. For each
// length, bytes outside [4, 4 + length) must stay 'x', the last byte in range holds the
// terminator, and the text is the first length - 1 bytes of the full text, cut by bytes.
TEST(GeodesyTest, AShortBufferIsNeverOverrun) {
    for (int length : {1, 2, 5, 10, 16}) {
        SCOPED_TRACE(length);
        char buffer[40];
        std::memset(buffer, 'x', sizeof(buffer));
        FormatDegreeToDms(-121.123456, buffer + 4, length);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(buffer[i], 'x');
        for (int i = 4 + length; i < 40; ++i) EXPECT_EQ(buffer[i], 'x') << "written at " << i;
        EXPECT_EQ(buffer[4 + length - 1], '\0');
        EXPECT_EQ(std::string(buffer + 4), std::string("-121°07'24.441600\"").substr(0, length - 1));
    }
    char untouched = 'x';
    // A length of 0 writes nothing, not even a terminator.
    FormatDegreeToDms(1.0, &untouched, 0);
    EXPECT_EQ(untouched, 'x');
}

// Worked example for -33.8688: 0.8688 × 60 = 52.128 minutes and 0.128 × 60 = 7.68 seconds, all
// three negative. For -0.5 the degree part is an int 0, which holds no sign, so the minus appears
// on the minutes.
TEST(GeodesyTest, SplitDegreeToDmsCarriesTheSignOnEveryPart) {
    const struct {
        double degrees;
        int d;
        int m;
        double s;
    } cases[] = {
        {31.5, 31, 30, 0.0},
        {-33.8688, -33, -52, -7.68},
        {-0.5, 0, -30, 0.0},
        {29.999999999, 30, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        int d = 0;
        int m = 0;
        double s = 0;
        EXPECT_TRUE(SplitDegreeToDms(c.degrees, d, m, s));
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(m, c.m);
        EXPECT_NEAR(s, c.s, 1e-6);
    }
}

}  // namespace
