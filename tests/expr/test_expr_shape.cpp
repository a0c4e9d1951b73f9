// Transpose, reverse, rotate, ramp and the random-value functions.
#include <cmath>

#include "BuiltinsFixture.h"

namespace kalvo::testing {
namespace {

// The data can be read back from the results: v is [1 -5 3] and u is 1 to 6. Transposing also
// conjugates, so (1,2) in cv comes out as (1,-2). A positive shift moves elements right and wraps:
// rotate(u, 1) brings the 6 to the front, and 7 on six elements acts like 1. Element k of a ramp
// is offset + k*step, so ramp(2, 1+i, 1-i) ends in (1,1) + (1,-1) = (2,0).
TEST_F(BuiltinsTest, ShapeWords) {
  ExpectShown({
      {"v'", "m3x1[1 -5 3]"},
      {"cv'", "m2x1[(1,-2) (-3,-0.5)]"},
      {"m'", "m3x2[1 4 2 5 3 6]"},
      {"cm'", "m2x2[(1,-2) (5,-6) (3,-4) (7,-8)]"},
      {"reverse(v)", "v[3 -5 1]"}, {"reverse(m)", "m2x3[3 2 1 6 5 4]"}, {"reverse(5)", "5"}, {"reverse(i)", "(0,1)"},
      {"rotate(u, 1)", "v[6 1 2 3 4 5]"}, {"rotate(u, -1)", "v[2 3 4 5 6 1]"}, {"rotate(u, 7)", "v[6 1 2 3 4 5]"},
      {"rotate(u, 2.000001)", "v[5 6 1 2 3 4]"}, {"rotate(5, 1)", "5"}, {"rotate(cv, 1)", "v[(-3,0.5) (1,2)]"},
      {"ramp(5, 0, 1)", "v[0 1 2 3 4]"}, {"ramp(3, 1, 0.5)", "v[1 1.5 2]"}, {"ramp(2.5, 0, 1)", "v[0 1]"},
      {"ramp(3, i, 1)", "v[(0,1) (1,1) (2,1)]"}, {"ramp(3, 0, i)", "v[(0,0) (0,1) (0,2)]"},
      {"ramp(2, 1+i, 1-i)", "v[(1,1) (2,0)]"},
  });
}

TEST_F(BuiltinsTest, ShapeMessages) {
  ExpectShown({
      {"5'", "EKalParseError: Transposition is not applicable on double/complex values"},
      {"i'", "EKalParseError: Transposition is not applicable on double/complex values"},
      {"random(1)", "EKalParseError: Syntax error in expression "},
      {"rotate(v)", "EKalParseError: No \"rotate\" overload accepts 1 arguments!  "},
  });
  // A shift has to be a whole real number within a small tolerance: 2.000001 passes in ShapeWords
  // and acts as 2, while 1.5 and i are refused. A matrix is refused even with a valid shift.
  ExpectEvaluationErrors(e, {
      {"rotate(u, 1.5)", "EKalvoException: The shift parameter to the rotate function must be an integer!"},
      {"rotate(u, -1.5)", "EKalvoException: The shift parameter to the rotate function must be an integer!"},
      {"rotate(u, i)", "EKalvoException: The shift parameter to the rotate function must be an integer!"},
      {"rotate(m, 1)", "EKalvoException: Rotate function for matrix type is not supported!"},
      {"ramp(v, 0, 1)", "EKalParseError: Unsupported value types: ramp ( vector, double, double )"},
      {"ramp(3, v, nothing)", "EKalParseError: Unrecognized function or undefined variable!"},
  });
}

TEST_F(BuiltinsTest, RandomValues) {
  SetExprRandomSeed(12345);
  e.AddExpression("random");
  e.AddExpression("randomg");
  // Were the 5 and 2 used to shift or scale the result, the moment checks for a mean of 0 and a
  // variance of 1 would fail.
  e.AddExpression("randg(5, 2)");
  std::vector<double> first[3];
  for (int k = 0; k < 2000; ++k)
    for (int s = 0; s < 3; ++s) first[s].push_back(e.Evaluate(s).DoubleValue);
  // random lies in [-1, 1) and spreads evenly; randomg and randg are standard normal whatever
  // randg's arguments.
  const auto mean = [](const std::vector<double>& x) {
    double m = 0;
    for (double v : x) m += v;
    return m / double(x.size());
  };
  // Sample variance with divisor n - 1, so it needs at least two values.
  const auto var = [&](const std::vector<double>& x) {
    const double m = mean(x);
    double s = 0;
    for (double v : x) s += (v - m) * (v - m);
    return s / double(x.size() - 1);
  };
  for (double v : first[0]) EXPECT_TRUE(v >= -1 && v < 1) << v;
  EXPECT_NEAR(mean(first[0]), 0, 0.05);
  // A uniform spread over an interval of width 2 has variance 2*2/12 = 1/3. The tolerances are
  // several standard errors wide for 2000 samples.
  EXPECT_NEAR(var(first[0]), 1.0 / 3, 0.03);
  for (int s = 1; s < 3; ++s) {
    EXPECT_NEAR(mean(first[s]), 0, 0.1) << s;
    EXPECT_NEAR(var(first[s]), 1, 0.1) << s;
  }
  EXPECT_NE(first[0][0], first[0][1]);
  // The same seed repeats the values.
  SetExprRandomSeed(12345);
  // The replay keeps the order of the sampling loop, all three expressions in each round, because
  // a different order could hand the draws to other expressions.
  for (int k = 0; k < 5; ++k)
    for (int s = 0; s < 3; ++s) EXPECT_EQ(e.Evaluate(s).DoubleValue, first[s][static_cast<size_t>(k)]) << s << " " << k;
  // Never folded: random*2 stays a varying expression.
  e.ClearExpressions();
  e.AddExpression("random*2");
  const double a = e.Evaluate().DoubleValue, b = e.Evaluate().DoubleValue;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace kalvo::testing
