// Element-wise arithmetic of vectors and matrices: addition, subtraction, multiplication and
// division with vectors and scalars, real and complex.
//
// Each operator has one set of kernels (KalvoFrame.h: two real or two complex operands, and the
// two mixes) and each form runs them through the frame, which picks the kernel by the complex
// flags of the operands. A real Self that meets a complex operand becomes complex: in the whole
// in-place forms its values pass through a temporary into a mixed kernel
// (frame::FromRealValues); in the ranged forms it is first extended to (x, 0) as a whole
// (frame::ExtendComplex).
#include "kernels/VectorKernels.h"
#include "numeric/storage/AbstractKalvo.h"
#include "numeric/elementwise/KalvoFrame.h"
#include "platform/lapack/Lapack.h"
#include "platform/prims/Arith.h"
#include "platform/prims/Threshold.h"

namespace kalvo {

using namespace frame;

namespace {

/// Y += Factor·X over floats with the BLAS: Count values, X with stride 1, Y with stride YInc.
void Axpy(int32_t Count, TSample Factor, const float* X, float* Y, int32_t YInc) {
  const int32_t one = 1;
  saxpy(Count, Factor, X, one, Y, YInc);
}

/// Self[Index..] += Factor·Vec[VecIndex..] over Len elements (Self complex when Vec is).
void AxpyRange(const TKalvo& Vec, TKalvo& Self, TSample Factor, int32_t VecIndex, int32_t Index, int32_t Len) {
  if (Vec.Complex())
    Axpy(2 * Len, Factor, FloatsAt(Vec, VecIndex), FloatsAt(Self, Index), 1);
  else if (Self.Complex())
    Axpy(Len, Factor, RealAt(Vec, VecIndex), FloatsAt(Self, Index), 2);  // the real parts only
  else
    Axpy(Len, Factor, RealAt(Vec, VecIndex), RealAt(Self, Index), 1);
}

// ---- The operators' kernels ----

/// A primitive and its in-place form as one kernel: the in-place form where Dst is A.
template <auto Out, auto InPlace>
void Prim(const float* A, const float* B, float* Dst, int32_t N) {
  if (Dst == A)
    InPlace(B, Dst, N);
  else
    Out(A, B, Dst, N);
}
template <auto Out, auto InPlace>
void PrimC(const TKernelCplx* A, const TKernelCplx* B, TKernelCplx* Dst, int32_t N) {
  if (Dst == A)
    InPlace(prims::AsCplx(B), prims::AsCplx(Dst), N);
  else
    Out(prims::AsCplx(A), prims::AsCplx(B), prims::AsCplx(Dst), N);
}
/// A complex-real kernel of a commutative operator as its real-complex kernel.
template <auto K>
void Swapped(const float* A, const TKernelCplx* B, TKernelCplx* Dst, int32_t N) {
  K(B, A, Dst, N);
}

constexpr TBinaryKernels kAdd = {Prim<prims::Add_32f, prims::Add_32f_I>, PrimC<prims::Add_32fc, prims::Add_32fc_I>,
                                 AddVeccd_s, Swapped<AddVeccd_s>};
constexpr TBinaryKernels kSub = {Prim<prims::Sub_32f, prims::Sub_32f_I>, PrimC<prims::Sub_32fc, prims::Sub_32fc_I>,
                                 SubVeccd_s, SubVecdc_s};
constexpr TBinaryKernels kMul = {Prim<prims::Mul_32f, prims::Mul_32f_I>, PrimC<prims::Mul_32fc, prims::Mul_32fc_I>,
                                 MulVeccd_s, Swapped<MulVeccd_s>};
constexpr TBinaryKernels kDivide = {prims::Div_32f_A24, DivVeccc_s, DivVeccd_s, DivVecdc_s};

constexpr TRealValueKernels kAddValue = {AddValue_s, AddValuecd_s};
constexpr TRealValueKernels kSubFromValue = {SubFromValue_s, SubFromValuecd_s};
constexpr TRealValueKernels kScaleByValue = {ScaleByValue_s, ScaleByValuecd_s};
constexpr TRealValueKernels kDivideValue = {DivideValue_s, DivideValuecd_s};

constexpr TCplxValueKernels kAddCplx = {AddValuec_s, AddValuedc_s};
constexpr TCplxValueKernels kSubFromCplx = {SubFromValuec_s, SubFromValuedc_s};
constexpr TCplxValueKernels kScaleByCplx = {ScaleByValuec_s, ScaleByValuedc_s};
constexpr TCplxValueKernels kDivideCplx = {DivideValuec_s, DivideValuedc_s};

/// Self = Self op Value over the whole length: a complex Self through the primitive InPlace, a
/// real one becomes complex through its values and K's real kernel.
void CplxValueInPlace(TKalvo& Self, const TCplxValueKernels& K, const TCplx& Value,
                      void (*InPlace)(prims::Cplx*, int, prims::Cplx)) {
  const int32_t n = Self.Length();
  if (Self.Complex()) {
    if (n > 0) InPlace(CplxAt(Self), n, PCplx(Value));
  } else {
    FromRealValues(Self, Self, [&](const float* re) { K.Real(re, KCplxAt(Self), KCplx(Value), n); });
  }
}

/// Self = Vec op Value with Self sized by Kind from Vec (Vec must not be Self: Message).
template <class Kernels, class Value>
void VecValue(TKalvo& Self, const TKalvo& Vec, const Kernels& K, const Value& V, TResultKind Kind,
              const char* Message) {
  Check(Self, &Vec == &Self, Message);
  ApplyX(Self, Vec, Kind, ValueKernel(K, V));
}

}  // namespace

// ---- Addition ----

TKalvo& TKalvo::Add(const TKalvo& Vec) {
  Check(*this, &Vec == this, "TKalvo.Add: Self = Vec");
  Check(*this, Vec.Length() != FLength, "TKalvo.Add: Vec.Length <> Length");
  ApplyVec<kAdd>(*this, Vec, *this);
  return *this;
}

TKalvo& TKalvo::Add(const TKalvo& Vec, TSample Factor) {
  if (Factor == 1) return Add(Vec);
  Check(*this, &Vec == this, "TKalvo.Add: Self = Vec");
  Check(*this, Vec.Length() != FLength, "TKalvo.Add: Vec.Length <> Length");
  if (Vec.Complex()) ExtendComplex(*this);
  if (FLength > 0) AxpyRange(Vec, *this, Factor, 0, 0, FLength);
  return *this;
}

TKalvo& TKalvo::Add(const TKalvo& Vec1, const TKalvo& Vec2) {
  Check(*this, Vec1.Length() != Vec2.Length(), "TKalvo.Add: Vec1.Length <> Vec2.Length");
  Check(*this, this == &Vec1 || this == &Vec2, "TKalvo.Add: (Self = Vec1) or (Self = Vec2)");
  ApplyVecPair<kAdd>(*this, Vec1, Vec2);
  return *this;
}

TKalvo& TKalvo::Add(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len) {
  ApplyVecRange<kAdd, true>(*this, Vec, VecIndex, Index, Len);
  return *this;
}

TKalvo& TKalvo::Add(const TKalvo& Vec, TSample Factor, int32_t VecIndex, int32_t Index, int32_t Len) {
  if (Factor == 1) return Add(Vec, VecIndex, Index, Len);
  CheckRange(Vec, VecIndex, Index, Len);
  if (Vec.Complex()) ExtendComplex(*this);
  if (Len > 0) AxpyRange(Vec, *this, Factor, VecIndex, Index, Len);
  return *this;
}

TKalvo& TKalvo::Add(const TKalvo& Vec, const TCplx& Factor, int32_t VecIndex, int32_t Index, int32_t Len) {
  if (CplxEqual(Factor, CplxOne)) {
    Add(Vec, VecIndex, Index, Len);
    ExtendComplex(*this);
    return *this;
  }
  CheckRange(Vec, VecIndex, Index, Len);
  ExtendComplex(*this);
  if (Len <= 0) return *this;
  const int32_t one = 1;
  if (Vec.Complex()) {
    caxpy(Len, Factor, Vec.CplxPtr(VecIndex), one, CplxPtr(Index), one);
  } else {
    TKalvoTemp<TVec> x;
    x->Size(Len, true);
    CopyKernel(Vec, *x, Len, 0, VecIndex);
    caxpy(Len, Factor, x->CValues(), one, CplxPtr(Index), one);
  }
  return *this;
}

TKalvo& TKalvo::Add(TSample Value, int32_t Index, int32_t Len) {
  frame::ApplyRange(*this, Index, Len, ValueKernel(kAddValue, Value));
  return *this;
}

TKalvo& TKalvo::Add(const TCplx& Value, int32_t Index, int32_t Len) {
  ApplyComplexRange(*this, Index, Len, [&](const TKalvo&, TKalvo& Dst, int32_t N, int32_t At, int32_t) {
    prims::AddC_32fc_I(CplxAt(Dst, At), N, PCplx(Value));
  });
  return *this;
}

TDenseKalvo& TDenseKalvo::Add(TSample Value) {
  frame::ApplyInPlace(*this, ValueKernel(kAddValue, Value));
  return *this;
}

TDenseKalvo& TDenseKalvo::Add(const TCplx& Value) {
  CplxValueInPlace(*this, kAddCplx, Value, prims::AddC_32fc_I);
  return *this;
}

TDenseKalvo& TDenseKalvo::Add(const TKalvo& Vec, TSample Value) {
  VecValue(*this, Vec, kAddValue, Value, rkLikeX, "TDenseKalvo.Add: Vec = Self");
  return *this;
}

TDenseKalvo& TDenseKalvo::Add(const TKalvo& Vec, const TCplx& Value) {
  VecValue(*this, Vec, kAddCplx, Value, rkComplex, "TDenseKalvo.Add: Vec = Self");
  return *this;
}

// ---- Subtraction ----

TKalvo& TKalvo::Sub(const TKalvo& Vec) {
  Check(*this, &Vec == this, "TVec.Sub: Self = Vec");
  Check(*this, Vec.Length() != FLength, "TVec.Sub: Vec.Length <> Length");
  ApplyVec<kSub>(*this, Vec, Vec);
  return *this;
}

TKalvo& TKalvo::Sub(const TKalvo& Vec1, const TKalvo& Vec2) {
  Check(*this, Vec1.Length() != Vec2.Length(), "TVec.Sub: Vec1.Length <> Vec2.Length");
  Check(*this, this == &Vec1 || this == &Vec2, "TVec.Sub: (Self = Vec1) or (Self = Vec2)");
  ApplyVecPair<kSub>(*this, Vec1, Vec2);
  return *this;
}

TKalvo& TKalvo::Sub(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len) {
  ApplyVecRange<kSub, true>(*this, Vec, VecIndex, Index, Len);
  return *this;
}

TDenseKalvo& TDenseKalvo::Sub(const TKalvo& Vec, TSample Value) { return Add(Vec, -Value); }

TDenseKalvo& TDenseKalvo::Sub(const TKalvo& Vec, const TCplx& Value) { return Add(Vec, TCplx{-Value.Re, -Value.Im}); }

TKalvo& TKalvo::SubFrom(TSample Value) {
  frame::ApplyInPlace(*this, ValueKernel(kSubFromValue, Value));
  return *this;
}

TDenseKalvo& TDenseKalvo::SubFrom(const TKalvo& Vec, TSample Value) {
  VecValue(*this, Vec, kSubFromValue, Value, rkLikeX, "TDenseKalvo.SubFrom: Vec = Self");
  return *this;
}

TDenseKalvo& TDenseKalvo::SubFrom(const TKalvo& Vec, const TCplx& Value) {
  VecValue(*this, Vec, kSubFromCplx, Value, rkComplex, "TDenseKalvo.SubFrom: Vec = Self");
  return *this;
}

// ---- Multiplication ----

TKalvo& TKalvo::Mul(const TKalvo& Vec) {
  Check(*this, FLength != Vec.Length(), "Length <> Vec.Length");
  Check(*this, &Vec == this, "Self = Vec");
  ApplyVec<kMul>(*this, Vec, Vec);
  return *this;
}

TKalvo& TKalvo::Mul(const TKalvo& Vec1, const TKalvo& Vec2) {
  Check(*this, Vec1.Length() != Vec2.Length(), "Vec1.Length <> Vec2.Length");
  Check(*this, this == &Vec1 || this == &Vec2, "(Self = Vec1) or (Self = Vec2)");
  ApplyVecPair<kMul>(*this, Vec1, Vec2);
  return *this;
}

TKalvo& TKalvo::Mul(const TKalvo& X1, const TKalvo& X2, int32_t X1Index, int32_t X2Index, int32_t Index,
                    int32_t Len) {
  CheckRanges(*this, X1, X1Index, X2, X2Index, Index, Len);
  if (X1.Complex() || X2.Complex()) ExtendComplex(*this);
  if (Len <= 0) return *this;
  if (X1.Complex() && X2.Complex()) {
    kMul.CC(KCplxAt(X1, X1Index), KCplxAt(X2, X2Index), KCplxAt(*this, Index), Len);
  } else if (X1.Complex()) {
    kMul.CR(KCplxAt(X1, X1Index), RealAt(X2, X2Index), KCplxAt(*this, Index), Len);
  } else if (X2.Complex()) {
    kMul.RC(RealAt(X1, X1Index), KCplxAt(X2, X2Index), KCplxAt(*this, Index), Len);
  } else if (!FComplex) {
    kMul.RR(RealAt(X1, X1Index), RealAt(X2, X2Index), RealAt(*this, Index), Len);
  } else {
    // Real products into a complex range: (p, 0), the rest of Self untouched.
    TKalvoTemp<TVec> p;
    p->Size(Len);
    prims::Mul_32f(RealAt(X1, X1Index), RealAt(X2, X2Index), p->Values(), Len);
    prims::SampleUp_32f(p->Values(), Len, FloatsAt(*this, Index), 2, 0);
  }
  return *this;
}

TKalvo& TKalvo::Mul(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len) {
  ApplyVecRange<kMul, false>(*this, Vec, VecIndex, Index, Len);
  return *this;
}

TKalvo& TKalvo::Mul(TSample Factor) {
  // The dispatched primitive, as the range form: the kernel library's loop is built for the base
  // instruction set and, with source and destination the same, runs element by element.
  return Mul(Factor, 0, Length());
}

TKalvo& TKalvo::Mul(const TCplx& Factor) {
  CplxValueInPlace(*this, kScaleByCplx, Factor, prims::MulC_32fc_I);
  return *this;
}

TKalvo& TKalvo::Mul(TSample Factor, int32_t Index, int32_t Len) {
  // Both parts of a complex element scale alike: the real primitive over 2·Len floats.
  frame::ApplyRange(*this, Index, Len, [Factor](const TKalvo&, TKalvo& Dst, int32_t N, int32_t At, int32_t) {
    if (Dst.Complex())
      prims::MulC_32f_I(FloatsAt(Dst, At), 2 * N, Factor);
    else
      prims::MulC_32f_I(RealAt(Dst, At), N, Factor);
  });
  return *this;
}

TKalvo& TKalvo::Mul(const TCplx& Factor, int32_t Index, int32_t Len) {
  ApplyComplexRange(*this, Index, Len, [&](const TKalvo&, TKalvo& Dst, int32_t N, int32_t At, int32_t) {
    ScaleByValuec_s(KCplxAt(Dst, At), KCplxAt(Dst, At), KCplx(Factor), N);
  });
  return *this;
}

TDenseKalvo& TDenseKalvo::Mul(const TKalvo& Vec, TSample Value) {
  VecValue(*this, Vec, kScaleByValue, Value, rkLikeX, "TDenseKalvo.Mul: Vec = Self");
  return *this;
}

TDenseKalvo& TDenseKalvo::Mul(const TKalvo& Vec, const TCplx& Value) {
  VecValue(*this, Vec, kScaleByCplx, Value, rkComplex, "TDenseKalvo.Mul: Vec = Self");
  return *this;
}

TKalvo& TKalvo::Negate() { return Mul(TSample(-1)); }

// ---- Division ----

TKalvo& TKalvo::Divide(const TKalvo& Vec) {
  Check(*this, FLength != Vec.Length(), "TKalvo.Divide: Length <> Vec.Length");
  Check(*this, &Vec == this, "TKalvo.Divide: Self = Vec");
  ApplyVec<kDivide>(*this, Vec, *this);
  return *this;
}

TKalvo& TKalvo::Divide(const TKalvo& Num, const TKalvo& Den) {
  Check(*this, Num.Length() != Den.Length(), "Num.Length <> Den.Length");
  Check(*this, this == &Num || this == &Den, "(Self = Num) or (Self = Den)");
  ApplyVecPair<kDivide>(*this, Num, Den);
  return *this;
}

TKalvo& TKalvo::Divide(const TKalvo& Vec, TSample Threshold) {
  Check(*this, FLength != Vec.Length(), "TKalvo.Divide: Length <> Vec.Length");
  Check(*this, &Vec == this, "TKalvo.Divide: Self = Vec");
  const int32_t n = FLength;
  if (n == 0) {
    if (Vec.Complex()) SetComplex(true);
    return *this;
  }
  // R: the reciprocals of Vec with magnitudes clipped from below.
  TKalvoTemp<TVec> r;
  r->Size(n, Vec.Complex());
  if (Vec.Complex())
    prims::Threshold_LTInv_32fc(CplxAt(Vec), CplxAt(*r), n, Threshold);
  else
    prims::Threshold_LTInv_32f(Vec.Values(), r->Values(), n, Threshold);
  ApplyVec<kMul>(*this, *r, *this);
  return *this;
}

TDenseKalvo& TDenseKalvo::DivideBy(const TKalvo& Vec, TSample Value) {
  VecValue(*this, Vec, kDivideValue, Value, rkLikeX, "TDenseKalvo.DivideBy: Vec = Self");
  return *this;
}

TDenseKalvo& TDenseKalvo::DivideBy(const TCplx& Value, const TKalvo& Vec) {
  VecValue(*this, Vec, kDivideCplx, Value, rkComplex, "TDenseKalvo.DivideBy: Vec = Self");
  return *this;
}

// ---- Reciprocal ----

namespace {

/// 1/x; a complex zero gives (+INF, 0).
void InvKernel(const TKalvo& Src, TKalvo& Dst, int32_t Len, int32_t Index, int32_t SrcIndex) {
  if (!Src.Complex())
    prims::Inv_32f_A24(RealAt(Src, SrcIndex), RealAt(Dst, Index), Len);
  else if (&Src == &Dst && Index == SrcIndex)
    prims::Threshold_LTInv_32fc_I(CplxAt(Dst, Index), Len, 0);
  else
    prims::Threshold_LTInv_32fc(CplxAt(Src, SrcIndex), CplxAt(Dst, Index), Len, 0);
}

}  // namespace

TKalvo& TKalvo::Inv(const TKalvo& X) {
  Check(*this, &X == this, "Inv: X = Self");
  ApplyX(*this, X, rkLikeX, InvKernel);
  return *this;
}

TKalvo& TKalvo::Inv() {
  ApplyInPlace(*this, InvKernel);
  return *this;
}

TKalvo& TKalvo::Inv(int32_t Index, int32_t Len) {
  ApplyRange(*this, Index, Len, InvKernel);
  return *this;
}

}  // namespace kalvo
