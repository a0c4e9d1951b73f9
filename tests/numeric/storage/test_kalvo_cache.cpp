// The object cache: start-up state, slot order, compaction, exhaustion, thread binding,
// cross-thread errors, cache sizes, leak report, scope guards and concurrent use.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "numeric/Kalvo.h"
#include "numeric/storage/NativeControl.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/support/AllocationCounter.h"

namespace kalvo {
namespace {

using testing::Aligned64;
using testing::KalvoCacheTest;
using testing::MessageOf;

/// Runs F on a new thread and waits for it.
template <class F> void OnThread(F&& f) { std::thread(std::forward<F>(f)).join(); }

/// Count vectors taken one by one.
std::vector<TVec*> TakeVecs(int Count) {
  std::vector<TVec*> taken(static_cast<size_t>(Count), nullptr);
  for (TVec*& v : taken) CreateIt(v);
  return taken;
}
/// Gives them back, the last first.
void GiveBack(std::vector<TVec*>& Taken) {
  for (auto it = Taken.rbegin(); it != Taken.rend(); ++it) FreeIt(*it);
}

using KalvoCache = KalvoCacheTest;

TEST(KalvoStartUp, ControllerPoolsAndNativeSettings) {
  ASSERT_NE(KalvoController, nullptr);
  TKalvoController& c = *KalvoController;
  EXPECT_EQ(c.PoolCount(), c.GetThreadCount() + 2);
  EXPECT_GE(c.GetThreadCount(), 1);
  EXPECT_TRUE(c.PerThreadMode());
  EXPECT_EQ(c.MainThread(), KalvoThreadId());
  EXPECT_EQ(c.Pools(0).OwnerThread(), KalvoThreadId());
  for (int32_t i = 1; i < c.PoolCount(); ++i) EXPECT_EQ(c.Pools(i).OwnerThread(), 0u);
  EXPECT_EQ(c.VecCacheCount(), 60);
  EXPECT_EQ(c.VecCacheLength(), 4196);
  EXPECT_EQ(c.KalCacheCount(), 60);
  EXPECT_EQ(c.KalCacheLength(), 4196);
  EXPECT_EQ(c.BlockTime(), 0);
  ASSERT_NE(std::getenv("KMP_AFFINITY"), nullptr);
  EXPECT_STREQ(std::getenv("KMP_AFFINITY"), "compact");
  EXPECT_GE(c.GetCpuCores(), 1);
  EXPECT_GE(c.GetCpuCacheSize(), 0);
}

TEST(KalvoStartUp, BlockTimeIsClampedAndHandedToTheKernels) {
  TKalvoController& c = *KalvoController;
  c.SetBlockTime(5);
  EXPECT_EQ(c.BlockTime(), 5);
  EXPECT_STREQ(std::getenv("KMP_BLOCKTIME"), "5ms");
  c.SetBlockTime(5000);
  EXPECT_EQ(c.BlockTime(), 1000);
  c.SetBlockTime(-3);
  EXPECT_EQ(c.BlockTime(), 0);
  EXPECT_STREQ(std::getenv("KMP_BLOCKTIME"), "0ms");
}

TEST(KalvoStartUp, ThreadCountGoesToEveryNativeLibrary) {
  TKalvoController& c = *KalvoController;
  const int32_t old = c.GetThreadCount();
  c.SetThreadCount(3);
  EXPECT_EQ(c.GetThreadCount(), 3);
  EXPECT_EQ(NativeThreadCount(), 3);
  EXPECT_EQ(FftDefaultThreadCount(), 3);
  c.SetThreadCount(old);
  c.SetThreadCount(1);
  EXPECT_EQ(FftDefaultThreadCount(), 1);
  c.SetThreadCount(old);
}

// Every buffer of every pool: 64-byte aligned, apart by its floats and the header, and the cache
// object of each slot sits on its own buffer.
TEST_F(KalvoCache, BuffersAreAlignedAndApart) {
  for (int32_t p = 0; p < KalvoController->PoolCount(); ++p) {
    const TKalvoPool& pool = KalvoController->Pools(p);
    const auto& vecs = pool.VecCache();
    const auto& kals = pool.KalCache();
    ASSERT_EQ(vecs.Count(), 60);
    for (int32_t i = 0; i < vecs.Count(); ++i) {
      EXPECT_TRUE(Aligned64(vecs.Buffer(i)));
      if (i > 0) {
        EXPECT_GE(static_cast<char*>(vecs.Buffer(i)) - static_cast<char*>(vecs.Buffer(i - 1)), 4196 * 4 + 8);
      }
      const TVec* v = vecs.Slot(i).Obj;
      EXPECT_EQ(v->PoolSlot(), i);
      EXPECT_EQ(v->BufferIndex(), i);
      EXPECT_EQ(v->PoolIndex(), p);
      EXPECT_EQ(v->RefCount(), 1);
      EXPECT_EQ(v->Values(), vecs.Buffer(i));
      EXPECT_EQ(kals.Slot(i).Obj->Values(), kals.Buffer(i));
    }
  }
}

TEST_F(KalvoCache, FourVectorsComeInSlotOrderAndGoBackLastFirst) {
  TVec *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
  CreateIt(a, b, c, d);
  TVec* taken[] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(taken[i], Vecs0().Slot(i).Obj);
    EXPECT_EQ(taken[i]->PoolSlot(), i);
  }
  EXPECT_EQ(Vecs0().Top(), 4);
  EXPECT_EQ(Vecs0().InUse(), 4);
  std::vector<TObject*> order;
  for (TVec* v : taken) v->SetOnSetSize([&](TObject* Sender) { order.push_back(Sender); });
  FreeIt(a, b, c, d);
  EXPECT_EQ(order, (std::vector<TObject*>{taken[3], taken[2], taken[1], taken[0]}));
  EXPECT_TRUE(!a && !b && !c && !d);
  EXPECT_EQ(Vecs0().Top(), 0);
  EXPECT_EQ(Vecs0().InUse(), 0);
  for (TVec* v : taken) v->SetOnSetSize(nullptr);

