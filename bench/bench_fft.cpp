// Transforms through the descriptor cache: on quick plans against FFTW called directly with the
// same plan (FFTW_ESTIMATE, one thread, same arrays); on plans measured in this run; with several
// threads; and the cost of getting a cached descriptor. The runner sets the cache rows beside
// scipy.fft (float32 in and out) and numpy.fft (double) from bench/peers/fft.py.
//
// The wisdom of measured plans goes to a temporary cache folder, so that one run never speeds up
// the next and results do not depend on the order of runs; KALVO_BENCH_USER_CACHE=1 keeps the
// user's folder (and its wisdom) instead.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <string>
#include <vector>

#include <cstdlib>
#include <filesystem>

#include "RowCheck.h"
#include "numeric/fft/FftCache.h"

namespace {

using kalvo::TCplx;

// A cache folder of this run's own, removed at exit.
struct TTemporaryCache {
  std::string Folder;
  TTemporaryCache() {
    const char* keep = std::getenv("KALVO_BENCH_USER_CACHE");
    if (keep && std::string(keep) == "1") return;
    std::string pattern = (std::filesystem::temp_directory_path() / "kalvo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    Folder = pattern;
    setenv("XDG_CACHE_HOME", Folder.c_str(), 1);
  }
  ~TTemporaryCache() {
    std::error_code ignored;
    if (!Folder.empty()) std::filesystem::remove_all(Folder, ignored);
  }
};

// The wisdom file of the measured rows, taken before any row switches it off.
const std::string& UserWisdomFile() {
  static TTemporaryCache cache;
  static const std::string file = kalvo::FftWisdomFile();
  return file;
}

// Quick rows run without wisdom; measured rows with the run's wisdom, measuring what it lacks
// before they time. Either way the cache starts empty, so its descriptors get the plans asked for.
void UsePlans(bool Measured) {
  UserWisdomFile();
  kalvo::FreeDFTIDescriptorCache();
  kalvo::FftSetWisdomFile(Measured ? UserWisdomFile() : std::string());
}
void MeasurePending() { kalvo::FftMeasurePendingPlans(600.0); }

std::vector<float> Signal(size_t Count) {
  std::vector<float> x(Count);
  for (size_t i = 0; i < Count; i++) x[i] = static_cast<float>(std::sin(0.001 * i) + 0.5 * std::cos(0.37 * i));
  return x;
}

// Plans made inside the timed loop (must stay 0 once a size has been used).
void CountPlans(benchmark::State& state, uint64_t Before) {
  state.counters["plans"] = static_cast<double>(kalvo::FftPlanCount() - Before);
}

// Real samples to the CCS half spectrum, out of place: what TVec.FFTFromReal(Vec) runs.
void BM_FFTFromReal_Cache(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto x = Signal(n);
  std::vector<float> spec(n + 2);
  UsePlans(state.range(1) != 0);
  kalvo::FFTFromReal(x.data(), spec.data(), n, kalvo::fsfCCS, false, "TVec.FFT: ");  // builds the descriptor
  if (state.range(1)) MeasurePending();
  kalvo::FFTFromReal(x.data(), spec.data(), n, kalvo::fsfCCS, false, "TVec.FFT: ");  // takes the measured plan
  kalvo::bench::KeepResult(spec.data(), n + 2);
  const uint64_t plans = kalvo::FftPlanCount();
  for (auto _ : state) {
    kalvo::FFTFromReal(x.data(), spec.data(), n, kalvo::fsfCCS, false, "TVec.FFT: ");
    benchmark::DoNotOptimize(spec.data());
  }
  CountPlans(state, plans);
}

void BM_FFTFromReal_FFTW(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto x = Signal(n);
  std::vector<float> spec(n + 2);
  auto* out = reinterpret_cast<fftwf_complex*>(spec.data());
  UsePlans(false);  // FFTW's estimate would otherwise use the wisdom measured rows left behind
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, x.data(), out, FFTW_ESTIMATE);
  for (auto _ : state) {
    fftwf_execute_dft_r2c(plan, x.data(), out);
    benchmark::DoNotOptimize(spec.data());
  }
  fftwf_destroy_plan(plan);
}

// Complex forward transform, out of place: what TVec.FFT(Vec) runs on complex data.
void BM_FFT_Cache(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto z = Signal(2 * n);
  std::vector<float> spec(2 * n);
  auto* src = reinterpret_cast<TCplx*>(z.data());
  auto* dst = reinterpret_cast<TCplx*>(spec.data());
  UsePlans(state.range(1) != 0);
  kalvo::FFTCplx(src, dst, n, false, "TVec.FFT: ");
  if (state.range(1)) MeasurePending();
  kalvo::FFTCplx(src, dst, n, false, "TVec.FFT: ");
  kalvo::bench::KeepResult(spec.data(), 2 * n);
  const uint64_t plans = kalvo::FftPlanCount();
  for (auto _ : state) {
    kalvo::FFTCplx(src, dst, n, false, "TVec.FFT: ");
    benchmark::DoNotOptimize(spec.data());
  }
  CountPlans(state, plans);
}

void BM_FFT_FFTW(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto z = Signal(2 * n);
  std::vector<float> spec(2 * n);
  auto* in = reinterpret_cast<fftwf_complex*>(z.data());
  auto* out = reinterpret_cast<fftwf_complex*>(spec.data());
  UsePlans(false);
  fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
  for (auto _ : state) {
    fftwf_execute_dft(plan, in, out);
    benchmark::DoNotOptimize(spec.data());
  }
  fftwf_destroy_plan(plan);
}

// A complex out-of-place transform on measured plans with a given thread count, to find the length
// from which threads pay.
void BM_FFT_Threads(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto z = Signal(2 * n);
  std::vector<float> spec(2 * n);
  UsePlans(true);
  kalvo::TFftDescriptor* h = nullptr;
  kalvo::FftCreateDescriptor(h, kalvo::fdComplex, n);
  kalvo::FftSetPlacement(h, kalvo::fpNotInPlace);
  kalvo::FftSetThreadCount(h, static_cast<int32_t>(state.range(1)));
  kalvo::FftCommitDescriptor(h);
  MeasurePending();
  kalvo::FftComputeForward(h, z.data(), spec.data());
  for (auto _ : state) {
    kalvo::FftComputeForward(h, z.data(), spec.data());
    benchmark::DoNotOptimize(spec.data());
  }
  kalvo::FftFreeDescriptor(h);
}

// Getting and returning a cached descriptor, against building one (create, configure, commit).
void BM_GetCachedDescriptor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto& cache = kalvo::GetDFTIDescriptorCache();
  cache.RemoveDscr(cache.GetDescriptor(n, 0x04));
  const uint64_t plans = kalvo::FftPlanCount();
  for (auto _ : state) cache.RemoveDscr(cache.GetDescriptor(n, 0x04));
  CountPlans(state, plans);
}

