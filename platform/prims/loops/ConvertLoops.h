// Internal: loop bodies of the roundings and conversions, included by each instruction-set unit
// (Loops*.cpp) into its own anonymous namespace; builtins only (see ArithLoops.h).
#pragma once

#include <cstdint>

#include "platform/prims/Types.h"

namespace {
namespace loops {

using kalvo::prims::RoundMode;
using kalvo::prims::RoundToNearest;

inline float Fabs(float x) { return __builtin_fabsf(x); }
inline double Fabs(double x) { return __builtin_fabs(x); }
inline float CopySign(float x, float s) { return __builtin_copysignf(x, s); }
inline double CopySign(double x, double s) { return __builtin_copysign(x, s); }

// 2^(mantissa bits): at and above it every value of the type is whole.
template <class T>
constexpr T kWhole = sizeof(T) == 4 ? T(8388608.0f) : T(4503599627370496.0);

// The loops below compute every candidate and then select, with no floating-point operation
// under a condition: that is what lets the compiler vectorise them without fast-math.

// Adding and removing 2^23 (2^52) leaves the value rounded to a whole number by the processor's
// rounding, which the library keeps at round-to-nearest-even; unlike nearbyint this vectorises.
template <class T>
inline T RoundEven(T x) {
  const T a = Fabs(x);
  const T r = CopySign((a + kWhole<T>) - kWhole<T>, x);
  return a < kWhole<T> ? r : x;
}

// Values below 2^23 go through a 32-bit integer; larger ones are whole already.
inline float TruncF(float x) {
  const bool small = Fabs(x) < kWhole<float>;
  const float inRange = small ? x : 0.0f;
  const float t = CopySign(static_cast<float>(static_cast<int32_t>(inRange)), x);
  return small ? t : x;
}

// Singles to integers: value * 2^-scaleFactor, rounded, saturated to Int's range; NaN gives 0.
// Done in single precision, which is exact here: scaling by a power of two loses nothing that
// could change the rounded integer (an underflow rounds to 0 anyway, an overflow saturates), and
// singles of 2^23 and above are whole already.
template <class Int>
void FloatToInt(const float* src, Int* dst, int len, RoundMode mode, int scaleFactor) {
  constexpr bool isInt32 = sizeof(Int) == 4;  // the only 4-byte target is signed
  constexpr bool isSigned = Int(-1) < Int(0);
  constexpr int bits = 8 * sizeof(Int);
  const float scale = __builtin_ldexpf(1.0f, -scaleFactor);
  constexpr float lo = isSigned ? -static_cast<float>(int64_t{1} << (bits - 1)) : 0.0f;
  // the largest single not above Int's maximum (2^31 - 128 for 32-bit integers)
  constexpr float hi = isInt32    ? 2147483520.0f
                       : isSigned ? static_cast<float>((int64_t{1} << (bits - 1)) - 1)
                                  : static_cast<float>((int64_t{1} << bits) - 1);
  for (int i = 0; i < len; ++i) {
    float v = src[i] * scale;
    v = v == v ? v : 0.0f;
    if (mode == RoundToNearest) v = RoundEven(v);
    const bool beyond = v >= 2147483648.0f;  // only reachable for 32-bit integers
    v = v < lo ? lo : v;
    v = v > hi ? hi : v;
    const int32_t r = static_cast<int32_t>(v);  // truncates toward zero
    dst[i] = static_cast<Int>(isInt32 && beyond ? INT32_MAX : r);
  }
}

// 32-bit integers to 24 bits: the same in double precision, which holds every 32-bit integer.
void Int32To24(const int32_t* src, int32_t* dst, int len, RoundMode mode, int scaleFactor) {
  const double scale = __builtin_ldexp(1.0, -scaleFactor);
  for (int i = 0; i < len; ++i) {
    double v = src[i] * scale;
    if (mode == RoundToNearest) v = RoundEven(v);
    v = v < -8388608.0 ? -8388608.0 : v;
    v = v > 8388607.0 ? 8388607.0 : v;
    dst[i] = static_cast<int32_t>(v);
  }
}

template <class Int>
void ToFloat(const Int* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = static_cast<float>(src[i]);
}

inline int HighestBit(int v) { return 31 - __builtin_clz(static_cast<unsigned>(v)); }

inline int Linear16(float x) {
  const float r = RoundEven(x);
  return r != r ? 0 : r <= -32768.0f ? -32768 : r >= 32767.0f ? 32767 : static_cast<int>(r);
}

// G.711 mu-law: the 14-bit magnitude plus a bias of 33 lies in [33, 8191]; its highest bit
// gives the segment (0..7) and the next four bits the step. Codes are sent inverted.
uint8_t MuLawOf(int s16) {
  int v = s16 >> 2;  // 14-bit linear value, rounded down
  int sign = 0;
  if (v < 0) {
    v = -v;
    sign = 0x80;
  }
  if (v > 8158) v = 8158;
  v += 33;
  const int seg = HighestBit(v) - 5;
  const int step = (v >> (seg + 1)) & 0xF;
  return static_cast<uint8_t>(~(sign | seg << 4 | step));
}

int MuLawValue(uint8_t code) {
  const int u = ~code & 0xFF;
  const int t = (((u & 0xF) << 3) + 0x84) << ((u >> 4) & 7);
  return (u & 0x80) ? 0x84 - t : t - 0x84;
}

// G.711 A-law: the 13-bit magnitude (negative values mirrored about -1/2) in [0, 4095];
// segment 0 covers [0, 32) with steps of 2, segment s > 0 covers [16*2^s, 32*2^s) with steps
// of 2^s. Even bits are inverted on the line (mask 0x55), the sign bit is set for >= 0.
uint8_t ALawOf(int s16) {
  int v = s16 >> 3;  // 13-bit linear value, rounded down
  int mask = 0xD5;
  if (v < 0) {
    v = -v - 1;
    mask = 0x55;
  }
  const int seg = v < 32 ? 0 : HighestBit(v) - 4;
  const int step = (v >> (seg > 1 ? seg : 1)) & 0xF;
  return static_cast<uint8_t>((seg << 4 | step) ^ mask);
}

int ALawValue(uint8_t code) {
  const int t = code ^ 0x55;
  const int seg = (t >> 4) & 7;
  int v = ((t & 0xF) << 4) + 8;  // middle of the step, 16-bit scale
  if (seg > 0) v = (v + 0x100) << (seg - 1);
  return (t & 0x80) ? v : -v;
}

void Round_32f(const float* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = RoundEven(src[i]);
}

void Trunc_32f(const float* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = TruncF(src[i]);
}

void Ceil_32f(const float* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) {
    const float t = TruncF(src[i]), up = t + 1.0f;
    dst[i] = t < src[i] ? up : t;
  }
}

void Floor_32f(const float* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) {
    const float t = TruncF(src[i]), down = t - 1.0f;
    dst[i] = t > src[i] ? down : t;
  }
}

