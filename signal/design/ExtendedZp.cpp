// The elliptic prototype and the zero-pole transformations in extended precision.
#include "signal/design/ExtendedZp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "signal/design/EllipticIntegral.h"

namespace kalvo::iir {

using linsys::BandTransform;
using linsys::SplitRoots;

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;
constexpr long double Eps = 1.192093e-7L;

enum TFilterCode : uint8_t { ftcLowpass, ftcHighpass, ftcBandpass, ftcBandstop };

/// ∏(S − v) over Values; 1 for none.
TCplxX ProductAt(const std::vector<TCplxX>& Values, TCplxX S) {
  TCplxX prod = 1;
  for (const TCplxX& v : Values) prod *= S - v;
  return prod;
}

/// Re(∏(S − z)/∏(S − p)).
long double ResponseAt(const TZpX& Zp, TCplxX S) { return (ProductAt(Zp.Z, S) / ProductAt(Zp.P, S)).real(); }

/// Re(∏(−p)/∏(−z)).
long double GainFromRoots(const TZpX& Zp) { return (ProductAt(Zp.P, 0) / ProductAt(Zp.Z, 0)).real(); }

/// 10^(X/10) − 1 without the cancellation of a small X.
long double DbToPowerExcess(long double X) { return std::expm1(X / 10 * std::numbers::ln10_v<long double>); }

// ---- Analog transformations ----

/// Natural frequency and bandwidth of the cutoffs, pre-warped for a sampling frequency of 2
/// unless NoPreWarp.
void PrepareCutoff(std::span<const TSample> CutoffFreq, bool NoPreWarp, uint8_t FilterType, long double& Wn,
                   long double& Bw) {
  const bool band = FilterType == ftcBandpass || FilterType == ftcBandstop;
  if (!band && CutoffFreq.size() != 1) RaiseKalvoError("(Length(CutoffFreq) <> 1)");
  if (band && CutoffFreq.size() != 2) RaiseKalvoError("(Length(CutoffFreq) <> 2)");
  auto warp = [&](TSample F) { return NoPreWarp ? F : 4 * std::tan(Pi * F / 2); };
  if (!band) {
    Wn = warp(CutoffFreq[0]);
    Bw = 0;
  } else {
    const long double u1 = warp(CutoffFreq[0]), u2 = warp(CutoffFreq[1]);
    Bw = u2 - u1;
    Wn = std::sqrt(u1 * u2);
  }
}

void LpToLp(TZpX& S, long double Wo) {
  for (TCplxX& r : S.Z) r *= Wo;
  for (TCplxX& r : S.P) r *= Wo;
  S.K *= std::pow(Wo, static_cast<long double>(S.P.size()) - static_cast<long double>(S.Z.size()));
}

void LpToHp(TZpX& S, long double Wo) {
  const size_t np = S.P.size();
  S.K *= ResponseAt(S, 0);
  for (TCplxX& r : S.Z) r = Wo / r;
  for (TCplxX& r : S.P) r = Wo / r;
  // Every zero at infinity of the lowpass becomes a zero at 0.
  S.Z.resize(std::max(np, S.Z.size()), TCplxX(0));
}

void LpToBp(TZpX& S, long double Wo, long double Bw) {
  const size_t nz = S.Z.size(), np = S.P.size();
  for (TCplxX& r : S.Z) r *= Bw / 2;
  for (TCplxX& r : S.P) r *= Bw / 2;
  S.P = SplitRoots(S.P, Wo);
  S.Z = SplitRoots(S.Z, Wo);
  S.Z.resize(S.Z.size() + (np > nz ? np - nz : 0), TCplxX(0));  // zeros at infinity → 0
  S.K *= std::pow(Bw, static_cast<long double>(np) - static_cast<long double>(nz));
}

/// TrueGain keeps the response's scale (the state-space route); otherwise K becomes 1, as the
/// zero-pole route leaves it.
void LpToBs(TZpX& S, long double Wo, long double Bw, bool TrueGain) {
  const size_t nz = S.Z.size(), np = S.P.size();
  const long double gain = TrueGain ? S.K * ResponseAt(S, 0) : 1;
  for (TCplxX& r : S.P) r = (Bw / 2) / r;
  S.P = SplitRoots(S.P, Wo);
  const TCplxX jwo(0, Wo);
  if (nz == 0) {
    S.Z.assign(2 * np, jwo);
    std::fill(S.Z.begin() + static_cast<long>(np), S.Z.end(), -jwo);
  } else {
    for (TCplxX& r : S.Z) r = (Bw / 2) / r;
    S.Z = SplitRoots(S.Z, Wo);
    // Every zero at infinity of the lowpass becomes the pair ±j·Wo.
    for (size_t i = nz; i < np; ++i) {
      S.Z.push_back(-jwo);
      S.Z.push_back(jwo);
    }
  }
  S.K = gain;
}

/// Bilinear transform with a sampling frequency of 2; the zeros at infinity go to −1.
void Bilinear(TZpX& S) {
  const long double f = 4;
  S.K *= (ProductAt(S.Z, f) / ProductAt(S.P, f)).real();
  auto map = [&](TCplxX& r) { r = (1.0L + r / f) / (1.0L - r / f); };
  for (TCplxX& r : S.Z) map(r);
  for (TCplxX& r : S.P) map(r);
  S.Z.resize(S.P.size(), TCplxX(-1));
}

// ---- Digital transformations ----

/// Replaces every root r by the roots of N(z) − r·D(z), N and D of degree 1 or 2 (highest power
/// first, both of the same degree).
void Substitute(TZpX& S, const std::vector<long double>& N, const std::vector<long double>& D) {
  auto map = [&](std::vector<TCplxX>& Roots) {
    std::vector<TCplxX> out;
    for (const TCplxX& r : Roots) {
      std::vector<TCplxX> c;
      for (size_t i = 0; i < N.size(); ++i) c.push_back(N[i] - r * D[i]);
      if (c.size() == 2) {
        out.push_back(-c[1] / c[0]);
        continue;
      }
      // The quadratic's roots without cancellation: q = −(b ± sqrt(b² − 4ac))/2 with the sign
      // that adds, then q/a and c/q.
      const TCplxX d = std::sqrt(c[1] * c[1] - 4.0L * c[0] * c[2]);
      const TCplxX q = -(c[1] + (std::real(std::conj(c[1]) * d) >= 0 ? d : -d)) / 2.0L;
      out.push_back(q / c[0]);
      out.push_back(c[2] / q);
    }
    Roots = std::move(out);
  };
  map(S.Z);
  map(S.P);
}

void DigitalLpToLp(TZpX& S, long double Wn, long double Wc) {
  const long double wc = Pi * Wc, w = Pi * Wn;
  const long double alpha = std::sin((wc - w) / 2) / std::sin((wc + w) / 2);
  Substitute(S, {1, -alpha}, {-alpha, 1});
  S.K = 1 / ResponseAt(S, 1);
}

void DigitalLpToHp(TZpX& S, long double Wn, long double Wc) {
  const long double wc = Pi * Wc, w = Pi * Wn;
  const long double alpha = -std::cos((wc + w) / 2) / std::cos((wc - w) / 2);
  Substitute(S, {-1, -alpha}, {alpha, 1});
  S.K = 1 / ResponseAt(S, -1);
}

void DigitalLpToBp(TZpX& S, long double Wn, long double Bw, long double Wc) {
  long double f1, f2, a1, a2;
  BandTransform(Wn, Bw, Wc, false, a1, a2, f1, f2);
  Substitute(S, {-1, a1, -a2}, {a2, -a1, 1});
  // Gain 1 at the centre of the band as the bilinear transform places it.
  const long double centre = 4 * std::sqrt(std::tan(Pi * f1 / 2) * std::tan(Pi * f2 / 2));
  S.K = 1 / ResponseAt(S, std::polar(1.0L, 2 * std::atan(centre / 4)));
}

void DigitalLpToBs(TZpX& S, long double Wn, long double Bw, long double Wc) {
  long double f1, f2, a1, a2;
  BandTransform(Wn, Bw, Wc, true, a1, a2, f1, f2);
  Substitute(S, {1, -a1, a2}, {a2, -a1, 1});
  S.K = 1 / ResponseAt(S, 1);
}

void AnalogTransform(TZpX& S, uint8_t FilterType, long double Wn, long double Bw, bool TrueGain) {
  switch (FilterType) {
    case ftcLowpass: LpToLp(S, Wn); break;
    case ftcHighpass: LpToHp(S, Wn); break;
    case ftcBandpass: LpToBp(S, Wn, Bw); break;
    default: LpToBs(S, Wn, Bw, TrueGain); break;
  }
}

}  // namespace