  TKal *m1 = nullptr, *m2 = nullptr, *m3 = nullptr;
  CreateIt(m1, m2, m3);
  EXPECT_EQ(m3, Pool0().KalCache().Slot(2).Obj);
  FreeIt(m1, m2, m3);
  EXPECT_EQ(Pool0().KalCache().Top(), 0);
}

TEST_F(KalvoCache, ExhaustedPoolGivesPlainObjectsThatFreeItDestroys) {
  std::vector<TVec*> taken = TakeVecs(61);
  EXPECT_EQ(taken[60]->PoolSlot(), -1);
  EXPECT_EQ(taken[60]->RefCount(), 0);
  EXPECT_EQ(Vecs0().InUse(), 60);
  taken[60]->Size(10);
  FreeIt(taken[60]);  // destroyed (ASan reports a leak otherwise)
  EXPECT_EQ(taken[60], nullptr);
  GiveBack(taken);
  EXPECT_EQ(Vecs0().InUse(), 0);
  EXPECT_EQ(Vecs0().Top(), 0);

  TVec* none = nullptr;
  FreeIt(none);  // nothing
  TVec* plain = new TVec;
  FreeIt(plain);
  EXPECT_EQ(plain, nullptr);
}

// Freeing a slot below Top leaves Top; the next take with Top at the end compacts: the taken
// objects move to the front in their order, the free one to the back, and it is handed out.
TEST_F(KalvoCache, FreeingBelowTopCompactsOnTheNextTake) {
  std::vector<TVec*> taken = TakeVecs(60);
  TVec* freed = taken[10];
  FreeIt(taken[10]);
  EXPECT_EQ(Vecs0().Top(), 60);
  EXPECT_EQ(Vecs0().LowWater(), 10);
  TVec* again = nullptr;
  CreateIt(again);
  EXPECT_EQ(again, freed);
  EXPECT_EQ(again->PoolSlot(), 59);
  int32_t slot = 0;
  for (int i = 0; i < 60; ++i) {
    if (i == 10) continue;
    EXPECT_EQ(taken[i]->PoolSlot(), slot);
    EXPECT_EQ(Vecs0().Slot(slot).Obj, taken[i]);
    EXPECT_EQ(taken[i]->BufferIndex(), i);  // objects keep their buffers
    ++slot;
  }
  EXPECT_EQ(Vecs0().Top(), 60);
  taken[10] = again;
  GiveBack(taken);
}

TEST_F(KalvoCache, FreeingTheTopSlotLowersTop) {
  std::vector<TVec*> taken = TakeVecs(60);
  TVec* last = taken[59];
  FreeIt(taken[59]);
  EXPECT_EQ(Vecs0().Top(), 59);
  CreateIt(taken[59]);
  EXPECT_EQ(taken[59], last);
  EXPECT_EQ(taken[30]->PoolSlot(), 30);  // no compaction
  GiveBack(taken);
}

TEST_F(KalvoCache, LowWaterPointsTheNextTakeAtTheFreedSlot) {
  std::vector<TVec*> taken = TakeVecs(10);
  TVec* third = taken[3];
  FreeIt(taken[3]);
  EXPECT_EQ(Vecs0().LowWater(), 3);
  EXPECT_EQ(Vecs0().Top(), 10);
  CreateIt(taken[3]);
  EXPECT_EQ(taken[3], third);
  EXPECT_EQ(taken[3]->PoolSlot(), 3);
  EXPECT_EQ(Vecs0().Top(), 10);
  // Returned out of order, Top comes down only one slot at a time.
  FreeIt(taken[8]);
  EXPECT_EQ(Vecs0().Top(), 10);
  FreeIt(taken[9]);
  EXPECT_EQ(Vecs0().Top(), 9);
  for (int i = 7; i >= 0; --i) FreeIt(taken[i]);
  EXPECT_EQ(Vecs0().InUse(), 0);
}

TEST_F(KalvoCache, CacheSizesChangeOnlyWhileNothingIsTaken) {
  TVec *a = nullptr, *b = nullptr;
  TKal* m = nullptr;
  CreateIt(a, b);
  EXPECT_EQ(MessageOf([] { KalvoController->SetVecCacheSize(10, 100); }), "VecCache[0] = Used");
  EXPECT_EQ(MessageOf([] { KalvoController->SetPoolCount(3); }), "VecCache[0] = Used");
  FreeIt(a);  // slot 0 free, slot 1 taken
  EXPECT_EQ(MessageOf([] { Pool0().SetVecCacheSize(10, 100); }), "VecCache[1] = Used");
  FreeIt(b);
  CreateIt(m);
  EXPECT_EQ(MessageOf([] { KalvoController->SetKalCacheSize(10, 100); }), "KalCache[0] = Used");
  EXPECT_EQ(KalvoController->KalCacheCount(), 60);
  EXPECT_EQ(Pool0().KalCache().Count(), 60);
  FreeIt(m);

  KalvoController->SetVecCacheSize(3, 101);  // odd lengths work too
  EXPECT_EQ(Vecs0().Count(), 3);
  EXPECT_EQ(Vecs0().Slot(2).Obj->Capacity(), 101);
  EXPECT_TRUE(Aligned64(Vecs0().Buffer(2)));
  KalvoController->SetVecCacheSize(2, 0);  // no buffers: objects get own blocks
  CreateIt(a);
  a->Size(5);
  EXPECT_EQ(a->PoolSlot(), 0);
  EXPECT_TRUE(Aligned64(a->Values()));
  FreeIt(a);
}

TEST_F(KalvoCache, PoolCountIsRebuiltWithTheCacheSizes) {
  const int32_t old = KalvoController->PoolCount();
  KalvoController->SetPoolCount(0);
  EXPECT_EQ(KalvoController->PoolCount(), 1);
  KalvoController->SetPoolCount(3);
  EXPECT_EQ(KalvoController->PoolCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(KalvoController->Pools(i).Index(), i);
    EXPECT_EQ(KalvoController->Pools(i).VecCache().Count(), 60);
    EXPECT_EQ(KalvoController->Pools(i).KalCache().Length(), 4196);
  }
  KalvoController->SetPoolCount(old);
}

// ---- Threads ----

TEST_F(KalvoCache, MarkedThreadUsesItsOwnPool) {
  OnThread([] {
    EXPECT_EQ(KalvoController->ThreadPoolIndex(), 0);
    ASSERT_TRUE(KalvoController->MarkThread());
    EXPECT_TRUE(KalvoController->MarkThread());  // already bound
    const int32_t index = KalvoController->ThreadPoolIndex();
    EXPECT_GE(index, 1);
    EXPECT_EQ(KalvoController->Pools(index).OwnerThread(), KalvoThreadId());
    {
      auto [v, m] = CreateTemps<TVec, TKal>();
      EXPECT_EQ(v->PoolIndex(), index);
      EXPECT_EQ(m->PoolIndex(), index);
      EXPECT_EQ(KalvoController->Pools(index).VecCache().InUse(), 1);
    }
    EXPECT_EQ(KalvoController->Pools(index).VecCache().InUse(), 0);
    KalvoController->UnMarkThread();
    EXPECT_EQ(KalvoController->Pools(index).OwnerThread(), 0u);
    EXPECT_EQ(KalvoController->ThreadPoolIndex(), 0);
  });
}

TEST_F(KalvoCache, FreeItFromAnotherThreadIsRefused) {
  TVec* v = nullptr;
  std::atomic<int> step{0};
  std::thread worker([&] {
    ASSERT_TRUE(KalvoController->MarkThread());
    CreateIt(v);
    step = 1;
    while (step != 2) std::this_thread::yield();
    FreeIt(v);  // its creator may
    KalvoController->UnMarkThread();
  });
  while (step != 1) std::this_thread::yield();
  EXPECT_EQ(MessageOf([&] { FreeIt(v); }),
            "Kalvo.FreeIt: Attempt to free object from thread other than used to create it!");
  EXPECT_THROW(FreeIt(v), EKalvoException);
  EXPECT_NE(v, nullptr);
  step = 2;
  worker.join();
  EXPECT_EQ(v, nullptr);

  // Objects of pool 0 may go back from any thread.
  TVec* shared = nullptr;
  CreateIt(shared);
  OnThread([&] { FreeIt(shared); });
  EXPECT_EQ(shared, nullptr);
  EXPECT_EQ(Vecs0().InUse(), 0);
}

TEST_F(KalvoCache, UnMarkWithTakenObjectsRaisesAndFreesThePool) {
  TVec* kept = nullptr;
  int32_t index = 0;
  OnThread([&] {
    ASSERT_TRUE(KalvoController->MarkThread());
    index = KalvoController->ThreadPoolIndex();
    CreateIt(kept);
    EXPECT_EQ(MessageOf([] { KalvoController->UnMarkThread(); }),
              "TKalvoController.UnMarkThread: Attempt to release super conductive thread without releasing object "
              "cache items allocated by that thread!");
    EXPECT_EQ(KalvoController->Pools(index).OwnerThread(), 0u);
  });
  OnThread([&] {
    // The next thread gets the same pool, and may then give the object back.
    ASSERT_TRUE(KalvoController->MarkThread());
    EXPECT_EQ(KalvoController->ThreadPoolIndex(), index);
    FreeIt(kept);
    KalvoController->UnMarkThread();
  });
  EXPECT_EQ(kept, nullptr);
  OnThread([] { KalvoController->UnMarkThread(); });  // a thread without pool: nothing
}

TEST_F(KalvoCache, ThreadWithoutFreePoolWorksThroughPoolZero) {
  const int32_t old = KalvoController->PoolCount();
  KalvoController->SetPoolCount(1);
  OnThread([] {
    EXPECT_FALSE(KalvoController->MarkThread());
    TKalvoTemp<TVec> v;
    EXPECT_EQ(v->PoolIndex(), 0);
    EXPECT_GE(v->PoolSlot(), 0);
    KalvoController->UnMarkThread();
  });
  KalvoController->SetPoolCount(old);
}

TEST_F(KalvoCache, SharedModeTakesFromAnyFreePool) {
  KalvoController->SetPerThreadMode(false);
  OnThread([] { EXPECT_FALSE(KalvoController->MarkThread()); });
  TVec* v = nullptr;
  CreateIt(v);
  EXPECT_EQ(v->PoolIndex(), 0);  // pool 0's lock was free
  Pool0().Lock();
  TVec* w = nullptr;
  CreateIt(w);  // pool 0 busy: the next pool
  Pool0().Unlock();
  EXPECT_EQ(w->PoolIndex(), 1);
  OnThread([&] { FreeIt(v, w); });  // any thread returns them
  KalvoController->SetPerThreadMode(true);
  EXPECT_EQ(KalvoController->Pools(1).OwnerThread(), 0u);
}

// ---- Scope guards ----

TEST_F(KalvoCache, ScopeGuardsGiveBackOnEveryExit) {
  {
    TKalvoTemp<TVec> t;
    EXPECT_EQ(t.Get(), Vecs0().Slot(0).Obj);
    t->Size(12);
    EXPECT_EQ((*t).Length(), 12);
  }
  EXPECT_EQ(Vecs0().InUse(), 0);
  EXPECT_EQ(Vecs0().Slot(0).Obj->Length(), 0);
  try {
    auto [a, b, m] = CreateTemps<TVec, TVec, TKal>();
    EXPECT_EQ(a->PoolSlot(), 0);
    EXPECT_EQ(b->PoolSlot(), 1);
    EXPECT_EQ(m->PoolSlot(), 0);
    EXPECT_EQ(Vecs0().InUse(), 2);
    b->Size(3);
    b->SetSubRange(5, 1);  // throws
  } catch (const EKalvoRangeError&) {
  }
  EXPECT_EQ(Vecs0().InUse(), 0);
  EXPECT_EQ(Vecs0().Top(), 0);  // last first: no gaps left behind
  EXPECT_EQ(Pool0().KalCache().InUse(), 0);
}

// Taking and giving back a temporary sized within its buffer allocates nothing.
#if defined(KALVO_COUNTS_ALLOCATIONS)
TEST_F(KalvoCache, TakingATemporaryAllocatesNothing) {
  ASSERT_TRUE(testing::InstallAllocationHooks());
  testing::StartCountingAllocations();
  for (int i = 0; i < 1000; ++i) {
    TVec* v = nullptr;
    CreateIt(v);
    v->Size(1000);
    v->Values()[999] = 1;
    FreeIt(v);
    TKalvoTemp<TKal> m;
    m->Size(30, 30, true);
  }
  EXPECT_EQ(testing::StopCountingAllocations(), 0);
  // The counter works: a plain vector allocates.
  testing::StartCountingAllocations();
  { TVec plain; plain.Size(10); }
  EXPECT_GT(testing::StopCountingAllocations(), 0);
}
#endif

// ---- Leak report and pools that go away ----

TEST(KalvoPool, DestroyedPoolReportsTakenObjectsAndHandsThemOver) {
  std::vector<std::string> messages;
  SetKalvoMessageProc([&](const std::string& Caption, const std::string& Text) {
    EXPECT_EQ(Caption, "Kalvo memory controller");
    messages.push_back(Text);
  });
  auto* pool = new TKalvoPool(7);
  pool->SetVecCacheSize(2, 16);
  pool->SetKalCacheSize(2, 16);
  TVec *v = nullptr, *w = nullptr;
  TKal* m = nullptr;
  pool->GetVec(v);
  pool->GetVec(w);
  pool->GetKal(m);
  v->Size(4);
  v->Values()[3] = 42;
  w->Size(8);
  w->Values()[5] = 7;
  w->SetSubRange(4, 2);  // a view of its own buffer moves with it
  delete pool;
  SetKalvoMessageProc(nullptr);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0],
            "Kalvo memory controller has detected memory leaks. There are 2 calls to CreateIt(TVec) without a matching "
            "call to FreeIt.");
  EXPECT_EQ(messages[1],
            "Kalvo memory controller has detected memory leaks. There are 1 calls to CreateIt(TKal) without a matching "
            "call to FreeIt.");
  // The held objects live on as plain objects with their values.
  EXPECT_EQ(v->PoolSlot(), -1);
  EXPECT_EQ(v->Values()[3], 42);
  EXPECT_TRUE(Aligned64(v->Values()));
  EXPECT_EQ(w->Values()[1], 7);
  w->SetFullRange();
  EXPECT_EQ(w->Length(), 8);
  EXPECT_EQ(w->Values()[5], 7);
  FreeIt(v, w);
  FreeIt(m);
}

