// Filter states against SciPy on the same float32 data (bench/peers/filter_states.py): FIR over
// 10 s of 48 kHz mono, median over 1,000,000 samples, order-8 IIR over two channels. The
// crossover rows time the direct form and overlap-save of one single-rate handle on a block of
// 48,000 samples; the transform path is chosen from FirFftMinTaps taps on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "PeerTimes.h"
#include "signal/SignalUtils.h"
#include "signal/utils/FirKernels.h"

namespace {

using namespace kalvo;

constexpr int32_t kFirSamples = 480000;
constexpr int32_t kMedianSamples = 1000000;

void Signal(TVec& X, int32_t Count, double Phase = 0) {
  X.Size(Count, false);
  for (int32_t i = 0; i < Count; ++i)
    X.Values()[i] = static_cast<TSample>(std::sin(0.001 * i + Phase) + 0.5 * std::cos(0.37 * i));
}

void Taps(TVec& H, int32_t Count) {
  H.Size(Count, false);
  for (int32_t k = 0; k < Count; ++k) H.Values()[k] = static_cast<TSample>(1.0 / (k + 1));
}

const std::map<std::string, double>& PeerTimes() {
  static const std::map<std::string, double> times = bench::RunPeerScript("filter_states.py");
  return times;
}

void BM_FirFilter(benchmark::State& state) {
  TVec x, h, y;
  Signal(x, kFirSamples);
  Taps(h, static_cast<int32_t>(state.range(0)));
  TFirState fir;
  FirInit(h, fir);
  for (auto _ : state) {
    FirFilter(x, y, fir);
    benchmark::DoNotOptimize(y.Values());
  }
  state.SetItemsProcessed(state.iterations() * kFirSamples);
}

void BM_SciPy(benchmark::State& state, const char* Name) { bench::ReportPeerRow(state, PeerTimes(), Name); }

// One handle forced to either method, for the crossover.
void BM_FirMethod(benchmark::State& state, TFirMethod Method) {
  const int32_t n = 48000, taps = static_cast<int32_t>(state.range(0));
  TVec x, h, y;
  Signal(x, n);
  Taps(h, taps);
  y.Size(n, false);
  TFirHandle handle(h.Values(), taps, 1, 0, 1, 0);
  handle.SetMethod(Method);
  for (auto _ : state) {
    handle.Filter(x.Values(), y.Values(), n);
    benchmark::DoNotOptimize(y.Values());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_MedianFilter(benchmark::State& state) {
  TVec x, y;
  Signal(x, kMedianSamples);
  THistoryState median;
  MedianInit(static_cast<int32_t>(state.range(0)), median);
  for (auto _ : state) {
    MedianFilter(x, y, median);
    benchmark::DoNotOptimize(y.Values());
  }
  MedianFree(median);
  state.SetItemsProcessed(state.iterations() * kMedianSamples);
}

// Order-8 Butterworth low-pass at 0.1 of the Nyquist frequency (SciPy's butter(8, 0.1)), one
// state per channel.
void BM_IirFilter(benchmark::State& state) {
  static const double b[] = {1.7625537291912843e-07, 1.4100429833530275e-06, 4.9351504417355963e-06,
                             9.8703008834711927e-06, 1.2337876104338991e-05, 9.8703008834711927e-06,
                             4.9351504417355963e-06, 1.4100429833530275e-06, 1.7625537291912843e-07};
  static const double a[] = {1, -6.3903645631085428, 18.000338335739908, -29.171099374882871, 29.731375438327486,
                             -19.505631768126666, 8.0409959329989462, -1.9036688911325881, 0.19810001155979176};
  TVec taps, x0, x1, y0, y1;
  taps.Size(18, false);
  for (int k = 0; k < 9; ++k) {
    taps.Values()[k] = static_cast<TSample>(b[k]);
    taps.Values()[9 + k] = static_cast<TSample>(a[k]);
  }
  Signal(x0, kFirSamples);
  Signal(x1, kFirSamples, 1.0);
  TIirState s0, s1;
  IirInit(taps, s0, false);
  IirInit(taps, s1, false);
  for (auto _ : state) {
    IirFilter(x0, y0, s0);
    IirFilter(x1, y1, s1);
    benchmark::DoNotOptimize(y1.Values());
  }
  state.SetItemsProcessed(state.iterations() * 2 * kFirSamples);
}

}  // namespace

BENCHMARK(BM_FirFilter)->Arg(31)->Arg(255)->Arg(4095)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SciPy, lfilter_31, "lfilter/31")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SciPy, oaconvolve_31, "oaconvolve/31")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SciPy, lfilter_255, "lfilter/255")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SciPy, oaconvolve_255, "oaconvolve/255")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SciPy, lfilter_4095, "lfilter/4095")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SciPy, oaconvolve_4095, "oaconvolve/4095")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_IirFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SciPy, iir_lfilter, "iir_lfilter")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SciPy, iir_sosfilt, "iir_sosfilt")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MedianFilter)->Arg(5)->Arg(101)->Arg(10001)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SciPy, medfilt_5, "medfilt/5")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SciPy, medfilt_101, "medfilt/101")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SciPy, medfilt_10001, "medfilt/10001")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Tap counts around the crossover.
void CrossoverTaps(benchmark::internal::Benchmark* B) {
  for (const int taps : {8, 16, 20, 24, 28, 32, 48, 64, 128, 256}) B->Arg(taps);
}
BENCHMARK_CAPTURE(BM_FirMethod, direct, fmDirect)->Apply(CrossoverTaps)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirMethod, fft, fmFft)->Apply(CrossoverTaps)->Unit(benchmark::kMicrosecond);
