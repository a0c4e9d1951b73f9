#include "numeric/fft/FftCache.h"

#include <algorithm>
#include <mutex>

#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SpinWait.h"

namespace kalvo {

namespace {

// Builds and commits the descriptor of one key, or raises with the failed step; a failed build
// frees what it made, so no entry is left behind.
class TDescriptorBuilder {
public:
  ~TDescriptorBuilder() { FftFreeDescriptor(FHandle); }

  void Check(TFftStatus Status, const char* Step) {
    if (Status == fstOK) return;
    FftFreeDescriptor(FHandle);
    throw Exception(std::string("TDFTIDescriptorCache.FindOrCreateDscr: ") + Step + ": " + DftiStatusText(Status));
  }

  TFftDescriptor* Build(int32_t N1, int32_t N2, uint16_t Flags) {
    // Multiple and two-dimensional keys have no counterpart in the descriptor layer; no transform
    // of the system asks for them.
    Check(N2 != 0 ? fstUnsupported : fstOK, "Can't create descriptor");
    Check(FftCreateDescriptor(FHandle, (Flags & dfReal) ? fdReal : fdComplex, N1), "Can't create descriptor");
    if (Flags & (dfPack | dfPerm))
      Check(FftSetPackedFormat(FHandle, (Flags & dfPack) ? fpfPack : fpfPerm), "Can't update descriptor: pack format param");
    Check(FftSetPlacement(FHandle, (Flags & dfInPlace) ? fpInPlace : fpNotInPlace),
          "Can't update descriptor: placement param");
    if (Flags & dfScale)
      Check(FftSetBackwardScale(FHandle, static_cast<float>(1.0 / N1)), "Can't update descriptor: backward scale param");
    if (Flags & dfScrambled)
      Check(FftSetOrdering(FHandle, foBackwardScrambled), "Can't update descriptor: scrambled order param");
    Check(FftCommitDescriptor(FHandle), "Can't commit descriptor");
    TFftDescriptor* h = FHandle;
    FHandle = nullptr;
    return h;
  }

private:
  TFftDescriptor* FHandle = nullptr;
};

// The global cache: made on first use (thread-safe static initialisation) and kept to the end of
// the process; FreeDFTIDescriptorCache empties it, which to every caller is a new cache. As the
// object never goes away, a transform reaches it without a process-wide lock and takes only the
// cache's own lock, once to lend and once to return. Never destroyed, so that shut-down code
// running in static destructors still finds it.
TDFTIDescriptorCache& GlobalCache() {
  static TDFTIDescriptorCache& cache = *new TDFTIDescriptorCache;
  return cache;
}

// The slots this thread lent last, most recent first: a transform of the same key lends one of
// them again without the cache's lock (8 threads taking one lock per transform spent a tenth of
// their time on it). A slot another thread holds, or one that has left the cache, is dropped and
// the lookup goes through the lock.
class TKeptSlots {
public:
  using TSlotPtr = std::shared_ptr<TDFTIDescriptorCache::TSlot>;

