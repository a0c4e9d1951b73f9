// Indexed assignment: elements, runs and walks, masks, row and column parts and blocks written
// in place; a refused assignment leaves its destination as it was; the node's value is the
// destination itself.
#include "BuiltinsFixture.h"

namespace kalvo::testing {
namespace {

/// A statement and the destination variable it writes.
struct TAssignCase {
  // Compiled as the only statement of e, so it has to contain the whole assignment, in call form
  // or in indexed form.
  const char* Text;
  // Must name a vector or matrix word that is already defined, because ExpectAssigned dereferences
  // what FindWord returns. In a refused case such as assign(5, 0, 1), which has no variable to
  // write, it only names something to watch for changes.
  const char* Dst;
  /// The destination afterwards as ShowValue writes it, or the error as ErrorOf writes it.
  const char* Expected;
};

// SetUp defines the sources and masks once per test, and ExpectAssigned calls ResetDestinations
// before each case, so the order of cases does not matter for t, f, m and q. The words m, q, u,
// cv, cm and mt are used but not defined here, so they have to come from BuiltinsTest.
class AssignTest : public BuiltinsTest {
protected:
  void SetUp() override {
    // Has to come first: the cases and ResetDestinations rely on words this class does not define.
    BuiltinsTest::SetUp();
    // t and f get no values here; ResetDestinations fills them before each case.
    e.DefineVector("t");
    e.DefineVector("f");
    e.DefineMatrix("a").Matrix->SetIt(2, 2, false, {-1, -2, -3, -4});
    e.DefineVector("w3").GetVector()->SetIt(false, {7, 8, 9});
    e.DefineVector("w2").GetVector()->SetIt(false, {7, 8});
    // As a mask this selects elements 0, 3 and 5: 0.6 rounds to 1 and counts, 0.4 rounds to 0 and
    // does not, and -1 and 0 are not positive.
    e.DefineVector("k6").GetVector()->SetIt(false, {0.6f, 0.4f, -1, 1, 0, 2});
    // Six values, as many as m has elements, so that the length check passes and the complex
    // source is the reason for the refusal.
    e.DefineVector("c6").GetVector()->SetIt({TCplx{1, 1}, TCplx{1, 1}, TCplx{1, 1}, TCplx{1, 1}, TCplx{1, 1}, TCplx{1, 1}});
    // Selects the same elements 0, 3 and 5 as k6, but by the test > 0: here 0.4 and 0.2 count
    // although they would round to 0.
    e.DefineMatrix("mm").Matrix->SetIt(2, 3, false, {0.4f, 0, -1, 1, 0, 0.2f});
    // Twelve floats make six complex elements. The shape matches m, so the refusal is about the
    // complex mask and not about its dimensions.
    e.DefineMatrix("cmm").Matrix->SetIt(2, 3, true, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  }

  /// Fresh destinations: t = 0, 10 .. 90; f = 0 .. 4; m = [1 2 3; 4 5 6]; q = [1 .. 9] in 3 × 3.
  void ResetDestinations() {
    TVec& t = *e.FindWord("t")->Value->GetVector();
    t.Size(10);
    for (int k = 0; k < 10; ++k) t.Values()[k] = 10.0f * k;
    // Passing false also makes f real again after a case such as f(1:3) = i has turned it complex;
    // the same holds for m and q below.
    e.FindWord("f")->Value->GetVector()->SetIt(false, {0, 1, 2, 3, 4});
    e.FindWord("m")->Value->Matrix->SetIt(2, 3, false, {1, 2, 3, 4, 5, 6});
    e.FindWord("q")->Value->Matrix->SetIt(3, 3, false, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  }

  /// Runs each statement on fresh destinations. A statement that succeeds must give the
  /// destination itself as its value; one that fails must leave the destination unchanged.
  void ExpectAssigned(std::initializer_list<TAssignCase> Cases) {
    for (const TAssignCase& c : Cases) {
      ResetDestinations();
      TValueRec& dst = *e.FindWord(c.Dst)->Value;
      // Taken as text because the statement writes in place: dst refers to the live value and
      // would already show any change.
      const std::string before = ShowValue(dst);
      TValueRec* result = nullptr;
      // Compilation and evaluation are both inside the guarded call, since a constant part is
      // folded, and raises its errors, in AddExpression, while operands held in variables are only
      // looked at in Evaluate.
      const std::string error = ErrorOf([&] {
        // Evaluate runs all stored statements, so without this the assignments of earlier cases
        // would run again on the fresh destinations.
        e.ClearExpressions();
        e.AddExpression(c.Text);
        result = &e.Evaluate();
      });
      // A case does not say whether it should fail: a statement that raises unexpectedly shows up
      // as a mismatch with its expected value, and one that wrongly succeeds fails the ShowValue
      // comparison below. The continue also keeps the checks on result away from a null pointer.
      if (error != "no exception") {
        EXPECT_EQ(error, c.Expected) << c.Text;
        EXPECT_EQ(ShowValue(dst), before) << c.Text << " changed its destination";
        continue;
      }
      EXPECT_EQ(ShowValue(dst), c.Expected) << c.Text;
      // The node must only borrow the destination; together with the pointer comparison below this
      // tells the variable's own object from an equal copy.
      EXPECT_FALSE(result->Owned) << c.Text;
      if (dst.ValueType == vtMatrix)
        EXPECT_EQ(result->Matrix, dst.Matrix) << c.Text;
      else
        EXPECT_EQ(result->Vector, dst.Vector) << c.Text;
    }
  }
};

// An index of 2.5 reaches element 2, and the empty range 3:1 writes nothing. With a vector source
// the source sets the count, so 0:-1 with w3 writes three elements, not ten. The downward walk
// 8:-3:0 puts 7, 8, 9 at 8, 5, 2, while a scalar over the same range lands on 0, 3, 6. One complex
// value turns the whole destination complex, the other elements getting imaginary part 0.
TEST_F(AssignTest, Vectors) {
  ExpectAssigned({
      {"assign(t, 2, 7)", "t", "v[0 10 7 30 40 50 60 70 80 90]"},
      {"t(2) = 7", "t", "v[0 10 7 30 40 50 60 70 80 90]"},
      {"t(2.5) = 7", "t", "v[0 10 7 30 40 50 60 70 80 90]"},
      {"assign(f, 2, 1+i)", "f", "v[(0,0) (1,0) (1,1) (3,0) (4,0)]"},
      {"assign(f, 0:-1, 0)", "f", "v[0 0 0 0 0]"}, {"f(:) = -1", "f", "v[-1 -1 -1 -1 -1]"},
      {"assign(f, 3:1, 5)", "f", "v[0 1 2 3 4]"}, {"f(1:3) = i", "f", "v[(0,0) (0,1) (0,1) (0,1) (4,0)]"},
      {"assign(t, 1:2:5, 9)", "t", "v[0 9 20 9 40 9 60 70 80 90]"},
      {"assign(t, 0:2, w3)", "t", "v[7 8 9 30 40 50 60 70 80 90]"},
      {"assign(t, 0:-1, w3)", "t", "v[7 8 9 30 40 50 60 70 80 90]"},
      {"assign(t, 4:6, 1:3)", "t", "v[0 10 20 30 1 2 3 70 80 90]"},
      {"assign(t, 1:3:7, w3)", "t", "v[0 7 20 30 8 50 60 9 80 90]"},
      // A vector source along a downward walk goes from the start: 8, 5, 2 (select reads 6, 3, 0).
      {"assign(t, 8:-3:0, w3)", "t", "v[0 10 9 30 40 8 60 70 7 90]"},
      // A scalar goes along the signed walk only when the step exceeds the final index.
      {"assign(t, 8:-3:0, 1)", "t", "v[1 10 20 1 40 50 1 70 80 90]"},
      {"assign(t, 5:7:2, 1)", "t", "v[0 10 20 30 40 1 60 70 80 90]"},
  });
}

// A single index counts row by row, so 4 in the 2 × 3 matrix is row 1, column 1. The walk 0:5:9 is
// accepted because it stops at 5, although 9 lies outside. Under a mask the source is read at the
// positions written, not consecutively: -u through k6 gives -1, -4, -6 at 0, 3, 5.
// ResetDestinations does not restore cm, so a further case on it would start from the values
// written here.
TEST_F(AssignTest, Matrices) {
  ExpectAssigned({
      {"assign(m, 4, 1)", "m", "m2x3[1 2 3 4 1 6]"}, {"m(5) = i", "m", "m2x3[(1,0) (2,0) (3,0) (4,0) (5,0) (0,1)]"},
      {"assign(m, 1:2, 0)", "m", "m2x3[1 0 0 4 5 6]"}, {"assign(m, 0:5:9, 0)", "m", "m2x3[0 2 3 4 5 0]"},
      {"assign(m, 0:1, w2)", "m", "m2x3[7 8 3 4 5 6]"}, {"assign(m, 5:-4:1, w2)", "m", "m2x3[1 8 3 4 5 7]"},
      // A mask vector writes where it rounds to a positive integer; a mask matrix where it is > 0.
      {"assign(m, k6, 0)", "m", "m2x3[0 2 3 0 5 0]"}, {"m(k6) = -u", "m", "m2x3[-1 2 3 -4 5 -6]"},
      {"assign(m, mm, 0)", "m", "m2x3[0 2 3 0 5 0]"}, {"assign(m, mm, 10*m)", "m", "m2x3[10 2 3 40 5 60]"},
      {"assign(cm, a < -2, i)", "cm", "m2x2[(1,2) (3,4) (0,1) (0,1)]"},
      {"assign(m, 1, 2, 5)", "m", "m2x3[1 2 3 4 5 5]"}, {"m(0, 1) = 2*i", "m", "m2x3[(1,0) (0,2) (3,0) (4,0) (5,0) (6,0)]"},
      {"assign(m, 0:-1, 0, w2)", "m", "m2x3[7 2 3 8 5 6]"}, {"assign(m, 0:1, 2, 0)", "m", "m2x3[1 2 0 4 5 0]"},
      {"assign(m, 1, 0:-1, 3)", "m", "m2x3[1 2 3 3 3 3]"}, {"m(0, 1:2) = w2", "m", "m2x3[1 7 8 4 5 6]"},
      {"assign(q, 0:1, 0:1, a)", "q", "m3x3[-1 -2 3 -3 -4 6 7 8 9]"},
      {"q(1:2, 1:2) = 0", "q", "m3x3[1 2 3 4 0 0 7 0 0]"}, {"q(0:-1, 2:2) = w3", "q", "m3x3[1 2 7 4 5 8 7 8 9]"},
      {"q(2:2, 0:-1) = -w3", "q", "m3x3[1 2 3 4 5 6 -7 -8 -9]"},
  });
}

// Messages are compared verbatim. In a range message the second number is the count of elements:
// 1:2:5 gives (5 - 1) / 2 + 1 = 3, of which index 5 is outside f. Cases with i also show that a
// real destination is not made complex before the refusal, since ShowValue would then write pairs.
// For 0:3 as rows the error names row 3, and rows 0 and 1 must still be unwritten.
TEST_F(AssignTest, RefusedAssignmentsChangeNothing) {
  ExpectAssigned({
      {"assign(t, 10, 1)", "t", "EKalParseError: Vector index out of range: 0 <= 10 < 10"},
      {"assign(m, 6, i)", "m", "EKalParseError: Matrix index out of range: 0 <= 6 < 6"},
      {"assign(f, 1:2:5, 9)", "f", "EKalParseError: Destination vector range exceeded: 1 + 3 > 5"},
      {"assign(f, 1:2:5, i)", "f", "EKalParseError: Destination vector range exceeded: 1 + 3 > 5"},
      {"assign(f, 2:6, i)", "f", "EKalvoRangeError: Self params out of range: Index: 2, Len: 5,Length: 5"},
      {"assign(m, 0:4:9, 1)", "m", "EKalParseError: Destination matrix range exceeded: 0 + 3 > 6"},
      {"assign(t, 0:2, u)", "t", "EKalvoException: assign: length(range) <> length(src))"},
      {"assign(t, 8:-3:0, w2)", "t", "EKalvoException: assign: length(src) < length(range)"},
      {"assign(t, 8:-3:0, cv)", "t", "EKalvoException: assign: length(src) < length(range)"},
      {"assign(f, 3:-3:0, cv)", "f", "EKalvoException: assign: (iscomplex(src) <> iscomplex(dst))"},
      {"assign(t, 1:3:7, u)", "t", "EKalvoException: (n > 0) and (Length <= Offset + (n-1)*Increment)"},
      {"assign(t, 0:2, m)", "t", "EKalvoException: assign: Cant assign matrix to vector range!"},
      {"assign(m, 0:2, q)", "m", "EKalvoException: assign: Cant assign matrix to matrix range!"},
      {"assign(m, w3, 0)", "m", "EKalvoException: assign: (length(range) <> length(dst))"},
      {"assign(m, k6, w3)", "m", "EKalvoException: assign: (length(range) <> length(src))"},
      {"assign(m, k6, c6)", "m", "EKalvoException: assign: (iscomplex(src) <> iscomplex(dst))"},
      {"assign(m, k6, 'abc')", "m", "EKalvoException: assign: Cant assign string to matrix range!"},
      {"assign(m, mt, 0)", "m", "EKalvoException: assign: (rows(range) <> rows(dst))"},
      {"assign(m, cm, 0)", "m", "EKalvoException: assign: (cols(range) <> cols(dst))"},
      {"assign(m, cmm, 0)", "m", "EKalvoException: assign: iscomplex(range) is true!"},
      {"assign(m, mm, i)", "m", "EKalvoException: assign: iscomplex(source) <> iscomplex(destination)"},
      {"assign(m, mm, i*m)", "m", "EKalvoException: assign: iscomplex(source) <> iscomplex(destination)"},
      {"assign(m, mm, q)", "m", "EKalvoException: assign: (rows(src) <> rows(dst))"},
      {"assign(m, mm, u)", "m", "EKalvoException: assign: Cant assign vector to matrix pattern!"},
      {"assign(m, 5, 0, 1)", "m", "EKalvoRangeError: Matrix element (5,0) out of range [0..1][0..2]"},
      {"assign(m, 0, -1, i)", "m", "EKalvoRangeError: Matrix element (0,-1) out of range [0..1][0..2]"},
      {"assign(m, 0:2:4, 0, 1)", "m", "EKalvoException: assign: matrix range x:y:z not supported"},
      {"assign(m, 0, 0:2:2, 1)", "m", "EKalvoException: assign: matrix range x:y:z not supported"},
      {"assign(m, 0:1, 0:2:2, 1)", "m", "EKalvoException: assign: matrix range x:y:z not supported"},
      {"assign(m, 0:-1, 5, 1)", "m", "EKalvoRangeError: Matrix column 5 out of range [0..2]"},
      {"assign(m, 2, 0:-1, 1)", "m", "EKalvoRangeError: Matrix row 2 out of range [0..1]"},
      {"assign(m, 0:3, 0:1, 1)", "m", "EKalvoRangeError: Matrix row 3 out of range [0..1]"},
      {"assign(m, 0:1, 0:3, i)", "m", "EKalvoRangeError: Matrix column 3 out of range [0..2]"},
      {"assign(m, 1:3, 0, i)", "m", "EKalParseError: Destination matrix row range exceeded: 1 + 3 > 2"},
      {"assign(m, 0, 1:3, i)", "m", "EKalParseError: Destination matrix column range exceeded: 1 + 3 > 3"},
      {"assign(m, 0:-1, 0, w3)", "m", "EKalvoException: assign: matrix dimensions do not match!"},
      {"assign(m, 0:-1, 0, m)", "m", "EKalvoException: assign: matrix dimensions must match"},
      {"assign(m, 1, 0:-1, w2)", "m", "EKalvoException: assign: matrix dimensions do not match!"},
      {"assign(m, 1, 0:-1, a)", "m", "EKalvoException: assign: matrix dimensions must match"},
      {"assign(m, 0:-1, 0, cv)", "m", "EKalvoException: Complex <> Vec.Complex"},
      {"assign(m, 1, 0:-1, 'abc')", "m", "EKalvoException: assign: type not support"},
      {"assign(q, 0:1, 0:1, q)", "q", "EKalvoException: assign: matrix dimensions do not match!"},
      {"assign(q, 0:1, 0:1, u)", "q", "EKalvoException: assign: matrix dimensions must match"},
      {"assign(q, 0:1, 0:1, 'abc')", "q", "EKalvoException: assign: type not support"},
      {"assign(q, 0:1, 0:1, cm)", "q", "EKalvoException: Kal.Complex <> Complex"},
      {"assign(5, 0, 1)", "t", "EKalParseError: Unsupported value types: assign ( double, double, double )"},
      {"assign(t, 0, w2)", "t", "EKalParseError: Unsupported value types: assign ( vector, double, vector )"},
      {"assign(t, k6, 1)", "t", "EKalParseError: Unsupported value types: assign ( vector, vector, double )"},
      {"assign(t, i, 1)", "t", "EKalParseError: Unsupported value types: assign ( vector, complex, double )"},
      {"assign(t, zz, 1)", "t", "EKalParseError: Unrecognized function or undefined variable!"},
      {"assign(t, 0, 0, 1)", "t", "EKalParseError: Unsupported value types: assign ( vector, double, double, double )"},
      {"assign(m, 0, 0, w2)", "m", "EKalParseError: Unsupported value types: assign ( matrix, double, double, vector )"},
      {"assign(m, k6, 0, 1)", "m", "EKalParseError: Unsupported value types: assign ( matrix, vector, double, double )"},
      {"assign(m, 0, 0, zz)", "m", "EKalParseError: Unrecognized function or undefined variable!"},
      {"assign(t, -1:2, 1)", "t", "EKalvoException: colon: start index must be >= 0"},
      {"assign(t, 0:2, -1:1)", "t", "EKalvoException: colon: start index must be >= 0"},
  });
}

// A statement that assigns into a variable changes what later statements of the same run read,
// and the stored bodies keep working when the variable is rebound without recompiling.
TEST_F(AssignTest, LaterStatementsSeeTheWrittenValues) {
  TVec block, next;
  block.SetIt(false, {1, 2, 3, 4});
  next.SetIt(false, {5, 6, 7, 8});
  // Binds x to the caller's vector, so the statements write into block itself; both vectors must
  // live until the last evaluation.
  TValueRec& x = e.DefineVector("x", &block);
  e.SetExpressions("x(0:1) = 0; x(3) = 9; sum(x)");
  // The first two statements turn 1, 2, 3, 4 into 0, 0, 3, 9, and the value returned is that of
  // the last one, the sum 12.
  EXPECT_EQ(ShowValue(e.Evaluate()), "12");
  EXPECT_EQ(ValuesOf(block), (std::vector<float>{0, 0, 3, 9}));
  // Only the variable's vector changes; the statements are not set again. A body still holding the
  // first vector would give 12 once more and leave next at 5, 6, 7, 8, instead of 0 + 0 + 7 + 9 =
  // 16.
  x.SetVector(&next);
  EXPECT_EQ(ShowValue(e.Evaluate()), "16");
  EXPECT_EQ(ValuesOf(next), (std::vector<float>{0, 0, 7, 9}));
  EXPECT_EQ(ValuesOf(block), (std::vector<float>{0, 0, 3, 9}));
}

}  // namespace
}  // namespace kalvo::testing
