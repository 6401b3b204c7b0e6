/*
 * Unit tests for a chain of fixed-size byte blocks and for small shared helpers: UTC+8 time
 * formatting, 64-bit UTC breakdown, local time-text shapes, latitude/longitude/height to ECEF
 * conversion and a capped string length. The chain tests fill a fresh chain step by step, then
 * walk its nodes through `next` to check each node's length and the bytes held. They also check
 * that a refused fill prints one message and changes nothing, and that a copy duplicates every
 * node at a new address.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "CommonDataChain.h"
#include "CommonHelpers.h"
#include "Log.h"

namespace {

struct ChainCase {
    const char* name;
    std::vector<int> fills;      // lengths filled one after another
    std::vector<int> results;    // each fill's result
    // Length of each node after all fills, in chain order; a fresh chain already has one head
    // node, so an empty chain reads as {0}.
    std::vector<int> nodeLengths;
};

class CommonDataChainFillTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(CommonDataChainFillTest, FillsBlockByBlockInOrder)
{
    const ChainCase& c = GetParam();
    CommonDataChain* chain = CommonDataChain_New();
    ASSERT_NE(chain, nullptr);
    std::string expected;
    // Bytes count up and wrap at 256, so a byte stored in the wrong place or order makes `held`
    // differ from `expected`.
    unsigned char next = 0;
    for (size_t i = 0; i < c.fills.size(); ++i) {
        std::string bytes;
        for (int k = 0; k < c.fills[i]; ++k)
            bytes += static_cast<char>(next++);
        // A refused fill reports itself on stdout, so the output is captured to check that
        // accepted fills print nothing.
        testing::internal::CaptureStdout();
        EXPECT_EQ(CommonDataChain_Fill(chain, bytes.data(), c.fills[i]), c.results[i]) << "fill " << i;
        const std::string printed = testing::internal::GetCapturedStdout();
        if (c.results[i] == 0) {
            expected += bytes;
            EXPECT_EQ(printed, "");
        } else {
            // The message names the requested length, not the room left: with 100 bytes held, a
            // 6000-byte fill reports 6000.
            EXPECT_EQ(printed, "COMMON_DATA_CHAIN_SIZE < " + std::to_string(c.fills[i]) + " Have full\n");
        }
    }
    std::vector<int> lengths;
    std::string held;
    // Concatenating node data in chain order must rebuild exactly the bytes of the accepted fills.
    for (const CommonDataChain* node = chain; node; node = node->next) {
        lengths.push_back(node->length);
        held.append(node->data, static_cast<size_t>(node->length));
    }
    EXPECT_EQ(lengths, c.nodeLengths);
    EXPECT_EQ(held, expected);
    EXPECT_EQ(CommonDataChain_TotalLength(chain), static_cast<int>(expected.size()));

    CommonDataChain* copy = CommonDataChain_Copy(chain);
    ASSERT_NE(copy, nullptr);
    const CommonDataChain* a = chain;
    const CommonDataChain* b = copy;
    // The loop stops when either chain ends; `a == b` afterwards holds only when both are null,
    // meaning equal node counts.
    for (; a && b; a = a->next, b = b->next) {
        EXPECT_NE(a, b);
        ASSERT_EQ(a->length, b->length);
        EXPECT_EQ(std::string(a->data, a->length), std::string(b->data, b->length));
    }
    EXPECT_EQ(a, b) << "same number of nodes";
    CommonDataChain_Free(copy);
    CommonDataChain_Free(chain);
}

// Cases take the block size to be 5120. A single fill longer than one block is refused even when
// two nodes could hold it. Two 3000-byte fills give 5120 + 880, because the second fill tops up
// the first node before starting a new one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommonDataChainFillTest,
    ::testing::Values(ChainCase{"ExactlyOneBlock", {5120}, {0}, {5120}},
                      ChainCase{"OneByteTooManyRefused", {5121}, {-1}, {0}},
                      ChainCase{"SecondFillContinuesInNewNode", {5120, 10}, {0, 0}, {5120, 10}},
                      ChainCase{"FillSplitsAcrossNodes", {3000, 3000}, {0, 0}, {5120, 880}},
                      ChainCase{"RefusedFillLeavesChainAsItWas", {100, 6000, 20}, {0, -1, 0}, {120}},
                      ChainCase{"EmptyFill", {0}, {0}, {0}},
                      ChainCase{"ThreeNodes", {5120, 5120, 1}, {0, 0, 0}, {5120, 5120, 1}}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return info.param.name; });

// After one full block, PutByte opens a second node, and FillText then appends to that node
// without a terminator. "提示" is 6 bytes, so the second node holds 1 + 6 = 7.
TEST(CommonDataChainTest, PutByteAddsANodeWhenAllAreFull)
{
    CommonDataChain* chain = CommonDataChain_New();
    std::string full(COMMON_DATA_CHAIN_SIZE, 'x');
    ASSERT_EQ(CommonDataChain_Fill(chain, full.data(), COMMON_DATA_CHAIN_SIZE), 0);
    EXPECT_EQ(CommonDataChain_PutByte(chain, 'y'), 0);
    ASSERT_NE(chain->next, nullptr);
    EXPECT_EQ(chain->next->length, 1);
    EXPECT_EQ(chain->next->data[0], 'y');
    EXPECT_EQ(CommonDataChain_FillText(chain, "提示"), 0);
    EXPECT_EQ(std::string(chain->next->data, chain->next->length), "y提示");
    EXPECT_EQ(CommonDataChain_TotalLength(chain), COMMON_DATA_CHAIN_SIZE + 7);
    CommonDataChain_Free(chain);
}

// Null chains, null data and negative lengths return -1 or null instead of touching memory;
// freeing null must be harmless.
TEST(CommonDataChainTest, NullAndInvalidArgumentsAreRefused)
{
    CommonDataChain* chain = CommonDataChain_New();
    EXPECT_EQ(CommonDataChain_PutByte(nullptr, 'a'), -1);
    EXPECT_EQ(CommonDataChain_Fill(nullptr, "a", 1), -1);
    EXPECT_EQ(CommonDataChain_Fill(chain, nullptr, 1), -1);
    EXPECT_EQ(CommonDataChain_Fill(chain, "a", -1), -1);
    EXPECT_EQ(CommonDataChain_FillText(chain, nullptr), -1);
    EXPECT_EQ(CommonDataChain_Copy(nullptr), nullptr);
    EXPECT_EQ(CommonDataChain_TotalLength(nullptr), 0);
    EXPECT_EQ(CommonDataChain_TotalLength(chain), 0);
    CommonDataChain_Free(nullptr);
    CommonDataChain_Free(chain);
}

struct FormatCase {
    const char* name;
    int64_t ms;
    const char* expected;
};

class FormatTimeMsTest : public ::testing::TestWithParam<FormatCase> {};

// Output is always UTC+8, so epoch 0 shows 08:00 and 16:00 UTC already falls on the next date. At
// -1 ms the time rounds down to 07:59:59.999 rather than toward zero.
TEST_P(FormatTimeMsTest, ShowsChinaStandardTime)
{
    EXPECT_EQ(FormatTimeMs(GetParam().ms), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTimeMsTest,
    ::testing::Values(FormatCase{"Epoch", 0, "1970-01-01 08:00:00.000"},
                      FormatCase{"MillisecondsLast", 1767576600123LL, "2026-01-05 09:30:00.123"},
                      FormatCase{"DateChangesAtSixteenUtc", 1767628800000LL, "2026-01-06 00:00:00.000"},
                      FormatCase{"LeapDay", 951753600999LL, "2000-02-29 00:00:00.999"},
                      FormatCase{"PastTheYear2038", 4102416000000LL, "2100-01-01 00:00:00.000"},
                      FormatCase{"JustBeforeEpoch", -1, "1970-01-01 07:59:59.999"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST(GmTime64Test, BreaksDownAsUtcAndRefusesNull)
{
    struct Row {
        int64_t seconds;
        int year, month, day, hour;
    } rows[] = {{0, 1970, 1, 1, 0}, {951782400, 2000, 2, 29, 0}, {4102444800LL, 2100, 1, 1, 0}, {-3600, 1969, 12, 31, 23}};
    for (const Row& r : rows) {
        tm out{};
        ASSERT_EQ(GmTime64(&out, &r.seconds), 0) << r.seconds;
        EXPECT_EQ(out.tm_year + 1900, r.year);
        EXPECT_EQ(out.tm_mon + 1, r.month);
        EXPECT_EQ(out.tm_mday, r.day);
        EXPECT_EQ(out.tm_hour, r.hour);
    }
    tm out{};
    int64_t zero = 0;
    // A null output or input pointer returns EINVAL; success returns 0.
    EXPECT_EQ(GmTime64(nullptr, &zero), EINVAL);
    EXPECT_EQ(GmTime64(&out, nullptr), EINVAL);
}

TEST(TimeTextTest, LocalTextsHaveTheirShapeAndCurrentTime)
{
    const std::string stamp = GetTimeStampString();
    // Month and day are padded with a space rather than a zero, so their first digit may be blank.
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}[ 1]\d[ 123]\d_\d{6})"))) << stamp;
    const std::string timeOfDay = GetTimeOfDayString();
    EXPECT_TRUE(std::regex_match(timeOfDay, std::regex(R"(\d{2}:\d{2}:\d{2}:\d{2,3})"))) << timeOfDay;

    // The later reading may not go back in time and must lie within a minute of the earlier one.
    const int64_t before = WallClockMs();
    const int64_t now = GetCurrentTimeMs();
    EXPECT_GE(now, before);
    EXPECT_LT(now - before, 60000);
}

struct EcefCase {
    const char* name;
    double latitude, longitude, height;
    double x, y, z;
};

class BLHToXYZTest : public ::testing::TestWithParam<EcefCase> {};

TEST_P(BLHToXYZTest, MatchesKnownEcefValues)
{
    const EcefCase& c = GetParam();
    // NaN start values fail EXPECT_NEAR if BLHToXYZ leaves an output unwritten.
    double x = NAN, y = NAN, z = NAN;
    BLHToXYZ(c.latitude, c.longitude, c.height, &x, &y, &z);
    // The ten-decimal pi moves points by well under a centimetre.
    EXPECT_NEAR(x, c.x, 0.01);
    EXPECT_NEAR(y, c.y, 0.01);
    EXPECT_NEAR(z, c.z, 0.01);
}

// The expected values follow the WGS84 ellipsoid: 6378137 m on the equator, 6356752.314245 m at
// the pole. Height adds straight along the normal, so 1000 m at 0,0 gives 6379137.
INSTANTIATE_TEST_SUITE_P(
    Cases, BLHToXYZTest,
    ::testing::Values(EcefCase{"EquatorPrimeMeridian", 0, 0, 0, 6378137.0, 0, 0},
                      EcefCase{"EquatorNinetyEast", 0, 90, 0, 0, 6378137.0, 0},
                      EcefCase{"NorthPoleIsTheSemiMinorAxis", 90, 0, 0, 0, 0, 6356752.314245},
                      EcefCase{"FortyFiveFortyFive", 45, 45, 0, 3194419.145061, 3194419.145061, 4487348.408866},
                      EcefCase{"HeightAddsAlongTheNormal", 0, 0, 1000, 6379137.0, 0, 0},
                      EcefCase{"SouthWestHemisphere", -33.8688, -70.6693, 520, 1755006.774842, -5002917.583782, -3534662.180299}),
    [](const ::testing::TestParamInfo<EcefCase>& info) { return info.param.name; });

// Counts bytes, not characters. Null counts as 0, and counting stops at 260 however long the text
// is.
TEST(BoundedStrLenTest, CountsUpTo260)
{
    EXPECT_EQ(BoundedStrLen(nullptr), 0);
    EXPECT_EQ(BoundedStrLen(""), 0);
    EXPECT_EQ(BoundedStrLen("提示"), 6);
    EXPECT_EQ(BoundedStrLen(std::string(260, 'a').c_str()), 260);
    EXPECT_EQ(BoundedStrLen(std::string(1000, 'a').c_str()), 260);
}

}  // namespace
