// Vector transforms against FFTW called directly with the same plan (FFTW_ESTIMATE, one thread,
// executed on the same vectors' values), and the reductions Sum, Mean, StdDev and MinMax of
// 1,000,000 values against plain loops.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "numeric/Kalvo.h"

namespace {

using kalvo::TVec;

// Floats counts single values, not elements: a complex vector of n elements takes 2 * n, which
// fills real and imaginary parts in turn. V must already be sized. The formula is fixed, so paired
// rows transform identical input.
void FillSignal(TVec& V, int32_t Floats) {
  for (int32_t i = 0; i < Floats; i++)
    V.Values()[i] = static_cast<float>(std::sin(0.001 * i) + 0.5 * std::cos(0.37 * i));
}

// ---- Transforms ----

// Real samples to the CCS half spectrum, out of place.
void BM_TVec_FFTFromReal(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  TVec x, y;
  x.Size(n);
  FillSignal(x, n);
  y.FFTFromReal(x);  // builds the descriptor
  for (auto _ : state) {
    y.FFTFromReal(x);
    benchmark::DoNotOptimize(y.Values());
  }
}

// The peer allocates its arrays through TVec too, but calls the plan directly, so the difference
// from the row above is what TVec adds around the transform.
void BM_FFTW_FFTFromReal(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  TVec x, y;
  x.Size(n);
  FillSignal(x, n);
  // A real signal needs only n / 2 + 1 complex bins, 513 for n = 1024; the rest are conjugates of
  // these.
  y.Size(n / 2 + 1, true);
  auto* out = reinterpret_cast<fftwf_complex*>(y.Values());
  // FFTW_ESTIMATE plans without touching the arrays, so x can be filled beforehand; a measuring
  // plan would overwrite it.
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, x.Values(), out, FFTW_ESTIMATE);
  for (auto _ : state) {
    // The out-of-place real transform leaves its input intact, so every pass starts from the same
    // signal.
    fftwf_execute_dft_r2c(plan, x.Values(), out);
    benchmark::DoNotOptimize(y.Values());
  }
  fftwf_destroy_plan(plan);
}

// Complex values to their spectrum, out of place.
void BM_TVec_FFT(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  TVec z, y;
  z.Size(n, true);
  FillSignal(z, 2 * n);
  y.FFT(z);
  for (auto _ : state) {
    y.FFT(z);
    benchmark::DoNotOptimize(y.Values());
  }
}

void BM_FFTW_FFT(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  TVec z, y;
  z.Size(n, true);
  FillSignal(z, 2 * n);
  y.Size(n, true);
  auto* in = reinterpret_cast<fftwf_complex*>(z.Values());
  auto* out = reinterpret_cast<fftwf_complex*>(y.Values());
  // Planning stays outside the timed loop, just as the first y.FFT call does in the TVec row.
  fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
  for (auto _ : state) {
    fftwf_execute_dft(plan, in, out);
    benchmark::DoNotOptimize(y.Values());
  }
  fftwf_destroy_plan(plan);
}

// Complex values transformed in place (the analyzer's path for complex blocks). The values grow
// with every pass, alike for both rows.
void BM_TVec_FFT_InPlace(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  TVec z;
  z.Size(n, true);
  FillSignal(z, 2 * n);
  for (auto _ : state) {
    z.FFT();
    benchmark::DoNotOptimize(z.Values());
  }
}

void BM_FFTW_FFT_InPlace(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  TVec z;
  z.Size(n, true);
  FillSignal(z, 2 * n);
  auto* data = reinterpret_cast<fftwf_complex*>(z.Values());
  // Passing the same pointer twice makes this an in-place plan, and the execute call must then
  // also get equal pointers. FFTW does not scale its result, so one pass multiplies the RMS value
  // by sqrt(n), 32 for n = 1024.
  fftwf_plan plan = fftwf_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_ESTIMATE);
  for (auto _ : state) {
    fftwf_execute_dft(plan, data, data);
    benchmark::DoNotOptimize(z.Values());
  }
  fftwf_destroy_plan(plan);
}

// The same two transforms on the same arrays, timed alternately in batches within one benchmark;
// the best batch of each gives the ratio, which a busy machine disturbs far less than two
// separate rows.
template <class A, class B>
void Paired(benchmark::State& state, int32_t N, A RunTVec, B RunFFTW) {
  using Clock = std::chrono::steady_clock;
  // Keeps a batch at about 4 million elements whatever the size: 4096 calls for N = 1024, 64 for
  // 65536 and 4 for 1048576. The lower limit of 1 matters once N exceeds 2^22, where the division
  // gives 0.
  const int batch = std::max(1, (1 << 22) / N);
  // Start values larger than any real time, so the first batch always replaces them.
  double bestA = 1e300, bestB = 1e300;
  // Returns the mean microseconds per call over one batch, which spreads the cost of reading the
  // clock over all its calls.
  auto time = [&](auto& f) {
    const auto t0 = Clock::now();
    for (int k = 0; k < batch; k++) f();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / batch;
  };
  for (auto _ : state) {
    // Each side keeps its own minimum, so the two best batches may come from different iterations.
    bestA = std::min(bestA, time(RunTVec));
    bestB = std::min(bestB, time(RunFFTW));
  }
  state.counters["tvec_us"] = bestA;
  state.counters["fftw_us"] = bestB;
  // Below 1 means the TVec call was the faster one.
  state.counters["ratio"] = bestA / bestB;
}

