// TKalvo conversions: real and imaginary parts, polar form, extension to complex, rounding,
// integer conversion and copies to and from dynamic arrays.
#include <optional>

#include "numeric/storage/AbstractKalvo.h"
#include "numeric/Kalvo.h"
#include "numeric/elementwise/KalvoFrame.h"
#include "platform/prims/Complex.h"
#include "platform/prims/Convert.h"
#include "platform/prims/Move.h"

namespace kalvo {
namespace {

using frame::FloatCount;
using prims::AsCplx;

[[noreturn]] void Invalid(const std::string& Msg) { throw EKalvoInvalidArgument(Msg); }

/// The checks of two real operands A and B beside a complex Self, named in the messages: both
/// real, of equal length when Lengths is set, and other than Self.
void CheckRealPair(const TKalvo& Self, const TKalvo& A, const TKalvo& B, const std::string& AName,
                   const std::string& BName, bool Lengths) {
  if (A.Complex()) Invalid(AName + ".Complex = True");
  if (B.Complex()) Invalid(BName + ".Complex = True");
  if (Lengths && A.Length() != B.Length()) Invalid(AName + ".Length <> " + BName + ".Length");
  if (&A == &Self || &B == &Self) Invalid("(Self = " + AName + ") or (Self = " + BName + ")");
}

/// Self becomes a real, non-integer object of Len elements. A matrix keeps its shape and so
/// accepts only the element count it already has (as real values).
void SizeReal(TKalvo& Self, int32_t Len) {
  if (auto* vec = dynamic_cast<TVec*>(&Self)) {
    vec->Size(Len);
    return;
  }
  if (FloatCount(Self) != Len) Invalid("TKal: Length can not be set. Use Size!");
  Self.SetComplex(false);
  Self.SetIsInteger(false);
}

}  // namespace

// ---- Real and imaginary parts ----

TKalvo& TKalvo::RealPart(const TKalvo& Vec) {
  if (&Vec == this) Invalid("Self = Vec");
  Size(Vec, false);
  if (FLength > 0) {
    if (Vec.Complex())
      prims::Real_32fc(AsCplx(Vec.CValues()), Values(), FLength);
    else
      prims::Copy_32f(Vec.Values(), Values(), FLength);
  }
  return *this;
}

TKalvo& TKalvo::RealPart(const TKalvo& Vec, int32_t VecIndex, int32_t Index, int32_t Len) {
  CheckRange(Vec, VecIndex, Index, Len);
  if (FComplex) Invalid("Self.Complex = True");
  if (Len > 0) {
    if (Vec.Complex())
      prims::Real_32fc(AsCplx(Vec.CplxPtr(VecIndex)), RealPtr(Index), Len);
    else
      prims::Move_32f(Vec.RealPtr(VecIndex), RealPtr(Index), Len);  // Vec may be Self without checks
  }
  return *this;
}

TKalvo& TKalvo::ImagPart(const TKalvo& Vec) {
  if (!Vec.Complex()) Invalid("Vec.Complex = False");
  if (&Vec == this) Invalid("Self = Vec");
  Size(Vec, false);
  if (FLength > 0) prims::Imag_32fc(AsCplx(Vec.CValues()), Values(), FLength);
  return *this;
}

TKalvo& TKalvo::CplxToReal(TKalvo& ReVec, TKalvo& ImVec) {
  if (!FComplex) Invalid("Complex = False");
  if (&ReVec == this || &ImVec == this) Invalid("(Self = ReVec) or (Self = ImVec)");
  ReVec.Size(*this, false);
  ImVec.Size(*this, false);
  if (FLength > 0) prims::CplxToReal_32fc(AsCplx(CValues()), ReVec.Values(), ImVec.Values(), FLength);
  return *this;
}

TKalvo& TKalvo::CplxToReal(TKalvo& ReVec, TKalvo& ImVec, int32_t ReIndex, int32_t ImIndex, int32_t Index,
                           int32_t Len) {
  frame::CheckRanges(*this, ReVec, ReIndex, ImVec, ImIndex, Index, Len);
  if (FConditionCheck) {
    if (!FComplex) Invalid("Complex = False");
    CheckRealPair(*this, ReVec, ImVec, "ReVec", "ImVec", false);
  }
  if (Len > 0) prims::CplxToReal_32fc(AsCplx(CplxPtr(Index)), ReVec.RealPtr(ReIndex), ImVec.RealPtr(ImIndex), Len);
  return *this;
}

TKalvo& TKalvo::RealToCplx(const TKalvo& ReVec, const TKalvo& ImVec) {
  if (FConditionCheck) CheckRealPair(*this, ReVec, ImVec, "ReVec", "ImVec", true);
  // A matrix ReVec gives its shape; otherwise ImVec's length (equal to ReVec's) decides.
  Size(dynamic_cast<const TKal*>(&ReVec) ? ReVec : ImVec, true);
  if (FLength > 0) prims::RealToCplx_32f(ReVec.Values(), ImVec.Values(), AsCplx(CValues()), FLength);
  return *this;
}

TKalvo& TKalvo::RealToCplx(const TKalvo& ReVec, const TKalvo& ImVec, int32_t ReIndex, int32_t ImIndex,
                           int32_t Index, int32_t Len) {
  frame::CheckRanges(*this, ReVec, ReIndex, ImVec, ImIndex, Index, Len);
  if (FConditionCheck) {
    if (!FComplex) Invalid("Complex = False");
    CheckRealPair(*this, ReVec, ImVec, "ReVec", "ImVec", false);
  }
  if (Len > 0) prims::RealToCplx_32f(ReVec.RealPtr(ReIndex), ImVec.RealPtr(ImIndex), AsCplx(CplxPtr(Index)), Len);
  return *this;
}

// ---- Extension to complex ----

namespace {

/// Len real values into Len complex elements: (x, 0) with Zeros, else (x, x).
void SpreadToComplex(const TSample* Src, TCplx* Dst, int32_t Len, bool Zeros) {
  if (Len <= 0) return;
  if (Zeros)
    prims::SampleUp_32f(Src, Len, reinterpret_cast<TSample*>(Dst), 2, 0);
  else
    prims::RealToCplx_32f(Src, Src, AsCplx(Dst), Len);
}

}  // namespace

TKalvo& TKalvo::ExtendToComplex(const TKalvo& Src, bool Zeros) {
  if (&Src == this) Invalid("Self = Src");
  if (Src.Complex()) {
    Size(Src);
    if (FLength > 0) prims::Copy_32fc(AsCplx(Src.CValues()), AsCplx(CValues()), FLength);
  } else if (Zeros) {
    Size(Src, true);
    SpreadToComplex(Src.Values(), CValues(), FLength, true);
  } else {
    RealToCplx(Src, Src);
  }
  return *this;
}

TKalvo& TKalvo::ExtendToComplex(bool Zeros) {
  if (FComplex) return *this;
  TKalvoTemp<TVec> keep;
  keep->Size(FLength);
  if (FLength > 0) prims::Copy_32f(Values(), keep->Values(), FLength);
  Size(*this, true);
  SpreadToComplex(keep->Values(), CValues(), FLength, Zeros);
  return *this;
}

TKalvo& TKalvo::ExtendToComplex(const TKalvo& Src, bool Zeros, int32_t SrcIndex, int32_t Index, int32_t Len) {
  if (&Src == this) Invalid("Self = Src");
  CheckRange(Src, SrcIndex, Index, Len);
  // The range is written as complex elements: a real Self becomes complex first, as when a
  // complex operand meets a real Self in a ranged operation.
  if (!FComplex) ExtendToComplex(true);
  if (Len <= 0) return *this;
  if (Src.Complex())
    prims::Copy_32fc(AsCplx(Src.CplxPtr(SrcIndex)), AsCplx(CplxPtr(Index)), Len);
  else
    SpreadToComplex(Src.RealPtr(SrcIndex), CplxPtr(Index), Len, Zeros);
  return *this;
}

// ---- Polar form ----

TKalvo& TKalvo::CartToPolar(TKalvo& AmpltVec, TKalvo& PhaseVec) {
  if (!FComplex) Invalid("TVec.CartToPolar: Not complex!");
  const int32_t n = FLength;
  const TCplx* src = CValues();
  // When Self is also an output, sizing it real would lose the values: they are read from a
  // temporary instead.
  std::optional<TKalvoTemp<TVec>> keep;
  if (&AmpltVec == this || &PhaseVec == this) {
    keep.emplace();
    (*keep)->Size(n, true);
    if (n > 0) prims::Copy_32fc(AsCplx(src), AsCplx((*keep)->CValues()), n);
    src = (*keep)->CValues();
  }
  AmpltVec.Size(*this, false);
  PhaseVec.Size(*this, false);
  if (n > 0) prims::CartToPolar_32fc(AsCplx(src), AmpltVec.Values(), PhaseVec.Values(), n);
  return *this;
}

TKalvo& TKalvo::CartToPolar(TKalvo& AmpltVec, TKalvo& PhaseVec, int32_t AmpltIndex, int32_t PhaseIndex,
                            int32_t Index, int32_t Len) {
  frame::CheckRanges(*this, AmpltVec, AmpltIndex, PhaseVec, PhaseIndex, Index, Len);
  if (FConditionCheck) {
    if (AmpltVec.Complex()) Invalid("AmplTKalvo.Complex = True");
    if (PhaseVec.Complex()) Invalid("PhaseVec.Complex = True");
    if (!FComplex) Invalid("Not complex");
  }
  if (Len > 0)
    prims::CartToPolar_32fc(AsCplx(CplxPtr(Index)), AmpltVec.RealPtr(AmpltIndex), PhaseVec.RealPtr(PhaseIndex), Len);
  return *this;
}

TKalvo& TKalvo::PolarToCart(const TKalvo& AmpltVec, const TKalvo& PhaseVec) {
  if (FConditionCheck) CheckRealPair(*this, AmpltVec, PhaseVec, "AmpltVec", "PhaseVec", true);
  Size(AmpltVec, true);
  if (FLength > 0) prims::PolarToCart_32fc(AmpltVec.Values(), PhaseVec.Values(), AsCplx(CValues()), FLength);
  return *this;
}

// ---- Rounding and integers ----

namespace {

using TRoundKernel = void (*)(const float*, float*, int);

/// Self := Kernel(Src) over every single; Src = Self is refused with SameMessage.
TKalvo& RoundFrom(TKalvo& Self, const TKalvo& Src, TRoundKernel Kernel, const char* SameMessage) {
  if (&Src == &Self) Invalid(SameMessage);
  Self.Size(Src);
  if (Self.Length() > 0) Kernel(Src.Values(), Self.Values(), FloatCount(Self));
  return Self;
}

}  // namespace

TKalvo& TKalvo::Round() {
  if (FLength > 0) prims::Round_32f(Values(), Values(), FloatCount(*this));
  return *this;
}

TKalvo& TKalvo::Round(const TKalvo& Src) { return RoundFrom(*this, Src, prims::Round_32f, "TKalvo.Round: Self = Src"); }

TKalvo& TKalvo::Trunc() {
  if (FLength > 0) prims::Trunc_32f(Values(), Values(), FloatCount(*this));
  return *this;
}

TKalvo& TKalvo::Trunc(const TKalvo& Src) { return RoundFrom(*this, Src, prims::Trunc_32f, "TKalvo.Trunc: Self = Src"); }

TKalvo& TKalvo::ConvertToInt(const TKalvo& Src, TRounding Rounding) {
  if (Src.IsInteger()) RaiseKalvoError("Src.IsInteger = true");
  Size(Src);
  FIsInteger = true;
  if (FLength > 0)
    prims::Convert_32f32s_Sfs(Src.Values(), IValues(), FloatCount(*this),
                              Rounding == rnRound ? prims::RoundToNearest : prims::RoundTowardZero, 0);
  return *this;
}

// ---- Copies to and from dynamic arrays ----

namespace {

/// The range checks of Count array elements from ArrayIndex against the array's length; the
/// messages name the array index SrcIndex whatever the direction of the copy.
void ValidateArrayIndexes(const char* Prefix, int32_t ArrayIndex, int64_t Count, size_t ArrayLength) {
  const auto length = static_cast<int64_t>(ArrayLength);
  if (ArrayIndex + Count > length)
    throw EKalvoRangeError(std::string(Prefix) + ": SrcIndex + Len > SrcLen (" + IntToStr(ArrayIndex) + " + " +
                           IntToStr(Count) + " > " + IntToStr(length) + ")");
  if (ArrayIndex < 0) throw EKalvoRangeError(std::string(Prefix) + ": SrcIndex < 0 (" + IntToStr(ArrayIndex) + ")");
}

}  // namespace

TKalvo& TKalvo::CopyFromArray(const TSingleArray& Src) {
  const auto n = static_cast<int32_t>(Src.size());
  SizeReal(*this, n);
  if (n > 0) prims::Copy_32f(Src.data(), Values(), n);
  return *this;
}

TKalvo& TKalvo::CopyFromArray(const TSingleArray& Src, int32_t SrcIndex, int32_t Index, int32_t Len) {
  CheckRange(Index, Len);
  // A complex Self takes two singles (real, imaginary) per element, also without checks.
  const int64_t count = FloatsOf(Len);
  if (FConditionCheck) ValidateArrayIndexes("ValidateRealArrayIndexes", SrcIndex, count, Src.size());
  if (count > 0) prims::Copy_32f(Src.data() + SrcIndex, Values() + FloatsOf(Index), static_cast<int>(count));
  return *this;
}

namespace {

/// The checks of a copy between a complex Self and Len elements of a TCplx array from ArrayIndex.
void ValidateCplxArrayIndexes(bool SelfComplex, int32_t ArrayIndex, int32_t Len, size_t ArrayLength) {
  if (!SelfComplex) Invalid("ValidateCplxArrayIndexes: Self must be Complex");
  ValidateArrayIndexes("ValidateCplxArrayIndexes", ArrayIndex, Len, ArrayLength);
}

}  // namespace

TKalvo& TKalvo::CopyFromArray(const TCplxArray& Src, int32_t SrcIndex, int32_t Index, int32_t Len) {
  CheckRange(Index, Len);
  ValidateCplxArrayIndexes(FComplex, SrcIndex, Len, Src.size());
  if (Len > 0) prims::Copy_32fc(AsCplx(Src.data() + SrcIndex), AsCplx(CplxPtr(Index)), Len);
  return *this;
}

TKalvo& TKalvo::CopyFromArray(const TIntegerArray& Src) {
  const auto n = static_cast<int32_t>(Src.size());
  SizeReal(*this, n);
  if (n > 0) prims::Convert_32s32f(Src.data(), Values(), n);
  return *this;
}

void TKalvo::CopyToArray(TSingleArray& Dst, int32_t DstIdx, int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  const int64_t count = FloatsOf(Len);
  if (DstIdx < 0) throw EKalvoRangeError("DstIdx < 0");
  if (DstIdx + count > static_cast<int64_t>(Dst.size())) throw EKalvoRangeError("DstIdx+Len > Length(Dst)");
  if (count > 0) prims::Copy_32f(Values() + FloatsOf(Index), Dst.data() + DstIdx, static_cast<int>(count));
}

void TKalvo::CopyToArray(TCplxArray& Dst, int32_t DstIdx, int32_t Index, int32_t Len) const {
  CheckRange(Index, Len);
  ValidateCplxArrayIndexes(FComplex, DstIdx, Len, Dst.size());
  if (Len > 0) prims::Copy_32fc(AsCplx(CplxPtr(Index)), AsCplx(Dst.data() + DstIdx), Len);
}

void TKalvo::CopyToArray(TDoubleArray& Dst) const {
  SizeDoubles(*this, Dst);
  if (!Dst.empty()) prims::Convert_32f64f(Values(), Dst.data(), static_cast<int>(Dst.size()));
}

void TKalvo::CopyToArray(TIntegerArray& Dst) const {
  SizeArray(Dst, FloatCount(*this));
  if (!Dst.empty())
    prims::Convert_32f32s_Sfs(Values(), Dst.data(), static_cast<int>(Dst.size()), prims::RoundTowardZero, 0);
}

}  // namespace kalvo
