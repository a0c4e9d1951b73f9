// Thresholds: values (complex: magnitudes) beyond a level are replaced. NaN values compare
// false and pass unchanged.
#pragma once

#include "platform/prims/Types.h"

namespace kalvo::prims {

/// x < level becomes level.
void Threshold_LT_32f_I(float* srcDst, int len, float level);
/// x > level becomes level.
void Threshold_GT_32f_I(float* srcDst, int len, float level);
/// |z| < level becomes magnitude level with the phase kept (zero becomes (level, 0)); level >= 0.
void Threshold_LT_32fc_I(Cplx* srcDst, int len, float level);
/// |z| > level becomes magnitude level with the phase kept; level >= 0.
void Threshold_GT_32fc_I(Cplx* srcDst, int len, float level);

/// x < ltLevel becomes ltValue, x > gtLevel becomes gtValue.
void Threshold_LTValGTVal_32f(const float* src, float* dst, int len, float ltLevel, float ltValue,
                              float gtLevel, float gtValue);
void Threshold_LTValGTVal_32f_I(float* srcDst, int len, float ltLevel, float ltValue, float gtLevel,
                                float gtValue);

/// dst = 1/x after |x| is raised to at least level (sign kept, zero taken as +level); with
/// level 0 a zero gives the infinity of its sign.
void Threshold_LTInv_32f(const float* src, float* dst, int len, float level);
void Threshold_LTInv_32f_I(float* srcDst, int len, float level);
/// dst = 1/z after |z| is raised to at least level (phase kept, zero taken as (level, 0));
/// with level 0 a zero gives (+inf, 0).
void Threshold_LTInv_32fc(const Cplx* src, Cplx* dst, int len, float level);
void Threshold_LTInv_32fc_I(Cplx* srcDst, int len, float level);

}  // namespace kalvo::prims
