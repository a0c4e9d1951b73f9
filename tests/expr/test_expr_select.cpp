// Colon ranges and select: runs (views), walks in both directions, rounded indexes, masks,
// rows, columns and blocks, and the messages in their exception classes.
#include <memory>

#include "BuiltinsFixture.h"

namespace kalvo::testing {
namespace {

class SelectTest : public BuiltinsTest {
protected:
  void SetUp() override {
    BuiltinsTest::SetUp();
    // Element k of t is 10·k, so a result shows which indexes were read.
    e.DefineVector("t").GetVector()->SetIt(false, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90});
    e.DefineVector("mk").GetVector()->SetIt(false, {1, 0, -1, 0.4f, 0.6f, -0.4f, 0, 0, 0, 0});
    e.DefineVector("rm").GetVector()->SetIt(false, {1, 0, 0.4f});
    e.DefineVector("rs").GetVector()->SetIt(false, {-0.4f, 1});
    e.DefineMatrix("mm").Matrix->SetIt(2, 3, false, {1, 0, -1, 0.4f, 0.6f, 0});
  }
};

TEST_F(SelectTest, VectorsByIndexRangeAndMask) {
  ExpectShown({
      {"t(2:5)", "v[20 30 40 50]"}, {"select(t, 2:5)", "v[20 30 40 50]"},
      {"t(:)", "v[0 10 20 30 40 50 60 70 80 90]"}, {"t(3:1)", "v[]"}, {"t(4:4)", "v[40]"},
      // Walks: ascending, downwards (the ascending walk reversed), a step that overshoots.
      {"t(1:2:7)", "v[10 30 50 70]"}, {"t(7:-2:1)", "v[70 50 30 10]"}, {"t(8:-3:0)", "v[60 30 0]"},
      {"t(0:-2:3)", "v[20 0]"}, {"t(1:4:9)", "v[10 50 90]"},
      // Indexes round to the nearest, halves to even.
      {"t(2.5)", "20"}, {"t(3.5)", "40"}, {"t(-0.4)", "0"}, {"cv(1)", "(-3,0.5)"},
      // A mask keeps the elements whose rounded value is not 0 (-1 too, 0.4 and -0.4 not).
      {"t(mk)", "v[0 20 40]"}, {"cv(s)", "v[(1,2) (-3,0.5)]"},
      {"cv(0:1)", "v[(1,2) (-3,0.5)]"}, {"cv(1:-1:0)", "v[(-3,0.5) (1,2)]"},
  });
}

TEST_F(SelectTest, MatricesByIndexRangeAndMask) {
  ExpectShown({
      {"m(4)", "5"}, {"m(1:3)", "v[2 3 4]"}, {"m(:)", "v[1 2 3 4 5 6]"}, {"m(0:2:5)", "v[1 3 5]"},
      {"m(5:-2:0)", "v[5 3 1]"}, {"cm(3)", "(7,8)"},
      // A mask vector selects rows by value > 0 (0.4 counts), a shorter one leaves the rest out.
      {"q(rm)", "m2x3[1 2 3 7 8 9]"}, {"q(rs)", "m1x3[4 5 6]"},
      // A mask matrix selects elements like a mask vector does: rounded, not 0.
      {"m(mm)", "v[1 3 5]"},
      {"m(1, 2)", "6"}, {"cm(1, 0)", "(5,6)"},
      {"m(:, 1)", "m2x1[2 5]"}, {"m(1, :)", "m1x3[4 5 6]"}, {"q(0:1, 1:2)", "m2x2[2 3 5 6]"},
      {"q(2:1, 0:1)", "m0x2[]"}, {"cm(1, 0:1)", "m1x2[(5,6) (7,8)]"}, {"cm(0:1, 1)", "m2x1[(3,4) (7,8)]"},
      // Walks along a row are reversed when downwards; along a column a downward range runs from
      // its start, and any other takes the rows upwards.
      {"q(1, 0:2:2)", "m1x2[4 6]"}, {"q(1, 2:-2:0)", "m1x2[6 4]"},
      {"q(0:2:2, 1)", "m2x1[2 8]"}, {"q(2:-2:0, 1)", "m2x1[8 2]"}, {"q(0:-2:2, 1)", "m2x1[2 8]"},
  });
}

TEST_F(SelectTest, Messages) {
  ExpectShown({
      {"t(10)", "EKalParseError: Vector index out of range: 0 <= 10 < 10"},
      {"t(-0.6)", "EKalParseError: Vector index out of range: 0 <= -1 < 10"},
      {"m(6)", "EKalParseError: Matrix index out of range: 0 <= 6 < 6"},
      {"select(5, 1)", "EKalParseError: Unsupported value types: select ( double , double)"},
      {"select(t, m)", "EKalParseError: Unsupported value types: select ( vector , matrix)"},
      {"select(t, i)", "EKalParseError: Unsupported value types: select ( vector , complex)"},
      {"select(t, zz)", "EKalParseError: Unrecognized function or undefined variable!"},
      {"select(t, 1, 2)", "EKalParseError: Unsupported value types: select ( vector, double, double )"},
      {"select(m, i, 1)", "EKalParseError: Unsupported value types: select ( matrix, complex, double )"},
      {"select(m, 0, zz)", "EKalParseError: Unrecognized function or undefined variable!"},
      {"select(t)", "EKalParseError: No \"select\" overload accepts 1 arguments!  "},
      {"m(2, 0)", "EKalvoRangeError: Matrix element (2,0) out of range [0..1][0..2]"},
      {"m(-1, 0)", "EKalvoRangeError: Matrix element (-1,0) out of range [0..1][0..2]"},
      {"q(5, 0:1)", "EKalvoRangeError: Row index exceeds row count 5 > 3"},
      {"q(-1, 0:1)", "EKalvoRangeError: Row index is less than zero:  -1 < 0"},
      {"q(0:1, 3)", "EKalvoRangeError: Column index exceeds column count 3 > 3"},
      {"q(0:1, -1)", "EKalvoRangeError: Column index is less than zero:  -1 < 0"},
      {"q(1, 0:3:4)", "EKalvoRangeError: Index range exceeds column count 0 + 2 > 3"},
      {"q(1:3:4, 0)", "EKalvoRangeError: Index range exceeds row count 1 + 2 > 3"},
      {"q(0:2:4, 0:1)", "EKalvoException: colon: range x:y:z not supported on matrices"},
      {"t(-1:2)", "EKalvoException: colon: start index must be >= 0"},
      {"t(1:-2)", "EKalvoException: colon: final index must be >= 0"},
      {"t(1:1:-2)", "EKalvoException: colon: final index must be >= 0"},
      {"t(2:0:5)", "EKalvoException: colon: range step must not be 0"},
      // Runs and walks past the end are refused by the range checks of the views and copies.
      {"t(5:12)", "EKalvoRangeError: Self params out of range: Index: 5, Len: 8,Length: 10"},
      {"t(1:4:15)", "EKalvoRangeError: Self params out of range: Index: 1, Len: 13,Length: 10"},
      {"m(4:9)", "EKalvoRangeError: X params out of range: XIndex: 4, Len: 6,Length: 6"},
      {"t(v)", "EKalvoException: Selection mask and vector length must match!"},
      {"q(u)", "EKalvoException: Selection mask is longer than the matrix row count!"},
      {"m(cm)", "EKalvoException: Selection mask and matrix size must match!"},
      {"(1:2):(3:4)", "EKalParseError: Colon operator can only be paired twice i:j:k"},
      {"1:i", "EKalParseError: Colon operator: indices must be integer!"},
  });
}

TEST_F(SelectTest, RangesThatCannotBeExpandedFailAtEveryEvaluation) {
  // 2^31 - 1 values are more than a vector holds. The constant range is folded when compiled and
  // expanded at the first evaluation; the variable one is made at every evaluation.
  e.DefineDouble("n").DoubleValue = 2147483648.0;
  for (const char* text : {"0:-1:2147483648", "0:-1:n"}) {
    e.ClearExpressions();
    e.AddExpression(text);
    for (int run = 0; run < 3; ++run) EXPECT_EQ(ErrorOf([&] { e.EvaluateVector(); }), "other: Kalvo: Out of memory!") << text;
  }
  EXPECT_EQ(Show("0:-1:-2"), "v[0 -1 -2]");
}

// A run of a vector is a view of the caller's vector: it reads and writes the caller's values,
// follows a rebinding of the variable without recompiling, and never frees what it views.
TEST(SelectView, SharesTheOperandAndNeverOwnsIt) {
  auto block = std::make_unique<TVec>();
  TVec other;
  block->SetIt(false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  other.SetIt(false, {5, 6, 7, 8, 9, 10});
  auto e = std::make_unique<TKalExpression>();
  TValueRec& x = e->DefineVector("x", block.get());
  e->AddExpression("x(2:5)");
  TVec* r = e->EvaluateVector();
  ASSERT_EQ(r->Length(), 4);
  EXPECT_TRUE(r->IsSubRange());
  EXPECT_EQ(r->Values(), block->Values() + 2);
  block->Values()[3] = 33;
  EXPECT_EQ(r->Values()[1], 33);

  x.SetVector(&other);
  r = e->EvaluateVector();
  EXPECT_EQ(r->Values(), other.Values() + 2);
  EXPECT_EQ(ValuesOf(*r), (std::vector<float>{7, 8, 9, 10}));
  // A run past the end is refused by the view's range check, and nothing is viewed.
  other.Size(4);
  EXPECT_EQ(ErrorOf([&] { e->EvaluateVector(); }), "EKalvoRangeError: Self params out of range: Index: 2, Len: 4,Length: 4");

  // The caller frees its vector first; freeing the expression afterwards touches none of it.
  x.SetVector(block.get());
  e->EvaluateVector();
  block.reset();
  e.reset();
}

// A statement that assigns to the operand after reading a run of it may move the operand's
// values before the run is used: there the run is a copy, read before the assignment.
TEST(SelectView, CopiesWhenTheOperandIsAssignedLaterInTheStatement) {
  TKalExpression e;
  TVec& x = *e.DefineVector("x").GetVector();
  const struct {
    int32_t Length;
    const char* Text;
    std::vector<float> Expected;  // complex values as pairs
  } cases[] = {
      {100000, "select(x, 1:3) + (x = ramp(3, 0, 10))", {1, 12, 23}},
      {3, "select(x, 0:-1) + assign(x, 0, i)", {0, 1, 2, 0, 4, 0}},
  };
  for (const auto& c : cases) {
    x.Size(c.Length);
    x.Ramp(0, 1);
    e.ClearExpressions();
    e.AddExpression(c.Text);
    const TVec& r = *e.EvaluateVector();
    EXPECT_FALSE(e.Expressions(0).Compiled->Result.GetVector()->IsSubRange()) << c.Text;
    EXPECT_EQ(r.Complex() ? CplxValuesOf(r) : ValuesOf(r), c.Expected) << c.Text;
  }
}

}  // namespace
}  // namespace kalvo::testing
