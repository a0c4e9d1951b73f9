// The frame the element-wise operations of vectors and matrices share (internal to the numeric
// library): argument checks, sizing of results, the mixing of real and complex operands, the copy
// kernel and the four forms of a one-operand operation.
//
// An operation checks its arguments first (so a failed check leaves Self untouched), then sizes
// Self, then runs one whole-array kernel; no kernel is called with a count of 0.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "kernels/KernelTypes.h"
#include "numeric/Kalvo.h"
#include "platform/prims/Move.h"
#include "platform/prims/Types.h"

namespace kalvo::frame {

// ---- Checks ----

/// Raises EKalvoInvalidArgument with Message.
[[noreturn]] void Fail(const char* Message);

/// A check that runs only while Self's ConditionCheck is on.
inline void Check(const TKalvo& Self, bool Failed, const char* Message) {
  if (Failed && Self.ConditionCheck()) Fail(Message);
}
/// A check that runs whatever ConditionCheck.
inline void CheckAlways(bool Failed, const char* Message) {
  if (Failed) Fail(Message);
}

/// Ranges of two sources and Self: Len = -1 becomes Self.Length - Index (always); then, while
/// Self's ConditionCheck, in this order: X1 or X2 is Self, X1's range, X2's range, Self's range.
void CheckRanges(const TKalvo& Self, const TKalvo& X1, int32_t X1Index, const TKalvo& X2, int32_t X2Index,
                 int32_t Index, int32_t& Len);

// ---- Sizing ----

/// How a one-operand result is sized: like X, or like X but always real or always complex.
enum TResultKind { rkLikeX, rkReal, rkComplex };

/// True for a matrix.
inline bool IsMatrix(const TKalvo& X) { return &X.ClassType() == &TKal::StaticClass(); }
/// True for a vector; for a vector it costs no call (the common case of the sizing shortcuts).
inline bool IsVector(const TKalvo& X) { return typeid(X) == typeid(TVec); }

/// Self.Size(Src, AComplex) when Self is not sized so yet (see SizeLike).
void Resize(TKalvo& Self, const TKalvo& Src, bool AComplex);
/// Self.Size(Src, AComplex), refusing before any change when a sub-range view would have to
/// change its size or become complex (the size check of a view comes after the complex flag).
inline void SizeLike(TKalvo& Self, const TKalvo& Src, bool AComplex) {
  // Sized already: Size would change nothing (not even fire the size event). Only a matrix
  // sized from a matrix of the same element count may still have to change its shape.
  if (Self.Length() == Src.Length() && Self.Complex() == AComplex && Self.IsInteger() == Src.IsInteger() &&
      (IsVector(Self) || !IsMatrix(Src)))
    return;
  Resize(Self, Src, AComplex);
}
inline void SizeLike(TKalvo& Self, const TKalvo& Src, TResultKind Kind) {
  SizeLike(Self, Src, Kind == rkLikeX ? Src.Complex() : Kind == rkComplex);
}
/// Two operands: Self sized like Vec1 when it is a matrix, else like Vec2; complex when either is.
inline void SizeLike(TKalvo& Self, const TKalvo& Vec1, const TKalvo& Vec2) {
  const bool complex = Vec1.Complex() || Vec2.Complex();
  // A vector Self sized already: either operand would size it alike.
  if (Self.Length() == Vec2.Length() && Vec1.Length() == Vec2.Length() && Self.Complex() == complex &&
      Self.IsInteger() == Vec2.IsInteger() && Vec1.IsInteger() == Vec2.IsInteger() && IsVector(Self))
    return;
  const TKalvo& src = IsMatrix(Vec1) ? Vec1 : Vec2;
  if (!(Self.Length() == src.Length() && Self.Complex() == complex && Self.IsInteger() == src.IsInteger() &&
        !(IsMatrix(Self) && IsMatrix(src))))
    Resize(Self, src, complex);
}

// ---- Mixing real and complex operands ----

/// Refuses (as the view's own sizing would, but before anything changes) when Self is a vector
/// view that Size(Src, AComplex) would have to resize.
void CheckViewSizing(const TKalvo& Self, const TKalvo& Src, bool AComplex);

/// A real Self becomes complex as a whole, each value x becoming (x, 0) (ExtendToComplex with
/// zeros); a complex Self is unchanged.
void ExtendComplex(TKalvo& Self);

/// A real Self meets a complex operand in a whole in-place operation: Self's real values go to a
/// temporary, Self is sized like SizeSrc (complex), and Kernel(values) computes into Self from
/// them. An empty Self only becomes complex.
template <class K>
void FromRealValues(TKalvo& Self, const TKalvo& SizeSrc, K&& Kernel) {
  const int32_t n = Self.Length();
  if (n == 0) {
    Self.SetComplex(true);
    return;
  }
  TKalvoTemp<TVec> keep;
  keep->Size(n);
  prims::Copy_32f(Self.Values(), keep->Values(), n);
  SizeLike(Self, SizeSrc, true);
  Kernel(static_cast<const float*>(keep->Values()));
}

/// The copy kernel: Len elements of Src from SrcIndex into Dst from Index. A real source goes
/// into a complex Dst as (x, 0) pairs; a complex source first turns a real Dst complex (also for
/// Len 0). The ranges may overlap.
void CopyKernel(const TKalvo& Src, TKalvo& Dst, int32_t Len, int32_t Index, int32_t SrcIndex);

// ---- Typed access for the kernels ----

/// The floats of all of X's elements (twice its length when complex).
inline int32_t FloatCount(const TKalvo& X) { return X.Complex() ? 2 * X.Length() : X.Length(); }
/// Real element I of X.
inline float* RealAt(const TKalvo& X, int32_t I = 0) { return X.Values() + I; }
/// Complex element I of X as a primitive's element.
inline prims::Cplx* CplxAt(const TKalvo& X, int32_t I = 0) { return prims::AsCplx(X.CValues() + I); }
/// Complex values as a kernel's elements (the same layout).
inline TKernelCplx* KCplx(TCplx* P) { return reinterpret_cast<TKernelCplx*>(P); }
inline const TKernelCplx* KCplx(const TCplx* P) { return reinterpret_cast<const TKernelCplx*>(P); }
/// Complex element I of X as a kernel's element.
inline TKernelCplx* KCplxAt(const TKalvo& X, int32_t I = 0) { return KCplx(X.CValues() + I); }
/// The floats of complex element I of X (real part first).
inline float* FloatsAt(const TKalvo& X, int32_t I = 0) { return reinterpret_cast<float*>(X.CValues() + I); }
inline const TKernelCplx* KCplx(const TCplx& Value) { return KCplx(&Value); }
inline prims::Cplx PCplx(const TCplx& Value) { return {Value.Re, Value.Im}; }

// ---- The four forms of a one-operand operation ----
//
// The operation's kernel takes (Src, Dst, Len, Index, SrcIndex): Len elements of Src from
// SrcIndex into Dst from Index (Src and Dst are the same object in the in-place forms). The
// operation makes its own checks of X before calling ApplyX or ApplyXRange.

/// F(X): Self sized by Kind from X, then the kernel over Self's length.
template <class K>
void ApplyX(TKalvo& Self, const TKalvo& X, TResultKind Kind, K&& Kernel) {
  SizeLike(Self, X, Kind);
  if (Self.Length() > 0) Kernel(X, Self, Self.Length(), 0, 0);
}
/// F(): in place over Self's length.
template <class K>
void ApplyInPlace(TKalvo& Self, K&& Kernel) {
  if (Self.Length() > 0) Kernel(Self, Self, Self.Length(), 0, 0);
}
/// F(Index, Len): the one-object range check, then in place on the range.
template <class K>
void ApplyRange(TKalvo& Self, int32_t Index, int32_t Len, K&& Kernel) {
  Self.CheckRange(Index, Len);
  if (Len > 0) Kernel(Self, Self, Len, Index, Index);
}
/// F(X, XIndex, Index, Len): the two-object range check, then the kernel on the ranges.
template <class K>
void ApplyXRange(TKalvo& Self, const TKalvo& X, int32_t XIndex, int32_t Index, int32_t Len, K&& Kernel) {
  Self.CheckRange(X, XIndex, Index, Len);
  if (Len > 0) Kernel(X, Self, Len, Index, XIndex);
}

/// Real or complex Self checked over Index, Len, then made complex as a whole (see
/// ExtendComplex), then the kernel in place on the range.
template <class K>
void ApplyComplexRange(TKalvo& Self, int32_t Index, int32_t Len, K&& Kernel) {
  Self.CheckRange(Index, Len);
  ExtendComplex(Self);
  if (Len > 0) Kernel(Self, Self, Len, Index, Index);
}

// ---- The forms of a two-operand operation ----

/// The kernels of one operator with two array operands, one per mix (r real, c complex; first
/// letter the first operand): Dst = A op B over N elements. Each may run in place (Dst = A).
struct TBinaryKernels {
  void (*RR)(const float* A, const float* B, float* Dst, int32_t N);
  void (*CC)(const TKernelCplx* A, const TKernelCplx* B, TKernelCplx* Dst, int32_t N);
  void (*CR)(const TKernelCplx* A, const float* B, TKernelCplx* Dst, int32_t N);
  void (*RC)(const float* A, const TKernelCplx* B, TKernelCplx* Dst, int32_t N);
};

/// Self = Self op Vec over Self's length. A real Self meeting a complex Vec passes its values
/// through a temporary and is sized like SizeSrc, complex (FromRealValues).
template <const TBinaryKernels& K>
void ApplyVec(TKalvo& Self, const TKalvo& Vec, const TKalvo& SizeSrc) {
  const int32_t n = Self.Length();
  if (!Self.Complex() && Vec.Complex()) {
    FromRealValues(Self, SizeSrc, [&](const float* re) { K.RC(re, KCplxAt(Vec), KCplxAt(Self), n); });
  } else if (n > 0) {
    if (!Self.Complex())
      K.RR(Self.Values(), Vec.Values(), Self.Values(), n);
    else if (Vec.Complex())
      K.CC(KCplxAt(Self), KCplxAt(Vec), KCplxAt(Self), n);
    else
      K.CR(KCplxAt(Self), Vec.Values(), KCplxAt(Self), n);
  }
}

/// Self = Vec1 op Vec2, Self sized by SizeLike(Self, Vec1, Vec2).
template <const TBinaryKernels& K>
void ApplyVecPair(TKalvo& Self, const TKalvo& Vec1, const TKalvo& Vec2) {
  SizeLike(Self, Vec1, Vec2);
  const int32_t n = Self.Length();
  if (n == 0) return;
  if (Vec1.Complex() == Vec2.Complex()) {
    if (Self.Complex())
      K.CC(KCplxAt(Vec1), KCplxAt(Vec2), KCplxAt(Self), n);
    else
      K.RR(Vec1.Values(), Vec2.Values(), Self.Values(), n);
  } else if (Vec1.Complex()) {
    K.CR(KCplxAt(Vec1), Vec2.Values(), KCplxAt(Self), n);
  } else {
    K.RC(Vec1.Values(), KCplxAt(Vec2), KCplxAt(Self), n);
  }
}

/// Self[Index..] = Self[Index..] op Vec[VecIndex..] over Len elements, after the two-object range
/// check. A real Self meeting a complex Vec becomes complex as a whole (also for Len 0): with
/// ExtendFirst its range then takes part as (x, 0) values, else the range's real values pass
/// through a temporary into the real-complex kernel.
template <const TBinaryKernels& K, bool ExtendFirst>
void ApplyVecRange(TKalvo& Self, const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len) {
  Self.CheckRange(Vec, VecIndex, Index, Len);
  if (!Self.Complex() && Vec.Complex()) {
    if (ExtendFirst || Len <= 0) {
      ExtendComplex(Self);
    } else {
      TKalvoTemp<TVec> re;
      re->Size(Len);
      prims::Copy_32f(RealAt(Self, Index), re->Values(), Len);
      ExtendComplex(Self);
      K.RC(re->Values(), KCplxAt(Vec, VecIndex), KCplxAt(Self, Index), Len);
      return;
    }
  }
  if (Len <= 0) return;
  if (!Self.Complex())
    K.RR(RealAt(Self, Index), RealAt(Vec, VecIndex), RealAt(Self, Index), Len);
  else if (Vec.Complex())
    K.CC(KCplxAt(Self, Index), KCplxAt(Vec, VecIndex), KCplxAt(Self, Index), Len);
  else
    K.CR(KCplxAt(Self, Index), RealAt(Vec, VecIndex), KCplxAt(Self, Index), Len);
}

// ---- Operations with a scalar ----

/// The kernels of one operator with an array and a real scalar: Dst = Src op Value.
struct TRealValueKernels {
  void (*Real)(const float* Src, float* Dst, float Value, int32_t N);
  void (*Cplx)(const TKernelCplx* Src, TKernelCplx* Dst, float Value, int32_t N);
};
/// The kernels of one operator with an array and a complex scalar: Dst = Src op Value (complex).
struct TCplxValueKernels {
  void (*Cplx)(const TKernelCplx* Src, TKernelCplx* Dst, const TKernelCplx* Value, int32_t N);
  void (*Real)(const float* Src, TKernelCplx* Dst, const TKernelCplx* Value, int32_t N);
};

/// K with Value as the element-wise frame's kernel, by the source's kind.
inline auto ValueKernel(const TRealValueKernels& K, TSample Value) {
  return [&K, Value](const TKalvo& Src, TKalvo& Dst, int32_t Len, int32_t Index, int32_t SrcIndex) {
    if (Src.Complex())
      K.Cplx(KCplxAt(Src, SrcIndex), KCplxAt(Dst, Index), Value, Len);
    else
      K.Real(RealAt(Src, SrcIndex), RealAt(Dst, Index), Value, Len);
  };
}
inline auto ValueKernel(const TCplxValueKernels& K, const TCplx& Value) {
  return [&K, &Value](const TKalvo& Src, TKalvo& Dst, int32_t Len, int32_t Index, int32_t SrcIndex) {
    if (Src.Complex())
      K.Cplx(KCplxAt(Src, SrcIndex), KCplxAt(Dst, Index), KCplx(Value), Len);
    else
      K.Real(RealAt(Src, SrcIndex), KCplxAt(Dst, Index), KCplx(Value), Len);
  };
}

}  // namespace kalvo::frame
