// The process-wide cache of committed FFT descriptors, and the transforms of raw arrays that the
// vector's FFT, IFFT, FFTFromReal, IFFTToReal, DCT and IDCT are built on.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/KalMath.h"
#include "platform/fft/FftDescriptor.h"

namespace kalvo {

/// Storage of the spectrum of a real signal of N samples: CCS gives N div 2 + 1 complex values;
/// pack and perm keep N floats (layouts in platform/fft/FftDescriptor.h).
enum TFFTStorageFormat : int32_t { fsfCCS = 0, fsfPack = 1, fsfPerm = 2 };

/// Transform option bits of a descriptor key.
enum : uint16_t {
  dfReal = 0x01,        ///< real forward domain (else complex)
  dfInPlace = 0x02,     ///< input and output share one array
  dfScale = 0x04,       ///< backward transforms scale by 1/N
  dfMultiple = 0x08,    ///< N1 transforms of length N2
  dfOutputWide = 0x10,  ///< real out-of-place multiple transforms: output distance 2*N2
  dfBackward = 0x20,    ///< backward use; part of the key only where normalisation keeps it
  dfScrambled = 0x40,   ///< backward-scrambled ordering
  dfPack = 0x80,        ///< real data in the pack format
  dfPerm = 0x100        ///< real data in the perm format
};

/// The cache's critical section: taking it free costs one atomic exchange, leaving it a plain
/// store (a std::mutex costs two atomic operations, a tenth of a 1,024-point transform for the
/// two lock pairs of each). A waiting thread spins briefly, then yields: the holder may be
/// building a descriptor, which takes milliseconds for long transforms.
class TCacheLock {
public:
  /// Takes the lock, spinning (then yielding) while another thread holds it.
  void lock() {
    if (!try_lock()) LockSlow();
  }
  /// Takes the lock when it is free; never waits.
  bool try_lock() { return !FFlag.exchange(true, std::memory_order_acquire); }
  void unlock() { FFlag.store(false, std::memory_order_release); }
  /// The lock reads free at this moment.
  bool IsFree() const { return !FFlag.load(std::memory_order_relaxed); }

private:
  void LockSlow();
  std::atomic<bool> FFlag{false};
};

/// Committed descriptors keyed by lengths and option bits, most recently used first. A descriptor is
/// lent to one transform at a time: its entry's busy flag, taken by compare-and-swap, says so.
/// Lookups by key and returns through GetDescriptor and RemoveDscr take the lock; the transforms of
/// the global cache also lend, without the lock, an entry the same thread used before (LendSlot and
/// ReturnSlot; see RunLent in FftCache.cpp). An entry that leaves the cache keeps its flag taken for
/// good, so such a late lender finds it busy and looks again under the lock.
class TDFTIDescriptorCache {
public:
  /// Entries kept before the least recently used free one is rebuilt for a new key.
  static constexpr int Limit = 15;

  /// One entry as seen from outside (for diagnostics and tests).
  struct TEntryInfo {
    int32_t N1;
    int32_t N2;
    uint16_t Flags;
    bool InUse;
    TFftDescriptor* Handle;
  };

  /// One committed descriptor and its key; shared with the threads that remember it.
  struct TSlot {
    TFftDescriptor* Handle = nullptr;  // freed, and nullptr, once the slot has left the cache
    int32_t N1 = 0;
    int32_t N2 = 0;
    uint16_t Flags = 0;
    std::atomic<bool> Busy{false};         // lent; stays set once the slot has left the cache
    std::atomic<uint64_t> LastUse{0};      // the cache's use count at its last lending
    /// Lends the slot when free; never waits.
    bool TryTake() {
      bool expected = false;
      return !Busy.load(std::memory_order_relaxed) &&
             Busy.compare_exchange_strong(expected, true, std::memory_order_acquire);
    }
    void Give() { Busy.store(false, std::memory_order_release); }
  };

  TDFTIDescriptorCache() = default;
  TDFTIDescriptorCache(const TDFTIDescriptorCache&) = delete;
  TDFTIDescriptorCache& operator=(const TDFTIDescriptorCache&) = delete;
  /// Frees every descriptor (FreeDFTIDescriptorCache first makes sure none is lent).
  ~TDFTIDescriptorCache();

