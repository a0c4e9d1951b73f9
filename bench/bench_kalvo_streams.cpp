#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "PeerTimes.h"
#include "numeric/Kalvo.h"
#include "platform/rtl/Classes.h"

// Saving and loading a 10,000,000-sample single-precision vector: through a memory stream, and
// through a file side by side with numpy.save / numpy.load of the same data (bench/peers/
// streams.py, run once; its median time per call is reported as the manual time of the NumPy rows,
// beside the median of five repetitions of our rows). Bytes per second count the values (40 MB).

namespace {

constexpr int32_t kN = 10'000'000;
constexpr int64_t kBytes = int64_t{kN} * 4;

kalvo::TVec& Source() {
  static kalvo::TVec* v = [] {
    auto* x = new kalvo::TVec;  // lives for the program
    x->Size(kN);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-1, 1);
    for (int32_t i = 0; i < kN; ++i) x->Values()[i] = d(rng);
    return x;
  }();
  return *v;
}

std::string FilePath() {
  return (std::filesystem::temp_directory_path() / ("kalvo_bench_" + std::to_string(::getpid()) + ".vec")).string();
}

void BM_SaveToMemoryStream(benchmark::State& state) {
  kalvo::TVec& v = Source();
  for (auto _ : state) {
    kalvo::TMemoryStream s;
    v.SaveToStream(s);
    benchmark::DoNotOptimize(s.Memory());
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_LoadFromMemoryStream(benchmark::State& state) {
  kalvo::TMemoryStream s;
  Source().SaveToStream(s);
  for (auto _ : state) {
    kalvo::TVec v;
    s.SetPosition(0);
    v.LoadFromStream(s);
    benchmark::DoNotOptimize(v.Values());
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_SaveToFile(benchmark::State& state) {
  const std::string path = FilePath();
  for (auto _ : state) Source().SaveToFile(path);
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_LoadFromFile(benchmark::State& state) {
  const std::string path = FilePath();
  Source().SaveToFile(path);
  for (auto _ : state) {
    kalvo::TVec v;
    v.LoadFromFile(path);
    benchmark::DoNotOptimize(v.Values());
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_NumPy(benchmark::State& state, const char* op) {
  static const std::map<std::string, double> times = kalvo::bench::RunPeerScript("streams.py");
  kalvo::bench::ReportPeerRow(state, times, op, kBytes);
}

}  // namespace

// Wall-clock times, five repetitions each (mean, median, spread): a file's times vary a lot from
// run to run. The file rows make 15 calls in all, as the peer does: longer runs of writes are
// throttled by the disk's write-back, which would measure the disk, not the code.
BENCHMARK(BM_SaveToMemoryStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadFromMemoryStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_NumPy, Save, "Save")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_NumPy, Load, "Load")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
