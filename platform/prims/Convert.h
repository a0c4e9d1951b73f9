// Rounding of singles and conversions between singles, doubles and stored integer formats.
//
// Conversions to integers (_Sfs: with a scale factor) compute value * 2^-scaleFactor, round it
// as the RoundMode says and saturate to the target's range; NaN becomes 0. Halves round to the
// even neighbour under RoundToNearest.
#pragma once

#include <cstdint>

#include "platform/prims/Types.h"

namespace kalvo::prims {

/// Nearest whole number, halves to even; the values stay singles (NaN and infinities pass).
void Round_32f(const float* src, float* dst, int len);
/// Whole number toward zero.
void Trunc_32f(const float* src, float* dst, int len);
/// Smallest whole number not below the value.
void Ceil_32f(const float* src, float* dst, int len);
/// Largest whole number not above the value.
void Floor_32f(const float* src, float* dst, int len);

void Convert_32f64f(const float* src, double* dst, int len);
/// Doubles to singles, rounded to nearest; values beyond the single range become infinities.
void Convert_64f32f(const double* src, float* dst, int len);

void Convert_32f32s_Sfs(const float* src, int32_t* dst, int len, RoundMode mode, int scaleFactor);
void Convert_32f16s_Sfs(const float* src, int16_t* dst, int len, RoundMode mode, int scaleFactor);
void Convert_32f16u_Sfs(const float* src, uint16_t* dst, int len, RoundMode mode, int scaleFactor);
void Convert_32f8s_Sfs(const float* src, int8_t* dst, int len, RoundMode mode, int scaleFactor);
void Convert_32f8u_Sfs(const float* src, uint8_t* dst, int len, RoundMode mode, int scaleFactor);
/// 32-bit integers to packed 24-bit little-endian integers (3 bytes each), saturated.
void Convert_32s24s_Sfs(const int32_t* src, uint8_t* dst, int len, RoundMode mode, int scaleFactor);

/// Integers to singles (exact below 2^24, else rounded to nearest).
void Convert_32s32f(const int32_t* src, float* dst, int len);
void Convert_16s32f(const int16_t* src, float* dst, int len);
void Convert_16u32f(const uint16_t* src, float* dst, int len);
void Convert_8s32f(const int8_t* src, float* dst, int len);
void Convert_8u32f(const uint8_t* src, float* dst, int len);
/// Packed 24-bit little-endian signed integers (3 bytes each) to singles.
void Convert_24s32f(const uint8_t* src, float* dst, int len);

/// G.711 mu-law codes of 16-bit linear values (singles rounded to the nearest integer and
/// saturated to the 16-bit range first).
void LinToMuLaw_32f8u(const float* src, uint8_t* dst, int len);
/// 16-bit linear values of G.711 mu-law codes.
void MuLawToLin_8u32f(const uint8_t* src, float* dst, int len);
/// G.711 A-law codes of 16-bit linear values, as LinToMuLaw_32f8u.
void LinToALaw_32f8u(const float* src, uint8_t* dst, int len);
/// 16-bit linear values of G.711 A-law codes.
void ALawToLin_8u32f(const uint8_t* src, float* dst, int len);

}  // namespace kalvo::prims
