// Element-wise vector kernels. One portable path: plain loops over the elements that the compiler
// vectorises; each element is read completely before its destination is written, which is what
// makes the in-place forms (Dst = Src) safe.
#include "kernels/VectorKernels.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

using Cplx = TKernelCplx;

template <class S, class D, class F>
inline void Map(const S* Src, D* Dst, int32_t Count, F f) {
  for (int32_t i = 0; i < Count; ++i) Dst[i] = f(Src[i]);
}

template <class A, class B, class D, class F>
inline void Zip(const A* a, const B* b, D* Dst, int32_t Count, F f) {
  for (int32_t i = 0; i < Count; ++i) Dst[i] = f(a[i], b[i]);
}

// Complex quotients in double precision, rounded once at the store. Squared magnitudes of finite
// singles neither overflow nor underflow in double, so no scaling is needed; a zero divisor makes
// both parts 0/0 (or inf*0) and so NaN, whatever the numerator.
inline Cplx DivCC(double ar, double ai, double br, double bi) {
  const double d = br * br + bi * bi;
  return {static_cast<float>((ar * br + ai * bi) / d), static_cast<float>((ai * br - ar * bi) / d)};
}

// Real numerator: a * conj(b) / |b|^2.
inline Cplx DivRC(double a, double br, double bi) {
  const double d = br * br + bi * bi;
  return {static_cast<float>(a * br / d), static_cast<float>(-(a * bi) / d)};
}

// Real divisor taken as b + 0i: both parts times b, over b^2.
inline Cplx DivCR(double ar, double ai, double b) {
  const double d = b * b;
  return {static_cast<float>(ar * b / d), static_cast<float>(ai * b / d)};
}

inline Cplx MulCC(Cplx a, Cplx b) { return {a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re}; }

// Truncation to a signed 32-bit integer as the x86 truncating conversion does it: NaN and every
// value outside the int32 range give INT32_MIN (no undefined float-to-int conversion).
inline int32_t TruncToInt32(float q) {
  return (q >= -2147483648.0f && q < 2147483648.0f) ? static_cast<int32_t>(q) : INT32_MIN;
}

inline float Sign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// Decided by the real part; a zero or NaN real part hands the decision to the imaginary part.
inline float CplxSign(Cplx z) { return z.Re > 0.0f ? 1.0f : (z.Re < 0.0f ? -1.0f : Sign(z.Im)); }

inline float Negate(float x) { return -x; }
inline Cplx Negate(Cplx z) { return {-z.Re, -z.Im}; }

// -1: negate, 0: set to zero, 1: keep (positive or NaN deciding part).
inline int SgnMulAction(float a) { return a < 0.0f ? -1 : (a == 0.0f ? 0 : 1); }
inline int SgnMulAction(Cplx a) { return a.Re == 0.0f ? SgnMulAction(a.Im) : SgnMulAction(a.Re); }

template <class A, class B>
void SgnMul(const A* a, B* b, int32_t Count) {
  for (int32_t i = 0; i < Count; ++i) {
    const int act = SgnMulAction(a[i]);
    b[i] = act > 0 ? b[i] : (act < 0 ? Negate(b[i]) : B{});
  }
}

inline Cplx Add(Cplx a, Cplx b) { return {a.Re + b.Re, a.Im + b.Im}; }
inline float Add(float a, float b) { return a + b; }

template <class T>
void CumSum(const T* Src, T* Dst, int32_t Count) {
  T acc{};
  for (int32_t i = 0; i < Count; ++i) {
    acc = i == 0 ? Src[0] : Add(acc, Src[i]);
    Dst[i] = acc;
  }
}

template <class T>
void CumSumDelta(const T* Src, T* Dst, int32_t Count, int32_t Lag) {
  if (Count <= 0 || Lag < 1) return;  // a lag below 1 would read outside or before the array
  const int32_t head = Lag < Count ? Lag : Count;
  if (Dst != Src) std::memmove(Dst, Src, static_cast<size_t>(head) * sizeof(T));
  // Forward in index order: Dst[i - Lag] is already the updated running sum.
  for (int32_t i = Lag; i < Count; ++i) Dst[i] = Add(Src[i], Dst[i - Lag]);
}

// Principal value of a^b = exp(b * log a) in double precision. A zero base gives 0 for Re b > 0
// (the limit; the formula itself would form 0 * inf), and a zero exponent gives 1 for every base.
inline Cplx PowD(Cplx a, Cplx b) {
  const double br = b.Re, bi = b.Im;
  if (br == 0.0 && bi == 0.0) return {1.0f, 0.0f};
  if (a.Re == 0.0f && a.Im == 0.0f && br > 0.0) return {0.0f, 0.0f};
  const double ar = a.Re, ai = a.Im;
  const double lr = std::log(std::hypot(ar, ai));
  const double th = std::atan2(ai, ar);
  const double wr = br * lr - bi * th;
  const double wi = br * th + bi * lr;
  const double m = std::exp(wr);
  return {static_cast<float>(m * std::cos(wi)), static_cast<float>(m * std::sin(wi))};
}

}  // namespace

