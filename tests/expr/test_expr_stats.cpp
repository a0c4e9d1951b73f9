// Reductions, size queries and statistics: scalars, real and complex data, matrices reduced over
// all elements, NumPy/SciPy references and the messages.
#include <cmath>

#include "BuiltinsFixture.h"
#include "tests/support/ReferenceCases.h"

namespace kalvo::testing {
namespace {

TEST_F(BuiltinsTest, ReductionsAndSizes) {
  e.DefineVector("empty");
  ExpectShown({
      {"sum(5)", "5"}, {"sum(2+3*i)", "(2,3)"}, {"product(2)", "2"}, {"mean(4)", "4"}, {"max(i)", "(0,1)"},
      {"sum(v)", "-1"}, {"product(v)", "-15"}, {"mean(u)", "3.5"}, {"max(v)", "3"}, {"min(v)", "-5"},
      {"sum(m)", "21"}, {"max(m)", "6"}, {"min(mt)", "1"},
      {"sum(cv)", "(-2,2.5)"}, {"mean(cv)", "(-1,1.25)"}, {"product(cv)", "(-4,-5.5)"},
      // The complex element of largest (smallest) magnitude, not the largest real part.
      {"max(cv)", "(-3,0.5)"}, {"min(cv)", "(1,2)"},
      {"max(empty)", "nan"}, {"min(empty)", "nan"}, {"mean(empty)", "0"},
      {"length(0:4)", "5"}, {"length(m)", "6"}, {"length(cv)", "2"},
      {"rows(5)", "1"}, {"cols(5)", "1"}, {"rows(v)", "1"}, {"cols(v)", "3"}, {"rows(m)", "2"}, {"cols(m)", "3"},
      {"iscomplex(5)", "0"}, {"iscomplex(i)", "1"}, {"iscomplex(cv)", "1"}, {"iscomplex(m)", "0"},
      {"iscomplex(cm)", "1"},
      {"stddev(s)", "0.707106769"}, {"stddev(1:1)", "nan"}, {"rms(w)", "1.190238"},
  });
}

TEST_F(BuiltinsTest, StatisticsMessages) {
  ExpectShown({
      {"length(5)", "EKalParseError: Unsupported value types: length ( double )"},
      {"stddev(5)", "EKalParseError: Unsupported value types: stddev ( double )"},
      {"kurtosis(i)", "EKalParseError: Unsupported value types: kurtosis ( complex )"},
      {"kurtosis(v, 0, w)", "EKalParseError: Kurtosis: Second and Third parameter are not real scalar: double, vector"},
      {"skewness(v, i, 1)", "EKalParseError: Skewness: Second and Third parameter are not real scalar: complex, double"},
  });
  ExpectEvaluationErrors(e, {
      {"stddev(cv)", "EKalParseError: stddev: Complex parameter not possible!"},
      {"rms(cm)", "EKalParseError: rms: Complex parameter not possible!"},
      {"skewness(cv)", "EKalParseError: skewness: Complex parameter not possible!"},
      {"kurtosis(cv, 0, 1)", "EKalParseError: kurtosis: Complex parameter not possible!"},
      {"sum(nothing)", "EKalParseError: Unrecognized function or undefined variable!"},
  });
}

struct TRef {
  char Kind = 'f';
  std::vector<double> Values;
};

TEST_F(BuiltinsTest, StatisticsMatchNumPyAndSciPy) {
  static const auto cases = LoadReferenceCases<TRef>("expr_stats.txt");
  ASSERT_FALSE(cases.empty());
  TVec& x = *e.DefineVector("x").GetVector();
  TKal& xm = *e.DefineMatrix("xm").Matrix;
  for (const auto& [name, fields] : cases) {
    const std::vector<double>& data = fields.at("x").Values;
    const auto n = static_cast<int32_t>(data.size());
    x.Size(n);
    for (int32_t k = 0; k < n; ++k) x.Values()[k] = static_cast<float>(data[static_cast<size_t>(k)]);
    // The same values as a one-row matrix are reduced over all elements alike.
    xm.Size(1, n);
    xm.Copy(x);
    // Single-precision data and a single-precision mean: errors grow with mean / deviation.
    const double cond = 1 + std::fabs(fields.at("mean").Values[0]) / fields.at("stddev").Values[0];
    for (const char* word : {"stddev", "rms", "mean", "sum", "skewness", "kurtosis"}) {
      const double expected = fields.at(word).Values[0];
      const double tol = 2e-6 * cond * (1 + std::fabs(expected));
      for (const char* var : {"x", "xm"}) {
        const std::string text = std::string(word) + "(" + var + ")";
        TValueRec& r = e.Evaluate(e.AddExpression(text));
        ASSERT_EQ(r.ValueType, vtDouble) << name << " " << text;
        EXPECT_NEAR(r.DoubleValue, expected, tol) << name << " " << text;
      }
    }
    // The given mean and deviation are the ones used: with the data's own they agree with the
    // one-argument forms, with others they differ.
    for (const char* word : {"skewness", "kurtosis"}) {
      const std::string own = std::string(word) + "(x)", given = std::string(word) + "(x, mean(x), stddev(x))";
      const double a = e.Evaluate(e.AddExpression(own)).DoubleValue;
      EXPECT_NEAR(e.Evaluate(e.AddExpression(given)).DoubleValue, a, 1e-4 * (1 + std::fabs(a))) << name << " " << word;
      EXPECT_GT(std::fabs(e.Evaluate(e.AddExpression(std::string(word) + "(x, mean(x) + 1, stddev(x))")).DoubleValue - a), 1e-2)
          << name << " " << word;
    }
  }
}

}  // namespace
}  // namespace kalvo::testing
