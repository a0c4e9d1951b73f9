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
    switch (FOrder) {
      case 1: return FilterReal<1>(Src, Dst, Len);
      case 2: return FilterReal<2>(Src, Dst, Len);
      case 3: return FilterReal<3>(Src, Dst, Len);
      case 4: return FilterReal<4>(Src, Dst, Len);
      case 5: return FilterReal<5>(Src, Dst, Len);
      case 6: return FilterReal<6>(Src, Dst, Len);
      case 7: return FilterReal<7>(Src, Dst, Len);
      case 8: return FilterReal<8>(Src, Dst, Len);
      case 9: return FilterReal<9>(Src, Dst, Len);
      case 10: return FilterReal<10>(Src, Dst, Len);
      case 11: return FilterReal<11>(Src, Dst, Len);
      case 12: return FilterReal<12>(Src, Dst, Len);
      default: return FilterReal<0>(Src, Dst, Len);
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
  // Real recursion; Order > 0 fixes the order at compile time, so that the delay line lives in
  // registers and only the product with the new output lies on the path from sample to sample.
  // Order 0 reads the order at run time (and also serves order 0 itself).
  template <int Order> void FilterReal(const TSample* Src, TSample* Dst, int32_t Len) {
    if constexpr (Order > 0) {
      // y[i] = b0·x[i] + z0 with z0 = (b1·x[i-1] + z1) - a1·y[i-1]: the part p = b0·x[i] +
      // b1·x[i-1] + z1 does not wait for y[i-1], so only a1·y[i-1] and one subtraction lie
      // between consecutive outputs.
      double b[Order + 1], a[Order + 1], z[Order];
      for (int k = 0; k <= Order; ++k) b[k] = FB[2 * k], a[k] = FA[2 * k];
      for (int k = 0; k < Order; ++k) z[k] = FZ[2 * k];
      if (Len <= 0) return;
      double y = b[0] * Src[0] + z[0];
      for (int32_t i = 0;; ++i) {
        const double x = Src[i];
        Dst[i] = static_cast<TSample>(y);
        // The delay line after sample i, but for z0's term -a1·y, which the next output takes.
        const double p1 = b[1] * x + z[1 % Order];
        for (int k = 1; k + 1 < Order; ++k) z[k] = b[k + 1] * x + z[k + 1] - a[k + 1] * y;
        if (Order > 1) z[Order - 1] = b[Order] * x - a[Order] * y;
        if (i + 1 == Len) {
          z[0] = (Order > 1 ? p1 : b[1] * x) - a[1] * y;
          break;
        }
        y = (b[0] * Src[i + 1] + (Order > 1 ? p1 : b[1] * x)) - a[1] * y;
      }
      for (int k = 0; k < Order; ++k) FZ[2 * k] = z[k];
    } else {
      // Coefficients and delay line in the real slots of their pairs.
      const int32_t n = FOrder;
      const double* b = FB.data();
      const double* a = FA.data();
      double* z = FZ.data();
      for (int32_t i = 0; i < Len; ++i) {
        const double x = Src[i];
        const double y = b[0] * x + (n > 0 ? z[0] : 0.0);
        for (int32_t k = 0; k + 1 < n; ++k) z[2 * k] = b[2 * (k + 1)] * x + z[2 * (k + 1)] - a[2 * (k + 1)] * y;
        if (n > 0) z[2 * (n - 1)] = b[2 * n] * x - a[2 * n] * y;
        Dst[i] = static_cast<TSample>(y);
      }
    }
  }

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
