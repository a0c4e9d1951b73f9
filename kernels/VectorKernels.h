// Single-precision vector kernels of the kernel library: element-wise operations that mix real and
// complex operands, remainder, sign, part exchange, ramps, cumulative sums, complex power, complex
// gather and scatter, and pointer accessors.
//
// Conventions: arrays belong to the caller and hold at least Count elements; counts, increments,
// lags, masks and indexes are signed 32-bit integers; a real scalar comes by value, a complex scalar
// through a pointer to one element. No kernel checks its arguments, allocates or reports an error;
// a Count of zero (or below) writes nothing. A destination may be the very array of the source
// named "in place" at its declaration; otherwise it must not overlap any source. Name suffix: 'c'
// complex, 'd' real operand, first letter first operand, then "_s".
#pragma once

#include <stdint.h>

#include "kernels/KernelExport.h"
#include "kernels/KernelTypes.h"

/* Two-vector element-wise kernels: Dst[i] := f(A[i], B[i]) for i < Count. */

/// a * conj(b), formed in double precision; in place with Dst = A.
KALVO_EXPORT void ConjMulcc_s(const TKernelCplx* A, const TKernelCplx* B, TKernelCplx* Dst, int32_t Count);
/// a * conj(b) / |b|^2 in double precision (zero divisor: NaN in both parts); in place with Dst = A.
KALVO_EXPORT void DivVeccc_s(const TKernelCplx* A, const TKernelCplx* B, TKernelCplx* Dst, int32_t Count);
/// Real a over complex b: a * conj(b) / |b|^2 in double precision.
KALVO_EXPORT void DivVecdc_s(const float* A, const TKernelCplx* B, TKernelCplx* Dst, int32_t Count);
/// Complex a over real b: a * b / b^2 in double precision; in place with Dst = A.
KALVO_EXPORT void DivVeccd_s(const TKernelCplx* A, const float* B, TKernelCplx* Dst, int32_t Count);
/// (a.Re * b, a.Im * b); in place with Dst = A.
KALVO_EXPORT void MulVeccd_s(const TKernelCplx* A, const float* B, TKernelCplx* Dst, int32_t Count);
/// (a - b.Re, -b.Im).
KALVO_EXPORT void SubVecdc_s(const float* A, const TKernelCplx* B, TKernelCplx* Dst, int32_t Count);
/// (a.Re - b, a.Im); in place with Dst = A.
KALVO_EXPORT void SubVeccd_s(const TKernelCplx* A, const float* B, TKernelCplx* Dst, int32_t Count);
/// (a.Re + b, a.Im); in place with Dst = A.
KALVO_EXPORT void AddVeccd_s(const TKernelCplx* A, const float* B, TKernelCplx* Dst, int32_t Count);

/* Vector-with-scalar kernels: Dst[i] := f(Src[i], Value). Members without letters, 'c' and 'cd'
   work in place with Dst = Src; 'dc' members turn a real source into a complex destination. */

