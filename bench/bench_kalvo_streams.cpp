#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "RowCheck.h"
#include "numeric/Kalvo.h"
#include "platform/rtl/Classes.h"

// Saving and loading a 10,000,000-sample single-precision vector: through a memory stream, and
// through a file; the runner sets the file rows beside numpy.save / numpy.load of the same values
// (bench/peers/streams.py) and compares what the file holds when read back. Bytes per second count
// the values (40 MB).

namespace {

constexpr int32_t kN = 10'000'000;
constexpr int64_t kBytes = int64_t{kN} * 4;

kalvo::TVec& Source() {
  static kalvo::TVec* v = [] {
    auto* x = new kalvo::TVec;  // lives for the program
    x->Size(kN);
    // -1 + 2 frac(i Step), as the peer makes them
    for (int32_t i = 0; i < kN; ++i) x->Values()[i] = static_cast<float>(-1 + 2 * std::fmod(i * 0.6180339887498949, 1.0));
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
  kalvo::bench::FirstCall(state, [&] { Source().SaveToFile(path); });
  kalvo::TVec back;
  back.LoadFromFile(path);
  kalvo::bench::KeepResult(back.Values(), back.Length());
  for (auto _ : state) Source().SaveToFile(path);
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_LoadFromFile(benchmark::State& state) {
  const std::string path = FilePath();
  Source().SaveToFile(path);
  kalvo::TVec first;
  kalvo::bench::FirstCall(state, [&] { first.LoadFromFile(path); });
  kalvo::bench::KeepResult(first.Values(), first.Length());
  for (auto _ : state) {
    kalvo::TVec v;
    v.LoadFromFile(path);
    benchmark::DoNotOptimize(v.Values());
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * kBytes);
}

}  // namespace

// Wall-clock times: a file's times vary a lot from call to call. The file rows make 3 calls per
// repetition, as the peer does: longer runs of writes are throttled by the disk's write-back,
// which would measure the disk, not the code.
BENCHMARK(BM_SaveToMemoryStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFromMemoryStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

