// Rate conversion and decimation of 10 minutes of 48 kHz mono, in blocks of one second as a file
// reader or a sound card delivers them, against SciPy and sox on the same samples
// (bench/peers/multirate.py). Rows carry the stop-band attenuation: the converter's default
// ripple 0.001 (60 dB) beside resample_poly's Kaiser window (about 55 dB), ripple 1e-5 (100 dB)
// beside sox's low and medium quality (100 dB); the decimator at ripple 0.002 (54 dB) beside
// decimate's 161-tap FIR (about 53 dB) and at its default 1e-4 (80 dB).
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "PeerTimes.h"
#include "signal/SignalProcessing.h"

namespace {

using namespace kalvo;

constexpr int32_t kRate = 48000;
constexpr int32_t kSeconds = 600;

const std::vector<float>& Samples() {
  static const std::vector<float> x = [] {
    std::vector<float> v(static_cast<size_t>(kRate) * kSeconds);
    for (size_t n = 0; n < v.size(); ++n)
      v[n] = static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * n / kRate) +
                                0.5 * std::sin(2 * std::numbers::pi * 15000 * n / kRate));
    return v;
  }();
  return x;
}

const std::map<std::string, double>& PeerTimes() {
  static const std::map<std::string, double> times = bench::RunPeerScript("multirate.py");
  return times;
}

/// Pushes the whole signal through C one second at a time; returns the output length.
int64_t RunSeconds(TSignal& Source, TSignal& C) {
  const auto& x = Samples();
  int64_t out = 0;
  Source.SetLength(kRate);
  for (int32_t s = 0; s < kSeconds; ++s) {
    std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(s) * kRate, kRate, Source.Data()->Values());
    C.Update();
    out += C.Length();
  }
  return out;
}

void BM_RateConverter48To44(benchmark::State& state) {
  TSignal src(nullptr);
  src.SetSamplingFrequency(kRate);
  TSignalRateConverter c(nullptr);
  c.SetFactor(44100.0f / 48000.0f);
  c.SetRipple(state.range(0) == 60 ? 1e-3f : 1e-5f);
  c.SetInput(&src);
  Samples();
  for (auto _ : state) {
    c.Reset();
    benchmark::DoNotOptimize(RunSeconds(src, c));
  }
  state.SetItemsProcessed(state.iterations() * kRate * kSeconds);
  c.SetInput(nullptr);
}

void BM_Decimator8(benchmark::State& state) {
  TSignal src(nullptr);
  src.SetSamplingFrequency(kRate);
  TSignalDecimator d(nullptr);
  d.SetFactor(8);
  d.SetRipple(state.range(0) == 54 ? 2e-3f : 1e-4f);
  d.SetInput(&src);
  Samples();
  for (auto _ : state) {
    d.Reset();
    benchmark::DoNotOptimize(RunSeconds(src, d));
  }
  state.SetItemsProcessed(state.iterations() * kRate * kSeconds);
  d.SetInput(nullptr);
}

void BM_Peer(benchmark::State& state, const char* Name) { bench::ReportPeerRow(state, PeerTimes(), Name); }

}  // namespace

BENCHMARK(BM_RateConverter48To44)->Arg(60)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK_CAPTURE(BM_Peer, resample_poly, "resample")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, sox_rate_low, "sox_low")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, sox_rate_medium, "sox_medium")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decimator8)->Arg(54)->Arg(80)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK_CAPTURE(BM_Peer, decimate_fir, "decimate")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
