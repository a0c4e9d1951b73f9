// The math families of the default vocabulary: number tests and complex functions, exponentials
// and logarithms, trigonometric, rounding and integer functions, the element-by-element operators
// and the divisions by a matrix, against NumPy and SciPy and the closed forms of their edge cases.
#include <cmath>

#include "ExprTestUtil.h"
#include "tests/support/ReferenceCases.h"

namespace kalvo::testing {
namespace {

// Checks expression results in two ways: against reference values loaded from a text file, and
// against tables written out here. The file's cases are keyed by expression text, except for two
// entries that supply the input variables and their matrix shapes. Scalar tables go through one
// helper that checks type, value and tolerance; the other tests loop over their own tables of
// shapes, messages or help texts. A test defines its variables once and reuses one expression
// object, clearing the old text before adding the next.
struct TRef {
  // 'c' marks complex data, stored in Values as real and imaginary parts in turn, so three complex
  // elements take six numbers. Any other kind is read as real.
  char Kind = 'f';
  std::vector<double> Values;
};

using TCases = std::map<std::string, std::map<std::string, TRef>>;

const TCases& MathCases() {
  // The static local loads the file at the first call, and later calls share the same map.
  // Returning a reference is sound because the map lives until the program ends.
  static const auto cases = LoadReferenceCases<TRef>("expr_math.txt");
  return cases;
}

/// Defines the vector and matrix inputs of the fixture as variables of E.
void DefineInputs(TKalExpression& E) {
  const TCases& cases = MathCases();
  // An input listed here is a matrix, with its row and column counts as the two values; an input
  // that is absent becomes a vector. Both entries are read with at(), which throws if the file
  // lacks them.
  const auto& shapes = cases.at("shapes");
  for (const auto& [name, ref] : cases.at("inputs")) {
    const bool cplx = ref.Kind == 'c';
    // Length in elements, not in stored numbers: six numbers make a real vector of 6 or a complex
    // vector of 3.
    const auto n = static_cast<int32_t>(cplx ? ref.Values.size() / 2 : ref.Values.size());
    TKalvo* obj;
    if (auto s = shapes.find(name); s != shapes.end()) {
      TKal* m = E.DefineMatrix(name).Matrix;
      // The size must be set before the values are written. Rows times columns, doubled for
      // complex data, has to equal the number of reference values, because the copy loop below
      // runs over that number and not over the matrix.
      m->Size(static_cast<int32_t>(s->second.Values[0]), static_cast<int32_t>(s->second.Values[1]), cplx);
      obj = m;
    } else {
      TVec* v = E.DefineVector(name).GetVector();
      v->Size(n, cplx);
      obj = v;
    }
    // Copies the flat storage, so complex pairs need no special case. The inputs are narrowed to
    // single precision here, before any function sees them.
    for (size_t k = 0; k < ref.Values.size(); ++k) obj->Values()[k] = static_cast<float>(ref.Values[k]);
  }
}

TEST(ExprMath, FunctionsOfVectorsAndMatricesMatchNumPy) {
  const TCases& cases = MathCases();
  // The inputs and shapes entries alone would let the loop pass without evaluating anything, so at
  // least one real case is required.
  ASSERT_GT(cases.size(), 2u);
  TKalExpression e;
  DefineInputs(e);
  for (const auto& [text, fields] : cases) {
    if (text == "inputs" || text == "shapes") continue;
    const TRef& ref = fields.at("out");
    e.ClearExpressions();
    e.AddExpression(text);
    TValueRec& r = e.Evaluate();
    const TKalvo* got = nullptr;
    // The presence of a shape field decides the expected type: a matrix with it, a vector without
    // it. A case with a scalar result has no place in this file.
    if (auto shape = fields.find("shape"); shape != fields.end()) {
      ASSERT_EQ(r.ValueType, vtMatrix) << text;
      EXPECT_EQ(r.Matrix->Rows(), shape->second.Values[0]) << text;
      EXPECT_EQ(r.Matrix->Cols(), shape->second.Values[1]) << text;
      got = r.Matrix;
    } else {
      ASSERT_EQ(r.ValueType, vtVector) << text;
      got = r.GetVector();
    }
    ASSERT_EQ(got->Complex(), ref.Kind == 'c') << text;
    // Length counts elements, so a complex result holds twice as many floats. The assertion must
    // come before the loop, which indexes the result by the reference count.
    ASSERT_EQ(static_cast<size_t>(got->Length()) * (got->Complex() ? 2 : 1), ref.Values.size()) << text;
    // Least-squares solutions go through another factorisation in single precision.
    const bool solve = text.find('\\') != std::string::npos || text.find("/ square") != std::string::npos ||
                       text.find("/ wide") != std::string::npos;
    const double tol = solve ? 2e-5 : 3e-6;
    for (size_t k = 0; k < ref.Values.size(); ++k) {
      const double want = ref.Values[k], have = got->Values()[k];
      // NaN compares unequal to everything, itself included, so a tolerance check could not accept
      // it and it is tested by kind.
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(have)) << text << " [" << k << "] " << have;
        continue;
      }
      // Both parts of a complex element share one scale, |re| + |im|: for k = 5 the masks pick
      // indexes 4 and 5, and for real data both lead back to k itself. A small part beside a large
      // one is thus judged by the size of the whole element. The floor of 1 makes the tolerance
      // absolute for small values, and it also applies when the other part is NaN, since std::max
      // then keeps its first argument.
      const double scale = std::max(1.0, std::fabs(ref.Values[k & ~size_t(got->Complex())]) +
                                             (got->Complex() ? std::fabs(ref.Values[k | 1]) : 0));
      EXPECT_NEAR(have, want, tol * scale) << text << " [" << k << "]";
    }
  }
}

