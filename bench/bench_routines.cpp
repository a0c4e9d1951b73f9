// Signal routines, set beside their SciPy/NumPy peers (bench/peers/routines.py) by the runner: the
// chirp-z zoom of 65,536 samples to 4,096 points, and
// Burg's AR estimate of order 32 on 65,536 samples in samples per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "RowCheck.h"
#include "signal/SignalUtils.h"

namespace {

using namespace kalvo;

constexpr double kFs = 8000, kF0 = 900, kF1 = 1100;
constexpr int32_t kPoints = 4096, kBurgOrder = 32;

// Two tones and a slow sweep; the peer script makes the same signal.
void TestSignal(TVec& X, int32_t Count) {
  X.Size(Count);
  for (int32_t i = 0; i < Count; ++i)
    X.Values()[i] = static_cast<TSample>(std::sin(2 * std::numbers::pi * 1000.3 * i / kFs) + 0.5 * std::cos(0.37 * i) +
                                         0.1 * std::sin(0.001 * double(i) * i / Count));
}

void BM_ChirpZTransform(benchmark::State& state) {
  TVec x, z;
  TestSignal(x, static_cast<int32_t>(state.range(0)));
  bench::FirstCall(state, [&] { ChirpZTransform(x, kPoints, z, 1, 1, kFs, kF1, kF0); });
  bench::KeepResult(z.Values(), z.Length() * (z.Complex() ? 2 : 1));
  for (auto _ : state) {
    ChirpZTransform(x, kPoints, z, 1, 1, kFs, kF1, kF0);
    benchmark::DoNotOptimize(z.Values());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChirpZTransform)->Arg(65536)->Unit(benchmark::kMicrosecond);


void BM_BurgAR(benchmark::State& state) {
  TVec x, a, k;
  TSample variance;
  TestSignal(x, static_cast<int32_t>(state.range(0)));
  bench::FirstCall(state, [&] { BurgAR(x, kBurgOrder, a, variance, k); });
  bench::KeepResult(a.Values(), a.Length());
  for (auto _ : state) {
    BurgAR(x, kBurgOrder, a, variance, k);
    benchmark::DoNotOptimize(a.Values());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BurgAR)->Arg(65536)->Unit(benchmark::kMicrosecond);


}  // namespace

