// Minimum orders of the IIR families for band edges, passband ripple and stopband attenuation,
// and the natural frequencies that make the design meet them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "numeric/routines/EllipticFuncs.h"
#include "signal/design/EllipticIntegral.h"
#include "numeric/routines/Optimization.h"
#include "signal/IIRFilters.h"

namespace kalvo {

namespace {

constexpr double Pi = pi;  // the single-precision constant, widened
constexpr TSample Eps = 1.192093e-7f;

enum TFilterCode : uint8_t { ftcLowpass, ftcHighpass, ftcBandpass, ftcBandstop };

/// The four families whose orders are estimated; Bessel designs use the Butterworth order.
enum TOrderFamily { ofButter, ofChebyshevI, ofChebyshevII, ofElliptic };

/// The edges as passband edge(s) then stopband edge(s).
std::vector<double> OrderBandEdges(std::span<const TSample> Src, uint8_t FilterType) {
  const bool band = FilterType == ftcBandpass || FilterType == ftcBandstop;
  if (!band && Src.size() != 2) RaiseKalvoError("Length(Src) <> 2");
  if (band && Src.size() != 4) RaiseKalvoError("Length(Src) <> 4");
  switch (FilterType) {
    case ftcLowpass: return {Src[0], Src[1]};
    case ftcHighpass: return {Src[1], Src[0]};
    case ftcBandpass: return {Src[1], Src[2], Src[0], Src[3]};
    default: return {Src[0], Src[3], Src[1], Src[2]};
  }
}

void PreWarpEdges(std::vector<double>& W) {
  for (double& w : W) w = std::tan(Pi * w / 2);
}

void UnWarpEdges(const std::vector<double>& Wsrc, std::span<TSample> Wp) {
  if (Wp.size() != Wsrc.size()) RaiseKalvoError("High(Wp) <> High(Wsrc)");
  for (size_t i = 0; i < Wp.size(); ++i) Wp[i] = static_cast<TSample>(2 / Pi * std::atan(Wsrc[i]));
}

/// Ds and Dp: the stopband and passband ripple terms 10^(0.1·|R|) - 1.
struct TRipples {
  double Ds, Dp;
};

/// The real-valued order of the family for the equivalent lowpass stopband edge WA.
double RealOrder(TOrderFamily Family, double WA, TRipples R, TSample Rp, TSample Rs) {
  switch (Family) {
    case ofButter: return std::log10(R.Ds / R.Dp) / (2 * std::log10(WA));
    case ofChebyshevI:
    case ofChebyshevII: return std::acosh(std::sqrt(R.Ds / R.Dp)) / std::acosh(WA);
    default: {
      // The elliptic formulas take the ripples as given, without absolute values. The integrals
      // of the complementary parameters come from the parameters themselves: k1² is often far
      // below the single-precision epsilon.
      const double k1sq = (std::pow(10.0, 0.1 * Rp) - 1) / (std::pow(10.0, 0.1 * Rs) - 1);
      const double m = 1 / (WA * WA);
      return iir::EllipK(m) * iir::EllipKComplement(k1sq) / (iir::EllipKComplement(m) * iir::EllipK(k1sq));
    }
  }
}

/// Equivalent lowpass stopband edge of a bandstop with passband edges Wp1, Wp2 and stopband
/// edges Ws1, Ws2: the smaller magnitude over the two stopband edges.
double BandstopRatio(double Wp1, double Wp2, double Ws1, double Ws2) {
  auto ratio = [&](double ws) { return std::fabs(ws * (Wp1 - Wp2) / (ws * ws - Wp1 * Wp2)); };
  return std::min(ratio(Ws1), ratio(Ws2));
}

/// Order of the bandstop with edge Index (0 or 1) moved to Pars[0]. Consts: the index, the four
/// edges, Rp, Rs and the family.
TSample BandstopOrderCost(TVec& Pars, std::span<const TSample> Consts, std::span<TObject* const>) {
  double w[4] = {Consts[1], Consts[2], Consts[3], Consts[4]};
  w[static_cast<int>(Consts[0])] = Pars.Values()[0];
  const TSample rp = Consts[5], rs = Consts[6];
  const TRipples r{std::pow(10.0, 0.1 * std::fabs(rs)) - 1, std::pow(10.0, 0.1 * std::fabs(rp)) - 1};
  return static_cast<TSample>(RealOrder(static_cast<TOrderFamily>(Consts[7]), BandstopRatio(w[0], w[1], w[2], w[3]),
                                        r, rp, rs));
}

/// WA, the stopband edge of the equivalent lowpass; a bandstop first moves its passband edges
/// (in W) to where the order is least.
double EdgeRatio(std::vector<double>& W, uint8_t FilterType, TSample Rp, TSample Rs, TOrderFamily Family) {
  switch (FilterType) {
    case ftcLowpass: return W[1] / W[0];
    case ftcHighpass: return W[0] / W[1];
    case ftcBandpass: {
      auto ratio = [&](double ws) { return std::fabs((ws * ws - W[0] * W[1]) / (ws * (W[0] - W[1]))); };
      return std::min(ratio(W[2]), ratio(W[3]));
    }
    default: {
      for (int index = 0; index < 2; ++index) {
        const TSample consts[] = {static_cast<TSample>(index), static_cast<TSample>(W[0]), static_cast<TSample>(W[1]),
                                  static_cast<TSample>(W[2]), static_cast<TSample>(W[3]), Rp, Rs,
                                  static_cast<TSample>(Family)};
        TSample x = 0;
        if (index == 0)
          MinBrent(BandstopOrderCost, consts, static_cast<TSample>(W[0]), static_cast<TSample>(W[2] - 1e-12), {}, x, 50,
                   Eps, nullptr);
        else
          MinBrent(BandstopOrderCost, consts, static_cast<TSample>(W[3] + 1e-12), static_cast<TSample>(W[1]), {}, x, 50,
                   Eps, nullptr);
        W[index] = x;
      }
      return BandstopRatio(W[0], W[1], W[2], W[3]);
    }
  }
}

int32_t EstimateOrder(TOrderFamily Family, std::span<const TSample> BEdges, uint8_t FilterType, TSample Rp, TSample Rs,
                      std::span<TSample> CutoffFreq, bool Analog) {
  if (BEdges.size() != 2 * CutoffFreq.size())
    RaiseKalvoError(Family == ofButter ? "(Length(CuttoffFreq)*2) <> Length(BEdges)"
                                       : "(Length(CuttoffFreq) div 2) <> Length(BEdges)");
  std::vector<double> w = OrderBandEdges(BEdges, FilterType);
  if (!Analog) PreWarpEdges(w);
  const double wa = EdgeRatio(w, FilterType, Rp, Rs, Family);
  const TRipples r{std::pow(10.0, 0.1 * std::fabs(Rs)) - 1, std::pow(10.0, 0.1 * std::fabs(Rp)) - 1};
  const double real = RealOrder(Family, wa, r, Rp, Rs);
  if (Family == ofElliptic) {
    // Infinite only without a ripple ratio (k1 = 0) or without a transition band (k = 1).
    const double k1sq = (std::pow(10.0, 0.1 * Rp) - 1) / (std::pow(10.0, 0.1 * Rs) - 1);
    const TSample k2 = static_cast<TSample>(1 / (wa * wa));
    if (!(k1sq > 0) || k2 == 1) RaiseKalvoError("Order = Inf");
  }
  // Edges that admit no finite order (coinciding or misplaced edges) give 0, which the caller
  // refuses; converting the infinite or undefined real order to an integer has no meaning.
  const double order = std::ceil(real);
  const bool usable = order >= 1 && order < std::numeric_limits<int32_t>::max();
  const int32_t n = usable ? static_cast<int32_t>(order) : 0;

  const bool band = FilterType == ftcBandpass || FilterType == ftcBandstop;
  std::vector<double> wn;
  if (!usable || Family == ofChebyshevI || Family == ofElliptic) {
    wn.assign(w.begin(), w.begin() + (band ? 2 : 1));
  } else if (Family == ofButter) {
    const double w0 = wa / std::pow(r.Ds, 1.0 / (2 * n)), d = w[1] - w[0];
    switch (FilterType) {
      case ftcLowpass: wn = {w0 * w[0]}; break;
      case ftcHighpass: wn = {w[0] / w0}; break;
      case ftcBandpass: {
        const double root = std::sqrt(d * d * w0 * w0 / 4 + w[0] * w[1]);
        wn = {std::fabs(root - d * w0 / 2), std::fabs(root + d * w0 / 2)};
        break;
      }
      default: {
        const double root = std::sqrt(4 * w0 * w0 * w[0] * w[1] + d * d);
        wn = {std::fabs((d + root) / (2 * w0)), std::fabs((d - root) / (2 * w0))};
        break;
      }
    }
    std::sort(wn.begin(), wn.end());
  } else {
    const double w0 = 1 / std::cosh(std::acosh(std::sqrt(r.Ds / r.Dp)) / n), d = w[1] - w[0];
    switch (FilterType) {
      case ftcLowpass: wn = {w[0] / w0}; break;
      case ftcHighpass: wn = {w[0] * w0}; break;
      case ftcBandpass: {
        const double x = std::sqrt(d * d / (4 * w0 * w0) + w[0] * w[1]) - d / (2 * w0);
        wn = {x, w[0] * w[1] / x};
        break;
      }
      default: {
        const double x = std::sqrt(w0 * w0 * d * d / 4 + w[0] * w[1]) - d * w0 / 2;
        wn = {x, w[0] * w[1] / x};
        break;
      }
    }
  }
  if (!Analog) {
    UnWarpEdges(wn, CutoffFreq);
  } else {
    if (CutoffFreq.size() != wn.size()) RaiseKalvoError("High(Wp) <> High(Wsrc)");
    for (size_t i = 0; i < wn.size(); ++i) CutoffFreq[i] = static_cast<TSample>(wn[i]);
  }
  return n;
}

}  // namespace

int32_t ButterOrder(std::span<const TSample> BEdges, uint8_t FilterType, TSample Rp, TSample Rs,
                    std::span<TSample> CutoffFreq, bool Analog) {
  return EstimateOrder(ofButter, BEdges, FilterType, Rp, Rs, CutoffFreq, Analog);
}
int32_t ChebyshevIOrder(std::span<const TSample> BEdges, uint8_t FilterType, TSample Rp, TSample Rs,
                        std::span<TSample> CutoffFreq, bool Analog) {
  return EstimateOrder(ofChebyshevI, BEdges, FilterType, Rp, Rs, CutoffFreq, Analog);
}
int32_t ChebyshevIIOrder(std::span<const TSample> BEdges, uint8_t FilterType, TSample Rp, TSample Rs,
                         std::span<TSample> CutoffFreq, bool Analog) {
  return EstimateOrder(ofChebyshevII, BEdges, FilterType, Rp, Rs, CutoffFreq, Analog);
}
int32_t EllipticOrder(std::span<const TSample> BEdges, uint8_t FilterType, TSample Rp, TSample Rs,
                      std::span<TSample> CutoffFreq, bool Analog) {
  return EstimateOrder(ofElliptic, BEdges, FilterType, Rp, Rs, CutoffFreq, Analog);
}

}  // namespace kalvo
