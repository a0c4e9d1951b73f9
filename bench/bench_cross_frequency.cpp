// The two-channel analyzer (set beside scipy.signal.coherence of bench/peers/cross_frequency.py by
// the runner): the coherence of two 10-minute channels of 48 kHz at
// 1,024 points and 50 % overlap, in samples per second, in block mode (sums, one result at the
// end) and recursively (a result after every block).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "RowCheck.h"
#include "signal/SignalAnalysis.h"

namespace {

using namespace kalvo;

constexpr double kFs = 48000;
constexpr int32_t kSamples = 10 * 60 * 48000;
constexpr int32_t kBlock = 1024;

struct TChannels {
  TVec X, Y;
};

// A tone with a slow sweep, and a scaled, delayed copy with a tone of its own; the peer script
// makes the same channels.
const TChannels& Recording() {
  static TChannels c;
  if (c.X.Length() > 0) return c;
  c.X.Size(kSamples);
  c.Y.Size(kSamples);
  auto x = [](int64_t i) {
    const double t = static_cast<double>((i + kSamples) % kSamples);
    return std::sin(2 * std::numbers::pi * 1500 * t / kFs) + 0.1 * std::sin(0.37 * t);
  };
  for (int32_t i = 0; i < kSamples; ++i) {
    c.X.Values()[i] = static_cast<TSample>(x(i));
    c.Y.Values()[i] = static_cast<TSample>(0.5 * x(i - 3) + 0.2 * std::sin(2 * std::numbers::pi * 5000 * i / kFs));
  }
  return c;
}

void BM_Coherence(benchmark::State& state) {
  const bool recursive = state.range(0) != 0;
  const TChannels& c = Recording();
  TSignal in(nullptr), out(nullptr);
  in.SetSamplingFrequency(static_cast<TSample>(kFs));
  out.SetSamplingFrequency(static_cast<TSample>(kFs));
  in.Data()->Size(kBlock, false);
  out.Data()->Size(kBlock, false);
  TCrossSpectrumAnalyzer a(nullptr);
  a.SetWindow(wtHanning);
  a.SetPhaseMode(pmIgnore);
  a.Peaks()->Interpolation()->SetMethod(imNone);
  a.CrossAnalyzer()->SetTransform(ctCoherence);
  a.CrossAnalyzer()->SetRecursive(recursive);
  a.SetInput(&in);
  a.SetOutput(&out);
  auto run = [&] {
    a.ResetAveraging();
    for (int32_t start = 0; start + kBlock <= kSamples; start += kBlock / 2) {
      in.Data()->Copy(c.X, start, 0, kBlock);
      out.Data()->Copy(c.Y, start, 0, kBlock);
      a.Update();
    }
    if (!recursive) a.UpdateSpectrum();
  };
  bench::FirstCall(state, run);
  bench::KeepResult(a.Amplt()->Values(), a.Amplt()->Length());
  for (auto _ : state) {
    run();
    benchmark::DoNotOptimize(a.Amplt()->Values());
  }
  a.SetInput(nullptr);
  a.SetOutput(nullptr);
  state.SetItemsProcessed(state.iterations() * int64_t{kSamples});
  state.SetLabel(recursive ? "recursive" : "block mode");
}
BENCHMARK(BM_Coherence)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
