// Element-wise arithmetic of vectors and matrices: addition, subtraction, multiplication and
// division with vectors and scalars, real and complex.
//
// Each operation picks its kernel by the complex flags of its operands: the primitives for two
// real or two complex operands, the mixed kernels (first letter first operand, c complex, d real)
// for a complex and a real one. A real Self that meets a complex operand becomes complex: in the
// whole in-place forms its values pass through a temporary into a mixed kernel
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

}  // namespace

// ---- Addition ----

TKalvo& TKalvo::Add(const TKalvo& Vec) {
  Check(*this, &Vec == this, "TKalvo.Add: Self = Vec");
  Check(*this, Vec.Length() != FLength, "TKalvo.Add: Vec.Length <> Length");
  if (!FComplex && Vec.Complex()) {
    FromRealValues(*this, *this, [&](const float* re) { AddVeccd_s(KCplxAt(Vec), re, KCplxAt(*this), FLength); });
  } else if (FLength > 0) {
    if (!FComplex)
      prims::Add_32f_I(Vec.Values(), Values(), FLength);
    else if (Vec.Complex())
      prims::Add_32fc_I(CplxAt(Vec), CplxAt(*this), FLength);
    else
      AddVeccd_s(KCplxAt(*this), Vec.Values(), KCplxAt(*this), FLength);
  }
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
  SizeLike(*this, Vec1, Vec2);
  const int32_t n = FLength;
  if (n == 0) return *this;
  if (Vec1.Complex() == Vec2.Complex()) {
    if (FComplex)
      prims::Add_32fc(CplxAt(Vec1), CplxAt(Vec2), CplxAt(*this), n);
    else
      prims::Add_32f(Vec1.Values(), Vec2.Values(), Values(), n);
  } else if (Vec1.Complex()) {
    AddVeccd_s(KCplxAt(Vec1), Vec2.Values(), KCplxAt(*this), n);
  } else {
    AddVeccd_s(KCplxAt(Vec2), Vec1.Values(), KCplxAt(*this), n);
  }
  return *this;
}

TKalvo& TKalvo::Add(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len) {
  CheckRange(Vec, VecIndex, Index, Len);
  if (Vec.Complex()) ExtendComplex(*this);
  if (Len <= 0) return *this;
  if (!FComplex)
    prims::Add_32f_I(RealAt(Vec, VecIndex), RealAt(*this, Index), Len);
  else if (Vec.Complex())
    prims::Add_32fc_I(CplxAt(Vec, VecIndex), CplxAt(*this, Index), Len);
  else
    AddVeccd_s(KCplxAt(*this, Index), RealAt(Vec, VecIndex), KCplxAt(*this, Index), Len);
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
  CheckRange(Index, Len);
  if (Len <= 0) return *this;
  if (FComplex)
    AddValuecd_s(KCplxAt(*this, Index), KCplxAt(*this, Index), Value, Len);
  else
    AddValue_s(RealAt(*this, Index), RealAt(*this, Index), Value, Len);
  return *this;
}

TKalvo& TKalvo::Add(const TCplx& Value, int32_t Index, int32_t Len) {
  CheckRange(Index, Len);
  ExtendComplex(*this);
  if (Len > 0) prims::AddC_32fc_I(CplxAt(*this, Index), Len, PCplx(Value));
  return *this;
}

TDenseKalvo& TDenseKalvo::Add(TSample Value) {
  if (FLength == 0) return *this;
  if (FComplex)
    AddValuecd_s(KCplxAt(*this), KCplxAt(*this), Value, FLength);
  else
    AddValue_s(Values(), Values(), Value, FLength);
  return *this;
}

TDenseKalvo& TDenseKalvo::Add(const TCplx& Value) {
  if (FComplex) {
    if (FLength > 0) prims::AddC_32fc_I(CplxAt(*this), FLength, PCplx(Value));
  } else {
    FromRealValues(*this, *this, [&](const float* re) { AddValuedc_s(re, KCplxAt(*this), KCplx(Value), FLength); });
  }
  return *this;
}

