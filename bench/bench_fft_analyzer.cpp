// The spectrum analyzer (set beside scipy.signal.welch of bench/peers/fft_analyzer.py by the
// runner): the linearly averaged Hann spectrum of 10 minutes of 48 kHz
// mono at 50 % overlap, in samples per second, for 1,024- and 65,536-point blocks; and the
// analyzer's cost per 256-point block beside the bare transform of the same length.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "RowCheck.h"
#include "signal/SignalAnalysis.h"

namespace {

using namespace kalvo;

constexpr double kFs = 48000;
constexpr int32_t kSamples = 10 * 60 * 48000;

// A tone and a slow sweep; the peer script makes the same signal.
void TestSignal(TVec& X, int32_t Count) {
  X.Size(Count);
  for (int32_t i = 0; i < Count; ++i)
    X.Values()[i] = static_cast<TSample>(std::sin(2 * std::numbers::pi * 1500 * i / kFs) + 0.1 * std::sin(0.37 * i));
}

const TVec& Recording() {
  static TVec x;
  if (x.Length() == 0) TestSignal(x, kSamples);
  return x;
}

/// An analyzer fed from a signal whose data is the current block.
struct TAnalyzerBench {
  explicit TAnalyzerBench(int Block) {
    In.SetSamplingFrequency(static_cast<TSample>(kFs));
    In.Data()->Size(Block, false);
    Analyzer.SetWindow(wtHanning);
    Analyzer.SetInput(&In);
  }
  ~TAnalyzerBench() { Analyzer.SetInput(nullptr); }
  TSignal In{nullptr};
  TSpectrumAnalyzer Analyzer{nullptr};
};

void BM_AveragedSpectrum(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const TVec& x = Recording();
  TAnalyzerBench b(n);
  b.Analyzer.Stats()->SetAveraging(avLinearInf);
  // An amplitude average, as the peer computes: no phase, no block kept for exact lookups.
  b.Analyzer.SetPhaseMode(pmIgnore);
  b.Analyzer.Peaks()->Interpolation()->SetMethod(imNone);
  auto average = [&] {
    b.Analyzer.ResetAveraging();
    for (int32_t start = 0; start + n <= kSamples; start += n / 2) {
      b.In.Data()->Copy(x, start, 0, n);
      b.Analyzer.Update();
    }
  };
  bench::FirstCall(state, average);
  bench::KeepResult(b.Analyzer.Amplt()->Values(), b.Analyzer.Amplt()->Length());
  for (auto _ : state) {
    average();
    benchmark::DoNotOptimize(b.Analyzer.Amplt()->Values());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kSamples});
}
BENCHMARK(BM_AveragedSpectrum)->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond);

// Per block at 256 points, where the analyzer's own steps weigh most.
void BM_AnalyzerBlock(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  TAnalyzerBench b(n);
  for (auto _ : state) {
    b.In.Data()->Copy(Recording(), 0, 0, n);
    b.Analyzer.Update();
    benchmark::DoNotOptimize(b.Analyzer.Amplt()->Values());
  }
}
BENCHMARK(BM_AnalyzerBlock)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_BareRealFFT(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  TVec x, X;
  x.Size(n, false);
  x.Copy(Recording(), 0, 0, n);
  for (auto _ : state) {
    X.FFT(x);
    benchmark::DoNotOptimize(X.Values());
  }
}
BENCHMARK(BM_BareRealFFT)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
