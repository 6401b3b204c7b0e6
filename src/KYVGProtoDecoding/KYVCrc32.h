#pragma once

#include <cstddef>
#include <cstdint>

// The two CRC-32 routines behind Crc32 (see KYVFrameCodec.h for the variant).
// Both continue from a running register value, so a range can be fed in pieces;
// start from 0. Kept apart so the benchmark can compare them.
namespace KYVCrc {

// One table lookup per byte.
uint32_t UpdateBytewise(uint32_t crc, const unsigned char* data, size_t length);
// Sixteen bytes per step over sixteen tables.
uint32_t UpdateSliced(uint32_t crc, const unsigned char* data, size_t length);
// Carry-less multiplication (PCLMULQDQ) folding 64 bytes per step; only where
// ClmulAvailable() says the processor has it.
bool ClmulAvailable();
uint32_t UpdateClmul(uint32_t crc, const unsigned char* data, size_t length);
// The fastest routine this processor has; what Crc32 uses.
uint32_t Update(uint32_t crc, const unsigned char* data, size_t length);

} // namespace KYVCrc
