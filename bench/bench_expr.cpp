#include <benchmark/benchmark.h>

#include <cmath>

#include "RowCheck.h"
#include "expr/KalExpression.h"

// The expression language compiled once and evaluated repeatedly over 1,000,000 singles with the
// shipped vocabulary. The runner (scripts/bench) sets sin(x)*2+y beside the same formula in
// NumPy float32 (bench/peers/expr.py). Also the sine wave a*sin(2*pi*f*t) + b, the sine alone
// over the same phases (its share of the whole), and the cost per node of evaluating on
// one-element values.

namespace {

using namespace kalvo;

constexpr int kN = 1'000'000;

// Values spread evenly over [Lo, Hi): Lo + (Hi - Lo) frac(i Step), the same in the peer script.
void Spread(TVec& V, int N, double Step, double Lo, double Hi) {
  V.Size(N);
  for (int i = 0; i < N; ++i)
    V.Values()[i] = static_cast<TSample>(Lo + (Hi - Lo) * std::fmod(static_cast<double>(i) * Step, 1.0));
}

/// x: phases over +-10 pi; y: values in [-1, 1); t: n samples of time at 48 kHz; w: the phases
/// 2 pi 1000 t; a, b, f: doubles.
struct Setup {
  TVec x, y, t, w;
  TKalExpression e;
  Setup(int n, const char* text) {
    Spread(x, n, 0.5698402909980532, -10 * M_PI, 10 * M_PI);
    Spread(y, n, 0.7548776662466927, -1, 1);
    t.Size(n);
    t.Ramp(0, 1.0f / 48000);
    w.Mul(t, static_cast<TSample>(2 * 3.14159265f * 1000));
    e.DefineVector("x", &x);
    e.DefineVector("y", &y);
    e.DefineVector("w", &w);
    e.DefineVector("t", &t);
    e.DefineDouble("a").DoubleValue = 0.5;
    e.DefineDouble("b").DoubleValue = 0.25;
    e.DefineDouble("f").DoubleValue = 1000;
    e.AddExpression(text);
  }
};

int32_t ChainLength(const TKalExpression& e) {
  int32_t n = 0;
  for (const TExprRec* r = e.Expressions(0).Compiled; r; r = r->Next) ++n;
  return n;
}

/// A compiled text evaluated over 1,000,000 samples; the first evaluation chooses the bodies.
void BM_Expr(benchmark::State& state, const char* Text) {
  Setup s(kN, Text);
  kalvo::bench::FirstCall(state, [&] { s.e.Evaluate(); });
  kalvo::bench::KeepResult(s.e.EvaluateVector()->Values(), kN);
  for (auto _ : state) benchmark::DoNotOptimize(s.e.EvaluateVector()->Values());
  state.SetItemsProcessed(state.iterations() * kN);
}

/// Cost per node on one-element values: the evaluator's own overhead plus the smallest bodies
/// (the sine chain on one-element vectors; doubles only, one operation a node).
void BM_Expr_PerNode(benchmark::State& state, const char* Text) {
  Setup s(1, Text);
  s.e.Evaluate();
  const int32_t nodes = ChainLength(s.e);
  for (auto _ : state) benchmark::DoNotOptimize(&s.e.Evaluate());
  state.counters["nodes"] = nodes;
  state.counters["time_per_node"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Expr, SinTimes2PlusY, "sin(x)*2+y")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Expr, SinWave, "a*sin(2*pi*f*t) + b")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Expr, SineOnly, "sin(w)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Expr_PerNode, Vector1, "a*sin(2*pi*f*t) + b");
BENCHMARK_CAPTURE(BM_Expr_PerNode, Double, "a*b + f - a/b*f + b - a*f");
