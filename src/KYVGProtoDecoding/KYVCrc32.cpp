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

// ---- carry-less multiplication ------------------------------------------
//
// Folding as in Intel's "Fast CRC Computation for Generic Polynomials Using
// PCLMULQDQ", for the reflected polynomial 0xEDB88320 on the bare register (no
// inversion at either end, which is this protocol's variant). Whole 16-byte
// blocks are folded four at a time; what does not fill a block goes through
// the tables.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

#define KYV_CLMUL_TARGET __attribute__((target("pclmul,sse2")))

KYV_CLMUL_TARGET inline __m128i Fold(__m128i acc, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(acc, k, 0x00),
                                       _mm_clmulepi64_si128(acc, k, 0x11)),
                         next);
}

// length >= 64 and a multiple of 16.
KYV_CLMUL_TARGET uint32_t ClmulBlocks(uint32_t crc, const unsigned char* p, size_t length)
{
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596LL, 0x0154442bd4LL);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009eLL, 0x01751997d0LL);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124LL);
    const __m128i poly_mu = _mm_set_epi64x(0x01f7011641LL, 0x01db710641LL);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);

    auto load = [](const unsigned char* q) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    };
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(p + 16);
    __m128i x3 = load(p + 32);
    __m128i x4 = load(p + 48);
    p += 64;
    length -= 64;

    while (length >= 64) {
        x1 = Fold(x1, k1k2, load(p));
        x2 = Fold(x2, k1k2, load(p + 16));
        x3 = Fold(x3, k1k2, load(p + 32));
        x4 = Fold(x4, k1k2, load(p + 48));
        p += 64;
        length -= 64;
    }

    x1 = Fold(x1, k3k4, x2);
    x1 = Fold(x1, k3k4, x3);
    x1 = Fold(x1, k3k4, x4);
    while (length >= 16) {
        x1 = Fold(x1, k3k4, load(p));
        p += 16;
        length -= 16;
    }

    // 128 -> 64 bits, then 64 -> 32 bits.
    __m128i t = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
    t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), t);

    // Barrett reduction to the 32-bit register.
    t = _mm_and_si128(x1, mask32);
    t = _mm_clmulepi64_si128(t, poly_mu, 0x10);
    t = _mm_and_si128(t, mask32);
    t = _mm_clmulepi64_si128(t, poly_mu, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

} // namespace

namespace KYVCrc {

bool ClmulAvailable()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    }();
    return has;
}

uint32_t UpdateClmul(uint32_t crc, const unsigned char* data, size_t length)
{
    if (length < 64)
        return UpdateSliced(crc, data, length);
    const size_t blocks = length & ~size_t(15);
    crc = ClmulBlocks(crc, data, blocks);
    return UpdateBytewise(crc, data + blocks, length - blocks);
}

} // namespace KYVCrc

#else

namespace KYVCrc {

bool ClmulAvailable()
{
    return false;
}

uint32_t UpdateClmul(uint32_t crc, const unsigned char* data, size_t length)
{
    return UpdateSliced(crc, data, length);
}

} // namespace KYVCrc

#endif

namespace KYVCrc {

uint32_t Update(uint32_t crc, const unsigned char* data, size_t length)
{
    // Below 64 bytes (every frame header) the tables win over the set-up of
    // the folding.
    if (length >= 64 && ClmulAvailable())
        return UpdateClmul(crc, data, length);
    return UpdateSliced(crc, data, length);
}

} // namespace KYVCrc