// Complex states the expected result type as well as whether Im is compared. A Tol of 0 demands
// exact equality.
struct TScalarCase {
  const char* Text;
  double Re, Im;
  bool Complex;
  double Tol;
};

/// Evaluates each text in E and expects a double (or complex) of the value within Tol.
void ExpectScalars(TKalExpression& E, std::initializer_list<TScalarCase> Cases) {
  for (const TScalarCase& c : Cases) {
    E.ClearExpressions();
    E.AddExpression(c.Text);
    const TValueRec& v = E.Evaluate();
    // The type decides which field holds the value, so it is checked before either is read. A
    // failed assertion leaves this helper only: the remaining rows are skipped, but the calling
    // test goes on.
    ASSERT_EQ(v.ValueType, c.Complex ? vtComplex : vtDouble) << c.Text;
    const double re = c.Complex ? v.ComplexValue.Re : v.DoubleValue;
    if (std::isnan(c.Re)) {
      EXPECT_TRUE(std::isnan(re)) << c.Text << " gave " << re;
    } else if (std::isinf(c.Re)) {
      // The difference of two equal infinities is NaN, so a tolerance cannot be used. Equality
      // checks the sign as well, which matters for gamma(0), expected as minus infinity.
      EXPECT_EQ(re, c.Re) << c.Text;
    } else {
      EXPECT_NEAR(re, c.Re, c.Tol) << c.Text;
    }
    if (c.Complex) {
      // The imaginary part has no branch for NaN or infinity, so complex rows need a finite Im.
      EXPECT_NEAR(v.ComplexValue.Im, c.Im, c.Tol) << c.Text;
    }
  }
}

constexpr double kNan = NAN, kInf = INFINITY, kPi = 3.14159265358979323846;
constexpr double kSingle = 2e-6;  // a few roundings in single precision

