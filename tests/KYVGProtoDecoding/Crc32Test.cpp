/*
 * Checks the protocol's CRC-32 against fixed check values, against zlib at every length up to 300
 * bytes and at sampled lengths beyond, over 16 start alignments, and across its three routines.
 * The routines must agree with each other and continue each other's register when one range is fed
 * to them in pieces. It also pins down the self-check CheckCrc32 relies on: a range followed by
 * its own CRC sums to zero, and only ranges starting with 0xAA pass.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "KYVCrc32.h"
#include "KYVFrameCodec.h"
#include "ProtoTestUtil.h"

namespace {

// zlib's CRC starts from 0xFFFFFFFF and inverts at the end; fed the inverted
// start value and inverted again it is the protocol's variant.
uint32_t ZlibVariant(const unsigned char* data, size_t n)
{
    // An empty range leaves the zero start register untouched, so 0 comes back without calling
    // zlib at all.
    if (n == 0)
        return 0;
    return ~static_cast<uint32_t>(crc32(0xFFFFFFFFul, data, static_cast<uInt>(n)));
}

TEST(Crc32, CheckValues)
{
    // Two rows expect 0. With a zero start register and no final inversion, neither an empty range
    // nor a single zero byte moves the register.
    struct Row {
        const char* name;
        std::string data;
        uint32_t crc;
    } rows[] = {
        {"empty range", "", 0},
        {"three letters abc", "abc", 0xCA6598D0u},
        {"nine digits", "123456789", 0x2DFD2D88u},
        {"single zero byte stays zero", std::string(1, '\0'), 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Crc32(r.data.data(), static_cast<int>(r.data.size())), r.crc) << r.name;
    }
    // Negative lengths and null data do not fail; they give 0.
    EXPECT_EQ(Crc32("abc", -1), 0u) << "negative length";
    EXPECT_EQ(Crc32(nullptr, 5), 0u) << "no data";
}

TEST(Crc32, EveryRoutineMatchesZlibAtEveryLengthAndAlignment)
{
    // Without PCLMULQDQ the UpdateClmul assertions below still run, but they then compare the
    // table fallback.
    if (!KYVCrc::ClmulAvailable())
        std::printf("no PCLMULQDQ here: the folding routine falls back to the tables\n");
    std::mt19937 rng(1234);
    std::vector<unsigned char> buf(5000 + 16);
    for (auto& b : buf)
        b = static_cast<unsigned char>(rng());
    for (size_t offset = 0; offset < 16; ++offset) {
        // Every length up to 300 is tried, then only every 97th, so short tails are all covered
        // without 5000 steps at each of the 16 offsets.
        for (size_t n = 0; n <= 5000; n += (n < 300 ? 1 : 97)) {
            const unsigned char* p = buf.data() + offset;
            const uint32_t expect = ZlibVariant(p, n);
            ASSERT_EQ(KYVCrc::UpdateBytewise(0, p, n), expect) << "bytewise n=" << n;
            ASSERT_EQ(KYVCrc::UpdateSliced(0, p, n), expect) << "sliced n=" << n << " off=" << offset;
            ASSERT_EQ(KYVCrc::UpdateClmul(0, p, n), expect) << "clmul n=" << n << " off=" << offset;
            ASSERT_EQ(Crc32(p, static_cast<int>(n)), expect) << "Crc32 n=" << n;
        }
    }
    // Fed in pieces, each routine continues the register of the one before.
    const unsigned char* p = buf.data();
    // The pieces are 1000, 77 and 3000 bytes, so the final register must equal zlib over 4077
    // bytes.
    uint32_t crc = KYVCrc::UpdateClmul(0, p, 1000);
    crc = KYVCrc::UpdateSliced(crc, p + 1000, 77);
    crc = KYVCrc::UpdateClmul(crc, p + 1077, 3000);
    EXPECT_EQ(crc, ZlibVariant(p, 4077));
}

TEST(Crc32, RangeFollowedByItsOwnCrcChecksToZero)
{
    std::string data = "\xAA some header bytes and a payload";
    const uint32_t crc = Crc32(data.data(), static_cast<int>(data.size()));
    // Four bytes are appended, and the CRC of everything before them is written there in the byte
    // order PutU32 uses.
    data.resize(data.size() + 4);
    prototest::PutU32(data, data.size() - 4, crc);
    EXPECT_EQ(Crc32(data.data(), static_cast<int>(data.size())), 0u);
    EXPECT_EQ(CheckCrc32(data.data(), static_cast<int>(data.size())), 1);

    std::string wrong_start = data;
    // The start byte is changed and the CRC is recomputed over the changed range, so only the 0xAA
    // rule can make this range fail.
    wrong_start[0] = 0x55;
    prototest::PutU32(wrong_start, wrong_start.size() - 4,
                      Crc32(wrong_start.data(), static_cast<int>(wrong_start.size() - 4)));
    EXPECT_EQ(CheckCrc32(wrong_start.data(), static_cast<int>(wrong_start.size())), 0)
        << "a range that does not start with 0xAA never checks";

    // A single flipped bit breaks the check. A zero length never checks.
    data[3] ^= 1;
    EXPECT_EQ(CheckCrc32(data.data(), static_cast<int>(data.size())), 0);
    EXPECT_EQ(CheckCrc32(data.data(), 0), 0);
}

} // namespace
