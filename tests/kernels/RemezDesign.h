// The exchange used the way an FIR design program uses it: a dense grid over the bands, desired
// response and weight on it, the transformation to the cosine-polynomial problem of the symmetry
// case, evenly spread initial extremals, one REMEZ call on caller-owned arrays of 5003 elements,
// and the impulse response built from the returned coefficients. Shared by the kernel tests and
// the benchmark.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "kernels/Remez.h"

namespace kalvo::remeztest {

constexpr double kPi = 3.14159265358979323846;

/// Response kinds: a multiband filter (symmetric impulse response), or an antisymmetric
/// differentiator or Hilbert transformer.
enum TResponse { rsMultiband, rsDifferentiator, rsHilbert };

/// A design: filter length, band edges (normalised to the sampling rate, two per band), one gain
/// and weight per band, the response kind and the grid density.
struct TDesign {
  int Taps;
  std::vector<double> Bands;
  std::vector<double> Gains;
  std::vector<double> Weights;
  TResponse Response;
  int Density = 16;
};

/// Everything one exchange reads and writes, sized as a design program sizes it.
struct TExchange {
  static constexpr int kWorkSize = 5003;
  std::vector<double> AD = std::vector<double>(kWorkSize), X = AD, Y = AD, Alpha = AD, Iext = AD,
                      A = AD, P = AD, Q = AD;
  std::vector<double> Grid, Des, Wt;  // the cosine-polynomial problem handed to REMEZ
  std::vector<double> Des0, Wt0;      // desired response and weight of the filter itself
  int32_t Nfcns = 0, Ngrid = 0, Niter = -1;
  double Dev = -1.0, Err = 0.0;
  int Taps = 0;
  bool Neg = false;  // antisymmetric impulse response
};

/// Grid, desired response, weights and initial extremals of a design.
inline TExchange Prepare(const TDesign& d) {
  TExchange e;
  e.Taps = d.Taps;
  e.Neg = d.Response != rsMultiband;
  std::vector<double> bands = d.Bands;
  const double delf = 0.5 / ((d.Taps / 2) * d.Density);
  if (e.Neg) {
    if (bands.front() < delf) bands.front() = delf;
    if (d.Taps % 2 == 1 && bands.back() > 0.5 - delf) bands.back() = 0.5 - delf;
  }
  for (size_t b = 0; b < d.Gains.size(); ++b) {
    const double f1 = bands[2 * b], f2 = bands[2 * b + 1];
    const int n = static_cast<int>((f2 - f1) / delf);
    for (int c = 0; c < n; ++c) {
      const double f = f1 + c * (f2 - f1) / (n - 1);
      double des = d.Gains[b], wt = d.Weights[b];
      if (d.Response == rsDifferentiator) {
        des *= 2.0 * kPi * f;
        if (f > 1e-6) wt /= f;
      }
      e.Grid.push_back(f);
      e.Des0.push_back(des);
      e.Wt0.push_back(wt);
    }
  }
  e.Ngrid = static_cast<int32_t>(e.Grid.size());

  // The amplitude of each symmetry case is a cosine polynomial times a fixed factor; dividing it
  // out leaves a plain cosine-polynomial approximation.
  const bool odd = d.Taps % 2 == 1;
  e.Nfcns = d.Taps / 2 + (odd && !e.Neg ? 1 : 0);
  for (int32_t l = 0; l < e.Ngrid; ++l) {
    const double f = e.Grid[l];
    double factor = 1.0;
    if (!e.Neg && !odd) factor = std::fabs(std::cos(kPi * f));
    if (e.Neg && !odd) factor = std::fabs(std::sin(kPi * f));
    if (e.Neg && odd) factor = std::fabs(std::sin(2.0 * kPi * f));
    e.Des.push_back(e.Des0[l] / factor);
    e.Wt.push_back(e.Wt0[l] * factor);
  }
  for (int j = 0; j < e.Nfcns; ++j) e.Iext[j] = j * (e.Ngrid - 1.0) / e.Nfcns + 1.0;
  e.Iext[e.Nfcns] = e.Ngrid;
  return e;
}

/// One REMEZ call on the prepared arrays.
inline void RunExchange(TExchange& e) {
  REMEZ(e.AD.data(), &e.Dev, e.X.data(), e.Y.data(), e.Grid.data(), e.Des.data(), e.Wt.data(),
        e.Alpha.data(), e.Iext.data(), &e.Nfcns, &e.Ngrid, e.A.data(), e.P.data(), e.Q.data(),
        &e.Err, &e.Niter);
}

/// Impulse response from the cosine coefficients.
inline std::vector<double> ImpulseResponse(const TExchange& e) {
  const int nfcns = e.Nfcns, nz = nfcns + 1, nm1 = nfcns - 1, n = e.Taps;
  auto alpha = [&](int i) { return e.Alpha[i - 1]; };  // 1-based, as the formulas are written
  std::vector<double> h(n + 2, 0.0);                    // 1-based, h[nz] may be written
  const bool odd = n % 2 == 1;
  if (!e.Neg && odd) {
    for (int j = 1; j <= nm1; ++j) h[j] = alpha(nz - j) / 2.0;
    h[nfcns] = alpha(1);
  } else if (!e.Neg) {
    h[1] = alpha(nfcns) / 4.0;
    for (int j = 2; j <= nm1; ++j) h[j] = (alpha(nz - j) + alpha(nfcns + 2 - j)) / 4.0;
    h[nfcns] = alpha(1) / 2.0 + alpha(2) / 4.0;
  } else if (odd) {
    h[1] = alpha(nfcns) / 4.0;
    h[2] = alpha(nm1) / 4.0;
    for (int j = 3; j <= nm1; ++j) h[j] = (alpha(nz - j) - alpha(nfcns + 3 - j)) / 4.0;
    h[nfcns] = alpha(1) / 2.0 - alpha(3) / 4.0;
    h[nz] = 0.0;
  } else {
    h[1] = alpha(nfcns) / 4.0;
    for (int j = 2; j <= nm1; ++j) h[j] = (alpha(nz - j) - alpha(nfcns + 2 - j)) / 4.0;
    h[nfcns] = alpha(1) / 2.0 - alpha(2) / 4.0;
  }
  for (int j = 1; j <= n / 2; ++j) h[n + 1 - j] = e.Neg ? -h[j] : h[j];
  return std::vector<double>(h.begin() + 1, h.begin() + 1 + n);
}

/// Zero-phase amplitude of a linear-phase impulse response at frequency f.
inline double Amplitude(const std::vector<double>& h, bool antisymmetric, double f) {
  const double centre = (h.size() - 1) / 2.0;
  double sum = 0.0;
  for (size_t i = 0; i < h.size(); ++i) {
    const double t = 2.0 * kPi * f * (centre - static_cast<double>(i));
    sum += h[i] * (antisymmetric ? std::sin(t) : std::cos(t));
  }
  return sum;
}

}  // namespace kalvo::remeztest