TZpX EllipticPrototypeX(int32_t Order, double Rp, double Rs) {
  const int32_t n = Order;
  if (n < 1 || n > MaxIirOrder) RaiseKalvoError("not (1 < Order < MaxIirOrder)");
  TZpX s;
  const long double eps2 = DbToPowerExcess(Rp);
  if (n == 1) {
    s.P = {-std::sqrt(1 / eps2)};
    s.K = -s.P[0].real();
    return s;
  }
  // The ripple ratio k1² = ε²/(10^(Rs/10) − 1), often far below the single-precision epsilon.
  const long double k1sq = eps2 / DbToPowerExcess(Rs);
  if (!(k1sq > 0 && k1sq < 1)) RaiseKalvoError("Ripple out of range!");
  const long double K1 = EllipK(static_cast<double>(k1sq));
  // The modulus m of the degree equation K(m)/K(1 − m) = N·K(k1²)/K(1 − k1²).
  long double m, m1;
  ModulusOfRatio(n * K1 / EllipKComplement(static_cast<double>(k1sq)), m, m1);
  const long double Km = EllipKOfAgm(static_cast<double>(std::sqrt(m1)));
  // u with sn(u, 1 − k1²)/cn(u, 1 − k1²) = 1/ε: the incomplete integral F(arctan(1/ε) | 1 − k1²).
  const long double u = CarlsonRF(eps2 / (1 + eps2), (eps2 + k1sq) / (1 + eps2), 1) / std::sqrt(1 + eps2);
  long double sv, cv, dv;
  JacobiElliptic(Km * u / (n * K1), m1, m, sv, cv, dv);

  for (int32_t q = n % 2 == 1 ? 0 : 1; q <= n - 1; q += 2) {
    long double sn, cn, dn;
    JacobiElliptic(q * Km / n, m, m1, sn, cn, dn);
    if (std::fabs(sn) > Eps) {
      const TCplxX zq(0, 1 / (std::sqrt(m) * sn));
      s.Z.push_back(zq);
      s.Z.push_back(std::conj(zq));
    }
    const long double den = 1 - (dn * sv) * (dn * sv);
    const TCplxX pq(-(cn * dn * sv * cv) / den, -(sn * dv) / den);
    if (n % 2 == 1 && std::fabs(pq.imag()) <= 2 * Eps) {
      s.P.push_back(pq.real());
    } else if (static_cast<int32_t>(s.P.size()) + 2 <= n || n % 2 == 0) {
      s.P.push_back(pq);
      s.P.push_back(std::conj(pq));
    }
  }
  s.K = GainFromRoots(s);
  if (n % 2 == 0) s.K /= std::sqrt(eps2 + 1);
  return s;
}