/// s + v.
KALVO_EXPORT void AddValue_s(const float* Src, float* Dst, float Value, int32_t Count);
KALVO_EXPORT void AddValuec_s(const TKernelCplx* Src, TKernelCplx* Dst, const TKernelCplx* Value, int32_t Count);
KALVO_EXPORT void AddValuecd_s(const TKernelCplx* Src, TKernelCplx* Dst, float Value, int32_t Count);
KALVO_EXPORT void AddValuedc_s(const float* Src, TKernelCplx* Dst, const TKernelCplx* Value, int32_t Count);
/// v - s.
KALVO_EXPORT void SubFromValue_s(const float* Src, float* Dst, float Value, int32_t Count);
KALVO_EXPORT void SubFromValuec_s(const TKernelCplx* Src, TKernelCplx* Dst, const TKernelCplx* Value, int32_t Count);
KALVO_EXPORT void SubFromValuecd_s(const TKernelCplx* Src, TKernelCplx* Dst, float Value, int32_t Count);
KALVO_EXPORT void SubFromValuedc_s(const float* Src, TKernelCplx* Dst, const TKernelCplx* Value, int32_t Count);
/// s * v.
KALVO_EXPORT void ScaleByValue_s(const float* Src, float* Dst, float Value, int32_t Count);
KALVO_EXPORT void ScaleByValuec_s(const TKernelCplx* Src, TKernelCplx* Dst, const TKernelCplx* Value, int32_t Count);
KALVO_EXPORT void ScaleByValuecd_s(const TKernelCplx* Src, TKernelCplx* Dst, float Value, int32_t Count);
KALVO_EXPORT void ScaleByValuedc_s(const float* Src, TKernelCplx* Dst, const TKernelCplx* Value, int32_t Count);
/// v / s: a plain IEEE division for reals; every complex quotient in double precision, a zero
/// divisor giving NaN in both parts.
KALVO_EXPORT void DivideValue_s(const float* Src, float* Dst, float Value, int32_t Count);
KALVO_EXPORT void DivideValuec_s(const TKernelCplx* Src, TKernelCplx* Dst, const TKernelCplx* Value, int32_t Count);
KALVO_EXPORT void DivideValuecd_s(const TKernelCplx* Src, TKernelCplx* Dst, float Value, int32_t Count);
KALVO_EXPORT void DivideValuedc_s(const float* Src, TKernelCplx* Dst, const TKernelCplx* Value, int32_t Count);

/* Remainder, sign and part exchange. */

/// a - b * q with q = a / b truncated to a signed 32-bit integer; a zero divisor returns a.
KALVO_EXPORT void Rem_s(const float* A, const float* B, float* Dst, int32_t Count);
/// s - v * q with q = s * (1 / v) truncated to a signed 32-bit integer; a zero divisor returns s.
KALVO_EXPORT void RemVal_s(const float* Src, float Value, float* Dst, int32_t Count);
/// Sign of a real: 1, -1, or 0 for zero and NaN.
KALVO_EXPORT void Sgndd_s(const float* Src, float* Dst, int32_t Count);
/// Complex sign (decided by the real part, then by the imaginary part) into a real destination.
KALVO_EXPORT void Sgncd_s(const TKernelCplx* Src, float* Dst, int32_t Count);
/// Complex sign as (sign, 0).
KALVO_EXPORT void Sgncc_s(const TKernelCplx* Src, TKernelCplx* Dst, int32_t Count);
/// Real sign as (sign, 0).
KALVO_EXPORT void Sgndc_s(const float* Src, TKernelCplx* Dst, int32_t Count);
/// B[i] negated where A[i] is negative, zeroed where it is zero, kept where it is positive or NaN
/// (a complex A with a zero real part decides by its imaginary part).
KALVO_EXPORT void SgnMul_s(const float* A, float* B, int32_t Count);
KALVO_EXPORT void SgnMulc_s(const TKernelCplx* A, TKernelCplx* B, int32_t Count);
KALVO_EXPORT void SgnMulcd_s(const TKernelCplx* A, float* B, int32_t Count);
KALVO_EXPORT void SgnMuldc_s(const float* A, TKernelCplx* B, int32_t Count);
/// i * s = (-s.Im, s.Re); in place with Dst = Src.
KALVO_EXPORT void MulI_s(const TKernelCplx* Src, TKernelCplx* Dst, int32_t Count);
/// (s.Im, s.Re); in place with Dst = Src.
KALVO_EXPORT void Flip_s(const TKernelCplx* Src, TKernelCplx* Dst, int32_t Count);
/// (s.Im, -s.Re); in place with Dst = Src.
KALVO_EXPORT void FlipConj_s(const TKernelCplx* Src, TKernelCplx* Dst, int32_t Count);
/// Dst[Count-1-i] := Src[i]; in place with Dst = Src.
KALVO_EXPORT void Reverse_s(const TKernelCplx* Src, TKernelCplx* Dst, int32_t Count);

/* Generation, accumulation and power. */