TDenseKalvo& TDenseKalvo::Add(const TKalvo& Vec, TSample Value) {
  Check(*this, &Vec == this, "TDenseKalvo.Add: Vec = Self");
  SizeLike(*this, Vec, rkLikeX);
  if (FLength == 0) return *this;
  if (FComplex)
    AddValuecd_s(KCplxAt(Vec), KCplxAt(*this), Value, FLength);
  else
    AddValue_s(Vec.Values(), Values(), Value, FLength);
  return *this;
}

TDenseKalvo& TDenseKalvo::Add(const TKalvo& Vec, const TCplx& Value) {
  Check(*this, &Vec == this, "TDenseKalvo.Add: Vec = Self");
  SizeLike(*this, Vec, rkComplex);
  if (FLength == 0) return *this;
  if (Vec.Complex())
    AddValuec_s(KCplxAt(Vec), KCplxAt(*this), KCplx(Value), FLength);
  else
    AddValuedc_s(Vec.Values(), KCplxAt(*this), KCplx(Value), FLength);
  return *this;
}

// ---- Subtraction ----

TKalvo& TKalvo::Sub(const TKalvo& Vec) {
  Check(*this, &Vec == this, "TVec.Sub: Self = Vec");
  Check(*this, Vec.Length() != FLength, "TVec.Sub: Vec.Length <> Length");
  if (!FComplex && Vec.Complex()) {
    FromRealValues(*this, Vec, [&](const float* re) { SubVecdc_s(re, KCplxAt(Vec), KCplxAt(*this), FLength); });
  } else if (FLength > 0) {
    if (!FComplex)
      prims::Sub_32f_I(Vec.Values(), Values(), FLength);
    else if (Vec.Complex())
      prims::Sub_32fc_I(CplxAt(Vec), CplxAt(*this), FLength);
    else
      SubVeccd_s(KCplxAt(*this), Vec.Values(), KCplxAt(*this), FLength);
  }
  return *this;
}

TKalvo& TKalvo::Sub(const TKalvo& Vec1, const TKalvo& Vec2) {
  Check(*this, Vec1.Length() != Vec2.Length(), "TVec.Sub: Vec1.Length <> Vec2.Length");
  Check(*this, this == &Vec1 || this == &Vec2, "TVec.Sub: (Self = Vec1) or (Self = Vec2)");
  SizeLike(*this, Vec1, Vec2);
  const int32_t n = FLength;
  if (n == 0) return *this;
  if (Vec1.Complex() == Vec2.Complex()) {
    if (FComplex)
      prims::Sub_32fc(CplxAt(Vec1), CplxAt(Vec2), CplxAt(*this), n);
    else
      prims::Sub_32f(Vec1.Values(), Vec2.Values(), Values(), n);
  } else if (Vec1.Complex()) {
    SubVeccd_s(KCplxAt(Vec1), Vec2.Values(), KCplxAt(*this), n);
  } else {
    SubVecdc_s(Vec1.Values(), KCplxAt(Vec2), KCplxAt(*this), n);
  }
  return *this;
}

TKalvo& TKalvo::Sub(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len) {
  CheckRange(Vec, VecIndex, Index, Len);
  if (Vec.Complex()) ExtendComplex(*this);
  if (Len <= 0) return *this;
  if (!FComplex)
    prims::Sub_32f_I(RealAt(Vec, VecIndex), RealAt(*this, Index), Len);
  else if (Vec.Complex())
    prims::Sub_32fc_I(CplxAt(Vec, VecIndex), CplxAt(*this, Index), Len);
  else
    SubVeccd_s(KCplxAt(*this, Index), RealAt(Vec, VecIndex), KCplxAt(*this, Index), Len);
  return *this;
}

TDenseKalvo& TDenseKalvo::Sub(const TKalvo& Vec, TSample Value) { return Add(Vec, -Value); }

TDenseKalvo& TDenseKalvo::Sub(const TKalvo& Vec, const TCplx& Value) { return Add(Vec, TCplx{-Value.Re, -Value.Im}); }

