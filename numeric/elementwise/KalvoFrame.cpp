// The frame of the element-wise operations: checks, sizing, mixing and the copy kernel.
#include "numeric/elementwise/KalvoFrame.h"

#include <string>

namespace kalvo::frame {

void Fail(const char* Message) { throw EKalvoInvalidArgument(Message); }

namespace {

[[noreturn]] void RangeFail(const char* Who, int32_t Index, int32_t Len, int32_t Length) {
  throw EKalvoRangeError(std::string(Who) + " params out of range: Index: " + IntToStr(Index) + ", Len: " +
                         IntToStr(Len) + ",Length: " + IntToStr(Length));
}

}  // namespace

void CheckRanges(const TKalvo& Self, const TKalvo& X1, int32_t X1Index, const TKalvo& X2, int32_t X2Index,
                 int32_t Index, int32_t& Len) {
  if (Len == -1) Len = Self.Length() - Index;
  if (!Self.ConditionCheck()) return;
  if (&X1 == &Self || &X2 == &Self) Fail("Invalid params: X1 or X2 is equal to Self");
  // The sources' lengths bound the end of the range only; a negative Len is Self's error.
  if (X1Index < 0 || X1.Length() < int64_t{X1Index} + Len) RangeFail("X1", X1Index, Len, X1.Length());
  if (X2Index < 0 || X2.Length() < int64_t{X2Index} + Len) RangeFail("X2", X2Index, Len, X2.Length());
  if (Index < 0 || Len < 0 || Self.Length() < int64_t{Index} + Len) RangeFail("Self", Index, Len, Self.Length());
}

void CheckViewSizing(const TKalvo& Self, const TKalvo& Src, bool AComplex) {
  if (!Self.IsSubRange() || IsMatrix(Self)) return;
  // A vector view flips its complex flag before its length is refused; refuse first, so that a
  // failed sizing leaves the view as it was.
  const int32_t n = Self.Length();
  const int32_t seen = AComplex == Self.Complex() ? n : AComplex ? n / 2 : 2 * n;
  if (seen != Src.Length()) RaiseKalvoError("TVec.IsSubRange = True!");
}

void Resize(TKalvo& Self, const TKalvo& Src, bool AComplex) {
  CheckViewSizing(Self, Src, AComplex);
  Self.Size(Src, AComplex);
}

void ExtendComplex(TKalvo& Self) {
  if (Self.Complex()) return;
  CheckViewSizing(Self, Self, true);
  Self.ExtendToComplex(true);
}

void CopyKernel(const TKalvo& Src, TKalvo& Dst, int32_t Len, int32_t Index, int32_t SrcIndex) {
  if (Src.Complex() && !Dst.Complex()) ExtendComplex(Dst);
  if (Len <= 0) return;
  if (Src.Complex())
    prims::Move_32fc(CplxAt(Src, SrcIndex), CplxAt(Dst, Index), Len);
  else if (Dst.Complex())
    prims::SampleUp_32f(RealAt(Src, SrcIndex), Len, FloatsAt(Dst, Index), 2, 0);
  else
    prims::Move_32f(RealAt(Src, SrcIndex), RealAt(Dst, Index), Len);
}

}  // namespace kalvo::frame