// ---- Two-vector kernels ----

void ConjMulcc_s(const Cplx* A, const Cplx* B, Cplx* Dst, int32_t Count) {
  Zip(A, B, Dst, Count, [](Cplx a, Cplx b) {
    const double ar = a.Re, ai = a.Im, br = b.Re, bi = b.Im;
    return Cplx{static_cast<float>(ar * br + ai * bi), static_cast<float>(ai * br - ar * bi)};
  });
}

void DivVeccc_s(const Cplx* A, const Cplx* B, Cplx* Dst, int32_t Count) {
  Zip(A, B, Dst, Count, [](Cplx a, Cplx b) { return DivCC(a.Re, a.Im, b.Re, b.Im); });
}

void DivVecdc_s(const float* A, const Cplx* B, Cplx* Dst, int32_t Count) {
  Zip(A, B, Dst, Count, [](float a, Cplx b) { return DivRC(a, b.Re, b.Im); });
}

void DivVeccd_s(const Cplx* A, const float* B, Cplx* Dst, int32_t Count) {
  Zip(A, B, Dst, Count, [](Cplx a, float b) { return DivCR(a.Re, a.Im, b); });
}

void MulVeccd_s(const Cplx* A, const float* B, Cplx* Dst, int32_t Count) {
  Zip(A, B, Dst, Count, [](Cplx a, float b) { return Cplx{a.Re * b, a.Im * b}; });
}

void SubVecdc_s(const float* A, const Cplx* B, Cplx* Dst, int32_t Count) {
  Zip(A, B, Dst, Count, [](float a, Cplx b) { return Cplx{a - b.Re, -b.Im}; });
}

void SubVeccd_s(const Cplx* A, const float* B, Cplx* Dst, int32_t Count) {
  Zip(A, B, Dst, Count, [](Cplx a, float b) { return Cplx{a.Re - b, a.Im}; });
}

void AddVeccd_s(const Cplx* A, const float* B, Cplx* Dst, int32_t Count) {
  Zip(A, B, Dst, Count, [](Cplx a, float b) { return Cplx{a.Re + b, a.Im}; });
}

// ---- Vector-with-scalar kernels (the complex scalar is read once, before any store) ----

void AddValue_s(const float* Src, float* Dst, float Value, int32_t Count) {
  Map(Src, Dst, Count, [v = Value](float s) { return s + v; });
}

void AddValuec_s(const Cplx* Src, Cplx* Dst, const Cplx* Value, int32_t Count) {
  Map(Src, Dst, Count, [v = *Value](Cplx s) { return Cplx{s.Re + v.Re, s.Im + v.Im}; });
}

void AddValuecd_s(const Cplx* Src, Cplx* Dst, float Value, int32_t Count) {
  Map(Src, Dst, Count, [v = Value](Cplx s) { return Cplx{s.Re + v, s.Im}; });
}

void AddValuedc_s(const float* Src, Cplx* Dst, const Cplx* Value, int32_t Count) {
  Map(Src, Dst, Count, [v = *Value](float s) { return Cplx{v.Re + s, v.Im}; });
}

void SubFromValue_s(const float* Src, float* Dst, float Value, int32_t Count) {
  Map(Src, Dst, Count, [v = Value](float s) { return v - s; });
}

void SubFromValuec_s(const Cplx* Src, Cplx* Dst, const Cplx* Value, int32_t Count) {
  Map(Src, Dst, Count, [v = *Value](Cplx s) { return Cplx{v.Re - s.Re, v.Im - s.Im}; });
}

void SubFromValuecd_s(const Cplx* Src, Cplx* Dst, float Value, int32_t Count) {
  Map(Src, Dst, Count, [v = Value](Cplx s) { return Cplx{v - s.Re, -s.Im}; });
}

void SubFromValuedc_s(const float* Src, Cplx* Dst, const Cplx* Value, int32_t Count) {
  Map(Src, Dst, Count, [v = *Value](float s) { return Cplx{v.Re - s, v.Im}; });
}

void ScaleByValue_s(const float* Src, float* Dst, float Value, int32_t Count) {
  Map(Src, Dst, Count, [v = Value](float s) { return s * v; });
}

void ScaleByValuec_s(const Cplx* Src, Cplx* Dst, const Cplx* Value, int32_t Count) {
  Map(Src, Dst, Count, [v = *Value](Cplx s) { return MulCC(s, v); });
}

void ScaleByValuecd_s(const Cplx* Src, Cplx* Dst, float Value, int32_t Count) {
  Map(Src, Dst, Count, [v = Value](Cplx s) { return Cplx{s.Re * v, s.Im * v}; });
}

void ScaleByValuedc_s(const float* Src, Cplx* Dst, const Cplx* Value, int32_t Count) {
  Map(Src, Dst, Count, [v = *Value](float s) { return Cplx{v.Re * s, v.Im * s}; });
}

void DivideValue_s(const float* Src, float* Dst, float Value, int32_t Count) {
  Map(Src, Dst, Count, [v = Value](float s) { return v / s; });
}

