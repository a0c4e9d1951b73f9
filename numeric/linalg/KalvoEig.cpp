// TKal.Eig and TKal.LeastSquaresSolve through LAPACK.
//
// Eig works on a plain copy: read column by column it is the transpose, which has the same
// eigenvalues. The least-squares solver works on a transposed copy, which the routine reads as the
// matrix itself. Neither raises for a failed routine: SolveInfo keeps its status.
#include <algorithm>
#include <cstring>
#include <optional>

#include "numeric/Kalvo.h"
#include "numeric/linalg/KalvoLapack.h"
#include "platform/prims/Complex.h"

namespace kalvo {

namespace {

template <class L>
int32_t EigCore(const TKal& A, TKalType Type, TVec& D) {
  using T = typename L::T;
  constexpr bool cplx = L::IsComplex;
  const int32_t n = A.Rows();
  const int32_t lwork = 32 * n;
  TKalvoTemp<TKal> work;
  work->Size(n, n, cplx);
  std::memcpy(work->Values(), A.Values(), static_cast<size_t>(A.Length()) * sizeof(T));
  T* w = L::Data(*work);
  auto [tau, wk, e] = CreateTemps<TVec, TVec, TVec>();
  tau->Size(n, cplx);
  wk->Size(lwork, cplx);
  int32_t info = 0;

  if (Type == ktGeneral || Type == ktTriangle) {
    D.Size(n, true);
    static constexpr char kJob[] = {'N', 'S', 'P', 'B'};  // btNone, btScale, btPerm, btFull
    const char job = kJob[A.Balance()];
    int32_t ilo = 1, ihi = n;
    auto [scale, wr, wi] = CreateTemps<TVec, TVec, TVec>();
    scale->Size(n);
    T z{};  // no Schur vectors: never referenced
    if constexpr (cplx) {
      cgebal(job, n, w, n, ilo, ihi, scale->Values(), info);
      if (info == 0) cgehrd(n, ilo, ihi, w, n, tau->CValues(), wk->CValues(), lwork, info);
      if (info == 0) chseqr('E', 'N', n, ilo, ihi, w, n, D.CValues(), &z, 1, wk->CValues(), lwork, info);
    } else {
      sgebal(job, n, w, n, ilo, ihi, scale->Values(), info);
      if (info == 0) sgehrd(n, ilo, ihi, w, n, tau->Values(), wk->Values(), lwork, info);
      if (info == 0) {
        wr->Size(n);
        wi->Size(n);
        shseqr('E', 'N', n, ilo, ihi, w, n, wr->Values(), wi->Values(), &z, 1, wk->Values(), lwork, info);
        for (int32_t i = 0; i < n; ++i) D.CValues()[i] = {wr->Values()[i], wi->Values()[i]};
      }
    }
    return info;
  }

  // Symmetric, Hermitian and positive definite: tridiagonal reduction, then the eigenvalues of
  // the tridiagonal matrix.
  D.Size(n, false);
  e->Size(std::max(n - 1, 1));
  const char uplo = A.TriangleForm() == tfUpper ? 'L' : 'U';  // the routines see the transpose
  if constexpr (cplx)
    chetrd(uplo, n, w, n, D.Values(), e->Values(), tau->CValues(), wk->CValues(), lwork, info);
  else
    ssytrd(uplo, n, w, n, D.Values(), e->Values(), tau->Values(), wk->Values(), lwork, info);
  if (info != 0) return info;
  if (Type == ktSymmetric || Type == ktHermitian) {
    ssterf(n, D.Values(), e->Values(), info);  // ascending
    return info;
  }
  TKalvoTemp<TVec> pteqrWork;
  pteqrWork->Size(4 * n);
  T z{};
  if constexpr (cplx)
    cpteqr('N', n, D.Values(), e->Values(), &z, 1, pteqrWork->Values(), info);
  else
    spteqr('N', n, D.Values(), e->Values(), &z, 1, pteqrWork->Values(), info);  // descending
  return info;
}

template <class L>
int32_t LeastSquaresCore(const TKal& A, TKalOperation Op, int32_t NRHS, typename L::T* X, int32_t LDB, TKal* R) {
  using T = typename L::T;
  constexpr bool cplx = L::IsComplex;
  const int32_t m = A.Rows();
  const int32_t n = A.Cols();
  TKalvoTemp<TKal> work;
  work->Transpose(A);
  T* w = L::Data(*work);
  // The complex routine knows no plain transpose: Aᵀ·x = b is solved as Aᴴ·conj(x) = conj(b).
  const bool conjugate = cplx && Op == opTrans;
  const char trans = Op == opNone ? 'N' : (cplx ? 'C' : 'T');
  auto conj = [&] {
    if constexpr (cplx) prims::Conj_32fc_I(prims::AsCplx(X), LDB * NRHS);
  };
  if (conjugate) conj();

  int32_t info = 0;
  T query{};
  L::Gels(trans, m, n, NRHS, w, m, X, LDB, &query, -1, info);
  const int32_t lwork = std::max(1, static_cast<int32_t>(L::WorkSize(query)));
  TKalvoTemp<TVec> wk;
  wk->Size(lwork, cplx);
  L::Gels(trans, m, n, NRHS, w, m, X, LDB, L::Data(*wk), lwork, info);
  if (conjugate) conj();

  if (R) {
    // The triangular factor as an upper triangle: R of A = QR (m >= n), or Lᴴ of A = LQ, which
    // is the R of Aᴴ.
    const int32_t k = std::min(m, n);
    R->Size(k, k, cplx, false);
    T* r = L::Data(*R);
    std::fill(r, r + int64_t{k} * k, T{});
    for (int32_t i = 0; i < k; ++i)
      for (int32_t j = i; j < k; ++j) {
        T v = m >= n ? w[i + int64_t{j} * m] : w[j + int64_t{i} * m];
        if constexpr (cplx)
          if (m < n) v.Im = -v.Im;
        r[int64_t{i} * k + j] = v;
      }
  }
  return info;
}

}  // namespace

void TKal::Eig(TVec& D, TKalType KalType) {
  FSolveErrorText.clear();
  if (FLength == 0) {
    D.SetLength(FRows);
    return;
  }
  if (!FQuadratic) RaiseKalvoError("Quadratic = False");
  if (FAutoKalType) KalType = DetectKalType(false);
  if (KalType < ktSymmPosDef || KalType > ktGeneral) RaiseKalvoError("KalType not supported");
  if (FComplex && KalType == ktSymmetric) RaiseKalvoError("Eig: Complex symmetric matrix type not supported. Use general!");
  FSolveInfo = FComplex ? EigCore<lapack::TComplex>(*this, KalType, D) : EigCore<lapack::TReal>(*this, KalType, D);
  if (FSolveInfo > 0 && (KalType == ktGeneral || KalType == ktTriangle)) FSolveErrorText = "Failed to find eigenvalues!";
}

void TKal::LeastSquaresColumns(TKalOperation Operation, int32_t NRHS, void* X, int32_t LDB, TKal* R) {
  FSolveInfo = FComplex ? LeastSquaresCore<lapack::TComplex>(*this, Operation, NRHS, static_cast<TCplx*>(X), LDB, R)
                        : LeastSquaresCore<lapack::TReal>(*this, Operation, NRHS, static_cast<float*>(X), LDB, R);
}

void TKal::LeastSquaresSolve(const TVec& B, TVec& X, TKal* R, TKalOperation Operation) {
  if (FLength == 0) return;
  if (Operation == opNone) {
    if (B.Length() != FRows) RaiseKalvoError("fRows <> B.Length");
  } else if (B.Length() != FCols) {
    RaiseKalvoError("fCols <> B.Length");
  }
  if (B.Complex() != FComplex) RaiseKalvoError("fComplex <> B.Complex");
  // X holds the right-hand side and room for the longer of the two lengths.
  const int32_t ldb = std::max(FRows, FCols);
  if (&X == &B) {
    X.Resize(ldb);
  } else {
    X.Size(ldb, FComplex);
    std::memcpy(X.Values(), B.Values(), static_cast<size_t>(FloatsOf(B.Length())) * sizeof(TSample));
  }
  LeastSquaresColumns(Operation, 1, X.Values(), ldb, R);
  X.Resize(Operation == opNone ? FCols : FRows);
}

void TKal::LeastSquaresSolve(const TKal& B, TKal& X, TKal* R, TKalOperation Operation) {
  if (&B == this || &X == this) RaiseKalvoError("B = Self or X = Self");
  if (FLength == 0) return;
  if (Operation == opNone) {
    if (B.FRows != FRows) RaiseKalvoError("fRows <> B.Rows");
  } else if (B.FRows != FCols) {
    RaiseKalvoError("fCols <> B.Rows");
  }
  if (B.FComplex != FComplex) RaiseKalvoError("fComplex <> B.Complex");
  const int32_t ldb = std::max(FRows, FCols);
  const int32_t nrhs = B.FCols;
  const int32_t solution = Operation == opNone ? FCols : FRows;
  if (nrhs == 0) {
    X.Size(solution, 0, FComplex, false);
    return;
  }
  // The right-hand sides column by column, each with room for ldb values.
  if (&X == &B) {
    TKalvoTemp<TKal> copy;
    copy->Size(B.FRows, B.FCols, B.FComplex, false);
    copy->CopyValues(B, 0, 0, B.FLength);
    X.ResizeAndTranspose(*copy, ldb, nrhs);
  } else {
    X.ResizeAndTranspose(B, ldb, nrhs);
  }
  LeastSquaresColumns(Operation, nrhs, X.Values(), ldb, R);
  if (ldb > solution) X.Resize(nrhs, solution);
  X.Transpose();
}

}  // namespace kalvo
