// Rate conversion and decimation of 10 minutes of 48 kHz mono, in blocks of one second as a file
// reader or a sound card delivers them; the runner sets them beside SciPy and sox on the same
// samples (bench/peers/multirate.py) and compares the spectra of the outputs. Rows carry the stop-band attenuation: the converter's default
// ripple 0.001 (60 dB) beside resample_poly's Kaiser window (about 55 dB), ripple 1e-5 (100 dB)
// beside sox's low and medium quality (100 dB); the decimator at ripple 0.002 (54 dB) beside
// decimate's 161-tap FIR (about 53 dB) and at its default 1e-4 (80 dB).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "RowCheck.h"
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

/// Pushes the whole signal through C one second at a time; returns the output length. Keep, when
/// given, gets the output.
int64_t RunSeconds(TSignal& Source, TSignal& C, std::vector<float>* Keep = nullptr) {
  const auto& x = Samples();
  int64_t out = 0;
  Source.SetLength(kRate);
  for (int32_t s = 0; s < kSeconds; ++s) {
    std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(s) * kRate, kRate, Source.Data()->Values());
    C.Update();
    out += C.Length();
    if (Keep) Keep->insert(Keep->end(), C.Data()->Values(), C.Data()->Values() + C.Length());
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
  std::vector<float> out;
  bench::FirstCall(state, [&] { RunSeconds(src, c, &out); });
  bench::KeepResult(out.data(), static_cast<int64_t>(out.size()));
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
  std::vector<float> out;
  bench::FirstCall(state, [&] { RunSeconds(src, d, &out); });
  bench::KeepResult(out.data(), static_cast<int64_t>(out.size()));
  for (auto _ : state) {
    d.Reset();
    benchmark::DoNotOptimize(RunSeconds(src, d));
  }
  state.SetItemsProcessed(state.iterations() * kRate * kSeconds);
  d.SetInput(nullptr);
}

}  // namespace

BENCHMARK(BM_RateConverter48To44)->Arg(60)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Decimator8)->Arg(54)->Arg(80)->Unit(benchmark::kMillisecond)->UseRealTime();

