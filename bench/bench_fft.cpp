// Transforms through the descriptor cache against FFTW called directly with the same plan
// (FFTW_ESTIMATE, one thread, same arrays), and the cost of getting a cached descriptor.
// NumPy's peer figures come from bench/peers/fft.py.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <vector>

#include "numeric/fft/FftCache.h"

namespace {

using kalvo::TCplx;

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
  kalvo::FFTFromReal(x.data(), spec.data(), n, kalvo::fsfCCS, false, "TVec.FFT: ");  // builds the descriptor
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
  kalvo::FFTCplx(src, dst, n, false, "TVec.FFT: ");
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
  fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
  for (auto _ : state) {
    fftwf_execute_dft(plan, in, out);
    benchmark::DoNotOptimize(spec.data());
  }
  fftwf_destroy_plan(plan);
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

BENCHMARK(BM_FFTFromReal_Cache)->Arg(1024)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFTFromReal_FFTW)->Arg(1024)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFT_Cache)->Arg(1024)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFT_FFTW)->Arg(1024)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetCachedDescriptor)->Arg(1024)->Arg(1048576);
BENCHMARK(BM_BuildDescriptor)->Arg(1024)->Arg(1048576)->Unit(benchmark::kMicrosecond);
