// Signal routines beside their SciPy/NumPy peers (bench/peers/routines.py, run once; its times are
// the manual times of the Peer rows): the chirp-z zoom of 65,536 samples to 4,096 points, and
// Burg's AR estimate of order 32 on 65,536 samples in samples per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "PeerTimes.h"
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

void ReportPeer(benchmark::State& state, const char* Case) {
  static const std::map<std::string, double> times = bench::RunPeerScript("routines.py");
  bench::ReportPeerRow(state, times, std::string(Case) + "/" + std::to_string(state.range(0)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ChirpZTransform(benchmark::State& state) {
  TVec x, z;
  TestSignal(x, static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    ChirpZTransform(x, kPoints, z, 1, 1, kFs, kF1, kF0);
    benchmark::DoNotOptimize(z.Values());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChirpZTransform)->Arg(65536)->Unit(benchmark::kMicrosecond);

void BM_Peer_scipy_czt(benchmark::State& state) { ReportPeer(state, "czt"); }
BENCHMARK(BM_Peer_scipy_czt)->Arg(65536)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_BurgAR(benchmark::State& state) {
  TVec x, a, k;
  TSample variance;
  TestSignal(x, static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    BurgAR(x, kBurgOrder, a, variance, k);
    benchmark::DoNotOptimize(a.Values());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BurgAR)->Arg(65536)->Unit(benchmark::kMicrosecond);

void BM_Peer_numpy_burg(benchmark::State& state) { ReportPeer(state, "burg"); }
BENCHMARK(BM_Peer_numpy_burg)->Arg(65536)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
