#include "KYVCrc32.h"

#include <array>
#include <cstring>

namespace {

// Table k advances the register over a byte followed by k zero bytes; table 0
// is the standard one for 0xEDB88320 (entry 1 is 0x77073096).
constexpr int kSlices = 16;
using CrcTables = std::array<std::array<uint32_t, 256>, kSlices>;

constexpr CrcTables MakeTables()
{
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int b = 0; b < 8; ++b)
            c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    for (int k = 1; k < kSlices; ++k)
        for (int i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
    return t;
}

constexpr CrcTables kTables = MakeTables();
static_assert(kTables[0][1] == 0x77073096u, "CRC table");

inline uint32_t Load32(const unsigned char* p)
{
    // Little-endian load; the register is reflected, so byte 0 meets bits 0-7.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

namespace KYVCrc {

uint32_t UpdateBytewise(uint32_t crc, const unsigned char* data, size_t length)
{
    const auto& t = kTables[0];
    for (size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ t[(crc ^ data[i]) & 0xFFu];
    return crc;
}

uint32_t UpdateSliced(uint32_t crc, const unsigned char* p, size_t length)
{
    const auto& t = kTables;
    while (length >= 16) {
        const uint32_t w0 = Load32(p) ^ crc;
        const uint32_t w1 = Load32(p + 4);
        const uint32_t w2 = Load32(p + 8);
        const uint32_t w3 = Load32(p + 12);
        crc = t[15][w0 & 0xFF] ^ t[14][(w0 >> 8) & 0xFF] ^ t[13][(w0 >> 16) & 0xFF] ^ t[12][w0 >> 24] ^
              t[11][w1 & 0xFF] ^ t[10][(w1 >> 8) & 0xFF] ^ t[9][(w1 >> 16) & 0xFF] ^ t[8][w1 >> 24] ^
              t[7][w2 & 0xFF] ^ t[6][(w2 >> 8) & 0xFF] ^ t[5][(w2 >> 16) & 0xFF] ^ t[4][w2 >> 24] ^
              t[3][w3 & 0xFF] ^ t[2][(w3 >> 8) & 0xFF] ^ t[1][(w3 >> 16) & 0xFF] ^ t[0][w3 >> 24];
        p += 16;
        length -= 16;
    }
    return UpdateBytewise(crc, p, length);
}

} // namespace KYVCrc
