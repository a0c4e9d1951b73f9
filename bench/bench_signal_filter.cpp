// The filter component against the bare filter states it runs: a 255-tap FIR and an order-8
// IIR over 10 s of 48 kHz mono, whole and in blocks of 4800 samples. Each pair of rows times the
// same taps on the same blocks; the component's rows include its pipeline step (input check,
// parameter copy, notification), the bare rows only the state's filtering. The sections rows time
// the cascade a designed IIR filter runs.
#include <benchmark/benchmark.h>

#include <cmath>

#include "signal/IIRFilters.h"
#include "signal/SignalProcessing.h"

namespace {

using namespace kalvo;

constexpr int32_t kSamples = 480000;

void Signal(TVec& X) {
  X.Size(kSamples, false);
  for (int32_t i = 0; i < kSamples; ++i)
    X.Values()[i] = static_cast<TSample>(std::sin(0.001 * i) + 0.5 * std::cos(0.37 * i));
}

void FirTaps(TVec& H) {
  H.Size(255, false);
  for (int32_t k = 0; k < 255; ++k) H.Values()[k] = static_cast<TSample>(1.0 / (k + 1));
}

/// Order-8 Butterworth lowpass at a fifth of the Nyquist frequency: numerator, then denominator.
void IirTaps(TVec& H) {
  TVec num, den;
  const TSample wn[1] = {0.2f};
  ButterTf(8, wn, 0, false, num, den, ftZeroPoleAnalog);
  H.Size(num.Length() + den.Length(), false);
  H.Copy(num, 0, 0, num.Length());
  H.Copy(den, 0, num.Length(), den.Length());
}

void BM_Bare(benchmark::State& state, TResponseType Response) {
  const int32_t block = static_cast<int32_t>(state.range(0));
  TVec x, h, in, y;
  Signal(x);
  TFirState fir;
  TIirState iir;
  if (Response == rstFIR) {
    FirTaps(h);
    FirInit(h, fir);
  } else {
    IirTaps(h);
    IirInit(h, iir, false);
  }
  in.Size(block, false);
  for (auto _ : state)
    for (int32_t pos = 0; pos < kSamples; pos += block) {
      in.Copy(x, pos, 0, block);
      Response == rstFIR ? FirFilter(in, y, fir) : IirFilter(in, y, iir);
      benchmark::DoNotOptimize(y.Values());
    }
  FirFree(fir);
  IirFree(iir);
  state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_Component(benchmark::State& state, TResponseType Response) {
  const int32_t block = static_cast<int32_t>(state.range(0));
  TVec x, h;
  Signal(x);
  Response == rstFIR ? FirTaps(h) : IirTaps(h);
  TSignal src(nullptr);
  src.SetSamplingFrequency(48000);
  TSignalFilter filter(nullptr);
  filter.SetResponse(Response);
  filter.SetExternalTaps(true);
  filter.SetTaps(&h);
  filter.SetInput(&src);
  src.SetLength(block);
  for (auto _ : state)
    for (int32_t pos = 0; pos < kSamples; pos += block) {
      src.Data()->Copy(x, pos, 0, block);
      filter.Update();
      benchmark::DoNotOptimize(filter.Data()->Values());
    }
  if (!filter.Prepared()) state.SkipWithError("the filter did not prepare");
  filter.SetInput(nullptr);
  state.SetItemsProcessed(state.iterations() * kSamples);
}

// The same order-8 lowpass as a cascade of sections in double, the form a designed IIR filter
// runs in.
void BM_BareSections(benchmark::State& state) {
  const int32_t block = static_cast<int32_t>(state.range(0));
  TVec x, z, p, in, y;
  Signal(x);
  TSample k = 0;
  const TSample wn[1] = {0.2f};
  ButterZp(8, wn, 0, false, z, p, k, ftZeroPoleAnalog);
  TIirState iir;
  if (!IirInitZp(z, p, k, iir, false)) state.SkipWithError("no sections");
  in.Size(block, false);
  for (auto _ : state)
    for (int32_t pos = 0; pos < kSamples; pos += block) {
      in.Copy(x, pos, 0, block);
      IirFilter(in, y, iir);
      benchmark::DoNotOptimize(y.Values());
    }
  IirFree(iir);
  state.SetItemsProcessed(state.iterations() * kSamples);
}

}  // namespace

BENCHMARK(BM_BareSections)->Arg(kSamples)->Arg(4800)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, Fir, rstFIR)->Arg(kSamples)->Arg(4800)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Component, Fir, rstFIR)->Arg(kSamples)->Arg(4800)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, Iir, rstIIR)->Arg(kSamples)->Arg(4800)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Component, Iir, rstIIR)->Arg(kSamples)->Arg(4800)->Unit(benchmark::kMillisecond);
