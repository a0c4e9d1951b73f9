#include <benchmark/benchmark.h>
#include <immintrin.h>
#include <sleef.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "numeric/Kalvo.h"

// Math functions of vectors on 1,000,000 singles (and 1,000,000 complex values) against the
// plain loops of the standard library that do the same work at the same accuracy (the float
// functions of the C library are within an ulp or so), each side by side in one run. The sine of
// large arguments (the phases of a 1 kHz tone over 20 s at 48 kHz, up to 1.3e5 rad) also beside
// the vector library's own 1-ulp sine, which the vectors used for every argument before.

namespace {

using kalvo::TCplx;
using kalvo::TVec;

constexpr int kN = 1'000'000;

struct Data {
  TVec phase, expo, pos, cplx, out, tone;
  std::vector<float> out32;
  std::vector<std::complex<float>> cin, cout;
  Data() : out32(kN), cin(kN), cout(kN) {
    std::mt19937 rng(1);
    auto fill = [&rng](TVec& v, float lo, float hi) {
      std::uniform_real_distribution<float> d(lo, hi);
      v.Size(kN);
      for (int i = 0; i < kN; ++i) v.Values()[i] = d(rng);
    };
    fill(phase, float(-10 * M_PI), float(10 * M_PI));
    fill(expo, -20, 20);
    fill(pos, 1e-3f, 1e3f);
    tone.Size(kN);
    for (int i = 0; i < kN; ++i) tone.Values()[i] = static_cast<float>(2 * 3.14159265f * 1000) * (i * (1.0f / 48000));
    std::uniform_real_distribution<float> d(-3, 3);
    cplx.Size(kN, true);
    for (int i = 0; i < kN; ++i) {
      cin[i] = {d(rng), d(rng)};
      cplx.CValues()[i] = {cin[i].real(), cin[i].imag()};
    }
  }
};

Data& D() {
  static Data d;
  return d;
}

template <class F>
void Run(benchmark::State& state, F f) {
  Data& d = D();
  for (auto _ : state) {
    f(d);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kN);
}

template <class F>
void Loop(benchmark::State& state, const TVec& src, F f) {
  Run(state, [&](Data& d) {
    const float* x = src.Values();
    for (int i = 0; i < kN; ++i) d.out32[i] = f(x[i]);
    benchmark::DoNotOptimize(d.out32.data());
  });
}

template <class F>
void CplxLoop(benchmark::State& state, F f) {
  Run(state, [&](Data& d) {
    for (int i = 0; i < kN; ++i) d.cout[i] = f(d.cin[i]);
    benchmark::DoNotOptimize(d.cout.data());
  });
}

void BM_TVec_Sin(benchmark::State& s) { Run(s, [](Data& d) { d.out.Sin(d.phase); }); }
void BM_StdLoop_Sin(benchmark::State& s) { Loop(s, D().phase, [](float x) { return std::sin(x); }); }
void BM_TVec_SinLargeArgs(benchmark::State& s) { Run(s, [](Data& d) { d.out.Sin(d.tone); }); }
// The library's header declares its wider functions only to units built for those instruction sets.
extern "C" __m512 Sleef_sinf16_u10avx512f(__m512);
extern "C" __m256 Sleef_sinf8_u10avx2(__m256);
__attribute__((target("avx512f"))) void LibrarySin512(const float* x, float* y, int n) {
  for (int i = 0; i + 16 <= n; i += 16) _mm512_storeu_ps(y + i, Sleef_sinf16_u10avx512f(_mm512_loadu_ps(x + i)));
}
__attribute__((target("avx2,fma"))) void LibrarySin256(const float* x, float* y, int n) {
  for (int i = 0; i + 8 <= n; i += 8) _mm256_storeu_ps(y + i, Sleef_sinf8_u10avx2(_mm256_loadu_ps(x + i)));
}
void BM_LibrarySin_LargeArgs(benchmark::State& s) {
  const bool wide = __builtin_cpu_supports("avx512f");
  Run(s, [wide](Data& d) {
    d.out32.resize(kN);
    (wide ? LibrarySin512 : LibrarySin256)(d.tone.Values(), d.out32.data(), kN);
    benchmark::DoNotOptimize(d.out32.data());
  });
}
void BM_StdLoop_SinLargeArgs(benchmark::State& s) { Loop(s, D().tone, [](float x) { return std::sin(x); }); }
void BM_TVec_Exp(benchmark::State& s) { Run(s, [](Data& d) { d.out.Exp(d.expo); }); }
void BM_StdLoop_Exp(benchmark::State& s) { Loop(s, D().expo, [](float x) { return std::exp(x); }); }
void BM_TVec_Ln(benchmark::State& s) { Run(s, [](Data& d) { d.out.Ln(d.pos); }); }
void BM_StdLoop_Ln(benchmark::State& s) { Loop(s, D().pos, [](float x) { return std::log(x); }); }

// Complex data: the composed functions against std::complex<float>.
void BM_TVec_CplxSin(benchmark::State& s) { Run(s, [](Data& d) { d.out.Sin(d.cplx); }); }
void BM_StdLoop_CplxSin(benchmark::State& s) { CplxLoop(s, [](std::complex<float> z) { return std::sin(z); }); }
void BM_TVec_CplxExp(benchmark::State& s) { Run(s, [](Data& d) { d.out.Exp(d.cplx); }); }
void BM_StdLoop_CplxExp(benchmark::State& s) { CplxLoop(s, [](std::complex<float> z) { return std::exp(z); }); }
void BM_TVec_CplxLn(benchmark::State& s) { Run(s, [](Data& d) { d.out.Ln(d.cplx); }); }
void BM_StdLoop_CplxLn(benchmark::State& s) { CplxLoop(s, [](std::complex<float> z) { return std::log(z); }); }
void BM_TVec_CplxArcSin(benchmark::State& s) { Run(s, [](Data& d) { d.out.ArcSin(d.cplx); }); }
void BM_StdLoop_CplxArcSin(benchmark::State& s) { CplxLoop(s, [](std::complex<float> z) { return std::asin(z); }); }

}  // namespace

BENCHMARK(BM_TVec_Sin);
BENCHMARK(BM_StdLoop_Sin);
BENCHMARK(BM_TVec_SinLargeArgs);
BENCHMARK(BM_LibrarySin_LargeArgs);
BENCHMARK(BM_StdLoop_SinLargeArgs);
BENCHMARK(BM_TVec_Exp);
BENCHMARK(BM_StdLoop_Exp);
BENCHMARK(BM_TVec_Ln);
BENCHMARK(BM_StdLoop_Ln);
BENCHMARK(BM_TVec_CplxSin);
BENCHMARK(BM_StdLoop_CplxSin);
BENCHMARK(BM_TVec_CplxExp);
BENCHMARK(BM_StdLoop_CplxExp);
BENCHMARK(BM_TVec_CplxLn);
BENCHMARK(BM_StdLoop_CplxLn);
BENCHMARK(BM_TVec_CplxArcSin);
BENCHMARK(BM_StdLoop_CplxArcSin);