TEST(ExprMath, ScalarEdgeCases) {
  TKalExpression e;
  ExpectScalars(e, {
      // Powers: no promotion to complex; the integer power rounds its exponent halves to even.
      {"2^10", 1024, 0, false, 0},
      {"(-2)^2", 4, 0, false, 0},
      {"power(-2, 2)", kNan, 0, false, 0},
      {"(-2)^2.5", kNan, 0, false, 0},
      {"intpower(-2, 3)", -8, 0, false, 0},
      {"intpow(2, 2.5)", 4, 0, false, 0},
      {"intpower(2, 3.5)", 16, 0, false, 0},
      {"intpower(2, -2)", 0.25, 0, false, 0},
      {"0^0", 1, 0, false, 0},
      {"power(0, 0)", 1, 0, false, 0},
      {"pow(0, 2)", 0, 0, false, 0},
      {"power(0, -1)", kInf, 0, false, 0},
      {"ln(-1)", kNan, 0, false, 0},
      {"ln(cplx(-1, 0))", 0, kPi, true, kSingle},
      {"exp(i)", std::cos(1.0), std::sin(1.0), true, kSingle},
      {"exp2(3)", 8, 0, false, 1e-5},
      {"exp10(2)", 100, 0, false, 1e-4},
      {"logN(2, 8)", 3, 0, false, kSingle},  // the base comes first
      {"logN(10, 1000)", 3, 0, false, kSingle},
      {"root(8, 0, 3)", 2, 0, true, kSingle},
      {"root(-8, 1, 3)", -2, 0, true, kSingle},
      {"root(16, 1, 4)", 0, 2, true, kSingle},
      {"root(16, 0.5, 4)", 2, 0, true, kSingle},  // k rounds to the even 0
      {"pythag(3, 4)", 5, 0, false, 0},
      {"pythag(3*i, 4)", std::sqrt(7.0), 0, true, kSingle},  // sqrt(-9 + 16)
      {"gamma(5)", 24, 0, false, 1e-5},
      {"gamma(0)", -kInf, 0, false, 0},
      {"lngamma(1)", 0, 0, false, 1e-6},
      // Trigonometric.
      {"sin(pi/2)", 1, 0, false, kSingle},
      {"cos(0)", 1, 0, false, 0},
      {"sec(0)", 1, 0, false, 0},
      {"cot(pi/4)", 1, 0, false, kSingle},
      {"arcsin(2)", kNan, 0, false, 0},
      {"arccosh(0.5)", kNan, 0, false, 0},
      {"sin(i)", 0, std::sinh(1.0), true, kSingle},
      {"cos(i)", std::cosh(1.0), 0, true, kSingle},
      {"tan(i)", 0, std::tanh(1.0), true, kSingle},
      {"arctan2(1, 1)", kPi / 4, 0, false, kSingle},
      {"arctan2(-1, -1)", -3 * kPi / 4, 0, false, kSingle},
      {"arctan2(1, 0)", kPi / 2, 0, false, kSingle},
      {"arctan2(0, -1)", kPi, 0, false, kSingle},
      {"degtorad(180)", kPi, 0, false, kSingle},
      {"radtodeg(pi)", 180, 0, false, 1e-4},
      // Rounding and integers.
      {"ceil(2.1)", 3, 0, false, 0},
      {"floor(-2.1)", -3, 0, false, 0},
      {"ceil(-0.5)", 0, 0, false, 0},
      {"ceil(1.5 - 2.5*i)", 2, -2, true, 0},
      {"floor(1.5 - 2.5*i)", 1, -3, true, 0},
      {"rem(7, 2)", 1, 0, false, 0},
      {"rem(-7, 2)", -1, 0, false, 0},
      {"rem(7, cplx(2, 0))", 1, 0, true, 0},
      {"rem(cplx(7, 5), 2)", 1, 1, true, 0},
      {"7 div 2", 3, 0, false, 0},
      {"-7 div 2", -3, 0, false, 0},
      {"7 mod 2", 1, 0, false, 0},
      {"-7 mod 2", -1, 0, false, 0},
      {"7.5 div 2", 4, 0, false, 0},
      {"6.5 div 2", 3, 0, false, 0},
      {"gcd(12, 18)", 6, 0, false, 0},
      {"gcd(-12, 18)", 6, 0, false, 0},
      {"gcd(12.4, 18)", 6, 0, false, 0},
      {"lcm(4, 6)", 12, 0, false, 0},
      // Number tests and complex functions.
      {"isnan(nan)", 1, 0, false, 0},
      {"isnan(inf)", 0, 0, false, 0},
      {"isinf(inf)", 1, 0, false, 0},
      {"isinf(-inf)", 1, 0, false, 0},
      {"isinfnan(nan)", 1, 0, false, 0},
      {"isnaninf(inf)", 1, 0, false, 0},
      {"isnaninf(1)", 0, 0, false, 0},
      {"isnan(1)", 0, 0, false, 0},
      {"isnan(cplx(1, nan))", 1, 0, false, 0},
      {"imag(5)", 0, 0, false, 0},
      {"real(5)", 5, 0, false, 0},
      {"real(3 - 4*i)", 3, 0, false, 0},
      {"imag(3 - 4*i)", -4, 0, false, 0},
      {"conj(5)", 5, 0, false, 0},
      {"conj(1 + 2*i)", 1, -2, true, 0},
      {"flip(5)", 0, 5, true, 0},
      {"flip(1 + 2*i)", 2, 1, true, 0},
      {"norm(3 + 4*i)", 25, 0, false, 0},
      {"arg(i)", kPi / 2, 0, false, kSingle},
      {"sgn(-0.5)", -1, 0, false, 0},
      {"sgn(0)", 0, 0, false, 0},
      {"sgn(nan)", 0, 0, false, 0},
      {"sgn(-2*i)", -1, 0, false, 0},
      {"sgn(-1 + 5*i)", -1, 0, false, 0},
      {"sgn(cplx(nan, 1))", -1, 0, false, 0},
      {"expj(0)", 1, 0, true, 0},
      {"polartocart(carttopolar(1 + i))", 1, 1, true, kSingle},
      {"polartocart(cplx(2, pi))", -2, 0, true, kSingle},
      {"cplx(1, 2)", 1, 2, true, 0},
  });
}

