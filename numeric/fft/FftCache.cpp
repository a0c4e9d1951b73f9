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

// Takes a descriptor, runs Compute(handle) -> status outside the cache's lock, returns the
// descriptor and raises Prefix + text when the computation failed.
template <typename F>
void RunLent(int32_t N, uint16_t Flags, std::string_view Prefix, F&& Compute) {
  TDFTIDescriptorCache& cache = GlobalCache();
  TFftDescriptor* handle = cache.GetDescriptor(N, Flags);
  const TFftStatus status = Compute(handle);
  cache.RemoveDscr(handle);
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
  for (auto& e : FEntries) FftFreeDescriptor(e.Handle);
}

TFftDescriptor* TDFTIDescriptorCache::GetDescriptor(int32_t N, uint16_t Flags) {
  std::lock_guard<TCacheLock> guard(FLock);
  return FindOrCreateDscr(N, 0, Flags);
}

TFftDescriptor* TDFTIDescriptorCache::FindOrCreateDscr(int32_t N1, int32_t N2, uint16_t Flags) {
  // Forward and backward transforms share a descriptor, except scrambled ones and two-dimensional
  // real out-of-place CCS ones, whose layouts differ by direction.
  if (!((Flags & dfScrambled) || (N2 != 0 && (Flags & 0x183) == dfReal))) Flags &= ~dfBackward;

  for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
    if (it->InUse || it->N1 != N1 || it->N2 != N2 || it->Flags != Flags) continue;
    FEntries.splice(FEntries.begin(), FEntries, it);
    it->InUse = true;
    return it->Handle;
  }

  TFftDescriptor* handle = TDescriptorBuilder().Build(N1, N2, Flags);
  // Below the limit a new entry; at the limit the least recently used entry is rebuilt, unless it
  // is lent, in which case the list grows past the limit.
  if (static_cast<int>(FEntries.size()) >= Limit && !FEntries.back().InUse) {
    FftFreeDescriptor(FEntries.back().Handle);
    FEntries.splice(FEntries.begin(), FEntries, std::prev(FEntries.end()));
  } else {
    FEntries.emplace_front();
  }
  TCacheEntry& e = FEntries.front();
  e = TCacheEntry{handle, N1, N2, Flags, true};
  return handle;
}

void TDFTIDescriptorCache::RemoveDscr(TFftDescriptor* Handle) {
  {
    std::lock_guard<TCacheLock> guard(FLock);
    auto it = std::find_if(FEntries.begin(), FEntries.end(), [&](const TCacheEntry& e) { return e.Handle == Handle; });
    if (it != FEntries.end()) {
      it->InUse = false;
      return;
    }
  }
  throw Exception("TDFTIDescriptorCache.RemoveDscr; Descriptor was not found");
}

void TDFTIDescriptorCache::RemoveChain() {
  // Checked before anything is freed, so that a refused shut-down leaves a whole cache behind.
  for (const auto& e : FEntries)
    if (e.InUse) throw Exception("TDFTIDescriptorCache.RemoveChain: Descriptor is used by other thread!");
  for (auto& e : FEntries) FftFreeDescriptor(e.Handle);
  FEntries.clear();
}

std::vector<TDFTIDescriptorCache::TEntryInfo> TDFTIDescriptorCache::Entries() {
  std::lock_guard<TCacheLock> guard(FLock);
  std::vector<TEntryInfo> result;
  for (const auto& e : FEntries) result.push_back({e.N1, e.N2, e.Flags, e.InUse, e.Handle});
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