// ---- Concurrent use ----

// More workers than pools. Every worker asks for a pool before any gives one back, so exactly
// PoolCount() - 1 of them get one, each its own, and the others share pool 0 with the main
// thread. All take and give back temporaries concurrently and check that their temporaries come
// from their pool and that nobody else wrote into their values. Then the workers bind and free
// pools over and over, each holder entered in a table while it holds its pool: a pool found
// entered for another thread was held by two threads at once.
TEST_F(KalvoCache, ConcurrentTemporariesStayApart) {
  const int32_t pools = KalvoController->PoolCount();
  const int workers = pools + 2;
  std::vector<std::atomic<uint32_t>> holder(static_cast<size_t>(pools));
  std::vector<int32_t> firstPool(static_cast<size_t>(workers), -1);
  std::atomic<int> asked{0}, failures{0};
  std::atomic<bool> go{false};

  // Binds a pool to the calling thread and enters the thread as its holder; 0 when none was free.
  auto bind = [&]() -> int32_t {
    const bool marked = KalvoController->MarkThread();
    const int32_t pool = KalvoController->ThreadPoolIndex();
    if (!marked) {
      if (pool != 0) ++failures;
      return 0;
    }
    uint32_t none = 0;
    if (pool < 1 || !holder[static_cast<size_t>(pool)].compare_exchange_strong(none, KalvoThreadId())) ++failures;
    return pool;
  };
  auto unbind = [&](int32_t Pool) {
    if (Pool == 0) return;
    uint32_t me = KalvoThreadId();
    if (!holder[static_cast<size_t>(Pool)].compare_exchange_strong(me, 0)) ++failures;
    KalvoController->UnMarkThread();
  };
  auto use = [&](int Seed, int32_t Pool, int Rounds) {
    for (int i = 0; i < Rounds; ++i) {
      auto [a, b, c, m] = CreateTemps<TVec, TVec, TVec, TKal>();
      const int32_t len = 1 + (Seed * 131 + i * 17) % 5000;  // some beyond the buffer
      TVec* vecs[] = {a, b, c};
      for (int k = 0; k < 3; ++k) {
        vecs[k]->Size(len, k == 1);
        for (int32_t j = 0; j < len; ++j) vecs[k]->Values()[j] = static_cast<float>(Seed * 1000 + k);
      }
      m->Size(8, 8);
      m->Values()[63] = static_cast<float>(Seed);
      if (a->PoolSlot() >= 0 && a->PoolIndex() != Pool) ++failures;
      if (Pool > 0 && KalvoController->Pools(Pool).OwnerThread() != KalvoThreadId()) ++failures;
      std::this_thread::yield();
      for (int k = 0; k < 3; ++k)
        for (int32_t j = 0; j < len; j += 97)
          if (vecs[k]->Values()[j] != static_cast<float>(Seed * 1000 + k)) ++failures;
      if (m->Values()[63] != static_cast<float>(Seed)) ++failures;
    }
  };
  auto work = [&](int Worker) {
    int32_t pool = bind();
    firstPool[static_cast<size_t>(Worker)] = pool;
    ++asked;
    while (!go) std::this_thread::yield();
    use(Worker + 1, pool, 100);
    unbind(pool);
    for (int round = 0; round < 40; ++round) {
      pool = bind();
      use(Worker + 1, pool, 2);
      unbind(pool);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < workers; ++t) threads.emplace_back(work, t);
  while (asked < workers) std::this_thread::yield();
  std::vector<int32_t> bound;
  for (int32_t p : firstPool)
    if (p != 0) bound.push_back(p);
  std::sort(bound.begin(), bound.end());
  std::vector<int32_t> everyPool(static_cast<size_t>(pools - 1));
  std::iota(everyPool.begin(), everyPool.end(), 1);
  EXPECT_EQ(bound, everyPool);  // each pool but 0 to one worker
  go = true;
  use(0, 0, 100);  // the main thread, on pool 0
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  for (int32_t i = 1; i < pools; ++i) EXPECT_EQ(KalvoController->Pools(i).OwnerThread(), 0u);
}

}  // namespace
}  // namespace kalvo