  /// A kept slot of the key, now lent to the caller; nullptr when none could be lent.
  TDFTIDescriptorCache::TSlot* Lend(TDFTIDescriptorCache& Cache, int32_t N, uint16_t Flags) {
    for (size_t i = 0; i < FCount; ++i) {
      TDFTIDescriptorCache::TSlot& s = *FSlots[i];
      if (s.N1 != N || s.Flags != Flags) continue;
      if (Cache.TryLendKept(s)) return &s;
      Drop(i);
      return nullptr;
    }
    return nullptr;
  }
  /// Keeps Slot first, dropping the least recently kept one when full.
  void Keep(TSlotPtr Slot) {
    if (FCount == kSize) FSlots[--FCount].reset();
    for (size_t i = FCount; i > 0; --i) FSlots[i] = std::move(FSlots[i - 1]);
    FSlots[0] = std::move(Slot);
    ++FCount;
  }

private:
  static constexpr size_t kSize = 8;
  void Drop(size_t I) {
    for (size_t i = I; i + 1 < FCount; ++i) FSlots[i] = std::move(FSlots[i + 1]);
    FSlots[--FCount].reset();
  }
  TSlotPtr FSlots[kSize];
  size_t FCount = 0;
};

// Takes a descriptor, runs Compute(handle) -> status outside the cache's lock, returns the
// descriptor and raises Prefix + text when the computation failed.
template <typename F>
void RunLent(int32_t N, uint16_t Flags, std::string_view Prefix, F&& Compute) {
  thread_local TKeptSlots kept;
  TDFTIDescriptorCache& cache = GlobalCache();
  Flags = TDFTIDescriptorCache::NormalFlags(0, Flags);
  TDFTIDescriptorCache::TSlot* slot = kept.Lend(cache, N, Flags);
  if (!slot) {
    std::shared_ptr<TDFTIDescriptorCache::TSlot> lent = cache.LendSlot(N, Flags);
    slot = lent.get();
    kept.Keep(std::move(lent));
  }
  const TFftStatus status = Compute(slot->Handle);
  TDFTIDescriptorCache::ReturnSlot(*slot);
  if (status != fstOK) throw Exception(std::string(Prefix) + DftiStatusText(status));
}

uint16_t FormatBits(TFFTStorageFormat Format) {
  return Format == fsfPack ? dfPack : Format == fsfPerm ? dfPerm : 0;
}

uint16_t ScrambledBit(bool Scrambled) { return Scrambled ? dfScrambled : 0; }

float* Floats(TCplx* p) { return reinterpret_cast<float*>(p); }
const float* Floats(const TCplx* p) { return reinterpret_cast<const float*>(p); }

// Completes a CCS half spectrum of N values to the full spectrum: X[N - k] = conj(X[k]).
void ConjExtend(TCplx* X, int32_t N) {
  if (N <= 2) return;
  const int32_t count = N % 2 ? (N - 1) / 2 : N / 2 - 1;
  for (int32_t k = 1; k <= count; k++) X[N - k] = TCplx{X[k].Re, -X[k].Im};
}

void RunDCT(const float* Src, float* Dst, int32_t N, TDCTKind Kind, std::string_view Prefix) {
  if (N == 0) return;
  TDCTState* state = nullptr;
  TFftStatus status = DCTCreate(state, Kind, N);
  if (status == fstOK) status = DCTCompute(state, Src, Dst);
  DCTFree(state);
  if (status != fstOK) throw Exception(std::string(Prefix) + DftiStatusText(status));
}

}  // namespace

void TCacheLock::LockSlow() { SpinUntilLocked(*this); }

TDFTIDescriptorCache::~TDFTIDescriptorCache() {
  for (auto& e : FEntries) FftFreeDescriptor(e->Handle);
}

uint16_t TDFTIDescriptorCache::NormalFlags(int32_t N2, uint16_t Flags) {
  if (!((Flags & dfScrambled) || (N2 != 0 && (Flags & 0x183) == dfReal))) Flags &= ~dfBackward;
  return Flags;
}

TFftDescriptor* TDFTIDescriptorCache::GetDescriptor(int32_t N, uint16_t Flags) {
  std::lock_guard<TCacheLock> guard(FLock);
  return FindOrCreateDscr(N, 0, Flags);
}

std::shared_ptr<TDFTIDescriptorCache::TSlot> TDFTIDescriptorCache::LendSlot(int32_t N, uint16_t Flags) {
  std::lock_guard<TCacheLock> guard(FLock);
  return FindOrCreateSlot(N, 0, Flags);
}

bool TDFTIDescriptorCache::TryLendKept(TSlot& Slot) {
  if (!Slot.TryTake()) return false;
  // A use count read without the lock: the order of eviction needs no more.
  Slot.LastUse.store(FUses.load(std::memory_order_relaxed), std::memory_order_relaxed);
  return true;
}

TFftDescriptor* TDFTIDescriptorCache::FindOrCreateDscr(int32_t N1, int32_t N2, uint16_t Flags) {
  return FindOrCreateSlot(N1, N2, Flags)->Handle;
}

void TDFTIDescriptorCache::Retire(TSlot& Slot) {
  FftFreeDescriptor(Slot.Handle);
  Slot.Handle = nullptr;
}

std::shared_ptr<TDFTIDescriptorCache::TSlot> TDFTIDescriptorCache::FindOrCreateSlot(int32_t N1, int32_t N2,
                                                                                    uint16_t Flags) {
  Flags = NormalFlags(N2, Flags);
  const uint64_t use = FUses.fetch_add(1, std::memory_order_relaxed) + 1;
  for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
    TSlot& s = **it;
    if (s.N1 != N1 || s.N2 != N2 || s.Flags != Flags || !s.TryTake()) continue;
    s.LastUse.store(use, std::memory_order_relaxed);
    FEntries.splice(FEntries.begin(), FEntries, it);
    return FEntries.front();
  }

