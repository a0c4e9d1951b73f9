#include <benchmark/benchmark.h>

#include <string>

#include "RowCheck.h"
#include "expr/KalExpression.h"

// Compiling long texts: a flat chain x+x+...+x and brackets nested as deep, (x+(x+(...))), of
// 1,000, 10,000 and 100,000 terms. "per_term" is the time per term: flat across the sizes when
// compiling takes time linear in the text. A round compiles the text and frees the chain again.
// The runner (scripts/bench) sets the flat chain of 100,000 terms beside Python's ast.parse of
// the same text (bench/peers/expr_compile.py; Python refuses brackets nested deeper than 200);
// the result checked is the number of operations, nodes of the chain against operator nodes of
// the syntax tree.

namespace {

using namespace kalvo;

std::string Text(bool Nested, int64_t Terms) {
  std::string s;
  if (Nested) {
    for (int64_t k = 1; k < Terms; ++k) s += "(x+";
    s += "x";
    s.append(static_cast<size_t>(Terms - 1), ')');
  } else {
    s = "x";
    for (int64_t k = 1; k < Terms; ++k) s += "+x";
  }
  return s;
}

void PerTerm(benchmark::State& State, int64_t Terms) {
  State.counters["per_term"] = benchmark::Counter(static_cast<double>(Terms), benchmark::Counter::kIsIterationInvariantRate |
                                                                                 benchmark::Counter::kInvert);
}

int32_t ChainLength(const TKalExpression& e) {
  int32_t n = 0;
  for (const TExprRec* r = e.Expressions(0).Compiled; r; r = r->Next) ++n;
  return n;
}

void BM_Compile(benchmark::State& State, bool Nested) {
  const std::string text = Text(Nested, State.range(0));
  TKalExpression e;
  e.DefineDouble("x").DoubleValue = 1;
  kalvo::bench::FirstCall(State, [&] { e.AddExpression(text); });
  const double nodes = ChainLength(e);
  kalvo::bench::KeepResult(&nodes, 1);
  e.ClearExpressions();
  for (auto _ : State) {
    e.AddExpression(text);
    e.ClearExpressions();
  }
  PerTerm(State, State.range(0));
}

}  // namespace

BENCHMARK_CAPTURE(BM_Compile, Flat, false)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compile, Nested, true)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
