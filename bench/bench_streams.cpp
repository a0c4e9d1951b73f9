#include <benchmark/benchmark.h>

#include <vector>

#include "platform/rtl/Classes.h"

// Writing a large block to a memory stream against a plain copy of the same bytes.
static void BM_MemoryStreamWrite(benchmark::State& state) {
  std::vector<char> block(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    kalvo::TMemoryStream s;
    s.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
    benchmark::DoNotOptimize(s.Memory());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MemoryStreamWrite)->Arg(1 << 22);

static void BM_PlainCopy(benchmark::State& state) {
  std::vector<char> block(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    std::vector<char> dst(block);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainCopy)->Arg(1 << 22);
