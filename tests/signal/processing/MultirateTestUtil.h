// Helpers of the multirate tests: test signals, running a component over a signal in blocks,
// and comparing an output with a delayed closed-form tone.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "signal/tools/Signal.h"

namespace kalvo::test {

/// A sin(2 pi F n + Phase), n < N, F in cycles per sample, rounded to floats.
inline std::vector<float> Sine(int N, double F, double A = 1, double Phase = 0) {
  std::vector<float> x(static_cast<size_t>(N));
  for (int i = 0; i < N; ++i) x[static_cast<size_t>(i)] = static_cast<float>(A * std::sin(2 * std::numbers::pi * F * i + Phase));
  return x;
}

/// Runs C over X in blocks of Sizes (from a source signal at Fs); returns the concatenated output
/// (complex values as pairs of floats).
inline std::vector<float> RunBlocks(TSignal& C, const std::vector<float>& X, const std::vector<int32_t>& Sizes,
                                    double Fs = 1000) {
  TSignal src(nullptr);
  src.SetSamplingFrequency(static_cast<TSample>(Fs));
  C.SetInput(&src);
  std::vector<float> out;
  size_t pos = 0;
  for (int32_t n : Sizes) {
    src.SetLength(n);
    std::copy_n(X.begin() + static_cast<std::ptrdiff_t>(pos), n, src.Data()->Values());
    pos += static_cast<size_t>(n);
    EXPECT_EQ(C.Update(), pipeOK);
    const TVec& y = *C.Data();
    out.insert(out.end(), y.Values(), y.Values() + int64_t{y.Length()} * (y.Complex() ? 2 : 1));
  }
  C.SetInput(nullptr);
  return out;
}

/// Largest |Y[i] - A sin(2 pi F (i - Delay) + Phase)| over Y[From .. To).
inline double MaxToneError(const std::vector<float>& Y, double F, double Delay, int From, int To, double A = 1,
                           double Phase = 0) {
  double e = 0;
  for (int i = From; i < To; ++i)
    e = std::max(e, std::fabs(Y[static_cast<size_t>(i)] - A * std::sin(2 * std::numbers::pi * F * (i - Delay) + Phase)));
  return e;
}

/// Least-squares fit of a cos + b sin at frequency F (cycles per sample) over Y[From .. To):
/// the amplitude, and the largest deviation of Y from the fitted tone.
struct TToneFit {
  double Amplitude = 0;
  double MaxResidual = 0;
};

inline TToneFit FitTone(const std::vector<float>& Y, double F, int From, int To) {
  double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
  for (int i = From; i < To; ++i) {
    const double c = std::cos(2 * std::numbers::pi * F * i), s = std::sin(2 * std::numbers::pi * F * i);
    const double y = Y[static_cast<size_t>(i)];
    cc += c * c, ss += s * s, cs += c * s, yc += y * c, ys += y * s;
  }
  const double det = cc * ss - cs * cs;
  const double a = (yc * ss - ys * cs) / det, b = (ys * cc - yc * cs) / det;
  TToneFit r;
  r.Amplitude = std::hypot(a, b);
  for (int i = From; i < To; ++i) {
    const double t = a * std::cos(2 * std::numbers::pi * F * i) + b * std::sin(2 * std::numbers::pi * F * i);
    r.MaxResidual = std::max(r.MaxResidual, std::fabs(Y[static_cast<size_t>(i)] - t));
  }
  return r;
}

/// Largest |A[i] - B[i]| over the common length; the lengths must agree.
inline double MaxDiff(const std::vector<float>& A, const std::vector<float>& B) {
  EXPECT_EQ(A.size(), B.size());
  double e = 0;
  for (size_t i = 0; i < std::min(A.size(), B.size()); ++i) e = std::max(e, std::fabs(double(A[i]) - B[i]));
  return e;
}

}  // namespace kalvo::test