TEST(ExprMath, DoublesRunInSinglePrecisionExceptGammaAndRounding) {
  TKalExpression e;
  e.DefineDouble("third").DoubleValue = 1.0 / 3;
  // This is 2^24 + 1, which single precision would round to 16777216. Then big mod 2 would give 0
  // instead of the expected 1.
  e.DefineDouble("big").DoubleValue = 16777217.0;  // not a single-precision value
  // 4.5 is exact in single precision too, so the tight tolerance on gamma(h) tests the routine and
  // not the rounding of its argument.
  e.DefineDouble("h").DoubleValue = 4.5;
  // The low 32 bits hold 12, and gcd(12, 18) is 6. The full value is not divisible by 3, so a
  // 64-bit gcd would give 2 and the row tells the two apart.
  e.DefineDouble("huge").DoubleValue = 4294967308.0;  // 2^32 + 12
  ExpectScalars(e, {
      {"exp(third)", double(std::exp(float(1.0 / 3))), 0, false, 1e-7},
      {"big div 1", 16777217, 0, false, 0},  // rounded from all 64 bits
      {"big mod 2", 1, 0, false, 0},
      {"gcd(huge, 18)", 6, 0, false, 0},  // the low 32 bits: 12
      {"gamma(h)", 11.631728396567448, 0, false, 1e-12},  // scipy.special.gamma(4.5)
      {"lngamma(h)", 2.453736570842442, 0, false, 2e-7},  // the routine's own accuracy
  });
  // A single-precision routine result differs from the 64-bit one.
  e.ClearExpressions();
  e.AddExpression("exp(third)");
  // Singles near 1.4 lie about 1.2e-7 apart, so the 1e-7 tolerance in the table could also accept
  // the 64-bit result. This inequality rules that out.
  EXPECT_NE(e.Evaluate().DoubleValue, std::exp(1.0 / 3));
}

