// Internal: loop bodies of the thresholds, included by each instruction-set unit (Loops*.cpp)
// into its own anonymous namespace; builtins only (see ArithLoops.h). NaN values compare false
// and pass unchanged.
#pragma once

#include "platform/prims/Types.h"

namespace {
namespace loops {

using kalvo::prims::Cplx;

// z scaled to magnitude level, in double precision. An infinite part leaves only the direction
// (atan2 of the parts), which gives the scaled value.
Cplx ToMagnitude(Cplx z, double mag, double level) {
  if (__builtin_isinf(mag)) {
    const double a = __builtin_atan2(static_cast<double>(z.Im), static_cast<double>(z.Re));
    return {static_cast<float>(level * __builtin_cos(a)), static_cast<float>(level * __builtin_sin(a))};
  }
  if (mag == 0) return {static_cast<float>(level), 0.0f};
  const double f = level / mag;
  return {static_cast<float>(z.Re * f), static_cast<float>(z.Im * f)};
}

inline double Magnitude(Cplx z) {
  const double x = z.Re, y = z.Im;
  return __builtin_sqrt(x * x + y * y);
}

void Threshold_LT_32f_I(float* srcDst, int len, float level) {
  for (int i = 0; i < len; ++i) srcDst[i] = srcDst[i] < level ? level : srcDst[i];
}

void Threshold_GT_32f_I(float* srcDst, int len, float level) {
  for (int i = 0; i < len; ++i) srcDst[i] = srcDst[i] > level ? level : srcDst[i];
}

void Threshold_LT_32fc_I(Cplx* srcDst, int len, float level) {
  for (int i = 0; i < len; ++i) {
    const double m = Magnitude(srcDst[i]);
    if (m < level) srcDst[i] = ToMagnitude(srcDst[i], m, level);
  }
}

void Threshold_GT_32fc_I(Cplx* srcDst, int len, float level) {
  for (int i = 0; i < len; ++i) {
    const double m = Magnitude(srcDst[i]);
    if (m > level) srcDst[i] = ToMagnitude(srcDst[i], m, level);
  }
}

void Threshold_LTValGTVal_32f(const float* src, float* dst, int len, float ltLevel, float ltValue, float gtLevel,
                              float gtValue) {
  for (int i = 0; i < len; ++i) {
    const float x = src[i];
    dst[i] = x < ltLevel ? ltValue : x > gtLevel ? gtValue : x;
  }
}

void Threshold_LTInv_32f(const float* src, float* dst, int len, float level) {
  for (int i = 0; i < len; ++i) {
    const float x = src[i];
    const float raised = __builtin_fabsf(x) < level ? (x == 0 ? level : __builtin_copysignf(level, x)) : x;
    dst[i] = 1.0f / raised;
  }
}

void Threshold_LTInv_32fc(const Cplx* src, Cplx* dst, int len, float level) {
  for (int i = 0; i < len; ++i) {
    Cplx z = src[i];
    const double m = Magnitude(z);
    if (m < level) z = ToMagnitude(z, m, level);
    const double x = z.Re, y = z.Im;
    const double n = x * x + y * y;
    // 1/z = conj(z)/|z|^2, exact enough in double for any single z
    if (n == 0)
      dst[i] = {__builtin_inff(), 0.0f};
    else if (__builtin_isinf(n))
      dst[i] = {__builtin_copysignf(0.0f, z.Re), __builtin_copysignf(0.0f, -z.Im)};
    else
      dst[i] = {static_cast<float>(x / n), static_cast<float>(-y / n)};
  }
}

}  // namespace loops
}  // namespace
