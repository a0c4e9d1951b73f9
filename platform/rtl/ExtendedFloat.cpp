/*
 * Converts between long double and the ten-byte form by arithmetic with frexp and ldexp and never
 * copies host memory, so the byte layout is the same whatever long double is on the platform.
 */
#include "platform/rtl/ExtendedFloat.h"

#include <cmath>

namespace kalvo {

void EncodeExtended(long double Value, uint8_t* Bytes) {
  uint64_t mant = 0;
  uint16_t expo = 0;
  const bool neg = std::signbit(Value);
  if (std::isnan(Value)) {
    expo = 0x7FFF;
    mant = 0xC000000000000000ull;  // quiet NaN
  } else if (std::isinf(Value)) {
    expo = 0x7FFF;
    mant = 0x8000000000000000ull;
  } else if (Value != 0) {
    int e = 0;
    const long double m = std::frexp(std::fabs(Value), &e);  // |Value| = m * 2^e, 0.5 <= m < 1
    // For 1.0, frexp gives m = 0.5 and e = 1, so biased is 16383 and scaled is 2^63; the bytes are
    // seven zeros, then 80 FF 3F in hex.
    int biased = e - 1 + 16383;
    long double scaled = std::ldexp(m, 64);  // 2^63 <= scaled < 2^64: the significand
    if (biased <= 0) {  // below the normal range: denormal with exponent field 0
      scaled = std::ldexp(scaled, biased - 1);
      biased = 0;
    }
    mant = static_cast<uint64_t>(scaled);
    expo = static_cast<uint16_t>(biased);
  }
  for (int i = 0; i < 8; ++i) Bytes[i] = static_cast<uint8_t>(mant >> (8 * i));
  const uint16_t se = static_cast<uint16_t>(expo | (neg ? 0x8000 : 0));
  Bytes[8] = static_cast<uint8_t>(se);
  Bytes[9] = static_cast<uint8_t>(se >> 8);
}

long double DecodeExtended(const uint8_t* Bytes) {
  uint64_t mant = 0;
  for (int i = 0; i < 8; ++i) mant |= static_cast<uint64_t>(Bytes[i]) << (8 * i);
  const uint16_t se = static_cast<uint16_t>(Bytes[8] | (Bytes[9] << 8));
  const bool neg = (se & 0x8000) != 0;
  const int expo = se & 0x7FFF;
  long double v;
  if (expo == 0x7FFF) {
    // The shift drops the explicit integer bit; a fraction of zero means infinity, any other NaN.
    v = (mant << 1) == 0 ? INFINITY : NAN;
  } else if (expo == 0) {
    // Exponent field 0 has the same scale as field 1.
    v = std::ldexp(static_cast<long double>(mant), 1 - 16383 - 63);
  } else {
    v = std::ldexp(static_cast<long double>(mant), expo - 16383 - 63);
  }
  return neg ? -v : v;
}

}  // namespace kalvo
