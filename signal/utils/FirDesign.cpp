// FIR design by window.
#include "signal/utils/FirDesign.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace kalvo {

namespace {

// Evaluates closed-form ideal responses centred on the tap range, shapes them with a window and
// scales them by a gain. The design routines settle the length first, from the caller's H or from
// the Kaiser estimate, then fill H, window it and multiply it in place, in that order. Band edges
// are checked and reduced to fractions of Nyquist before a response is computed. No state is kept
// between calls.
constexpr int32_t kMaxTaps = 10000;
// The sine arguments use the single-precision pi, as the stored designs do.
constexpr double kPi = pi;

bool BandKind(TFilterType T) { return T == fltBandpass || T == fltBandstop; }
// Relies on the enum order: the four kinds that use band edges come first, so inserting or moving
// a kind there changes this test.
bool EdgeKind(TFilterType T) { return T <= fltBandstop; }

void CheckSupported(TFilterType T) {
  if (T < fltLowpass || T > fltDifferentiatorIV) RaiseKalvoError("FilterType not supported!");
}

// Normalised cut-offs p (and q for band kinds) relative to Nyquist.
struct TCutoffs {
  double P = 0, Q = 0;
};

// Hilbert and differentiator kinds return zeros before W and Fs are looked at, so W may be empty
// for them. With Fs = 48000, a low-pass on {9000, 11000} gives P = 20000/48000 = 0.4167; a band
// kind on {1000, 2000, 5000, 6000} gives P = 0.0625 and Q = 0.2292. Three edges pass the band-kind
// test but fail the length test after it.
TCutoffs Cutoffs(std::span<const double> W, double Fs, TFilterType T) {
  CheckSupported(T);
  if (!EdgeKind(T)) return {};
  const size_t n = W.size();
  if (!BandKind(T) && n != 1 && n != 2) RaiseKalvoError("not (1 < Length(W) < 2)");
  if (BandKind(T) && (n < 2 || n > 4)) RaiseKalvoError("not (2 < Length(W) < 4)");
  if (n != 1 && n != 2 && n != 4) throw Exception("Length(W) must be 1,2 or 4");
  // Written as a negation so that NaN is refused too; the edge test below works the same way.
  if (!(Fs > 0)) RaiseKalvoError("Fs <= 0");
  const double fn = Fs / 2;
  for (double w : W)
    if (!(w >= 0 && w <= fn)) RaiseKalvoError("(W < 0) or (W > Fs/2)");
  if (n == 1) return {W[0] / fn, 0};
  if (n == 2) return BandKind(T) ? TCutoffs{W[0] / fn, W[1] / fn} : TCutoffs{(W[0] + W[1]) / (2 * fn), 0};
  return {(W[0] + W[1]) / (2 * fn), (W[2] + W[3]) / (2 * fn)};
}

// The ideal response at t (v = pi·t). At integer and half-integer t (FirImpulse) the high-pass
// and band-stop forms drop the sin(v)/v of the unit impulse, which vanishes there; at fractional
// positions (Fractional) it is kept, so the response stays continuous through t = 0.
double Ideal(TFilterType T, const TCutoffs& C, double Fs, double t, bool Fractional) {
  const double v = kPi * t;
  // At t = 0 the quotients are 0/0, so each kind supplies its limit there: sin(P·v)/v tends to P.
  const bool centre = std::fabs(v) <= 1e-25;
  const double unit = Fractional && !centre ? std::sin(v) / v : 0.0;
  double h = 0;
  switch (T) {
    case fltLowpass: h = centre ? C.P : std::sin(C.P * v) / v; break;
    case fltHighpass: h = centre ? 1 - C.P : unit - std::sin(C.P * v) / v; break;
    case fltBandpass: h = centre ? C.Q - C.P : (std::sin(C.Q * v) - std::sin(C.P * v)) / v; break;
    case fltBandstop: h = centre ? 1 - C.Q + C.P : unit + (std::sin(C.P * v) - std::sin(C.Q * v)) / v; break;
    case fltHilbertIII:
    case fltHilbertIV: {
      // 2·sin²(v/2)/v equals (1 - cos v)/v but avoids the cancellation for small v. At t = 1 it
      // gives 2/pi, at t = 2 practically 0.
      const double s = std::sin(v / 2);
      h = centre ? 0 : 2 * s * s / v;
      break;
    }
    // The derivative of sin(pi·t)/(pi·t), times Fs to make it per unit of time instead of per
    // sample: t = 1 gives about -Fs, t = 2 about Fs/2. Only the two differentiator kinds arrive
    // here, as Cutoffs refuses the later ones.
    default: h = centre ? 0 : Fs * (std::cos(v) / t - std::sin(v) / (kPi * t * t)); break;
  }
  if (!EdgeKind(T) && std::fabs(h) < 1e-25) h = 0;
  return h;
}

// A symmetric filter of even length has a zero at Nyquist, which high-pass and band-stop must let
// through. The III kinds need a centre tap, the IV kinds must have none.
bool NeedsOdd(TFilterType T, bool BandpassToo) {
  return T == fltHighpass || T == fltBandstop || T == fltHilbertIII || T == fltDifferentiatorIII ||
         (BandpassToo && T == fltBandpass);
}
bool NeedsEven(TFilterType T) { return T == fltHilbertIV || T == fltDifferentiatorIV; }

// Length grown by one to the parity the kind needs (types 8..13 refused).
int32_t WithParity(int32_t Len, TFilterType T, bool BandpassOdd) {
  if (T < fltLowpass || T > fltDifferentiatorIV) RaiseKalvoError("FilterType not supported!");
  if (NeedsOdd(T, BandpassOdd) && Len % 2 == 0) return Len + 1;
  if (NeedsEven(T) && Len % 2 != 0) return Len + 1;
  return Len;
}

// Len clamped to 4..10000; a bound of the wrong parity moves one step inwards, so that a clamped
// high-pass keeps its odd length.
int32_t Clamped(int32_t Len, TFilterType T, bool BandpassOdd) {
  int32_t c = std::clamp(Len, 4, kMaxTaps);
  // Parity is redone only when the clamp changed the length. For a high-pass, 3 becomes 4 and then
  // 5, while 12001 becomes 10000, then 10001, and the next line brings it to 9999.
  if (c != Len) c = WithParity(c, T, BandpassOdd);
  if (c > kMaxTaps) c -= 2;
  return c;
}

void CheckRipple(double Ripple) {
  if (!(Ripple > 0)) RaiseKalvoError("Ripple <= 0");
}

// KaiserFirLength of the first edge pair, or the larger of both pairs with four edges.
int32_t KaiserLengthOfEdges(std::span<const double> W, double Fs, double Ripple) {
  if (W.size() != 2 && W.size() != 4) RaiseKalvoError("(Length(W) <> 2) and (Length(W) <> 4)");
  int32_t len = KaiserFirLength(W.first(2), Fs, Ripple);
  // The narrower transition asks for more taps, so the larger estimate serves both.
  if (W.size() == 4) len = std::max(len, KaiserFirLength(W.subspan(2, 2), Fs, Ripple));
  return len;
}

}  // namespace

