// Inverse in place, eigenvalues and least-squares solutions against numpy.linalg, with the
// statuses and texts they leave instead of raising.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <complex>
#include <cstdio>
#include <limits>
#include <string>

#include "tests/numeric/MatrixTestUtil.h"

namespace kalvo::testing {
namespace {

// Checks in-place inversion, eigenvalues and least-squares solutions against stored reference
// records and pins how failures are reported. Numerical failures such as a singular matrix come
// back through SolveInfo and SolveErrorText without an exception, while an unsupported type or a
// mismatched shape raises a message. The record loops load a matrix, keep a copy where the input
// must be compared afterwards, run the operation and compare the result within a tolerance.
// Helpers cover what a plain comparison cannot: values without a fixed order, triangular factors
// and console output.
class MatrixInverseEigTest : public KalvoCacheTest {};

// The matrices hold single-precision floats, so this is about 170 times their relative precision
// of 1.2e-7. Callers scale it where results can be large.
constexpr double kTol = 2e-5;

TEST_F(MatrixInverseEigTest, InverseOfEveryTypeMatchesNumPy) {
  for (const auto& r : MatrixRecords("invert")) {
    const bool complex = r.Scalar("complex") != 0;
    const auto type = TKalType(r.Scalar("type"));
    const bool upper = r.Scalar("uplo") != 0;
    auto [a, stored] = CreateTemps<TKal, TKal>();
    LoadKal(r, "A", complex, *a);
    // Invert overwrites its matrix, so the input is kept for the comparison of untouched cells.
    stored->Assign(a);
    a->SetTriangleForm(upper ? tfUpper : tfLower);
    a->SetTriangleUnit(r.Scalar("unit") != 0);
    a->Invert(type);
    EXPECT_EQ(a->SolveInfo(), 0) << r.Name;
    EXPECT_EQ(a->SolveErrorText(), "") << r.Name;
    // Symmetric, positive definite and triangular inverses fill the triangle the type names
    // (a unit triangle's diagonal stays implicit); elsewhere the matrix is what it was.
    const bool full = type == ktGeneral || type == ktHermitian;
    const bool unit = r.Scalar("unit") != 0;
    const auto& inv = r["Inv"];
    // The tolerance grows with the largest element of the reference inverse but never drops below
    // kTol itself, so small inverses are held to an absolute error.
    const double scale = std::max(1.0, MaxMagnitude(inv, complex));
    const int32_t n = a->Rows();
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) {
        const bool inTriangle = upper ? j >= i : j <= i;
        // The reference is a flat row-major list. For complex records element k occupies positions
        // 2k and 2k + 1 as real and imaginary part.
        const size_t k = size_t(i) * n + j;
        const std::complex<double> got = At(*a, i, j);
        // Types other than general and Hermitian are compared inside the chosen triangle, without
        // the diagonal when it is implicit. The remaining cells are checked for the triangular
        // type alone, and there they must equal the input exactly.
        if (full || (inTriangle && !(unit && i == j))) {
          const std::complex<double> want = complex ? std::complex<double>(inv[2 * k], inv[2 * k + 1]) : inv[k];
          EXPECT_LT(std::abs(got - want), kTol * scale) << r.Name << " (" << i << ", " << j << ")";
        } else if (type == ktTriangle) {
          EXPECT_EQ(got, At(*stored, i, j)) << r.Name << " untouched (" << i << ", " << j << ")";
        }
      }
  }
}

TEST_F(MatrixInverseEigTest, InverseFailuresAreRecordedNotRaised) {
  for (const auto& r : MatrixRecords("info")) {
    // Records with a non-zero "solve" entry do not describe an inversion and are skipped.
    if (r.Scalar("solve") != 0) continue;
    const auto type = TKalType(r.Scalar("type"));
    const std::string i = std::to_string(int32_t(r.Scalar("info")));
    auto a = TKalvoTemp<TKal>();
    LoadKal(r, "A", false, *a);
    EXPECT_EQ(MessageOf([&] { a->Invert(type); }), "no exception") << r.Name;
    EXPECT_EQ(a->SolveInfo(), int32_t(r.Scalar("info"))) << r.Name;
    // The status number is also the index in the text: the pivot position for the LU
    // factorization, the order of the leading minor for Cholesky. The type decides which wording
    // is expected.
    EXPECT_EQ(a->SolveErrorText(), type == ktGeneral ? "LU factorization: U(" + i + "," + i + ") = 0 (singular)"
                                                     : "Cholesky: leading minor of order " + i + "is not positive definite")
        << r.Name;
  }

  TKalvoTemp<TKal> a;
  a->Size(2, 2);
  // The determinant is 4·6 - 7·2 = 10, so the inverse is {6, -7, -2, 4} / 10.
  const float m[] = {4, 7, 2, 6};
  std::copy(m, m + 4, a->Values());
  a->Invert();
  const float inv[] = {0.6f, -0.7f, -0.2f, 0.4f};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(a->Values()[k], inv[k], 1e-6);
  // Row 2 is twice row 1. Elimination leaves 0 as the second pivot, hence status 2 and U(2,2) in
  // the text.
  const float singular[] = {1, 2, 2, 4};
  std::copy(singular, singular + 4, a->Values());
  a->Invert();
  EXPECT_EQ(a->SolveInfo(), 2);
  EXPECT_EQ(a->SolveErrorText(), "LU factorization: U(2,2) = 0 (singular)");
  // The text of a failure goes at the start of the next inversion.
  a->Eye(2, 2);
  a->Invert();
  EXPECT_EQ(a->SolveErrorText(), "");
  // A real matrix typed Hermitian is inverted (as a general one).
  std::copy(m, m + 4, a->Values());
  a->Invert(ktHermitian);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(a->Values()[k], inv[k], 1e-6);

  EXPECT_EQ(MessageOf([&] { a->Invert(ktBandGeneral); }), "KalType not supported");
  a->Size(2, 3);
  EXPECT_EQ(MessageOf([&] { a->Invert(); }), "Quadratic = False");
}

/// The computed values matched one by one to the nearest unused reference value.
void ExpectSameSet(const TVec& D, const std::vector<double>& Ref, const std::string& What) {
  ASSERT_EQ(size_t(2 * D.Length()), Ref.size()) << What;
  std::vector<bool> used(size_t(D.Length()), false);
  for (size_t k = 0; k < Ref.size(); k += 2) {
    const std::complex<double> want(Ref[k], Ref[k + 1]);
    // The start value is larger than a plausible distance. If the unused candidates are NaN, no
    // comparison succeeds, best stays at 1e300 and the check below fails.
    double best = 1e300;
    size_t at = 0;
    for (int32_t i = 0; i < D.Length(); ++i) {
      const double d = std::abs(std::complex<double>(D.CValues()[i].Re, D.CValues()[i].Im) - want);
      if (!used[size_t(i)] && d < best) best = d, at = size_t(i);
    }
    used[at] = true;
    EXPECT_LT(best, kTol * std::max(1.0, std::abs(want))) << What << " eigenvalue " << want;
  }
}

TEST_F(MatrixInverseEigTest, EigenvaluesMatchNumPyInTheirOrder) {
  for (const auto& r : MatrixRecords("eig")) {
    const bool complex = r.Scalar("complex") != 0;
    const auto type = TKalType(r.Scalar("type"));
    auto [a, copy] = CreateTemps<TKal, TKal>();
    TKalvoTemp<TVec> d;
    LoadKal(r, "A", complex, *a);
    // The copy serves the last check of the loop: Eig must leave its matrix unchanged.
    copy->Assign(a);
    a->SetTriangleForm(r.Scalar("uplo") != 0 ? tfUpper : tfLower);
    a->Eig(*d, type);
    EXPECT_EQ(a->SolveInfo(), 0) << r.Name;
    // General and triangular types return complex values, compared as a set without regard to
    // order. The other types return real values, whose order is part of what is checked.
    if (type == ktGeneral || type == ktTriangle) {
      EXPECT_TRUE(d->Complex()) << r.Name;
      ExpectSameSet(*d, r["D"], r.Name);
    } else {
      // Symmetric and Hermitian ascending, positive definite descending.
      EXPECT_FALSE(d->Complex()) << r.Name;
      ExpectValuesNear(d->Values(), r["D"], false, kTol, r.Name);
    }
    // Real and imaginary parts are passed as plain floats with their doubled count, and the
    // tolerance 0 demands exact equality.
    ExpectValuesNear(a->Values(), std::vector<double>(copy->Values(), copy->Values() + (complex ? 2 : 1) * copy->Length()),
                     false, 0, r.Name + " unchanged");
  }
}

TEST_F(MatrixInverseEigTest, EigenvalueCasesAndRefusals) {
  auto a = TKalvoTemp<TKal>();
  TKalvoTemp<TVec> d;
  a->Size(2, 2);
  const float m[] = {2, 0, 0, 3};
  std::copy(m, m + 4, a->Values());
  a->Eig(*d, ktGeneral);
  ASSERT_EQ(d->Length(), 2);
  // The list stands for the eigenvalues 2 + 0i and 3 + 0i.
  ExpectSameSet(*d, {2, 0, 3, 0}, "diagonal");
  a->Eig(*d, ktSymmetric);
  ASSERT_FALSE(d->Complex());
  EXPECT_EQ(d->Values()[0], 2);
  EXPECT_EQ(d->Values()[1], 3);
  // Balancing does not change the eigenvalues.
  for (TBalanceType balance : {btNone, btScale, btPerm, btFull}) {
    a->SetBalance(balance);
    a->Eig(*d, ktGeneral);
    ExpectSameSet(*d, {2, 0, 3, 0}, "balance " + std::to_string(balance));
  }
  // AutoKalType takes a symmetric matrix as one: real values.
  a->SetAutoKalType(true);
  // The general type is requested as before, but the result is now real. Callers therefore cannot
  // infer the kind of D from the type they pass once this setting is on.
  a->Eig(*d, ktGeneral);
  EXPECT_FALSE(d->Complex());

  a->Size(2, 3);
  EXPECT_EQ(MessageOf([&] { a->Eig(*d, ktGeneral); }), "Quadratic = False");
  a->Size(2, 2, true);
  a->SetAutoKalType(false);
  EXPECT_EQ(MessageOf([&] { a->Eig(*d, ktSymmetric); }), "Eig: Complex symmetric matrix type not supported. Use general!");
  EXPECT_EQ(MessageOf([&] { a->Eig(*d, ktBandSymmPosDef); }), "KalType not supported");
  // An empty matrix is not an error; it yields an empty vector.
  a->Size(0, 0);
  a->Eig(*d, ktGeneral);
  EXPECT_EQ(d->Length(), 0);
}

/// Collects what the process writes to its standard output and standard error (the descriptors,
/// so a library's own printf is caught too) until Text is called.
class TConsoleCapture {
public:
  TConsoleCapture() : FFile(std::tmpfile()) {
    // Text still buffered in the streams is written out first, otherwise it would reach the
    // temporary file later and count as captured.
    std::fflush(nullptr);
    for (int fd : {1, 2}) {
      // The original target is saved under a new descriptor before dup2 replaces it. Both streams
      // end up on the same open file and share its position, so neither overwrites the other.
      FSaved[fd - 1] = dup(fd);
      dup2(fileno(FFile), fd);
    }
  }
  ~TConsoleCapture() {
    // Covers the case that Text was never called; after Text there is nothing left to restore.
    Restore();
    std::fclose(FFile);
  }
  std::string Text() {
    // Restoring comes first because it flushes pending output into the file; reading before that
    // could miss the end of the text. It also ends the capture.
    Restore();
    std::string text;
    std::rewind(FFile);
    // The character is kept as int so that EOF differs from every byte value.
    for (int c; (c = std::fgetc(FFile)) != EOF;) text += char(c);
    return text;
  }

private:
  void Restore() {
    // The flush has to precede the switch back, or buffered output would go to the real console
    // instead of the file.
    std::fflush(nullptr);
    for (int i = 0; i < 2; ++i)
      if (FSaved[i] >= 0) {
        dup2(FSaved[i], i + 1);
        close(FSaved[i]);
        // The mark -1 makes a second call harmless: without it the destructor would use
        // descriptors that are already closed.
        FSaved[i] = -1;
      }
  }
  std::FILE* FFile;
  int FSaved[2] = {-1, -1};
};

TEST_F(MatrixInverseEigTest, ArgumentErrorOfTheLibraryArrivesAsStatusSilently) {
  // The balancing routine refuses a matrix holding NaN as its argument 3.
  for (const bool complex : {false, true}) {
    auto a = TKalvoTemp<TKal>();
    TKalvoTemp<TVec> d;
    a->Size(2, 2, complex);
    std::fill(a->Values(), a->Values() + a->Length() * (complex ? 2 : 1), 1.0f);
    a->Values()[0] = std::numeric_limits<float>::quiet_NaN();
    // Capturing starts after the matrix is prepared, so the text belongs to the Eig call and its
    // check.
    TConsoleCapture console;
    EXPECT_EQ(MessageOf([&] { a->Eig(*d, ktGeneral); }), "no exception");
    EXPECT_EQ(console.Text(), "") << complex;
    // A negative status names the rejected argument, here number 3. The error text stays empty, so
    // a caller has to look at SolveInfo to notice this failure.
    EXPECT_EQ(a->SolveInfo(), -3) << complex;
    EXPECT_EQ(a->SolveErrorText(), "") << complex;
  }
}

/// Rᴴ·R equals Aᴴ·A (over-determined) or A·Aᴴ (under-determined); R is upper triangular.
void ExpectTriangularFactor(const TKal& A, const TKal& R, const std::string& What) {
  // A square matrix counts as tall. R has the smaller of the two dimensions on both sides.
  const bool tall = A.Rows() >= A.Cols();
  const int32_t k = std::min(A.Rows(), A.Cols());
  ASSERT_EQ(R.Rows(), k) << What;
  ASSERT_EQ(R.Cols(), k) << What;
  int32_t rows = 0, cols = 0;
  // R itself is not compared, because its rows are determined only up to a sign or complex phase,
  // which cancels in Rᴴ·R. A is read after the solve, so the check also relies on the solve
  // leaving it intact.
  const auto gram = tall ? Product(A, A, opHerm, opNone, rows, cols) : Product(A, A, opNone, opHerm, rows, cols);
  const auto rr = Product(R, R, opHerm, opNone, rows, cols);
  for (int32_t i = 0; i < k; ++i)
    for (int32_t j = 0; j < k; ++j) {
      // Below the diagonal an exact zero is required, so leftovers of the factorization in that
      // part would fail.
      if (i > j) {
        EXPECT_EQ(At(R, i, j), std::complex<double>(0)) << What;
      }
      EXPECT_LT(std::abs(rr[size_t(i) * k + j] - gram[size_t(i) * k + j]), 1e-5 * k) << What;
    }
}

TEST_F(MatrixInverseEigTest, LeastSquaresOverAndUnderDetermined) {
  for (const auto& r : MatrixRecords("lstsq")) {
    const bool complex = r.Scalar("complex") != 0;
    const auto op = TKalOperation(r.Scalar("op"));
    auto [a, b, x, fr] = CreateTemps<TKal, TKal, TKal, TKal>();
    LoadKal(r, "A", complex, *a);
    LoadKal(r, "B", complex, *b);
    const auto& shape = r["X_shape"];
    a->LeastSquaresSolve(*b, *x, fr, op);
    ExpectKalNear(*x, int32_t(shape[0]), int32_t(shape[1]), r["X"], kTol, r.Name);
    EXPECT_EQ(a->SolveInfo(), 0) << r.Name;
    ExpectTriangularFactor(*a, *fr, r.Name);
    // The same matrix serves as right-hand side and result. It is overwritten here, which is why B
    // is loaded again for the vector form.
    a->LeastSquaresSolve(*b, *b, nullptr, op);
    ExpectKalNear(*b, int32_t(shape[0]), int32_t(shape[1]), r["X"], kTol, r.Name + " into B");

    // Vector form, also into B itself.
    auto [bv, xv] = CreateTemps<TVec, TVec>();
    LoadKal(r, "B", complex, *b);
    // The vector is the first column of B. Columns are solved independently, so its solution must
    // be the first column of X.
    bv->Size(b->Rows(), complex);
    for (int32_t i = 0; i < b->Rows(); ++i) {
      if (complex)
        bv->CValues()[i] = b->GetCplxValue(i, 0);
      else
        bv->Values()[i] = b->GetValue(i, 0);
    }
    std::vector<double> first;
    // Row i of the row-major reference starts at i·shape[1]; for complex records both the offset
    // and the number of values read are doubled.
    for (int32_t i = 0; i < int32_t(shape[0]); ++i)
      for (int c = 0; c < (complex ? 2 : 1); ++c) first.push_back(r["X"][(size_t(i) * size_t(shape[1])) * (complex ? 2 : 1) + c]);
    a->LeastSquaresSolve(*bv, *xv, nullptr, op);
    ASSERT_EQ(xv->Length(), int32_t(shape[0])) << r.Name;
    ExpectValuesNear(xv->Values(), first, complex, kTol, r.Name + " vector");
    a->LeastSquaresSolve(*bv, *bv, nullptr, op);
    ExpectValuesNear(bv->Values(), first, complex, kTol, r.Name + " vector into B");
  }
}

TEST_F(MatrixInverseEigTest, LeastSquaresCasesAndRefusals) {
  auto [a, r, bk] = CreateTemps<TKal, TKal, TKal>();
  auto [b, x] = CreateTemps<TVec, TVec>();
  a->Size(3, 2);
  // AᵀA is {2, 1, 1, 2} and Aᵀb is {1, 1}, which gives x = (1/3, 1/3).
  const float m[] = {1, 0, 0, 1, 1, 1};
  std::copy(m, m + 6, a->Values());
  b->Size(3);
  b->Values()[0] = 1, b->Values()[1] = 1, b->Values()[2] = 0;
  a->LeastSquaresSolve(*b, *x, r, opNone);
  ASSERT_EQ(x->Length(), 2);
  EXPECT_NEAR(x->Values()[0], 1.0 / 3, 1e-6);
  EXPECT_NEAR(x->Values()[1], 1.0 / 3, 1e-6);
  ExpectTriangularFactor(*a, *r, "3x2");

  // With opTrans the system has 2 equations, one for each column of A, so a right-hand side of
  // length 3 does not fit.
  EXPECT_EQ(MessageOf([&] { a->LeastSquaresSolve(*b, *x, nullptr, opTrans); }), "fCols <> B.Length");
  b->Size(2);
  EXPECT_EQ(MessageOf([&] { a->LeastSquaresSolve(*b, *x, nullptr, opNone); }), "fRows <> B.Length");
  b->Size(3, true);
  EXPECT_EQ(MessageOf([&] { a->LeastSquaresSolve(*b, *x, nullptr, opNone); }), "fComplex <> B.Complex");
  bk->Size(2, 1);
  // The row count of bk is wrong for this call too, but using the matrix as its own result is what
  // gets reported.
  EXPECT_EQ(MessageOf([&] { a->LeastSquaresSolve(*bk, *a, nullptr, opNone); }), "B = Self or X = Self");
  EXPECT_EQ(MessageOf([&] { a->LeastSquaresSolve(*bk, *r, nullptr, opNone); }), "fRows <> B.Rows");
  // Transposed, the 3 × 2 matrix takes 2 rows on the right and gives 3 unknowns. The result
  // matrix, last used for the factor, is resized to 3 × 1.
  EXPECT_EQ(MessageOf([&] { a->LeastSquaresSolve(*bk, *r, nullptr, opTrans); }), "no exception");
  EXPECT_EQ(r->Rows(), 3);
  EXPECT_EQ(r->Cols(), 1);
}

}  // namespace
}  // namespace kalvo::testing
