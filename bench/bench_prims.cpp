#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "PeerTimes.h"
#include "platform/prims/Arith.h"
#include "platform/prims/VectorMath.h"

// The primitives against the plain loops they replace, on 1,000,000 singles, and the same work
// in NumPy (bench/peers/elementwise.py, run once; its median time per call is reported as the
// manual time of the NumPy rows). Compare the median rows of a run with repetitions.

namespace {

constexpr int kN = 1'000'000;

struct Data {
  std::vector<float> a, b, out, near1, phase, expo, pos;
  Data() : a(kN), b(kN), out(kN), near1(kN), phase(kN), expo(kN), pos(kN) {
    std::mt19937 rng(1);
    auto fill = [&rng](std::vector<float>& v, float lo, float hi) {
      std::uniform_real_distribution<float> d(lo, hi);
      for (auto& x : v) x = d(rng);
    };
    fill(a, -1, 1);
    fill(b, -1, 1);
    fill(phase, float(-10 * M_PI), float(10 * M_PI));
    fill(expo, -20, 20);
    fill(pos, 1e-3f, 1e3f);
    // factors close to 1, so that repeated in-place products stay normal numbers
    for (int i = 0; i < kN; ++i) near1[i] = i % 2 ? 1.0000001f : 0.9999999f;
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
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kN);
}

constexpr float kScale = 1.0000001f;  // keeps repeated in-place scaling finite

void BM_Add_Prims(benchmark::State& s) { Run(s, [](Data& d) { kalvo::prims::Add_32f(d.a.data(), d.b.data(), d.out.data(), kN); }); }
void BM_Add_Loop(benchmark::State& s) {
  Run(s, [](Data& d) {
    for (int i = 0; i < kN; ++i) d.out[i] = d.a[i] + d.b[i];
  });
}
void BM_Mul_Prims(benchmark::State& s) { Run(s, [](Data& d) { kalvo::prims::Mul_32f(d.a.data(), d.b.data(), d.out.data(), kN); }); }
void BM_Mul_Loop(benchmark::State& s) {
  Run(s, [](Data& d) {
    for (int i = 0; i < kN; ++i) d.out[i] = d.a[i] * d.b[i];
  });
}
void BM_AddInPlace_Prims(benchmark::State& s) { Run(s, [](Data& d) { kalvo::prims::Add_32f_I(d.b.data(), d.out.data(), kN); }); }
void BM_AddInPlace_Loop(benchmark::State& s) {
  Run(s, [](Data& d) {
    for (int i = 0; i < kN; ++i) d.out[i] += d.b[i];
  });
}
void BM_MulInPlace_Prims(benchmark::State& s) { Run(s, [](Data& d) { kalvo::prims::Mul_32f_I(d.near1.data(), d.out.data(), kN); }); }
void BM_MulInPlace_Loop(benchmark::State& s) {
  Run(s, [](Data& d) {
    for (int i = 0; i < kN; ++i) d.out[i] *= d.near1[i];
  });
}
void BM_ScaleOut_Prims(benchmark::State& s) { Run(s, [](Data& d) { kalvo::prims::MulC_32f(d.a.data(), d.out.data(), kN, kScale); }); }
void BM_ScaleOut_Loop(benchmark::State& s) {
  Run(s, [](Data& d) {
    for (int i = 0; i < kN; ++i) d.out[i] = d.a[i] * kScale;
  });
}
void BM_Scale_Prims(benchmark::State& s) { Run(s, [](Data& d) { kalvo::prims::MulC_32f_I(d.out.data(), kN, kScale); }); }
void BM_Scale_Loop(benchmark::State& s) {
  Run(s, [](Data& d) {
    for (int i = 0; i < kN; ++i) d.out[i] *= kScale;
  });
}

void BM_Sin_Prims(benchmark::State& s) { Run(s, [](Data& d) { kalvo::prims::Sin_32f_A24(d.phase.data(), d.out.data(), kN); }); }
void BM_Sin_StdLoop(benchmark::State& s) {
  Run(s, [](Data& d) {
    for (int i = 0; i < kN; ++i) d.out[i] = std::sin(d.phase[i]);
  });
}
void BM_Exp_Prims(benchmark::State& s) { Run(s, [](Data& d) { kalvo::prims::Exp_32f_A24(d.expo.data(), d.out.data(), kN); }); }
void BM_Exp_StdLoop(benchmark::State& s) {
  Run(s, [](Data& d) {
    for (int i = 0; i < kN; ++i) d.out[i] = std::exp(d.expo[i]);
  });
}
void BM_Ln_Prims(benchmark::State& s) { Run(s, [](Data& d) { kalvo::prims::Ln_32f_A24(d.pos.data(), d.out.data(), kN); }); }
void BM_Ln_StdLoop(benchmark::State& s) {
  Run(s, [](Data& d) {
    for (int i = 0; i < kN; ++i) d.out[i] = std::log(d.pos[i]);
  });
}

// The NumPy time per call of the operation, from one run of the peer script.
void BM_NumPy(benchmark::State& state, const char* op) {
  static const std::map<std::string, double> times = kalvo::bench::RunPeerScript("elementwise.py");
  kalvo::bench::ReportPeerRow(state, times, op);
  state.SetItemsProcessed(state.iterations() * kN);
}

}  // namespace

BENCHMARK(BM_Add_Prims);
BENCHMARK(BM_Add_Loop);
BENCHMARK_CAPTURE(BM_NumPy, Add, "Add")->UseManualTime()->Iterations(1);
BENCHMARK(BM_Mul_Prims);
BENCHMARK(BM_Mul_Loop);
BENCHMARK_CAPTURE(BM_NumPy, Mul, "Mul")->UseManualTime()->Iterations(1);
BENCHMARK(BM_AddInPlace_Prims);
BENCHMARK(BM_AddInPlace_Loop);
BENCHMARK_CAPTURE(BM_NumPy, AddInPlace, "AddInPlace")->UseManualTime()->Iterations(1);
BENCHMARK(BM_MulInPlace_Prims);
BENCHMARK(BM_MulInPlace_Loop);
BENCHMARK_CAPTURE(BM_NumPy, MulInPlace, "MulInPlace")->UseManualTime()->Iterations(1);
BENCHMARK(BM_ScaleOut_Prims);
BENCHMARK(BM_ScaleOut_Loop);
BENCHMARK_CAPTURE(BM_NumPy, ScaleOut, "ScaleOut")->UseManualTime()->Iterations(1);
BENCHMARK(BM_Scale_Prims);
BENCHMARK(BM_Scale_Loop);
BENCHMARK_CAPTURE(BM_NumPy, Scale, "Scale")->UseManualTime()->Iterations(1);
BENCHMARK(BM_Sin_Prims);
BENCHMARK(BM_Sin_StdLoop);
BENCHMARK_CAPTURE(BM_NumPy, Sin, "Sin")->UseManualTime()->Iterations(1);
BENCHMARK(BM_Exp_Prims);
BENCHMARK(BM_Exp_StdLoop);
BENCHMARK_CAPTURE(BM_NumPy, Exp, "Exp")->UseManualTime()->Iterations(1);
BENCHMARK(BM_Ln_Prims);
BENCHMARK(BM_Ln_StdLoop);
BENCHMARK_CAPTURE(BM_NumPy, Ln, "Ln")->UseManualTime()->Iterations(1);
