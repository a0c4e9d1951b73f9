// Time windows. The cosine windows with a platform routine (Hann, Hamming, Bartlett, Blackman)
// run it on the data in place; the others build a table in double precision, store it as
// singles and multiply the range by it in one vector operation.
#include "signal/utils/Windows.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/prims/Window.h"

namespace kalvo {

namespace {

constexpr double Pi = std::numbers::pi;

// Multiplies Vec[Index .. Index+N-1] by the window W (N values), rounded to singles.
void MultiplyByTable(TVec& Vec, int32_t Index, const std::vector<double>& W) {
  const int32_t n = static_cast<int32_t>(W.size());
  if (n == 0) return;
  TKalvoTemp<TVec> table;
  table->Size(n, false);
  TSample* t = table->Values();
  for (int32_t i = 0; i < n; ++i) t[i] = static_cast<TSample>(W[static_cast<size_t>(i)]);
  Vec.Mul(*table, 0, Index, n);
}

// The platform routines of the Hann, Hamming, Bartlett and Blackman windows, on N points.
enum TPlatformWindow { pwHann, pwHamming, pwBartlett, pwBlackman };

void RunPlatformWindow(TPlatformWindow Kind, TSample* Real, TCplx* Cplx, int32_t N, TSample Alpha) {
  auto* c = Cplx ? prims::AsCplx(Cplx) : nullptr;
  switch (Kind) {
    case pwHann: Cplx ? prims::WinHann_32fc_I(c, N) : prims::WinHann_32f_I(Real, N); break;
    case pwHamming: Cplx ? prims::WinHamming_32fc_I(c, N) : prims::WinHamming_32f_I(Real, N); break;
    case pwBartlett: Cplx ? prims::WinBartlett_32fc_I(c, N) : prims::WinBartlett_32f_I(Real, N); break;
    case pwBlackman: Cplx ? prims::WinBlackman_32fc_I(c, N, Alpha) : prims::WinBlackman_32f_I(Real, N, Alpha); break;
  }
}

// A platform window on the range: directly when symmetric; periodic windows are the first N
// values of the window of N + 1 points. The routine is applied only to more than MinPoints points.
void PlatformWindow(TVec& Vec, TPlatformWindow Kind, bool Periodic, int32_t Index, int32_t Len, int32_t MinPoints,
                    TSample Alpha = 0) {
  Vec.CheckRange(Index, Len);
  if (!Periodic) {
    if (Len <= MinPoints) return;
    if (Vec.Complex()) RunPlatformWindow(Kind, nullptr, Vec.CplxPtr(Index), Len, Alpha);
    else RunPlatformWindow(Kind, Vec.RealPtr(Index), nullptr, Len, Alpha);
    return;
  }
  if (Len + 1 <= MinPoints) return;
  TKalvoTemp<TVec> work;
  work->Size(Len + 1, false);
  work->FillValue(1.0f);
  RunPlatformWindow(Kind, work->Values(), nullptr, Len + 1, Alpha);
  Vec.Mul(*work, 0, Index, Len);
}

// a0 - a1 cos(2 pi n/D) + a2 cos(4 pi n/D), D = N - 1 (symmetric) or N (periodic). A single
// symmetric point has no period to divide by: it keeps the data (window value 1).
void CosineSumWindow(TVec& Vec, bool Periodic, int32_t Index, int32_t Len, double A0, double A1, double A2) {
  Vec.CheckRange(Index, Len);
  if (Len == 0) return;
  std::vector<double> w(static_cast<size_t>(Len), 1.0);
  const int32_t d = Periodic ? Len : Len - 1;
  if (d > 0) {
    for (int32_t n = 0; n < Len; ++n) {
      const double t = 2.0 * Pi * n / d;
      w[static_cast<size_t>(n)] = A0 - A1 * std::cos(t) + A2 * std::cos(2.0 * t);
    }
  }
  MultiplyByTable(Vec, Index, w);
}

}  // namespace

std::string WindowName(TSignalWindowType WindowType) {
  switch (WindowType) {
    case wtRectangular: return "Rectangular";
    case wtHanning: return "Hanning";
    case wtHamming: return "Hamming";
    case wtFlatTop: return "Flat top";
    case wtBartlett: return "Bartlett";
    case wtBlackman: return "Blackman";
    case wtBlackmanHarris: return "Blackman-Harris";
    case wtBlackmanExact: return "Blackman exact";
    case wtCosineTappered: return "Cosine tappered";
    case wtKaiser: return "Kaiser";
    case wtChebyshev: return "Chebyshev";
    case wtExponent: return "Exponent down";
  }
  return "";
}

void HanningWindow(TVec& Vec, bool Periodic) { HanningWindow(Vec, Periodic, 0, -1); }
void HanningWindow(TVec& Vec, bool Periodic, int32_t Index, int32_t Len) {
  PlatformWindow(Vec, pwHann, Periodic, Index, Len, 2);
}

void HammingWindow(TVec& Vec, bool Periodic) { HammingWindow(Vec, Periodic, 0, -1); }
void HammingWindow(TVec& Vec, bool Periodic, int32_t Index, int32_t Len) {
  PlatformWindow(Vec, pwHamming, Periodic, Index, Len, 2);
}

void BartlettWindow(TVec& Vec) { BartlettWindow(Vec, 0, -1); }
void BartlettWindow(TVec& Vec, int32_t Index, int32_t Len) { PlatformWindow(Vec, pwBartlett, false, Index, Len, 2); }

void BlackmanWindow(TVec& Vec, bool Periodic, TSample Alpha) { BlackmanWindow(Vec, Periodic, Alpha, 0, -1); }
void BlackmanWindow(TVec& Vec, bool Periodic, TSample Alpha, int32_t Index, int32_t Len) {
  PlatformWindow(Vec, pwBlackman, Periodic, Index, Len, 3, Alpha);
}

void FlatTopWindow(TVec& Vec, bool Periodic) { FlatTopWindow(Vec, Periodic, 0, -1); }
void FlatTopWindow(TVec& Vec, bool Periodic, int32_t Index, int32_t Len) {
  CosineSumWindow(Vec, Periodic, Index, Len, 0.2810639, 0.5208972, 0.1980399);
}

void BlackmanHarrisWindow(TVec& Vec, bool Periodic) { BlackmanHarrisWindow(Vec, Periodic, 0, -1); }
void BlackmanHarrisWindow(TVec& Vec, bool Periodic, int32_t Index, int32_t Len) {
  CosineSumWindow(Vec, Periodic, Index, Len, 0.42323, 0.49755, 0.07922);
}

void BlackmanExactWindow(TVec& Vec, bool Periodic) { BlackmanExactWindow(Vec, Periodic, 0, -1); }
void BlackmanExactWindow(TVec& Vec, bool Periodic, int32_t Index, int32_t Len) {
  CosineSumWindow(Vec, Periodic, Index, Len, 0.42659071, 0.49656062, 0.07684867);
}

void CosineTaperedWindow(TVec& Vec, TSample Percent) { CosineTaperedWindow(Vec, Percent, 0, -1); }
void CosineTaperedWindow(TVec& Vec, TSample Percent, int32_t Index, int32_t Len) {
  if (!(Percent >= 0 && Percent <= 100)) RaiseKalvoError("not (0 < Percent < 100)");
  Vec.CheckRange(Index, Len);
  if (Len == 0) return;
  std::vector<double> w(static_cast<size_t>(Len), 1.0);
  // Each taper has m points; rounding halves to even, as the system's Round does.
  const int32_t m = static_cast<int32_t>(std::nearbyint(static_cast<double>(Percent) * Len / 200.0));
  if (m == 1) {
    // A one-point taper has no cosine step: its point is the window's end, 0.
    w.front() = 0;
    w.back() = 0;
  } else if (m > 1) {
    const double step = Pi / (m - 1);
    for (int32_t j = 0; j < m && j < Len; ++j) w[static_cast<size_t>(j)] = (1 - std::cos(j * step)) / 2;
    // The falling taper continues the same cosine past pi over the last m points.
    for (int32_t j = m; j < 2 * m; ++j) {
      const int32_t pos = Len - 2 * m + j;
      if (pos >= 0) w[static_cast<size_t>(pos)] = (1 - std::cos(j * step)) / 2;
    }
  }
  MultiplyByTable(Vec, Index, w);
}

double BesselI0(double X) {
  // Each term is the previous one times (x/2)²/m²; the series stops at the first term that no
  // longer counts at single precision, without adding the next one.
  double sum = 1, term = 1, k = 0;
  const double x2 = X * X;
  for (;;) {
    k += 2;
    const double next = term * x2 / (k * k);
    if (!(term > 2 * 1.192093e-7 * sum)) break;
    sum += next;
    term = next;
  }
  return sum;
}

void KaiserWindow(TVec& Vec, TSample Beta) { KaiserWindow(Vec, Beta, 0, -1); }
void KaiserWindow(TVec& Vec, TSample Beta, int32_t Index, int32_t Len) {
  Vec.CheckRange(Index, Len);
  if (Len == 0) return;
  std::vector<double> w(static_cast<size_t>(Len), 0.0);
  const double c = (Len - 1) / 2.0;
  const double g = 1 / BesselI0(Beta);
  for (int32_t n = 0; n < Len; ++n) {
    // Dividing by c (rather than multiplying by 1/c) makes d exactly ±1 at the ends, so that
    // 1 - d² is not positive there for every length. One point (c = 0) is an end too: 0.
    const double d = (n - c) / c;
    const double e = 1 - d * d;
    w[static_cast<size_t>(n)] = e > 0 ? g * BesselI0(Beta * std::sqrt(e)) : 0.0;
  }
  if (w.front() < 1.192093e-11) w.front() = 0;
  if (w.back() < 1.192093e-11) w.back() = 0;
  MultiplyByTable(Vec, Index, w);
}

void ChebyshevWindow(TVec& Vec, TSample Attenuation) { ChebyshevWindow(Vec, Attenuation, 0, -1); }
void ChebyshevWindow(TVec& Vec, TSample Attenuation, int32_t Index, int32_t Len) {
  Vec.CheckRange(Index, Len);
  if (Len == 0) return;
  const int32_t N = Len;
  std::vector<double> w(static_cast<size_t>(N), 1.0);
  if (N >= 2) {
    const int32_t h = N / 2;
    std::vector<double> q(static_cast<size_t>(std::max(h, 1)));
    for (int32_t k = 0; k < h; ++k) q[static_cast<size_t>(k)] = 1.0 / ((k + 1.0) * (k + 2.0));
    const double c = std::pow(10.0, 2.5 * Attenuation / 20.0);
    const double e = std::log10(c + std::sqrt(c * c - 1));
    const double th = std::tanh(e / (N - 1));
    const double r = th * th;
    w[0] = w[static_cast<size_t>(N - 1)] = 1.0 / (N - 1);
    double peak = 1.0 / (N - 1);
    const int32_t H = h + (N % 2);
    for (int32_t j = 2; j <= H; ++j) {
      double t = r, s = 0;
      for (int32_t k = 1; k <= j - 2; ++k) {
        t = t * r * (j - 1 - k) * (N - j - k) * q[static_cast<size_t>(k - 1)];
        s += t;
      }
      w[static_cast<size_t>(j - 1)] = w[static_cast<size_t>(N - j)] = r + s;
      peak = std::max(peak, r + s);
    }
    for (double& v : w) v *= 1 / peak;
  }
  // A single point has no series (its end weight 1/(N-1) is infinite): it keeps the data.
  MultiplyByTable(Vec, Index, w);
}

void ExponentWindow(TVec& Vec, TSample FinalValue) { ExponentWindow(Vec, FinalValue, 0, -1); }
void ExponentWindow(TVec& Vec, TSample FinalValue, int32_t Index, int32_t Len) {
  Vec.CheckRange(Index, Len);
  if (Len == 0) return;
  std::vector<double> w(static_cast<size_t>(Len), 1.0);
  if (Len > 1) {
    const double lx = std::log(static_cast<double>(FinalValue));
    for (int32_t n = 0; n < Len; ++n) w[static_cast<size_t>(n)] = std::exp(n * lx / (Len - 1));
  }
  MultiplyByTable(Vec, Index, w);
}

void ApplyWindow(TVec& Vec, TSignalWindowType WindowType, bool Periodic, bool Normalize, TSample Param) {
  ApplyWindow(Vec, WindowType, Periodic, 0, -1, Normalize, Param);
}

void ApplyWindow(TVec& Vec, TSignalWindowType WindowType, bool Periodic, int32_t Index, int32_t Len, bool Normalize,
                 TSample Param) {
  Vec.CheckRange(Index, Len);
  switch (WindowType) {
    case wtRectangular: return;
    case wtHanning: HanningWindow(Vec, Periodic, Index, Len); break;
    case wtHamming: HammingWindow(Vec, Periodic, Index, Len); break;
    case wtFlatTop: FlatTopWindow(Vec, Periodic, Index, Len); break;
    case wtBartlett: BartlettWindow(Vec, Index, Len); break;
    case wtBlackman: BlackmanWindow(Vec, Periodic, Param, Index, Len); break;
    case wtBlackmanHarris: BlackmanHarrisWindow(Vec, Periodic, Index, Len); break;
    case wtBlackmanExact: BlackmanExactWindow(Vec, Periodic, Index, Len); break;
    case wtCosineTappered: CosineTaperedWindow(Vec, 20, Index, Len); break;
    case wtKaiser: KaiserWindow(Vec, Param, Index, Len); break;
    case wtChebyshev: ChebyshevWindow(Vec, Param, Index, Len); break;
    case wtExponent: ExponentWindow(Vec, Param, Index, Len); break;
    default: return;
  }
  if (!Normalize || Len == 0) return;
  if (Vec.Complex()) {
    TCplx mean;
    Vec.Mean(mean, Index, Len);
    const double m2 = static_cast<double>(mean.Re) * mean.Re + static_cast<double>(mean.Im) * mean.Im;
    for (TCplx* z = Vec.CplxPtr(Index); z != Vec.CplxPtr(Index + Len); ++z) {
      const double re = z->Re, im = z->Im;
      z->Re = static_cast<TSample>((re * mean.Re + im * mean.Im) / m2);
      z->Im = static_cast<TSample>((im * mean.Re - re * mean.Im) / m2);
    }
  } else {
    const TSample mean = Vec.Mean(Index, Len);
    for (TSample* x = Vec.RealPtr(Index); x != Vec.RealPtr(Index + Len); ++x) *x /= mean;
  }
}

TSample KaiserBetaFromSidelobeAtt(TSample A) {
  const double a = std::clamp(static_cast<double>(A), 13.0, 300.0);
  if (a < 13.26) return 0;
  if (a <= 60) return static_cast<TSample>(0.76609 * std::pow(a - 13.26, 0.4) + 0.09834 * (a - 13.26));
  return static_cast<TSample>(0.12438 * (a + 6.3));
}

}  // namespace kalvo
