// Matrix parts, vector-times-matrix products and the support routines of the vector operations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/numeric/VecOpsFixture.h"

namespace kalvo {
namespace {

using testing::ExpectFloats;
using testing::ExpectMatches;
using testing::FloatsAsDoubles;
using testing::LoadKal;
using testing::LoadVec;
using testing::RaisesExactly;

class VecOpsMatrix : public testing::KalvoCacheTest {};

TEST_F(VecOpsMatrix, DiagonalsMatchNumPy) {
  TKal a, c;
  LoadKal(a, "parts_a", 5, 4, false);
  LoadKal(c, "parts_c", 3, 5, true);
  TVec d;
  // A 5 × 4 matrix has diagonals from -4 (the last row) to 3 (the last column), and the loop takes
  // them all. The 3 × 5 matrix below has -2 to 4.
  for (int32_t k = -4; k < 4; ++k) {
    d.Diag(a, k);
    ExpectMatches(d, "diag_a_" + std::to_string(k), false, 0);
  }
  for (int32_t k = -2; k < 5; ++k) {
    d.Diag(c, k);
    ExpectMatches(d, "diag_c_" + std::to_string(k), true, 0);
  }
  d.SetConditionCheck(false);  // checked regardless
  // The first offset beyond each end, where the diagonal would have no elements.
  for (const int32_t k : {-5, 4})
    EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { d.Diag(a, k); }), "TVec.Diag: k out of range");
  TKal empty;
  empty.Size(0, 3, true);
  // Offset 7 is outside a matrix with three columns but is accepted, because an empty matrix
  // returns before the range check. The result still takes over the complex flag.
  d.Diag(empty, 7);
  EXPECT_EQ(d.Length(), 0);
  EXPECT_TRUE(d.Complex());
}

TEST_F(VecOpsMatrix, ColumnsAndRows) {
  TKal a, c;
  LoadKal(a, "parts_a", 5, 4, false);
  LoadKal(c, "parts_c", 3, 5, true);
  TVec v;
  // The arguments are start row, column and length: rows 1 to 3 of column 2.
  v.GetCol(a, 1, 2, 3);
  ExpectMatches(v, "col_a_1_2_3", false, 0);
  v.GetCol(c, 0, 4, 3);
  ExpectMatches(v, "col_c_0_4_3", true, 0);
  v.GetRow(a, 3);
  // Rows are stored one after another, so row 3 of a matrix with four columns is singles 12 to 15.
  ExpectFloats(v, std::vector<float>(a.Values() + 12, a.Values() + 16));
  v.GetRow(c, 2);
  EXPECT_EQ(v.Length(), 5);
  // Complex rows take two singles per column: row 2 of five columns starts at 2·5·2 = 20 and ends
  // before 30.
  EXPECT_EQ(FloatsAsDoubles(v), std::vector<double>(c.Values() + 20, c.Values() + 30));

  // Ranged row copy into an existing vector, which keeps its length.
  v.Size(6);
  v.Ramp(100, 1);
  // Reads row 4 from column 1 and writes to positions 2 to 4 of v. The source starts at 4·4 + 1 =
  // 17, and the ramp values around the target range must survive.
  v.GetRow(a, 4, 1, 2, 3);
  ExpectFloats(v, {100, 101, a.Values()[17], a.Values()[18], a.Values()[19], 105});

  struct Case {
    std::function<void()> Call;
    const char* Message;
  };
  const Case ranges[] = {
      {[&] { v.GetCol(a, 0, 4, 1); }, "TVec.GetCol: Col out of range. (Col: 4, Cols: 4)"},
      {[&] { v.GetCol(a, 3, 0, 3); }, "TVec.GetCol: Row out of range (Row: 3, Len: 3, Rows: 5)"},
      {[&] { v.GetCol(a, 0, 0, -1); }, "TVec.GetCol: Invalid Length (Len: -1)"},
      {[&] { v.GetRow(a, 5); }, "TVec.GetRow: Row out of range. (Row: 5, Rows: 5)"},
      {[&] { v.GetRow(a, -1, 0, 0, 1); }, "TVec.GetRow: Row out of range. (Row: -1, Rows: 5)"},
      {[&] { v.GetRow(a, 0, 2, 0, 3); }, "TVec.GetRow: Col/Len out of range (Col: 2, Len: 3, Cols: 4)"},
      {[&] { v.GetRow(a, 0, 0, 5, 2); }, "Self params out of range: Index: 5, Len: 2,Length: 6"}};
  // The last row passes every matrix check and fails on the target: 5 + 2 exceeds the six elements
  // of v. These calls all raise the range error class, while the mismatch of kinds below raises
  // another one.
  for (const Case& c : ranges) EXPECT_EQ(RaisesExactly<EKalvoRangeError>(c.Call), c.Message);
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { v.GetRow(c, 0, 0, 0, 1); }),
            "TVec.GetRow: Complex <> Kal.Complex");

  // Without the check a complex row turns the real vector complex, its own values becoming (x, 0).
  v.SetConditionCheck(false);
  v.Size(3);
  v.Ramp(100, 1);
  // Copies row 1 from column 2 into positions 1 and 2, so the source elements are 1·5 + 2 = 7 and
  // 8. Position 0 lies outside the range and shows how an old real value is widened.
  v.GetRow(c, 1, 2, 1, 2);
  ASSERT_TRUE(v.Complex());
  ASSERT_EQ(v.Length(), 3);
  const TCplx expected[] = {{100, 0}, c.CValues()[7], c.CValues()[8]};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(v.CValues()[i].Re, expected[i].Re) << i;
    EXPECT_EQ(v.CValues()[i].Im, expected[i].Im) << i;
  }
}

