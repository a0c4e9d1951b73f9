// The word table: names without case, overloads by argument count, replacement of words and
// the default vocabulary's constants and operators.
#include <cmath>
#include <cstring>

#include "ExprFixture.h"

namespace kalvo::testing {
namespace {

TEST(ExprWords, NamesAreFoundWithoutRegardToCase) {
  TKalExpression e;
  // The name is stored in lower case, so "LogN" comes back as "logn" whichever spelling is looked
  // up.
  e.AddFunction("LogN", TestFunctionCallback, 2, "logN(x,n)");
  ASSERT_NE(e.FindWord("logn"), nullptr);
  EXPECT_EQ(e.FindWord("LOGN")->Name, "logn");
  int32_t index = -1;
  EXPECT_TRUE(e.Words().Find("PI", index));
  EXPECT_EQ(e.Words().Items(index)->Name, "pi");
  // The table stays sorted as the tokenizer inserts unknown names.
  e.AddExpression("zeta + alpha + Mid");
  // The comparison is strict and ignores case, so a second entry differing from its neighbour only
  // in case fails here as well as one out of order.
  for (int32_t i = 1; i < e.Words().Count(); ++i)
    EXPECT_LT(CompareText(e.Words().Items(i - 1)->Name, e.Words().Items(i)->Name), 0) << i;
}

// The constants are floats widened to double: pi is 3.1415927f, not the double nearest to pi, so a
// comparison with a double-precision literal would fail.
TEST(ExprWords, DefaultConstantsCarrySinglePrecision) {
  TKalExpression e;
  struct Case {
    const char* name;
    float value;
    const char* help;
  };
  const Case cases[] = {
      {"pi", 3.1415927f, "Pi"},         {"twopi", 6.2831855f, "2*Pi"},
      {"sqrt2pi", 2.5066283f, "Sqrt(2*Pi"}, {"gold", 1.618034f, "Golden Mean = (1 + Sqrt(5))/2"},
      {"invpi180", 57.29578f, "180/Pi"}, {"cgold", 0.38196602f, "2 - GOLD"},
  };
  for (const Case& c : cases) {
    const TExprWord* w = e.FindWord(c.name);
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_EQ(w->Value->DoubleValue, static_cast<double>(c.value)) << c.name;
    EXPECT_EQ(w->GetDescription(), c.help);
  }
  for (const char* text : {"pi", "PI", "Pi"}) {
    // Dropping the previous text leaves one expression in the list, so each spelling is evaluated
    // alone.
    e.ClearExpressions();
    e.AddExpression(text);
    EXPECT_EQ(e.Evaluate().DoubleValue, static_cast<double>(3.1415927f)) << text;
  }
  const double nan = e.FindWord("nan")->Value->DoubleValue;
  EXPECT_TRUE(std::isnan(nan));
  // NaN is unequal even to itself, so it is tested by class and sign bit; the stored constant is
  // the negative one.
  EXPECT_TRUE(std::signbit(nan));
  EXPECT_EQ(e.FindWord("inf")->Value->DoubleValue, INFINITY);
  const TCplx i = e.FindWord("i")->Value->ComplexValue;
  EXPECT_EQ(i.Re, 0);
  EXPECT_EQ(i.Im, 1);
  EXPECT_TRUE(std::isnan(e.FindWord("cnan")->Value->ComplexValue.Im));
  EXPECT_EQ(e.FindWord("cinf")->Value->ComplexValue.Re, INFINITY);
  const TExprWord* colon = e.FindWord(":");
  ASSERT_NE(colon, nullptr);
  EXPECT_EQ(colon->Precedence, 30);
  EXPECT_EQ(e.FindWord("=")->Precedence, 200);
}

// Adding a function under an existing name fills the slot of its argument count and leaves the
// other slots alone. Funcs and Descriptions are both indexed by that count, so max(x) sits in slot
// 1 and max(a,b) in slot 2.
TEST(ExprWords, OverloadsMergeAndArgumentCountsAreChecked) {
  TKalExpression e;
  e.AddFunction("max", TestFunctionCallback, 2, "max(a,b)");
  e.AddFunction("max", TestVaryingCallback, 1, "max(x)");
  const TExprWord* max = e.FindWord("max");
  EXPECT_NE(max->Funcs[1], nullptr);
  EXPECT_NE(max->Funcs[2], nullptr);
  EXPECT_EQ(max->Descriptions[1], "max(x)");
  e.AddExpression("max(7)");
  EXPECT_EQ(e.Evaluate().DoubleValue, 42);
  e.AddExpression("max(7, 1)");
  // The results tell the overloads apart: one argument gives 42, two give 15. The first expression
  // is still in the list, so this is the value of the one added last.
  EXPECT_EQ(e.Evaluate().DoubleValue, 15);

  TExprWord* sin = new TExprFunction("fn", TestFunctionCallback, 1, "fn(x)");
  e.AddWord(sin);
  e.AddVaryingFunction("rnd", TestVaryingCallback, 0, "rnd()");
  e.AddOperator("!", TestFunctionCallback, 1, 10, "x!");
  // Nine arguments are refused by each word class under its own name, while constants and brackets
  // refuse any count.
  EXPECT_EQ(ErrorOf([&] { sin->SetNFuncArg(9); }), "EKalParseError: TExprFunction.SetNFuncArg: Too many arguments: fn");
  EXPECT_EQ(ErrorOf([&] { e.FindWord("rnd")->SetNFuncArg(9); }),
            "EKalParseError: TExprVaryingFunction.SetNFuncArg: Too many arguments: rnd");
  EXPECT_EQ(ErrorOf([&] { e.FindWord("!")->SetNFuncArg(9); }),
            "EKalParseError: TExprOperator.SetNFuncArg: Too many arguments: !");
  EXPECT_EQ(ErrorOf([&] { e.FindWord("pi")->SetNFuncArg(1); }), "EKalParseError: Argument count can not be set for \"pi\"");
  EXPECT_EQ(ErrorOf([&] { e.FindWord("(")->SetNFuncArg(1); }), "EKalParseError: Argument count can not be set for \"(\"");
  EXPECT_EQ(ErrorOf([&] { e.AddFunction("many", TestFunctionCallback, 9, ""); }),
            "EKalParseError: TExprFunction.SetNFuncArg: Too many arguments: many");
  // A refused registration leaves no half-made word in the table.
  EXPECT_EQ(e.FindWord("many"), nullptr);
  // Three is within the limit, so setting it succeeds; only GetFunc finds that "fn" has an
  // overload for one argument and none for three.
  sin->SetNFuncArg(3);
  EXPECT_EQ(ErrorOf([&] { sin->GetFunc(); }), "EKalParseError: No \"fn\" overload accepts 3 arguments!  ");
}

TEST(ExprWords, OperatorsAndVariablesReplaceWordsOfTheirName) {
  TKalExpression e;
  e.AddOperator("+", MulCallback, 2, 40, "x+y");  // replaces: operators are not merged
  e.AddExpression("2 + 3");
  // The replaced operator multiplies: 2 * 3 = 6, where the default one would give 5.
  EXPECT_EQ(e.Evaluate().DoubleValue, 6);

  // A variable named pi replaces the constant in this object only.
  TKalExpression other;
  e.DefineDouble("pi").DoubleValue = 5;
  e.ClearExpressions();
  e.AddExpression("pi");
  EXPECT_EQ(e.Evaluate().DoubleValue, 5);
  other.AddExpression("pi");
  EXPECT_EQ(other.Evaluate().DoubleValue, static_cast<double>(3.1415927f));

  // A variable under a function's name replaces the function rather than vanishing into it.
  e.AddFunction("f", TestFunctionCallback, 1, "f(x)");
  TValueRec& f = e.DefineDouble("f");
  f.DoubleValue = 4;
  EXPECT_EQ(e.FindWord("f")->Kind, ewVariable);
  // The word holds the very record that DefineDouble returned, so writing through the reference
  // sets the variable without another call.
  EXPECT_EQ(e.FindWord("f")->Value.get(), &f);
}

TEST(ExprWords, ReplacingAWordDropsTheChainsThatUseIt) {
  TKalExpression e;
  e.AddExpression("x*2");  // x is unknown: an undefined variable
  EXPECT_EQ(e.FindWord("x")->Kind, ewVariable);
  EXPECT_EQ(ErrorOf([&] { e.Evaluate(); }), "EKalParseError: Unrecognized function or undefined variable!");
  // The chain exists even though evaluating it failed. Without this check, the null expected after
  // the redefinition would prove nothing.
  ASSERT_NE(e.Expressions(0).Compiled, nullptr);
  TVec v;
  SetValues(v, {1, 2, 3});
  e.DefineVector("x", &v);
  EXPECT_EQ(e.Expressions(0).Compiled, nullptr);
  // Evaluating builds the chain again, now against the vector, which is what the next assertion
  // relies on.
  EXPECT_EQ(ValuesOf(*e.EvaluateVector()), (std::vector<float>{2, 4, 6}));
  ASSERT_NE(e.Expressions(0).Compiled, nullptr);
  e.DefineDouble("x").DoubleValue = 5;
  EXPECT_EQ(e.Expressions(0).Compiled, nullptr);
  EXPECT_EQ(e.Evaluate().DoubleValue, 10);
  // Neither doubling x nor replacing it by a number wrote into the caller's vector.
  EXPECT_EQ(ValuesOf(v), (std::vector<float>{1, 2, 3}));
}

// Both kinds of variable must go: x was defined explicitly, y entered the table only as an unknown
// name in the expression text.
TEST(ExprWords, ClearRemovesVariablesAndKeepsTheVocabulary) {
  TKalExpression e;
  e.DefineVector("x");
  e.AddExpression("x + y");
  e.Clear();
  EXPECT_EQ(e.ExpressionCount(), 0);
  EXPECT_EQ(e.Literals().Count(), 0);
  EXPECT_EQ(e.FindWord("x"), nullptr);
  EXPECT_EQ(e.FindWord("y"), nullptr);
  EXPECT_NE(e.FindWord("pi"), nullptr);
  EXPECT_NE(e.FindWord("+"), nullptr);
  EXPECT_NE(e.FindWord(","), nullptr);
}

}  // namespace
}  // namespace kalvo::testing
