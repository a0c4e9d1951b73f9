// Problem set-up around the Remez exchange kernel: the dense grid, the desired response and
// weight on it, the equivalent cosine-polynomial problem of each symmetry case, the initial
// extremals, and the impulse response from the returned cosine coefficients.
#include "signal/OptimalFir.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "kernels/Remez.h"

namespace kalvo {

thread_local int32_t RemezGridDensity = 16;

namespace {

constexpr double Pi = std::numbers::pi;
constexpr int32_t MaxTaps = 10000;

std::vector<double> Doubles(std::span<const TSample> V) { return {V.begin(), V.end()}; }

/// The filter length of H, checked as the exchange needs it.
int32_t CheckedLength(const TVec& H) {
  const int32_t n = H.Length();
  if (n == 0) RaiseKalvoError("");
  if (n > MaxTaps || n < 3) RaiseKalvoError("Too long/short filter specified!");
  return n;
}

/// The dense grid with the desired response and weight at every point.
struct TGrid {
  std::vector<double> F, Des, Wt;
};

/// Every band gets trunc(width/delf) evenly spread points including both edges. A band narrower
/// than two grid steps still gets both edges (one point when they coincide), so that its points
/// are defined and the band is not silently dropped.
TGrid MakeGrid(const std::vector<double>& Bands, const std::vector<double>& Gains, const std::vector<double>& Weights,
               double Delf) {
  TGrid g;
  for (size_t j = 0; j < Gains.size(); ++j) {
    const double f1 = Bands[2 * j], f2 = Bands[2 * j + 1];
    double count = std::trunc((f2 - f1) / Delf);
    if (!(count >= 2)) count = f2 > f1 ? 2 : 1;
    const int64_t n = static_cast<int64_t>(std::min(count, 1e8));
    for (int64_t c = 0; c < n; ++c) {
      g.F.push_back(n == 1 ? f1 : f1 + static_cast<double>(c) * (f2 - f1) / static_cast<double>(n - 1));
      g.Des.push_back(Gains[j]);
      g.Wt.push_back(Weights[j]);
    }
  }
  return g;
}

/// |factor| that the amplitude of the symmetry case carries beside its cosine polynomial.
double SymmetryFactor(bool Neg, bool Odd, double F) {
  if (!Neg) return Odd ? 1.0 : std::fabs(std::cos(Pi * F));
  return Odd ? std::fabs(std::sin(2 * Pi * F)) : std::fabs(std::sin(Pi * F));
}

/// Sum of Alpha[k]·cos(2π·k·F), k = 0..Count-1, by Clenshaw's recurrence.
double CosineSeries(const std::vector<double>& Alpha, int32_t Count, double F) {
  const double x = std::cos(2 * Pi * F);
  double b1 = 0, b2 = 0;
  for (int32_t k = Count - 1; k >= 1; --k) {
    const double b = Alpha[static_cast<size_t>(k)] + 2 * x * b1 - b2;
    b2 = b1;
    b1 = b;
  }
  return Alpha[0] + x * b1 - b2;
}

/// The exchange on the grid and the impulse response of its result into H. Returns the
/// iteration count, or RemezIterLimit + 1 when the result is not an equiripple optimum.
int32_t RemezKernel(TVec& H, bool Neg, const TGrid& G) {
  const int32_t n = CheckedLength(H);
  const bool odd = n % 2 == 1;
  int32_t nfcns = n / 2 + (odd && !Neg ? 1 : 0);
  int32_t ngrid = static_cast<int32_t>(G.F.size());

  std::vector<double> grid(G.F), des(ngrid), wt(ngrid);
  for (int32_t l = 0; l < ngrid; ++l) {
    const double q = SymmetryFactor(Neg, odd, grid[l]);
    des[l] = q == 1.0 ? G.Des[l] : G.Des[l] / q;
    wt[l] = q == 1.0 ? G.Wt[l] : G.Wt[l] * q;
  }
  // Every array the exchange sizes by the number of cosine functions holds NFCNS + 3 elements,
  // more than any of them needs. (Sizing them for the longest filter instead costs a fresh,
  // page-faulting 320 KB block per design.)
  const size_t work = static_cast<size_t>(nfcns) + 3;
  std::vector<double> ad(work), x(work), y(work), alpha(work), iext(work), a(work), p(work), q(work);
  for (int32_t j = 0; j < nfcns; ++j) iext[j] = static_cast<double>(j) * (ngrid - 1) / nfcns + 1;
  iext[nfcns] = ngrid;
  double dev = 0, err = 0;
  int32_t niter = 0;
  // A grid with fewer points than the reference needs leaves nothing to exchange.
  if (ngrid > nfcns)
    REMEZ(ad.data(), &dev, x.data(), y.data(), grid.data(), des.data(), wt.data(), alpha.data(), iext.data(), &nfcns,
          &ngrid, a.data(), p.data(), q.data(), &err, &niter);

  // Impulse response, 1-based as the conversion is written; h[nz] may be written.
  const int32_t nz = nfcns + 1, nm1 = nfcns - 1;
  auto al = [&](int32_t i) { return alpha[static_cast<size_t>(i - 1)]; };
  std::vector<double> h(static_cast<size_t>(n) + 2, 0.0);
  if (!Neg && odd) {
    for (int32_t j = 1; j <= nm1; ++j) h[j] = al(nz - j) / 2;
    h[nfcns] = al(1);
  } else if (!Neg) {
    h[1] = al(nfcns) / 4;
    for (int32_t j = 2; j <= nm1; ++j) h[j] = (al(nz - j) + al(nfcns + 2 - j)) / 4;
    h[nfcns] = al(1) / 2 + al(2) / 4;
  } else if (odd) {
    h[1] = al(nfcns) / 4;
    h[2] = al(nm1) / 4;
    for (int32_t j = 3; j <= nm1; ++j) h[j] = (al(nz - j) - al(nfcns + 3 - j)) / 4;
    h[nfcns] = al(1) / 2 - al(3) / 4;
    h[nz] = 0;
  } else {
    h[1] = al(nfcns) / 4;
    for (int32_t j = 2; j <= nm1; ++j) h[j] = (al(nz - j) - al(nfcns + 2 - j)) / 4;
    h[nfcns] = al(1) / 2 - al(2) / 4;
  }
  for (int32_t j = 1; j <= n / 2; ++j) h[n + 1 - j] = Neg ? -h[j] : h[j];
  H.Size(n, false);  // the taps are real
  TSample* out = H.Values();
  for (int32_t j = 0; j < n; ++j) out[j] = static_cast<TSample>(h[j + 1]);

  // The exchange also stops, without a word, when the deviation stops growing; the set it stops
  // on need not be optimal and the filter may then miss its bands. At the optimum the weighted
  // error nowhere exceeds the levelled deviation, so measure it over the whole grid. The slack
  // covers rounding: a few per cent of the deviation, and what single-precision taps resolve.
  if (niter < 1 || niter > RemezIterLimit) return RemezIterLimit + 1;
  double worst = 0, scale = 0;
  for (int32_t l = 0; l < ngrid; ++l) {
    const double amp = CosineSeries(alpha, nfcns, G.F[l]) * SymmetryFactor(Neg, odd, G.F[l]);
    worst = std::max(worst, std::fabs(amp - G.Des[l]) * G.Wt[l]);
    scale = std::max(scale, std::fabs(G.Des[l]) * G.Wt[l]);
  }
  if (!(worst <= 1.05 * dev + 4 * SampleEps * scale)) return RemezIterLimit + 1;
  return niter;
}

}  // namespace

int32_t Remez(TVec& H, std::span<const TSample> Bands, bool KeepWeights, TSample Fs, TRemezType ExchangeType,
              std::span<const TSample> Weights, std::span<const TSample> Gains) {
  if (Weights.size() != Gains.size()) RaiseKalvoError("Length(weights) <> Length(gains)");
  // Every band reads its gain and weight: without two edges per gain they would be read
  // outside the arrays.
  if (Bands.size() != 2 * Gains.size()) RaiseKalvoError("Length(bands) <> 2*Length(gains)");
  std::vector<double> bands = Doubles(Bands);
  for (double& f : bands) f /= Fs;
  for (size_t i = 1; i < bands.size(); ++i)
    if (bands[i - 1] > bands[i]) RaiseKalvoError("Remez: Overlapping bands!");
  const int32_t n = CheckedLength(H);

  const bool neg = ExchangeType != rtMultiband;
  const double delf = 0.5 / (static_cast<double>(n / 2) * RemezGridDensity);
  if (neg && !bands.empty()) {
    if (bands.front() < delf) bands.front() = delf;
    if (n % 2 == 1 && bands.back() > 0.5 - delf) bands.back() = 0.5 - delf;
  }
  TGrid g = MakeGrid(bands, Doubles(Gains), Doubles(Weights), delf);
  for (size_t l = 0; l < g.F.size(); ++l) {
    const double f = g.F[l], w = 2 * Pi * f * Fs;
    double& d = g.Des[l];
    double& wt = g.Wt[l];
    const bool weigh = !KeepWeights && f > 1e-6;
    switch (ExchangeType) {
      case rtDifferentiator:
        d *= w;
        if (weigh) wt /= f;
        break;
      case rtIntegrator:
        d /= w;
        if (weigh) wt *= f;
        break;
      case rtDoubleDifferentiator:
        d *= w * w;
        if (weigh) wt /= f * f;
        break;
      case rtDoubleIntegrator:
        d /= w * w;
        if (weigh) wt *= f * f;
        break;
      default: break;
    }
  }
  const int32_t iterations = RemezKernel(H, neg, g);
  if (ExchangeType == rtHilbert || ExchangeType == rtIntegrator || ExchangeType == rtDoubleIntegrator) {
    TSample* h = H.Values();
    for (int32_t i = 0; i < n; ++i) h[i] = -h[i];
  }
  return iterations;
}

bool RemezFir(TVec& H, std::span<const TSample> W, TSample Fs, TSample G, TFilterType Kind) {
  if (W.size() != 4 && W.size() != 2) RaiseKalvoError("(Length(W) <> 4) and (Length(W) <> 2)");
  const TSample nyq = Fs / 2;
  const int kind = static_cast<int>(Kind);
  if (kind > fltDoubleIntegratorIV) return true;
  std::vector<TSample> bands, gains;
  TRemezType type = rtMultiband;
  if (W.size() == 4) {
    bands = {0, W[0], W[1], W[2], W[3], nyq};
    gains = kind == fltBandpass ? std::vector<TSample>{0, G, 0}
          : kind == fltBandstop ? std::vector<TSample>{G, 0, G}
                                : std::vector<TSample>{0, 0, 0};
  } else {
    if (kind == fltBandpass || kind == fltBandstop) return true;
    // Odd ordinals of the antisymmetric pairs (the IV members) run to Nyquist, except the
    // Hilbert transformer, whose band is [W0, W1] for both lengths.
    const bool toNyquist = kind > fltHilbertIV && kind % 2 == 1;
    switch (kind) {
      case fltLowpass:
        bands = {0, W[0], W[1], nyq};
        gains = {G, 0};
        break;
      case fltHighpass:
        bands = {0, W[0], W[1], nyq};
        gains = {0, G};
        break;
      default:
        bands = {W[0], toNyquist ? nyq : W[1]};
        gains = {G};
        break;
    }
    static constexpr TRemezType types[] = {rtMultiband, rtMultiband, rtMultiband, rtMultiband, rtHilbert,
                                           rtHilbert, rtDifferentiator, rtDifferentiator, rtDoubleDifferentiator,
                                           rtDoubleDifferentiator, rtIntegrator, rtIntegrator,
                                           rtDoubleIntegrator, rtDoubleIntegrator};
    type = types[kind];
  }
  const std::vector<TSample> weights(gains.size(), 1.0f);
  return Remez(H, bands, false, Fs, type, weights, gains) < RemezIterLimit;
}

double FirLengthFormula(double F1, double F2, double Delta1, double Delta2) {
  const double d1 = std::log10(Delta1), d2 = std::log10(Delta2), df = std::fabs(F2 - F1);
  const double d = (-0.4278 - 0.5941 * d1 - 0.00266 * d1 * d1) + (-0.4761 + 0.07114 * d1 + 0.005309 * d1 * d1) * d2;
  const double f = 11.01217 + 0.51244 * (d1 - d2);
  return d / df - f * df + 1;
}

int32_t RemezOrder(std::span<const TSample> Bands, std::span<const TSample> Gains, std::span<const TSample> Devs,
                   TSample Fs, TVec& Weights) {
  if (Gains.size() != Devs.size()) RaiseKalvoError("Length(gains) <> Length(weigth)");
  if (Bands.size() != 2 * Gains.size()) RaiseKalvoError("Length(bands) <> 2*Length(gains)");
  const size_t nb = Gains.size();
  const double maxDev = nb ? *std::max_element(Devs.begin(), Devs.end()) : 0;
  Weights.Size(static_cast<int32_t>(nb), false);
  std::vector<double> rel(nb);
  for (size_t k = 0; k < nb; ++k) {
    Weights.Values()[k] = static_cast<TSample>(maxDev / Devs[k]);
    rel[k] = Gains[k] > 1 ? Devs[k] / Gains[k] : Devs[k];
  }
  double worst = 0;
  for (size_t k = 0; k + 1 < nb; ++k) {
    const double f1 = Bands[2 * k + 1] / static_cast<double>(Fs), f2 = Bands[2 * k + 2] / static_cast<double>(Fs);
    const double l1 = FirLengthFormula(f1, f2, rel[k], rel[k + 1]);
    const double l2 = FirLengthFormula(f1, f2, rel[k + 1], rel[k]);
    // Any estimate that is not a number spoils the whole estimate.
    if (std::isnan(l1) || std::isnan(l2)) return 0;
    worst = std::max({worst, l1, l2});
  }
  // A zero-width transition (or a deviation of 0) has no finite length.
  if (!(worst < std::numeric_limits<int32_t>::max() - 1)) return 0;
  int32_t l = std::max(static_cast<int32_t>(std::ceil(worst)), 3);
  if (nb > 0 && Gains[nb - 1] != 0 && l % 2 == 0) ++l;
  return l;
}

int32_t RemezLength(std::span<const TSample> W, TFilterType Kind, TSample Fs, TSample Delta) {
  const TSample nyq = Fs / 2;
  const int kind = static_cast<int>(Kind);
  std::vector<TSample> bands, gains, devs;
  if (W.size() == 4) {
    bands = {0, W[0], W[1], W[2], W[3], nyq};
    gains = kind == fltBandstop ? std::vector<TSample>{1, 0, 1} : std::vector<TSample>{0, 1, 0};
    devs.assign(3, Delta);
  } else if (W.size() == 2) {
    switch (kind) {
      case fltHilbertIII:
      case fltIntegratorIII:
      case fltDoubleIntegratorIII:
        bands = {0, 0, 2 * W[0], nyq - 2 * (nyq - W[1]), nyq, nyq};
        gains = {0, 1, 0};
        break;
      case fltHilbertIV:
      case fltIntegratorIV:
      case fltDoubleIntegratorIV:
        bands = {0, 0, 2 * W[0], nyq};
        gains = {1, 0};
        break;
      case fltDifferentiatorIII:
      case fltDifferentiatorIV:
      case fltDoubleDifferentiatorIII:
      case fltDoubleDifferentiatorIV:
        bands = {0, nyq - 2 * (nyq - W[1]), nyq, nyq};
        gains = {1, 0};
        break;
      default:
        bands = {0, W[0], W[1], nyq};
        gains = kind == fltHighpass ? std::vector<TSample>{0, 1} : std::vector<TSample>{1, 0};
        break;
    }
    devs.assign(gains.size(), kind >= fltHilbertIII && kind <= fltDoubleIntegratorIV ? Delta / 2 : Delta);
  } else {
    RaiseKalvoError("(Length(W) <> 4) and (Length(W) <> 2)");
  }
  TKalvoTemp<TVec> weights;
  int32_t l = std::clamp(RemezOrder(bands, gains, devs, Fs, *weights), 4, MaxTaps);
  const bool antisymmetric = kind >= fltHilbertIII && kind <= fltDoubleIntegratorIV;
  if (antisymmetric && kind % 2 == 1 && l % 2 == 1) ++l;
  if (antisymmetric && kind % 2 == 0 && l % 2 == 0) ++l;
  return l;
}

void RemezFirAutoLength(TVec& H, std::span<const TSample> W, bool MakeOdd, TSample Fs, TSample G, TFilterType Kind,
                        TSample Delta) {
  int32_t n = RemezLength(W, Kind, Fs, Delta);
  const bool evenKind = Kind >= fltHilbertIII && Kind <= fltDoubleIntegratorIV && Kind % 2 == 1;
  if (MakeOdd && n % 2 == 0 && !evenKind) ++n;
  H.Size(n, false);
  RemezFir(H, W, Fs, G, Kind);
}

}  // namespace kalvo
