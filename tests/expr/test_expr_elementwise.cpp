// Element-wise words (round, trunc, sqrt, sqr, abs, "%", "!") and the two-argument max and min.
#include <cmath>

#include "BuiltinsFixture.h"

namespace kalvo::testing {
namespace {

TEST_F(BuiltinsTest, ElementwiseWords) {
  e.DefineVector("h").GetVector()->SetIt(false, {0.5f, 1.5f, 2.5f, -2.5f, -2.7f, 2.6f});
  ExpectShown({
      {"round(2.5)", "2"}, {"round(3.5)", "4"}, {"round(-2.5)", "-2"}, {"round(2.7-3.5*i)", "(3,-4)"},
      {"round(h)", "v[0 2 2 -2 -3 3]"},
      {"trunc(-2.7)", "-2"}, {"trunc(2.7-3.7*i)", "(2,-3)"}, {"trunc(h)", "v[0 1 2 -2 -2 2]"},
      {"round(nan)", "nan"}, {"trunc(inf)", "inf"},
      {"sqrt(-4)", "nan"}, {"sqrt(-4+0*i)", "(0,2)"}, {"sqrt(u)", "v[1 1.41421354 1.73205078 2 2.23606801 2.44948983]"},
      {"sqr(1+2*i)", "(-3,4)"}, {"sqr(-3)", "9"}, {"sqr(m)", "m2x3[1 4 9 16 25 36]"},
      {"abs(3+4*i)", "5"}, {"abs(-2)", "2"}, {"abs(v)", "v[1 5 3]"}, {"abs(cm)", "m2x2[2.23606801 5 7.81024981 10.630146]"},
      {"50%", "0.5"}, {"v%", "v[0.00999999978 -0.049999997 0.0299999993]"}, {"(2*i)%", "(0,0.0199999996)"},
      {"5!", "120"}, {"2.6!", "6"}, {"0!", "1"}, {"30!", "2.65252851e+32"}, {"34!", "inf"}, {"(-1)!", "nan"},
      {"1e10!", "inf"}, {"(-1e10)!", "nan"}, {"u!", "v[1 2 6 24 120 720]"}, {"h!", "v[1 2 2 nan nan 6]"},
  });
}

TEST_F(BuiltinsTest, SqrtOfDoubleKeepsDoublePrecision) {
  // A variable: a constant argument would be folded into a single-precision literal.
  TValueRec& d = e.DefineDouble("d");
  d.DoubleValue = 2;
  EXPECT_EQ(e.Evaluate(e.AddExpression("sqrt(d)")).DoubleValue, std::sqrt(2.0));
  d.DoubleValue = 0.1;
  EXPECT_EQ(e.Evaluate(e.AddExpression("sqr(d)")).DoubleValue, static_cast<double>(static_cast<long double>(0.1) * 0.1));
}

TEST_F(BuiltinsTest, FactorialRefusesComplex) {
  ExpectShown({{"(1+i)!", "EKalParseError: Factorial: Complex argument not supported!"}});
  ExpectEvaluationErrors(e, {{"cv!", "EKalParseError: Factorial: Complex argument not supported!"},
                             {"cm!", "EKalParseError: Factorial: Complex argument not supported!"},
                             {"sqr(nothing)", "EKalParseError: Unrecognized function or undefined variable!"}});
}

TEST_F(BuiltinsTest, TwoArgumentMaxAndMin) {
  e.DefineVector("a").GetVector()->SetIt(false, {1, 7});
  ExpectShown({
      {"max(1, 2)", "2"}, {"max(2, 1)", "2"}, {"min(1, 2)", "1"}, {"min(2, 1)", "1"},
      // A NaN fails the comparison: max keeps the second, min the first.
      {"max(nan, 1)", "1"}, {"max(1, nan)", "nan"}, {"min(nan, 1)", "nan"}, {"min(1, nan)", "1"},
      // Each side is reduced first; lengths need not agree.
      {"max(a, u)", "7"}, {"min(v, 2)", "-5"}, {"max(m, v)", "6"}, {"min(mt, a)", "1"},
      {"max(1.1, 1)", "1.10000002"},
      // Complex values take the order by magnitude.
      {"max(i, 1)", "(0,1)"}, {"max(2*i, 1)", "(0,2)"}, {"min(2*i, 1)", "(1,0)"},
      {"max(v, 2*i)", "(3,0)"}, {"max(cv, 1)", "(-3,0.5)"}, {"min(cv, 10)", "(1,2)"},
  });
}

}  // namespace
}  // namespace kalvo::testing