void FirImpulse(TVec& H, std::span<const double> W, double Fs, TFilterType FilterType) {
  const TCutoffs c = Cutoffs(W, Fs, FilterType);
  const int32_t n = H.Length();
  H.Size(n, false);
  // Five taps are sampled at t = -2..2, four at -1.5, -0.5, 0.5 and 1.5.
  const double m = (n - 1) / 2.0;
  for (int32_t i = 0; i < n; ++i) H.Values()[i] = static_cast<TSample>(Ideal(FilterType, c, Fs, i - m, false));
}

void FirImpulseFractional(int32_t N, TVec& H, std::span<const double> W, double Fs, TFilterType FilterType,
                          double Step, double Offset) {
  if (!(Step > 0)) RaiseKalvoError("Step");
  if (N < 1) RaiseKalvoError("N < 1");
  const TCutoffs c = Cutoffs(W, Fs, FilterType);
  // N = 5 with Step = 0.25 gives 16 + 1 = 17 points, from t = -2 to 2 when Offset is 0.
  const double count = std::nearbyint((N - 1) / Step) + 1;
  // Tested while still a double, because a tiny Step would overflow the cast below.
  if (count > std::numeric_limits<int32_t>::max() / 2) RaiseKalvoError("Step");
  const int32_t len = static_cast<int32_t>(count);
  H.Size(len, false);
  const double m = (N - 1) / 2.0;
  for (int32_t i = 0; i < len; ++i)
    H.Values()[i] = static_cast<TSample>(Ideal(FilterType, c, Fs, Offset + Step * i - m, true));
}

TSample KaiserBetaFromRipple(double Ripple) {
  CheckRipple(Ripple);
  // The ripple as attenuation in dB: 0.001 gives 60 and beta 5.65, 0.01 gives 40 and beta about
  // 3.4. Below 21 dB beta is 0, which makes the Kaiser window rectangular.
  const double a = -20 * std::log10(Ripple);
  if (a > 50) return static_cast<TSample>(0.1102 * (a - 8.7));
  if (a >= 21) return static_cast<TSample>(0.5842 * std::pow(a - 21, 0.4) + 0.07886 * (a - 21));
  return 0;
}

