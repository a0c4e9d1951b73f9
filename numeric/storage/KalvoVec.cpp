// TVec: sizing, views, reset and assignment of the vector.
#include "numeric/Kalvo.h"

namespace kalvo {

TVec::TVec() { FConditionCheck = VecConditionCheckDefault; }

// Leaves a view without the size event: nothing observes a vector that is going away.
TVec::~TVec() { LeaveSubRange(); }

void TVec::Size(int32_t Len, bool AComplex, bool AIsInteger) {
  FIsInteger = AIsInteger;
  SetComplex(AComplex);
  SetLength(Len);
}

void TVec::SetLength(int32_t Value) {
  if (Value < 0) throw EKalvoInvalidArgument("TVec.Length can not be smaller than zero!");
  if (Value == FLength) return;
  if (FIsSubRange) RaiseKalvoError("TVec.IsSubRange = True!");
  SizeStorage(FloatsOf(Value));
  FLength = Value;
  WriteHeaderCount();
  DoOnSetSize();
}

void TVec::SetActualSize(int32_t Floats) {
  if (FIsSubRange) RaiseKalvoError("IsSubRange = True!");
  TKalvo::SetActualSize(Floats);
  // Clipped in elements: a complex vector keeps 2·Length <= Capacity.
  if (FLength > ElementCapacity()) {
    FLength = ElementCapacity();
    WriteHeaderCount();
  }
}

void TVec::Resize(int32_t Len, bool ZeroIt) {
  InternalResize(Len, ZeroIt);
  DoOnSetSize();
}

void TVec::Clear() { Size(0, false); }

void TVec::DoSetComplex() {
  // The floats stay; an odd real length loses its last float from view.
  FLength = FComplex ? FLength / 2 : 2 * FLength;
  WriteHeaderCount();
  DoOnSetSize();
}

void TVec::Reset() {
  FIsInteger = false;
  if (FIsSubRange) SetFullRange();
  // No vector keeps a block larger than a cache buffer after a reset; a cache object returns
  // to its buffer.
  const int32_t bufferLength = KalvoController ? KalvoController->VecCacheLength() : 0;
  if (FCapacity > bufferLength) SetActualSize(bufferLength);
  FLength = 0;
  FComplex = false;
  DoOnSetSize();
  FConditionCheck = VecConditionCheckDefault;
  TDenseKalvo::Reset();
}

void TVec::Assign(TPersistent* Source) {
  if (Source == this) RaiseKalvoError("TVec.Assign: Src = Self");
  TDenseKalvo::Assign(Source);
  if (&Source->ClassType() == &TVec::StaticClass() && AssignCopiesValuesDefault) {
    const auto& src = static_cast<const TVec&>(*Source);
    Size(src);
    CopyValues(src, 0, 0, FLength);
  }
}

void TVec::SetSubRange(TKalvo& Src, int32_t Index, int32_t Len) {
  Src.CheckRange(Index, Len);
  uint8_t* start = nullptr;
  if (Src.Length() > 0)
    start = Src.Complex() ? reinterpret_cast<uint8_t*>(Src.CplxPtr(Index)) : reinterpret_cast<uint8_t*>(Src.RealPtr(Index));
  EnterSubRange(start, Len, Src.Complex());
  DoOnSetSize();
}

void TVec::SetSubRange(int32_t Index, int32_t Len) {
  uint8_t* start = OwnSubRangeStart(Index, Len);
  EnterSubRange(start, Len, FComplex);
  DoOnSetSize();
}

void* TVec::GetCacheMemory() { return FPool ? FPool->VecBuffer(FBufferIndex) : nullptr; }

int32_t TVec::GetCacheLength() const { return FPool ? FPool->VecCache().Length() : 0; }

void TVec::FreeToCache() {
  TVec* self = this;
  FreeIt(self);
}

void SizeAll(std::span<TVec* const> Vecs, int32_t Len, bool Complex) {
  for (TVec* v : Vecs) v->Size(Len, Complex);
}

}  // namespace kalvo