TEST_F(VecOpsMatrix, FlipLeftRightMatchesNumPy) {
  TKal a, c, r;
  LoadKal(a, "parts_a", 5, 4, false);
  LoadKal(c, "parts_c", 3, 5, true);
  r.FlipLeftRight(a);
  EXPECT_EQ(r.Rows(), 5);
  EXPECT_EQ(r.Cols(), 4);
  ExpectMatches(r, "fliplr_a", false, 0);
  // Reuses the 5 × 4 real result, which has to become 3 × 5 and complex.
  r.FlipLeftRight(c);
  ExpectMatches(r, "fliplr_c", true, 0);
  r.SetConditionCheck(false);
  EXPECT_EQ(RaisesExactly<EKalvoException>([&] { r.FlipLeftRight(r); }), "Self = SrcKal");
}

TEST_F(VecOpsMatrix, BlockRangeCheckReportsTheFirstFailure) {
  TKal m;
  m.Size(3, 4);
  struct Case {
    int32_t Row, Col, ToRow, ToCol;
    const char* Message;
  };
  // Both corners are inclusive: in a 3 × 4 matrix (2, 3) is the last valid end, and equal corners
  // name a single element. Several rows break a second rule to fix the order, such as 3, 9, which
  // exceeds rows and columns but reports the rows.
  const Case cases[] = {{-1, 5, 0, 0, "(Row < 0) or (Col < 0)"}, {2, 0, 1, 9, "Row > ToRow"},
                        {0, 3, 2, 2, "Col > ToCol"},            {0, 0, 3, 9, "ToRows >= Rows"},
                        {0, 0, 2, 4, "ToCols >= Cols"},          {0, 0, 2, 3, "no exception"},
                        {1, 2, 1, 2, "no exception"}};
  for (const Case& c : cases)
    EXPECT_EQ(RaisesExactly<EKalvoRangeError>([&] { m.CheckBlockRange(c.Row, c.Col, c.ToRow, c.ToCol); }), c.Message);
}

TEST_F(VecOpsMatrix, MatrixSetIt) {
  TKal m;
  m.SetIt(2, 3, false, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(m.Rows(), 2);
  EXPECT_EQ(m.Cols(), 3);
  ExpectFloats(m, {1, 2, 3, 4, 5, 6});
  // The list counts singles, so a 1 × 2 complex matrix takes four values.
  m.SetIt(1, 2, true, {1, 2, 3, 4});
  EXPECT_TRUE(m.Complex());
  EXPECT_EQ(m.Cols(), 2);
  ExpectFloats(m, {1, 2, 3, 4});
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { m.SetIt(-1, 2, false, {}); }), "(ARows < 0) or (ACols < 0)");
  // A 2 × 2 complex matrix needs eight singles. Four would do for a real one, so the complex flag
  // has to enter the count; the refused call leaves the previous matrix in place.
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { m.SetIt(2, 2, true, {1, 2, 3, 4}); }),
            "Matrix size does not match array length!");
  ExpectFloats(m, {1, 2, 3, 4});
}

