// Element-wise conjugates, exchanges of the real and imaginary parts, normalisation, filling and
// copying of vectors and matrices.
#include "kernels/VectorKernels.h"
#include "numeric/storage/AbstractKalvo.h"
#include "numeric/elementwise/KalvoFrame.h"
#include "platform/prims/Arith.h"
#include "platform/prims/Complex.h"
#include "platform/prims/Move.h"

namespace kalvo {

using namespace frame;

// ---- Conjugates ----

namespace {

/// conj(z) for complex sources (a real Dst is extended first); real sources are copied, into a
/// complex Dst as (x, 0).
void ConjKernel(const TKalvo& Src, TKalvo& Dst, int32_t Len, int32_t Index, int32_t SrcIndex) {
  if (!Src.Complex()) {
    CopyKernel(Src, Dst, Len, Index, SrcIndex);
    return;
  }
  // The extension covers the whole of Dst, so elements outside the range become (x, 0) too. It
  // comes before the length test because an empty range must still leave Dst complex.
  if (!Dst.Complex()) ExtendComplex(Dst);
  if (Len <= 0) return;
  // Both tests are needed: the one-pointer form reads and writes the same elements, so the same
  // object at another offset has to take the two-pointer form.
  if (&Src == &Dst && Index == SrcIndex)
    prims::Conj_32fc_I(CplxAt(Dst, Index), Len);
  else
    prims::Conj_32fc(CplxAt(Src, SrcIndex), CplxAt(Dst, Index), Len);
}

}  // namespace

TKalvo& TKalvo::Conj() {
  // A real vector is its own conjugate, so a real Self is left as it is and stays real.
  if (FComplex) ApplyInPlace(*this, ConjKernel);
  return *this;
}

TKalvo& TKalvo::Conj(const TKalvo& Vec) {
  CheckAlways(&Vec == this, "TVec.Conj: Self = Vec");
  ApplyX(*this, Vec, rkLikeX, ConjKernel);
  return *this;
}

TKalvo& TKalvo::Conj(int32_t Index, int32_t Len) {
  CheckRange(Index, Len);
  if (FComplex && Len > 0) prims::Conj_32fc_I(CplxAt(*this, Index), Len);
  return *this;
}

TKalvo& TKalvo::Conj(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len) {
  CheckRange(Vec, VecIndex, Index, Len);
  ConjKernel(Vec, *this, Len, Index, VecIndex);  // extends a real Self also for Len 0
  return *this;
}

TKalvo& TKalvo::ConjMul(const TKalvo& Vec1, const TKalvo& Vec2) {
  // With a real Vec2 the conjugate changes nothing and the plain product does, including its own
  // length and aliasing checks.
  if (!Vec2.Complex()) return Mul(Vec1, Vec2);
  Check(*this, Vec1.Length() != Vec2.Length(), "Vec1.Length <> Vec2.Length");
  Check(*this, this == &Vec1 || this == &Vec2, "(Self = Vec1) or (Self = Vec2)");
  // Self first becomes conj(Vec2) and is then multiplied in place by Vec1, so no temporary is
  // needed. Vec1 is read only after Self has been written, which is why it must be another object.
  // Example: Vec1 = 1+2i and Vec2 = 3+4i make Self 3-4i, then (1+2i)(3-4i) = 11+2i.
  SizeLike(*this, Vec2, rkLikeX);
  if (FLength > 0) prims::Conj_32fc(CplxAt(Vec2), CplxAt(*this), FLength);
  return Mul(Vec1);
}

TKalvo& TKalvo::ConjMul(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len) {
  CheckRange(Vec, VecIndex, Index, Len);
  if (Len <= 0) {
    if (Vec.Complex()) ExtendComplex(*this);
    return *this;
  }
  TKalvoTemp<TVec> c;
  // The temporary takes Vec's complex flag, so ConjKernel has nothing to extend and a real Vec is
  // simply copied. It holds just the range, hence the source index 0 in the product below.
  c->Size(Len, Vec.Complex());
  ConjKernel(Vec, *c, Len, 0, VecIndex);
  return Mul(*c, 0, Index, Len);
}

// ---- Exchanges of the real and imaginary parts ----

TKalvo& TKalvo::MulI(int32_t Index, int32_t Len) {
  CheckRange(Index, Len);
  if (FComplex) {
    if (Len > 0) MulI_s(KCplxAt(*this, Index), KCplxAt(*this, Index), Len);
    return *this;
  }
  if (Len <= 0) {
    ExtendComplex(*this);
    return *this;
  }
  // i·x = (0, x): the range's values wait in a temporary while Self becomes complex.
  TKalvoTemp<TVec> x;
  x->Size(Len);
  // This copy has to come before ExtendComplex, which turns the storage into interleaved pairs
  // where the real values no longer lie side by side.
  prims::Copy_32f(RealAt(*this, Index), x->Values(), Len);
  ExtendComplex(*this);
  // Step 2 with phase 1 puts each value on the odd float and 0 on the even one. Self = {4, 5, 7}
  // with Index 1 and Len 2 ends as (4, 0), (0, 5), (0, 7).
  prims::SampleUp_32f(x->Values(), Len, FloatsAt(*this, Index), 2, 1);
  return *this;
}

TKalvo& TKalvo::Flip(const TKalvo& X) {
  CheckAlways(&X == this, "TKalvo.Flip: X = Self");
  // The result is complex even for a real X, because its values move to the imaginary parts.
  SizeLike(*this, X, rkComplex);
  if (FLength == 0) return *this;
  if (X.Complex())
    Flip_s(KCplxAt(X), KCplxAt(*this), FLength);
  else
    prims::SampleUp_32f(X.Values(), FLength, Values(), 2, 1);  // (0, x)
  return *this;
}

TKalvo& TKalvo::FlipConj(int32_t Index, int32_t Len) {
  // a real x is now (x, 0) and becomes (0, -x)
  ApplyComplexRange(*this, Index, Len, [](const TKalvo&, TKalvo& Dst, int32_t N, int32_t At, int32_t) {
    FlipConj_s(KCplxAt(Dst, At), KCplxAt(Dst, At), N);
  });
  return *this;
}

TKalvo& TKalvo::FlipConj(const TKalvo& X, int32_t XIndex, int32_t Index, int32_t Len) {
  CheckRange(X, XIndex, Index, Len);
  // This must run before ExtendComplex: once Self is extended its flag is true, and a valid pair
  // of real operands would be rejected.
  CheckAlways(X.Complex() != FComplex, "TKalvo.FlipConj: X.Complex <> Self.Complex");
  ExtendComplex(*this);
  if (Len <= 0) return *this;
  if (X.Complex()) {
    FlipConj_s(KCplxAt(X, XIndex), KCplxAt(*this, Index), Len);
  } else {
    CopyKernel(X, *this, Len, Index, XIndex);  // (x, 0), then (0, -x) in place
    FlipConj_s(KCplxAt(*this, Index), KCplxAt(*this, Index), Len);
  }
  return *this;
}

// ---- Normalisation ----

namespace {

/// (Src - SubValue)/DivFactor over Len elements; complex: (SubValue, 0) subtracted, then both
/// parts divided.
void NormalizeKernel(const TKalvo& Src, TKalvo& Dst, int32_t Len, int32_t Index, int32_t SrcIndex, TSample SubValue,
                     TSample DivFactor) {
  if (!Src.Complex()) {
    prims::Normalize_32f(RealAt(Src, SrcIndex), RealAt(Dst, Index), Len, SubValue, DivFactor);
    return;
  }
  prims::Move_32fc(CplxAt(Src, SrcIndex), CplxAt(Dst, Index), Len);
  // Subtraction precedes division and touches the real part only, while the divisor acts on all
  // 2·Len floats. Example: (5, 4) with SubValue 1 and DivFactor 2 gives (4, 4), then (2, 2).
  prims::SubC_32fc_I(CplxAt(Dst, Index), Len, {SubValue, 0});
  prims::DivC_32f_I(FloatsAt(Dst, Index), 2 * Len, DivFactor);
}

}  // namespace

TKalvo& TKalvo::Normalize(const TKalvo& Vec, TSample SubValue, TSample DivFactor) {
  CheckAlways(&Vec == this, "Self = Vec");
  SizeLike(*this, Vec, rkLikeX);
  if (FLength > 0) NormalizeKernel(Vec, *this, FLength, 0, 0, SubValue, DivFactor);
  return *this;
}

TKalvo& TKalvo::Normalize(const TKalvo& Vec, TSample SubValue, TSample DivFactor, int32_t VecIndex, int32_t Index,
                          int32_t Len) {
  CheckRange(Vec, VecIndex, Index, Len);
  // The kernel picks its branch from the source flag alone and addresses Dst in the same layout,
  // so the two flags must agree; this form does not extend Self.
  CheckAlways(Vec.Complex() != FComplex, "Vec.Complex <> Complex");
  if (Len > 0) NormalizeKernel(Vec, *this, Len, Index, VecIndex, SubValue, DivFactor);
  return *this;
}

// ---- Filling ----

namespace {

/// Value (complex: (Value, 0)) into Len elements of Dst from Index.
auto FillKernel(TSample Value) {
  // Value is captured by copy because the lambda is used after FillKernel has returned, when a
  // reference to the parameter would dangle.
  return [Value](const TKalvo&, TKalvo& Dst, int32_t Len, int32_t Index, int32_t) {
    if (Dst.Complex())
      prims::Set_32fc(CplxAt(Dst, Index), Len, {Value, 0});
    else
      prims::Set_32f(RealAt(Dst, Index), Len, Value);
  };
}

}  // namespace

TKalvo& TKalvo::SetVal(const TCplx& Value) {
  // Self keeps its length and becomes complex. Its old values need not survive, since every
  // element is overwritten next.
  SizeLike(*this, *this, true);
  if (FLength > 0) prims::Set_32fc(CplxAt(*this), FLength, PCplx(Value));
  return *this;
}

TKalvo& TKalvo::FillValue(TSample Value) {
  // Self keeps its complex flag: a complex one is filled with (Value, 0), not turned real.
  ApplyInPlace(*this, FillKernel(Value));
  return *this;
}

TKalvo& TKalvo::FillValue(const TCplx& Value, int32_t Index, int32_t Len) {
  ApplyComplexRange(*this, Index, Len, [&Value](const TKalvo&, TKalvo& Dst, int32_t N, int32_t At, int32_t) {
    prims::Set_32fc(CplxAt(Dst, At), N, PCplx(Value));
  });
  return *this;
}

TKalvo& TKalvo::FillValue(TSample Value, int32_t Index, int32_t Len) {
  ApplyRange(*this, Index, Len, FillKernel(Value));
  return *this;
}

TKalvo& TKalvo::SetZero() {
  // Clears the storage as plain floats, so real and complex need no separate branches and the
  // complex flag stays as it was.
  if (FLength > 0) prims::Zero_32f(Values(), static_cast<int32_t>(FloatsOf(FLength)));
  return *this;
}

TKalvo& TKalvo::SetZero(int32_t Index, int32_t Len) {
  ApplyRange(*this, Index, Len, [](const TKalvo&, TKalvo& Dst, int32_t N, int32_t At, int32_t) {
    if (Dst.Complex())
      prims::Zero_32fc(CplxAt(Dst, At), N);
    else
      prims::Zero_32f(RealAt(Dst, At), N);
  });
  return *this;
}

// ---- Copying ----

TKalvo& TKalvo::Copy(const TKalvo& Vec) {
  Check(*this, &Vec == this, "TKalvo.Copy: Vec = Self");
  SizeLike(*this, Vec, rkLikeX);
  // The second test for Vec = Self skips the copy should Check return in that case.
  if (FLength > 0 && &Vec != this) CopyKernel(Vec, *this, FLength, 0, 0);
  return *this;
}

TKalvo& TKalvo::Copy(const TKalvo& Src, int32_t SrcIndex, int32_t Index, int32_t Len) {
  CheckRange(Src, SrcIndex, Index, Len);
  // Runs for an empty range too, without a length guard. A real Src lands in a complex Self as (x,
  // 0).
  CopyKernel(Src, *this, Len, Index, SrcIndex);
  return *this;
}

}  // namespace kalvo
