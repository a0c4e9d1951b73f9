// TKalvo: elementary functions, magnitudes and phases, signs, remainders, floor and ceiling.
//
// Real data go to the vector-math primitives; complex data to the complex primitives where they
// exist and otherwise to the composed kernels of KalvoMathKernels.cpp.
#include <string>

#include "kernels/VectorKernels.h"
#include "numeric/Kalvo.h"
#include "numeric/elementwise/KalvoFrame.h"
#include "numeric/elementwise/KalvoMathKernels.h"
#include "platform/prims/Arith.h"
#include "platform/prims/Complex.h"
#include "platform/prims/Convert.h"
#include "platform/prims/Move.h"
#include "platform/prims/VectorMath.h"

namespace kalvo {

namespace {

using frame::KCplx;
using frame::KCplxAt;
using prims::AsCplx;
using RealKernel = void (*)(const float* Src, float* Dst, int N);
using CplxKernel = void (*)(const TCplx* Src, TCplx* Dst, int32_t N);

/// An element-wise function: its name (the prefix of the (X) form's message) and its kernels
/// for real and for complex data. Dst may be Src.
struct TFn {
  const char* Name;
  // N counts real values here.
  RealKernel Real;
  // N counts complex elements here, not singles, so a kernel that treats both parts as plain
  // floats has to double it, as ThenScaleC and CbrtC do with 2 * N.
  CplxKernel Cplx;
};

/// F then G in place on the result (a function followed by a reciprocal, or the other way).
template <RealKernel F, RealKernel G>
void Then(const float* Src, float* Dst, int N) {
  // After this step Src is not read again. G works on F's results in Dst, which is why Dst may be
  // Src and why G must be able to run in place.
  F(Src, Dst, N);
  G(Dst, Dst, N);
}
// The complex counterpart of Then, with the same order of steps and the same in-place demand on G.
template <CplxKernel F, CplxKernel G>
void ThenC(const TCplx* Src, TCplx* Dst, int32_t N) {
  F(Src, Dst, N);
  G(Dst, Dst, N);
}

/// Src times Factor into Dst, N floats.
void ScaledCopy(const float* Src, float* Dst, int32_t N, float Factor) {
  // The multiplication works in place on Dst, so the source must be there first; when Src is
  // already Dst the copy is skipped.
  if (Src != Dst) prims::Copy_32f(Src, Dst, N);
  prims::MulC_32f_I(Dst, N, Factor);
}

/// Both parts of the complex results scaled.
template <CplxKernel F, const float& Factor>
void ThenScaleC(const TCplx* Src, TCplx* Dst, int32_t N) {
  F(Src, Dst, N);
  // A real factor scales the real and the imaginary part alike, so the N complex results are
  // handled as 2 * N consecutive singles.
  prims::MulC_32f_I(&Dst->Re, 2 * N, Factor);
}

// Factor is a reference parameter because a float value is not accepted as a template argument
// before C++20; it must therefore name a constant with static storage, such as invln2.
template <const float& Factor>
void Ln2Scaled(const float* Src, float* Dst, int N) {
  // The logarithm to another base is ln(x) times 1/ln(base): with invln2 as 1/ln 2, x = 8 gives
  // 2.0794 * 1.4427 = 3.
  prims::Ln_32f_A24(Src, Dst, N);
  prims::MulC_32f_I(Dst, N, Factor);
}

/// exp(x c) for real and complex data: the source scaled by c into Dst, then Exp in place.
template <const float& Factor>
void ExpScaled(const float* Src, float* Dst, int N) {
  // Scaling comes before the exponential because b^x = exp(x ln b): for 2^3 the value 3 becomes 3
  // * 0.6931 = 2.0794, and exp of that is 8. Src keeps its values unless it is Dst.
  ScaledCopy(Src, Dst, N, Factor);
  prims::Exp_32f_A24(Dst, Dst, N);
}
template <const float& Factor>
void ExpScaledC(const TCplx* Src, TCplx* Dst, int32_t N) {
  // The factor is real, so scaling z means scaling its 2 * N singles; CplxExp then counts complex
  // elements again and gets N.
  ScaledCopy(&Src->Re, &Dst->Re, 2 * N, Factor);
  mathfn::CplxExp(Dst, Dst, N);
}

constexpr float kThird = 0.33333334f;  // 1/3 rounded to single (3EAAAAAB hex)

/// exp(ln(z) c), c = 1/3 as a single.
void CbrtC(const TCplx* Src, TCplx* Dst, int32_t N) {
  // With the logarithm on its principal branch this gives the principal root, not the real one.
  // For z = -8, ln z = 2.0794 + 3.1416i, a third of it is 0.6931 + 1.0472i, and the exponential is
  // 1 + 1.7321i rather than -2. Real data take the Cbrt primitive instead.
  mathfn::CplxLn(Src, Dst, N);
  prims::MulC_32f_I(&Dst->Re, 2 * N, kThird);
  mathfn::CplxExp(Dst, Dst, N);
}

// This wrapper and SqrtC only convert the element type, so that the primitives fit the CplxKernel
// signature that TFn stores.
void SqrC(const TCplx* Src, TCplx* Dst, int32_t N) { prims::Sqr_32fc(AsCplx(Src), AsCplx(Dst), N); }
void SqrtC(const TCplx* Src, TCplx* Dst, int32_t N) { prims::Sqrt_32fc_A24(AsCplx(Src), AsCplx(Dst), N); }

namespace p = prims;
namespace m = mathfn;

// KernelOf keeps a reference to the entry it is given, so these entries must outlive the call; at
// namespace scope they do. A new function needs both a real and a complex kernel here, each able
// to run in place.
constexpr TFn kSqr = {"Sqr", p::Sqr_32f, SqrC};
constexpr TFn kSqrt = {"Sqrt", p::Sqrt_32f_A24, SqrtC};
constexpr TFn kCbrt = {"Cbrt", p::Cbrt_32f_A24, CbrtC};
constexpr TFn kExp = {"Exp", p::Exp_32f_A24, m::CplxExp};
constexpr TFn kExp2 = {"Exp2", ExpScaled<ln2>, ExpScaledC<ln2>};
constexpr TFn kExp10 = {"Exp10", ExpScaled<ln10>, ExpScaledC<ln10>};
constexpr TFn kLn = {"Ln", p::Ln_32f_A24, m::CplxLn};
// Real data have a primitive of their own for base 10; complex data take the natural logarithm and
// scale both parts by invln10.
constexpr TFn kLog10 = {"Log10", p::Log10_32f_A24, ThenScaleC<m::CplxLn, invln10>};
constexpr TFn kLog2 = {"Log2", Ln2Scaled<invln2>, ThenScaleC<m::CplxLn, invln2>};
constexpr TFn kSin = {"Sin", p::Sin_32f_A24, m::CplxSin};
constexpr TFn kCos = {"Cos", p::Cos_32f_A24, m::CplxCos};
constexpr TFn kTan = {"Tan", p::Tan_32f_A24, m::CplxTan};
// For cotangent, secant, cosecant and their hyperbolic forms the reciprocal is taken last, of the
// function's result: cot x = 1 / tan x.
constexpr TFn kCot = {"Cot", Then<p::Tan_32f_A24, p::Inv_32f_A24>, ThenC<m::CplxTan, m::CplxInv>};
constexpr TFn kSec = {"Sec", Then<p::Cos_32f_A24, p::Inv_32f_A24>, ThenC<m::CplxCos, m::CplxInv>};
constexpr TFn kCsc = {"Csc", Then<p::Sin_32f_A24, p::Inv_32f_A24>, ThenC<m::CplxSin, m::CplxInv>};
constexpr TFn kArcSin = {"ArcSin", p::Asin_32f_A24, m::CplxArcSin};
constexpr TFn kArcCos = {"ArcCos", p::Acos_32f_A24, m::CplxArcCos};
constexpr TFn kArcTan = {"ArcTan", p::Atan_32f_A24, m::CplxArcTan};
// For the inverse functions the reciprocal comes first, because arccot x = arctan(1/x). Negative
// arguments thus give negative angles: x = -1 yields arctan(-1) = -0.7854, not 2.3562 as under the
// convention with results from 0 to pi.
constexpr TFn kArcCot = {"ArcCot", Then<p::Inv_32f_A24, p::Atan_32f_A24>, ThenC<m::CplxInv, m::CplxArcTan>};
// The argument is inverted before the arc cosine: x = 2 becomes 0.5, and arccos 0.5 = 1.0472.
constexpr TFn kArcSec = {"ArcSec", Then<p::Inv_32f_A24, p::Acos_32f_A24>, ThenC<m::CplxInv, m::CplxArcCos>};
constexpr TFn kArcCsc = {"ArcCsc", Then<p::Inv_32f_A24, p::Asin_32f_A24>, ThenC<m::CplxInv, m::CplxArcSin>};
constexpr TFn kSinh = {"Sinh", p::Sinh_32f_A24, m::CplxSinh};
constexpr TFn kCosh = {"Cosh", p::Cosh_32f_A24, m::CplxCosh};
constexpr TFn kTanh = {"Tanh", p::Tanh_32f_A24, m::CplxTanh};
constexpr TFn kCoth = {"Coth", Then<p::Tanh_32f_A24, p::Inv_32f_A24>, ThenC<m::CplxTanh, m::CplxInv>};
constexpr TFn kSech = {"Sech", Then<p::Cosh_32f_A24, p::Inv_32f_A24>, ThenC<m::CplxCosh, m::CplxInv>};
constexpr TFn kCsch = {"Csch", Then<p::Sinh_32f_A24, p::Inv_32f_A24>, ThenC<m::CplxSinh, m::CplxInv>};
constexpr TFn kArcSinh = {"ArcSinh", p::Asinh_32f_A24, m::CplxArcSinh};
constexpr TFn kArcCosh = {"ArcCosh", p::Acosh_32f_A24, m::CplxArcCosh};
constexpr TFn kArcTanh = {"ArcTanh", p::Atanh_32f_A24, m::CplxArcTanh};
constexpr TFn kArcCoth = {"ArcCoth", Then<p::Inv_32f_A24, p::Atanh_32f_A24>, ThenC<m::CplxInv, m::CplxArcTanh>};
// The same order as for ArcSec: x = 0.5 becomes 2, and arcosh 2 = 1.3170.
constexpr TFn kArcSech = {"ArcSech", Then<p::Inv_32f_A24, p::Acosh_32f_A24>, ThenC<m::CplxInv, m::CplxArcCosh>};
constexpr TFn kArcCsch = {"ArcCsch", Then<p::Inv_32f_A24, p::Asinh_32f_A24>, ThenC<m::CplxInv, m::CplxArcSinh>};

/// F as the element-wise frame's kernel: Len elements of Src from SrcIndex into Dst from Index,
/// by Src's kind.
auto KernelOf(const TFn& F) {
  return [&F](const TKalvo& Src, TKalvo& Dst, int32_t Len, int32_t Index, int32_t SrcIndex) {
    // Only Src's kind is tested, so Dst must already be of the same kind. FormX ensures this by
    // sizing Self like X, and the in-place forms pass one object as both. Offsets count elements,
    // a complex value being one.
    if (Src.Complex())
      F.Cplx(Src.CValues() + SrcIndex, Dst.CValues() + Index, Len);
    else
      F.Real(Src.Values() + SrcIndex, Dst.Values() + Index, Len);
  };
}

TKalvo& FormX(TKalvo& Self, const TKalvo& X, const TFn& F) {
  // The test depends on ConditionCheck. With it off, a vector passed as its own X is already sized
  // correctly, so SizeLike returns at once and the kernel runs in place.
  if (Self.ConditionCheck() && &X == &Self) throw EKalvoInvalidArgument(std::string(F.Name) + ": X = Self");
  frame::ApplyX(Self, X, frame::rkLikeX, KernelOf(F));
  return Self;
}

// Length and kind stay as they are, and an empty Self returns unchanged without a kernel call.
TKalvo& FormInPlace(TKalvo& Self, const TFn& F) {
  frame::ApplyInPlace(Self, KernelOf(F));
  return Self;
}

// Elements outside Index to Index + Len - 1 keep their values, and Self keeps its kind.
TKalvo& FormRange(TKalvo& Self, int32_t Index, int32_t Len, const TFn& F) {
  frame::ApplyRange(Self, Index, Len, KernelOf(F));
  return Self;
}

// Raises whatever ConditionCheck says; callers whose check is optional test the flag themselves.
[[noreturn]] void Refuse(const std::string& Msg) { throw EKalvoInvalidArgument(Msg); }

/// Self becomes real with Kernel's real results of its complex values (through a temporary,
/// because the resize does not keep the values).
template <class F>
void ToRealInPlace(TKalvo& Self, F&& Kernel) {
  // The length is taken while Self is still complex, and the kernel must read CValues before the
  // sizing below.
  const int32_t n = Self.Length();
  TKalvoTemp<TVec> result;
  result->Size(n);
  if (n > 0) Kernel(Self.CValues(), result->Values(), n);
  // Sizing Self from itself with the complex flag off makes it real. This also happens for n = 0,
  // so an empty complex Self ends up real too.
  Self.Size(Self, false);
  if (n > 0) prims::Copy_32f(result->Values(), Self.Values(), n);
}

}  // namespace

// ---- Powers, roots, exponentials and logarithms ----

TKalvo& TKalvo::Sqr(const TKalvo& X) { return FormX(*this, X, kSqr); }
TKalvo& TKalvo::Sqr() { return FormInPlace(*this, kSqr); }
// The result has X's kind, so a negative real value does not produce an imaginary root. To get 2i
// from -4, the data must be complex before the call.
TKalvo& TKalvo::Sqrt(const TKalvo& X) { return FormX(*this, X, kSqrt); }
TKalvo& TKalvo::Sqrt() { return FormInPlace(*this, kSqrt); }
TKalvo& TKalvo::Cbrt() { return FormInPlace(*this, kCbrt); }
TKalvo& TKalvo::Exp(const TKalvo& X) { return FormX(*this, X, kExp); }
TKalvo& TKalvo::Exp() { return FormInPlace(*this, kExp); }
TKalvo& TKalvo::Exp(int32_t Index, int32_t Len) { return FormRange(*this, Index, Len, kExp); }

TKalvo& TKalvo::Exp(const TKalvo& X, int32_t XIndex, int32_t Index, int32_t Len) {
  CheckRange(X, XIndex, Index, Len);
  // Mixed kinds are an error only while ConditionCheck is on, and the test comes before Self is
  // changed.
  if (FConditionCheck && X.Complex() != FComplex) Refuse("Exp: Self.Complex <> X.Complex");
  // Without the check the operands mix as everywhere else: a complex X turns Self complex, and
  // a real X gives (e^x, 0) in a complex Self.
  if (X.Complex()) ExtendToComplex(true);
  // This return follows the extension on purpose: a complex X turns Self complex even when Len is
  // 0, as in CopyKernel.
  if (Len <= 0) return *this;
  // Past the extension, a complex X implies a complex Self, so this condition holds exactly when
  // both kinds agree, which is what KernelOf needs.
  if (X.Complex() || !FComplex) {
    KernelOf(kExp)(X, *this, Len, Index, XIndex);
  } else {
    // The real kernel writes Len adjacent singles, which in a complex Self would fill real and
    // imaginary parts alternately. The results therefore go to a temporary and are spread out
    // afterwards.
    TKalvoTemp<TVec> e;
    e->Size(Len);
    prims::Exp_32f_A24(X.RealPtr(XIndex), e->Values(), Len);
    TCplx* dst = CplxPtr(Index);
    // For x = 1 the element becomes (2.7183, 0); the old imaginary part is overwritten.
    for (int32_t k = 0; k < Len; ++k) dst[k] = {e->RealValue(k), 0};
  }
  return *this;
}

TKalvo& TKalvo::Exp2(const TKalvo& X) { return FormX(*this, X, kExp2); }
TKalvo& TKalvo::Exp10(const TKalvo& X) { return FormX(*this, X, kExp10); }
TKalvo& TKalvo::Ln(const TKalvo& X) { return FormX(*this, X, kLn); }
TKalvo& TKalvo::Ln() { return FormInPlace(*this, kLn); }
TKalvo& TKalvo::Log10(const TKalvo& X) { return FormX(*this, X, kLog10); }
TKalvo& TKalvo::Log10() { return FormInPlace(*this, kLog10); }
TKalvo& TKalvo::Log2(const TKalvo& X) { return FormX(*this, X, kLog2); }

// Unlike in FormX, both checks run whatever ConditionCheck, and before Self is sized.
TKalvo& TKalvo::LogN(TSample N, const TKalvo& X) {
  if (&X == this) Refuse("TVec.LogN: X = Self");
  if (N == 0) Refuse("TVec.LogN: N = 0");
  Ln(X);
  // The scalar logarithm needs the kalvo:: prefix because the member Ln hides it here. For N = 2
  // and x = 8 the product is 2.0794 * (1 / 0.6931) = 3; FloatCount covers both parts of complex
  // results.
  if (FLength > 0) prims::MulC_32f_I(Values(), frame::FloatCount(*this), 1 / kalvo::Ln(N));
  return *this;
}

TKalvo& TKalvo::LogN(TSample N) {
  // Tested before Ln(), which overwrites the values, so a refused call leaves Self as it was.
  if (N == 0) Refuse("N = 0");
  Ln();
  if (FLength > 0) prims::MulC_32f_I(Values(), frame::FloatCount(*this), 1 / kalvo::Ln(N));
  return *this;
}

// ---- Trigonometric and hyperbolic functions ----

TKalvo& TKalvo::Sin(const TKalvo& X) { return FormX(*this, X, kSin); }
TKalvo& TKalvo::Sin() { return FormInPlace(*this, kSin); }
TKalvo& TKalvo::Cos(const TKalvo& X) { return FormX(*this, X, kCos); }
TKalvo& TKalvo::Cos() { return FormInPlace(*this, kCos); }
TKalvo& TKalvo::Tan(const TKalvo& X) { return FormX(*this, X, kTan); }
TKalvo& TKalvo::Tan() { return FormInPlace(*this, kTan); }
TKalvo& TKalvo::Cot(const TKalvo& X) { return FormX(*this, X, kCot); }
TKalvo& TKalvo::Sec(const TKalvo& X) { return FormX(*this, X, kSec); }
TKalvo& TKalvo::Csc(const TKalvo& X) { return FormX(*this, X, kCsc); }
TKalvo& TKalvo::ArcSin(const TKalvo& X) { return FormX(*this, X, kArcSin); }
TKalvo& TKalvo::ArcSin() { return FormInPlace(*this, kArcSin); }
TKalvo& TKalvo::ArcSin(int32_t Index, int32_t Len) { return FormRange(*this, Index, Len, kArcSin); }
TKalvo& TKalvo::ArcCos(const TKalvo& X) { return FormX(*this, X, kArcCos); }
TKalvo& TKalvo::ArcTan(int32_t Index, int32_t Len) { return FormRange(*this, Index, Len, kArcTan); }
TKalvo& TKalvo::ArcCot(const TKalvo& X) { return FormX(*this, X, kArcCot); }
TKalvo& TKalvo::ArcSec(const TKalvo& X) { return FormX(*this, X, kArcSec); }
TKalvo& TKalvo::ArcCsc(const TKalvo& X) { return FormX(*this, X, kArcCsc); }

// Y is the first operand and X the second. The signs of both choose the quadrant: Y = 1, X = -1
// gives 2.3562, while the arctangent of the quotient -1 would give -0.7854.
TKalvo& TKalvo::ArcTan2(const TKalvo& Y, const TKalvo& X) {
  // The kernel reads FLength single values from each operand, so both must be real and equally
  // long. With ConditionCheck off, meeting these conditions is up to the caller.
  if (FConditionCheck) {
    if (X.Complex() || Y.Complex()) Refuse("TKalvo.ArcTan2: X.Complex or Y.Complex");
    if (X.Length() != Y.Length()) Refuse("TKalvo.ArcTan2: X.Length <> Y.Length");
    if (&Y == this) Refuse("TKalvo.ArcTan2: Y = Self");
    if (&X == this) Refuse("TKalvo.ArcTan2: X = Self");
  }
  Size(mathfn::ShapeOf(Y, X), false);
  if (FLength > 0) prims::Atan2_32f_A24(Y.Values(), X.Values(), Values(), FLength);
  return *this;
}

TKalvo& TKalvo::Sinh(const TKalvo& X) { return FormX(*this, X, kSinh); }
TKalvo& TKalvo::Cosh(const TKalvo& X) { return FormX(*this, X, kCosh); }
TKalvo& TKalvo::Tanh(const TKalvo& X) { return FormX(*this, X, kTanh); }
TKalvo& TKalvo::Coth(const TKalvo& X) { return FormX(*this, X, kCoth); }
TKalvo& TKalvo::Sech(const TKalvo& X) { return FormX(*this, X, kSech); }
TKalvo& TKalvo::Csch(const TKalvo& X) { return FormX(*this, X, kCsch); }
TKalvo& TKalvo::ArcSinh(const TKalvo& X) { return FormX(*this, X, kArcSinh); }
TKalvo& TKalvo::ArcCosh(const TKalvo& X) { return FormX(*this, X, kArcCosh); }
TKalvo& TKalvo::ArcTanh(const TKalvo& X) { return FormX(*this, X, kArcTanh); }
TKalvo& TKalvo::ArcCoth(const TKalvo& X) { return FormX(*this, X, kArcCoth); }
TKalvo& TKalvo::ArcSech(const TKalvo& X) { return FormX(*this, X, kArcSech); }
TKalvo& TKalvo::ArcCsch(const TKalvo& X) { return FormX(*this, X, kArcCsch); }

// ---- Magnitude, phase and power ----

namespace {

// Gives the primitive the signature that ToRealInPlace calls its kernel with, so that Abs() and
// MagnitudeOf share it; 3 + 4i becomes 5.
void Magnitudes(const TCplx* Src, float* Dst, int32_t N) { prims::Magnitude_32fc(AsCplx(Src), Dst, N); }

TKalvo& MagnitudeOf(TKalvo& Self, const TKalvo& X, const char* Msg) {
  if (&X == &Self) {
    // Sizing Self real would lose the complex values before they are read, so without checks the
    // call goes to the in-place Abs, which uses a temporary.
    if (Self.ConditionCheck()) Refuse(Msg);
    return Self.Abs();
  }
  Self.Size(X, false);
  const int32_t n = Self.Length();
  if (n <= 0) return Self;
  if (X.Complex())
    Magnitudes(X.CValues(), Self.Values(), n);
  else
    prims::Abs_32f(X.Values(), Self.Values(), n);
  return Self;
}

/// The checks of Phase and PowerSpectrum, which run always.
void CheckComplexSource(const TKalvo& Self, const TKalvo& Vec) {
  // Both callers size Self real before they read Vec, so the two must be different objects.
  if (&Vec == &Self) Refuse("Self = Vec");
  if (!Vec.Complex()) Refuse("Vec.Complex = False");
}

}  // namespace

TKalvo& TKalvo::Abs(const TKalvo& X) { return MagnitudeOf(*this, X, "TKalvo.Abs: Self = X"); }
TKalvo& TKalvo::Mag(const TKalvo& X) { return MagnitudeOf(*this, X, "TKalvo.Mag: Self = X"); }

TKalvo& TKalvo::Abs() {
  // The complex branch does not test the length, because an empty complex Self must become real as
  // well.
  if (FComplex)
    ToRealInPlace(*this, Magnitudes);
  else if (FLength > 0)
    prims::Abs_32f_I(Values(), FLength);
  return *this;
}

TKalvo& TKalvo::Phase(const TKalvo& Vec) {
  CheckComplexSource(*this, Vec);
  Size(Vec, false);
  // Each result is the angle of the element in radians: 0 + 1i gives 1.5708.
  if (FLength > 0) prims::Phase_32fc(AsCplx(Vec.CValues()), Values(), FLength);
  return *this;
}

TKalvo& TKalvo::PowerSpectrum(const TKalvo& Vec) {
  CheckComplexSource(*this, Vec);
  Size(Vec, false);
  // The result is re * re + im * im without a square root: 3 + 4i gives 25, where Abs gives 5.
  if (FLength > 0) prims::PowerSpectr_32fc(AsCplx(Vec.CValues()), Values(), FLength);
  return *this;
}

TKalvo& TKalvo::PowerSpectrum(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len) {
  CheckRange(Vec, VecIndex, Index, Len);
  // This form never sizes Self, so it must already be real. Since Vec must be complex, the two
  // tests together also rule out Vec being Self, whatever ConditionCheck.
  if (!Vec.Complex()) Refuse("Vec.Complex = False");
  if (FComplex) Refuse("Complex = True");
  if (Len > 0) prims::PowerSpectr_32fc(AsCplx(Vec.CplxPtr(VecIndex)), RealPtr(Index), Len);
  return *this;
}

// ---- Signs, remainders, floor and ceiling ----

TKalvo& TKalvo::Sgn(const TKalvo& Src) {
  if (&Src == this) {
    if (FConditionCheck) Refuse("TKalvo.Sgn: Self = Src");
    // With checks off, a complex Self needs the temporary. A real one falls through to the code
    // below, where source and destination are the same values.
    if (FComplex) {
      ToRealInPlace(*this, [](const TCplx* S, float* D, int32_t N) { Sgncd_s(KCplx(S), D, N); });
      return *this;
    }
  }
  // The result is real for either kind of Src, with one single per element.
  Size(Src, false);
  if (FLength <= 0) return *this;
  if (Src.Complex())
    Sgncd_s(KCplxAt(Src), Values(), FLength);
  else
    Sgndd_s(Src.Values(), Values(), FLength);
  return *this;
}

TKalvo& TKalvo::SgnMul(const TKalvo& Src) {
  if (FConditionCheck) {
    if (&Src == this) Refuse("TKalvo.SgnMul: Self = Src");
    // Self is not resized here, and the kernels take FLength elements from Src, so the lengths
    // have to agree beforehand.
    if (FLength != Src.Length()) Refuse("TKalvo.SgnMul: Self.Length <> Src.Length");
  }
  if (FLength <= 0) return *this;
  if (Src.Complex()) {
    // Self keeps its own kind in all four combinations: a complex Src does not turn a real Self
    // complex, unlike in the mixed operations of the frame.
    if (FComplex)
      SgnMulc_s(KCplxAt(Src), KCplxAt(*this), FLength);
    else
      SgnMulcd_s(KCplxAt(Src), Values(), FLength);
  } else if (FComplex) {
    SgnMuldc_s(Src.Values(), KCplxAt(*this), FLength);
  } else {
    SgnMul_s(Src.Values(), Values(), FLength);
  }
  return *this;
}

TKalvo& TKalvo::Rem(const TKalvo& X, const TKalvo& Y) {
  if (FConditionCheck) {
    if (&X == this) Refuse("TKalvo.Rem: X = Self");
    if (X.Complex()) Refuse("TKalvo.Rem: X is Complex");
    if (&Y == this) Refuse("TKalvo.Rem: Y = Self");
    if (Y.Complex()) Refuse("TKalvo.Rem: Y is Complex");
    if (X.Length() != Y.Length()) Refuse("TKalvo.Rem: X.Length <> Y.Length");
  }
  // Self becomes real with the length the kernel then uses for both operands, hence the checks on
  // kind and length above.
  Size(mathfn::ShapeOf(X, Y), false);
  if (FLength > 0) Rem_s(X.Values(), Y.Values(), Values(), FLength);
  return *this;
}

TKalvo& TKalvo::Rem(const TKalvo& X, TSample Y) {
  if (FConditionCheck) {
    if (&X == this) Refuse("TKalvo.Rem: X = Self");
    if (X.Complex()) Refuse("TKalvo.Rem: X is Complex");
  }
  Size(X, false);
  if (FLength > 0) RemVal_s(X.Values(), Y, Values(), FLength);
  return *this;
}

namespace {

// Shared by Ceil and Floor. Self = Src is refused only under ConditionCheck, whereas RoundFrom
// refuses it in every case.
TKalvo& RoundParts(TKalvo& Self, const TKalvo& Src, const char* Msg, void (*Kernel)(const float*, float*, int)) {
  if (Self.ConditionCheck() && &Src == &Self) Refuse(Msg);
  Self.Size(Src);
  // Counted after the sizing, so it reflects Src's length and kind. Complex elements have each
  // part treated separately: Floor turns 1.5 - 0.5i into 1 - 1i.
  const int32_t n = frame::FloatCount(Self);
  if (n > 0) Kernel(Src.Values(), Self.Values(), n);
  return Self;
}

}  // namespace

TKalvo& TKalvo::Ceil(const TKalvo& Src) { return RoundParts(*this, Src, "TKalvo.Ceil: Src = Self", prims::Ceil_32f); }
// Rounds towards minus infinity, so -1.5 gives -2, where Trunc gives -1.
TKalvo& TKalvo::Floor(const TKalvo& Src) { return RoundParts(*this, Src, "TKalvo.Floor: Src = Self", prims::Floor_32f); }

}  // namespace kalvo
