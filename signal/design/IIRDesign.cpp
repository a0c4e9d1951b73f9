// Analog lowpass prototypes and the designs built on them: transformation to the wanted type and
// edges, bilinear transform, and the three output forms. The elliptic zero-pole and
// transfer-function designs are carried in extended precision (ExtendedZp.h).
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "numeric/routines/Polynoms.h"
#include "signal/IIRFilters.h"
#include "signal/design/ExtendedZp.h"
#include "signal/design/LinearSystems.h"
#include "signal/design/LinearSystemsCommon.h"

namespace kalvo {

using linsys::TCplxX;
using linsys::ToCplx;
using linsys::ValueAt;

namespace {

constexpr long double Pi = pi;  // the single-precision constant, widened

// The public calls take the filter type as a plain uint8_t that is compared with these values, so
// renumbering them would change what callers get.
enum TFilterCode : uint8_t { ftcLowpass, ftcHighpass, ftcBandpass, ftcBandstop };

/// What selects a prototype: the method, its order and ripples.
struct TSpec {
  TIirFilterMethod Method;
  int32_t Order;
  // Both in dB. The entry points fill this struct by position, so Chebyshev II has to pass 0 for
  // Rp to reach Rs, and the order of the fields must stay as it is.
  TSample Rp = 0, Rs = 0;
};

// Rounds the extended values once, on the way out. The destination is made complex even when the
// roots are all real or the list is empty.
void Store(const std::vector<TCplxX>& Values, TVec& Dst) {
  Dst.Size(static_cast<int32_t>(Values.size()), true);
  for (size_t i = 0; i < Values.size(); ++i) Dst.CValues()[i] = ToCplx(Values[i]);
}

/// Re(∏(-p) / ∏(-z)); an empty set contributes 1.
TSample GainFromRoots(const TVec& Z, const TVec& P) {
  // With this K the response K·∏(s − z)/∏(s − p) is exactly 1 at s = 0. The products run over the
  // roots already rounded to single, so the gain fits the stored roots rather than the extended
  // ones. No root in Z may be 0.
  TCplxX num = 1, den = 1;
  for (int32_t i = 0; i < P.Length(); ++i) num *= -ValueAt(P, i);
  for (int32_t i = 0; i < Z.Length(); ++i) den *= -ValueAt(Z, i);
  return static_cast<TSample>((num / den).real());
}

long double Theta(int32_t I, int32_t N) { return (2.0L * I + 1) * Pi / (2.0L * N) + Pi / 2; }

}  // namespace

void ButterPrototype(int32_t Order, TVec& Z, TVec& P, TSample& K) {
  // A negative order is treated as 0: no poles, and GainFromRoots then gives K = 1.
  const int32_t n = std::max(Order, 0);
  std::vector<TCplxX> p;
  for (int32_t i = 1; i <= n / 2; ++i) {
    // Each step adds one conjugate pair on the unit circle. For n = 3 and i = 1 the angle is π/6 +
    // π/2 = 2π/3, giving −0.5 ± 0.866j; the real pole −1 is added after the loop because the order
    // is odd.
    const long double t = (2.0L * i - 1) * Pi / (2.0L * n) + Pi / 2;
    p.push_back({std::cos(t), std::sin(t)});
    p.push_back({std::cos(t), -std::sin(t)});
  }
  if (n % 2 == 1) p.push_back(-1);
  Z.Size(0, true);
  Store(p, P);
  K = GainFromRoots(Z, P);
}

void ChebyshevIPrototype(int32_t Order, TVec& Z, TVec& P, TSample Rp, TSample& K) {
  const int32_t n = std::max(Order, 0);
  // The ripple as a factor: the squared response falls to 1/(1 + eps²) at the bottom of the
  // ripple. Rp = 3 dB gives eps² = 10^0.3 − 1 ≈ 0.995.
  const long double eps = std::sqrt(std::pow(10.0L, 0.1L * Rp) - 1);
  const long double mu = std::asinh(1 / eps) / n;
  std::vector<TCplxX> p;
  // The poles lie on an ellipse with half-axis sinh(mu) along the real axis and cosh(mu) along the
  // imaginary one. For n = 0 mu is infinite, but the loop does not run and mu is not used.
  for (int32_t i = 0; i < n; ++i) p.push_back({std::sinh(mu) * std::cos(Theta(i, n)), std::cosh(mu) * std::sin(Theta(i, n))});
  Z.Size(0, true);
  Store(p, P);
  K = GainFromRoots(Z, P);
  // An even order starts at the bottom of its ripple at s = 0, not at the top, so the unit gain
  // from GainFromRoots is lowered by √(1 + eps²). For 3 dB the response at 0 becomes about 0.708;
  // without this the pass band would rise above 1.
  if (n % 2 == 0) K = static_cast<TSample>(K / std::sqrt(eps * eps + 1));
}

void ChebyshevIIPrototype(int32_t Order, TVec& Z, TVec& P, TSample Rs, TSample& K) {
  const int32_t n = std::max(Order, 0);
  const long double mu = std::asinh(std::sqrt(std::pow(10.0L, 0.1L * Rs) - 1)) / n;
  std::vector<TCplxX> z, p;
  auto zero = [&](int32_t i) { return TCplxX(0, 1 / std::cos((2.0L * i + 1) * Pi / (2.0L * n))); };
  if (n % 2 == 1) {
    // The middle zero lies at infinity and is left out.
    for (int32_t i = 0; i < (n - 1) / 2; ++i) {
      // Zeros come in pairs counted from both ends, which steps over the middle index where the
      // cosine is 0. For n = 3 the angles π/6 and 5π/6 give the zeros +1.1547j and −1.1547j.
      z.push_back(zero(i));
      z.push_back(TCplxX(0, 1 / std::cos((2.0L * n - 2 * i - 1) * Pi / (2.0L * n))));
    }
  } else {
    for (int32_t i = 0; i < n; ++i) z.push_back(zero(i));
  }
  for (int32_t i = 0; i < n; ++i)
    p.push_back(1.0L / TCplxX(std::sinh(mu) * std::cos(Theta(i, n)), std::cosh(mu) * std::sin(Theta(i, n))));
  Store(z, Z);
  Store(p, P);
  K = GainFromRoots(Z, P);
}

void EllipticPrototype(int32_t Order, TVec& Z, TVec& P, TSample Rp, TSample Rs, TSample& K) {
  // Designed in extended precision and rounded once.
  iir::StoreZp(iir::EllipticPrototypeX(Order, Rp, Rs), Z, P, K);
}

void BesselPrototype(int32_t Order, TVec& Z, TVec& P, TSample& K) {
  const int32_t n = Order;
  K = 1;
  Z.Size(0, true);
  // Reverse Bessel polynomial, highest power first: θn = s²·θ(n-2) + (2n-1)·θ(n-1).
  std::vector<long double> prev2 = {1, 1}, prev = {1, 3, 3}, theta;
  if (n == 1) theta = prev2;
  if (n == 2) theta = prev;
  // Growing prev2 by two trailing zeros multiplies it by s², and prev is added aligned at the
  // constant term. For k = 3: {1, 1, 0, 0} plus 5·{1, 3, 3} gives {1, 6, 15, 15}, that is s³ + 6s²
  // + 15s + 15.
  for (int32_t k = 3; k <= n; ++k) {
    theta = prev2;
    theta.resize(theta.size() + 2, 0);
    for (size_t i = 0; i < prev.size(); ++i) theta[theta.size() - prev.size() + i] += (2.0L * k - 1) * prev[i];
    prev2 = prev;
    prev = theta;
  }
  TKalvoTemp<TVec> poly;
  poly->Size(static_cast<int32_t>(theta.size()));
  for (size_t i = 0; i < theta.size(); ++i) poly->Values()[i] = static_cast<TSample>(theta[i]);
  PolyRoots(*poly, P);
  // The product (n+1)…(2n) divided by 2ⁿ is the constant term of the polynomial, so sigma is the
  // n-th root of that term. For n = 3: 4·5·6 = 120, and 120/8 = 15. Dividing the poles by sigma
  // makes the product of their magnitudes 1, which is why K can stay 1 for a unit response at s =
  // 0.
  double prod = 1;
  for (int32_t k = n + 1; k <= 2 * n; ++k) prod *= k;
  const long double sigma = std::pow(static_cast<long double>(prod), 1.0L / n) / 2;
  P.ExtendToComplex(true);
  std::vector<TCplxX> p;
  for (int32_t i = 0; i < P.Length(); ++i) p.push_back(ValueAt(P, i) / sigma);
  Store(p, P);
}

namespace {

// Each method is handed only the ripples it uses. A method not named here falls back to
// Butterworth.
void Prototype(const TSpec& S, TVec& Z, TVec& P, TSample& K) {
  switch (S.Method) {
    case fimChebyshevI: ChebyshevIPrototype(S.Order, Z, P, S.Rp, K); break;
    case fimChebyshevII: ChebyshevIIPrototype(S.Order, Z, P, S.Rs, K); break;
    case fimElliptic: EllipticPrototype(S.Order, Z, P, S.Rp, S.Rs, K); break;
    case fimBessel: BesselPrototype(S.Order, Z, P, K); break;
    default: ButterPrototype(S.Order, Z, P, K); break;
  }
}

/// Natural frequency Wn and bandwidth Bw of the cutoffs, pre-warped for a sampling frequency
/// of 2 unless NoPreWarp.
void PrepareCutoff(std::span<const TSample> CutoffFreq, bool NoPreWarp, uint8_t FilterType, TSample& Wn, TSample& Bw) {
  const bool band = FilterType == ftcBandpass || FilterType == ftcBandstop;
  if (!band && CutoffFreq.size() != 1) RaiseKalvoError("(Length(CutoffFreq) <> 1)");
  if (band && CutoffFreq.size() != 2) RaiseKalvoError("(Length(CutoffFreq) <> 2)");
  // PreWarp(f, 2) is 4·tan(πf/2), the inverse of the frequency mapping of the bilinear transform
  // at the same sampling frequency, so f = 0.5 becomes 4. The 2 must match the one given to
  // BilinearZp and BilinearSs.
  auto warp = [&](TSample f) { return NoPreWarp ? f : PreWarp(f, 2); };
  if (!band) {
    Wn = warp(CutoffFreq[0]);
    Bw = 0;
  } else {
    // The edges are warped before the width and centre are taken, because the warping is not
    // linear. Edges 0.25 and 0.5 become 1.657 and 4, so Bw = 2.343 and Wn = √6.627 = 2.574, the
    // geometric and not the arithmetic mean.
    const TSample u1 = warp(CutoffFreq[0]), u2 = warp(CutoffFreq[1]);
    Bw = u2 - u1;
    Wn = std::sqrt(u1 * u2);
  }
}

/// The zeros an all-pole prototype gets from the transformation, exactly.
void ExactZeros(int32_t N, uint8_t FilterType, bool Analog, TVec& Z, TSample Wn) {
  std::vector<TCplxX> z;
  // Wn is the warped analog frequency, so a digital notch needs its angle on the unit circle:
  // 2·atan(Wn/4). Wn = 4 gives π/2 and the zeros ±j.
  const long double w = Analog ? Wn : 2 * std::atan2(static_cast<long double>(Wn), 4.0L);
  const TCplxX up = Analog ? TCplxX(0, Wn) : std::polar(1.0L, w);
  switch (FilterType) {
    case ftcLowpass:
      if (!Analog) z.assign(N, -1);
      break;
    case ftcHighpass: z.assign(N, Analog ? 0 : 1); break;
    case ftcBandpass:
      // Half of the 2N band-pass zeros lie at s = 0, which maps to z = 1. The other half lie at
      // infinity: the analog form leaves them out, while in the digital form they sit at z = −1.
      z.assign(N, Analog ? 0 : 1);
      if (!Analog) z.insert(z.end(), N, -1);
      break;
    default:
      for (int32_t i = 0; i < N; ++i) {
        z.push_back(up);
        z.push_back(std::conj(up));
      }
  }
  Store(z, Z);
}

/// Response of the zeros and poles without gain at the point where the type's gain is 1.
TSample DigitalReferenceGain(const TVec& Z, const TVec& P, uint8_t FilterType, TSample Wn) {
  switch (FilterType) {
    case ftcLowpass:
    case ftcBandstop: return ZpGainAt(Z, P, 1);
    case ftcHighpass: return ZpGainAt(Z, P, -1);
    case ftcBandpass: {
      const long double w = Pi * UnWarp(Wn, 2);
      return ZpResponseAt(Z, P, TCplx{static_cast<TSample>(std::cos(w)), static_cast<TSample>(std::sin(w))});
    }
    default: RaiseKalvoError("FilterType not suported!");
  }
}

// Builds the prototype as zeros and poles, turns it into a state-space system and transforms that
// system in place. Returns the natural frequency used, which ExactZeros needs later. The gain k is
// absorbed into C and D by ZpToSs, so it is not carried any further.
TSample SsDesign(const TSpec& S, std::span<const TSample> CutoffFreq, uint8_t FilterType, bool Analog, TKal& A,
                 TVec& B, TVec& C, TSample& D) {
  const bool checked = S.Method == fimChebyshevI || S.Method == fimChebyshevII || S.Method == fimElliptic;
  if (checked && S.Order > MaxIirOrder) RaiseKalvoError("Order > MaxIirOrder");
  if ((S.Method == fimChebyshevII || S.Method == fimElliptic) && CutoffFreq.size() > 2)
    RaiseKalvoError("CutoffFreq.Length > 2");
  TSample wn, bw;
  PrepareCutoff(CutoffFreq, Analog, FilterType, wn, bw);
  auto [z, p] = CreateTemps<TVec, TVec>();
  TSample k;
  Prototype(S, *z, *p, k);
  ZpToSs(*z, *p, k, A, B, C, D);
  switch (FilterType) {
    case ftcLowpass: LpToLpSs(A, B, C, D, wn); break;
    case ftcHighpass: LpToHpSs(A, B, C, D, wn); break;
    case ftcBandpass: LpToBpSs(A, B, C, D, wn, bw); break;
    default: LpToBsSs(A, B, C, D, wn, bw); break;
  }
  // The bilinear step comes last, on edges warped for this same sampling frequency; that is what
  // puts them back at the requested digital frequencies.
  if (!Analog) BilinearSs(A, B, C, D, 2);
  return wn;
}

TSample ZpDesign(const TSpec& S, std::span<const TSample> CutoffFreq, uint8_t FilterType, bool Analog, TVec& Z,
                 TVec& P, TSample& K, TIirFrequencyTransform Transform) {
  // Elliptic designs leave here for each Transform, so the routes below serve the other methods
  // only.
  if (S.Method == fimElliptic) {
    long double wn;
    iir::StoreZp(iir::EllipticZpX(S.Order, CutoffFreq, S.Rp, S.Rs, FilterType, Analog, Transform, wn), Z, P, K);
    return static_cast<TSample>(wn);
  }
  const bool allPole = S.Method == fimButter || S.Method == fimChebyshevI || S.Method == fimBessel;
  TSample wn, bw;
  switch (Transform) {
    case ftStateSpaceAnalog: {
      auto [a, b, c] = CreateTemps<TKal, TVec, TVec>();
      TSample d;
      wn = SsDesign(S, CutoffFreq, FilterType, Analog, *a, *b, *c, d);
      SsToZp(*a, *b, *c, d, Z, P, K);
      // The zeros of an all-pole design are repeated many times at one or two points, where
      // computed roots scatter most. Their positions are known in advance, so they replace the
      // computed ones; the poles and K stay.
      if (allPole) ExactZeros(S.Order, FilterType, Analog, Z, wn);
      return wn;
    }
    case ftZeroPoleAnalog: {
      PrepareCutoff(CutoffFreq, Analog, FilterType, wn, bw);
      Prototype(S, Z, P, K);
      switch (FilterType) {
        case ftcLowpass: LpToLpZp(Z, P, K, wn); break;
        case ftcHighpass: LpToHpZp(Z, P, K, wn); break;
        case ftcBandpass: LpToBpZp(Z, P, K, wn, bw); break;
        default: LpToBsZp(Z, P, K, wn, bw); break;
      }
      if (!Analog) {
        BilinearZp(Z, P, K, 2, true);
        // These bandstops are scaled to a gain of exactly 1 at z = 1, even orders included.
        if (FilterType == ftcBandstop && (S.Method == fimChebyshevI || S.Method == fimElliptic))
          K = 1 / DigitalReferenceGain(Z, P, FilterType, wn);
      }
      return wn;
    }
    default: {
      const bool rippled = S.Method == fimChebyshevI || S.Method == fimChebyshevII || S.Method == fimElliptic;
      if (rippled && Analog) RaiseKalvoError("Analog not supported with ftZeroPoleDiscrete");
      // Cutoffs stay unwarped here: the digital transformations work directly on frequencies given
      // as fractions of half the sampling rate.
      PrepareCutoff(CutoffFreq, true, FilterType, wn, bw);
      Prototype(S, Z, P, K);
      BilinearZp(Z, P, K, 2, true);
      // The prototype's edge of 1 rad/s after the bilinear step: 2/π·atan(1/4) ≈ 0.156. The
      // digital transformations move the filter from this edge to the wanted one.
      const TSample wc = UnWarp(1, 2);
      switch (FilterType) {
        case ftcLowpass: DigitalLpToLp(Z, P, K, wn, wc); break;
        case ftcHighpass: DigitalLpToHp(Z, P, K, wn, wc); break;
        case ftcBandpass: DigitalLpToBp(Z, P, K, wn, bw, wc); break;
        default: DigitalLpToBs(Z, P, K, wn, bw, wc); break;
      }
      return wn;
    }
  }
}

TSample TfDesign(const TSpec& S, std::span<const TSample> CutoffFreq, uint8_t FilterType, bool Analog, TVec& Num,
                 TVec& Den, TIirFrequencyTransform Transform) {
  if (S.Method == fimElliptic) {
    long double wn;
    iir::StoreTf(iir::EllipticZpX(S.Order, CutoffFreq, S.Rp, S.Rs, FilterType, Analog, Transform, wn), Num, Den);
    return static_cast<TSample>(wn);
  }
  auto [z, p] = CreateTemps<TVec, TVec>();
  TSample k;
  // The zero-pole design does all the work, so each Transform means the same here as there; ZpToTf
  // then multiplies the gain into Num and pads it to the length of Den.
  const TSample wn = ZpDesign(S, CutoffFreq, FilterType, Analog, *z, *p, k, Transform);
  ZpToTf(*z, *p, k, Num, Den);
  if (Num.Complex()) Num.ExtendToComplex(false);
  if (Den.Complex()) Den.ExtendToComplex(false);
  return wn;
}

}  // namespace

// The returned frequency is the pre-warped one for a digital design by the two analog routes. For
// an analog design or the discrete route it is the cutoff as given, or the geometric mean of two
// cutoffs.
TSample ButterZp(int32_t Order, std::span<const TSample> CutoffFreq, uint8_t FilterType, bool Analog, TVec& Z,
                 TVec& P, TSample& K, TIirFrequencyTransform Transform) {
  return ZpDesign({fimButter, Order}, CutoffFreq, FilterType, Analog, Z, P, K, Transform);
}
TSample ChebyshevIZp(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rp, uint8_t FilterType, bool Analog,
                     TVec& Z, TVec& P, TSample& K, TIirFrequencyTransform Transform) {
  return ZpDesign({fimChebyshevI, Order, Rp}, CutoffFreq, FilterType, Analog, Z, P, K, Transform);
}
TSample ChebyshevIIZp(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rs, uint8_t FilterType,
                      bool Analog, TVec& Z, TVec& P, TSample& K, TIirFrequencyTransform Transform) {
  return ZpDesign({fimChebyshevII, Order, 0, Rs}, CutoffFreq, FilterType, Analog, Z, P, K, Transform);
}
TSample EllipticZp(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rp, TSample Rs, uint8_t FilterType,
                   bool Analog, TVec& Z, TVec& P, TSample& K, TIirFrequencyTransform Transform) {
  return ZpDesign({fimElliptic, Order, Rp, Rs}, CutoffFreq, FilterType, Analog, Z, P, K, Transform);
}
// The Bessel prototype is scaled by its constant term, not to a half-power edge, so for orders
// above 1 the gain at the cutoff is not 1/√2. An order 2 lowpass has 1/√3 there.
TSample BesselZp(int32_t Order, std::span<const TSample> CutoffFreq, uint8_t FilterType, bool Analog, TVec& Z,
                 TVec& P, TSample& K, TIirFrequencyTransform Transform) {
  return ZpDesign({fimBessel, Order}, CutoffFreq, FilterType, Analog, Z, P, K, Transform);
}

TSample ButterTf(int32_t Order, std::span<const TSample> CutoffFreq, uint8_t FilterType, bool Analog, TVec& Num,
                 TVec& Den, TIirFrequencyTransform Transform) {
  return TfDesign({fimButter, Order}, CutoffFreq, FilterType, Analog, Num, Den, Transform);
}
TSample ChebyshevITf(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rp, uint8_t FilterType, bool Analog,
                     TVec& Num, TVec& Den, TIirFrequencyTransform Transform) {
  return TfDesign({fimChebyshevI, Order, Rp}, CutoffFreq, FilterType, Analog, Num, Den, Transform);
}
TSample ChebyshevIITf(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rs, uint8_t FilterType,
                      bool Analog, TVec& Num, TVec& Den, TIirFrequencyTransform Transform) {
  return TfDesign({fimChebyshevII, Order, 0, Rs}, CutoffFreq, FilterType, Analog, Num, Den, Transform);
}
TSample EllipticTf(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rp, TSample Rs, uint8_t FilterType,
                   bool Analog, TVec& Num, TVec& Den, TIirFrequencyTransform Transform) {
  return TfDesign({fimElliptic, Order, Rp, Rs}, CutoffFreq, FilterType, Analog, Num, Den, Transform);
}
TSample BesselTf(int32_t Order, std::span<const TSample> CutoffFreq, uint8_t FilterType, bool Analog, TVec& Num,
                 TVec& Den, TIirFrequencyTransform Transform) {
  return TfDesign({fimBessel, Order}, CutoffFreq, FilterType, Analog, Num, Den, Transform);
}

// The state-space forms have no Transform argument: they are built by the state-space route, the
// one system that ftStateSpaceAnalog converts to zeros and poles.
TSample ButterSs(int32_t Order, std::span<const TSample> CutoffFreq, uint8_t FilterType, bool Analog, TKal& A,
                 TVec& B, TVec& C, TSample& D) {
  return SsDesign({fimButter, Order}, CutoffFreq, FilterType, Analog, A, B, C, D);
}
TSample ChebyshevISs(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rp, uint8_t FilterType, bool Analog,
                     TKal& A, TVec& B, TVec& C, TSample& D) {
  return SsDesign({fimChebyshevI, Order, Rp}, CutoffFreq, FilterType, Analog, A, B, C, D);
}
TSample ChebyshevIISs(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rs, uint8_t FilterType,
                      bool Analog, TKal& A, TVec& B, TVec& C, TSample& D) {
  return SsDesign({fimChebyshevII, Order, 0, Rs}, CutoffFreq, FilterType, Analog, A, B, C, D);
}
// Only the prototype is computed in extended precision here. It is rounded before SsDesign
// transforms it, unlike EllipticZp and EllipticTf, which round after the last step.
TSample EllipticSs(int32_t Order, std::span<const TSample> CutoffFreq, TSample Rp, TSample Rs, uint8_t FilterType,
                   bool Analog, TKal& A, TVec& B, TVec& C, TSample& D) {
  return SsDesign({fimElliptic, Order, Rp, Rs}, CutoffFreq, FilterType, Analog, A, B, C, D);
}
TSample BesselSs(int32_t Order, std::span<const TSample> CutoffFreq, uint8_t FilterType, bool Analog, TKal& A,
                 TVec& B, TVec& C, TSample& D) {
  return SsDesign({fimBessel, Order}, CutoffFreq, FilterType, Analog, A, B, C, D);
}

}  // namespace kalvo
