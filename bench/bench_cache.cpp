// Taking and giving back a temporary vector through the object cache against creating and
// destroying a vector of 1,000 elements. Global operator new is counted, so that the allocations
// per iteration of each side show in the same run (the cache side must show 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "numeric/Kalvo.h"

namespace {
std::atomic<int64_t> GNewCalls{0};
}

// The replacement pair allocates with malloc and frees with free; GCC cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t Size) {
  GNewCalls.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(Size ? Size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, size_t) noexcept { std::free(P); }

namespace {

using kalvo::TVec;

constexpr int32_t kLength = 1000;

/// Runs Body in the timed loop and reports operator new calls per iteration.
template <class F> void Timed(benchmark::State& state, F&& Body) {
  const int64_t before = GNewCalls.load();
  for (auto _ : state) Body();
  state.counters["new_per_iter"] =
      static_cast<double>(GNewCalls.load() - before) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

/// Runs the benchmark on a worker thread that has bound a pool of its own (no lock).
template <class F> void OnMarkedThread(benchmark::State& state, F&& Body) {
  std::thread([&] {
    const bool marked = kalvo::KalvoController->MarkThread();
    Timed(state, Body);
    if (marked) kalvo::KalvoController->UnMarkThread();
    state.counters["own_pool"] = marked ? 1 : 0;
  }).join();
}

inline void TakeAndGiveBack() {
  TVec* v = nullptr;
  kalvo::CreateIt(v);
  benchmark::DoNotOptimize(v->Values());
  kalvo::FreeIt(v);
}

inline void TakeSizeAndGiveBack() {
  TVec* v = nullptr;
  kalvo::CreateIt(v);
  v->Size(kLength);
  benchmark::DoNotOptimize(v->Values());
  kalvo::FreeIt(v);
}

// The main thread: pool 0, under its spin lock.
void BM_CreateItFreeIt(benchmark::State& state) { Timed(state, [] { TakeAndGiveBack(); }); }
void BM_CreateItSizeFreeIt(benchmark::State& state) { Timed(state, [] { TakeSizeAndGiveBack(); }); }

// A worker thread with a pool of its own.
void BM_CreateItFreeIt_OwnPool(benchmark::State& state) { OnMarkedThread(state, [] { TakeAndGiveBack(); }); }
void BM_CreateItSizeFreeIt_OwnPool(benchmark::State& state) { OnMarkedThread(state, [] { TakeSizeAndGiveBack(); }); }

// The scope guard form on the main thread.
void BM_TKalvoTempSize(benchmark::State& state) {
  Timed(state, [] {
    kalvo::TKalvoTemp<TVec> v;
    v->Size(kLength);
    benchmark::DoNotOptimize(v->Values());
  });
}

// The peer: a new vector of 1,000 elements and its destruction.
void BM_NewSizeDelete(benchmark::State& state) {
  Timed(state, [] {
    TVec* v = new TVec;
    v->Size(kLength);
    benchmark::DoNotOptimize(v->Values());
    delete v;
  });
}

}  // namespace

BENCHMARK(BM_CreateItFreeIt);
BENCHMARK(BM_CreateItSizeFreeIt);
BENCHMARK(BM_CreateItFreeIt_OwnPool);
BENCHMARK(BM_CreateItSizeFreeIt_OwnPool);
BENCHMARK(BM_TKalvoTempSize);
BENCHMARK(BM_NewSizeDelete);