void BM_Paired_FFTFromReal(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  TVec x, y;
  x.Size(n);
  FillSignal(x, n);
  // Has to come before out is taken, since it gives y its storage. Both sides then write to that
  // same array, which relies on later calls of equal length leaving the storage in place.
  y.FFTFromReal(x);
  auto* out = reinterpret_cast<fftwf_complex*>(y.Values());
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, x.Values(), out, FFTW_ESTIMATE);
  Paired(
      state, n, [&] { benchmark::DoNotOptimize(y.FFTFromReal(x).Values()); },
      [&] {
        fftwf_execute_dft_r2c(plan, x.Values(), out);
        benchmark::DoNotOptimize(y.Values());
      });
  fftwf_destroy_plan(plan);
}

void BM_Paired_FFT(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  TVec z, y;
  z.Size(n, true);
  FillSignal(z, 2 * n);
  // Sizes y before its pointer is taken for the FFTW side, as in the real-input pair.
  y.FFT(z);
  auto* in = reinterpret_cast<fftwf_complex*>(z.Values());
  auto* out = reinterpret_cast<fftwf_complex*>(y.Values());
  fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
  Paired(
      state, n, [&] { benchmark::DoNotOptimize(y.FFT(z).Values()); },
      [&] {
        fftwf_execute_dft(plan, in, out);
        benchmark::DoNotOptimize(y.Values());
      });
  fftwf_destroy_plan(plan);
}

// ---- Reductions ----

constexpr int32_t KCount = 1'000'000;

// Built once, on the first call, and never freed. The fixed seed repeats the same values on every
// run with the same library, drawn around mean 1 with deviation 3, so the sum lies near 1,000,000.
const TVec& Data() {
  static TVec* v = [] {
    auto* x = new TVec;
    x->Size(KCount);
    std::mt19937 rng(7);
    std::normal_distribution<float> d(1.0f, 3.0f);
    for (int32_t i = 0; i < KCount; i++) x->Values()[i] = d(rng);
    return x;
  }();
  return *v;
}

template <class F>
void Run(benchmark::State& state, F f) {
  const TVec& x = Data();
  // Handing the returned value to DoNotOptimize keeps the reduction from being removed as unused.
  for (auto _ : state) benchmark::DoNotOptimize(f(x));
  state.SetItemsProcessed(state.iterations() * KCount);
}

void BM_TVec_Sum(benchmark::State& s) { Run(s, [](const TVec& x) { return x.Sum(); }); }
void BM_Loop_Sum(benchmark::State& s) {
  Run(s, [](const TVec& x) {
    const float* p = x.Values();
    // The total is kept in double because near 1,000,000 neighbouring floats are 0.0625 apart, and
    // rounding at every addition would build up.
    double sum = 0;
    for (int32_t i = 0; i < KCount; i++) sum += p[i];
    return static_cast<float>(sum);
  });
}

void BM_TVec_Mean(benchmark::State& s) { Run(s, [](const TVec& x) { return x.Mean(); }); }
void BM_Loop_Mean(benchmark::State& s) {
  Run(s, [](const TVec& x) {
    const float* p = x.Values();
    double sum = 0;
    for (int32_t i = 0; i < KCount; i++) sum += p[i];
    return static_cast<float>(sum / KCount);
  });
}

void BM_TVec_StdDev(benchmark::State& s) { Run(s, [](const TVec& x) { return x.StdDev(); }); }
void BM_Loop_StdDev(benchmark::State& s) {
  Run(s, [](const TVec& x) {
    // Two passes, as the textbook computes it without cancellation.
    const float* p = x.Values();
    double sum = 0;
    for (int32_t i = 0; i < KCount; i++) sum += p[i];
    const double mean = sum / KCount;
    double ss = 0;
    for (int32_t i = 0; i < KCount; i++) ss += (p[i] - mean) * (p[i] - mean);
    // Divides by KCount - 1, the sample form of the deviation, and narrows to float only at the
    // end.
    return static_cast<float>(std::sqrt(ss / (KCount - 1)));
  });
}

void BM_TVec_MinMax(benchmark::State& s) {
  Run(s, [](const TVec& x) {
    float mx, mn;
    // The maximum comes first in the argument list. Returning the difference makes the result
    // depend on both values, so neither search can be dropped.
    x.MinMax(mx, mn);
    return mx - mn;
  });
}
void BM_Loop_MinMax(benchmark::State& s) {
  Run(s, [](const TVec& x) {
    const float* p = x.Values();
    // Both extremes start from the first element, which is why the loop begins at 1 and the data
    // must not be empty.
    float mx = p[0], mn = p[0];
    for (int32_t i = 1; i < KCount; i++) {
      mx = p[i] > mx ? p[i] : mx;
      mn = p[i] < mn ? p[i] : mn;
    }
    return mx - mn;
  });
}

}  // namespace

BENCHMARK(BM_TVec_FFTFromReal)->Arg(1024)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFTW_FFTFromReal)->Arg(1024)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TVec_FFT)->Arg(1024)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFTW_FFT)->Arg(1024)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TVec_FFT_InPlace)->Arg(1024)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFTW_FFT_InPlace)->Arg(1024)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
// Twenty iterations give each side twenty batches to pick its best from. The row's own time covers
// a batch of both sides, hence milliseconds, while the counters stay in microseconds per call.
BENCHMARK(BM_Paired_FFTFromReal)->Arg(1024)->Arg(65536)->Arg(1048576)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paired_FFT)->Arg(1024)->Arg(65536)->Arg(1048576)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TVec_Sum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Loop_Sum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TVec_Mean)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Loop_Mean)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TVec_StdDev)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Loop_StdDev)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TVec_MinMax)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Loop_MinMax)->Unit(benchmark::kMicrosecond);
