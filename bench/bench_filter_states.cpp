// Filter states on the data of their SciPy peers (bench/peers/filter_states.py, set beside these
// rows by the runner): FIR over 10 s of 48 kHz mono, median over 1,000,000 samples (width 10001
// also over 12,000), order-8 IIR as four sections over 10 minutes of mono and as a transfer
// function over two channels of 10 s. The
// crossover rows time the direct form and overlap-save of one single-rate handle on a block of
// 48,000 samples; the transform path is chosen from FirFftMinTaps taps on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "RowCheck.h"
#include "signal/IIRFilters.h"
#include "signal/SignalUtils.h"
#include "signal/utils/FirKernels.h"

namespace {

using namespace kalvo;

constexpr int32_t kFirSamples = 480000;
constexpr int32_t kMedianSamples = 1000000;
constexpr int32_t kMedianShort = 12000;
constexpr int32_t kIirSamples = 600 * 48000;

void Signal(TVec& X, int32_t Count, double Phase = 0) {
  X.Size(Count, false);
  for (int32_t i = 0; i < Count; ++i)
    X.Values()[i] = static_cast<TSample>(std::sin(0.001 * i + Phase) + 0.5 * std::cos(0.37 * i));
}

void Taps(TVec& H, int32_t Count) {
  H.Size(Count, false);
  for (int32_t k = 0; k < Count; ++k) H.Values()[k] = static_cast<TSample>(1.0 / (k + 1));
}

void BM_FirFilter(benchmark::State& state) {
  TVec x, h, y;
  Signal(x, kFirSamples);
  Taps(h, static_cast<int32_t>(state.range(0)));
  TFirState fir;
  FirInit(h, fir);
  bench::FirstCall(state, [&] { FirFilter(x, y, fir); });
  bench::KeepResult(y.Values(), y.Length());
  for (auto _ : state) {
    FirFilter(x, y, fir);
    benchmark::DoNotOptimize(y.Values());
  }
  state.SetItemsProcessed(state.iterations() * kFirSamples);
}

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

// The streaming median (of the samples before each output) lags the centred one by half a window
// and a sample; the result kept lines up with the centred one.
void Median(benchmark::State& state, int32_t Count) {
  const auto width = static_cast<int32_t>(state.range(0));
  TVec x, y;
  Signal(x, Count);
  THistoryState median;
  MedianInit(width, median);
  bench::FirstCall(state, [&] { MedianFilter(x, y, median); });
  bench::KeepResult(y.Values() + width / 2 + 1, Count - width / 2 - 1);
  for (auto _ : state) {
    MedianFilter(x, y, median);
    benchmark::DoNotOptimize(y.Values());
  }
  MedianFree(median);
  state.SetItemsProcessed(state.iterations() * Count);
}
void BM_MedianFilter(benchmark::State& state) { Median(state, kMedianSamples); }
void BM_MedianFilterShort(benchmark::State& state) { Median(state, kMedianShort); }

// Order-8 Butterworth low-pass at 0.1 of the Nyquist frequency from its zeros and poles: four
// second-order sections in double, over 10 minutes of mono.
void BM_IirSections(benchmark::State& state) {
  TVec z, p, x, y;
  TSample k = 0;
  const TSample cutoff[] = {0.1f};
  ButterZp(8, cutoff, fltLowpass, false, z, p, k, ftZeroPoleAnalog);
  Signal(x, kIirSamples);
  TIirState s;
  if (!IirInitZp(z, p, k, s, false)) return state.SkipWithError("no sections");
  bench::FirstCall(state, [&] { IirFilter(x, y, s); });
  bench::KeepResult(y.Values(), y.Length());
  for (auto _ : state) {
    IirFilter(x, y, s);
    benchmark::DoNotOptimize(y.Values());
  }
  state.SetItemsProcessed(state.iterations() * kIirSamples);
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

BENCHMARK(BM_IirFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_IirSections)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MedianFilter)->Arg(5)->Arg(101)->Arg(10001)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MedianFilterShort)->Arg(10001)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tap counts around the crossover.
void CrossoverTaps(benchmark::internal::Benchmark* B) {
  for (const int taps : {8, 16, 20, 24, 28, 32, 48, 64, 128, 256}) B->Arg(taps);
}
BENCHMARK_CAPTURE(BM_FirMethod, direct, fmDirect)->Apply(CrossoverTaps)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirMethod, fft, fmFft)->Apply(CrossoverTaps)->Unit(benchmark::kMicrosecond);

