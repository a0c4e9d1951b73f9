// The matrix class beyond its storage: type detection, transposition, blocks, rows, columns and
// diagonals with their checks, outer and element-wise products, norms, the pixel raster and the
// column count of text lines.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "platform/rtl/StringList.h"
#include "tests/numeric/MatrixTestUtil.h"

namespace kalvo::testing {
namespace {

// Exercises matrix operations on small inputs whose results can be worked out by hand. SetReal and
// Numbered fill the inputs; after Numbered an element's value names its source cell, so a
// misplaced copy shows up as a wrong number. Refusals are compared by exact text through
// MessageOf, which gives "no exception" when the call goes through. Within a test the same objects
// are refilled and resized from step to step, so later expectations depend on earlier calls, above
// all in the test of rows, columns and diagonals.
class MatrixClassTest : public KalvoCacheTest {};

/// Rows × Cols real matrix from row-major values.
void SetReal(TKal& K, int32_t Rows, int32_t Cols, std::initializer_list<float> Values) {
  K.Size(Rows, Cols);
  // The copy is not checked against Rows·Cols: the list must not be longer than the matrix, and a
  // shorter list leaves the remaining elements unset by this helper.
  std::copy(Values.begin(), Values.end(), K.Values());
}

/// Element (r, c) = r·10 + c (+ i·(r - c) when complex): every element tells where it came from.
void Numbered(TKal& K, int32_t Rows, int32_t Cols, bool Complex) {
  // Values stay distinct while Cols is at most 10. Element (2, 3) becomes 23, or 23 - i when
  // complex; the imaginary part changes sign across the diagonal and is 0 on it, so a lost
  // conjugation is visible off the diagonal.
  K.Size(Rows, Cols, Complex);
  for (int32_t r = 0; r < Rows; ++r)
    for (int32_t c = 0; c < Cols; ++c) {
      if (Complex)
        K.SetCplxValue(r, c, {float(r * 10 + c), float(r - c)});
      else
        K.SetValue(r, c, float(r * 10 + c));
    }
}

TEST_F(MatrixClassTest, DetectKalTypeAndItsTriangle) {
  TKalvoTemp<TKal> k;
  SetReal(*k, 2, 2, {3, 0, 0, 4});
  // The form is preset to upper so that the change to lower below is visible. A diagonal matrix
  // passes both the symmetric and the triangular test; symmetric is the type reported, yet the
  // form is still overwritten.
  k->SetTriangleForm(tfUpper);
  EXPECT_EQ(k->DetectKalType(), ktSymmetric);
  EXPECT_EQ(k->TriangleForm(), tfLower);  // the triangle test ran first
  SetReal(*k, 2, 2, {1, 0, 5, 1});
  EXPECT_EQ(k->DetectKalType(), ktTriangle);
  EXPECT_EQ(k->TriangleForm(), tfLower);
  SetReal(*k, 2, 2, {1, 5, 0, 1});
  EXPECT_EQ(k->DetectKalType(), ktTriangle);
  EXPECT_EQ(k->TriangleForm(), tfUpper);
  SetReal(*k, 2, 2, {1, 5, 2, 1});
  EXPECT_EQ(k->DetectKalType(), ktGeneral);
  // Zeros off the diagonal are not enough: a matrix that is not square is general.
  SetReal(*k, 2, 3, {1, 0, 0, 0, 1, 0});
  EXPECT_EQ(k->DetectKalType(), ktGeneral);

  // Leading minors 2 and 2·3 - 1·1 = 5 are positive, so this is positive definite. The argument
  // decides whether that is tested; with false the answer stops at symmetric.
  SetReal(*k, 2, 2, {2, 1, 1, 3});
  EXPECT_EQ(k->DetectKalType(false), ktSymmetric);
  EXPECT_EQ(k->DetectKalType(true), ktSymmPosDef);
  EXPECT_EQ(k->SolveInfo(), 0);
  // The definiteness test fails here, but that is an answer and not an error: SolveInfo must stay
  // 0.
  SetReal(*k, 2, 2, {1, 2, 2, 1});  // eigenvalues 3 and -1
  EXPECT_EQ(k->DetectKalType(true), ktSymmetric);
  EXPECT_EQ(k->SolveInfo(), 0);

  // Complex: Hermitian (real diagonal), symmetric, both.
  k->Size(2, 2, true);
  k->SetCplxValue(0, 0, {2, 0});
  k->SetCplxValue(1, 1, {3, 0});
  // The off-diagonal pair 1 + i and 1 - i is conjugate and the determinant is 2·3 - 2 = 4, hence
  // Hermitian and positive definite.
  k->SetCplxValue(0, 1, {1, 1});
  k->SetCplxValue(1, 0, {1, -1});
  EXPECT_EQ(k->DetectKalType(false), ktHermitian);
  EXPECT_EQ(k->DetectKalType(true), ktHermPosDef);
  k->SetCplxValue(1, 0, {1, 1});
  EXPECT_EQ(k->DetectKalType(true), ktSymmetric);  // only a Hermitian matrix is tested further
  k->SetCplxValue(0, 0, {2, 1});
  k->SetCplxValue(1, 0, {1, -1});
  EXPECT_EQ(k->DetectKalType(false), ktGeneral);  // a complex diagonal is not Hermitian
  // With (0, 1) cleared, 1 - i at (1, 0) is the sole off-diagonal element left, so the complex
  // diagonal no longer matters and the matrix is lower triangular.
  k->SetCplxValue(0, 1, {0, 0});
  EXPECT_EQ(k->DetectKalType(false), ktTriangle);
  EXPECT_EQ(k->TriangleForm(), tfLower);
}

TEST_F(MatrixClassTest, TransposeAndAdjungate) {
  for (bool complex : {false, true}) {
    // The shapes cover a square, a single row, a single column, a true rectangle and an empty
    // matrix. For 0 × 3 the element loops do nothing, but the swapped dimensions are still
    // checked.
    for (auto [rows, cols] : {std::pair{3, 3}, std::pair{1, 4}, std::pair{4, 1}, std::pair{2, 5}, std::pair{0, 3}}) {
      auto [k, t, h] = CreateTemps<TKal, TKal, TKal>();
      Numbered(*k, rows, cols, complex);
      t->Transpose(*k);
      h->Adjungate(*k);
      ASSERT_EQ(t->Rows(), cols);
      ASSERT_EQ(t->Cols(), rows);
      for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
          EXPECT_EQ(At(*t, c, r), At(*k, r, c));
          EXPECT_EQ(At(*h, c, r), std::conj(At(*k, r, c)));
        }
      // In place gives the same.
      TKalvoTemp<TKal> inPlace;
      inPlace->Assign(k);
      inPlace->Transpose();
      EXPECT_EQ(inPlace->Rows(), cols);
      // Values() is compared as raw floats, and a complex element takes two of them, hence the
      // factor on the length.
      EXPECT_TRUE(std::equal(t->Values(), t->Values() + (complex ? 2 : 1) * t->Length(), inPlace->Values()));
      inPlace->Assign(k);
      inPlace->Adjungate();
      EXPECT_EQ(inPlace->Cols(), rows);
      EXPECT_TRUE(std::equal(h->Values(), h->Values() + (complex ? 2 : 1) * h->Length(), inPlace->Values()));
      // Passing the matrix to itself is refused; transposing in place goes through the overload
      // without an argument.
      EXPECT_EQ(MessageOf([&] { k->Transpose(*k); }), "Kal = Self");
      EXPECT_EQ(MessageOf([&] { k->Adjungate(*k); }), "X = Self");
    }
  }
}

TEST_F(MatrixClassTest, CopyBlockPlainAndTransposed) {
  auto [src, dst] = CreateTemps<TKal, TKal>();
  Numbered(*src, 3, 3, false);
  dst->Size(3, 3);
  // The fill value -1 does not occur in src, so a cell the block copy should not touch can be
  // recognised.
  std::fill(dst->Values(), dst->Values() + 9, -1.f);
  // The 2 × 3 block starting at row 1 of src lands as 3 × 2 at the origin of dst. For example
  // dst(2, 1) comes from src(2, 2) = 22, and column 2 of dst keeps its -1.
  dst->CopyBlock(*src, 1, 0, 0, 0, 2, 3, true);
  for (int32_t j = 0; j < 3; ++j)
    for (int32_t k = 0; k < 2; ++k) EXPECT_EQ(dst->GetValue(j, k), src->GetValue(1 + k, j));
  EXPECT_EQ(dst->GetValue(0, 2), -1);
  // Without transposition, src rows 0..1 and columns 1..2 go to dst rows 1..2 and columns 0..1, so
  // src(1, 2) = 12 arrives at (2, 1).
  dst->CopyBlock(*src, 0, 1, 1, 0, 2, 2);
  EXPECT_EQ(dst->GetValue(1, 0), 1);
  EXPECT_EQ(dst->GetValue(2, 1), 12);

  struct TCase {
    int KalRow, KalCol, Row, Col, NrRows, NrCols;
    bool Transpose;
    const char* Message;
  };
  // Each case breaks one limit of the 3 × 3 matrices. In the transposed cases the target extents
  // are swapped: a 1 × 2 block at row 2 needs rows 2 and 3 and is refused, though 2 + NrRows = 3
  // would fit. The message still speaks of NrRows.
  const TCase cases[] = {
      {2, 0, 0, 0, 2, 1, false, "KalRow + NrRows > Kal.Rows"}, {0, 2, 0, 0, 1, 2, false, "KalCol + NrCols > Kal.Cols"},
      {0, 0, 2, 0, 2, 1, false, "Row + NrRows > Rows"},         {0, 0, 0, 2, 1, 2, false, "Col + NrCols > Cols"},
      {0, 0, 2, 0, 1, 2, true, "Row + NrRows > Rows"},          {0, 0, 0, 2, 2, 1, true, "Col + NrCols > Cols"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageOf([&] { dst->CopyBlock(*src, c.KalRow, c.KalCol, c.Row, c.Col, c.NrRows, c.NrCols, c.Transpose); }),
              c.Message);
  // The two single cells do not overlap, yet a copy within one matrix is refused.
  EXPECT_EQ(MessageOf([&] { dst->CopyBlock(*dst, 0, 0, 1, 1, 1, 1); }), "Kal = Self");
  src->SetComplex(true);
  EXPECT_EQ(MessageOf([&] { dst->CopyBlock(*src, 0, 0, 0, 0, 1, 1); }), "Kal.Complex <> Complex");
}

TEST_F(MatrixClassTest, RowsColumnsDiagonalsAndZeroBlocks) {
  auto [k, e] = CreateTemps<TKal, TKal>();
  auto [v, cv] = CreateTemps<TVec, TVec>();
  v->Size(3);
  for (int i = 0; i < 3; ++i) v->Values()[i] = float(i + 1);
  cv->Size(2, true);
  cv->CValues()[0] = {1, 2};
  cv->CValues()[1] = {3, 4};

  k->Size(3, 4);
  std::fill(k->Values(), k->Values() + 12, 0.f);
  // A positive second argument selects a diagonal above the main one, a negative one below it. In
  // this 3 × 4 matrix three values fit at offsets 0 and 1; offset 2 would need 3 + 2 = 5 columns,
  // and offset -1 would need 4 rows.
  k->SetDiag(*v, 1);  // (0,1), (1,2), (2,3)
  EXPECT_EQ(k->GetValue(0, 1), 1);
  EXPECT_EQ(k->GetValue(2, 3), 3);
  k->SetDiag(*v, 0);
  EXPECT_EQ(k->GetValue(1, 1), 2);
  EXPECT_EQ(MessageOf([&] { k->SetDiag(*v, 2); }), "(((n + k) > fCols) or (n > fRows))");
  EXPECT_EQ(MessageOf([&] { k->SetDiag(*v, -1); }), "(((n - k) > fRows) or (n > fCols))");
  v->Size(2);
  k->SetDiag(*v, -1);  // (1,0), (2,1)
  // The expected value is read back from v, because v was resized just before and not refilled.
  EXPECT_EQ(k->GetValue(2, 1), v->Values()[1]);
  EXPECT_EQ(MessageOf([&] { k->SetDiag(*cv, 0); }), "Vec.Complex <> Complex");
  v->Size(0);
  EXPECT_EQ(MessageOf([&] { k->SetDiag(*v, 0); }), "Vec.Length = 0");

  v->Size(4);
  for (int i = 0; i < 4; ++i) v->Values()[i] = float(10 + i);
  k->SetRow(*v, 2);
  EXPECT_EQ(k->GetValue(2, 3), 13);
  EXPECT_EQ(MessageOf([&] { k->SetRow(*v, 3); }), "Row > Rows");
  // The arguments after the vector are the start index in it, the row, the column and the length.
  k->SetRow(*v, 1, 0, 2, 2);  // 11, 12 into (0,2), (0,3)
  EXPECT_EQ(k->GetValue(0, 3), 12);
  EXPECT_EQ(MessageOf([&] { k->SetRow(*v, 0, 3, 0, 1); }), "Row > Rows-1");
  EXPECT_EQ(MessageOf([&] { k->SetRow(*v, 0, 0, 2, 3); }), "(Col + Len) > Cols");
  // Starting at index 3 and taking 2 values would need 5 elements, but v has 4.
  EXPECT_EQ(MessageOf([&] { k->SetRow(*v, 3, 0, 0, 2); }), "VecIndex + Len > Vec.Length");
  EXPECT_EQ(MessageOf([&] { k->SetRow(*cv, 0, 0, 0, 1); }), "Complex <> Vec.Complex");
  // This call succeeds and shows that length 4 is accepted for a whole row, so the refusal after
  // resizing to 3 is due to the length alone.
  EXPECT_EQ(MessageOf([&] { k->SetRow(*v, 0); }), "no exception");
  v->Size(3);
  EXPECT_EQ(MessageOf([&] { k->SetRow(*v, 0); }), "Vec.Length <> Cols");

  for (int i = 0; i < 3; ++i) v->Values()[i] = float(20 + i);
  k->SetCol(*v, 3);
  EXPECT_EQ(k->GetValue(2, 3), 22);
  // As with SetRow, the order is vector index, row, column, length; the values now run downwards.
  k->SetCol(*v, 1, 1, 0, 2);  // 21, 22 into (1,0), (2,0)
  EXPECT_EQ(k->GetValue(2, 0), 22);
  EXPECT_EQ(MessageOf([&] { k->SetCol(*v, 4); }), "Col >= Cols");
  v->Size(2);
  EXPECT_EQ(MessageOf([&] { k->SetCol(*v, 0); }), "Vec.Length <> Vec.Rows");
  EXPECT_EQ(MessageOf([&] { k->SetCol(*v, 0, 2, 0, 2); }), "(Row+Len) > Rows");
  EXPECT_EQ(MessageOf([&] { k->SetCol(*v, 0, 0, 4, 1); }), "Col > (Cols-1)");
  EXPECT_EQ(MessageOf([&] { k->SetCol(*v, 1, 0, 0, 2); }), "VecIndex+ Len > Vec.Length");

  // Both corners are inclusive: the cells (1, 1) to (2, 2) are cleared and the neighbour (2, 3)
  // keeps its 22. That is why ToRow = 3 is already out of range for 3 rows in the cases below.
  k->SetZero(1, 1, 2, 2);
  EXPECT_EQ(k->GetValue(1, 1), 0);
  EXPECT_EQ(k->GetValue(2, 2), 0);
  EXPECT_EQ(k->GetValue(2, 3), 22);
  struct TZero {
    int Row, Col, ToRow, ToCol;
    const char* Message;
  };
  for (const auto& z : {TZero{-1, 0, 1, 1, "(Row < 0) or (Col < 0)"}, TZero{2, 0, 1, 1, "Row > ToRow"},
                        TZero{0, 2, 1, 1, "Col > ToCol"}, TZero{0, 0, 3, 1, "ToRows >= Rows"},
                        TZero{0, 0, 1, 4, "ToCols >= Cols"}}) {
    // A try block takes the place of MessageOf here to pin the exception type as well; a different
    // type would escape the handler and fail the test.
    try {
      k->SetZero(z.Row, z.Col, z.ToRow, z.ToCol);
      ADD_FAILURE() << z.Message;
    } catch (const EKalvoRangeError& e) {
      EXPECT_EQ(e.Message(), z.Message);
    }
  }

  v->Size(5);
  for (int i = 0; i < 5; ++i) v->Values()[i] = float(30 + i);
  // The run is written in row-major order and wraps at the row end. It starts at position 1·4 + 2
  // = 6 and fills positions 6 to 9.
  k->CopyVec(*v, 1, 4, 1, 2);  // 31..34 into (1,2), (1,3), (2,0), (2,1)
  EXPECT_EQ(k->GetValue(1, 2), 31);
  EXPECT_EQ(k->GetValue(2, 1), 34);
  EXPECT_EQ(MessageOf([&] { k->CopyVec(*v, 2, 4, 0, 0); }), "(VecIndex+Len-1) > Vec.Length");
  // Position 2·4 + 2 = 10 plus 3 values gives 13, more than the 12 cells of the matrix.
  EXPECT_EQ(MessageOf([&] { k->CopyVec(*v, 0, 3, 2, 2); }), "(StartPos +VecIndex + Len) > Kal.Cols*Kal.Rows");
  EXPECT_EQ(MessageOf([&] { k->CopyVec(*cv, 0, 1, 0, 0); }), "Vec.Complex <> Complex");

  // Eye accepts a rectangular shape; ones stand where row equals column, and the remaining column
  // stays zero.
  e->Eye(2, 3, true);
  EXPECT_EQ(At(*e, 1, 1), std::complex<double>(1, 0));
  EXPECT_EQ(At(*e, 0, 1), std::complex<double>(0, 0));
  EXPECT_EQ(At(*e, 1, 2), std::complex<double>(0, 0));
}

TEST_F(MatrixClassTest, ReshapingFromVectorsAndTransposedResize) {
  auto [k, t] = CreateTemps<TKal, TKal>();
  TKalvoTemp<TVec> v;
  v->Size(6);
  for (int i = 0; i < 6; ++i) v->Values()[i] = float(i);
  // The second argument is the row count, and the columns follow as 6 / 2 = 3. Element 3 of the
  // vector therefore starts row 1. With 4 rows a remainder of 2 is left and the call is refused.
  k->CopyFromVec(*v, 2);
  EXPECT_EQ(k->Rows(), 2);
  EXPECT_EQ(k->Cols(), 3);
  EXPECT_EQ(k->GetValue(1, 0), 3);
  EXPECT_EQ(MessageOf([&] { k->CopyFromVec(*v, 4); }), "Vec.Length mod NrRows <> 0");
  // A row count of 0 must be refused even after the condition check is turned off.
  k->SetConditionCheck(false);
  EXPECT_EQ(MessageOf([&] { k->CopyFromVec(*v, 0); }), "Vec.Length mod NrRows <> 0");
  v->Size(0, true);
  // An empty vector gives an empty matrix whatever row count is asked for, and its complex flag is
  // taken over.
  k->CopyFromVec(*v, 3);
  EXPECT_EQ(k->Rows(), 0);
  EXPECT_TRUE(k->Complex());

  Numbered(*k, 3, 3, true);
  t->ResizeAndTranspose(*k, 2, 4);  // 4 × 2: the top-left 2 × 3 block of k transposed
  EXPECT_EQ(t->Rows(), 4);
  EXPECT_EQ(t->Cols(), 2);
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(At(*t, c, r), At(*k, r, c));
  EXPECT_EQ(MessageOf([&] { t->ResizeAndTranspose(*k, 0, 2); }), "TKal.ResizeAndTranspose: NewRows <= 0");
  EXPECT_EQ(MessageOf([&] { t->ResizeAndTranspose(*k, 2, 0); }), "TKal.ResizeAndTranspose: NewCols <= 0");
  EXPECT_EQ(MessageOf([&] { t->ResizeAndTranspose(*t, 2, 2); }), "TKal.ResizeAndTranspose: Src = Self");
  // Both sizes zero together are accepted and empty the matrix, while a single zero was refused
  // above.
  t->ResizeAndTranspose(*k, 0, 0);
  EXPECT_EQ(t->Length(), 0);
}

TEST_F(MatrixClassTest, OuterAndElementWiseProducts) {
  auto [k, a, b] = CreateTemps<TKal, TKal, TKal>();
  auto [v1, v2] = CreateTemps<TVec, TVec>();
  v1->Size(2);
  v1->Values()[0] = 2, v1->Values()[1] = -1;
  v2->Size(3, true);
  for (int i = 0; i < 3; ++i) v2->CValues()[i] = {float(i), 1};
  k->OuterProduct(*v1, *v2);
  ASSERT_EQ(k->Rows(), 2);
  ASSERT_EQ(k->Cols(), 3);
  EXPECT_TRUE(k->Complex());
  // The product is -1·(2 + i) = -2 - i; had the second vector been conjugated, the imaginary part
  // would be +1.
  EXPECT_EQ(At(*k, 1, 2), std::complex<double>(-2, -1));
  // The complex values i, 1 + i, 2 + i are now read as the reals 0, 1, 1, 1, 2, 1, so element (0,
  // 4) is 2·2 = 4.
  v2->SetComplex(false);  // six reals
  k->OuterProduct(*v1, *v2);
  EXPECT_EQ(k->Cols(), 6);
  EXPECT_EQ(k->GetValue(0, 4), 4);

  Numbered(*a, 2, 2, true);
  Numbered(*b, 2, 2, false);
  // A real and a complex factor of equal length give a complex result: 10·(10 + i) = 100 + 10i at
  // (1, 0).
  k->MulElem(*b, *a);
  EXPECT_TRUE(k->Complex());
  EXPECT_EQ(At(*k, 1, 0), std::complex<double>(10, 0) * std::complex<double>(10, 1));
  k->MulElem(*b, *b);
  EXPECT_EQ(k->GetValue(1, 1), 121);
  Numbered(*b, 1, 3, false);
  EXPECT_EQ(MessageOf([&] { k->MulElem(*a, *b); }), "Vec1.Length <> Vec2.Length");
  EXPECT_EQ(MessageOf([&] { k->MulElem(*k, *k); }), "(Self = Vec1) or (Self = Vec2)");
}

TEST_F(MatrixClassTest, Norms) {
  TKalvoTemp<TKal> k;
  // Absolute column sums are 5, 7 and 9 and row sums 6 and 15; the largest are the 1-norm and the
  // infinity norm. The squares add up to 91.
  SetReal(*k, 2, 3, {1, -2, 3, -4, 5, -6});
  EXPECT_EQ(k->Norm1(), 9);
  EXPECT_EQ(k->NormInf(), 15);
  EXPECT_FLOAT_EQ(k->NormFro(), std::sqrt(91.f));
  k->Size(1, 2, true);
  // Complex elements count by their magnitude, here 5 and 1, not by the sum of their parts.
  k->CValues()[0] = {3, 4};
  k->CValues()[1] = {0, -1};
  EXPECT_EQ(k->Norm1(), 5);
  EXPECT_EQ(k->NormInf(), 6);
  EXPECT_FLOAT_EQ(k->NormFro(), std::sqrt(26.f));
  k->Size(0, 0);
  // An empty matrix has no sum to take a maximum of, and the result is NaN, not 0.
  EXPECT_TRUE(std::isnan(k->Norm1()));
  EXPECT_TRUE(std::isnan(k->NormInf()));
}

TEST_F(MatrixClassTest, PixelDownSample) {
  auto [src, dst] = CreateTemps<TKal, TKal>();
  Numbered(*src, 4, 4, false);
  // The rectangle is left, top, right, bottom with inclusive edges, so 3 is the last index of a 4
  // × 4 source. The size of dst sets the raster: 2 × 2 here makes each target cell cover a 2 × 2
  // block.
  const TRect all{0, 0, 3, 3};
  dst->Size(2, 2);
  src->PixelDownSample(*dst, all, pdsAverage);
  EXPECT_EQ(dst->GetValue(0, 0), (0 + 1 + 10 + 11) / 4.f);
  EXPECT_EQ(dst->GetValue(1, 1), (22 + 23 + 32 + 33) / 4.f);
  src->PixelDownSample(*dst, all, pdsPeak);
  EXPECT_EQ(dst->GetValue(0, 1), 13);
  EXPECT_EQ(dst->GetValue(1, 0), 31);

  // Magnitudes of a complex source; the pattern of non-zero cells.
  src->SetCplxValue(0, 0, {0, 0});
  Numbered(*src, 4, 4, true);
  src->PixelDownSample(*dst, all, pdsPeakMagnitude);
  // The block holds rows 2..3 and columns 0..1; its largest magnitude belongs to 31 + 2i at (3,
  // 1).
  EXPECT_FLOAT_EQ(dst->GetValue(1, 0), std::hypot(31.f, 2.f));
  src->PixelDownSample(*dst, all, pdsAverageMagnitude);
  EXPECT_FLOAT_EQ(dst->GetValue(0, 0), (0 + std::hypot(1.f, 1.f) + std::hypot(10.f, 1.f) + 11) / 4);
  // One non-zero element in the last corner marks its target cell with 1, regardless of its value
  // 5.
  SetReal(*src, 4, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5});
  src->PixelDownSample(*dst, all, pdsPattern);
  EXPECT_EQ(dst->GetValue(0, 0), 0);
  EXPECT_EQ(dst->GetValue(1, 1), 1);

  // Enlarging repeats every cell in a block.
  SetReal(*src, 2, 2, {1, 2, 3, 4});
  dst->Size(4, 4);
  src->PixelDownSample(*dst, TRect{0, 0, 1, 1}, pdsAverage);
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(dst->GetValue(r, c), src->GetValue(r / 2, c / 2));

  // A zoom rectangle part of the source; a reversed one visits nothing.
  Numbered(*src, 4, 4, false);
  dst->Size(1, 2);
  // Left 2, top 1, right 3, bottom 1 selects row 1, columns 2 and 3, one source element for each
  // target cell.
  src->PixelDownSample(*dst, TRect{2, 1, 3, 1}, pdsPeak);
  EXPECT_EQ(dst->GetValue(0, 0), 12);
  EXPECT_EQ(dst->GetValue(0, 1), 13);
  // Top lies below bottom, which raises no error as both are in range. Cells then hold what the
  // mode gives without input: -inf for the peak, 0 for the average.
  src->PixelDownSample(*dst, TRect{0, 3, 3, 0}, pdsPeak);
  EXPECT_EQ(dst->GetValue(0, 0), -inf);
  src->PixelDownSample(*dst, TRect{0, 3, 3, 0}, pdsAverage);
  EXPECT_EQ(dst->GetValue(0, 1), 0);

  EXPECT_EQ(MessageOf([&] { src->PixelDownSample(*dst, TRect{-1, 0, 3, 3}, pdsAverage); }), "ZoomRect.Left out of range!");
  EXPECT_EQ(MessageOf([&] { src->PixelDownSample(*dst, TRect{0, 0, 4, 3}, pdsAverage); }), "ZoomRect.Right out of range!");
  EXPECT_EQ(MessageOf([&] { src->PixelDownSample(*dst, TRect{0, 4, 3, 3}, pdsAverage); }), "ZoomRect.Top out of range!");
  EXPECT_EQ(MessageOf([&] { src->PixelDownSample(*dst, TRect{0, 0, 3, 4}, pdsAverage); }),
            "ZoomRect.Bottom out of range!");
}

TEST_F(MatrixClassTest, StringColumnCount) {
  TStringList list;
  // A trailing separator adds no column, an empty field between separators does count, and an
  // empty line counts as one column. In the last line ", " must act as one separator; splitting at
  // both characters would give 5.
  for (const char* line : {"1;2;3", "1;2;3;", "1;;3", "", "a, b, c"}) list.Add(line);
  EXPECT_EQ(StringColumnCount(list, 0, ";"), 3);
  EXPECT_EQ(StringColumnCount(list, 1, ";"), 3);
  EXPECT_EQ(StringColumnCount(list, 2, ";"), 3);
  EXPECT_EQ(StringColumnCount(list, 3, ";"), 1);
  EXPECT_EQ(StringColumnCount(list, 4, ", "), 3);
  EXPECT_EQ(MessageOf([&] { StringColumnCount(list, 5, ";"); }), "Row > AList.Count-1");
}

}  // namespace
}  // namespace kalvo::testing
