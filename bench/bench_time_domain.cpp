// The signal generator and the time-domain analyzer, set beside their peers
// (bench/peers/time_domain.py) by the runner: 10 minutes of 48 kHz of "Sine + Noise" in one
// channel in blocks of 48,000 samples, and the cross-correlation of two 65,536-sample blocks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "RowCheck.h"
#include "signal/SignalAnalysis.h"
#include "signal/SignalProcessing.h"

namespace {

using namespace kalvo;

constexpr int kFs = 48000;
constexpr int kBlock = 48000;
constexpr int kBlocks = 600;  // 10 minutes
constexpr int kCorrLength = 65536;

// Values spread evenly over [-1, 1): frac(i Step) scaled, as the peer makes them.
void Spread(TSignal& S, double Step) {
  S.SetLength(kCorrLength);
  for (int i = 0; i < kCorrLength; ++i)
    S.Data()->Values()[i] = static_cast<TSample>(-1 + 2 * std::fmod(i * Step, 1.0));
}

void BM_GeneratorSineNoise(benchmark::State& state) {
  TSignalGenerator g(nullptr);
  g.SetSamplingFrequency(kFs);
  g.SetLength(kBlock);
  TFuncSignalRecord sine, noise, add;
  sine.Active = noise.Active = add.Active = 1;
  sine.Function = gfSine;
  sine.P = {1000, 0, 1};
  sine.Continuous = 1;
  noise.Function = gfRandGauss;
  noise.P = {0, 1};
  noise.Continuous = 1;
  add.Kind = fkOperator;
  add.Operator = goAdd;
  for (const TFuncSignalRecord* l : {&sine, &noise, &add}) g.Sounds()->GetTemplate()->AddLine(*l);
  std::vector<float> out;
  bench::FirstCall(state, [&] {
    for (int b = 0; b < kBlocks; ++b) {
      g.Update();
      out.insert(out.end(), g.Data()->Values(), g.Data()->Values() + g.Data()->Length());
    }
  });
  bench::KeepResult(out.data(), static_cast<int64_t>(out.size()));
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) g.Update();
    benchmark::DoNotOptimize(g.Data()->Values());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kBlock} * kBlocks);
}

void BM_CrossCorr(benchmark::State& state) {
  TSignal a(nullptr), b(nullptr);
  Spread(a, 0.6180339887498949);
  Spread(b, 0.7548776662466927);
  TOscilan osc(nullptr);
  osc.Inputs()->SetCount(2);
  static_cast<TSignalItem*>(osc.Inputs()->Items(0))->SetInput(&a);
  static_cast<TSignalItem*>(osc.Inputs()->Items(1))->SetInput(&b);
  osc.SetTransform(ttCrossCorr);
  osc.SetCorrTaps1(kCorrLength - 1);
  osc.SetCorrTaps2(0);
  bench::FirstCall(state, [&] { osc.Update(); });
  bench::KeepResult(osc.Data()->Values(), osc.Data()->Length());
  for (auto _ : state) {
    osc.Update();
    benchmark::DoNotOptimize(osc.Data()->Values());
  }
}

}  // namespace

BENCHMARK(BM_GeneratorSineNoise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrossCorr)->Unit(benchmark::kMillisecond)->UseRealTime();

