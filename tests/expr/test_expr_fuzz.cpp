// Random token strings through compilation and evaluation: every text gives a value or one of
// the system's errors, never a crash, a leak or a hang (the sanitizers watch the rest).
#include <random>

#include "ExprFixture.h"

namespace kalvo::testing {
namespace {

TEST_F(ExprTest, RandomTokenStringsGiveValuesOrErrors) {
  const char* tokens[] = {"x",   "v",   "m",   "c",   "1",    "2.5", "0",   "3",    "i",  "pi",  "nan", "inf",
                          "+",   "-",   "*",   "/",   "=",    ":",   "(",   ")",    ",",  "^",   "^@",  "not",
                          "'a'", "\"", "$f",  "$",   ".",    "e",   "1e1", "2i",   " ",  "#",   "max", "f",
                          "sin", "randg", "rnd", "(:)", ".*", "'",  "-@",  "zz",  "v(", "w(",  "((",  "))"};
  constexpr size_t kTokens = sizeof(tokens) / sizeof(tokens[0]);
  TVec vec;
  SetValues(vec, {1, -2, 3, 0.5f});
  std::mt19937 rng(20261217);
  std::uniform_int_distribution<size_t> pick(0, kTokens - 1);
  std::uniform_int_distribution<int> length(1, 10);
  int values = 0, errors = 0;
  for (int round = 0; round < 4000; ++round) {
    if (round % 200 == 0) {
      e.Clear();
      e.DefineDouble("x").DoubleValue = 2;
      e.DefineVector("v", &vec);
      e.DefineMatrix("m").Matrix->SetIt(2, 2, false, {1, 2, 3, 4});
      e.DefineComplex("c").ComplexValue = {1, 1};
    }
    std::string text;
    if (round % 2) {
      for (int k = length(rng); k > 0; --k) text += tokens[pick(rng)];
    } else {
      // Operands and operators in turn: texts that mostly compile and reach the bodies.
      const char* operands[] = {"x", "v", "m", "c", "2", "(v)", "(1:3)", "i", "-m", "(x = v)", "(m = c)", "(v + 1 = m)", "0:x", "u", "(u = m)", "(u = x)"};
      const char* ops[] = {"+", "-", "*", "/", "=", ":", "; "};
      std::uniform_int_distribution<size_t> pa(0, std::size(operands) - 1), po(0, std::size(ops) - 1);
      for (int k = length(rng) / 2 + 1; k > 0; --k) text += std::string(operands[pa(rng)]) + (k > 1 ? ops[po(rng)] : "");
    }
    e.ClearExpressions();
    try {
      e.SetExpressions(text);
      if (e.ExpressionCount() == 0) continue;
      for (int run = 0; run < 2; ++run) {
        const TValueRec& r = e.Evaluate();
        EXPECT_LE(r.ValueType, vtMatrix) << text;
      }
      ++values;
    } catch (const Exception&) {
      ++errors;
    }
  }
  // Both outcomes occur: the loop reaches the evaluator, not only the syntax checks.
  EXPECT_GT(values, 100);
  EXPECT_GT(errors, 100);
}

}  // namespace
}  // namespace kalvo::testing
