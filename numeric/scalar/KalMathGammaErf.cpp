// Special functions of the scalar core: gamma and log-gamma (real and complex), factorial,
// regularized incomplete gamma, error function and its inverse, normal quantile.
//
// Arithmetic runs in the extended format like the rest of the scalar core, but the logarithms,
// exponentials and sines are the single-precision routines Ln, Exp, Sin, FixAngle and CplxLn:
// their arguments and results are rounded to single, which sets the accuracy of every path that
// uses them (the rational and series paths of Gamma use none and keep double accuracy).
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstddef>

#include "numeric/KalMath.h"
#include "numeric/scalar/KalMathExt.h"

namespace kalvo {

using detail::Ext;
using detail::PiExt;

namespace {

using XC = std::complex<Ext>;

constexpr double kDoubleNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDoubleInf = std::numeric_limits<double>::infinity();

/// Coefficients of x^0 upward, evaluated by Horner's rule.
template <size_t N>
Ext Poly(const std::array<Ext, N>& C, Ext X) {
  Ext r = C[N - 1];
  for (size_t i = N - 1; i-- > 0;) r = r * X + C[i];
  return r;
}

// ---- Real gamma and log-gamma ----

/// gamma(2 + t) = P(t)/Q(t) on t in [0, 1).
constexpr std::array<Ext, 8> kGammaP = {
    1.0L, 0.83780043015731267L, 0.36295154366402392L, 0.11130628160193616L,
    0.023853632434611083L, 0.0040926668283940360L, 0.00045429319606080093L,
    0.000042127604874716220L};
constexpr std::array<Ext, 9> kGammaQ = {
    1.0L, 0.41501609505884554L, -0.22435109056703292L, -0.046338876712445342L,
    0.027737065658400730L, -0.00079559336824947380L, -0.0012377992466531523L,
    0.00023465840591606350L, -0.000013971485174761705L};

/// 1/(x gamma(x)) for 0 <= x <= 1/32 and for -1/32 <= x < 0.
constexpr std::array<Ext, 9> kSmallPos = {
    1.0L, 0.57721566490153286L, -0.65587807152025407L, -0.042002635034033441L,
    0.16653861137208052L, -0.042197733607059155L, -0.0096220233604062716L,
    0.0072205994780369100L, -0.0011939450513815100L};
constexpr std::array<Ext, 9> kSmallNeg = {
    1.0L, 0.57721566490153286L, -0.65587807152025365L, -0.042002635034021129L,
    0.16653861139444135L, -0.042197733437311917L, -0.0096219111550359767L,
    0.0072208372618931700L, -0.0011333741672438944L};

/// Correction T(w) of Stirling's formula for gamma: fitted for x <= 1024, the first six terms of
/// Stirling's series above.
constexpr std::array<Ext, 9> kStirlingFit = {
    0.08333333333333331801L, 0.003472222222230075L, -0.0026813271618763043L,
    -0.00022947197478731854L, 0.0007840334842744753L, 0.00006989332260623193L,
    -0.000595023755405633L, -0.00002363848809501759L, 0.0007147391378143611L};
constexpr std::array<Ext, 6> kStirlingSeries = {
    1.0L / 12, 1.0L / 288, -139.0L / 51840, -571.0L / 2488320, 163879.0L / 209018880,
    5246819.0L / 75246796800};

/// ln gamma(2 + t) = t N(t)/D(t) on t in [0, 1).
constexpr std::array<Ext, 7> kLnGammaN = {
    -8875666.7836507038L, -20039374.181038152L, -16255680.625437006L, -6111225.0120052143L,
    -1104326.8146914643L, -87238.715228435115L, -2163.6908276438129L};
constexpr std::array<Ext, 8> kLnGammaD = {
    -20993367.177578959L, -31386464.076561827L, -17854332.870450782L, -4814940.3794118822L,
    -622744.11640662195L, -34035.708405343047L, -513.94814844353701L, 1.0L};

/// Correction U(1/x^2) of Stirling's formula for ln gamma.
constexpr std::array<Ext, 7> kLnStirling = {
    0.083333333333333314484L, -0.0027777777777503497L, 0.0007936507795855071L,
    -0.0005952345851765688L, 0.0008412723297322498L, -0.001880801938119377L,
    0.004885026142432270781L};

TSample Single(Ext X) { return static_cast<TSample>(X); }

bool IsPole(Ext X) { return X == 0 || (X < 0 && std::trunc(X) == X); }

/// 1/(x gamma(x)) for abs(x) <= 1/32.
Ext SmallSeries(Ext X) { return X >= 0 ? Poly(kSmallPos, X) : Poly(kSmallNeg, X); }

/// Distance of Q from its nearest integer, in (-0.5, 0.5]: the argument of the reflection sine.
Ext ReflectionOffset(Ext Q) {
  const Ext p = std::trunc(Q);
  const Ext z = Q - p;
  return z > 0.5L ? Q - (p + 1) : z;
}

/// Stirling's formula for x > 13. The exponent is rounded to single for Exp, so gamma
/// overflows where that exponential does (from x = 35.3 on), as the single routines do.
Ext GammaStirling(Ext X) {
  const Ext w = 1 / X;
  const Ext t = X > 1024 ? Poly(kStirlingSeries, w) : Poly(kStirlingFit, w);
  const Ext e = (X - 0.5L) * Ln(Single(X)) - X;
  return Ext{sqrt2pi} * Exp(Single(e)) * (1 + w * t);
}

/// gamma(x) for abs(x) <= 13, x not a pole: the recurrence moves x into [2, 3) (or to the small
/// series near 0) and collects the factors in r. Steps of 1 are exact in the extended format
/// for every double x that gets here, so x never lands on 3.
Ext GammaNear(Ext X) {
  Ext r = 1;
  while (X >= 3) {
    X -= 1;
    r *= X;
  }
  while (X < -0.03125L) {
    r /= X;
    X += 1;
  }
  if (X <= 0.03125L) return r / (X * SmallSeries(X));
  while (X < 2) {
    r /= X;
    X += 1;
  }
  if (X == 2) return r;
  const Ext t = X - 2;
  return r * Poly(kGammaP, t) / Poly(kGammaQ, t);
}

/// Stirling's formula for ln gamma(x), x >= 13.
Ext LnGammaStirling(Ext X) {
  const Ext q = (X - 0.5L) * Ln(Single(X)) - X + Ext{lnsqrt2pi};
  if (X > 1e10L) return q;
  return q + Poly(kLnStirling, 1 / (X * X)) / X;
}

/// Ln of a positive value; beyond the single range (1/x of a tiny double) the logarithm is
/// formed in the extended format instead of overflowing to +INF.
Ext LnOfProduct(Ext V) { return V > FLT_MAX ? std::log(V) : Ext{Ln(Single(V))}; }

// ---- Complex log-gamma ----

/// Stirling coefficients B_2k/(2k(2k-1)), k = 1 .. 8, stored as singles.
constexpr std::array<TSample, 8> kCplxStirling = {
    1.0f / 12, -1.0f / 360, 1.0f / 1260, -1.0f / 1680, 1.0f / 1188, -691.0f / 360360, 1.0f / 156,
    -3617.0f / 122400};

/// Below this real part the recurrence would take more than about ten thousand steps (and never
/// end for the largest singles); the reflection formula replaces it there.
constexpr Ext kReflectBelow = -10000;

XC Load(const TCplx& Z) { return {Z.Re, Z.Im}; }
TCplx Store(const XC& Z) { return {Single(Z.real()), Single(Z.imag())}; }

/// (z - 0.5) ln z - z + ln(2 pi)/2 + sum of c_k z^-(2k-1), for Re z >= 9.
XC CplxLnGammaStirling(const XC& Z) {
  const XC iz = Ext{1} / Z;
  const XC iz2 = iz * iz;
  std::array<XC, 8> pw;
  pw[0] = iz;
  for (size_t k = 1; k < pw.size(); ++k) pw[k] = pw[k - 1] * iz2;
  XC sum = 0;
  for (size_t k = pw.size(); k-- > 0;) sum += Ext{kCplxStirling[k]} * pw[k];
  return (Z - Ext{0.5L}) * Load(CplxLn(Store(Z))) - Z + Ext{ln2pidiv2} + sum;
}

/// ln gamma(z) for Im z >= 0 from the reflection formula written without a branch jump:
/// ln gamma(z) = ln(2 pi) + i pi z - i pi/2 - ln(1 - e^(2 pi i z)) - ln gamma(1 - z).
/// Both sides are analytic in the upper half-plane and agree for z = iy, y large; on the real
/// axis it is their limit from above, as is the recurrence. The fractional part of x is exact,
/// so e^(2 pi i x) keeps its digits for large x; 1 - e^(2 pi i z) is formed without cancellation.
XC CplxLnGammaReflected(const XC& Z) {
  const Ext x = Z.real();
  const Ext y = Z.imag();
  const Ext f = std::fmod(x, Ext{1});
  const Ext e = std::exp(-2 * PiExt * y);
  const Ext h = std::sin(PiExt * f);
  const Ext re = -std::expm1(-2 * PiExt * y) + 2 * e * h * h;  // 1 - e cos(2 pi f)
  const Ext im = -e * std::sin(2 * PiExt * f);
  const XC ln1 = {std::log(std::hypot(re, im)), std::atan2(im, re)};
  const XC lead = {std::log(2 * PiExt) - PiExt * y, PiExt * x - PiExt / 2};
  return lead - ln1 - CplxLnGammaStirling(Ext{1} - Z);
}

// ---- Incomplete gamma and error function ----

constexpr Ext kLnSqrt2PiExt = 0.91893853320467274178032973640561764L;

/// ln of the factor X^A e^-X / gamma(A) in front of the series and the continued fraction.
/// Up to A = 13 it is A Ln(X) - X - LnGamma(A) with the single-precision logarithms. Above, those
/// terms grow like A ln A while their difference stays small, and one rounding of Ln(X) to
/// single would leave nothing of it (results outside [0, 1] from A of about 1e5 on). There it
/// comes from Stirling's formula for ln gamma in the extended format, the large terms cancelled
/// by hand: A (ln(1 + t) - t) + ln(A)/2 - ln sqrt(2 pi) - U(1/A^2)/A with t = (X - A)/A.
Ext IncompleteGammaExponent(TSample A, TSample X) {
  if (A <= 13) return Ext{A} * Ln(X) - X - LnGamma(A);
  const Ext a = A;
  const Ext t = (Ext{X} - a) / a;
  return a * (std::log1p(t) - t) + std::log(a) / 2 - kLnSqrt2PiExt - Poly(kLnStirling, 1 / (a * a)) / a;
}

/// 2/sqrt(pi).
constexpr Ext kTwoDivSqrtPi = 1.1283791670955125738961589031215452L;

}  // namespace

double Gamma(double X) {
  if (std::isnan(X) || X == -kDoubleInf) return kDoubleNaN;  // no limit at -INF
  if (X == kDoubleInf) return kDoubleInf;
  const Ext x = X;
  // Sign at the poles and of the reflected value: -1 where Trunc(abs(x)) is even (x <= 0).
  const Ext s = (x > 0 || std::fmod(std::trunc(std::fabs(x)), Ext{2}) != 0) ? 1 : -1;
  if (IsPole(x)) return static_cast<double>(s * std::numeric_limits<Ext>::infinity());
  if (std::fabs(x) <= 13) return static_cast<double>(GammaNear(x));
  if (x >= 0) return static_cast<double>(GammaStirling(x));
  const Ext q = -x;
  const Ext sine = Sin(Single(Ext{pi} * ReflectionOffset(q)));
  return static_cast<double>(s * Ext{pi} / std::fabs(q * sine * GammaStirling(q)));
}

double LnGamma(double X) {
  if (std::isnan(X) || X == -kDoubleInf) return kDoubleNaN;
  Ext x = X;
  // ln abs(gamma) tends to +INF at every pole.
  if (IsPole(x) || x > Ext{LnGammaLimit}) return kDoubleInf;
  if (std::fabs(x) > 34) {
    if (x >= 0) return static_cast<double>(LnGammaStirling(x));
    const Ext q = -x;
    const Ext sine = Sin(FixAngle(Single(Ext{pi} * ReflectionOffset(q))));
    // abs: the sine is negative where the offset is, and Ln of it would be NaN.
    return static_cast<double>(Ext{lnpi} - Ln(Single(std::fabs(q * sine))) - LnGammaStirling(q));
  }
  if (x >= 13) return static_cast<double>(LnGammaStirling(x));
  Ext r = 1;
  while (x >= 3) {
    x -= 1;
    r *= x;
  }
  while (x < 2) {
    if (std::fabs(x) <= 0.03125L) return static_cast<double>(LnOfProduct(std::fabs(r / (x * SmallSeries(x)))));
    r /= x;
    x += 1;
  }
  const Ext lnr = Ln(Single(std::fabs(r)));
  if (x == 2) return static_cast<double>(lnr);
  const Ext t = x - 2;
  return static_cast<double>(lnr + t * Poly(kLnGammaN, t) / Poly(kLnGammaD, t));
}

double Factorial(int32_t N) {
  if (N < 0) return -kDoubleNaN;
  if (N > static_cast<int32_t>(FactorialLimit)) return kDoubleInf;
  if (N >= static_cast<int32_t>(FactorialTable.size())) return Gamma(N + 1.0);
  return FactorialTable[static_cast<size_t>(N)];
}

TCplx CplxLnGamma(const TCplx& Z) {
  // Poles: real, not positive, integral (Int truncates toward zero).
  if (Z.Im == 0 && Z.Re <= 0 && std::trunc(Ext{Z.Re} - 1e-8L) == Z.Re) return cinf;
  if (Z.Im < 0) return CplxConj(CplxLnGamma(CplxConj(Z)));
  XC z = Load(Z);
  if (z.real() < kReflectBelow) return Store(CplxLnGammaReflected(z));
  // ln gamma(z) = ln gamma(z + n) - sum of ln(z + k): the principal logarithms add up to the
  // branch that is continuous in the upper half-plane. Unit steps are exact in the extended z.
  XC logs = 0;
  while (z.real() < 9) {
    logs += Load(CplxLn(Store(z)));
    z += Ext{1};
  }
  return Store(CplxLnGammaStirling(z) - logs);
}

TCplx CplxGamma(const TCplx& Z) {
  const TCplx w = CplxLnGamma(Z);
  if (w.Re >= 75) return cinf;
  if (w.Re < -200) return CplxZero;
  return CplxExp(w);  // NaN stays NaN
}

TSample IncompleteGamma(TSample A, TSample X) {
  if (!(A > 0) || !(X > 0)) return 0;
  // The limits, where the series and the fraction would run on infinities.
  if (std::isinf(X)) return std::isinf(A) ? nan : 1;
  if (std::isinf(A)) return 0;
  const TSample factor = Exp(Single(IncompleteGammaExponent(A, X)));
  if (X < Ext{A} + 1) {
    // The series stops once a term falls below SampleEps of the sum. The terms shrink slowly
    // for large A, and the tail left behind is about sqrt(A) SampleEps of the sum.
    Ext a = A;
    Ext d = 1 / a;
    Ext s = d;
    do {
      a += 1;
      d = d * X / a;
      s += d;
    } while (std::fabs(d) >= std::fabs(s) * SampleEps);
    return Single(factor * s);
  }
  // Continued fraction of the upper function Q by the modified Lentz method, in single precision.
  TSample b = X + 1 - A;
  TSample c = 1 / SampleMinPositive;
  TSample d = 1 / b;
  TSample h = d;
  for (int32_t i = 1;; ++i) {
    const TSample fi = static_cast<TSample>(i);
    const TSample an = -fi * (fi - A);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < SampleMinPositive) d = SampleMinPositive;
    c = b + an / c;
    if (std::fabs(c) < SampleMinPositive) c = SampleMinPositive;
    d = 1 / d;
    const TSample del = d * c;
    h *= del;
    if (!(std::fabs(del - 1) >= SampleEps)) break;  // converged, or a NaN del
  }
  return Single(1 - Ext{factor} * h);
}

