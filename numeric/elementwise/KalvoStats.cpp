// TKalvo: statistics and reductions (sums, means, extremes, norms, moments, median, products,
// dot products, first and last values).
#include <algorithm>
#include <cmath>

#include "kernels/MatrixKernels.h"
#include "numeric/Kalvo.h"
#include "platform/prims/Accumulate.h"
#include "platform/prims/Complex.h"
#include "platform/prims/Move.h"
#include "platform/prims/Stats.h"

namespace kalvo {

namespace {

// Throws and never returns, so a guard that calls it can be a single statement and the code after
// the guard can rely on the condition being ruled out.
[[noreturn]] void Invalid(const char* Msg) { throw EKalvoInvalidArgument(Msg); }

void RefuseComplex(const TKalvo& X) {
  if (X.Complex()) Invalid("Complex = True");
}
void RefuseReal(const TKalvo& X) {
  if (!X.Complex()) Invalid("Complex = False");
}
// The min-max reductions spell their message with a lower-case t.
void RefuseComplexMinMax(const TKalvo& X) {
  if (X.Complex()) Invalid("Complex = true");
}

TCplx ToCplx(prims::Cplx z) { return {z.Re, z.Im}; }

// Mean times count, multiplied in double and rounded once.
TSample SumOf(const TSample* X, int32_t Len) {
  // The empty sum is 0 and is returned before X is touched; the ranged callers pass a null pointer
  // for an empty range and rely on this.
  if (Len <= 0) return 0;
  return static_cast<TSample>(static_cast<double>(prims::Mean_32f(X, Len)) * Len);
}
TCplx SumOf(const TCplx* X, int32_t Len) {
  if (Len <= 0) return CplxZero;
  const TCplx m = ToCplx(prims::Mean_32fc(prims::AsCplx(X), Len));
  return {static_cast<TSample>(static_cast<double>(m.Re) * Len), static_cast<TSample>(static_cast<double>(m.Im) * Len)};
}

// Accepts real and complex data alike, with Index and Len counted in elements. The complex
// primitive delivers a double that is narrowed here. An empty range gives NaN, not 0.
TSample NormOf(const TKalvo& X, int32_t Index, int32_t Len) {
  if (Len <= 0) return nan;
  if (X.Complex()) return static_cast<TSample>(prims::Norm_L2_32fc64f(prims::AsCplx(X.CplxPtr(Index)), Len));
  return prims::Norm_L2_32f(X.RealPtr(Index), Len);
}

// The norm is rounded to single before it is squared.
TSample RMSOf(const TKalvo& X, int32_t Index, int32_t Len) {
  if (Len <= 0) return nan;
  // Squaring in double keeps a large single-precision norm from overflowing. For the values 3 and
  // 4 the norm is 5, so the result is sqrt(25 / 2), about 3.54.
  const double norm = NormOf(X, Index, Len);
  return static_cast<TSample>(std::sqrt(norm * norm / Len));
}

// Extreme of complex values by squared magnitude; equal magnitudes are ordered by phase angle
// (quadrant, then real part), exact duplicates keep the earlier element. Returns the position
// in the range, -1 for an empty one.
int32_t CplxExtreme(const TCplx* X, int32_t Len, bool Largest) {
  if (Len <= 0) return -1;
  TKalvoTemp<TVec> power;
  power->Size(Len);
  TSample* p = power->Values();
  // The ranking works on these stored squares, so different values can tie: 3+4i and 5+0i both
  // give 25, and the phase comparison in the loop then decides between them.
  prims::PowerSpectr_32fc(prims::AsCplx(X), p, Len);
  int32_t best = 0;
  for (int32_t i = 1; i < Len; i++) {
    if (p[i] == p[best]) {
      if (Largest ? CplxPhaseGreater(X[i], X[best]) : CplxPhaseLess(X[i], X[best])) best = i;
    } else if (Largest ? p[i] > p[best] : p[i] < p[best]) {
      best = i;
    }
  }
  return best;
}

// Common body of the complex Max and Min overloads. Real data is refused even for an empty range,
// because that check comes first. The ranged callers run CheckRange beforehand, since nothing here
// validates Index and Len.
int32_t CplxExtremeOf(const TKalvo& X, int32_t Index, int32_t Len, bool Largest, TCplx& Value) {
  RefuseReal(X);
  const int32_t at = CplxExtreme(Len > 0 ? X.CplxPtr(Index) : nullptr, Len, Largest);
  if (at < 0) {
    Value = cnan;
    return -1;
  }
  // The position found counts from the start of the range, so Index is added back: with Index 10
  // and position 3, element 13 is read and 13 is returned.
  Value = *X.CplxPtr(Index + at);
  return Index + at;
}

// Index of the range's extreme in the whole object; -1 stays -1.
int32_t WholeIndex(int32_t RangeIndex, int32_t Index) { return RangeIndex < 0 ? -1 : RangeIndex + Index; }

// Element I of X as a complex number (a real element with zero imaginary part).
TCplx Element(const TKalvo& X, int32_t I) { return X.Complex() ? *X.CplxPtr(I) : TCplx{X.RealValue(I), 0}; }

// Sum of A[i]·B[i] (B conjugated with ConjB), real operands as complex numbers with zero
// imaginary parts; accumulated in double.
TCplx CplxDot(const TKalvo& A, const TKalvo& B, bool ConjB) {
  // Only A's length is read, so both operands must have equal lengths; the callers establish that
  // with CheckDotLengths.
  const int32_t n = A.Length();
  const double s = ConjB ? -1.0 : 1.0;
  double re = 0, im = 0;
  for (int32_t i = 0; i < n; i++) {
    const TCplx a = Element(A, i), b = Element(B, i);
    // Conjugation is just a sign flip on B's imaginary part. For A = 1+2i and B = 3+4i the plain
    // product is -5+10i, while the conjugated one uses bi = -4 and gives 11+2i.
    const double br = b.Re, bi = s * b.Im;
    re += a.Re * br - a.Im * bi;
    im += a.Re * bi + a.Im * br;
  }
  return {static_cast<TSample>(re), static_cast<TSample>(im)};
}

void CheckDotLengths(const TKalvo& A, const TKalvo& B) {
  if (A.Length() != B.Length()) Invalid("DotProd: Vec.Length <> Self.Length");
}

}  // namespace

// ---- Sums and means ----

TSample TKalvo::Sum() const {
  RefuseComplex(*this);
  return SumOf(Values(), FLength);
}

void TKalvo::Sum(TSample& Value, int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  RefuseComplex(*this);
  // A pointer is taken only for a non-empty range; SumOf returns 0 for the null one without
  // reading it.
  Value = SumOf(Len > 0 ? RealPtr(Index) : nullptr, Len);
}

void TKalvo::Sum(TCplx& Value) const { Sum(Value, 0, FLength); }

void TKalvo::Sum(TCplx& Value, int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  if (FComplex) {
    Value = SumOf(Len > 0 ? CplxPtr(Index) : nullptr, Len);
    return;
  }
  // Whether real data is an error here depends on this object's FConditionCheck, whereas the
  // complex Mean overloads refuse real data regardless of that flag.
  if (FConditionCheck) Invalid("TKalvo.Sum: Self is not complex");
  // Unchecked real data: the real sum with a zero imaginary part (never reading past the values).
  Value = {SumOf(Len > 0 ? RealPtr(Index) : nullptr, Len), 0};
}

TSample TKalvo::Mean() const {
  RefuseComplex(*this);
  // An empty mean is defined as 0, in line with Sum, while the norms and the ranged extremes
  // answer NaN for no data.
  return FLength > 0 ? prims::Mean_32f(Values(), FLength) : 0;
}

TSample TKalvo::Mean(int32_t Index, int32_t Len) const {
  TSample m;
  Mean(m, Index, Len);
  return m;
}

void TKalvo::Mean(TSample& Value, int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  RefuseComplex(*this);
  Value = Len > 0 ? prims::Mean_32f(RealPtr(Index), Len) : 0;
}

void TKalvo::Mean(TCplx& Value) const { Mean(Value, 0, FLength); }

void TKalvo::Mean(TCplx& Value, int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  RefuseReal(*this);
  Value = Len > 0 ? ToCplx(prims::Mean_32fc(prims::AsCplx(CplxPtr(Index)), Len)) : CplxZero;
}

void TKalvo::Mean(int32_t Index, int32_t Len, TCplx& Value) const { Mean(Value, Index, Len); }

// ---- Extremes ----

TSample TKalvo::Max() const {
  RefuseComplex(*this);
  return prims::Max_32f(Values(), FLength);
}

TSample TKalvo::Min() const {
  RefuseComplex(*this);
  return prims::Min_32f(Values(), FLength);
}

void TKalvo::Max(TSample& Value, int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  RefuseComplex(*this);
  Value = Len > 0 ? prims::Max_32f(RealPtr(Index), Len) : nan;
}

void TKalvo::Min(TSample& Value, int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  RefuseComplex(*this);
  Value = Len > 0 ? prims::Min_32f(RealPtr(Index), Len) : nan;
}

void TKalvo::Min(TSample& Value, int32_t& AIndex) const {
  RefuseComplex(*this);
  int index = -1;
  Value = prims::MinIndx_32f(Values(), FLength, index);
  AIndex = index;
}

void TKalvo::Max(TSample& Value, int32_t& AIndex, int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  RefuseComplex(*this);
  int at = -1;
  // For an empty range the primitive is not called, so the position stays -1 and WholeIndex passes
  // it on unchanged. Otherwise it is shifted into the whole object: position 2 in a range starting
  // at 5 becomes 7.
  Value = Len > 0 ? prims::MaxIndx_32f(RealPtr(Index), Len, at) : nan;
  AIndex = WholeIndex(at, Index);
}

void TKalvo::Min(TSample& Value, int32_t& AIndex, int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  RefuseComplex(*this);
  int at = -1;
  Value = Len > 0 ? prims::MinIndx_32f(RealPtr(Index), Len, at) : nan;
  AIndex = WholeIndex(at, Index);
}

// The complex extremes return the element's index as the function result and the element through
// Value; an empty object yields -1 and cnan.
int32_t TKalvo::Max(TCplx& Value) const { return CplxExtremeOf(*this, 0, FLength, true, Value); }

int32_t TKalvo::Max(TCplx& Value, int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  return CplxExtremeOf(*this, Index, Len, true, Value);
}

int32_t TKalvo::Max(int32_t Index, int32_t Len, TCplx& Value) const { return Max(Value, Index, Len); }

int32_t TKalvo::Min(TCplx& Value) const { return CplxExtremeOf(*this, 0, FLength, false, Value); }

int32_t TKalvo::Min(TCplx& Value, int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  return CplxExtremeOf(*this, Index, Len, false, Value);
}

void TKalvo::MinMax(TSample& AMax, TSample& AMin) const {
  RefuseComplexMinMax(*this);
  // The primitive takes the minimum before the maximum, the reverse of this method's own
  // parameters. Both are of the same type, so a swap would compile without complaint.
  prims::MinMax_32f(Values(), FLength, AMin, AMax);
}

void TKalvo::MinMax(TSample& AMax, TSample& AMin, int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  RefuseComplexMinMax(*this);
  if (Len <= 0) {
    AMax = AMin = nan;
    return;
  }
  prims::MinMax_32f(RealPtr(Index), Len, AMin, AMax);
}

void TKalvo::MinMax(TSample& AMax, int32_t& MaxIdx, TSample& AMin, int32_t& MinIdx) const {
  RefuseComplexMinMax(*this);
  int maxAt = -1, minAt = -1;
  // Each extreme is followed by its own index, minimum first, so the four outputs must keep this
  // order.
  prims::MinMaxIndx_32f(Values(), FLength, AMin, minAt, AMax, maxAt);
  MaxIdx = maxAt;
  MinIdx = minAt;
}

// ---- Norms and moments ----

TSample TKalvo::NormL2() const { return NormOf(*this, 0, FLength); }

TSample TKalvo::NormL2(int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  return NormOf(*this, Index, Len);
}

TSample TKalvo::RMS() const { return RMSOf(*this, 0, FLength); }

TSample TKalvo::RMS(int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  return RMSOf(*this, Index, Len);
}

TSample TKalvo::StdDev() const {
  RefuseComplex(*this);
  return prims::StdDev_32f(Values(), FLength);
}

TSample TKalvo::StdDev(TSample AMean) const { return StdDev(AMean, 0, FLength); }

TSample TKalvo::StdDev(TSample AMean, int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  RefuseComplex(*this);
  // With a single value the divisor n - 1 would be zero, so at least two values are needed.
  if (Len <= 1) return nan;
  // sqrt(Σ(x − m)² / (n − 1)), in double. For the exact mean this equals
  // sqrt((n·Σx² − (n·m)²) / ((n − 1)·n)), but that form cancels: a mean given in single
  // precision is off by up to half a unit in its last place, and with a large offset
  // (1e4 ± 0.01) n·m² then misses Σx² by far more than the spread.
  const TSample* x = RealPtr(Index);
  const double m = AMean;
  const double sumSq = prims::detail::SumD(Len, [=](int i) {
    const double d = x[i] - m;
    return d * d;
  });
  // For 1, 2, 3 with mean 2 the squares add up to 2, and 2 / (3 - 1) gives a deviation of 1.
  return static_cast<TSample>(std::sqrt(sumSq / (Len - 1.0)));
}

namespace {

// Σ((x − m)/s)^Power over the values, in double.
double SumOfNormalizedPowers(const TSample* X, int32_t Len, TSample M, TSample S, int Power) {
  // S must not be zero, which both callers rule out beforehand. Power 3 selects the cube and any
  // other value the fourth power.
  const double m = M, s = S;
  return prims::detail::SumD(Len, [=](int i) {
    const double z = (X[i] - m) / s, z2 = z * z;
    return Power == 3 ? z2 * z : z2 * z2;
  });
}

}  // namespace

// Trusts the caller's mean and deviation and does not recompute them; the n - 1 form of StdDev is
// the one that fits the correction factor. For 0, 0, 3 with mean 1 and deviation sqrt(3), the
// cubes sum to about 1.155, and times 3 / (2 · 1) that gives about 1.732.
TSample TKalvo::Skewness(TSample AMean, TSample AStdDev) const {
  if (FComplex) Invalid("TKalvo.Skewness: Complex vector is not allowed");
  // Held as a double so that the products of n below are not computed in 32-bit integers, where
  // they would overflow for long vectors.
  const double n = FLength;
  if (FLength <= 2) return nan;
  // Must come before the summation, which divides every deviation by AStdDev.
  if (SampleEqual(AStdDev, 0)) return inf;
  const double s = SumOfNormalizedPowers(Values(), FLength, AMean, AStdDev, 3);
  return static_cast<TSample>(s * n / ((n - 1) * (n - 2)));
}

TSample TKalvo::Kurtosis(TSample AMean, TSample AStdDev) const {
  if (FComplex) Invalid("TKalvo.Kurtosis: Complex vector is not allowed");
  const double n = FLength;
  // The divisor contains n - 2 and n - 3, so four values are the minimum.
  if (FLength <= 3) return nan;
  if (SampleEqual(AStdDev, 0)) return inf;
  const double s = SumOfNormalizedPowers(Values(), FLength, AMean, AStdDev, 4);
  // This is the excess form, with the normal distribution's share subtracted. For 1, 2, 3, 4 the
  // fourth powers sum to 3.69, so (3.69 · 4 · 5 / 3 - 27) / (2 · 1) gives -1.2.
  return static_cast<TSample>((s * n * (n + 1) / (n - 1) - 3 * (n - 1) * (n - 1)) / ((n - 2) * (n - 3)));
}

TSample TKalvo::Median(int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  RefuseComplex(*this);
  if (Len <= 0) return nan;
  TKalvoTemp<TVec> sorted;
  sorted->Size(Len);
  // The sort works in place, so it is given a copy and the object keeps its element order.
  std::copy_n(RealPtr(Index), Len, sorted->Values());
  prims::SortAscend_32f_I(sorted->Values(), Len);
  const TSample* v = sorted->Values();
  const int32_t half = Len / 2;
  // An odd count has one middle value. An even count averages two: 1, 3, 5, 9 has half = 2 and
  // gives (3 + 5) / 2 = 4. Adding in double keeps two large values from overflowing.
  return Len % 2 ? v[half] : static_cast<TSample>((static_cast<double>(v[half - 1]) + v[half]) / 2);
}

// ---- Products ----

TSample TKalvo::Product() const {
  RefuseComplex(*this);
  // An empty product is 1, since the kernel is then not called.
  TSample p = 1;
  if (FLength > 0) Product_s(Values(), FLength, &p);
  return p;
}

void TKalvo::Product(TSample& Value, int32_t Index, int32_t Len) const {
  RefuseComplex(*this);
  CheckRange(Index, Len);
  Value = 1;
  if (Len > 0) Product_s(RealPtr(Index), Len, &Value);
}

void TKalvo::Product(TCplx& Value) const {
  // Beyond covering the empty case, this sets the imaginary part for real data, where the kernel
  // is handed only Value.Re.
  Value = CplxOne;
  if (FLength <= 0) return;
  if (FComplex) {
    Productc_s(reinterpret_cast<const TKernelCplx*>(CValues()), FLength, reinterpret_cast<TKernelCplx*>(&Value));
  } else {
    Product_s(Values(), FLength, &Value.Re);
  }
}

TSample TKalvo::DotProd(const TKalvo& Vec) const {
  CheckDotLengths(Vec, *this);
  if (Vec.Complex() || FComplex) Invalid("Vec.Complex or Self.Complex");
  // An empty dot product is NaN, unlike the empty sum, which is 0.
  return FLength > 0 ? prims::DotProd_32f(Values(), Vec.Values(), FLength) : nan;
}

void TKalvo::DotProd(const TKalvo& Vec, TCplx& Value) const { DotProd(Vec, false, Value); }

void TKalvo::DotProd(const TKalvo& Vec, bool ConjVec, TCplx& Value) const {
  CheckDotLengths(Vec, *this);
  // At least one operand must be complex; two real ones belong to the overload that returns a
  // TSample.
  if (!(FComplex || Vec.Complex())) Invalid("not (fComplex or Vec.Complex)");
  // A mixed real and complex pair is accepted only without conjugation, so ConjVec requires both
  // operands to be complex.
  if (ConjVec && FComplex != Vec.Complex()) Invalid("ConjVec and (fComplex <> Vec.Complex)");
  Value = FLength > 0 ? CplxDot(*this, Vec, ConjVec) : cnan;
}

// ---- First and last ----

TSample TKalvo::First() const {
  // Emptiness is tested before complexity, so an empty complex object raises the range error, not
  // the invalid-argument one. Last keeps the same order.
  if (FLength == 0) throw EKalvoRangeError("TKalvo.First: fLength = 0");
  if (FComplex) Invalid("TKalvo.First: Complex!");
  return Values()[0];
}

TSample TKalvo::Last() const {
  if (FLength == 0) throw EKalvoRangeError("TKalvo.Last: fLength = 0");
  if (FComplex) Invalid("TKalvo.Last: Complex!");
  return Values()[FLength - 1];
}

}  // namespace kalvo
