// Elementary functions on arrays of singles with full single-precision accuracy (at most one
// unit in the last place; square root, division and the complex routines are correctly
// rounded or nearly so). Special values follow IEEE and C: ln(0) = -inf, ln(-1) = NaN,
// asin(2) = NaN, exp overflow gives +inf, and so on.
#pragma once

#include "platform/prims/Types.h"

namespace kalvo::prims {

// Each routine computes dst[i] = f(src[i]) for i < len (the suffix: single precision, 24 correct
// bits); dst may equal src.
void Sqrt_32f_A24(const float* src, float* dst, int len);
void Cbrt_32f_A24(const float* src, float* dst, int len);
void Exp_32f_A24(const float* src, float* dst, int len);
/// Natural logarithm.
void Ln_32f_A24(const float* src, float* dst, int len);
void Log10_32f_A24(const float* src, float* dst, int len);
void Sin_32f_A24(const float* src, float* dst, int len);
void Cos_32f_A24(const float* src, float* dst, int len);
/// Sine and cosine in one pass.
void SinCos_32f_A24(const float* src, float* dstSin, float* dstCos, int len);
void Tan_32f_A24(const float* src, float* dst, int len);
void Asin_32f_A24(const float* src, float* dst, int len);
void Acos_32f_A24(const float* src, float* dst, int len);
void Atan_32f_A24(const float* src, float* dst, int len);
/// Four-quadrant arctangent of y/x in [-pi, pi].
void Atan2_32f_A24(const float* y, const float* x, float* dst, int len);
void Sinh_32f_A24(const float* src, float* dst, int len);
void Cosh_32f_A24(const float* src, float* dst, int len);
void Tanh_32f_A24(const float* src, float* dst, int len);
void Asinh_32f_A24(const float* src, float* dst, int len);
void Acosh_32f_A24(const float* src, float* dst, int len);
void Atanh_32f_A24(const float* src, float* dst, int len);
/// dst = base^exponent element by element, with the special values of C's pow (a negative
/// base with a non-integral exponent gives NaN).
void Pow_32f_A24(const float* base, const float* exponent, float* dst, int len);
/// dst = src^exponent.
void Powx_32f_A24(const float* src, float* dst, int len, float exponent);

/// Principal square root of complex values (real part >= 0; the imaginary part takes the sign
/// of the source's imaginary part).
void Sqrt_32fc_A24(const Cplx* src, Cplx* dst, int len);
/// dst = exp(exponent * ln(base)) with the principal logarithm; the value for a zero base is
/// left to the caller's rule.
void Pow_32fc_A24(const Cplx* base, const Cplx* exponent, Cplx* dst, int len);
/// dst = exp(exponent * ln(src)).
void Powx_32fc_A24(const Cplx* src, Cplx* dst, int len, Cplx exponent);

}  // namespace kalvo::prims