int32_t KaiserFirLength(std::span<const double> W, double Fs, double Ripple) {
  if (W.empty()) return 0;
  if (W.size() != 2) throw Exception("Length(W) <> 2");
  CheckRipple(Ripple);
  if (!(Fs > 0)) RaiseKalvoError("Fs <= 0");
  const double a = -20 * std::log10(Ripple);
  const double dw = std::numbers::pi * std::fabs(W[1] - W[0]) / (Fs / 2);
  // For Fs = 48000, W = {9000, 11000} and Ripple = 0.001, dw is 0.2618 and the length 52/0.598,
  // rounded to 87. A ripple above about 0.4 makes the result negative; the design routines clamp
  // it to at least 4.
  const double len = std::nearbyint((a - 8) / (2.285 * dw));
  // Equal edges make dw zero and the quotient infinite or NaN; the negated comparison catches both
  // before the cast.
  if (!(std::fabs(len) <= 1e9)) RaiseKalvoError("W[0] = W[1]");
  return static_cast<int32_t>(len);
}

void FirDesignByWindow(TVec& H, std::span<const double> W, double Fs, double Gain, TSignalWindowType WindowType,
                       TFilterType FilterType, TSample WindowParam) {
  if (H.Length() < 4) RaiseKalvoError("H.Length < 4");
  int32_t len = WithParity(H.Length(), FilterType, false);
  if (len > kMaxTaps) len = NeedsOdd(FilterType, false) ? kMaxTaps - 1 : kMaxTaps;
  H.Size(len, false);
  FirImpulse(H, W, Fs, FilterType);
  ApplyWindow(H, WindowType, false, false, WindowParam);
  H.Mul(static_cast<TSample>(Gain));
}

void KaiserFirDesign(TVec& H, std::span<const double> W, bool ForceOdd, double Fs, double Gain,
                     TFilterType FilterType, double Ripple) {
  CheckSupported(FilterType);
  std::vector<double> edges(W.begin(), W.end());
  double ripple = Ripple;
  if (!EdgeKind(FilterType)) {
    // Hilbert and differentiator kinds: the band from W0 to Nyquist, doubled, as the transition.
    if (edges.empty()) RaiseKalvoError("(Length(W) <> 2) and (Length(W) <> 4)");
    // Only the width of this pair matters to the estimate, so its lower edge may be negative. Fs =
    // 48000 and W0 = 20000 give {16000, 24000}.
    edges = {Fs / 2 - 2 * (Fs / 2 - edges[0]), Fs / 2};
    ripple /= 2;
  }
  int32_t len = WithParity(KaiserLengthOfEdges(edges, Fs, ripple), FilterType, false);
  if (ForceOdd && len % 2 == 0) ++len;
  len = Clamped(len, FilterType, false);
  const TSample beta = KaiserBetaFromRipple(ripple);
  H.Size(len, false);
  FirImpulse(H, W, Fs, FilterType);
  KaiserWindow(H, beta);
  H.Mul(static_cast<TSample>(Gain));
}

int32_t KaiserFirDesignFractional(TVec& H, std::span<const double> W, double Fs, double Gain, bool Extend,
                                  TFilterType FilterType, double Step, double Offset, double Ripple) {
  CheckSupported(FilterType);
  if (!(Step > 0)) RaiseKalvoError("Step");
  // Unlike KaiserFirDesign, this takes the length from W for every kind, so Hilbert and
  // differentiator kinds need two or four edges here as well.
  const int32_t len = Clamped(WithParity(KaiserLengthOfEdges(W, Fs, Ripple), FilterType, true), FilterType, true);
  const TSample beta = KaiserBetaFromRipple(Ripple);
  FirImpulseFractional(Extend ? len + 2 : len, H, W, Fs, FilterType, Step, Offset);
  KaiserWindow(H, beta);
  if (Extend) {
    // One tap spans 1/Step table entries. With len = 5 and Step = 0.25 the seven-tap table has 25
    // entries; dropping 4 leaves 21, the span of six taps. The window is applied before the cut,
    // so it stays centred on the full table.
    const int32_t shift = static_cast<int32_t>(std::nearbyint(1 / Step));
    const int32_t keep = std::max(H.Length() - shift, 0);
    H.Shift(-shift);
    H.Resize(keep);
  }
  H.Mul(static_cast<TSample>(Gain));
  return len;
}

}  // namespace kalvo
