#include "platform/prims/Threshold.h"

#include <cmath>

namespace kalvo::prims {
namespace {

// z scaled to magnitude level, in double precision. An infinite part leaves only the direction
// (atan2 of the parts), which gives the scaled value.
Cplx ToMagnitude(Cplx z, double mag, double level) {
  if (std::isinf(mag)) {
    const double a = std::atan2(static_cast<double>(z.Im), static_cast<double>(z.Re));
    return {static_cast<float>(level * std::cos(a)), static_cast<float>(level * std::sin(a))};
  }
  if (mag == 0) return {static_cast<float>(level), 0.0f};
  const double f = level / mag;
  return {static_cast<float>(z.Re * f), static_cast<float>(z.Im * f)};
}

inline double Magnitude(Cplx z) {
  const double x = z.Re, y = z.Im;
  return std::sqrt(x * x + y * y);
}

}  // namespace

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

void Threshold_LTValGTVal_32f(const float* src, float* dst, int len, float ltLevel, float ltValue,
                              float gtLevel, float gtValue) {
  for (int i = 0; i < len; ++i) {
    const float x = src[i];
    dst[i] = x < ltLevel ? ltValue : x > gtLevel ? gtValue : x;
  }
}

void Threshold_LTValGTVal_32f_I(float* srcDst, int len, float ltLevel, float ltValue, float gtLevel,
                                float gtValue) {
  Threshold_LTValGTVal_32f(srcDst, srcDst, len, ltLevel, ltValue, gtLevel, gtValue);
}

void Threshold_LTInv_32f(const float* src, float* dst, int len, float level) {
  for (int i = 0; i < len; ++i) {
    const float x = src[i];
    const float raised = std::fabs(x) < level ? (x == 0 ? level : std::copysign(level, x)) : x;
    dst[i] = 1.0f / raised;
  }
}

void Threshold_LTInv_32f_I(float* srcDst, int len, float level) {
  Threshold_LTInv_32f(srcDst, srcDst, len, level);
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
      dst[i] = {INFINITY, 0.0f};
    else if (std::isinf(n))
      dst[i] = {std::copysign(0.0f, z.Re), std::copysign(0.0f, -z.Im)};
    else
      dst[i] = {static_cast<float>(x / n), static_cast<float>(-y / n)};
  }
}

void Threshold_LTInv_32fc_I(Cplx* srcDst, int len, float level) {
  Threshold_LTInv_32fc(srcDst, srcDst, len, level);
}

}  // namespace kalvo::prims
