// Internal: sine and cosine of single-precision arguments up to 2^20 rad. Included by VmLoops.h
// after it defines W, the lanes of one vector, and Isa; written with the compiler's generic
// vector types.
//
// Units with fused multiply-add stay in single precision: x is reduced by the nearest multiple q
// of pi/2 to r in about [-pi/4, pi/4], kept as a sum hi + lo of two singles (pi/2 is split into
// three singles; the first product is exact through the fused multiply-add, the second is split
// exactly and added exactly), and the sine or the cosine of r, by the quadrant, comes from a
// polynomial in hi plus the first-order term of lo. Checked on every single up to 2^20 against
// the double-precision library: at most 0.75 ulp.
//
// Units without it compute the arguments above 125 in double precision and round once. The
// argument is reduced by a multiple k of pi/2 (k even for the sine, odd for the cosine) to r in
// [-pi/2, pi/2]: pi/2 is split into a 25-bit head, whose products with k < 2^28 are exact, and a
// 53-bit tail, which is accurate enough for every single below 2^20. The sine of r is an odd
// polynomial of degree 11 fitted to its relative error (below 2^-35 on [-pi/2, pi/2]), so the
// result stays within the rounding of the final conversion plus a tiny fraction of a unit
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

/// Largest magnitude (as single-precision bits) the own paths take: 2^20.
constexpr int kHighBits = 0x49800000;
/// Without fused multiply-add, the library takes the arguments up to 125, where its
/// single-precision path is exact enough and faster than the double-precision one.
constexpr int kMidLowBits = 0x42fa0000;

// Single-precision path. scripts/fit_sine_poly.py fits the polynomials on |r| <= pi/4 + 0.035:
// with 2/pi rounded to a single, x 2/pi may round to the farther quotient near the middle of a
// quadrant, leaving r up to 0.031 beyond pi/4.
constexpr float kTwoOverPiF = 0x1.45f306p-1f;
constexpr float kRoundF = 0x1.8p23f;  // adding and subtracting it rounds to an integer
constexpr float kPiO2F1 = 0x1.921fb6p+0f;
constexpr float kPiO2F2 = -0x1.777a5cp-25f;
constexpr float kPiO2F3 = -0x1.ee59dap-50f;
// sin(r) = r + r^3 (S0 + z (S1 + z (S2 + z S3))), z = r^2, S0 the single nearest -1/6
constexpr float kS0 = -0x1.555556p-3f;
constexpr float kS1 = 0x1.11116ap-7f;
constexpr float kS2 = -0x1.a04ce2p-13f;
constexpr float kS3 = 0x1.787870p-19f;
// cos(r) = 1 - z/2 + z^2 (C0 + z (C1 + z C2))
constexpr float kC0 = 0x1.555546p-5f;
constexpr float kC1 = -0x1.6c0a28p-10f;
constexpr float kC2 = 0x1.9959f2p-16f;

inline VF Splat(float X) { return VF{} + X; }

/// A*B + C rounded once, through the unit's instruction (I is Isa; a template so that units
/// without the instruction never name it).
template <class I>
inline VF Fma(VF A, VF B, VF C) {
  return (VF)I::Fma((typename I::V)A, (typename I::V)B, (typename I::V)C);
}

/// sin(x) when Cosine is false, cos(x) when it is true, for |x| <= 2^20 and x not zero (the sum
/// below loses the sign of -0).
template <bool Cosine, class I>
inline VF SinCosSingle(VF X) {
  const VF t = Fma<I>(X, Splat(kTwoOverPiF), Splat(kRoundF));
  const VF q = t - kRoundF;
  // r = x - q pi/2 = hi + lo: x - q P1 is exact (a multiple of 2^-24 below 1); q P2 = ph + pl
  // exactly; r1 - ph = hi + e exactly, by the fast two-sum, as r1 is a multiple of the spacing of
  // ph; the rest is far below the last bit of hi.
  const VF r1 = Fma<I>(-q, Splat(kPiO2F1), X);
  const VF ph = q * kPiO2F2;
  const VF pl = Fma<I>(q, Splat(kPiO2F2), -ph);
  const VF hi = r1 - ph;
  const VF e = -ph - (hi - r1);
  const VF lo = Fma<I>(-q, Splat(kPiO2F3), e - pl);
  const VF z = hi * hi;
  // cos(hi) = w + (eps + z^2 C(z)), w = 1 - hi^2/2 rounded and eps its exact rounding error;
  // cos(r) subtracts hi lo, sin(r) adds lo w.
  const VF h = hi * 0.5f;
  const VF w = Fma<I>(-h, hi, Splat(1.0f));
  const VF eps = Fma<I>(-h, hi, 1.0f - w);
  const VF cp = Fma<I>(Fma<I>(Splat(kC2), z, Splat(kC1)), z, Splat(kC0));
  const VF c = w + Fma<I>(-hi, lo, Fma<I>(z * z, cp, eps));
  const VF sp = Fma<I>(Fma<I>(Fma<I>(Splat(kS3), z, Splat(kS2)), z, Splat(kS1)), z, Splat(kS0));
  const VF s = hi + Fma<I>(hi * z, sp, lo * w);
  // sin(x) = sin(r), cos(r), -sin(r), -cos(r) for q = 0, 1, 2, 3 modulo 4 (cos(x): q + 1).
  // The low bits of t hold q.
  const VI n = (VI)t + (Cosine ? 1 : 0);
  const VI odd = (n & 1) != 0;
  return (VF)((((VI)c & odd) | ((VI)s & ~odd)) ^ ((n & 2) << 30));
}

/// sin(x) when Cosine is false, cos(x) when it is true, for |x| <= 2^20.
template <bool Cosine>
inline VF SinCosDouble(VF Xf) {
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

/// Lanes the own paths take: magnitudes within (0, 2^20] with fused multiply-add, within
/// (125, 2^20] without; NaN is not among them.
inline VI OwnLanes(VF Xf) {
  const VI a = (VI)Xf & 0x7fffffff;
  return (a > (Isa::kFma ? 0 : kMidLowBits)) & (a <= kHighBits);
}

/// Lanes of M from A, the others from B.
inline VF Select(VI M, VF A, VF B) { return (VF)(((VI)A & M) | ((VI)B & ~M)); }

}  // namespace trig

// The sine or cosine of W values: the arguments up to 2^20 as above, the others (zero, huge,
// infinite, NaN, and without fused multiply-add the small ones) through Lib. A value's result
// depends on the value alone, not on the other lanes of its vector.
template <bool Cosine, class Lib>
inline trig::VF SinCosBlend(trig::VF X, Lib lib) {
  const auto own = [](trig::VF x) {
    if constexpr (Isa::kFma)
      return trig::SinCosSingle<Cosine, Isa>(x);
    else
      return trig::SinCosDouble<Cosine>(x);
  };
  const trig::VI lanes = trig::OwnLanes(X);
  const int bits = Isa::SignBits((Isa::V)lanes);
  if (bits == (1 << W) - 1) return own(X);
  const trig::VF l = lib(X);
  if (!bits) return l;
  return trig::Select(lanes, own(X), l);
}

}  // namespace
