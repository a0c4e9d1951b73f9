#include "platform/prims/Convert.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kalvo::prims {
namespace {

// 2^(mantissa bits): at and above it every value of the type is whole.
template <class T>
constexpr T kWhole = static_cast<T>(std::uint64_t{1} << (std::numeric_limits<T>::digits - 1));

// Adding and removing 2^23 (2^52) leaves the value rounded to a whole number by the processor's
// rounding, which the library keeps at round-to-nearest-even; unlike nearbyint this vectorises.
template <class T>
inline T RoundEven(T x) {
  const T a = std::fabs(x);
  return a < kWhole<T> ? std::copysign((a + kWhole<T>) - kWhole<T>, x) : x;
}

template <class T>
inline T TruncT(T x) {
  return std::fabs(x) < kWhole<T> ? std::copysign(static_cast<T>(static_cast<int64_t>(x)), x) : x;
}

// value * 2^-scaleFactor in double (exact for singles and 32-bit integers), rounded, saturated
// to [Lo, Hi]; NaN gives 0.
template <class Int, class Src>
void ToInt(const Src* src, Int* dst, int len, RoundMode mode, int scaleFactor, double lo, double hi) {
  const double scale = std::ldexp(1.0, -scaleFactor);
  for (int i = 0; i < len; ++i) {
    double v = static_cast<double>(src[i]) * scale;
    v = mode == RoundTowardZero ? TruncT(v) : RoundEven(v);
    dst[i] = v != v ? Int(0) : v <= lo ? static_cast<Int>(lo) : v >= hi ? static_cast<Int>(hi) : static_cast<Int>(v);
  }
}

template <class Int>
void ToIntFull(const float* src, Int* dst, int len, RoundMode mode, int scaleFactor) {
  ToInt(src, dst, len, mode, scaleFactor, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max());
}

template <class Int>
void ToFloat(const Int* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = static_cast<float>(src[i]);
}

constexpr int32_t kMin24 = -(1 << 23), kMax24 = (1 << 23) - 1;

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

}  // namespace

void Round_32f(const float* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = RoundEven(src[i]);
}

void Trunc_32f(const float* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = TruncT(src[i]);
}

void Ceil_32f(const float* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) {
    const float t = TruncT(src[i]);
    dst[i] = t < src[i] ? t + 1.0f : t;
  }
}

void Floor_32f(const float* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) {
    const float t = TruncT(src[i]);
    dst[i] = t > src[i] ? t - 1.0f : t;
  }
}

void Convert_32f64f(const float* src, double* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = src[i];
}

void Convert_64f32f(const double* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = static_cast<float>(src[i]);
}

void Convert_32f32s_Sfs(const float* src, int32_t* dst, int len, RoundMode mode, int scaleFactor) {
  ToIntFull(src, dst, len, mode, scaleFactor);
}
void Convert_32f16s_Sfs(const float* src, int16_t* dst, int len, RoundMode mode, int scaleFactor) {
  ToIntFull(src, dst, len, mode, scaleFactor);
}
void Convert_32f16u_Sfs(const float* src, uint16_t* dst, int len, RoundMode mode, int scaleFactor) {
  ToIntFull(src, dst, len, mode, scaleFactor);
}
void Convert_32f8s_Sfs(const float* src, int8_t* dst, int len, RoundMode mode, int scaleFactor) {
  ToIntFull(src, dst, len, mode, scaleFactor);
}
void Convert_32f8u_Sfs(const float* src, uint8_t* dst, int len, RoundMode mode, int scaleFactor) {
  ToIntFull(src, dst, len, mode, scaleFactor);
}

void Convert_32s24s_Sfs(const int32_t* src, uint8_t* dst, int len, RoundMode mode, int scaleFactor) {
  constexpr int kChunk = 256;
  int32_t v[kChunk];
  for (int start = 0; start < len; start += kChunk) {
    const int n = len - start < kChunk ? len - start : kChunk;
    ToInt(src + start, v, n, mode, scaleFactor, kMin24, kMax24);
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

}  // namespace kalvo::prims
