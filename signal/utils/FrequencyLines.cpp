// Goertzel lines and the chirp-z transform.
#include "signal/utils/FrequencyLines.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "platform/prims/Tone.h"

namespace kalvo {

namespace {

using TDCplx = std::complex<double>;

void CheckLine(bool Complex, TSample Freq, const char* RealMsg, const char* HighMsg, const char* LowMsg) {
  if (!Complex && Freq >= 0.5f) throw EKalvoInvalidArgument(RealMsg);
  if (Freq >= 1) throw EKalvoInvalidArgument(HighMsg);
  if (Freq <= 0) throw EKalvoInvalidArgument(LowMsg);
}

TCplx ToCplx(const prims::Cplx& C) { return {C.Re, C.Im}; }

// exp(a·n² + b·n) for n = 0, 1, 2, ...: a product recurrence between exact restarts every
// kRestart steps, so the rounding of the recurrence never builds up over more than that.
class TQuadraticPhasor {
public:
  TQuadraticPhasor(TDCplx A, TDCplx B) : FA(A), FB(B), FStep2(std::exp(2.0 * A)) {}
  TDCplx Next() {
    if (FN % kRestart == 0) {
      const double n = static_cast<double>(FN);
      FValue = std::exp(FA * (n * n) + FB * n);
      FStep = std::exp(FA * (2.0 * n + 1.0) + FB);
    }
    const TDCplx v = FValue;
    FValue *= FStep;
    FStep *= FStep2;
    ++FN;
    return v;
  }

private:
  static constexpr int64_t kRestart = 512;
  TDCplx FA, FB, FStep2, FValue, FStep;
  int64_t FN = 0;
};

TCplx Narrow(TDCplx Z) { return {static_cast<TSample>(Z.real()), static_cast<TSample>(Z.imag())}; }

// Bluestein: n·k = (n² + k² - (k - n)²)/2, so the sum is a convolution of X[n]·A^-n·W^(n²/2)
// with the chirp W^(-m²/2), taken by transforms of a length that holds every lag without wrap,
// and weighted by W^(k²/2). LnA and LnW are logarithms of A and W in double precision; any
// branch gives the same W^(n k).
void ChirpZCore(const TVec& X, int32_t M, TDCplx LnA, TVec& Dst, TDCplx LnW) {
  if (M < 0) throw EKalvoInvalidArgument("M < 0");
  const int32_t L = X.Length();
  Dst.Size(M, true);
  if (M == 0) return;
  if (L == 0) {
    Dst.SetZero();
    return;
  }
  // A power of two: the transforms of other smooth lengths run several times slower here.
  const int32_t n = NextPow2(L + M - 1);
  auto [y, v] = CreateTemps<TVec, TVec>();
  y->Size(n, true);
  y->SetZero();
  TQuadraticPhasor weight(LnW / 2.0, -LnA);
  TCplx* py = y->CValues();
  if (X.Complex()) {
    for (int32_t k = 0; k < L; ++k) py[k] = Narrow(TDCplx(X.CValues()[k].Re, X.CValues()[k].Im) * weight.Next());
  } else {
    for (int32_t k = 0; k < L; ++k) py[k] = Narrow(static_cast<double>(X.Values()[k]) * weight.Next());
  }
  v->Size(n, true);
  v->SetZero();
  TCplx* pv = v->CValues();
  TQuadraticPhasor chirp(-LnW / 2.0, 0.0);
  for (int32_t m = 0; m < std::max(L, M); ++m) {
    const TCplx c = Narrow(chirp.Next());
    if (m < M) pv[m] = c;
    if (m > 0 && m < L) pv[n - m] = c;  // negative lags wrap to the end
  }
  y->FFT();
  v->FFT();
  y->Mul(*v);
  v->IFFT(*y);
  TQuadraticPhasor post(LnW / 2.0, 0.0);
  TCplx* d = Dst.CValues();
  for (int32_t k = 0; k < M; ++k) d[k] = Narrow(TDCplx(pv[k].Re, pv[k].Im) * post.Next());
}

}  // namespace

void Goertzel(const TVec& X, TCplx& Value, TSample Freq) {
  CheckLine(X.Complex(), Freq, "(not Complex) and (Freq >= 0.5)", "Freq >= 1)", "Freq <= 0)");
  if (X.Length() == 0) return;
  prims::Cplx v;
  if (X.Complex())
    prims::Goertz_32fc(prims::AsCplx(X.CValues()), X.Length(), &v, Freq);
  else
    prims::Goertz_32f(X.Values(), X.Length(), &v, Freq);
  Value = ToCplx(v);
}

void GoertzelTwo(const TVec& X, TCplx& Value0, TCplx& Value1, TSample Freq0, TSample Freq1) {
  CheckLine(X.Complex(), Freq0, "(not Src.Complex) and (Freq0 >= 0.5)", "Freq0 >= 1)", "Freq0 <= 0)");
  CheckLine(X.Complex(), Freq1, "(not Src.Complex) and (Freq1 >= 0.5)", "Freq1 >= 1)", "Freq1 <= 0)");
  if (X.Length() == 0) return;
  prims::Cplx v[2];
  const double f[2] = {Freq0, Freq1};
  if (X.Complex())
    prims::GoertzTwo_32fc(prims::AsCplx(X.CValues()), X.Length(), v, f);
  else
    prims::GoertzTwo_32f(X.Values(), X.Length(), v, f);
  Value0 = ToCplx(v[0]);
  Value1 = ToCplx(v[1]);
}

void GoertzelAt(const TVec& X, const TVec& Freqs, TVec& Dst) {
  const int32_t count = Freqs.Length();
  Dst.Size(count, true);
  if (count == 0) return;
  if (X.Length() == 0) {
    Dst.SetZero();
    return;
  }
  const TSample* f = Freqs.Values();
  for (int32_t i = 0; i < count; ++i) {
    if (f[i] >= 1) throw EKalvoInvalidArgument("Freq[i] >= 1)");
    if (f[i] <= 0) throw EKalvoInvalidArgument("Freq[i] <= 0)");
    if (!X.Complex() && f[i] >= 0.5f) throw EKalvoInvalidArgument("(not Src.Complex) and (Freq[i] >= 0.5)");
  }
  TCplx* d = Dst.CValues();
  int32_t i = 0;
  for (; i + 1 < count; i += 2) GoertzelTwo(X, d[i], d[i + 1], f[i], f[i + 1]);
  if (i < count) Goertzel(X, d[i], f[i]);
}

void ChirpZTransform(const TVec& X, int32_t M, TVec& Dst, double EndRadius, double StartRadius, double Fs,
                     double StopFreq, double StartFreq) {
  if (!(StartRadius > 0)) throw EKalvoInvalidArgument("StartRadius <= 0");
  if (!(EndRadius > 0)) throw EKalvoInvalidArgument("EndRadius <= 0");
  if (!(Fs > 0)) throw EKalvoInvalidArgument("Fs <= 0");
  if (M < 0) throw EKalvoInvalidArgument("M < 0");
  constexpr double twopi = 2.0 * std::numbers::pi;
  const TDCplx lnA(std::log(StartRadius), twopi * StartFreq / Fs);
  const double steps = M > 0 ? M : 1;
  const TDCplx lnW(-std::log(EndRadius / StartRadius) / steps, -twopi * (StopFreq - StartFreq) / (steps * Fs));
  ChirpZCore(X, M, lnA, Dst, lnW);
}

void ChirpZ(const TVec& X, int32_t M, const TCplx& A, TVec& Dst, const TCplx& W) {
  if ((A.Re == 0 && A.Im == 0) || (W.Re == 0 && W.Im == 0)) throw EKalvoInvalidArgument("(A = 0) or (W = 0)");
  ChirpZCore(X, M, std::log(TDCplx(A.Re, A.Im)), Dst, std::log(TDCplx(W.Re, W.Im)));
}

}  // namespace kalvo
