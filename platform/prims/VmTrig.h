// Internal: sine and cosine of single-precision arguments of moderate size (up to 2^20 rad),
// computed in double precision and rounded once. Included by VmLoops.h after it defines W, the
// lanes of one vector; written with the compiler's generic vector types, so that every
// instruction-set unit computes the same values.
//
// The argument is reduced by a multiple k of pi/2 (k even for the sine, odd for the cosine) to
// r in [-pi/2, pi/2]: pi/2 is split into a 25-bit head, whose products with k < 2^28 are exact,
// and a 53-bit tail, which is accurate enough for every single below 2^20. The sine of r is an
// odd polynomial of degree 11 fitted to its relative error (below 2^-35 on [-pi/2, pi/2]), so
// the result stays within the rounding of the final conversion plus a tiny fraction of a unit
// (checked on every single up to 2^20 against the double-precision library: at most 0.5004 ulp).
#pragma once

namespace {

namespace trig {

typedef float VF __attribute__((vector_size(4 * W)));
typedef int VI __attribute__((vector_size(4 * W)));
typedef double VD __attribute__((vector_size(8 * W)));
typedef long long VL __attribute__((vector_size(8 * W)));

constexpr double kInvPi = 0x1.45f306dc9c883p-2;
constexpr double kPiO2Hi = 0x1.921fb50000000p+0;
constexpr double kPiO2Lo = 0x1.110b4611a6263p-26;
constexpr double kRound = 0x1.8p52;  // adding and subtracting it rounds to an integer
// sin(r) = r + r^3 P(r^2) on |r| <= pi/2 (scripts/fit_sine_poly.py fits it).
constexpr double kP0 = -0x1.555555476951bp-3;
constexpr double kP1 = 0x1.11110c49fcde2p-7;
constexpr double kP2 = -0x1.a017d99f2e090p-13;
constexpr double kP3 = 0x1.7170800665c00p-19;
constexpr double kP4 = -0x1.9a688575c0000p-26;

/// Largest magnitude (as single-precision bits) the double-precision path takes: 2^20.
constexpr int kMidHighBits = 0x49800000;
/// Below this magnitude, 125, the library's single-precision path is exact enough and faster.
constexpr int kMidLowBits = 0x42fa0000;

/// sin(x) when Cosine is false, cos(x) when it is true, for |x| <= 2^20.
template <bool Cosine>
inline VF SinCosMid(VF Xf) {
  const VD x = __builtin_convertvector(Xf, VD);
  // m = nearest integer to x/pi (minus a half for the cosine); k = 2m (+1).
  const VD t = (Cosine ? x * kInvPi - 0.5 : x * kInvPi) + kRound;
  const VD m = t - kRound;
  const VD k = Cosine ? m + m + 1.0 : m + m;
  const VD r = (x - k * kPiO2Hi) - k * kPiO2Lo;
  const VD z = r * r;
  const VD p = kP0 + z * (kP1 + z * (kP2 + z * (kP3 + z * kP4)));
  const VD s = r + (r * z) * p;
  // sin(x) = (-1)^m sin(r); cos(x) = -(-1)^m sin(r). The low bits of t hold m.
  const VL sign = (((VL)t + (Cosine ? 1 : 0)) & 1) << 63;
  return __builtin_convertvector((VD)((VL)s ^ sign), VF);
}

/// Lanes of magnitude within (125, 2^20]; NaN is not among them.
inline VI MidLanes(VF Xf) {
  const VI a = (VI)Xf & 0x7fffffff;
  return (a > kMidLowBits) & (a <= kMidHighBits);
}

}  // namespace trig

// The sine or cosine of W values: moderate arguments in double precision, the others (small,
// huge, infinite or NaN) through Lib. A value's result depends on the value alone, not on the
// other lanes of its vector.
template <bool Cosine, class Lib>
inline trig::VF SinCosBlend(trig::VF X, Lib lib) {
  const trig::VI mid = trig::MidLanes(X);
  int any = 0, all = -1;
  for (int k = 0; k < W; ++k) {
    any |= mid[k];
    all &= mid[k];
  }
  if (all) return trig::SinCosMid<Cosine>(X);
  const trig::VF l = lib(X);
  if (!any) return l;
  const trig::VF m = trig::SinCosMid<Cosine>(X);
  return (trig::VF)(((trig::VI)m & mid) | ((trig::VI)l & ~mid));
}

}  // namespace