void Convert_32f64f(const float* src, double* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = src[i];
}

void Convert_64f32f(const double* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = static_cast<float>(src[i]);
}

void Convert_32f32s_Sfs(const float* src, int32_t* dst, int len, RoundMode mode, int scaleFactor) {
  FloatToInt(src, dst, len, mode, scaleFactor);
}
void Convert_32f16s_Sfs(const float* src, int16_t* dst, int len, RoundMode mode, int scaleFactor) {
  FloatToInt(src, dst, len, mode, scaleFactor);
}
void Convert_32f16u_Sfs(const float* src, uint16_t* dst, int len, RoundMode mode, int scaleFactor) {
  FloatToInt(src, dst, len, mode, scaleFactor);
}
void Convert_32f8s_Sfs(const float* src, int8_t* dst, int len, RoundMode mode, int scaleFactor) {
  FloatToInt(src, dst, len, mode, scaleFactor);
}
void Convert_32f8u_Sfs(const float* src, uint8_t* dst, int len, RoundMode mode, int scaleFactor) {
  FloatToInt(src, dst, len, mode, scaleFactor);
}

void Convert_32s24s_Sfs(const int32_t* src, uint8_t* dst, int len, RoundMode mode, int scaleFactor) {
  constexpr int kChunk = 256;
  int32_t v[kChunk];
  for (int start = 0; start < len; start += kChunk) {
    const int n = len - start < kChunk ? len - start : kChunk;
    Int32To24(src + start, v, n, mode, scaleFactor);
    uint8_t* p = dst + 3 * static_cast<int64_t>(start);
    for (int k = 0; k < n; ++k) {
      const auto u = static_cast<uint32_t>(v[k]);
      p[3 * k] = static_cast<uint8_t>(u);
      p[3 * k + 1] = static_cast<uint8_t>(u >> 8);
      p[3 * k + 2] = static_cast<uint8_t>(u >> 16);
    }
  }
}

void Convert_32s32f(const int32_t* src, float* dst, int len) { ToFloat(src, dst, len); }
void Convert_16s32f(const int16_t* src, float* dst, int len) { ToFloat(src, dst, len); }
void Convert_16u32f(const uint16_t* src, float* dst, int len) { ToFloat(src, dst, len); }
void Convert_8s32f(const int8_t* src, float* dst, int len) { ToFloat(src, dst, len); }
void Convert_8u32f(const uint8_t* src, float* dst, int len) { ToFloat(src, dst, len); }

void Convert_24s32f(const uint8_t* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) {
    const uint8_t* p = src + 3 * static_cast<int64_t>(i);
    const int32_t u = p[0] | p[1] << 8 | p[2] << 16;
    dst[i] = static_cast<float>((u ^ 0x800000) - 0x800000);  // sign extension of bit 23
  }
}

void LinToMuLaw_32f8u(const float* src, uint8_t* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = MuLawOf(Linear16(src[i]));
}

void MuLawToLin_8u32f(const uint8_t* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = static_cast<float>(MuLawValue(src[i]));
}

void LinToALaw_32f8u(const float* src, uint8_t* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = ALawOf(Linear16(src[i]));
}

void ALawToLin_8u32f(const uint8_t* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = static_cast<float>(ALawValue(src[i]));
}

}  // namespace loops
}  // namespace
