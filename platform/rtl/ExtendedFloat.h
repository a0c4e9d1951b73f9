// The 80-bit extended format of vaExtended values (sign, 15-bit exponent with bias 16383,
// 64-bit significand with explicit integer bit), independent of the host's long double.
#pragma once

#include <cstdint>

namespace kalvo {

/// Writes Value as 10 little-endian bytes.
void EncodeExtended(long double Value, uint8_t* Bytes);
/// Reads 10 little-endian bytes (the nearest long double when the host's is narrower).
long double DecodeExtended(const uint8_t* Bytes);

}  // namespace kalvo
