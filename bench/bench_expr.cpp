#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/PeerTimes.h"
#include "expr/ExprDispatch.h"
#include "expr/KalExpression.h"

// The expression language compiled once and evaluated repeatedly: a*sin(2*pi*f*t) + b over
// 1,000,000 samples beside the same expression in NumPy float32, and the cost per node of
// evaluating on one-element values.

namespace {

using namespace kalvo;

constexpr int kN = 1'000'000;

/// sin of a double or a vector, registered by the benchmark as a host function.
void SinCallback(TExprRec* Node) {
  static const TUnaryBodies bodies = {
      +[](TExprRec* n) { n->Result.DoubleValue = std::sin(static_cast<TSample>(n->Args[0]->DoubleValue)); },
      nullptr,
      +[](TExprRec* n) { n->Result.GetVector()->Sin(*n->Args[0]->GetVector()); },
      nullptr,
  };
  UnarySameType(Node, bodies);
}

/// t: n samples of time at 48 kHz; w: the phases 2·pi·1000·t; a, b, f: doubles.
struct Setup {
  TVec t, w;
  TKalExpression e;
  explicit Setup(int n, const char* text) {
    t.Size(n);
    t.Ramp(0, 1.0f / 48000);
    w.Mul(t, static_cast<TSample>(2 * 3.14159265f * 1000));
    e.DefineVector("w", &w);
    e.AddFunction("sin", SinCallback, 1, "sin(x)");
    e.DefineDouble("a").DoubleValue = 0.5;
    e.DefineDouble("b").DoubleValue = 0.25;
    e.DefineDouble("f").DoubleValue = 1000;
    e.DefineVector("t", &t);
    e.AddExpression(text);
    e.Evaluate();  // the first evaluation chooses the bodies
  }
};

int32_t ChainLength(const TKalExpression& e) {
  int32_t n = 0;
  for (const TExprRec* r = e.Expressions(0).Compiled; r; r = r->Next) ++n;
  return n;
}

/// A compiled text evaluated over 1,000,000 samples: the sine wave, and the sine alone over the
/// same phases (its share of the whole).
void BM_Expr(benchmark::State& state, const char* Text) {
  Setup s(kN, Text);
  for (auto _ : state) benchmark::DoNotOptimize(s.e.EvaluateVector()->Values());
  state.SetItemsProcessed(state.iterations() * kN);
}

/// The same work in NumPy float32 (bench/peers/expr.py).
void BM_NumPy(benchmark::State& state, const char* Name) {
  static const auto times = kalvo::bench::RunPeerScript("expr.py");
  kalvo::bench::ReportPeerRow(state, times, Name);
  state.SetItemsProcessed(state.iterations() * kN);
}

/// Cost per node on one-element values: the evaluator's own overhead plus the smallest bodies
/// (the sine chain on one-element vectors; doubles only, one operation a node).
void BM_Expr_PerNode(benchmark::State& state, const char* Text) {
  Setup s(1, Text);
  const int32_t nodes = ChainLength(s.e);
  for (auto _ : state) benchmark::DoNotOptimize(&s.e.Evaluate());
  state.counters["nodes"] = nodes;
  state.counters["time_per_node"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Expr, SinWave, "a*sin(2*pi*f*t) + b")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NumPy, SinWave, "ExprSin")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Expr, SineOnly, "sin(w)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NumPy, SineOnly, "SineOnly")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Expr_PerNode, Vector1, "a*sin(2*pi*f*t) + b");
BENCHMARK_CAPTURE(BM_Expr_PerNode, Double, "a*b + f - a/b*f + b - a*f");
