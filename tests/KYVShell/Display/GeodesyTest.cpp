// Degree-minute-second splitting and texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Geodesy.h"

namespace {

struct DmsCase {
    const char* name;
    double degrees;
    const char* text;  // without the closing double quote
};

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
        std::memset(buffer, 'x', sizeof(buffer));
        FormatDegreeToDms(c.degrees, buffer, sizeof(buffer));
        EXPECT_EQ(std::string(buffer), std::string(c.text) + "\"");
    }
}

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
    FormatDegreeToDms(1.0, &untouched, 0);
    EXPECT_EQ(untouched, 'x');
}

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
