// Filling, copying, moving, reversing, resampling by whole factors, ramps and sorting.
#pragma once

#include <cstdint>

#include "platform/prims/Types.h"

namespace kalvo::prims {

/// dst = src; the arrays must not overlap.
void Copy_32f(const float* src, float* dst, int len);
void Copy_32fc(const Cplx* src, Cplx* dst, int len);
void Copy_8u(const uint8_t* src, uint8_t* dst, int len);
/// dst = src for arrays that may overlap.
void Move_32f(const float* src, float* dst, int len);
void Move_32fc(const Cplx* src, Cplx* dst, int len);

/// Every element := val.
void Set_32f(float* dst, int len, float val);
void Set_32fc(Cplx* dst, int len, Cplx val);
/// Every element := +0.
void Zero_32f(float* dst, int len);
void Zero_32fc(Cplx* dst, int len);

/// dst[i] = src[len - 1 - i]; the arrays must not overlap.
void Flip_32f(const float* src, float* dst, int len);
/// Reverses in place.
void Flip_32f_I(float* srcDst, int len);

/// dst[k] = src[phase + k*factor] for every such index below srcLen; returns the count written,
/// (srcLen - phase + factor - 1) / factor. Requires factor >= 1 and 0 <= phase < factor.
int SampleDown_32fc(const Cplx* src, int srcLen, Cplx* dst, int factor, int phase);
/// dst[k*factor + phase] = src[k], zeros elsewhere; writes and returns srcLen*factor values.
/// Requires factor >= 1 and 0 <= phase < factor.
int SampleUp_32f(const float* src, int srcLen, float* dst, int factor, int phase);

/// dst[i] = offset + i*slope, computed in double precision and rounded once.
void VectorSlope_32f(float* dst, int len, double offset, double slope);

/// Sorts ascending in place; NaN values go to the end.
void SortAscend_32f_I(float* srcDst, int len);

}  // namespace kalvo::prims