TKalvo& TKalvo::SubFrom(TSample Value) {
  if (FLength == 0) return *this;
  if (FComplex)
    SubFromValuecd_s(KCplxAt(*this), KCplxAt(*this), Value, FLength);
  else
    SubFromValue_s(Values(), Values(), Value, FLength);
  return *this;
}

TDenseKalvo& TDenseKalvo::SubFrom(const TKalvo& Vec, TSample Value) {
  Check(*this, &Vec == this, "TDenseKalvo.SubFrom: Vec = Self");
  SizeLike(*this, Vec, rkLikeX);
  if (FLength == 0) return *this;
  if (FComplex)
    SubFromValuecd_s(KCplxAt(Vec), KCplxAt(*this), Value, FLength);
  else
    SubFromValue_s(Vec.Values(), Values(), Value, FLength);
  return *this;
}

TDenseKalvo& TDenseKalvo::SubFrom(const TKalvo& Vec, const TCplx& Value) {
  Check(*this, &Vec == this, "TDenseKalvo.SubFrom: Vec = Self");
  SizeLike(*this, Vec, rkComplex);
  if (FLength == 0) return *this;
  if (Vec.Complex())
    SubFromValuec_s(KCplxAt(Vec), KCplxAt(*this), KCplx(Value), FLength);
  else
    SubFromValuedc_s(Vec.Values(), KCplxAt(*this), KCplx(Value), FLength);
  return *this;
}

// ---- Multiplication ----

TKalvo& TKalvo::Mul(const TKalvo& Vec) {
  Check(*this, FLength != Vec.Length(), "Length <> Vec.Length");
  Check(*this, &Vec == this, "Self = Vec");
  if (!FComplex && Vec.Complex()) {
    FromRealValues(*this, Vec, [&](const float* re) { MulVeccd_s(KCplxAt(Vec), re, KCplxAt(*this), FLength); });
  } else if (FLength > 0) {
    if (!FComplex)
      prims::Mul_32f_I(Vec.Values(), Values(), FLength);
    else if (Vec.Complex())
      prims::Mul_32fc_I(CplxAt(Vec), CplxAt(*this), FLength);
    else
      MulVeccd_s(KCplxAt(*this), Vec.Values(), KCplxAt(*this), FLength);
  }
  return *this;
}

TKalvo& TKalvo::Mul(const TKalvo& Vec1, const TKalvo& Vec2) {
  Check(*this, Vec1.Length() != Vec2.Length(), "Vec1.Length <> Vec2.Length");
  Check(*this, this == &Vec1 || this == &Vec2, "(Self = Vec1) or (Self = Vec2)");
  SizeLike(*this, Vec1, Vec2);
  const int32_t n = FLength;
  if (n == 0) return *this;
  if (Vec1.Complex() == Vec2.Complex()) {
    if (FComplex)
      prims::Mul_32fc(CplxAt(Vec1), CplxAt(Vec2), CplxAt(*this), n);
    else
      prims::Mul_32f(Vec1.Values(), Vec2.Values(), Values(), n);
  } else if (Vec1.Complex()) {
    MulVeccd_s(KCplxAt(Vec1), Vec2.Values(), KCplxAt(*this), n);
  } else {
    MulVeccd_s(KCplxAt(Vec2), Vec1.Values(), KCplxAt(*this), n);
  }
  return *this;
}

TKalvo& TKalvo::Mul(const TKalvo& X1, const TKalvo& X2, int32_t X1Index, int32_t X2Index, int32_t Index,
                    int32_t Len) {
  CheckRanges(*this, X1, X1Index, X2, X2Index, Index, Len);
  if (X1.Complex() || X2.Complex()) ExtendComplex(*this);
  if (Len <= 0) return *this;
  if (X1.Complex() && X2.Complex()) {
    prims::Mul_32fc(CplxAt(X1, X1Index), CplxAt(X2, X2Index), CplxAt(*this, Index), Len);
  } else if (X1.Complex()) {
    MulVeccd_s(KCplxAt(X1, X1Index), RealAt(X2, X2Index), KCplxAt(*this, Index), Len);
  } else if (X2.Complex()) {
    MulVeccd_s(KCplxAt(X2, X2Index), RealAt(X1, X1Index), KCplxAt(*this, Index), Len);
  } else if (FComplex) {
    // Real products into a complex range: (p, 0), the rest of Self untouched.
    TKalvoTemp<TVec> p;
    p->Size(Len);
    prims::Mul_32f(RealAt(X1, X1Index), RealAt(X2, X2Index), p->Values(), Len);
    prims::SampleUp_32f(p->Values(), Len, FloatsAt(*this, Index), 2, 0);
  } else {
    prims::Mul_32f(RealAt(X1, X1Index), RealAt(X2, X2Index), RealAt(*this, Index), Len);
  }
  return *this;
}