/// Dst[i] := Offset + i * Step, each element from its index.
KALVO_EXPORT void Rampc_s(TKernelCplx* Dst, int32_t Count, const TKernelCplx* Offset, const TKernelCplx* Step);
/// Running sum; in place with Dst = Src.
KALVO_EXPORT void CumSum_s(const float* Src, float* Dst, int32_t Count);
KALVO_EXPORT void CumSumc_s(const TKernelCplx* Src, TKernelCplx* Dst, int32_t Count);
/// Dst[i] := Src[i] for i < Lag, then Src[i] + Dst[i-Lag]; in place with Dst = Src. A Lag below 1
/// writes nothing.
KALVO_EXPORT void CumSumDelta_s(const float* Src, float* Dst, int32_t Count, int32_t Lag);
KALVO_EXPORT void CumSumDeltac_s(const TKernelCplx* Src, TKernelCplx* Dst, int32_t Count, int32_t Lag);
/// Principal value exp(b * log a) in double precision; 0^b is 0 for Re b > 0 and a^0 is 1.
KALVO_EXPORT void Powc_s(const TKernelCplx* A, const TKernelCplx* B, TKernelCplx* Dst, int32_t Count);
/// Largest integer not above s.
KALVO_EXPORT void Floor_s(const float* Src, float* Dst, int32_t Count);
/// Smallest integer not below s.
KALVO_EXPORT void Ceil_s(const float* Src, float* Dst, int32_t Count);

/* Gather and scatter. A mask selects element i only when Mask[i] > 0. */

/// Copies the selected elements to the front of Dst in order and returns how many it copied.
KALVO_EXPORT int32_t PackByMask_s(int32_t Count, const float* Src, float* Dst, const int32_t* Mask);
KALVO_EXPORT int32_t PackByMaskc_s(int32_t Count, const TKernelCplx* Src, TKernelCplx* Dst, const int32_t* Mask);
/// Dst[i] := Src[i * Incr].
KALVO_EXPORT void vdpackic_s(int32_t Count, const TKernelCplx* Src, int32_t Incr, TKernelCplx* Dst);
/// Dst[i] := Src[Index[i]].
KALVO_EXPORT void vdpackvc_s(int32_t Count, const TKernelCplx* Src, const int32_t* Index, TKernelCplx* Dst);
/// Copies the selected elements to the front of Dst in order.
KALVO_EXPORT void vdpackmc_s(int32_t Count, const TKernelCplx* Src, const int32_t* Mask, TKernelCplx* Dst);
/// Dst[i * Incr] := Src[i].
KALVO_EXPORT void vdunpackic_s(int32_t Count, const TKernelCplx* Src, TKernelCplx* Dst, int32_t Incr);
/// Dst[Index[i]] := Src[i].
KALVO_EXPORT void vdunpackvc_s(int32_t Count, const TKernelCplx* Src, TKernelCplx* Dst, const int32_t* Index);
/// The selected places of Dst take Src[0], Src[1], ... in order; the others stay as they were.
KALVO_EXPORT void vdunpackmc_s(int32_t Count, const TKernelCplx* Src, TKernelCplx* Dst, const int32_t* Mask);

/* Pointer accessors. */

/// Stores the single V at P and returns it.
KALVO_EXPORT float SetValToPtr_s(void* P, float V);
/// Stores the 32-bit integer V at P and returns it.
KALVO_EXPORT int32_t SetValIToPtr(void* P, int32_t V);
/// Copies the 32-bit value at P to Out.
KALVO_EXPORT void GetValFromPtr_s(const void* P, void* Out);
/// Second name of GetValFromPtr_s (the same entry).
KALVO_EXPORT void GetValIFromPtr(const void* P, void* Out);
/// Copies the complex element at V to P.
KALVO_EXPORT void SetValcToPtr_s(TKernelCplx* P, const TKernelCplx* V);
/// Copies the complex element at P to Out.
KALVO_EXPORT void GetValcFromPtr_s(const TKernelCplx* P, TKernelCplx* Out);
/// Returns the single at P.
KALVO_EXPORT float GetValFromPtrf_s(const float* P);