TEST(ExprMath, ResultTypesAndShapes) {
  TKalExpression e;
  TVec v, w;
  SetValues(v, {1, NAN, -INFINITY});
  SetValues(w, {4, 9});
  e.DefineVector("v", &v);
  e.DefineVector("w", &w);
  e.DefineMatrix("a").Matrix->SetIt(2, 3, false, {1, 2, 3, 4, 5, 6});
  struct Case {
    const char* Text;
    int Type;
    bool Complex;
    std::vector<float> Values;  // real parts then imaginary parts interleaved for complex
  };
  // Real operands can still give a complex result: root(w, 0, 2) returns 2 and 3 with zero
  // imaginary parts. When a vector meets a matrix, the result is a matrix on either side, as (1:6)
  // *. a and a +. (1:6) show.
  const Case cases[] = {
      {"isnan(v)", vtVector, false, {0, 1, 0}},
      {"isinf(v)", vtVector, false, {0, 0, 1}},
      {"isinfnan(v)", vtVector, false, {0, 1, 1}},
      {"imag(w)", vtVector, false, {0, 0}},
      {"real(w)", vtVector, false, {4, 9}},
      {"conj(w)", vtVector, false, {4, 9}},
      {"flip(w)", vtVector, true, {0, 4, 0, 9}},
      {"cplx(2, w)", vtVector, true, {2, 4, 2, 9}},
      {"cplx(w, w)", vtVector, true, {4, 4, 9, 9}},
      {"root(w, 0, 2)", vtVector, true, {2, 0, 3, 0}},
      {"pythag(w, 4)", vtVector, false, {std::sqrt(32.f), std::sqrt(97.f)}},
      {"arctan2(w, 0)", vtVector, false, {float(kPi / 2), float(kPi / 2)}},
      {"w div 2", vtVector, false, {2, 4}},
      {"gcd(w, 6)", vtVector, false, {2, 3}},
      {"sgn(-w)", vtVector, false, {-1, -1}},
      {"a mod 4", vtMatrix, false, {1, 2, 3, 0, 1, 2}},
      {"(1:6) *. a", vtMatrix, false, {1, 4, 9, 16, 25, 36}},
      {"a +. (1:6)", vtMatrix, false, {2, 4, 6, 8, 10, 12}},
      {"isnan(a)", vtMatrix, false, {0, 0, 0, 0, 0, 0}},
      {"cplx(a, 1)", vtMatrix, true, {1, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6, 1}},
  };
  for (const Case& c : cases) {
    e.ClearExpressions();
    e.AddExpression(c.Text);
    TValueRec& r = e.Evaluate();
    ASSERT_EQ(r.ValueType, c.Type) << c.Text;
    // The cast gives both branches the common base type; without it the conditional operator could
    // not join a matrix and a vector. The result is a reference, so nothing is copied.
    const TKalvo& got = r.ValueType == vtMatrix ? static_cast<const TKalvo&>(*r.Matrix) : *r.GetVector();
    EXPECT_EQ(got.Complex(), c.Complex) << c.Text;
    const std::vector<float> values = c.Complex ? CplxValuesOf(got) : ValuesOf(got);
    ASSERT_EQ(values.size(), c.Values.size()) << c.Text;
    for (size_t k = 0; k < values.size(); ++k) EXPECT_NEAR(values[k], c.Values[k], 1e-6) << c.Text << " [" << k << "]";
    if (r.ValueType == vtMatrix) {
      // The matrix rows of the table all derive from the 2x3 matrix a. With six elements already
      // confirmed, two rows also fix the three columns.
      EXPECT_EQ(r.Matrix->Rows(), 2) << c.Text;
    }
  }
}