TKalvo& TKalvo::Mul(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len) {
  CheckRange(Vec, VecIndex, Index, Len);
  if (!FComplex && Vec.Complex()) {
    if (Len <= 0) {
      ExtendComplex(*this);
      return *this;
    }
    // The range's real values wait in a temporary while Self becomes complex; then they scale
    // Vec's complex values into the range.
    TKalvoTemp<TVec> re;
    re->Size(Len);
    prims::Copy_32f(RealAt(*this, Index), re->Values(), Len);
    ExtendComplex(*this);
    MulVeccd_s(KCplxAt(Vec, VecIndex), re->Values(), KCplxAt(*this, Index), Len);
    return *this;
  }
  if (Len <= 0) return *this;
  if (!FComplex)
    prims::Mul_32f_I(RealAt(Vec, VecIndex), RealAt(*this, Index), Len);
  else if (Vec.Complex())
    prims::Mul_32fc_I(CplxAt(Vec, VecIndex), CplxAt(*this, Index), Len);
  else
    MulVeccd_s(KCplxAt(*this, Index), RealAt(Vec, VecIndex), KCplxAt(*this, Index), Len);
  return *this;
}

TKalvo& TKalvo::Mul(TSample Factor) {
  if (FLength == 0) return *this;
  if (FComplex)
    ScaleByValuecd_s(KCplxAt(*this), KCplxAt(*this), Factor, FLength);
  else
    ScaleByValue_s(Values(), Values(), Factor, FLength);
  return *this;
}

TKalvo& TKalvo::Mul(const TCplx& Factor) {
  if (FComplex) {
    if (FLength > 0) prims::MulC_32fc_I(CplxAt(*this), FLength, PCplx(Factor));
  } else {
    FromRealValues(*this, *this,
                   [&](const float* re) { ScaleByValuedc_s(re, KCplxAt(*this), KCplx(Factor), FLength); });
  }
  return *this;
}

TKalvo& TKalvo::Mul(TSample Factor, int32_t Index, int32_t Len) {
  CheckRange(Index, Len);
  // Both parts of a complex element scale alike: the real kernel over 2·Len floats.
  if (Len > 0) {
    if (FComplex)
      prims::MulC_32f_I(FloatsAt(*this, Index), 2 * Len, Factor);
    else
      prims::MulC_32f_I(RealAt(*this, Index), Len, Factor);
  }
  return *this;
}

TKalvo& TKalvo::Mul(const TCplx& Factor, int32_t Index, int32_t Len) {
  CheckRange(Index, Len);
  ExtendComplex(*this);
  if (Len > 0) ScaleByValuec_s(KCplxAt(*this, Index), KCplxAt(*this, Index), KCplx(Factor), Len);
  return *this;
}

TDenseKalvo& TDenseKalvo::Mul(const TKalvo& Vec, TSample Value) {
  Check(*this, &Vec == this, "TDenseKalvo.Mul: Vec = Self");
  SizeLike(*this, Vec, rkLikeX);
  if (FLength == 0) return *this;
  if (FComplex)
    ScaleByValuecd_s(KCplxAt(Vec), KCplxAt(*this), Value, FLength);
  else
    ScaleByValue_s(Vec.Values(), Values(), Value, FLength);
  return *this;
}

