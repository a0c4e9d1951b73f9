#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "RowCheck.h"
#include "numeric/Kalvo.h"

// Vector arithmetic through TVec (checks, dispatch by the complex flags, the kernel call) beside
// the same loop on raw arrays of the same alignment, on 64 and 1,000,000 singles. Read the ratio
// of each TVec row to the Raw row below it. The runner sets the in-place scale of 1,000,000 beside
// NumPy (bench/peers/elementwise.py, the same values); the result checked is that of the first
// call.

namespace {

using kalvo::TVec;

constexpr float kScale = 1.0000001f;  // keeps repeated in-place scaling finite

/// Two operands and a result as vectors, and raw 64-byte aligned arrays with the same values.
struct Data {
  int32_t n;
  TVec a, b, out;
  float *ra, *rb, *rout;
  explicit Data(int32_t N) : n(N) {
    a.Size(n);
    b.Size(n);
    out.Size(n);
    const size_t bytes = (static_cast<size_t>(n) * 4 + 63) / 64 * 64;
    ra = static_cast<float*>(std::aligned_alloc(64, bytes));
    rb = static_cast<float*>(std::aligned_alloc(64, bytes));
    rout = static_cast<float*>(std::aligned_alloc(64, bytes));
    for (int32_t i = 0; i < n; ++i) {
      // -1 + 2 frac(i Step), as the peer makes its operand
      ra[i] = a.Values()[i] = static_cast<float>(-1 + 2 * std::fmod(i * 0.6180339887498949, 1.0));
      // Factors close to 1, so that repeated in-place products stay normal numbers.
      rb[i] = b.Values()[i] = i % 2 ? 1.0000001f : 0.9999999f;
      rout[i] = out.Values()[i] = 0;
    }
  }
  ~Data() {
    std::free(ra);
    std::free(rb);
    std::free(rout);
  }
};

template <class F>
void Run(benchmark::State& state, F f) {
  Data d(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    f(d);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Add_TVec(benchmark::State& s) { Run(s, [](Data& d) { d.out.Add(d.a, d.b); }); }
void BM_Add_Raw(benchmark::State& s) {
  Run(s, [](Data& d) {
    for (int32_t i = 0; i < d.n; ++i) d.rout[i] = d.ra[i] + d.rb[i];
  });
}
void BM_AddInPlace_TVec(benchmark::State& s) { Run(s, [](Data& d) { d.out.Add(d.b); }); }
void BM_AddInPlace_Raw(benchmark::State& s) {
  Run(s, [](Data& d) {
    for (int32_t i = 0; i < d.n; ++i) d.rout[i] += d.rb[i];
  });
}
void BM_Mul_TVec(benchmark::State& s) { Run(s, [](Data& d) { d.out.Mul(d.a, d.b); }); }
void BM_Mul_Raw(benchmark::State& s) {
  Run(s, [](Data& d) {
    for (int32_t i = 0; i < d.n; ++i) d.rout[i] = d.ra[i] * d.rb[i];
  });
}
void BM_MulInPlace_TVec(benchmark::State& s) { Run(s, [](Data& d) { d.a.Mul(d.b); }); }
void BM_MulInPlace_Raw(benchmark::State& s) {
  Run(s, [](Data& d) {
    for (int32_t i = 0; i < d.n; ++i) d.ra[i] *= d.rb[i];
  });
}
void BM_Scale_TVec(benchmark::State& s) {
  Data d(static_cast<int32_t>(s.range(0)));
  kalvo::bench::FirstCall(s, [&] { d.a.Mul(kScale); });
  kalvo::bench::KeepResult(d.a.Values(), d.a.Length());
  for (auto _ : s) {
    d.a.Mul(kScale);
    benchmark::ClobberMemory();
  }
  s.SetItemsProcessed(s.iterations() * s.range(0));
}
void BM_Scale_Raw(benchmark::State& s) {
  Run(s, [](Data& d) {
    for (int32_t i = 0; i < d.n; ++i) d.ra[i] *= kScale;
  });
}

}  // namespace

#define KALVO_PAIR(Name)                         \
  BENCHMARK(BM_##Name##_TVec)->Arg(64)->Arg(1000000); \
  BENCHMARK(BM_##Name##_Raw)->Arg(64)->Arg(1000000);

KALVO_PAIR(Add)
KALVO_PAIR(AddInPlace)
KALVO_PAIR(Mul)
KALVO_PAIR(MulInPlace)
KALVO_PAIR(Scale)