TZpX EllipticZpX(int32_t Order, std::span<const TSample> CutoffFreq, double Rp, double Rs, uint8_t FilterType,
                 bool Analog, TIirFrequencyTransform Transform, long double& Wn) {
  long double bw;
  switch (Transform) {
    case ftStateSpaceAnalog:
    case ftZeroPoleAnalog: {
      const bool stateSpace = Transform == ftStateSpaceAnalog;
      if (stateSpace && Order > MaxIirOrder) RaiseKalvoError("Order > MaxIirOrder");
      if (stateSpace && CutoffFreq.size() > 2) RaiseKalvoError("CutoffFreq.Length > 2");
      PrepareCutoff(CutoffFreq, Analog, FilterType, Wn, bw);
      TZpX s = EllipticPrototypeX(Order, Rp, Rs);
      AnalogTransform(s, FilterType, Wn, bw, stateSpace);
      if (!Analog) {
        Bilinear(s);
        // This bandstop is scaled to a gain of exactly 1 at z = 1, even orders included.
        if (FilterType == ftcBandstop && !stateSpace) s.K = 1 / ResponseAt(s, 1);
      }
      return s;
    }
    default: {
      if (Analog) RaiseKalvoError("Analog not supported with ftZeroPoleDiscrete");
      PrepareCutoff(CutoffFreq, true, FilterType, Wn, bw);
      TZpX s = EllipticPrototypeX(Order, Rp, Rs);
      Bilinear(s);
      const long double wc = 2 / Pi * std::atan(0.25L);
      switch (FilterType) {
        case ftcLowpass: DigitalLpToLp(s, Wn, wc); break;
        case ftcHighpass: DigitalLpToHp(s, Wn, wc); break;
        case ftcBandpass: DigitalLpToBp(s, Wn, bw, wc); break;
        default: DigitalLpToBs(s, Wn, bw, wc); break;
      }
      return s;
    }
  }
}

void StoreZp(const TZpX& Zp, TVec& Z, TVec& P, TSample& K) {
  auto store = [](const std::vector<TCplxX>& Values, TVec& Dst) {
    Dst.Size(static_cast<int32_t>(Values.size()), true);
    for (size_t i = 0; i < Values.size(); ++i) Dst.CValues()[i] = linsys::ToCplx(Values[i]);
  };
  store(Zp.Z, Z);
  store(Zp.P, P);
  K = static_cast<TSample>(Zp.K);
}

void StoreTf(const TZpX& Zp, TVec& Num, TVec& Den) {
  if (Zp.P.empty()) RaiseKalvoError("p.Length = 0");
  if (Zp.Z.size() > Zp.P.size()) RaiseKalvoError("z.Length > p.Length");
  // ∏(x − r), highest power first.
  auto poly = [](const std::vector<TCplxX>& Roots) {
    std::vector<TCplxX> c{1};
    for (const TCplxX& r : Roots) {
      c.push_back(0);
      for (size_t i = c.size() - 1; i > 0; --i) c[i] -= r * c[i - 1];
    }
    return c;
  };
  const std::vector<TCplxX> den = poly(Zp.P), num = poly(Zp.Z);
  const size_t n = den.size(), nn = num.size();
  Den.Size(static_cast<int32_t>(n), false);
  Num.Size(static_cast<int32_t>(n), false);
  Num.SetZero();
  for (size_t i = 0; i < n; ++i) Den.Values()[i] = static_cast<TSample>(den[i].real());
  for (size_t i = 0; i < nn; ++i) Num.Values()[n - nn + i] = static_cast<TSample>(Zp.K * num[i].real());
}

}  // namespace kalvo::iir