TEST(ExprMath, FamilyErrors) {
  TKalExpression e;
  TVec v3, v4;
  SetValues(v3, {1, 2, 3});
  SetValues(v4, {1, 2, 3, 4});
  e.DefineVector("v", &v3);
  e.DefineVector("w", &v4);
  e.DefineMatrix("a").Matrix->SetIt(2, 3, false, {1, 2, 3, 4, 5, 6});
  e.DefineMatrix("b").Matrix->SetIt(3, 2, false, {1, 2, 3, 4, 5, 6});
  // The rows use variables such as d where a literal would do, because constant operands are
  // folded and would fail in compiling instead of evaluation.
  e.DefineDouble("d").DoubleValue = 2;
  const char* backDivision =
      "EKalParseError: Operator \"\\\" is not applicable for double/complex/vectors values.\r\n"
      "Only matrix\\matrix and matrix\\vector operations are available";
  // The integer operators name the operand kinds in their size messages, such as _Gcd_VV or
  // _Mod_MV. For two matrices they compare shapes, so a div b fails although 2x3 and 3x2 both hold
  // six elements.
  ExpectEvaluationErrors(e, {
      {"norm(d)", "EKalParseError: Function Norm is not applicable for real values"},
      {"norm(v)", "EKalParseError: Function Norm is not applicable for real values"},
      {"arg(d)", "EKalParseError: Function Arg is not applicable for real values"},
      {"arg(a)", "EKalParseError: Function Arg is not applicable for real values"},
      {"expj(d*i)", "EKalParseError: Expj: argument can not be complex"},
      {"carttopolar(d)", "EKalParseError: CartToPolar: Argument must be complex"},
      {"polartocart(v)", "EKalParseError: PolarToCart: Argument must be complex"},
      {"cplx(d, i)", "EKalParseError: Cplx: real arguments was expected"},
      {"cplx(v*i, d)", "EKalParseError: Cplx: real arguments was expected"},
      {"intpower(d, v)", "EKalParseError: IntPower: Exponent can not be complex, vector or matrix"},
      {"intpow(d, i)", "EKalParseError: IntPower: Exponent can not be complex, vector or matrix"},
      {"logN(v, w)", "EKalParseError: logN: Arguments have differ length"},
      {"logN(a, b)", "EKalParseError: logN: Arguments have differ dimentions"},
      {"degtorad(d*i)", "EKalParseError: DegToRad: Argument can not be complex"},
      {"radtodeg(v*i)", "EKalParseError: RadToDeg: Argument can not be complex"},
      {"arctan2(i, d)", "EKalParseError: ArcTan2: Argument can not be complex"},
      {"arctan2(v, v*i)", "EKalParseError: ArcTan2: Argument can not be complex"},
      {"rem(v, w)", "EKalParseError: Rem: Arguments have differ length"},
      {"gcd(v, w)", "EKalParseError: _Gcd_VV: Source arguments have differ length"},
      {"lcm(w, a)", "EKalParseError: _Lcm_VM: Source arguments have differ length"},
      {"a mod w", "EKalParseError: _Mod_MV: Source arguments have differ length"},
      {"a div b", "EKalParseError: _Div_MM: Source arguments have differ dimensions"},
      {"gcd(i, d)", "EKalParseError: Gcd: Argument can not be complex"},
      {"d mod i", "EKalParseError: mod: Argument can not be complex"},
      {"v div (v*i)", "EKalParseError: Div: Argument can not be complex"},
      {"5 div (d - 1.6)", "other: Division by zero"},  // 0.4 rounds to 0
      {"v mod (d - 2)", "other: Division by zero"},
      {"d *. 3", "EKalParseError: Operator \"*.\" is not applicable on double/complex values"},
      {"d /. i", "EKalParseError: Operator \"/.\" is not applicable on double/complex values"},
      {"i +. d", "EKalParseError: Operator \"+.\" is not applicable on double/complex values"},
      {"d -. d", "EKalParseError: Operator \"-.\" is not applicable on double/complex values"},
      {"d \\ d", backDivision},
      {"v \\ a", backDivision},
  });
  // root checks k and n before dispatching, so the node stays undispatched.
  e.ClearExpressions();
  // Adding and evaluating share one lambda, so the error is caught whichever of the two steps
  // raises it.
  EXPECT_EQ(ErrorOf([&] {
              e.AddExpression("root(8, v, 3)");
              e.Evaluate();
            }),
            "EKalParseError: Root: K,N is not double");
}

