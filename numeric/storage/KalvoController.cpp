// The object cache's controller: pools, cache sizes, thread binding and the native thread
// settings; the start-up and shut-down of the numeric core.
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "kernels/OmpControl.h"
#include "numeric/fft/FftCache.h"
#include "numeric/Kalvo.h"
#include "numeric/storage/NativeControl.h"

namespace kalvo {

TKalvoController* KalvoController = nullptr;

namespace {

/// Raises the "VecCache[i] = Used" (or "KalCache[i] = Used") error of the first pool that has an
/// object taken, so that cache sizes change in all pools or in none.
void CheckNothingTaken(const std::vector<TKalvoPool*>& Pools, bool Vectors, bool Matrices) {
  for (TKalvoPool* pool : Pools) {
    if (Vectors)
      if (const int32_t used = pool->VecCache().FirstUsedSlot(); used >= 0)
        RaiseKalvoError("VecCache[" + IntToStr(used) + "] = Used");
    if (Matrices)
      if (const int32_t used = pool->KalCache().FirstUsedSlot(); used >= 0)
        RaiseKalvoError("KalCache[" + IntToStr(used) + "] = Used");
  }
}

}  // namespace

TKalvoController::TKalvoController() {
  okmp_set_blocktime(0);
  FBlockTime = 0;
  FPerThreadMode = true;
  FMainThread = KalvoThreadId();
  FThreadCount = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  SetPoolCount(GetThreadCount() + 2);
}

TKalvoController::~TKalvoController() {
  // Every pool goes; an object still taken keeps the pools alive (and is reported), because its
  // holder may still use the values on its buffer.
  try {
    CheckNothingTaken(FPools, true, true);
    for (TKalvoPool* pool : FPools) delete pool;
  } catch (const Exception& e) {
    ShowKalvoMessage("Kalvo memory controller", e.Message());
  }
  FPools.clear();
  try {
    FreeDFTIDescriptorCache();
  } catch (const Exception& e) {
    ShowKalvoMessage("Kalvo memory controller", e.Message());
  }
  FreeNativeBuffers();
  if (KalvoController == this) KalvoController = nullptr;
}

void TKalvoController::SetVecCacheSize(int32_t Count, int32_t Length) {
  CheckNothingTaken(FPools, true, false);
  FVecCacheCount = Count;
  FVecCacheLength = Length;
  for (TKalvoPool* pool : FPools) pool->SetVecCacheSize(Count, Length);
}

void TKalvoController::SetKalCacheSize(int32_t Count, int32_t Length) {
  CheckNothingTaken(FPools, false, true);
  FKalCacheCount = Count;
  FKalCacheLength = Length;
  for (TKalvoPool* pool : FPools) pool->SetKalCacheSize(Count, Length);
}

void TKalvoController::SetPoolCount(int32_t Count) {
  if (Count == PoolCount()) return;
  CheckNothingTaken(FPools, true, true);
  for (TKalvoPool* pool : FPools) {
    pool->SetVecCacheSize(0, 0);
    pool->SetKalCacheSize(0, 0);
  }
  const size_t count = static_cast<size_t>(std::max(Count, 1));
  // Pool 0 stays; the others are made anew.
  for (size_t i = 1; i < FPools.size(); ++i) delete FPools[i];
  FPools.resize(std::min(FPools.size(), size_t{1}));
  while (FPools.size() < count) {
    auto* pool = new TKalvoPool(static_cast<int32_t>(FPools.size()));
    pool->SetOwnerThread(FPerThreadMode ? 0 : FMainThread);
    FPools.push_back(pool);
  }
  FPools[0]->SetOwnerThread(FMainThread);
  for (TKalvoPool* pool : FPools) {
    pool->SetVecCacheSize(FVecCacheCount, FVecCacheLength);
    pool->SetKalCacheSize(FKalCacheCount, FKalCacheLength);
  }
}

void TKalvoController::SetPerThreadMode(bool Value) {
  FPerThreadMode = Value;
  for (size_t i = 1; i < FPools.size(); ++i) FPools[i]->SetOwnerThread(Value ? 0 : FMainThread);
}

bool TKalvoController::MarkThread() {
  if (!FPerThreadMode) return false;
  const uint32_t me = KalvoThreadId();
  const std::lock_guard guard(FLock);
  for (TKalvoPool* pool : FPools)
    if (pool->OwnerThread() == me) return true;
  for (TKalvoPool* pool : FPools)
    if (pool->OwnerThread() == 0) {
      pool->SetOwnerThread(me);
      return true;
    }
  return false;
}

void TKalvoController::UnMarkThread() {
  if (!FPerThreadMode) return;
  const uint32_t me = KalvoThreadId();
  bool inUse = false;
  {
    // The pool is checked before it is released: once released, another thread may take it.
    const std::lock_guard guard(FLock);
    for (size_t i = 1; i < FPools.size(); ++i)
      if (FPools[i]->OwnerThread() == me) {
        inUse = FPools[i]->VecCache().InUse() > 0 || FPools[i]->KalCache().InUse() > 0;
        FPools[i]->SetOwnerThread(0);
        break;
      }
  }
  if (inUse)
    RaiseKalvoError(
        "TKalvoController.UnMarkThread: Attempt to release super conductive thread without releasing object cache "
        "items allocated by that thread!");
}

void TKalvoController::SetThreadCount(int32_t N) {
  if (N >= 1) FThreadCount = N;
  SetNativeThreadCount(N);
  FftSetDefaultThreadCount(N);
}

void TKalvoController::SetBlockTime(int32_t Milliseconds) {
  if (Milliseconds == FBlockTime) return;
  FBlockTime = std::clamp(Milliseconds, 0, 1000);
  okmp_set_blocktime(FBlockTime);
}

int32_t TKalvoController::GetCpuCores() const {
  return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

int32_t TKalvoController::GetCpuCacheSize() const {
  long largest = 0;
  for (int name : {_SC_LEVEL1_DCACHE_SIZE, _SC_LEVEL2_CACHE_SIZE, _SC_LEVEL3_CACHE_SIZE, _SC_LEVEL4_CACHE_SIZE})
    largest = std::max(largest, sysconf(name));
  return static_cast<int32_t>(std::min<long>(largest, INT32_MAX));
}

void TKalvoController::FreeBuffers() { FreeNativeBuffers(); }

// ---- Start-up and shut-down of the numeric core ----

namespace {

constexpr int32_t kCacheCount = 60;
/// Floats per cache buffer: 4196 real or 2098 complex elements.
constexpr int32_t kCacheLength = 4196;

struct TNumericCoreUnit {
  TNumericCoreUnit() {
    KalvoController = new TKalvoController;
    KalvoController->SetVecCacheSize(kCacheCount, kCacheLength);
    KalvoController->SetKalCacheSize(kCacheCount, kCacheLength);
    setenv("KMP_AFFINITY", "compact", 1);
  }
  ~TNumericCoreUnit() { delete KalvoController; }
};

}  // namespace

// After the scalar core's start-up (priority 101), before the program's own static objects.
[[maybe_unused]] static TNumericCoreUnit NumericCoreUnit __attribute__((init_priority(110)));

}  // namespace kalvo