TDenseKalvo& TDenseKalvo::Mul(const TKalvo& Vec, const TCplx& Value) {
  Check(*this, &Vec == this, "TDenseKalvo.Mul: Vec = Self");
  SizeLike(*this, Vec, rkComplex);
  if (FLength == 0) return *this;
  if (Vec.Complex())
    ScaleByValuec_s(KCplxAt(Vec), KCplxAt(*this), KCplx(Value), FLength);
  else
    ScaleByValuedc_s(Vec.Values(), KCplxAt(*this), KCplx(Value), FLength);
  return *this;
}

TKalvo& TKalvo::Negate() { return Mul(TSample(-1)); }

// ---- Division ----

TKalvo& TKalvo::Divide(const TKalvo& Vec) {
  Check(*this, FLength != Vec.Length(), "TKalvo.Divide: Length <> Vec.Length");
  Check(*this, &Vec == this, "TKalvo.Divide: Self = Vec");
  if (!FComplex && Vec.Complex()) {
    FromRealValues(*this, *this, [&](const float* re) { DivVecdc_s(re, KCplxAt(Vec), KCplxAt(*this), FLength); });
  } else if (FLength > 0) {
    if (!FComplex)
      prims::Div_32f_A24(Values(), Vec.Values(), Values(), FLength);
    else if (Vec.Complex())
      DivVeccc_s(KCplxAt(*this), KCplxAt(Vec), KCplxAt(*this), FLength);
    else
      DivVeccd_s(KCplxAt(*this), Vec.Values(), KCplxAt(*this), FLength);
  }
  return *this;
}

TKalvo& TKalvo::Divide(const TKalvo& Num, const TKalvo& Den) {
  Check(*this, Num.Length() != Den.Length(), "Num.Length <> Den.Length");
  Check(*this, this == &Num || this == &Den, "(Self = Num) or (Self = Den)");
  SizeLike(*this, Num, Den);
  const int32_t n = FLength;
  if (n == 0) return *this;
  if (Num.Complex() == Den.Complex()) {
    if (FComplex)
      DivVeccc_s(KCplxAt(Num), KCplxAt(Den), KCplxAt(*this), n);
    else
      prims::Div_32f_A24(Num.Values(), Den.Values(), Values(), n);
  } else if (Num.Complex()) {
    DivVeccd_s(KCplxAt(Num), Den.Values(), KCplxAt(*this), n);
  } else {
    DivVecdc_s(Num.Values(), KCplxAt(Den), KCplxAt(*this), n);
  }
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
  if (FComplex == Vec.Complex()) {
    if (FComplex)
      prims::Mul_32fc_I(CplxAt(*r), CplxAt(*this), n);
    else
      prims::Mul_32f_I(r->Values(), Values(), n);
  } else if (FComplex) {
    MulVeccd_s(KCplxAt(*this), r->Values(), KCplxAt(*this), n);
  } else {
    FromRealValues(*this, *this, [&](const float* re) { MulVeccd_s(KCplxAt(*r), re, KCplxAt(*this), n); });
  }
  return *this;
}

TDenseKalvo& TDenseKalvo::DivideBy(const TKalvo& Vec, TSample Value) {
  Check(*this, &Vec == this, "TDenseKalvo.DivideBy: Vec = Self");
  SizeLike(*this, Vec, rkLikeX);
  if (FLength == 0) return *this;
  if (FComplex)
    DivideValuecd_s(KCplxAt(Vec), KCplxAt(*this), Value, FLength);
  else
    DivideValue_s(Vec.Values(), Values(), Value, FLength);
  return *this;
}

TDenseKalvo& TDenseKalvo::DivideBy(const TCplx& Value, const TKalvo& Vec) {
  Check(*this, &Vec == this, "TDenseKalvo.DivideBy: Vec = Self");
  SizeLike(*this, Vec, rkComplex);
  if (FLength == 0) return *this;
  if (Vec.Complex())
    DivideValuec_s(KCplxAt(Vec), KCplxAt(*this), KCplx(Value), FLength);
  else
    DivideValuedc_s(Vec.Values(), KCplxAt(*this), KCplx(Value), FLength);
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
