// The signal generator and the time-domain analyzer against their peers
// (bench/peers/time_domain.py): 10 minutes of 48 kHz of "Sine + Noise" in blocks of 48,000
// samples, and the cross-correlation of two 65,536-sample blocks.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "PeerTimes.h"
#include "signal/SignalAnalysis.h"
#include "signal/SignalProcessing.h"

namespace {

using namespace kalvo;

constexpr int kFs = 48000;
constexpr int kBlock = 48000;
constexpr int kBlocks = 600;  // 10 minutes
constexpr int kCorrLength = 65536;

const std::map<std::string, double>& PeerTimes() {
  static const std::map<std::string, double> times = bench::RunPeerScript("time_domain.py");
  return times;
}

void BM_Peer(benchmark::State& state, const char* Name) { bench::ReportPeerRow(state, PeerTimes(), Name); }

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
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) g.Update();
    benchmark::DoNotOptimize(g.Data()->Values());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kBlock} * kBlocks);
}

void BM_CrossCorr(benchmark::State& state) {
  TSignal a(nullptr), b(nullptr);
  a.SetLength(kCorrLength);
  b.SetLength(kCorrLength);
  a.Data()->RandGauss(1, 0, 1);
  b.Data()->RandGauss(2, 0, 1);
  TOscilan osc(nullptr);
  osc.Inputs()->SetCount(2);
  static_cast<TSignalItem*>(osc.Inputs()->Items(0))->SetInput(&a);
  static_cast<TSignalItem*>(osc.Inputs()->Items(1))->SetInput(&b);
  osc.SetTransform(ttCrossCorr);
  osc.SetCorrTaps1(kCorrLength - 1);
  osc.SetCorrTaps2(0);
  for (auto _ : state) {
    osc.Update();
    benchmark::DoNotOptimize(osc.Data()->Values());
  }
}

}  // namespace

BENCHMARK(BM_GeneratorSineNoise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer, generator_numpy, "generator/numpy")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, generator_sox, "generator/sox")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossCorr)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer, crosscorr_scipy, "crosscorr/scipy")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
