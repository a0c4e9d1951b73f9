// A product read by the sum or difference right after it runs in one pass with it, and so does a
// sine or cosine read by that product: the result must be the one of the separate passes bit for
// bit (value, length, complex and integer flags), in every operand order and type, on views at
// odd offsets, after type changes between evaluations, and side effects between the product and
// the sum keep their order.
#include <cmath>
#include <cstring>
#include <limits>

#include "ExprTestUtil.h"

namespace kalvo::testing {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

/// Length, flags and the bytes of the values.
struct TOutcome {
  int32_t Length = 0;
  bool Complex = false, Integer = false;
  std::vector<float> Floats;
  std::string Error;
  bool operator==(const TOutcome& o) const {
    return Length == o.Length && Complex == o.Complex && Integer == o.Integer && Error == o.Error &&
           std::memcmp(Floats.data(), o.Floats.data(), Floats.size() * sizeof(float)) == 0 &&
           Floats.size() == o.Floats.size();
  }
};

TOutcome Of(const TVec& V) {
  TOutcome o;
  o.Length = V.Length();
  o.Complex = V.Complex();
  o.Integer = V.IsInteger();
  o.Floats.assign(V.Values(), V.Values() + (V.Complex() ? 2 : 1) * V.Length());
  o.Error = "no exception";
  return o;
}

/// Runs Text's statements twice (the second run takes the stored bodies) and returns the vector
/// of the last one, or its error.
TOutcome Outcome(TKalExpression& E, const std::string& Text) {
  TOutcome o;
  E.SetExpressions(Text);
  const std::string error = ErrorOf([&] {
    for (int run = 0; run < 2; ++run) o = Of(*E.EvaluateVector());
  });
  o.Error = error;
  return o;
}

/// Whether a product of the last statement left its work to the sum after it in the last run.
bool RanInOnePass(const TKalExpression& E) {
  for (const TExprRec* r = E.Expressions(E.ExpressionCount() - 1).Compiled; r; r = r->Next)
    if (r->FusedInto && r->ProductLeft) return true;
  return false;
}

/// Whether a function of the last statement left its work to the fused product and sum after it
/// in the last run.
bool FunctionInOnePass(const TKalExpression& E) {
  for (const TExprRec* r = E.Expressions(E.ExpressionCount() - 1).Compiled; r; r = r->Next)
    if (r->FeedsProduct && r->ElementLeft) return true;
  return false;
}

/// Awkward values: products that round, overflow to infinity and reach the denormals, signed
/// zeros and infinities (no NaN: which of two NaNs comes through is not defined).
void Fill(TVec& V, int32_t N, uint32_t Seed) {
  V.Size(N);
  const float special[] = {0.0f, -0.0f, kInf, -kInf, 3e38f, -2e38f, 1e-38f, 1.4e-45f};
  for (int32_t i = 0; i < N; ++i) {
    Seed = Seed * 1664525u + 1013904223u;
    V.Values()[i] = Seed % 7 == 0 ? special[Seed / 7 % 8] : static_cast<float>(Seed % 20001) / 1000.0f - 10.0f;
  }
}

class ExprFused : public ::testing::Test {
protected:
  void SetUp() override {
    Fill(bigX, 1100, 1);
    Fill(bigY, 1100, 2);
    x.SetSubRange(bigX, 3, 1003);  // views at an odd offset: the loops' unaligned heads
    y.SetSubRange(bigY, 5, 1003);
    Fill(z, 1003, 3);
    e.DefineVector("x", &x);
    e.DefineVector("y", &y);
    e.DefineVector("z", &z);
    e.DefineDouble("s").DoubleValue = 1.7500001;  // narrowed to a single as it meets a vector
    e.DefineDouble("c").DoubleValue = -2.5;
  }
  /// The one-pass text against the same work through a variable, which no sum can take over.
  void ExpectLikeTwoPasses(const char* Fused, const char* TwoPasses) {
    const TOutcome one = Outcome(e, Fused);
    EXPECT_EQ(RanInOnePass(e), one.Error == "no exception" && !one.Complex) << Fused;
    const TOutcome two = Outcome(e, TwoPasses);
    EXPECT_TRUE(one == two) << Fused << ": " << one.Error << " / " << two.Error;
    EXPECT_EQ(one.Error, "no exception") << Fused;
  }
  TVec bigX, bigY, x, y, z;
  TKalExpression e;
};

TEST_F(ExprFused, ProductAndSumGiveTheTwoPassResultsInEveryOrder) {
  const TTextCase cases[] = {
      {"x*s + y", "p = x*s; p + y"},
      {"s*x + y", "p = s*x; p + y"},
      {"y + x*s", "p = x*s; y + p"},
      {"x*s - y", "p = x*s; p - y"},
      {"y - s*x", "p = s*x; y - p"},
      {"x*s + c", "p = x*s; p + c"},
      {"c + x*1.75", "p = x*1.75; c + p"},
      {"x*s - c", "p = x*s; p - c"},
      {"c - x*s", "p = x*s; c - p"},
      {"x*s + x", "p = x*s; p + x"},
      {"x*-3 - x", "p = x*-3; p - x"},
      {"sin(x)*2 + y", "p = sin(x)*2; p + y"},
      {"(x*s + y)*c - z", "p = x*s; q = p + y; q = q*c; q - z"},
      {"x*s + y*c", "p = x*s; q = y*c; p + q"},  // the second product is read by the sum too
  };
  for (const auto& c : cases) ExpectLikeTwoPasses(c.Text, c.Expected);
}

// Sine and cosine read by a fused product run inside its pass, block by block: the values of the
// three passes bit for bit, on vectors that span several blocks and end in a partial one.
TEST_F(ExprFused, FunctionOfTheProductRunsInsideThePass) {
  TVec longBigX, longBigY, longX, longY;
  Fill(longBigX, 9000, 4);
  Fill(longBigY, 9000, 5);
  longX.SetSubRange(longBigX, 3, 8195);  // four blocks and three values
  longY.SetSubRange(longBigY, 7, 8195);
  for (TVec* v : {&x, &longX}) {
    TVec& yy = v == &x ? y : longY;
    e.FindWord("x")->Value->SetVector(v);
    e.FindWord("y")->Value->SetVector(&yy);
    const TTextCase cases[] = {
        {"sin(x)*2 + y", "q = sin(x); p = q*2; p + y"},
        {"s*cos(x) - y", "q = cos(x); p = s*q; p - y"},
        {"y - sin(x)*s", "q = sin(x); p = q*s; y - p"},
        {"c + cos(x)*s", "q = cos(x); p = q*s; c + p"},
        {"sin(x)*s - c", "q = sin(x); p = q*s; p - c"},
        {"c - 3*sin(x)", "q = sin(x); p = 3*q; c - p"},
        {"sin(x)*2 + x", "q = sin(x); p = q*2; p + x"},
    };
    for (const auto& c : cases) {
      const TOutcome one = Outcome(e, c.Text);
      EXPECT_TRUE(FunctionInOnePass(e)) << c.Text;
      const TOutcome two = Outcome(e, c.Expected);
      EXPECT_TRUE(one == two) << c.Text << " over " << v->Length() << ": " << one.Error << " / " << two.Error;
      EXPECT_EQ(one.Length, v->Length());
    }
  }
  // Functions without a kernel, and a function read by a product that no sum reads, run alone.
  for (const char* text : {"tan(x)*2 + y", "sin(x)*2", "sin(x)*y + 1", "(sin(x) + 1)*2 + y"}) {
    e.SetExpressions(text);
    e.Evaluate();
    EXPECT_FALSE(FunctionInOnePass(e)) << text;
  }
}

// The function's operand changing type between evaluations: a complex or double operand takes the
// passes one by one, a real vector the one pass again; errors are those of the passes.
TEST_F(ExprFused, FunctionOperandChangingType) {
  TValueRec& xv = *e.FindWord("x")->Value;
  TVec cx, shortX;
  cx.Size(1003, true);
  for (int32_t i = 0; i < 2006; ++i) cx.Values()[i] = static_cast<float>(i % 13) - 6.5f;
  SetValues(shortX, {1, 2, 3});
  const TOutcome fused = Outcome(e, "sin(x)*2 + y");
  e.SetExpressions("sin(x)*2 + y");
  for (int round = 0; round < 2; ++round) {
    xv.SetVector(&x);
    EXPECT_TRUE(Of(*e.EvaluateVector()) == fused);
    EXPECT_TRUE(FunctionInOnePass(e));
    for (bool complex : {true, false}) {
      if (complex) {
        xv.SetVector(&cx);
      } else {
        xv.InitDouble();
        xv.DoubleValue = 0.5;
      }
      const TOutcome one = Of(*e.EvaluateVector());
      EXPECT_FALSE(FunctionInOnePass(e));
      EXPECT_EQ(one.Complex, complex);
      EXPECT_TRUE(one == Outcome(e, "q = sin(x); p = q*2; p + y"));
      e.SetExpressions("sin(x)*2 + y");
    }
    xv.SetVector(&shortX);
    EXPECT_EQ(Outcome(e, "sin(x)*2 + y").Error, Outcome(e, "q = sin(x); p = q*2; p + y").Error);
    EXPECT_NE(Outcome(e, "sin(x)*2 + y").Error, "no exception");
    e.SetExpressions("sin(x)*2 + y");
  }
}

// Integer vectors keep their flag as the two passes set it: like the second operand of a sum of
// two vectors, like the vector of a sum with a scalar.
TEST_F(ExprFused, ResultFlagsFollowTheTwoPasses) {
  TVec k;
  k.Size(1003, false, true);
  for (int32_t i = 0; i < 1003; ++i) k.Values()[i] = static_cast<float>(i % 17 - 8);
  e.DefineVector("k", &k);
  for (const auto& c : std::initializer_list<TTextCase>{{"k*s + y", "p = k*s; p + y"},
                                                        {"y + k*2", "p = k*2; y + p"},
                                                        {"k*2 - 1", "p = k*2; p - 1"}})
    ExpectLikeTwoPasses(c.Text, c.Expected);
}

// Types that one pass does not cover take the two passes, also after the same chain ran in one
// pass, and back; errors are those of the two passes.
TEST_F(ExprFused, OperandTypesChangingBetweenEvaluations) {
  TValueRec& yv = *e.FindWord("y")->Value;
  TVec cy, shortY;
  cy.Size(1003, true);
  for (int32_t i = 0; i < 2006; ++i) cy.Values()[i] = static_cast<float>(i % 11) - 5.5f;
  SetValues(shortY, {1, 2});
  TKal m;
  m.SetIt(2, 2, false, {1, 2, 3, 4});

  e.SetExpressions("x*s + y");
  TVec* result = e.EvaluateVector();
  const TOutcome fused = Outcome(e, "x*s + y");
  EXPECT_EQ(e.EvaluateVector(), result);  // the statement's result object stays the same

  yv.SetVector(&cy);  // complex: two passes
  ExpectLikeTwoPasses("x*s + y", "p = x*s; p + y");
  yv.InitDouble();
  yv.DoubleValue = 0.25;
  ExpectLikeTwoPasses("x*s + y", "p = x*s; p + y");
  yv.SetVector(&shortY);
  EXPECT_EQ(Outcome(e, "x*s + y").Error, Outcome(e, "p = x*s; p + y").Error);
  EXPECT_NE(Outcome(e, "x*s + y").Error, "no exception");
  yv.SetMatrix(&m);
  EXPECT_EQ(Outcome(e, "x*s + y").Error, Outcome(e, "p = x*s; p + y").Error);
  yv.SetVector(&y);
  EXPECT_TRUE(Outcome(e, "x*s + y") == fused);

  // One chain through every kind of run in turn, the result type changing under the node.
  e.SetExpressions("x*s + y");
  for (int round = 0; round < 2; ++round) {
    yv.SetVector(&y);
    EXPECT_TRUE(Of(*e.EvaluateVector()) == fused);
    yv.SetVector(&cy);
    EXPECT_TRUE(e.EvaluateVector()->Complex());
    yv.InitDouble();
    EXPECT_EQ(e.EvaluateVector()->Length(), 1003);
  }
  // An assignment to the sum's result makes it a double under the node, every run.
  e.SetExpressions("x*s + z = 3");
  for (int run = 0; run < 2; ++run) EXPECT_EQ(e.Evaluate().DoubleValue, 3);
}

// Between a product and a sum that reads it, a node that changes a variable keeps its place:
// the product reads the value before, the sum the value after (every run: the first one also
// chooses the bodies).
TEST(ExprFusedOrder, SideEffectsBetweenProductAndSumKeepTheirOrder) {
  TKalExpression e;
  TVec a, b;
  e.DefineVector("a", &a);
  e.DefineVector("b", &b);
  SetValues(b, {10, 20, 30});
  struct Case {
    const char* Text;
    std::vector<float> Value, A;
  };
  const Case cases[] = {
      {"a*2 + (a = b)", {12, 24, 36}, {10, 20, 30}},
      {"(a = b) + a*2", {30, 60, 90}, {10, 20, 30}},
      {"a*2 - (a = b*3)", {-28, -56, -84}, {30, 60, 90}},
      // the sum's result bound to a variable by an assignment, then overwritten by the next run
      {"r = a*2 + b; a = r; a*2 + b", {34, 68, 102}, {12, 24, 36}},
  };
  for (const Case& c : cases) {
    e.SetExpressions(c.Text);
    for (int run = 0; run < 3; ++run) {
      SetValues(a, {1, 2, 3});
      EXPECT_EQ(ValuesOf(*e.EvaluateVector()), c.Value) << c.Text << " run " << run;
      EXPECT_EQ(ValuesOf(a), c.A) << c.Text << " run " << run;
    }
  }
}

}  // namespace
}  // namespace kalvo::testing
