// Evaluation: statements, variables read in place, result objects kept between evaluations,
// dispatch by operand types and its messages, and the arithmetic operators against NumPy.
#include <cmath>
#include <complex>

#include "ExprFixture.h"
#include "tests/support/ReferenceCases.h"

namespace kalvo::testing {
namespace {

// Kind 'c' marks complex data, stored as re, im pairs, so Values then holds two numbers for each
// element; with another kind it holds one.
struct TRef {
  char Kind = 'f';
  std::vector<double> Values;
};

// The static is filled on the first call and later calls return the same map. The outer key is the
// expression text, except for the entry "inputs", which holds the operands; the inner key names
// the vector ("x", "y", "z" or "out").
const std::map<std::string, std::map<std::string, TRef>>& ArithCases() {
  static const auto cases = LoadReferenceCases<TRef>("expr_arith.txt");
  return cases;
}

// Size comes first because it sets the length and the complex flag that fix how many floats may be
// written. Six numbers of kind 'c' give a complex vector of length 3, six of another kind a real
// one of length 6. The doubles are narrowed to single precision here.
void Load(TVec& v, const TRef& r) {
  const bool cplx = r.Kind == 'c';
  v.Size(static_cast<int32_t>(cplx ? r.Values.size() / 2 : r.Values.size()), cplx);
  for (size_t k = 0; k < r.Values.size(); ++k) v.Values()[k] = static_cast<float>(r.Values[k]);
}

TEST(ExprEvaluate, VectorArithmeticMatchesNumPy) {
  const auto& cases = ArithCases();
  // "inputs" is an entry too, so a second one is needed for at least one expression to run;
  // otherwise the loop below would pass without checking anything.
  ASSERT_GT(cases.size(), 1u);
  TVec x, y, z;
  Load(x, cases.at("inputs").at("x"));
  Load(y, cases.at("inputs").at("y"));
  Load(z, cases.at("inputs").at("z"));
  TKalExpression e;
  // The expression works on these vectors themselves, which is why they are declared before e and
  // so outlive it.
  e.DefineVector("x", &x);
  e.DefineVector("y", &y);
  e.DefineVector("z", &z);
  for (const auto& [text, fields] : cases) {
    if (text == "inputs") continue;
    const TRef& ref = fields.at("out");
    // Clearing drops the statements but keeps the variables, so x, y and z stay bound for the next
    // text.
    e.ClearExpressions();
    e.AddExpression(text);
    const TVec& got = *e.EvaluateVector();
    ASSERT_EQ(got.Complex(), ref.Kind == 'c') << text;
    // Length counts elements, not floats: a complex result of length 3 has to match 6 reference
    // numbers.
    ASSERT_EQ(static_cast<size_t>(got.Length()) * (got.Complex() ? 2 : 1), ref.Values.size()) << text;
    for (size_t k = 0; k < ref.Values.size(); ++k) {
      // A few roundings apart: scalars divide through their single-precision reciprocal, and
      // complex products and quotients round their parts in another order than NumPy.
      const double scale = std::max(1.0, std::fabs(ref.Values[k & ~size_t(got.Complex())]) +
                                             (got.Complex() ? std::fabs(ref.Values[k | 1]) : 0));
      // For a complex result, clearing the low bit of k gives the real part and setting it the
      // imaginary part, so both parts share one scale: k = 5 reads 4 and 5. An element (3,-4) gets
      // scale 7 and a tolerance of about 3.4e-6. The floor of 1 keeps the tolerance usable near
      // zero.
      EXPECT_NEAR(got.Values()[k], ref.Values[k], 4 * 1.2e-7 * scale) << text << " [" << k << "]";
    }
  }
}

TEST(ExprEvaluate, ScalarArithmetic) {
  TKalExpression e;
  e.DefineDouble("one").DoubleValue = 1;
  e.DefineDouble("zero").DoubleValue = 0;
  TValueRec& c = e.DefineComplex("c");
  c.ComplexValue = {1, 2};
  // With complex false, re is the expected double and im is ignored.
  struct Case {
    const char* text;
    double re, im;
    bool complex;
  };
  // Literals are single precision, hence double(0.1f) in the third case. With c = 1+2i, one / c is
  // (1-2i)/5 = (0.2,-0.4).
  const Case cases[] = {
      {"one/3", 1.0 / 3, 0, false},  // doubles keep 64 bits between operators
      {"one/3*3 - 1", 0, 0, false},
      {"one - 0.1", 1 - double(0.1f), 0, false},
      {"one/zero", INFINITY, 0, false},
      {"-one/zero", -INFINITY, 0, false},
      {"c + one", 2, 2, true},
      {"one - c", 0, -2, true},
      {"c - one", 0, 2, true},
      {"c * c", -3, 4, true},
      {"c * 2", 2, 4, true},
      {"c / c", 1, 0, true},
      {"one / c", 0.2, -0.4, true},
      {"c / 2", 0.5, 1, true},
      {"-c", -1, -2, true},
      {"+c", 1, 2, true},
      {"c + i", 1, 3, true},
  };
  for (const Case& k : cases) {
    e.ClearExpressions();
    e.AddExpression(k.text);
    const TValueRec& v = e.Evaluate();
    // The type is checked first because it decides which field of the record holds the result.
    // Doubles are then compared exactly, complex parts with a tolerance.
    ASSERT_EQ(v.ValueType, k.complex ? vtComplex : vtDouble) << k.text;
    if (k.complex) {
      EXPECT_NEAR(v.ComplexValue.Re, k.re, 1e-7) << k.text;
      EXPECT_NEAR(v.ComplexValue.Im, k.im, 1e-7) << k.text;
    } else {
      EXPECT_EQ(v.DoubleValue, k.re) << k.text;
    }
  }
  // Kept out of the table because NaN is unequal to itself, so the exact comparison there would
  // fail.
  e.ClearExpressions();
  e.AddExpression("zero/zero");
  EXPECT_TRUE(std::isnan(e.Evaluate().DoubleValue));
}

TEST(ExprEvaluate, MatrixArithmetic) {
  TKalExpression e;
  TValueRec& a = e.DefineMatrix("a");  // 2x3
  // Values are given row by row: the rows are (1,2,3) and (4,5,6), so v2 * a is (1-4, 2-5, 3-6).
  a.Matrix->SetIt(2, 3, false, {1, 2, 3, 4, 5, 6});
  e.DefineMatrix("b").Matrix->SetIt(3, 2, false, {1, 0, 0, 1, 1, 1});
  e.DefineMatrix("col").Matrix->SetIt(2, 1, false, {2, 3});
  e.DefineMatrix("sq").Matrix->SetIt(2, 2, false, {2, 1, 1, 3});
  e.DefineMatrix("wide").Matrix->SetIt(3, 4, false, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1});
  TVec v2, v3;
  SetValues(v2, {1, -1});
  SetValues(v3, {1, 2, 3});
  e.DefineVector("v2", &v2);
  e.DefineVector("v3", &v3);
  struct Case {
    const char* text;
    int rows, cols;  // rows 0: a vector result
    std::vector<float> values;
  };
  // In "a * wide" the first three columns of wide form the identity and the last is all ones, so
  // each row of a comes back followed by its sum: 1, 2, 3, 6. For "v2 / sq", (0.8,-0.6) times sq
  // gives (1.6-0.6, 0.8-1.8) = (1,-1), which is v2.
  const Case cases[] = {
      {"a * 2", 2, 3, {2, 4, 6, 8, 10, 12}},
      {"1 - a", 2, 3, {0, -1, -2, -3, -4, -5}},
      {"a + a", 2, 3, {2, 4, 6, 8, 10, 12}},
      {"-a", 2, 3, {-1, -2, -3, -4, -5, -6}},
      {"a / 2", 2, 3, {0.5f, 1, 1.5f, 2, 2.5f, 3}},
      {"v2 * a", 0, 0, {-3, -3, -3}},                 // row vector times matrix
      {"col * v3", 2, 3, {2, 4, 6, 3, 6, 9}},         // one column times a vector: outer product
      {"a * wide", 2, 4, {1, 2, 3, 6, 4, 5, 6, 15}},  // matrix product
      {"a * b", 2, 2, {4, 5, 10, 11}},
      {"v2 / sq", 0, 0, {0.8f, -0.6f}},               // x with x·sq = v2
      {"sq / sq", 2, 2, {1, 0, 0, 1}},
  };
  for (const Case& k : cases) {
    e.ClearExpressions();
    e.AddExpression(k.text);
    const TValueRec& r = e.Evaluate();
    if (k.rows == 0) {
      ASSERT_EQ(r.ValueType, vtVector) << k.text;
      // The lengths must agree before the loop, which indexes the result by the expected count.
      ASSERT_EQ(r.Vector->Length(), static_cast<int32_t>(k.values.size())) << k.text;
      for (size_t j = 0; j < k.values.size(); ++j) EXPECT_NEAR(r.Vector->Values()[j], k.values[j], 1e-6) << k.text;
    } else {
      ASSERT_EQ(r.ValueType, vtMatrix) << k.text;
      EXPECT_EQ(r.Matrix->Rows(), k.rows) << k.text;
      EXPECT_EQ(r.Matrix->Cols(), k.cols) << k.text;
      ASSERT_EQ(r.Matrix->Length(), static_cast<int32_t>(k.values.size())) << k.text;
      for (size_t j = 0; j < k.values.size(); ++j) EXPECT_NEAR(r.Matrix->Values()[j], k.values[j], 1e-6) << k.text;
    }
  }
  // Sums need equal shapes, and a is 2x3 while b is 3x2. "sq * v3" fails where "col * v3" worked
  // because sq has two columns, so the outer product does not apply.
  ExpectEvaluationErrors(e, {
      {"v3 + a", "EKalParseError: Operator \"+\" is not applicable on vector vs matrix"},
      {"a - v3", "EKalParseError: Operator \"-\" is not applicable on vector vs matrix"},
      {"a + b", "EKalParseError: Operator \"+\" is not applicable on matrices having differ sizes"},
      {"a - b", "EKalParseError: Operator \"-\" is not applicable on matrices having differ sizes"},
      {"sq * v3", "EKalvoException: Matrix dimensions dont match!"},
      {"a / v3", "EKalParseError: Operator \"/\" is not applicable for matrix/vector"},
  });
}

TEST(ExprEvaluate, StatementsShareVariables) {
  TKalExpression e;
  EXPECT_EQ(ErrorOf([&] { e.Evaluate(); }), "EKalParseError: TKalExpression.Evaluate: No expressions");
  e.DefineDouble("x").DoubleValue = 4;
  // The assignment creates y. Evaluate without an index runs both statements in order and returns
  // the last value: y = 8, then 9.
  e.AddExpression("y = 2*x");
  e.AddExpression("y + 1");
  EXPECT_EQ(e.Evaluate().DoubleValue, 9);
  // After x becomes 1, statement 0 sets y to 2, and statement 1 run by itself reads that stored y
  // and gives 3.
  e.FindWord("x")->Value->DoubleValue = 1;
  EXPECT_EQ(e.Evaluate(0).DoubleValue, 2);  // the first statement alone
  EXPECT_EQ(e.Evaluate(1).DoubleValue, 3);
  EXPECT_EQ(ErrorOf([&] { e.Evaluate(2); }), "other: List index out of bounds (2)");
  // Statement 1 yields a double, which EvaluateVector refuses instead of converting it.
  EXPECT_EQ(ErrorOf([&] { e.EvaluateVector(1); }), "EKalParseError: TKalExpression.EvaluateVector: vector value expected");
  e.ClearExpressions();
  e.AddExpression("1:5");
  EXPECT_EQ(ValuesOf(*e.EvaluateVector()), (std::vector<float>{1, 2, 3, 4, 5}));
}

TEST(ExprEvaluate, ResultObjectsAreKeptAndBindingsAreReadInPlace) {
  TKalExpression e;
  TVec v1, v2;
  SetValues(v1, {1, 2, 3});
  SetValues(v2, {10, 20});
  TValueRec& x = e.DefineVector("x", &v1);
  e.AddExpression("x*2 + 1");
  TVec* first = e.EvaluateVector();
  EXPECT_EQ(ValuesOf(*first), (std::vector<float>{3, 5, 7}));
  // The address of the compiled chain is kept to show below that rebinding x leaves the
  // compilation alone.
  const TExprRec* chain = e.Expressions(0).Compiled;
  // The write goes straight into the caller's vector, with no notice to e; the next evaluation
  // reads it and gives 0*2+1 = 1 in the same result object.
  v1.Values()[0] = 0;
  EXPECT_EQ(e.EvaluateVector(), first);
  EXPECT_EQ(first->Values()[0], 1);
  x.SetVector(&v2);  // rebinding does not recompile
  EXPECT_EQ(e.EvaluateVector(), first);
  EXPECT_EQ(e.Expressions(0).Compiled, chain);
  EXPECT_EQ(ValuesOf(*first), (std::vector<float>{21, 41}));
}

TEST(ExprEvaluate, AssignmentWritesIntoTheVariablesOwnObject) {
  TKalExpression e;
  TVec target, src;
  // The target starts with two elements, so the assignment has to resize it to three in place.
  target.Size(2);
  SetValues(src, {1, 2, 3});
  e.DefineVector("y", &target);
  e.DefineVector("v", &src);
  e.AddExpression("y = v * 2");
  TVec* r = e.EvaluateVector();
  EXPECT_EQ(r, &target);  // the value of the statement is the variable's vector
  EXPECT_EQ(ValuesOf(target), (std::vector<float>{2, 4, 6}));
  e.ClearExpressions();
  e.AddExpression("a = 5");
  EXPECT_EQ(e.Evaluate().DoubleValue, 5);
  EXPECT_EQ(e.FindWord("a")->Value->ValueType, vtDouble);
  e.ClearExpressions();
  // The variable changes from double to vector and gets a vector of its own, so it does not share
  // storage with src.
  e.AddExpression("a = v");
  EXPECT_EQ(ValuesOf(*e.EvaluateVector()), (std::vector<float>{1, 2, 3}));
  TValueRec& a = *e.FindWord("a")->Value;
  EXPECT_EQ(a.ValueType, vtVector);
  EXPECT_TRUE(a.Owned);
  EXPECT_NE(a.Vector, &src);
  e.ClearExpressions();
  // An unsupported type is refused before the variable is touched: a keeps its vector type.
  e.AddExpression("a = 'text'");
  EXPECT_EQ(ErrorOf([&] { e.Evaluate(); }), "EKalParseError: Unsupported value types: = ( string )");
  EXPECT_EQ(a.ValueType, vtVector);
  e.ClearExpressions();
  // Unlike the string above, an undefined source raises the error and also leaves a undefined.
  e.AddExpression("a = nothing");
  EXPECT_EQ(ErrorOf([&] { e.Evaluate(); }), "EKalParseError: Unrecognized function or undefined variable!");
  EXPECT_EQ(a.ValueType, vtUndefined);
}

TEST(ExprEvaluate, NodesDispatchAgainWhenOperandTypesChange) {
  TKalExpression e;
  // Defined but without a type yet, x compiles as an operand and fails only on evaluation. The
  // same compiled statement then serves a double and a vector.
  TValueRec& x = e.DefineVariable("x");
  e.AddExpression("x*2");
  EXPECT_EQ(ErrorOf([&] { e.Evaluate(); }), "EKalParseError: Unrecognized function or undefined variable!");
  x.InitDouble();
  x.DoubleValue = 3;
  EXPECT_EQ(e.Evaluate().DoubleValue, 6);
  TVec v;
  SetValues(v, {1, 2});
  x.SetVector(&v);
  EXPECT_EQ(ValuesOf(*e.EvaluateVector()), (std::vector<float>{2, 4}));
  // One statement that changes a variable's type under a result that refers to it.
  e.ClearExpressions();
  // The left operand must still count as 1:3 after the right one has turned w into a double,
  // giving (1+2, 2+2, 3+2). The second run starts with w already a double.
  e.AddExpression("(w = 1:3) + (w = 2)");
  for (int run = 0; run < 2; ++run) EXPECT_EQ(ValuesOf(*e.EvaluateVector()), (std::vector<float>{3, 4, 5}));
  // An assignment to a node's result changes the result's type under the node.
  e.ClearExpressions();
  e.AddExpression("x + i = 3");
  for (int run = 0; run < 2; ++run) EXPECT_EQ(e.Evaluate().DoubleValue, 3);
  e.ClearExpressions();
  // x is still the vector (1,2) here. Once it becomes a double, u changes type with it, and the
  // node u + 1 has to follow: 7 + 1 = 8.
  e.SetExpressions("u = x; u + 1");
  EXPECT_EQ(ValuesOf(*e.EvaluateVector()), (std::vector<float>{2, 3}));
  x.InitDouble();
  x.DoubleValue = 7;
  EXPECT_EQ(e.Evaluate().DoubleValue, 8);
}

TEST(ExprEvaluate, DispatchMessagesNameTheWordAndTypes) {
  TKalExpression e;
  e.DefineDouble("d");
  // An undefined operand is reported ahead of a type mismatch, as "foo * 'abc'" shows. In nested
  // cases the message names the inner operator that failed, not the outer one.
  ExpectEvaluationErrors(e, {
      {"d + foo", "EKalParseError: Unrecognized function or undefined variable!"},
      {"foo * 'abc'", "EKalParseError: Unrecognized function or undefined variable!"},
      {"'abc' + d", "EKalParseError: Unsupported value types: + ( string, double )"},
      {"d / \"s\"", "EKalParseError: Unsupported value types: / ( double, string )"},
      {"-('abc' + d)", "EKalParseError: Unsupported value types: + ( string, double )"},
      {"d - (d = 'x')", "EKalParseError: Unsupported value types: = ( string )"},
      {"foo", "EKalParseError: Unrecognized function or undefined variable!"},
  });
  e.ClearExpressions();
  // The operand is a constant, so the error already comes while the text is added, not on
  // evaluation. The message writes unary minus as "-@" to tell it from subtraction.
  EXPECT_EQ(ErrorOf([&] { e.AddExpression("-'abc'"); }), "EKalParseError: Unsupported value types: -@ ( string )");
}

}  // namespace
}  // namespace kalvo::testing
