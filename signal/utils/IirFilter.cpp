// IIR filter states: transposed direct form II in double precision, coefficients normalised by
// the first denominator coefficient. Single-precision sections drift or go unstable for the
// orders the designs produce (poles close to the unit circle), so both the coefficients and the
// delay line stay in double; samples are rounded once on output.
#include <vector>

#include "signal/utils/FilterStates.h"

namespace kalvo {

/// One IIR filter with its delay line (zeros at the start); real or complex coefficients.
class TIirHandle {
public:
  TIirHandle(const TVec& Taps, int32_t Order, bool Complex) : FOrder(Order), FComplex(Complex) {
    const size_t n = static_cast<size_t>(Order) + 1;
    FB.resize(2 * n);
    FA.resize(2 * n);
    for (size_t k = 0; k < n; ++k) {
      const TCplx b = Coefficient(Taps, k), a = Coefficient(Taps, n + k);
      FB[2 * k] = b.Re, FB[2 * k + 1] = Complex ? b.Im : 0.0;
      FA[2 * k] = a.Re, FA[2 * k + 1] = Complex ? a.Im : 0.0;
    }
    // Divide every coefficient by a0.
    const double ar = FA[0], ai = FA[1], m = ar * ar + ai * ai;
    for (std::vector<double>* v : {&FB, &FA}) {
      for (size_t k = 0; k < n; ++k) {
        const double re = (*v)[2 * k], im = (*v)[2 * k + 1];
        (*v)[2 * k] = (re * ar + im * ai) / m;
        (*v)[2 * k + 1] = (im * ar - re * ai) / m;
      }
    }
    FZ.assign(2 * static_cast<size_t>(Order), 0.0);
  }

  void Filter(const TSample* Src, TSample* Dst, int32_t Len) {
    const int32_t n = FOrder;
    const double* b = FB.data();
    const double* a = FA.data();
    double* z = FZ.data();
    for (int32_t i = 0; i < Len; ++i) {
      const double x = Src[i];
      const double y = b[0] * x + (n > 0 ? z[0] : 0.0);
      for (int32_t k = 0; k + 1 < n; ++k) z[k] = b[2 * (k + 1)] * x + z[k + 1] - a[2 * (k + 1)] * y;
      if (n > 0) z[n - 1] = b[2 * n] * x - a[2 * n] * y;
      Dst[i] = static_cast<TSample>(y);
    }
  }

  void Filter(const TCplx* Src, TCplx* Dst, int32_t Len) {
    const int32_t n = FOrder;
    const double* b = FB.data();
    const double* a = FA.data();
    double* z = FZ.data();
    for (int32_t i = 0; i < Len; ++i) {
      const double xr = Src[i].Re, xi = Src[i].Im;
      double yr = b[0] * xr - b[1] * xi, yi = b[0] * xi + b[1] * xr;
      if (n > 0) yr += z[0], yi += z[1];
      for (int32_t k = 1; k <= n; ++k) {
        const double br = b[2 * k], bi = b[2 * k + 1], ar = a[2 * k], ai = a[2 * k + 1];
        double zr = br * xr - bi * xi - (ar * yr - ai * yi);
        double zi = br * xi + bi * xr - (ar * yi + ai * yr);
        if (k < n) zr += z[2 * k], zi += z[2 * k + 1];
        z[2 * (k - 1)] = zr;
        z[2 * (k - 1) + 1] = zi;
      }
      Dst[i] = TCplx{static_cast<TSample>(yr), static_cast<TSample>(yi)};
    }
  }

private:
  static TCplx Coefficient(const TVec& Taps, size_t K) {
    const int32_t k = static_cast<int32_t>(K);
    return Taps.Complex() ? Taps.CValues()[k] : TCplx{Taps.Values()[k], 0.0f};
  }

  int32_t FOrder;
  bool FComplex;
  // Coefficients and delay line as (real, imaginary) pairs; the real form reads the real parts.
  std::vector<double> FB, FA, FZ;
};

void TFilterHandleDeleter::operator()(TIirHandle* Handle) const { delete Handle; }

void IirInit(const TVec& Taps, TIirState& State, bool Complex) {
  if (Taps.Length() == 0) RaiseKalvoError("Taps.Length = 0");
  const int32_t order = Taps.Length() / 2 - 1;
  // A filter needs a numerator and a denominator of at least one coefficient each, and a
  // denominator that can be normalised.
  if (order < 0) RaiseKalvoError("IirInit: Taps.Length < 2");
  const TCplx a0 = Taps.Complex() ? Taps.CValues()[order + 1] : TCplx{Taps.Values()[order + 1], 0.0f};
  if (a0.Re == 0) RaiseKalvoError("IirInit: Taps[Order+1] = 0");
  State.RealState.reset(new TIirHandle(Taps, order, false));
  State.ComplexState.reset(Complex ? new TIirHandle(Taps, order, true) : nullptr);
  State.ComplexImpulse = Complex;
  State.Initialized = 1;
}

void IirFree(TIirState& State) {
  if (!State.Initialized) return;
  State.RealState.reset();
  State.ComplexState.reset();
  State.ComplexImpulse = 0;
  State.Initialized = 0;
}

void IirFilter(const TVec& Src, TVec& Dst, TIirState& State) {
  if (Src.Length() == 0) {
    Dst.Size(Src);
    return;
  }
  if (!State.Initialized) RaiseKalvoError("not IirState.Initialized");
  if (Src.Complex() && !State.ComplexImpulse) RaiseKalvoError("Src.Complex and not IirState.ComplexImpulse");
  // Each sample is read before its output is written, so Src may be Dst.
  Dst.Size(Src);
  if (Src.Complex()) State.ComplexState->Filter(Src.CValues(), Dst.CValues(), Src.Length());
  else State.RealState->Filter(Src.Values(), Dst.Values(), Src.Length());
}

}  // namespace kalvo