// Vec·op(Kal) for every routine family and kind of operand, against NumPy's products.
TEST_F(VecOpsMatrix, MulVecKalMatchesNumPy) {
  TKal a, ac;
  LoadKal(a, "mvk_a", 4, 3, false);
  LoadKal(ac, "mvk_ac", 4, 3, true);
  TVec x4, x3, z4, z3, y;
  LoadVec(x4, "mvk_x4", false);
  LoadVec(x3, "mvk_x3", false);
  LoadVec(z4, "mvk_z4", true);
  LoadVec(z3, "mvk_z3", true);
  struct Case {
    const char* Ref;
    const TVec& X;
    const TKal& K;
    TKalOperation Op;
    bool Complex;
  };
  // The vector stands on the left, so opNone takes four values, one per row, and gives three;
  // opTrans and opHerm take three and give four. The last two rows mix kinds, and either complex
  // operand makes the result complex.
  const Case cases[] = {{"mvk_rr_none", x4, a, opNone, false},  {"mvk_rr_trans", x3, a, opTrans, false},
                        {"mvk_rr_herm", x3, a, opHerm, false},  {"mvk_cc_none", z4, ac, opNone, true},
                        {"mvk_cc_trans", z3, ac, opTrans, true}, {"mvk_cc_herm", z3, ac, opHerm, true},
                        {"mvk_rc_none", x4, ac, opNone, true},  {"mvk_cr_trans", z3, a, opTrans, true}};
  for (const Case& c : cases) {
    y.MulVecKal(c.X, c.K, ktGeneral, c.Op);
    ExpectMatches(y, c.Ref, c.Complex, 1e-6);
  }
}

// Square matrices whose other triangle holds junk: the routines must read the named triangle
// (the letters swap because the BLAS sees the transpose).
TEST_F(VecOpsMatrix, MulVecKalReadsTheNamedTriangle) {
  TKal m, mc;
  LoadKal(m, "sq_m", 4, 4, false);
  LoadKal(mc, "sq_mc", 4, 4, true);
  TVec x, z, y;
  LoadVec(x, "sq_x", false);
  LoadVec(z, "sq_z", true);
  struct Case {
    const char* Ref;
    // Not const, unlike the operands above, because the loop sets the triangle form and unit flag
    // on the matrix itself.
    TKal& K;
    const TVec& X;
    TKalType Type;
    TTriangleForm Form;
    bool Unit;
    TKalOperation Op;
  };
  const Case cases[] = {
      {"sym_lower_none", m, x, ktSymmetric, tfLower, false, opNone},
      {"sym_upper_none", m, x, ktSymmPosDef, tfUpper, false, opNone},
      {"herm_lower_none", mc, z, ktHermitian, tfLower, false, opNone},
      {"herm_lower_trans", mc, z, ktHermPosDef, tfLower, false, opTrans},
      {"herm_lower_herm", mc, z, ktHermitian, tfLower, false, opHerm},
      {"tri_lower_none", m, x, ktTriangle, tfLower, false, opNone},
      {"tri_lower_trans", m, x, ktTriangle, tfLower, false, opTrans},
      {"tri_upper_none", m, x, ktTriangle, tfUpper, false, opNone},
      {"tri_lower_unit_none", m, x, ktTriangle, tfLower, true, opNone},
      {"tri_clower_herm", mc, z, ktTriangle, tfLower, false, opHerm},
      {"tri_clower_none", mc, z, ktTriangle, tfLower, false, opNone}};
  for (const Case& c : cases) {
    // Form and unit flag stay on the matrix after a call and the cases share two matrices, so both
    // are set each time. Otherwise the unit diagonal of one case would carry over into the next.
    c.K.SetTriangleForm(c.Form);
    c.K.SetTriangleUnit(c.Unit);
    y.MulVecKal(c.X, c.K, c.Type, c.Op);
    ExpectMatches(y, c.Ref, c.X.Complex() || c.K.Complex(), 1e-6);
  }
  // The Hermitian product with transposition also honours complex scales: y := i·Kal·z + y.
  mc.SetTriangleForm(tfLower);
  y.MulVecKal(z, mc, ktHermitian, opTrans);
  TVec scaled;
  // Self starts as a copy of the plain product p. With Alpha = i and Beta = 1 the result is i·p +
  // p, whose parts are p.Re - p.Im and p.Im + p.Re.
  scaled.Resize(y, y.Length());
  scaled.SetAlpha({0, 1});
  scaled.SetBeta({1, 0});
  scaled.MulVecKal(z, mc, ktHermitian, opTrans);
  for (int32_t i = 0; i < y.Length(); ++i) {
    const TCplx p = y.CValues()[i];
    EXPECT_NEAR(scaled.CValues()[i].Re, p.Re - p.Im, 1e-6);
    EXPECT_NEAR(scaled.CValues()[i].Im, p.Im + p.Re, 1e-6);
  }
}

