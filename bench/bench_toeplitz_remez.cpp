#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "RowCheck.h"
#include "kernels/Toeplitz.h"
#include "tests/kernels/RemezDesign.h"

// The exchange of equiripple lowpass designs and a single-precision Toeplitz solve of order 1000;
// the runner sets them beside the same work in SciPy (bench/peers/toeplitz_remez.py), whose
// Toeplitz solve runs in double whatever it is given: both its float32 and float64 inputs are
// timed.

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

// The whole design, as the peer times it: grid and weights, the exchange, the impulse response.
void BM_REMEZ_Lowpass(benchmark::State& state) {
  const int taps = static_cast<int>(state.range(0));
  int32_t iterations = 0;
  kalvo::bench::FirstCall(state, [&] {
    TExchange e = Prepare(Lowpass(taps));
    RunExchange(e);
    const std::vector<double> h = ImpulseResponse(e);
    kalvo::bench::KeepResult(h.data(), static_cast<int64_t>(h.size()));
  });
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

// A diagonally dominant non-symmetric Toeplitz system: off-diagonals decaying as 1/(1+k)^2,
// values -1 + 2 frac(k Step) as the peer makes them.
void BM_TSLS1(benchmark::State& state) {
  const int32_t m = static_cast<int32_t>(state.range(0));
  std::vector<float> a1(m), a2(m), b(m), x(m), c1(m), c2(m);
  auto u = [](int32_t k, double Step) { return -1 + 2 * std::fmod(k * Step, 1.0); };
  auto decay = [](int32_t k) { return 1.0 / ((1.0 + k) * (1.0 + k)); };
  for (int32_t k = 0; k < m; ++k) {
    a1[k] = static_cast<float>(u(k, 0.6180339887498949) * decay(k));         // T[0][k]
    a2[k] = static_cast<float>(u(k + 1, 0.7548776662466927) * decay(k + 1));  // T[k + 1][0]
    b[k] = static_cast<float>(u(k, 0.5698402909980532));
  }
  a1[0] = 4.0f;
  kalvo::bench::FirstCall(state, [&] { TSLS1(a1.data(), a2.data(), b.data(), x.data(), c1.data(), c2.data(), &m); });
  kalvo::bench::KeepResult(x.data(), m);
  for (auto _ : state) {
    TSLS1(a1.data(), a2.data(), b.data(), x.data(), c1.data(), c2.data(), &m);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_TSLS1)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
