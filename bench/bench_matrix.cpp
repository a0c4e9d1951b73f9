#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "RowCheck.h"
#include "numeric/Kalvo.h"
#include "platform/lapack/Lapack.h"

// The matrix product and a general linear solve through the matrix class, beside the same work
// done by calling the BLAS and LAPACK routines directly; the runner sets the matrix-class rows
// beside NumPy float32 (bench/peers/matrix.py) on the same values.
//
// Solve factorizes a transposed copy (the routine must see the row-major matrix itself), so its
// row shows that copy on top of sgesv.

namespace {

using namespace kalvo;

// Values spread evenly over [-1, 1), -1 + 2 frac(i Step) in row-major order, as the peer makes
// them; Seed picks the step.
void Randomize(TKal& K, int32_t Rows, int32_t Cols, uint32_t Seed, float Diagonal = 0) {
  static const double kSteps[] = {0.6180339887498949, 0.7548776662466927, 0.5698402909980532};
  K.Size(Rows, Cols);
  for (int32_t i = 0; i < K.Length(); ++i)
    K.Values()[i] = static_cast<float>(-1 + 2 * std::fmod(i * kSteps[(Seed - 1) % 3], 1.0));
  for (int32_t i = 0; i < std::min(Rows, Cols); ++i) K.Values()[int64_t{i} * Cols + i] += Diagonal;
}

void SetFlops(benchmark::State& state, double Flops) {
  state.counters["GFLOPS"] =
      benchmark::Counter(Flops, benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1000);
}

void BM_MulKal(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  TKal a, b, c;
  Randomize(a, n, n, 1);
  Randomize(b, n, n, 2);
  c.Size(n, n);
  bench::FirstCall(state, [&] { c.MulKal(a, b); });
  bench::KeepResult(c.Values(), c.Length());
  for (auto _ : state) {
    c.MulKal(a, b);
    benchmark::DoNotOptimize(c.Values());
  }
  SetFlops(state, 2.0 * n * n * n);
}
BENCHMARK(BM_MulKal)->Arg(512)->Arg(2048)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same row-major product: Cᵀ = Bᵀ·Aᵀ read column by column.
void BM_sgemm(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  TKal a, b, c;
  Randomize(a, n, n, 1);
  Randomize(b, n, n, 2);
  c.Size(n, n);
  for (auto _ : state) {
    sgemm('N', 'N', n, n, n, 1.0f, b.Values(), n, a.Values(), n, 0.0f, c.Values(), n);
    benchmark::DoNotOptimize(c.Values());
  }
  SetFlops(state, 2.0 * n * n * n);
}
BENCHMARK(BM_sgemm)->Arg(512)->Arg(2048)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Solve(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  TKal a;
  Randomize(a, n, n, 3, float(n) / 4);
  TVec b, x;
  b.Size(n);
  for (int32_t i = 0; i < n; ++i) b.Values()[i] = float(i % 7) - 3;
  bench::FirstCall(state, [&] { a.Solve(b, x, ktGeneral, opNone); });
  bench::KeepResult(x.Values(), x.Length());
  for (auto _ : state) {
    a.Solve(b, x, ktGeneral, opNone);
    benchmark::DoNotOptimize(x.Values());
  }
  SetFlops(state, 2.0 / 3.0 * n * n * n);
}
BENCHMARK(BM_Solve)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

// sgesv overwrites its matrix: with KeepMatrix the copy that restores it is timed too (the work a
// caller does who needs the matrix again, as the matrix class does), without it is not.
void SgesvBench(benchmark::State& state, bool KeepMatrix) {
  const int32_t n = int32_t(state.range(0));
  TKal a;
  Randomize(a, n, n, 3, float(n) / 4);
  const size_t count = static_cast<size_t>(n);
  std::vector<float> work(count * count), b(count), x(count);
  std::vector<int32_t> pivots(count);
  for (int32_t i = 0; i < n; ++i) b[size_t(i)] = float(i % 7) - 3;
  for (auto _ : state) {
    if (!KeepMatrix) state.PauseTiming();
    std::memcpy(work.data(), a.Values(), work.size() * sizeof(float));
    std::memcpy(x.data(), b.data(), x.size() * sizeof(float));
    if (!KeepMatrix) state.ResumeTiming();
    int32_t info = 0;
    sgesv(n, 1, work.data(), n, pivots.data(), x.data(), n, info);
    benchmark::DoNotOptimize(x.data());
  }
  SetFlops(state, 2.0 / 3.0 * n * n * n);
}

void BM_sgesv(benchmark::State& state) { SgesvBench(state, false); }
BENCHMARK(BM_sgesv)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_sgesvKeepingMatrix(benchmark::State& state) { SgesvBench(state, true); }
BENCHMARK(BM_sgesvKeepingMatrix)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