  /// Enter and leave the cache's critical section.
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }
  /// Lends a committed descriptor for a one-dimensional transform of length N.
  TFftDescriptor* GetDescriptor(int32_t N, uint16_t Flags);
  /// Lookup or build; the caller holds the lock. Only one-dimensional keys (N2 = 0) can be built.
  TFftDescriptor* FindOrCreateDscr(int32_t N1, int32_t N2, uint16_t Flags);
  /// Gives a lent descriptor back.
  void RemoveDscr(TFftDescriptor* Handle);
  /// Frees all entries and descriptors; raises, freeing nothing, while any descriptor is lent.
  void RemoveChain();
  /// The entries, head (most recently used) first.
  std::vector<TEntryInfo> Entries();

  /// As GetDescriptor, giving the slot itself (taken); ReturnSlot gives it back.
  std::shared_ptr<TSlot> LendSlot(int32_t N, uint16_t Flags);
  /// Lends a slot that a caller kept from an earlier LendSlot, without the lock: false when it is
  /// busy or has left the cache.
  bool TryLendKept(TSlot& Slot);
  static void ReturnSlot(TSlot& Slot) { Slot.Give(); }
  /// The key bits as entries store them: forward and backward transforms share a descriptor,
  /// except scrambled ones and two-dimensional real out-of-place CCS ones.
  static uint16_t NormalFlags(int32_t N2, uint16_t Flags);

private:
  std::shared_ptr<TSlot> FindOrCreateSlot(int32_t N1, int32_t N2, uint16_t Flags);
  /// Takes the slot out of the cache for good and frees its descriptor; the slot is taken.
  static void Retire(TSlot& Slot);

  TCacheLock FLock;
  std::list<std::shared_ptr<TSlot>> FEntries;
  std::atomic<uint64_t> FUses{0};
};

/// The global cache, created on first call.
TDFTIDescriptorCache& GetDFTIDescriptorCache();
/// Frees every descriptor of the global cache; the next transform starts afresh. Raises while a
/// descriptor is lent (and then keeps them all).
void FreeDFTIDescriptorCache();
/// Text of an FFT library status.
std::string DftiStatusText(int32_t Status);

// Transforms through the global cache. Every one takes a descriptor, computes outside the lock and
// returns the descriptor; a failing computation raises Exception(Prefix + the library's text) after
// the descriptor is back. N is the transform length (N = 0 does nothing); Scrambled sets the
// scrambled bit of the key.

/// Complex forward transform of N values in place.
void FFTCplx(TCplx* X, int32_t N, bool Scrambled, std::string_view Prefix);
/// Complex forward transform of N values from Src into Dst.
void FFTCplx(const TCplx* Src, TCplx* Dst, int32_t N, bool Scrambled, std::string_view Prefix);
/// Full spectrum of N real samples held in the first N floats of X (2N floats): N complex values
/// with element N - k the conjugate of element k.
void FFTRealConjExtend(float* X, int32_t N, std::string_view Prefix);
/// Full spectrum of N real samples: N complex values into Dst.
void FFTRealConjExtend(const float* Src, TCplx* Dst, int32_t N, std::string_view Prefix);
/// Spectrum of N real samples in place in the storage format; X holds 2*(N div 2 + 1) floats for CCS
/// and N for pack and perm.
void FFTFromReal(float* X, int32_t N, TFFTStorageFormat Format, bool Scrambled, std::string_view Prefix);
/// Spectrum of N real samples from Src into Dst in the storage format.
void FFTFromReal(const float* Src, float* Dst, int32_t N, TFFTStorageFormat Format, bool Scrambled,
                 std::string_view Prefix);
/// Complex inverse transform of N values from Src into Dst, scaled by 1/N unless NoScale.
void IFFTCplx(const TCplx* Src, TCplx* Dst, int32_t N, bool NoScale, bool Scrambled, std::string_view Prefix);
/// Complex inverse transform of N real values taken with zero imaginary parts, into Dst.
void IFFTRealToCplx(const float* Src, TCplx* Dst, int32_t N, bool NoScale, bool Scrambled,
                    std::string_view Prefix);
/// Real signal of N samples from its spectrum in the storage format, scaled by 1/N unless NoScale.
void IFFTToReal(const float* Src, float* Dst, int32_t N, TFFTStorageFormat Format, bool NoScale, bool Scrambled,
                std::string_view Prefix);
/// Orthonormal DCT (type II) of N values from Src into Dst.
void DCTForward(const float* Src, float* Dst, int32_t N, std::string_view Prefix);
/// Orthonormal inverse DCT (type III) of N values from Src into Dst.
void DCTInverse(const float* Src, float* Dst, int32_t N, std::string_view Prefix);

}  // namespace kalvo
