// Taking and giving back a temporary vector through the object cache against creating and
// destroying a vector of 1,000 elements. Every malloc of the process is counted (operator new and
// the vector's value block both end there), so that the allocations per iteration of each side
// show in the same run (the cache side must show 0). Built without the sanitizers, which bring a
// malloc of their own.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "numeric/Kalvo.h"

namespace {
std::atomic<int64_t> GMallocCalls{0};
}

extern "C" void* __libc_malloc(size_t Size);
extern "C" void* malloc(size_t Size) {
  GMallocCalls.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(Size);
}

namespace {

using kalvo::TVec;

constexpr int32_t kLength = 1000;

/// Runs Body in the timed loop and reports malloc calls per iteration.
template <class F> void Timed(benchmark::State& state, F&& Body) {
  const int64_t before = GMallocCalls.load();
  for (auto _ : state) Body();
  state.counters["mallocs_per_iter"] =
      static_cast<double>(GMallocCalls.load() - before) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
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
