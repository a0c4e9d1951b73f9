#include <benchmark/benchmark.h>

#include <string>

#include "bench/PeerTimes.h"
#include "expr/KalExpression.h"

// Compiling long texts: a flat chain x+x+...+x and brackets nested as deep, (x+(x+(...))), of
// 1,000, 10,000 and 100,000 terms, beside Python's ast.parse of the same text
// (bench/peers/expr_compile.py). "per_term" is the time per term: flat across the sizes when
// compiling takes time linear in the text. A round compiles the text and frees the chain again.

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

void BM_Compile(benchmark::State& State, bool Nested) {
  const std::string text = Text(Nested, State.range(0));
  TKalExpression e;
  e.DefineDouble("x").DoubleValue = 1;
  for (auto _ : State) {
    e.AddExpression(text);
    e.ClearExpressions();
  }
  PerTerm(State, State.range(0));
}

/// The same text through ast.parse; Python refuses brackets nested deeper than 200.
void BM_AstParse(benchmark::State& State, bool Nested) {
  static const auto times = kalvo::bench::RunPeerScript("expr_compile.py");
  const std::string name = (Nested ? "Nested" : "Flat") + std::to_string(State.range(0));
  const auto it = times.find(name);
  if (it == times.end()) {
    State.SkipWithError("peer script did not run");
    return;
  }
  if (it->second < 0) {
    State.SkipWithError("ast.parse refuses this text");
    return;
  }
  for (auto _ : State) State.SetIterationTime(it->second);
  PerTerm(State, State.range(0));
}

}  // namespace

BENCHMARK_CAPTURE(BM_Compile, Flat, false)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AstParse, Flat, false)
    ->Arg(1'000)->Arg(10'000)->Arg(100'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compile, Nested, true)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AstParse, Nested, true)
    ->Arg(1'000)->Arg(10'000)->Arg(100'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