  auto slot = std::make_shared<TSlot>();
  slot->Handle = TDescriptorBuilder().Build(N1, N2, Flags);
  slot->N1 = N1, slot->N2 = N2, slot->Flags = Flags;
  slot->Busy.store(true, std::memory_order_relaxed);
  slot->LastUse.store(use, std::memory_order_relaxed);
  // At the limit the least recently used free entry makes room; while every entry is lent the
  // list grows past the limit.
  if (static_cast<int>(FEntries.size()) >= Limit) {
    auto oldest = FEntries.end();
    uint64_t oldestUse = UINT64_MAX;
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
      const uint64_t u = (*it)->LastUse.load(std::memory_order_relaxed);
      if (u <= oldestUse && !(*it)->Busy.load(std::memory_order_relaxed)) oldest = it, oldestUse = u;
    }
    if (oldest != FEntries.end() && (*oldest)->TryTake()) {
      Retire(**oldest);
      FEntries.erase(oldest);
    }
  }
  FEntries.push_front(std::move(slot));
  return FEntries.front();
}

void TDFTIDescriptorCache::RemoveDscr(TFftDescriptor* Handle) {
  {
    std::lock_guard<TCacheLock> guard(FLock);
    auto it = std::find_if(FEntries.begin(), FEntries.end(), [&](const auto& e) { return e->Handle == Handle; });
    if (it != FEntries.end()) {
      (*it)->Give();
      return;
    }
  }
  throw Exception("TDFTIDescriptorCache.RemoveDscr; Descriptor was not found");
}

void TDFTIDescriptorCache::RemoveChain() {
  // Every entry is taken before anything is freed, so that a refused shut-down leaves a whole
  // cache behind and no thread lends a slot that is going.
  auto taken = FEntries.begin();
  for (; taken != FEntries.end(); ++taken)
    if (!(*taken)->TryTake()) break;
  if (taken != FEntries.end()) {
    for (auto it = FEntries.begin(); it != taken; ++it) (*it)->Give();
    throw Exception("TDFTIDescriptorCache.RemoveChain: Descriptor is used by other thread!");
  }
  for (auto& e : FEntries) Retire(*e);
  FEntries.clear();
}

std::vector<TDFTIDescriptorCache::TEntryInfo> TDFTIDescriptorCache::Entries() {
  std::lock_guard<TCacheLock> guard(FLock);
  std::vector<TEntryInfo> result;
  for (const auto& e : FEntries)
    result.push_back({e->N1, e->N2, e->Flags, e->Busy.load(std::memory_order_acquire), e->Handle});
  return result;
}

TDFTIDescriptorCache& GetDFTIDescriptorCache() { return GlobalCache(); }

void FreeDFTIDescriptorCache() {
  TDFTIDescriptorCache& cache = GlobalCache();
  cache.Lock();
  const TScopeExit unlock([&cache]() noexcept { cache.Unlock(); });
  cache.RemoveChain();
}

std::string DftiStatusText(int32_t Status) { return FftErrorMessage(Status); }

