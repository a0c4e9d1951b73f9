// Complex arrays: conjugates, parts, magnitude, phase, power and the polar form.
#pragma once

#include "platform/prims/Types.h"

namespace kalvo::prims {

/// dst = conj(src).
void Conj_32fc(const Cplx* src, Cplx* dst, int len);
void Conj_32fc_I(Cplx* srcDst, int len);

/// dstRe = Re src.
void Real_32fc(const Cplx* src, float* dstRe, int len);
/// dstIm = Im src.
void Imag_32fc(const Cplx* src, float* dstIm, int len);
/// Splits complex values into their real and imaginary parts.
void CplxToReal_32fc(const Cplx* src, float* dstRe, float* dstIm, int len);
/// Joins real and imaginary parts: dst = re + i*im (re and im may be the same array).
void RealToCplx_32f(const float* re, const float* im, Cplx* dst, int len);

/// dst = |src|, without overflow or underflow of the intermediate square.
void Magnitude_32fc(const Cplx* src, float* dst, int len);
/// dst = |src|^2.
void PowerSpectr_32fc(const Cplx* src, float* dst, int len);
/// dst = arg src in [-pi, pi] (atan2 of the imaginary and real parts).
void Phase_32fc(const Cplx* src, float* dst, int len);
/// Magnitude and phase in one call.
void CartToPolar_32fc(const Cplx* src, float* dstMag, float* dstPhase, int len);
/// dst = mag * (cos phase + i sin phase).
void PolarToCart_32fc(const float* mag, const float* phase, Cplx* dst, int len);

}  // namespace kalvo::prims
