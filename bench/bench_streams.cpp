#include <benchmark/benchmark.h>

#include <cstring>

#include <vector>

#include "platform/rtl/Classes.h"

// Writing a large block to a memory stream against a plain copy of the same bytes: into a stream
// that already holds the block's size, as the copy's destination exists before its loop, and into
// a new stream each time (its growth and allocation included).
static void BM_MemoryStreamWrite(benchmark::State& state) {
  std::vector<char> block(static_cast<size_t>(state.range(0)), 'x');
  kalvo::TMemoryStream s;
  s.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
  for (auto _ : state) {
    s.SetPosition(0);
    s.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
    benchmark::DoNotOptimize(s.Memory());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MemoryStreamWrite)->Arg(1 << 22);

static void BM_NewMemoryStreamWrite(benchmark::State& state) {
  std::vector<char> block(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    kalvo::TMemoryStream s;
    s.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
    benchmark::DoNotOptimize(s.Memory());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NewMemoryStreamWrite)->Arg(1 << 22);

static void BM_PlainCopy(benchmark::State& state) {
  // Both blocks exist before the loop, so that the row times copying alone.
  std::vector<char> block(static_cast<size_t>(state.range(0)), 'x');
  std::vector<char> dst(block.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), block.data(), block.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainCopy)->Arg(1 << 22);
