// The spectrogram beside SciPy (bench/peers/time_frequency.py, run once; its times, the best of
// three, are the manual times of the Peer rows): 10 minutes of 48 kHz mono in 1024-point Hann
// spectra at hop 512, every spectrum kept and copied into one bins × spectra matrix. The counters
// give the resident memory held per stored spectrum and the resident growth of the whole run
// beside SciPy's peak allocation, and the process CPU time of each side (wall times stretch on a
// busy machine).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "PeerTimes.h"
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

void BM_Spectrogram(benchmark::State& state) {
  TVec& x = Recording();
  double perColumn = 0, peak = 0, cpuSeconds = 0;
  for (auto _ : state) {
    const std::clock_t cpu0 = std::clock();
    const size_t before = Resident();
    TSignal in(nullptr);
    in.SetSamplingFrequency(static_cast<TSample>(kFs));
    TSpectrumAnalyzer a(nullptr);
    a.SetWindow(wtHanning);
    // Amplitudes only, as the peer computes: no phase, no block kept for exact lookups.
    a.SetPhaseMode(pmIgnore);
    a.Peaks()->Interpolation()->SetMethod(imNone);
    a.SetInput(&in);
    TSpectrogram g(nullptr);
    g.SetMaxSpectrumCount(static_cast<int>(state.range(0)));
    g.SetInput(&a);
    for (int32_t start = 0; start + kBlock <= kSamples; start += kHop) {
      // Each block a view of the recording, as the peer's frames are views of its array.
      in.Data()->SetSubRange(x, start, kBlock);
      a.Update();
      g.Update();
    }
    in.Data()->SetFullRange();
    const size_t stored = Resident();
    TKal m;
    g.CopyAmplt(m);
    benchmark::DoNotOptimize(m.Values());
    peak = static_cast<double>(Resident() - before);
    perColumn = static_cast<double>(stored - before) / g.GetSpectrumCount();
    cpuSeconds = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    if (g.GetSpectrumCount() != state.range(0)) state.SkipWithError("spectra were lost");
    g.SetInput(nullptr);
    a.SetInput(nullptr);
  }
  state.counters["cpu_seconds"] = cpuSeconds;
  state.counters["bytes_per_column"] = perColumn;
  state.counters["peak_bytes"] = peak;
  state.SetItemsProcessed(state.iterations() * int64_t{kSamples});
}
// Every spectrum kept, and (for the cost of the analysis alone) only the newest; the best of
// three runs, as the peer reports (a first run in a fresh process also pays for the machine
// backing its new memory, which stretches it by a varying amount on a virtual machine).
BENCHMARK(BM_Spectrogram)
    ->Arg(kFrames)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& V) { return *std::min_element(V.begin(), V.end()); });

void BM_Peer_scipy_spectrogram(benchmark::State& state) {
  static const std::map<std::string, double> times = bench::RunPeerScript("time_frequency.py");
  bench::ReportPeerRow(state, times, "spectrogram/1024");
  for (const auto& [name, counter] : {std::pair{"spectrogram_bytes/1024", "peak_bytes"},
                                      std::pair{"spectrogram_cpu/1024", "cpu_seconds"}})
    if (const auto it = times.find(name); it != times.end()) state.counters[counter] = it->second;
  state.SetItemsProcessed(state.iterations() * int64_t{kSamples});
}
BENCHMARK(BM_Peer_scipy_spectrogram)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
