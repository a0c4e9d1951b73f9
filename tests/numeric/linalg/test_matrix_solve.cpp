// Linear systems of every matrix type, real and complex, against numpy.linalg / scipy.linalg;
// condition estimates and error bounds; the failure texts and the statuses of the factorizations.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/numeric/MatrixTestUtil.h"

namespace kalvo::testing {
namespace {

class MatrixSolveTest : public KalvoCacheTest {};

// Well-conditioned systems of order 6 and 7 (condition numbers below 30) in single precision.
constexpr double kTol = 2e-5;

bool IsDenseSymmetricType(TKalType T) { return T <= ktHermitian; }

/// The matrix of a solve record with its options.
void LoadSystem(const TRecord& R, TKal& A) {
  LoadKal(R, "A", R.Scalar("complex") != 0, A);
  A.SetTriangleForm(R.Scalar("uplo") != 0 ? tfUpper : tfLower);
  A.SetTriangleUnit(R.Scalar("unit") != 0);
  A.SetSubDiag(int32_t(R.Scalar("kl")));
  A.SetSuperDiag(int32_t(R.Scalar("ku")));
}

/// Column Col of a row-major reference matrix with Cols columns (complex interleaved).
std::vector<double> Column(const std::vector<double>& M, int32_t Cols, int32_t Col, bool Complex) {
  const size_t w = Complex ? 2 : 1;
  std::vector<double> c;
  for (size_t i = size_t(Col) * w; i < M.size(); i += size_t(Cols) * w)
    for (size_t k = 0; k < w; ++k) c.push_back(M[i + k]);
  return c;
}

/// Copies column Col of K into V.
void GetColumn(const TKal& K, int32_t Col, TVec& V) {
  V.Size(K.Rows(), K.Complex());
  for (int32_t r = 0; r < K.Rows(); ++r) {
    if (K.Complex())
      V.CValues()[r] = K.GetCplxValue(r, Col);
    else
      V.Values()[r] = K.GetValue(r, Col);
  }
}

/// Writes the stored triangle of a symmetric (Hermitian) matrix into the other one, so that the
/// norm of the stored matrix is the norm of the matrix it stands for.
void Mirror(TKal& A, bool Hermitian) {
  const bool upper = A.TriangleForm() == tfUpper;
  for (int32_t i = 0; i < A.Rows(); ++i)
    for (int32_t j = 0; j < i; ++j) {
      const int32_t sr = upper ? j : i, sc = upper ? i : j;  // stored element
      if (!A.Complex()) {
        A.SetValue(sc, sr, A.GetValue(sr, sc));
        continue;
      }
      TCplx z = A.GetCplxValue(sr, sc);
      if (Hermitian) z.Im = -z.Im;
      A.SetCplxValue(sc, sr, z);
    }
}

TEST_F(MatrixSolveTest, EveryTypeMatchesTheReferenceSolution) {
  for (const auto& r : MatrixRecords("solve")) {
    const bool complex = r.Scalar("complex") != 0;
    const auto type = TKalType(r.Scalar("type"));
    const auto op = TKalOperation(r.Scalar("op"));
    auto [a, b, x] = CreateTemps<TKal, TKal, TKal>();
    LoadSystem(r, *a);
    LoadKal(r, "B", complex, *b);
    const int32_t n = b->Rows(), nrhs = b->Cols();

    a->Solve(*b, *x, type, op);
    EXPECT_EQ(a->SolveInfo(), 0) << r.Name;
    EXPECT_EQ(a->SolveErrorText(), "") << r.Name;
    ExpectKalNear(*x, n, nrhs, r["X"], kTol, r.Name + " matrix form");
    // The right-hand sides are untouched; solving into B itself gives the same.
    ExpectValuesNear(b->Values(), r["B"], complex, 1e-7, r.Name + " B kept");
    a->Solve(*b, *b, type, op);
    ExpectKalNear(*b, n, nrhs, r["X"], kTol, r.Name + " into B");

    auto [bv, xv] = CreateTemps<TVec, TVec>();
    LoadKal(r, "B", complex, *b);
    GetColumn(*b, 1, *bv);
    a->Solve(*bv, *xv, type, op);
    ASSERT_EQ(xv->Length(), n) << r.Name;
    ExpectValuesNear(xv->Values(), Column(r["X"], nrhs, 1, complex), complex, kTol, r.Name + " vector form");
    a->Solve(*bv, *bv, type, op);
    ExpectValuesNear(bv->Values(), Column(r["X"], nrhs, 1, complex), complex, kTol, r.Name + " vector into B");
  }
}

TEST_F(MatrixSolveTest, RefinementBoundsAndConditionEstimates) {
  for (const auto& r : MatrixRecords("solve")) {
    const bool complex = r.Scalar("complex") != 0;
    const auto type = TKalType(r.Scalar("type"));
    const auto op = TKalOperation(r.Scalar("op"));
    auto [a, b, x] = CreateTemps<TKal, TKal, TKal>();
    LoadSystem(r, *a);
    // The norm of a dense symmetric type is taken from the stored matrix: it must be all there.
    if (IsDenseSymmetricType(type)) Mirror(*a, type == ktHermitian || type == ktHermPosDef);
    LoadKal(r, "B", complex, *b);
    for (TConditionNumber norm : {cnNorm1, cnNormInf}) {
      a->SetRefineSolution(true);
      a->SetConditionNumber(norm);
      a->Solve(*b, *x, type, op);
      ExpectKalNear(*x, b->Rows(), b->Cols(), r["X"], kTol, r.Name + " refined");
      // Error bounds of a refined solution of a well-conditioned system.
      EXPECT_GE(a->BackwardError(), 0) << r.Name;
      EXPECT_LT(a->BackwardError(), 1e-5) << r.Name;
      EXPECT_GE(a->ForwardError(), 0) << r.Name;
      EXPECT_LT(a->ForwardError(), 1e-3) << r.Name;
      // The estimate bounds the norm of the inverse from below, so it lies at or above the true
      // reciprocal condition number, and within a small factor of it.
      const double truth = r.Scalar(norm == cnNorm1 ? "rcond1" : "rcondI");
      EXPECT_GE(a->RCond(), truth * (1 - 1e-4)) << r.Name << " norm " << norm;
      EXPECT_LE(a->RCond(), truth * 3) << r.Name << " norm " << norm;
    }
  }
}

TEST_F(MatrixSolveTest, FailedFactorizationsRaiseWithTheRoutineStatus) {
  for (const auto& r : MatrixRecords("info")) {
    if (r.Scalar("solve") == 0) continue;
    const auto type = TKalType(r.Scalar("type"));
    const int32_t info = int32_t(r.Scalar("info"));
    auto [a, b, x] = CreateTemps<TKal, TKal, TKal>();
    LoadKal(r, "A", false, *a);
    b->Size(a->Rows(), 1);
    for (int32_t i = 0; i < a->Rows(); ++i) b->Values()[i] = float(i + 1);
    const std::string i = std::to_string(info);
    const std::string text = type == ktGeneral      ? "LU factorization: U(" + i + "," + i + ") = 0 (singular)"
                             : type == ktSymmPosDef ? "Cholesky: leading minor of order " + i + " is not positive definite"
                                                    : "Bunch Kauffman: singular at D(" + i + "," + i + ") = 0";
    try {
      a->Solve(*b, *x, type, opNone);
      ADD_FAILURE() << r.Name << ": no exception";
    } catch (const EKalvoException& e) {
      EXPECT_EQ(e.Message(), "LUSolve: " + text) << r.Name;
    }
    EXPECT_EQ(a->SolveInfo(), info) << r.Name;
    EXPECT_EQ(a->SolveErrorText(), text) << r.Name;
    // Nothing was solved: X still holds the right-hand side, one per column.
    ExpectKalNear(*x, b->Rows(), 1, std::vector<double>(b->Values(), b->Values() + b->Length()), 0, r.Name);
  }
}

TEST_F(MatrixSolveTest, SmallSystems) {
  auto [a, x] = CreateTemps<TKal, TKal>();
  auto [b, xv] = CreateTemps<TVec, TVec>();
  a->Size(2, 2);
  const float m[] = {2, 1, 1, 3};
  std::copy(m, m + 4, a->Values());
  b->Size(2);
  b->Values()[0] = 3;
  b->Values()[1] = 5;
  for (TKalType type : {ktGeneral, ktSymmetric, ktSymmPosDef}) {
    a->Solve(*b, *xv, type, opNone);
    EXPECT_NEAR(xv->Values()[0], 0.8, 1e-6) << type;
    EXPECT_NEAR(xv->Values()[1], 1.4, 1e-6) << type;
  }

  const float singular[] = {1, 2, 2, 4};
  std::copy(singular, singular + 4, a->Values());
  try {
    a->Solve(*b, *xv, ktGeneral, opNone);
    ADD_FAILURE() << "no exception";
  } catch (const EKalvoException& e) {
    EXPECT_EQ(e.Message(), "LUSolve: LU factorization: U(2,2) = 0 (singular)");
  }

  a->Eye(3, 3);
  a->SetConditionNumber(cnNorm1);
  a->SetRefineSolution(true);
  b->Size(3);
  b->Values()[0] = 1, b->Values()[1] = -2, b->Values()[2] = 4;
  a->Solve(*b, *xv, ktGeneral, opNone);
  EXPECT_EQ(a->RCond(), 1);
  EXPECT_GE(a->ForwardError(), 0);
  EXPECT_LT(a->ForwardError(), 1e-6);
  EXPECT_GE(a->BackwardError(), 0);
  EXPECT_LT(a->BackwardError(), 1e-6);
  EXPECT_EQ(xv->Values()[2], 4);

  // AutoKalType: an upper triangle is detected and solved as one.
  const float upper[] = {2, 1, 0, 0, 3, 1, 0, 0, 4};
  std::copy(upper, upper + 9, a->Values());
  a->SetTriangleForm(tfLower);
  a->SetAutoKalType(true);
  a->Solve(*b, *xv, ktGeneral, opNone);
  EXPECT_EQ(a->TriangleForm(), tfUpper);
  EXPECT_NEAR(xv->Values()[2], 1, 1e-6);
  EXPECT_NEAR(xv->Values()[1], -1, 1e-6);
  EXPECT_NEAR(xv->Values()[0], 1, 1e-6);
}

TEST_F(MatrixSolveTest, RefusedArgumentsLeaveTheSolutionAlone) {
  auto [a, bk, xk] = CreateTemps<TKal, TKal, TKal>();
  auto [b, x] = CreateTemps<TVec, TVec>();
  a->Eye(3, 3);
  b->Size(3);
  x->Size(2);
  x->Values()[0] = 7;
  struct TCase {
    std::function<void()> Call;
    const char* Message;
  };
  const TCase cases[] = {
      {[&] { a->Solve(*b, *x, ktHermitian, opNone); }, "Hermitian solve: not complex!"},
      {[&] { a->Solve(*b, *x, TKalType(9), opNone); }, "KalType not supported"},
      {[&] { a->Solve(*b, *x, ktBandGeneral, opNone); }, "SubDiag+SuperDiag+1 <> Rows"},
      {[&] {
         b->Size(4);
         a->Solve(*b, *x, ktGeneral, opNone);
       },
       "B.Length <> Rows"},
      {[&] {
         b->Size(3, true);
         a->Solve(*b, *x, ktGeneral, opNone);
       },
       "B.Complex <> Complex"},
      {[&] {
         bk->Size(3, 2);
         a->Solve(*bk, *a, ktGeneral, opNone);
       },
       "X = Self"},
      {[&] { a->Solve(*a, *xk, ktGeneral, opNone); }, "B = Self"},
      {[&] {
         bk->Size(2, 2);
         a->Solve(*bk, *xk, ktGeneral, opNone);
       },
       "B.Rows <> Rows"},
      {[&] {
         a->Size(3, 2);
         b->Size(3);
         a->Solve(*b, *x, ktGeneral, opNone);
       },
       "Quadratic = False"},
      {[&] {
         a->Size(2, 2, true);
         b->Size(2, true);
         a->Solve(*b, *x, ktSymmPosDef, opNone);
       },
       "Eig: Complex symmetric positive definite matrix type not supported. Use general!"},
      {[&] {
         a->Size(1, 2, true);
         b->Size(2, true);
         a->Solve(*b, *x, ktBandSymmPosDef, opNone);
       },
       "Eig: Complex band symmetric positive definite matrix type not supported. Use general!"},
  };
  for (const auto& c : cases) {
    a->SetConditionCheck(false);  // the checks run whatever ConditionCheck says
    EXPECT_EQ(MessageOf(c.Call), c.Message);
    EXPECT_EQ(x->Length(), 2) << c.Message;
    EXPECT_EQ(x->Values()[0], 7) << c.Message;
  }

  a->Size(0, 0);
  a->Solve(*b, *x, ktGeneral, opNone);
  EXPECT_EQ(x->Length(), 2);
}

}  // namespace
}  // namespace kalvo::testing
