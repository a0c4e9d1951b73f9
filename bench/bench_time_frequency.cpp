// The spectrogram (set beside scipy.signal.spectrogram of bench/peers/time_frequency.py by the
// runner): 10 minutes of 48 kHz mono in 1024-point Hann spectra at hop 512 as one bins × spectra
// matrix that each call makes, on all the processors (argument 0) and on one (argument 1); SciPy
// runs on one. BM_SpectrogramMatrix makes the matrix straight from the frames, as the peer does;
// BM_Spectrogram keeps every spectrum in a spectrogram and copies them into the matrix. The
// counters give the resident memory held per stored spectrum and the resident growth of the
// first call (the runner's memory row).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

#include "RowCheck.h"
#include "signal/SignalAnalysis.h"

namespace {

using namespace kalvo;

constexpr double kFs = 48000;
constexpr int32_t kSamples = 10 * 60 * 48000;
constexpr int32_t kBlock = 1024, kHop = 512;
constexpr int32_t kFrames = (kSamples - kBlock) / kHop + 1;

// A tone and a slow sweep; the peer script makes the same signal.
TVec& Recording() {
  static TVec x;
  if (x.Length() == 0) {
    x.Size(kSamples);
    for (int32_t i = 0; i < kSamples; ++i)
      x.Values()[i] = static_cast<TSample>(std::sin(2 * std::numbers::pi * 1500 * i / kFs) + 0.1 * std::sin(0.37 * i));
  }
  return x;
}

// Resident memory of the process: what the run really holds, huge pages included (a heap
// count would also take in address space reserved and never touched).
size_t Resident() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

/// The runner's first call, its result kept, then the timed calls, each with a result of its own.
template <class F>
void Measure(benchmark::State& state, F& Run) {
  std::optional<TKal> first(std::in_place);
  bench::FirstCall(state, [&] { Run(*first); });
  bench::KeepResult(first->Values(), int64_t{first->Rows()} * first->Cols());
  first.reset();
  for (auto _ : state) {
    TKal m;
    Run(m);
  }
}

void BM_Spectrogram(benchmark::State& state) {
  TVec& x = Recording();
  if (state.range(0) > 0) KalvoController->SetThreadCount(static_cast<int32_t>(state.range(0)));
  double perColumn = 0;
  // Each call makes its own result matrix, as a user's call does (the peer's too).
  auto run = [&](TKal& m) {
    const size_t before = Resident();
    TSpectrumAnalyzer a(nullptr);
    a.SetWindow(wtHanning);
    // Amplitudes only, as the peer computes: no phase, no block kept for exact lookups.
    a.SetPhaseMode(pmIgnore);
    a.Peaks()->Interpolation()->SetMethod(imNone);
    TSpectrogram g(nullptr);
    g.SetMaxSpectrumCount(kFrames);
    // Every block a view of the recording, as the peer's frames are views of its array.
    g.AddFrames(a, x, static_cast<TSample>(kFs), kBlock, kHop);
    const size_t stored = Resident();
    g.CopyAmplt(m);
    benchmark::DoNotOptimize(m.Values());
    perColumn = static_cast<double>(stored - before) / g.GetSpectrumCount();
    if (g.GetSpectrumCount() != kFrames) state.SkipWithError("spectra were lost");
  };
  Measure(state, run);
  state.counters["bytes_per_column"] = perColumn;
  state.SetItemsProcessed(state.iterations() * int64_t{kSamples});
}
BENCHMARK(BM_Spectrogram)->Arg(0)->Arg(1)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same matrix straight from the frames, the spectra not stored: the work the peer does.
void BM_SpectrogramMatrix(benchmark::State& state) {
  TVec& x = Recording();
  if (state.range(0) > 0) KalvoController->SetThreadCount(static_cast<int32_t>(state.range(0)));
  auto run = [&](TKal& m) {
    TSpectrumAnalyzer a(nullptr);
    a.SetWindow(wtHanning);
    a.SetPhaseMode(pmIgnore);
    a.Peaks()->Interpolation()->SetMethod(imNone);
    TSpectrogram::FramesAmplt(a, x, static_cast<TSample>(kFs), kBlock, kHop, m);
    benchmark::DoNotOptimize(m.Values());
    if (m.Cols() != kFrames) state.SkipWithError("spectra were lost");
  };
  Measure(state, run);
  state.SetItemsProcessed(state.iterations() * int64_t{kSamples});
}
BENCHMARK(BM_SpectrogramMatrix)->Arg(0)->Arg(1)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