TEST_F(VecOpsMatrix, MulVecKalScalesChecksAndDetects) {
  TKal m;
  m.SetIt(2, 3, false, {1, 2, 3, 4, 5, 6});
  TVec x, y;
  x.SetIt(false, {1, -1});
  // Self := Alpha·xᵀ·M + Beta·Self; both scales go back to their defaults afterwards.
  y.SetIt(false, {10, 20, 30});
  y.SetAlpha({2, 0});
  y.SetBeta({1, 0});
  // x·M is {1 - 4, 2 - 5, 3 - 6} = {-3, -3, -3}; doubled and added to {10, 20, 30} it gives {4,
  // 14, 24}.
  y.MulVecKal(x, m, ktGeneral, opNone);
  ExpectFloats(y, {4, 14, 24});
  // The scales apply to one product. If they stayed set, the next plain call on y would add its
  // old contents.
  EXPECT_EQ(y.Alpha().Re, 1);
  EXPECT_EQ(y.Alpha().Im, 0);
  EXPECT_EQ(y.Beta().Re, 0);
  EXPECT_EQ(y.Beta().Im, 0);
  // Vec may be Self.
  TVec self;
  self.SetIt(false, {1, 1});
  // The result has three elements and the input two, so Self must change size without losing the
  // values still to be read.
  self.MulVecKal(self, m, ktGeneral, opNone);
  ExpectFloats(self, {5, 7, 9});

  y.SetConditionCheck(false);  // checked regardless
  // With opTrans the vector has to match the three columns, and x has two elements; opNone below
  // compares with the two rows instead.
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { y.MulVecKal(x, m, ktGeneral, opTrans); }), "Length <> Kal.Cols");
  TVec x3;
  x3.SetIt(false, {1, 2, 3});
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { y.MulVecKal(x3, m, ktGeneral, opNone); }), "Length <> Kal.Rows");
  for (const TKalType t : {ktHermitian, ktHermPosDef, ktBandGeneral, ktBandSymmPosDef, ktBandHermPosDef})
    EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { y.MulVecKal(x, m, t, opNone); }), "KalType not supported");
  // The 2 × 3 matrix has no triangle to read, so the triangular type requires equal row and column
  // counts.
  EXPECT_EQ(RaisesExactly<EKalvoInvalidArgument>([&] { y.MulVecKal(x, m, ktTriangle, opNone); }),
            "Kal.Quadratic = False");

  // Empty operands give an empty result of the combined kind.
  TKal empty;
  empty.Size(0, 3, true);
  TVec none;
  y.SetAlpha({3, 0});
  // Three columns would suggest three zeros, but with no rows the result is empty. The scales are
  // reset on this path too, as the Alpha check shows.
  y.MulVecKal(none, empty, ktGeneral, opNone);
  EXPECT_EQ(y.Length(), 0);
  EXPECT_TRUE(y.Complex());
  EXPECT_EQ(y.Alpha().Re, 1);

  // AutoKalType: a lower triangle with junk-free zeros above is taken as triangular and its
  // triangle read; a symmetric matrix as symmetric.
  TKal t;
  t.SetIt(2, 2, false, {2, 0, 3, 4});
  // Contradicts the data, which is lower triangular, and ktBandGeneral below is a type refused
  // above without detection. The expected values arise only if detection replaces both.
  t.SetTriangleForm(tfUpper);
  t.SetAutoKalType(true);
  x.SetIt(false, {1, 1});
  y.MulVecKal(x, t, ktBandGeneral, opNone);
  // {1, 1} times the rows {2, 0} and {3, 4} gives {5, 4}. Reading the upper triangle would drop
  // the 3 and give {2, 4}.
  ExpectFloats(y, {5, 4});
  y.MulVecKal(x, t, ktBandGeneral, opTrans);
  ExpectFloats(y, {2, 7});
}

TEST_F(VecOpsMatrix, SupportRoutines) {
  TVec v;
  // An empty vector gives NaN for both measures, not 0.
  EXPECT_TRUE(std::isnan(Rms(v)));
  EXPECT_TRUE(std::isnan(SumOfSquares(v)));
  v.SetIt(false, {3, -4});
  EXPECT_FLOAT_EQ(Rms(v), std::sqrt(12.5f));
  EXPECT_FLOAT_EQ(SumOfSquares(v), 25);
  v.SetIt({{3, 4}, {0, 0}});
  // The mean is taken over elements, not singles: (9 + 16 + 0) / 2 = 12.5. Dividing by the four
  // singles would give 6.25.
  EXPECT_FLOAT_EQ(Rms(v), std::sqrt(12.5f));
  EXPECT_FLOAT_EQ(SumOfSquares(v), 25);

  TVec work;
  work.SetIt({{1, 2}});
  TSample *p1, *p2, *p3, *p4;
  // Sizes the work vector to the sum 3 + 0 + 5 + 2 = 10, turning it real first, and hands out
  // consecutive parts. A part of length 0 shares its address with the next one, so p2 equals p3.
  SplitWork(work, 3, 0, 5, 2, p1, p2, p3, p4);
  EXPECT_FALSE(work.Complex());
  EXPECT_EQ(work.Length(), 10);
  EXPECT_EQ(p1, work.Values());
  EXPECT_EQ(p2, work.Values() + 3);
  EXPECT_EQ(p3, work.Values() + 3);
  EXPECT_EQ(p4, work.Values() + 8);
}

}  // namespace
}  // namespace kalvo
