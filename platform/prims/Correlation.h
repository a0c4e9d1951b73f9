// Linear convolution and correlation, computed directly with double-precision sums.
#pragma once

#include "platform/prims/Types.h"

namespace kalvo::prims {

/// dst[k] = sum_i x[i]*h[k-i], k in [0, xLen + hLen - 1); both lengths >= 1.
void Conv_32f(const float* x, int xLen, const float* h, int hLen, float* dst);

/// Autocorrelation at lags 0..dstLen-1: r[k] = sum_i src[i+k]*conj(src[i]) over the overlap
/// (0 for lags at or beyond srcLen).
void AutoCorr_32f(const float* src, int srcLen, float* dst, int dstLen);
void AutoCorr_32fc(const Cplx* src, int srcLen, Cplx* dst, int dstLen);
/// The same divided by srcLen (biased estimate).
void AutoCorr_NormA_32f(const float* src, int srcLen, float* dst, int dstLen);
void AutoCorr_NormA_32fc(const Cplx* src, int srcLen, Cplx* dst, int dstLen);
/// The same with lag k divided by srcLen - k (unbiased estimate).
void AutoCorr_NormB_32f(const float* src, int srcLen, float* dst, int dstLen);
void AutoCorr_NormB_32fc(const Cplx* src, int srcLen, Cplx* dst, int dstLen);

/// Cross-correlation at lags lowLag..lowLag+dstLen-1:
/// dst[j] = sum_n a[n + lowLag + j]*conj(v[n]) over the indexes inside both arrays
/// (lags outside -vLen < lag < aLen give 0).
void CrossCorr_32f(const float* a, int aLen, const float* v, int vLen, float* dst, int dstLen, int lowLag);
void CrossCorr_32fc(const Cplx* a, int aLen, const Cplx* v, int vLen, Cplx* dst, int dstLen, int lowLag);

}  // namespace kalvo::prims
