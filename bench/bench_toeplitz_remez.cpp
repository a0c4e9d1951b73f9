#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "PeerTimes.h"
#include "kernels/Toeplitz.h"
#include "tests/kernels/RemezDesign.h"

// The exchange of equiripple lowpass designs and a Toeplitz solve of order 1000, each beside the
// same work done by SciPy (bench/peers/toeplitz_remez.py, run once; its times are reported as
// manual times of the Peer rows).

namespace {

using namespace kalvo::remeztest;

constexpr double kPassEdge = 0.2;

// Transition width per design length; the peer script uses the same table.
double TransitionWidth(int taps) {
  switch (taps) {
    case 31: return 0.1;
    case 127: return 0.02;
    default: return 0.005;
  }
}

TDesign Lowpass(int taps) {
  return {taps, {0.0, kPassEdge, kPassEdge + TransitionWidth(taps), 0.5}, {1.0, 0.0}, {1.0, 1.0},
          rsMultiband, 16};
}

// The peer's time for the case at the row's size ("<case>/<size>"); the script runs once.
void ReportPeer(benchmark::State& state, const char* Case) {
  static const std::map<std::string, double> times = kalvo::bench::RunPeerScript("toeplitz_remez.py");
  kalvo::bench::ReportPeerRow(state, times, std::string(Case) + "/" + std::to_string(state.range(0)));
}

// The whole design, as the peer times it: grid and weights, the exchange, the impulse response.
void BM_REMEZ_Lowpass(benchmark::State& state) {
  const int taps = static_cast<int>(state.range(0));
  int32_t iterations = 0;
  for (auto _ : state) {
    TExchange e = Prepare(Lowpass(taps));
    RunExchange(e);
    const std::vector<double> h = ImpulseResponse(e);
    benchmark::DoNotOptimize(h.data());
    iterations = e.Niter;
  }
  state.counters["iterations"] = iterations;
}
BENCHMARK(BM_REMEZ_Lowpass)->Arg(31)->Arg(127)->Arg(511)->Unit(benchmark::kMicrosecond);

void BM_Peer_scipy_remez(benchmark::State& state) { ReportPeer(state, "remez"); }
BENCHMARK(BM_Peer_scipy_remez)->Arg(31)->Arg(127)->Arg(511)->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

// A diagonally dominant non-symmetric Toeplitz system: off-diagonals decaying as 1/(1+k)^2.
void BM_TSLS1(benchmark::State& state) {
  const int32_t m = static_cast<int32_t>(state.range(0));
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> a1(m), a2(m), b(m), x(m), c1(m), c2(m);
  auto decay = [](int32_t k) { return 1.0f / ((1.0f + k) * (1.0f + k)); };
  for (int32_t k = 0; k < m; ++k) {
    a1[k] = u(rng) * decay(k);
    a2[k] = u(rng) * decay(k + 1);  // T[k + 1][0]
    b[k] = u(rng);
  }
  a1[0] = 4.0f;
  for (auto _ : state) {
    TSLS1(a1.data(), a2.data(), b.data(), x.data(), c1.data(), c2.data(), &m);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_TSLS1)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Peer_scipy_solve_toeplitz(benchmark::State& state) { ReportPeer(state, "toeplitz"); }
BENCHMARK(BM_Peer_scipy_solve_toeplitz)->Arg(1000)->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