void DivideValuec_s(const Cplx* Src, Cplx* Dst, const Cplx* Value, int32_t Count) {
  Map(Src, Dst, Count, [v = *Value](Cplx s) { return DivCC(v.Re, v.Im, s.Re, s.Im); });
}

void DivideValuecd_s(const Cplx* Src, Cplx* Dst, float Value, int32_t Count) {
  Map(Src, Dst, Count, [v = Value](Cplx s) { return DivRC(v, s.Re, s.Im); });
}

void DivideValuedc_s(const float* Src, Cplx* Dst, const Cplx* Value, int32_t Count) {
  Map(Src, Dst, Count, [v = *Value](float s) { return DivCR(v.Re, v.Im, s); });
}

// ---- Remainder, sign and part exchange ----

void Rem_s(const float* A, const float* B, float* Dst, int32_t Count) {
  Zip(A, B, Dst, Count, [](float a, float b) {
    return b == 0.0f ? a : a - b * static_cast<float>(TruncToInt32(a / b));
  });
}

void RemVal_s(const float* Src, float Value, float* Dst, int32_t Count) {
  if (Value == 0.0f) {
    if (Dst != Src && Count > 0) std::memmove(Dst, Src, static_cast<size_t>(Count) * sizeof(float));
    return;
  }
  const float r = 1.0f / Value;
  Map(Src, Dst, Count, [v = Value, r](float s) { return s - v * static_cast<float>(TruncToInt32(s * r)); });
}

void Sgndd_s(const float* Src, float* Dst, int32_t Count) { Map(Src, Dst, Count, Sign); }

void Sgncd_s(const Cplx* Src, float* Dst, int32_t Count) { Map(Src, Dst, Count, CplxSign); }

void Sgncc_s(const Cplx* Src, Cplx* Dst, int32_t Count) {
  Map(Src, Dst, Count, [](Cplx s) { return Cplx{CplxSign(s), 0.0f}; });
}

void Sgndc_s(const float* Src, Cplx* Dst, int32_t Count) {
  Map(Src, Dst, Count, [](float s) { return Cplx{Sign(s), 0.0f}; });
}

void SgnMul_s(const float* A, float* B, int32_t Count) { SgnMul(A, B, Count); }
void SgnMulc_s(const Cplx* A, Cplx* B, int32_t Count) { SgnMul(A, B, Count); }
void SgnMulcd_s(const Cplx* A, float* B, int32_t Count) { SgnMul(A, B, Count); }
void SgnMuldc_s(const float* A, Cplx* B, int32_t Count) { SgnMul(A, B, Count); }

void MulI_s(const Cplx* Src, Cplx* Dst, int32_t Count) {
  Map(Src, Dst, Count, [](Cplx s) { return Cplx{-s.Im, s.Re}; });
}

void Flip_s(const Cplx* Src, Cplx* Dst, int32_t Count) {
  Map(Src, Dst, Count, [](Cplx s) { return Cplx{s.Im, s.Re}; });
}

void FlipConj_s(const Cplx* Src, Cplx* Dst, int32_t Count) {
  Map(Src, Dst, Count, [](Cplx s) { return Cplx{s.Im, -s.Re}; });
}

void Reverse_s(const Cplx* Src, Cplx* Dst, int32_t Count) {
  if (Dst == Src) {
    // From both ends toward the middle; the middle element of an odd count stays.
    for (int32_t i = 0, j = Count - 1; i < j; ++i, --j) {
      const Cplx t = Dst[i];
      Dst[i] = Dst[j];
      Dst[j] = t;
    }
    return;
  }
  for (int32_t i = 0; i < Count; ++i) Dst[Count - 1 - i] = Src[i];
}

// ---- Generation, accumulation and power ----

void Rampc_s(Cplx* Dst, int32_t Count, const Cplx* Offset, const Cplx* Step) {
  const Cplx o = *Offset, st = *Step;
  // Each element from its own index: accumulating the step would let rounding errors grow.
  for (int32_t i = 0; i < Count; ++i) {
    const float x = static_cast<float>(i);
    Dst[i] = Cplx{o.Re + x * st.Re, o.Im + x * st.Im};
  }
}

void CumSum_s(const float* Src, float* Dst, int32_t Count) { CumSum(Src, Dst, Count); }
void CumSumc_s(const Cplx* Src, Cplx* Dst, int32_t Count) { CumSum(Src, Dst, Count); }

void CumSumDelta_s(const float* Src, float* Dst, int32_t Count, int32_t Lag) {
  CumSumDelta(Src, Dst, Count, Lag);
}

void CumSumDeltac_s(const Cplx* Src, Cplx* Dst, int32_t Count, int32_t Lag) {
  CumSumDelta(Src, Dst, Count, Lag);
}

void Powc_s(const Cplx* A, const Cplx* B, Cplx* Dst, int32_t Count) { Zip(A, B, Dst, Count, PowD); }

void Floor_s(const float* Src, float* Dst, int32_t Count) {
  Map(Src, Dst, Count, [](float s) { return std::floor(s); });
}

void Ceil_s(const float* Src, float* Dst, int32_t Count) {
  Map(Src, Dst, Count, [](float s) { return std::ceil(s); });
}
