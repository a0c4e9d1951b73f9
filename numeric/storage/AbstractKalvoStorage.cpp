// TKalvo and TDenseKalvo: value blocks, sizing, settings, assignment and reference counting.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "numeric/storage/AbstractKalvo.h"
#include "numeric/Kalvo.h"

namespace kalvo {

bool VecConditionCheckDefault = true;
bool KalConditionCheckDefault = true;
bool AssignCopiesValuesDefault = true;

namespace {
const char* const kOutOfMemory = "Kalvo: Out of memory!";
}

TKalvo::TKalvo() = default;

TKalvo::~TKalvo() { ReleaseMemory(); }

void TKalvo::DeclareProperties(TPropertyBuilder<TKalvo>& P) {
  // The values follow in "DataValues": a stored Length cannot ask for more than they can fill.
  P.Int("Length", &TKalvo::Length, &TKalvo::SetLength).SizesStorage([](TKalvo&, int64_t V) { return V; });
  P.Bool("ConditionCheck", &TKalvo::ConditionCheck, &TKalvo::SetConditionCheck);
  P.String("Caption", &TKalvo::Caption, &TKalvo::SetCaption);
  P.Int("Tag", &TKalvo::Tag, &TKalvo::SetTag);
  P.Bool("Complex", &TKalvo::Complex, &TKalvo::SetComplex);
  P.Bool("IsInteger", &TKalvo::IsInteger, &TKalvo::SetIsInteger);
}

// ---- Value block ----

void TKalvo::ReleaseMemory() {
  if (FBlockSize > 0) {
    std::free(FBlock);
    FBlock = nullptr;
  }
  FBlockSize = 0;
}

void* TKalvo::AllocateMemory(int64_t Bytes) {
  // Large blocks are whole huge pages where the machine allows: a fresh spectrogram matrix then
  // faults once per huge page.
  return AllocateLargeBlock(Bytes);
}

void TKalvo::UpdateValuePointers() {
  FHeader = FValueStart ? reinterpret_cast<int32_t*>(FValueStart - KalvoHeaderBytes) : nullptr;
}

void TKalvo::SetActualSize(int32_t Floats) {
  if (Floats < 0) RaiseKalvoError("SetActualSize: Value < 0");
  if (Floats == FCapacity) return;
  // Own blocks hold an even number of floats, so that every block holds whole complex elements.
  const int64_t capacity = (int64_t{Floats} + 1) & ~int64_t{1};
  if (capacity > INT32_MAX) throw EOutOfMemory(kOutOfMemory);
  FCapacity = static_cast<int32_t>(capacity);
  FValueStart = nullptr;

  auto allocateOwn = [this] {
    FBlockSize = int64_t{FCapacity} * 4 + KalvoBlockExtraBytes;
    FBlock = static_cast<uint8_t*>(AllocateMemory(FBlockSize));
    if (!FBlock) {
      FBlockSize = 0;
      FCapacity = 0;
      FLength = 0;
      UpdateValuePointers();
      throw EOutOfMemory(kOutOfMemory);
    }
    FValueStart = AlignValueStart(FBlock);
  };

  if (FPoolSlot < 0 || !FPool) {
    ReleaseMemory();
    if (FCapacity > 0) allocateOwn();
  } else {
    uint8_t* buffer = static_cast<uint8_t*>(GetCacheMemory());
    if (FBlock != buffer) ReleaseMemory();
    if (FCapacity <= 0) {
      FBlock = nullptr;
    } else if (Floats > GetCacheLength()) {  // the request, so that an odd buffer length serves too
      allocateOwn();
    } else {
      FBlock = FValueStart = buffer;
      FCapacity = GetCacheLength();
      FBlockSize = 0;
    }
  }
  UpdateValuePointers();
}

void TKalvo::SizeStorage(int64_t Floats) {
  // Capacity is a 32-bit count of floats, rounded up to even.
  if (Floats > INT32_MAX - 1) throw EOutOfMemory(kOutOfMemory);
  const int32_t floats = static_cast<int32_t>(Floats);
  if (FPoolSlot < 0 || !FPool) {
    SetActualSize(floats);
  } else {
    const int32_t bufferLength = GetCacheLength();
    if (FCapacity != bufferLength || bufferLength < floats) SetActualSize(floats);
  }
}

uint8_t* TKalvo::GetValuesStart() const {
  if (!FBlock) return nullptr;
  return FBlockSize == 0 ? FBlock : AlignValueStart(FBlock);  // a pool buffer is its own start
}

void TKalvo::Size(const TKalvo& Src, bool AComplex) {
  // Src may be Self: its length is read before the complex flag changes it.
  const int32_t len = Src.Length();
  const bool isInteger = Src.IsInteger();
  SetComplex(AComplex);
  FIsInteger = isInteger;
  SetLength(len);
}

void TKalvo::InternalResize(int32_t NewLength, bool ZeroIt) {
  if (NewLength == FLength) return;
  const int32_t oldLength = FLength;
  auto zeroTail = [&](int32_t From) {
    if (ZeroIt && NewLength > From)
      std::memset(Values() + FloatsOf(From), 0, static_cast<size_t>(FloatsOf(NewLength - From)) * 4);
  };
  const int32_t available = FComplex ? GetCacheLength() / 2 : GetCacheLength();
  if (available >= NewLength && available >= oldLength) {
    // Both sizes fit the pool buffer: the values stay where they are.
    SetLength(NewLength);
    zeroTail(oldLength);
    return;
  }
  const int32_t kept = std::min(NewLength, oldLength);
  TKalvoTemp<TVec> keep;
  keep->Size(kept, FComplex);
  static_cast<TKalvo&>(*keep).CopyValues(*this, 0, 0, kept);
  SetLength(NewLength);
  zeroTail(kept);
  CopyValues(*keep, 0, 0, kept);
}

void TKalvo::CopyValues(const TKalvo& Src, int32_t SrcIndex, int32_t Index, int32_t Len) {
  if (Len <= 0) return;
  std::memmove(Values() + FloatsOf(Index), Src.Values() + Src.FloatsOf(SrcIndex),
               static_cast<size_t>(FloatsOf(Len)) * 4);
}

// ---- Settings ----

void TKalvo::Assign(TPersistent* Source) {
  const auto* src = dynamic_cast<const TKalvo*>(Source);
  if (!src) RaiseKalvoError("TKalvo.Assign: Src Type is not the same as Dst Type!");
  FIsInteger = src->FIsInteger;
  FConditionCheck = src->FConditionCheck;
  FStorePrecision = src->FStorePrecision;
  FStoreRounding = src->FStoreRounding;
  FCaption = src->FCaption;
  FTag = src->FTag;
  FAlpha = src->FAlpha;
  FBeta = src->FBeta;
}

bool TKalvo::DetachFromPool() {
  uint8_t* buffer = static_cast<uint8_t*>(GetCacheMemory());
  FPoolSlot = -1;
  FBufferIndex = -1;
  FPool = nullptr;
  if (!buffer || FBlock != buffer) return true;  // on an own block already
  const int32_t floats = FIsSubRange ? FSavedCapacity : FCapacity;
  const int64_t size = int64_t{floats} * 4 + KalvoBlockExtraBytes;
  auto* block = static_cast<uint8_t*>(AllocateMemory(size));
  if (!block) return false;
  uint8_t* start = AlignValueStart(block);
  std::memcpy(start - KalvoHeaderBytes, buffer - KalvoHeaderBytes, static_cast<size_t>(floats) * 4 + KalvoHeaderBytes);
  // A view of the object's own values moves with them.
  if (FValueStart >= buffer && FValueStart <= buffer + int64_t{floats} * 4) {
    FValueStart = start + (FValueStart - buffer);
    UpdateValuePointers();
  }
  FBlock = block;
  FBlockSize = size;
  return true;
}

int32_t TKalvo::Release() {
  const int32_t count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  // A cache object rests at 1 (the pool's reference); any other object lives while above 0.
  if (FPoolSlot >= 0 ? count == 1 : count == 0) FreeToCache();
  return count;
}

void TDenseKalvo::Assign(TPersistent* Source) {
  TKalvo::Assign(Source);
  if (const auto* src = dynamic_cast<const TDenseKalvo*>(Source)) {
    FFFTStorageFormat = src->FFFTStorageFormat;
    FFFTScrambled = src->FFFTScrambled;
    FRealFFTOddLength = src->FRealFFTOddLength;
  }
}

// ---- Pointers for native routines ----

void GetVecPointer(const TKalvo& Vec, void*& P) { P = Vec.Length() > 0 ? Vec.Values() : nullptr; }

void GetVecPointers(const TKalvo& Vec1, const TKalvo& Vec2, void*& P1, void*& P2) {
  P1 = nullptr;
  P2 = nullptr;
  GetVecPointer(Vec1, P1);
  GetVecPointer(Vec2, P2);
}

void SizeDoubles(const TKalvo& Vec, TDoubleArray& A) {
  SizeArray(A, Vec.Complex() ? 2 * Vec.Length() : Vec.Length());
}

}  // namespace kalvo