TEST(ExprMath, ElementOperatorsAndBackDivision) {
  TKalExpression e;
  e.DefineMatrix("a").Matrix->SetIt(2, 3, false, {1, 2, 3, 4, 5, 6});
  e.DefineMatrix("b").Matrix->SetIt(3, 2, false, {1, 1, 1, 1, 1, 1});
  e.DefineMatrix("sq").Matrix->SetIt(2, 2, false, {2, 1, 1, 3});
  TVec v;
  SetValues(v, {3, 5});
  e.DefineVector("v", &v);
  struct Case {
    const char* Text;
    int Rows, Cols;  // Rows 0: a vector
    std::vector<float> Values;
  };
  const Case cases[] = {
      {"a +. b", 2, 3, {2, 3, 4, 5, 6, 7}},  // equal lengths suffice, shaped like operand 1
      {"a -. b", 2, 3, {0, 1, 2, 3, 4, 5}},
      {"sq \\ v", 0, 0, {0.8f, 1.4f}},       // sq·x = v
      {"sq \\ sq", 2, 2, {1, 0, 0, 1}},
      {"v / sq", 0, 0, {0.8f, 1.4f}},        // x·sq = v (sq is symmetric)
      {"v *. v", 0, 0, {9, 25}},
      {"v /. 2", 0, 0, {1.5f, 2.5f}},
  };
  for (const Case& c : cases) {
    e.ClearExpressions();
    e.AddExpression(c.Text);
    TValueRec& r = e.Evaluate();
    ASSERT_EQ(r.ValueType, c.Rows ? vtMatrix : vtVector) << c.Text;
    const TKalvo& got = c.Rows ? static_cast<const TKalvo&>(*r.Matrix) : *r.GetVector();
    if (c.Rows) {
      EXPECT_EQ(r.Matrix->Rows(), c.Rows) << c.Text;
      // Since b holds only ones, the values of a +. b would look the same in a 3x2 result. The row
      // and column checks alone show that the shape comes from the first operand.
      EXPECT_EQ(r.Matrix->Cols(), c.Cols) << c.Text;
    }
    ASSERT_EQ(got.Length(), static_cast<int32_t>(c.Values.size())) << c.Text;
    for (size_t k = 0; k < c.Values.size(); ++k) EXPECT_NEAR(got.Values()[k], c.Values[k], 1e-6) << c.Text;
  }
}

TEST(ExprMath, HelpTextsAndSharedCallbacks) {
  TKalExpression e;
  struct Case {
    const char* Name;
    int Args;
    const char* Help;
  };
  const Case cases[] = {
      {"arctan2", 2, "arctan(x,y): tangens defined as 'x'/'y'"},
      {"logn", 2, "logN(x,n): logarithm of 'x' base of 'n'"},
      {"rem", 2, "rem(x): reminder after division 'x/y'"},
      {"imag", 1, "imag(x): image part of complex value"},
      {"\\", 2, "x\\y: back division operator"},
      {"^@", 2, "x^y: power"},
      {"mod", 2, "x mod y: remainder operator"},
  };
  for (const Case& c : cases) {
    const TExprWord* w = e.FindWord(c.Name);
    ASSERT_NE(w, nullptr) << c.Name;
    // Descriptions is indexed by the argument count itself, so slot 2 holds the text of the
    // two-argument form. The null check above must stop the test first, because w is dereferenced
    // here.
    EXPECT_EQ(w->Descriptions[static_cast<size_t>(c.Args)], c.Help) << c.Name;
  }
  // Takes the two-argument callback. Unlike the loop above it does not test for null, so each name
  // passed in must exist in the vocabulary.
  const auto func = [&](const char* Name) { return e.FindWord(Name)->Funcs[2]; };
  // Equal pointers mean that the names are aliases of one routine, so a change to it reaches them
  // all. The operator ^@ belongs with intpower, not with power, although its help text reads the
  // same as a plain power.
  EXPECT_EQ(func("power"), func("pow"));
  EXPECT_EQ(func("power"), func("^"));
  EXPECT_EQ(func("intpower"), func("^@"));
  EXPECT_EQ(e.FindWord("isinfnan")->Funcs[1], e.FindWord("isnaninf")->Funcs[1]);
}

}  // namespace
}  // namespace kalvo::testing