void BM_BuildDescriptor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    kalvo::TFftDescriptor* h = nullptr;
    kalvo::FftCreateDescriptor(h, kalvo::fdComplex, n);
    kalvo::FftSetPlacement(h, kalvo::fpNotInPlace);
    kalvo::FftSetBackwardScale(h, 1.0f / n);
    kalvo::FftCommitDescriptor(h);
    kalvo::FftFreeDescriptor(h);
  }
}

}  // namespace

// Second argument of the cache rows: 0 quick plans, 1 plans measured in this run.
BENCHMARK(BM_FFTFromReal_Cache)->ArgsProduct({{1024, 65536, 1048576}, {0, 1}})->ArgNames({"n", "measured"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFTFromReal_FFTW)->Arg(1024)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFT_Cache)->ArgsProduct({{1024, 65536, 1048576}, {0, 1}})->ArgNames({"n", "measured"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFT_FFTW)->Arg(1024)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFT_Threads)->ArgsProduct({{4096, 16384, 65536, 262144, 1048576}, {1, 2, 4}})
    ->ArgNames({"n", "threads"})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GetCachedDescriptor)->Arg(1024)->Arg(1048576);
BENCHMARK(BM_BuildDescriptor)->Arg(1024)->Arg(1048576)->Unit(benchmark::kMicrosecond);
