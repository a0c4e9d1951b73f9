// The object cache's pools (slots, buffers, the take and return rules, spin locks) and the path
// of a temporary: CreateIt, FreeIt and the controller's parts of them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "numeric/Kalvo.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SpinWait.h"

namespace kalvo {

// ---- Threads, locks, messages ----

namespace {
std::atomic<uint32_t> GNextThreadId{1};
// Constant-initialised, so reading it costs no initialisation check; 0 until first asked.
thread_local uint32_t TThreadId = 0;
}  // namespace

uint32_t KalvoThreadId() {
  if (TThreadId == 0) [[unlikely]]
    TThreadId = GNextThreadId.fetch_add(1, std::memory_order_relaxed);
  return TThreadId;
}

void TKalvoSpinLock::LockSlow() { SpinUntilLocked(*this); }

namespace {

std::mutex& MessageProcLock() {
  static std::mutex lock;
  return lock;
}
TKalvoMessageProc& MessageProc() {
  static TKalvoMessageProc proc;
  return proc;
}

const char* const kLeakCaption = "Kalvo memory controller";

[[noreturn]] void CrossThreadFree() {
  RaiseKalvoError("Kalvo.FreeIt: Attempt to free object from thread other than used to create it!");
}

/// FreeIt of an object that no pool holds: destroyed, unless an interface still references it.
template <class T> void DestroyPlain(T*& Obj) {
  if (Obj->RefCount() != 0) throw EInvalidPointer();
  delete Obj;
  Obj = nullptr;
}

}  // namespace

void SetKalvoMessageProc(TKalvoMessageProc Proc) {
  std::lock_guard<std::mutex> guard(MessageProcLock());
  MessageProc() = std::move(Proc);
}

void ShowKalvoMessage(const std::string& Caption, const std::string& Text) {
  TKalvoMessageProc proc;
  {
    std::lock_guard<std::mutex> guard(MessageProcLock());
    proc = MessageProc();
  }
  if (proc)
    proc(Caption, Text);
  else
    std::fprintf(stderr, "%s: %s\n", Caption.c_str(), Text.c_str());
}

// ---- One kind of cached object ----

template <class T> int32_t TKalvoCacheList<T>::FirstUsedSlot() const {
  for (size_t i = 0; i < FSlots.size(); ++i)
    if (FSlots[i].InUse) return static_cast<int32_t>(i);
  return -1;
}

template <class T> T* TKalvoCacheList<T>::Take() {
  auto takeSlot = [this](int32_t Slot) {
    TCacheItem<T>& item = FSlots[static_cast<size_t>(Slot)];
    item.InUse = true;
    if (Slot == FTop) ++FTop;
    ++FInUse;
    return item.Obj;
  };
  if (FTop < FCount) {
    // Slot Top is always free, so the scan ends at Top at the latest.
    for (int32_t i = FLowWater; i <= FTop; ++i) {
      FLowWater = i;
      if (!FSlots[static_cast<size_t>(i)].InUse) return takeSlot(i);
    }
  }
  if (FInUse < FCount) {
    // The free slots lie below Top: compaction moves them behind the taken ones.
    Compact();
    return takeSlot(FTop);
  }
  return new T;  // every slot taken: a plain object, destroyed by FreeIt
}

template <class T> void TKalvoCacheList<T>::Give(T* Obj) {
  const int32_t slot = Obj->FPoolSlot;
  FSlots[static_cast<size_t>(slot)].InUse = false;
  if (slot == FTop - 1) --FTop;  // one slot only, not past other free slots
  FLowWater = std::min(FLowWater, slot);
  --FInUse;
}

template <class T> void TKalvoCacheList<T>::Compact() {
  std::copy(FSlots.begin(), FSlots.end(), FScratch.begin());
  FTop = 0;
  FInUse = 0;
  int32_t freeCount = 0;
  for (const TCacheItem<T>& item : FScratch) {
    int32_t slot;
    if (item.InUse) {
      slot = FTop++;
      ++FInUse;
    } else {
      slot = FCount - ++freeCount;
    }
    FSlots[static_cast<size_t>(slot)] = item;
    item.Obj->FPoolSlot = slot;
  }
}

template <class T> void TKalvoCacheList<T>::FreeObjects() {
  for (TCacheItem<T>& item : FSlots) {
    if (!item.Obj) continue;
    item.Obj->FRefCount.fetch_sub(1, std::memory_order_acq_rel);
    delete item.Obj;
    item.Obj = nullptr;
  }
}

template <class T> void TKalvoCacheList<T>::AllocateBuffers() {
  FBuffers.assign(static_cast<size_t>(FCount), 0);
  if (FCount == 0 || FLength == 0) return;
  // Per buffer: its floats, the header in front and the worst gap to the next 64-byte boundary.
  const int64_t valueBytes = int64_t{FLength} * 4;
  const int64_t blockBytes = FCount * (valueBytes + KalvoBlockExtraBytes);
  FBlock = AllocBlock(blockBytes);
  if (!FBlock) throw EOutOfMemory("Kalvo: Out of memory!");
  uint8_t* const first = static_cast<uint8_t*>(FBlock);
  uint8_t* const end = first + blockBytes;
  uint8_t* previous = nullptr;
  uint8_t* free = first;
  for (int32_t i = 0; i < FCount; ++i) {
    uint8_t* buffer = AlignValueStart(free);
    const bool aligned = reinterpret_cast<uintptr_t>(buffer) % KalvoValueAlignment == 0;
    const bool apart = !previous || buffer - previous >= valueBytes + KalvoHeaderBytes;
    if (!aligned || !apart || buffer + valueBytes > end) {
      std::free(FBlock);
      FBlock = nullptr;
      FBuffers.assign(static_cast<size_t>(FCount), 0);
      RaiseKalvoError("Problem");
    }
    FBuffers[static_cast<size_t>(i)] = reinterpret_cast<intptr_t>(buffer);
    previous = buffer;
    free = buffer + valueBytes;
  }
}

template <class T>
void TKalvoCacheList<T>::SetSize(TKalvoPool& Pool, int32_t Count, int32_t Length, const char* Kind) {
  if (const int32_t used = FirstUsedSlot(); used >= 0)
    RaiseKalvoError(std::string(Kind) + "[" + IntToStr(used) + "] = Used");
  FreeObjects();
  std::free(FBlock);
  FBlock = nullptr;
  FSlots.clear();
  FScratch.clear();
  FTop = FInUse = FLowWater = 0;
  const int32_t count = std::max(Count, 0);
  FCount = count;
  FLength = std::max(Length, 0);
  try {
    AllocateBuffers();
  } catch (...) {
    FCount = 0;
    FBuffers.clear();
    throw;
  }
  FSlots.assign(static_cast<size_t>(count), TCacheItem<T>{});
  FScratch.assign(static_cast<size_t>(count), TCacheItem<T>{});
  try {
    for (int32_t i = 0; i < count; ++i) {
      T* obj = new T;
      obj->FPoolSlot = i;
      obj->FBufferIndex = i;
      obj->FRefCount.store(1, std::memory_order_relaxed);
      obj->FPoolIndex = Pool.Index();
      obj->FPool = &Pool;
      FSlots[static_cast<size_t>(i)] = {obj, false};
      obj->SetActualSize(FLength);  // onto buffer i
    }
  } catch (...) {
    Destroy();  // an empty cache rather than slots without objects
    throw;
  }
}

template <class T> void TKalvoCacheList<T>::Destroy() {
  bool keepBlock = false;
  for (TCacheItem<T>& item : FSlots) {
    if (!item.Obj) continue;
    item.Obj->FRefCount.fetch_sub(1, std::memory_order_acq_rel);
    if (item.InUse) {
      // Still held by its taker: it becomes a plain object with its own copy of its values (or,
      // when memory is short, stays on the buffer, which is then kept); FreeIt destroys it.
      if (!item.Obj->DetachFromPool()) keepBlock = true;
    } else {
      delete item.Obj;
    }
    item.Obj = nullptr;
  }
  if (!keepBlock) std::free(FBlock);
  FBlock = nullptr;
  FSlots.clear();
  FScratch.clear();
  FBuffers.clear();
  FCount = FTop = FInUse = FLowWater = 0;
}

template class TKalvoCacheList<TVec>;
template class TKalvoCacheList<TKal>;

// ---- Pool ----

TKalvoPool::TKalvoPool(int32_t Index) : FIndex(Index) {}

TKalvoPool::~TKalvoPool() {
  ReportLeaks();
  FKal.Destroy();
  FVec.Destroy();
}

void TKalvoPool::ReportLeaks() {
  auto report = [](int32_t Count, const char* Kind) {
    if (Count > 0)
      ShowKalvoMessage(kLeakCaption, "Kalvo memory controller has detected memory leaks. There are " +
                                         IntToStr(Count) + " calls to CreateIt(" + Kind +
                                         ") without a matching call to FreeIt.");
  };
  report(FVec.InUse(), "TVec");
  report(FKal.InUse(), "TKal");
}

void TKalvoPool::SetVecCacheSize(int32_t Count, int32_t Length) { FVec.SetSize(*this, Count, Length, "VecCache"); }
void TKalvoPool::SetKalCacheSize(int32_t Count, int32_t Length) { FKal.SetSize(*this, Count, Length, "KalCache"); }

void TKalvoPool::GetVec(TVec*& V) {
  if (FIndex != 0) return GetVecUnlocked(V);
  const std::lock_guard guard(FLock);
  GetVecUnlocked(V);
}
void TKalvoPool::GetKal(TKal*& M) {
  if (FIndex != 0) return GetKalUnlocked(M);
  const std::lock_guard guard(FLock);
  GetKalUnlocked(M);
}
void TKalvoPool::GetVecUnlocked(TVec*& V) { V = FVec.Take(); }
void TKalvoPool::GetKalUnlocked(TKal*& M) { M = FKal.Take(); }

void TKalvoPool::ReleaseVec(TVec*& V) {
  V->Reset();
  {
    const std::lock_guard guard(FLock);
    FVec.Give(V);
  }
  V = nullptr;
}
void TKalvoPool::ReleaseKal(TKal*& M) {
  M->Reset();
  {
    const std::lock_guard guard(FLock);
    FKal.Give(M);
  }
  M = nullptr;
}
void TKalvoPool::ReleaseVecUnlocked(TVec*& V) {
  V->Reset();
  FVec.Give(V);
  V = nullptr;
}
void TKalvoPool::ReleaseKalUnlocked(TKal*& M) {
  M->Reset();
  FKal.Give(M);
  M = nullptr;
}

// ---- Controller: the take and return path ----

int32_t TKalvoController::ThreadPoolIndex() const {
  const uint32_t me = KalvoThreadId();
  if (me == FMainThread) return 0;
  for (size_t i = 1; i < FPools.size(); ++i)
    if (FPools[i]->OwnerThread() == me) return static_cast<int32_t>(i);
  return 0;
}

template <class T>
void TKalvoController::FreeCached(T*& Obj, void (TKalvoPool::*Release)(T*&), void (TKalvoPool::*ReleaseUnlocked)(T*&)) {
  if (!Obj) return;
  if (Obj->FPoolSlot < 0 || !Obj->FPool) return DestroyPlain(Obj);
  TKalvoPool& pool = *Obj->FPool;
  if (!FPerThreadMode || pool.Index() < 1)
    (pool.*Release)(Obj);
  else if (pool.OwnerThread() == KalvoThreadId())
    (pool.*ReleaseUnlocked)(Obj);
  else
    CrossThreadFree();
}

void TKalvoController::FreeVec(TVec*& V) { FreeCached(V, &TKalvoPool::ReleaseVec, &TKalvoPool::ReleaseVecUnlocked); }
void TKalvoController::FreeKal(TKal*& M) { FreeCached(M, &TKalvoPool::ReleaseKal, &TKalvoPool::ReleaseKalUnlocked); }

namespace {
/// The shared-mode take: the first pool whose lock is free, else pool 0 once its lock is free.
template <class T, class Get>
void GetShared(const std::vector<TKalvoPool*>& Pools, T*& Obj, Get GetUnlocked) {
  TKalvoPool* taken = nullptr;
  for (TKalvoPool* pool : Pools)
    if (pool->LockIsFree() && pool->TryLock()) {
      taken = pool;
      break;
    }
  if (!taken) {
    taken = Pools[0];
    taken->Lock();
  }
  const TScopeExit unlock([taken]() noexcept { taken->Unlock(); });
  (taken->*GetUnlocked)(Obj);
}
}  // namespace

void TKalvoController::GetSharedVec(TVec*& V) { GetShared(FPools, V, &TKalvoPool::GetVecUnlocked); }
void TKalvoController::GetSharedKal(TKal*& M) { GetShared(FPools, M, &TKalvoPool::GetKalUnlocked); }

// ---- CreateIt and FreeIt ----

namespace {

template <class T, class PoolGet, class SharedGet>
void Take(T*& Obj, PoolGet FromPool, SharedGet FromShared) {
  TKalvoController* c = KalvoController;
  if (!c)
    Obj = new T;  // before start-up or after shut-down
  else if (c->PerThreadMode())
    (c->Pools(c->ThreadPoolIndex()).*FromPool)(Obj);
  else
    (c->*FromShared)(Obj);
}

void TakeOne(TVec*& V) { Take(V, &TKalvoPool::GetVec, &TKalvoController::GetSharedVec); }
void TakeOne(TKal*& M) { Take(M, &TKalvoPool::GetKal, &TKalvoController::GetSharedKal); }

void GiveOne(TVec*& V) {
  if (KalvoController)
    KalvoController->FreeVec(V);
  else if (V && V->PoolSlot() < 0)
    DestroyPlain(V);
  else
    V = nullptr;  // its pool went with the controller
}
void GiveOne(TKal*& M) {
  if (KalvoController)
    KalvoController->FreeKal(M);
  else if (M && M->PoolSlot() < 0)
    DestroyPlain(M);
  else
    M = nullptr;
}

/// Takes every argument in order; a failure gives back the ones already taken.
template <class T, class... R> void TakeAll(T*& First, R*&... Rest) {
  TakeOne(First);
  if constexpr (sizeof...(R) > 0) {
    try {
      TakeAll(Rest...);
    } catch (...) {
      GiveOne(First);
      throw;
    }
  }
}

/// Gives every argument back, the last first.
template <class T, class... R> void GiveAll(T*& First, R*&... Rest) {
  if constexpr (sizeof...(R) > 0) GiveAll(Rest...);
  GiveOne(First);
}

}  // namespace

void CreateIt(TVec*& A) { TakeAll(A); }
void CreateIt(TVec*& A, TVec*& B) { TakeAll(A, B); }
void CreateIt(TVec*& A, TVec*& B, TVec*& C) { TakeAll(A, B, C); }
void CreateIt(TVec*& A, TVec*& B, TVec*& C, TVec*& D) { TakeAll(A, B, C, D); }
void CreateIt(TKal*& A) { TakeAll(A); }
void CreateIt(TKal*& A, TKal*& B) { TakeAll(A, B); }
void CreateIt(TKal*& A, TKal*& B, TKal*& C) { TakeAll(A, B, C); }
void CreateIt(TKal*& A, TKal*& B, TKal*& C, TKal*& D) { TakeAll(A, B, C, D); }

void FreeIt(TVec*& A) { GiveAll(A); }
void FreeIt(TVec*& A, TVec*& B) { GiveAll(A, B); }
void FreeIt(TVec*& A, TVec*& B, TVec*& C) { GiveAll(A, B, C); }
void FreeIt(TVec*& A, TVec*& B, TVec*& C, TVec*& D) { GiveAll(A, B, C, D); }
void FreeIt(TKal*& A) { GiveAll(A); }
void FreeIt(TKal*& A, TKal*& B) { GiveAll(A, B); }
void FreeIt(TKal*& A, TKal*& B, TKal*& C) { GiveAll(A, B, C); }
void FreeIt(TKal*& A, TKal*& B, TKal*& C, TKal*& D) { GiveAll(A, B, C, D); }

}  // namespace kalvo