void FFTCplx(TCplx* X, int32_t N, bool Scrambled, std::string_view Prefix) {
  if (N == 0) return;
  RunLent(N, dfInPlace | dfScale | ScrambledBit(Scrambled), Prefix,
          [&](TFftDescriptor* h) { return FftComputeForward(h, Floats(X)); });
}

void FFTCplx(const TCplx* Src, TCplx* Dst, int32_t N, bool Scrambled, std::string_view Prefix) {
  if (N == 0) return;
  RunLent(N, dfScale | ScrambledBit(Scrambled), Prefix,
          [&](TFftDescriptor* h) { return FftComputeForward(h, Floats(Src), Floats(Dst)); });
}

void FFTRealConjExtend(float* X, int32_t N, std::string_view Prefix) {
  if (N == 0) return;
  RunLent(N, dfReal | dfInPlace, Prefix, [&](TFftDescriptor* h) { return FftComputeForward(h, X); });
  ConjExtend(reinterpret_cast<TCplx*>(X), N);
}

void FFTRealConjExtend(const float* Src, TCplx* Dst, int32_t N, std::string_view Prefix) {
  if (N == 0) return;
  RunLent(N, dfReal, Prefix, [&](TFftDescriptor* h) { return FftComputeForward(h, Src, Floats(Dst)); });
  ConjExtend(Dst, N);
}

void FFTFromReal(float* X, int32_t N, TFFTStorageFormat Format, bool Scrambled, std::string_view Prefix) {
  if (N == 0) return;
  RunLent(N, dfReal | dfInPlace | dfScale | FormatBits(Format) | ScrambledBit(Scrambled), Prefix,
          [&](TFftDescriptor* h) { return FftComputeForward(h, X); });
}

void FFTFromReal(const float* Src, float* Dst, int32_t N, TFFTStorageFormat Format, bool Scrambled,
                 std::string_view Prefix) {
  if (N == 0) return;
  RunLent(N, dfReal | dfScale | FormatBits(Format) | ScrambledBit(Scrambled), Prefix,
          [&](TFftDescriptor* h) { return FftComputeForward(h, Src, Dst); });
}

void IFFTCplx(const TCplx* Src, TCplx* Dst, int32_t N, bool NoScale, bool Scrambled, std::string_view Prefix) {
  if (N == 0) return;
  RunLent(N, dfBackward | (NoScale ? 0 : dfScale) | ScrambledBit(Scrambled), Prefix,
          [&](TFftDescriptor* h) { return FftComputeBackward(h, Floats(Src), Floats(Dst)); });
}

void IFFTRealToCplx(const float* Src, TCplx* Dst, int32_t N, bool NoScale, bool Scrambled,
                    std::string_view Prefix) {
  if (N == 0) return;
  // From the end, so that Src may be the first N floats of Dst itself.
  for (int32_t k = N - 1; k >= 0; k--) Dst[k] = TCplx{Src[k], 0.0f};
  RunLent(N, dfBackward | dfInPlace | (NoScale ? 0 : dfScale) | ScrambledBit(Scrambled), Prefix,
          [&](TFftDescriptor* h) { return FftComputeBackward(h, Floats(Dst)); });
}

void IFFTToReal(const float* Src, float* Dst, int32_t N, TFFTStorageFormat Format, bool NoScale, bool Scrambled,
                std::string_view Prefix) {
  if (N == 0) return;
  RunLent(N, dfBackward | dfReal | (NoScale ? 0 : dfScale) | FormatBits(Format) | ScrambledBit(Scrambled), Prefix,
          [&](TFftDescriptor* h) { return FftComputeBackward(h, Src, Dst); });
}

void DCTForward(const float* Src, float* Dst, int32_t N, std::string_view Prefix) {
  RunDCT(Src, Dst, N, dkForward, Prefix);
}

void DCTInverse(const float* Src, float* Dst, int32_t N, std::string_view Prefix) {
  RunDCT(Src, Dst, N, dkInverse, Prefix);
}

}  // namespace kalvo
