/*
 * Each row passes a lambda to one shared runner, which applies it to a single set of input arrays
 * built on first use and kept for the whole process. The lambda is called once outside the timed
 * loop, its output is handed over for checking, and then it is timed. Every row writes to the same
 * output array. Out-of-place rows rebuild it from untouched inputs, while in-place rows carry it
 * from pass to pass, so their operands are chosen to keep it finite.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "RowCheck.h"
#include "platform/prims/Arith.h"
#include "platform/prims/VectorMath.h"

// The primitives against the plain loops they replace, on 1,000,000 singles. The runner
// (scripts/bench) sets the Prims rows beside the same work in NumPy (bench/peers/elementwise.py);
// the result checked is that of each row's first call, on the data as made (the in-place rows
// work on a copy of a).

namespace {

constexpr int kN = 1'000'000;

// Values spread evenly over [Lo, Hi): Lo + (Hi - Lo) frac(i Step), the same in the peer script.
void Spread(std::vector<float>& V, double Step, double Lo, double Hi) {
  // With Step 0.618 over [-1, 1), i = 0 gives -1, i = 1 gives -1 + 2 * 0.618 = 0.236, and i = 2
  // gives frac(1.236) = 0.236, hence -0.528.
  for (size_t i = 0; i < V.size(); ++i)
    V[i] = static_cast<float>(Lo + (Hi - Lo) * std::fmod(static_cast<double>(i) * Step, 1.0));
}

struct Data {
  std::vector<float> a, b, out, near1, phase, expo, pos;
  Data() : a(kN), b(kN), near1(kN), phase(kN), expo(kN), pos(kN) {
    Spread(a, 0.6180339887498949, -1, 1);
    Spread(b, 0.7548776662466927, -1, 1);
    Spread(phase, 0.5698402909980532, -10 * M_PI, 10 * M_PI);
    // The bounds keep exp inside the range of a float: exp(20) is about 4.9e8 and exp(-20) about
    // 2e-9.
    Spread(expo, 0.8191725133961645, -20, 20);
    // The lower bound stays above zero so that every logarithm is finite, from about -6.9 to 6.9.
    Spread(pos, 0.4142135623730950, 1e-3, 1e3);
    // factors close to 1, so that repeated in-place products stay normal numbers
    for (int i = 0; i < kN; ++i) near1[i] = i % 2 ? 1.0000001f : 0.9999999f;
    // This assignment also gives out its size, as the initializer list leaves it empty, so it must
    // follow the filling of a.
    out = a;
  }
};

// Built on the first call, which Run makes ahead of its timed loop, so filling the arrays is not
// measured.
Data& D() {
  static Data d;
  return d;
}

template <class F>
void Run(benchmark::State& state, F f) {
  Data& d = D();
  kalvo::bench::FirstCall(state, [&] { f(d); });
  // Must stay ahead of the loop, because the in-place rows change out on every pass.
  kalvo::bench::KeepResult(d.out.data(), kN);
  for (auto _ : state) {
    f(d);
    // Together with the clobber below, this makes the compiler treat the stored results as read,
    // so it cannot drop the loops.
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kN);
}

// The nearest float is 1 + 2^-23, so one pass grows a value by about one part in eight million.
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
// The float argument selects the single-precision overload, so both rows work in singles; the same
// holds for exp and log.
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

}  // namespace

BENCHMARK(BM_Add_Prims);
BENCHMARK(BM_Add_Loop);
BENCHMARK(BM_Mul_Prims);
BENCHMARK(BM_Mul_Loop);
BENCHMARK(BM_AddInPlace_Prims);
BENCHMARK(BM_AddInPlace_Loop);
BENCHMARK(BM_MulInPlace_Prims);
BENCHMARK(BM_MulInPlace_Loop);
BENCHMARK(BM_ScaleOut_Prims);
BENCHMARK(BM_ScaleOut_Loop);
BENCHMARK(BM_Scale_Prims);
BENCHMARK(BM_Scale_Loop);
BENCHMARK(BM_Sin_Prims);
BENCHMARK(BM_Sin_StdLoop);
BENCHMARK(BM_Exp_Prims);
BENCHMARK(BM_Exp_StdLoop);
BENCHMARK(BM_Ln_Prims);
BENCHMARK(BM_Ln_StdLoop);