TSample Erf(TSample X) {
  if (std::isnan(X)) return X;  // the incomplete gamma would turn it into 0
  // Below 2^-63 the square leaves the normal single range and the incomplete gamma would lose
  // its digits (and give 0 once it underflows); erf(x) = 2x/sqrt(pi) to far beyond single there.
  if (std::fabs(X) < 0x1p-63f) return Single(kTwoDivSqrtPi * X);
  const TSample p = IncompleteGamma(0.5f, X * X);
  return X < 0 ? -p : p;
}

TSample ErfInv(TSample Y) {
  if (std::fabs(Y) > 1) RaiseKalvoError("abs(y) > 0");
  // Two steps below the largest single: the value stands for the infinite limit.
  constexpr TSample kEdge = std::bit_cast<TSample>(0x7F7FFFFDu);
  if (Y == 1) return kEdge;
  if (Y == -1) return -kEdge;
  Ext x = 0;  // the first guess; 0 for NaN
  if (std::fabs(Y) <= 0.7f) {
    const Ext z = Ext{Y} * Y;
    x = Y * (((-0.14054333f * z + 0.91462487f) * z - 1.6453496f) * z + 0.8862269f) /
        ((((0.012229801f * z - 0.3290975f) * z + 1.4427105f) * z - 2.1183777f) * z + 1);
  } else if (std::fabs(Y) < 1) {
    const Ext tail = (1 - Ext{std::fabs(Y)}) / 2;
    const Ext z = Single(std::sqrt(-Ext{Ln(Single(tail))}));
    x = (((1.6413453f * z + 3.4295678f) * z - 1.6249065f) * z - 1.9708405f) /
        ((1.6370678f * z + 3.5438893f) * z + 1);
    if (Y < 0) x = -x;
  }
  TSample r = Single(x);
  for (int step = 0; step < 2; ++step) {
    const Ext slope = kTwoDivSqrtPi * Exp(Single(-Ext{r} * r));
    r = Single(r - (Ext{Erf(r)} - Y) / slope);
  }
  return r;
}

TSample NormalQuantile(TSample P, TSample Mean, TSample Sigma) {
  if (!(P >= 0 && P <= 1 && Sigma > 0)) return nan;  // also a NaN P or Sigma
  if (P == 0) return -inf;
  if (P == 1) return inf;
  return Single(Mean + Ext{Sigma} * sqrt2 * ErfInv(2 * P - 1));
}

}  // namespace kalvo
