// TKal.Solve: linear systems of every matrix type through the LAPACK factorizations.
//
// The routines read matrices column by column, so they work on a transposed copy and see the
// matrix itself; the right-hand sides lie column by column. The stages run in order (factorize,
// solve, refine, condition estimate); the first failing stage stops the sequence, leaves its
// status and text in SolveInfo and SolveErrorText and makes Solve raise.
//
// The x87 precision control around the calls has no counterpart here: the routines compute in
// SSE registers, whose precision is that of their operands.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "numeric/linalg/KalvoLapack.h"
#include "platform/rtl/ScopeGuards.h"

namespace kalvo {

namespace {

bool IsBandType(TKalType T) { return T == ktBandSymmPosDef || T == ktBandHermPosDef || T == ktBandGeneral; }

std::string Joined(const char* Text, int32_t Info) { return Text + std::to_string(Info); }

std::string InvalidParameter(int32_t Info, bool Blank) {
  return std::to_string(Info) + (Blank ? " parameter is invalid!" : "parameter is invalid!");
}

std::string NotPositiveDefinite(int32_t Info, bool Blank) {
  return "Cholesky: leading minor of order " + std::to_string(Info) +
         (Blank ? " is not positive definite" : "is not positive definite");
}

std::string SingularD(int32_t Info) {
  const std::string i = std::to_string(Info);
  return "Bunch Kauffman: singular at D(" + i + "," + i + ") = 0";
}

/// Prefix + "U(i,i) = 0 (singular)".
std::string SingularU(const char* Prefix, int32_t Info) {
  const std::string i = std::to_string(Info);
  return Prefix + ("U(" + i + "," + i + ") = 0 (singular)");
}

/// Magnitude of a real or complex element.
double Magnitude(const TKal& K, int64_t Index) {
  if (!K.Complex()) return std::fabs(double{K.Values()[Index]});
  const TCplx z = K.CValues()[Index];
  return std::hypot(double{z.Re}, double{z.Im});
}

// The 1- or infinity-norm of the matrix a band array holds. The band array's own column sums
// equal those of a general band only, and its row sums are those of its diagonals; a positive
// definite band holds one triangle of a symmetric matrix.
TSample BandNorm(const TKal& Band, TKalType Type, bool Inf) {
  const int32_t n = Band.Cols();
  std::vector<double> rowSums(static_cast<size_t>(n), 0.0), colSums(static_cast<size_t>(n), 0.0);
  auto add = [&](int32_t BandRow, int32_t I, int32_t J, bool Mirror) {
    if (BandRow < 0 || BandRow >= Band.Rows()) return;
    const double v = Magnitude(Band, int64_t{BandRow} * n + J);
    rowSums[static_cast<size_t>(I)] += v;
    colSums[static_cast<size_t>(J)] += v;
    if (Mirror && I != J) {
      rowSums[static_cast<size_t>(J)] += v;
      colSums[static_cast<size_t>(I)] += v;
    }
  };
  if (Type == ktBandGeneral) {
    const int32_t kl = Band.SubDiag(), ku = Band.SuperDiag();
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = std::max(0, j - ku); i <= std::min(n - 1, j + kl); ++i) add(ku + i - j, i, j, false);
  } else if (Band.TriangleForm() == tfUpper) {
    const int32_t kd = Band.SuperDiag();
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = std::max(0, j - kd); i <= j; ++i) add(kd + i - j, i, j, true);
  } else {
    const int32_t kd = Band.SubDiag();
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = j; i <= std::min(n - 1, j + kd); ++i) add(i - j, i, j, true);
  }
  const std::vector<double>& sums = Inf ? rowSums : colSums;
  return sums.empty() ? 0 : static_cast<TSample>(*std::max_element(sums.begin(), sums.end()));
}

/// What the stages of one solve left.
struct TSolveStatus {
  int32_t Info = 0;
  std::string Text;
  bool HasBounds = false;
  TSample ForwardError = 0, BackwardError = 0;
  bool HasRCond = false;
  TSample RCond = 0;

  /// Keeps a routine's status and, when it failed, its text; true while all succeeded.
  bool Record(int32_t AInfo, const std::string& AText) {
    Info = AInfo;
    if (AInfo != 0) Text = AText;
    return AInfo == 0;
  }
};

template <class L>
TSolveStatus SolveCore(const TKal& A, TKalType Type, TKalOperation Op, int32_t NRHS, typename L::T* X,
                       const typename L::T* Rhs) {
  using T = typename L::T;
  constexpr bool cplx = L::IsComplex;
  const bool band = IsBandType(Type);
  const int32_t n = band ? A.Cols() : A.Rows();
  const char uplo = A.TriangleForm() == tfUpper ? 'U' : 'L';
  const char trans = Op == opNone ? 'N' : (Op == opHerm && cplx ? 'C' : 'T');
  const char diag = A.TriangleUnit() ? 'U' : 'N';
  const int32_t kl = A.SubDiag(), ku = A.SuperDiag();
  const int32_t kd = A.TriangleForm() == tfLower ? kl : ku;
  const bool refine = A.RefineSolution();
  const bool condition = A.ConditionNumber() != cnNone;
  const bool inf = A.ConditionNumber() == cnNormInf;
  const char normLetter = inf ? 'I' : '1';

  // Working copy, read by the routines as the matrix itself. A general band gets KL free rows on
  // top for the fill-in of the pivoting (nothing to copy when its counts are invalid: the
  // factorization refuses them untouched).
  TKalvoTemp<TKal> work;
  int32_t ldw = band ? A.Rows() : n;
  if (Type == ktBandGeneral) {
    ldw = 2 * kl + ku + 1;
    if (kl >= 0 && ku >= 0) {
      work->Size(n, ldw, cplx);
      work->CopyBlock(A, 0, 0, 0, kl, A.Rows(), A.Cols(), true);
    }
  } else {
    work->Transpose(A);
  }
  T* w = L::Data(*work);
  // The refinement reads the unfactored matrix (a general band in its plain band layout).
  std::optional<TKalvoTemp<TKal>> original;
  const T* a0 = nullptr;
  if (refine && Type != ktTriangle) {
    original.emplace()->Transpose(A);
    a0 = L::Data(**original);
  }
  const int32_t lda0 = band ? A.Rows() : n;

  lapack::TWork ws(n, cplx);
  auto [pivots, ferr, berr] = CreateTemps<TVec, TVec, TVec>();
  pivots->Size(n, false, true);
  ferr->Size(std::max(NRHS, 1));
  berr->Size(std::max(NRHS, 1));
  int32_t* ipiv = pivots->IValues();

  TSolveStatus s;
  int32_t info = 0;
  float rcond = 0;
  // The stages after the solve: refinement and condition estimate, each with its failure text.
  auto finish = [&](auto Refine, const char* RefineText, auto Condition, const char* ConditionText) {
    if (refine) {
      info = 0;
      Refine();
      if (!s.Record(info, Joined(RefineText, info))) return;
      s.HasBounds = true;
      s.ForwardError = ferr->Values()[0];
      s.BackwardError = berr->Values()[0];
    }
    if (condition) {
      info = 0;
      Condition();
      if (!s.Record(info, Joined(ConditionText, info))) return;
      s.HasRCond = true;
      s.RCond = rcond;
    }
  };
  auto anorm = [&]() -> float {
    if (band) return BandNorm(A, Type, inf);
    return inf ? A.NormInf() : A.Norm1();
  };

  switch (Type) {
    case ktSymmPosDef:
    case ktHermPosDef:
      L::Potrf(uplo, n, w, n, info);
      if (!s.Record(info, info < 0 ? InvalidParameter(info, false) : NotPositiveDefinite(info, true))) break;
      L::Potrs(uplo, n, NRHS, w, n, X, n, info);
      if (!s.Record(info, Joined(cplx ? "Cholesky: Erorr at solve: " : "Erorr at inverse:", info))) break;
      finish([&] { L::Porfs(uplo, n, NRHS, a0, n, w, n, Rhs, n, X, n, ferr->Values(), berr->Values(), ws, info); },
             cplx ? "LU: Erorr at refine solution: " : "Bunch-Kauffman: Erorr at refine solution: ",
             [&] { L::Pocon(uplo, n, w, n, anorm(), rcond, ws, info); },
             "Bunch-Kauffman: Erorr at condition number estimate: ");
      break;

    case ktSymmetric:
    case ktHermitian: {
      const bool herm = Type == ktHermitian;
      TKalvoTemp<TVec> bkWork;
      bkWork->Size(32 * n, cplx);
      L::Sytrf(herm, uplo, n, w, n, ipiv, L::Data(*bkWork), 32 * n, info);
      if (!s.Record(info, info < 0 ? InvalidParameter(info, false) : SingularD(info))) break;
      L::Sytrs(herm, uplo, n, NRHS, w, n, ipiv, X, n, info);
      const char* solveText = cplx && !herm ? "Bunch-Kauffman: Erorr at solve:" : "Bunch-Kauffman: Erorr at solve: ";
      if (!s.Record(info, Joined(solveText, info))) break;
      finish(
          [&] {
            L::Syrfs(herm, uplo, n, NRHS, a0, n, w, n, ipiv, Rhs, n, X, n, ferr->Values(), berr->Values(), ws, info);
          },
          "Bunch-Kauffman: Erorr at refine solution: ",
          [&] { L::Sycon(herm, uplo, n, w, n, ipiv, anorm(), rcond, ws, info); },
          "Bunch-Kauffman: Erorr at condition number estimate: ");
      break;
    }

    case ktTriangle:  // no factorization: the working copy is the triangle itself
      L::Trtrs(uplo, trans, diag, n, NRHS, w, n, X, n, info);
      if (!s.Record(info, Joined("Triangle: Erorr at solve:", info))) break;
      finish(
          [&] {
            L::Trrfs(uplo, trans, diag, n, NRHS, w, n, Rhs, n, X, n, ferr->Values(), berr->Values(), ws, info);
          },
          "Triangle: Erorr at refine solution: ", [&] { L::Trcon(normLetter, uplo, diag, n, w, n, rcond, ws, info); },
          "Triangle: Erorr at condition number estimate: ");
      break;

    case ktGeneral:
      L::Getrf(A.Rows(), A.Cols(), w, A.Rows(), ipiv, info);
      if (!s.Record(info, info < 0 ? InvalidParameter(info, false) : SingularU("LU factorization: ", info))) break;
      L::Getrs(trans, n, NRHS, w, n, ipiv, X, n, info);
      if (!s.Record(info, Joined(cplx ? "LU: Erorr at solve:" : "LU solve: Erorr at solve: ", info))) break;
      finish(
          [&] {
            L::Gerfs(trans, n, NRHS, a0, n, w, n, ipiv, Rhs, n, X, n, ferr->Values(), berr->Values(), ws, info);
          },
          "LU: Erorr at refine solution: ", [&] { L::Gecon(normLetter, n, w, n, anorm(), rcond, ws, info); },
          "LU: Erorr at condition number estimate: ");
      break;

    case ktBandSymmPosDef:
    case ktBandHermPosDef:
      L::Pbtrf(uplo, n, kd, w, ldw, info);
      if (!s.Record(info, info < 0 ? InvalidParameter(info, true) : NotPositiveDefinite(info, !cplx))) break;
      L::Pbtrs(uplo, n, kd, NRHS, w, ldw, X, n, info);
      if (!s.Record(info, Joined(cplx ? "Cholesky: Erorr at solve:" : "Erorr at inverse:", info))) break;
      finish(
          [&] {
            L::Pbrfs(uplo, n, kd, NRHS, a0, lda0, w, ldw, Rhs, n, X, n, ferr->Values(), berr->Values(), ws, info);
          },
          cplx ? "LU: Erorr at refine solution: " : "Bunch-Kauffman: Erorr at refine solution: ",
          [&] { L::Pbcon(uplo, n, kd, w, ldw, anorm(), rcond, ws, info); },
          "Bunch-Kauffman: Erorr at condition number estimate: ");
      break;

    case ktBandGeneral:
      L::Gbtrf(n, n, kl, ku, w, ldw, ipiv, info);
      if (!s.Record(info, info < 0 ? InvalidParameter(info, cplx) : SingularU("LU factorization: ", info))) break;
      L::Gbtrs(trans, n, kl, ku, NRHS, w, ldw, ipiv, X, n, info);
      if (!s.Record(info, Joined(cplx ? "Erorr at solve: " : "Erorr at inverse: ", info))) break;
      finish(
          [&] {
            L::Gbrfs(trans, n, kl, ku, NRHS, a0, lda0, w, ldw, ipiv, Rhs, n, X, n, ferr->Values(), berr->Values(), ws,
                     info);
          },
          "Erorr at refine solution: ",
          [&] { L::Gbcon(normLetter, n, kl, ku, w, ldw, ipiv, anorm(), rcond, ws, info); },
          cplx ? "Erorr at condition number estimate: " : "Band general: Erorr at condition number estimate: ");
      break;
  }
  return s;
}

template <class L>
TSolveStatus InvertCore(TKal& A, TKalType Type) {
  using T = typename L::T;
  constexpr bool cplx = L::IsComplex;
  const int32_t n = A.Rows();
  // The routines see the transposed storage: the stored triangle is the other one for them.
  const char uplo = A.TriangleForm() == tfUpper ? 'L' : 'U';
  const char diag = A.TriangleUnit() ? 'U' : 'N';
  T* a = L::Data(A);
  auto [pivots, work] = CreateTemps<TVec, TVec>();
  pivots->Size(n, false, true);
  work->Size(32 * n, cplx);  // the optimal length of the inversions, more than the N of ?sytri
  int32_t* ipiv = pivots->IValues();
  T* wk = L::Data(*work);
  TSolveStatus s;
  int32_t info = 0;
  switch (Type) {
    case ktSymmetric:
      L::Sytrf(false, uplo, n, a, n, ipiv, wk, 32 * n, info);
      if (!s.Record(info, info < 0 ? InvalidParameter(info, false) : SingularD(info))) break;
      L::Sytri(uplo, n, a, n, ipiv, wk, info);
      s.Record(info, Joined(cplx ? "Bunch-Kauffman: Erorr at inverse: " : "Bunch-Kauffman: Erorr at inverse:", info));
      break;
    case ktHermitian:  // by LU, as a general matrix
    case ktGeneral: {
      const bool herm = Type == ktHermitian;
      L::Getrf(n, n, a, n, ipiv, info);
      if (!s.Record(info, info < 0 ? InvalidParameter(info, false)
                                   : SingularU(herm ? "Factorization: " : "LU factorization: ", info)))
        break;
      L::Getri(n, a, n, ipiv, wk, 32 * n, info);
      s.Record(info,
               Joined(herm || cplx ? "Factorization: Erorr at inverse: " : "LU factorization: Erorr at inverse: ", info));
      break;
    }
    case ktTriangle:
      L::Trtri(uplo, diag, n, a, n, info);
      s.Record(info, Joined("Triangle: Erorr at inverse:", info));
      break;
    case ktSymmPosDef:
    case ktHermPosDef:
      L::Potrf(uplo, n, a, n, info);
      if (!s.Record(info, info < 0 ? InvalidParameter(info, true) : NotPositiveDefinite(info, false))) break;
      L::Potri(uplo, n, a, n, info);
      s.Record(info, Joined(cplx ? "Cholesky: Erorr at inverse: " : "Erorr at inverse: ", info));
      break;
    default:
      break;
  }
  return s;
}

}  // namespace

TKal& TKal::Invert() { return Invert(ktGeneral); }

TKal& TKal::Invert(TKalType KalType) {
  FSolveErrorText.clear();
  if (FLength == 0) return *this;
  if (!FQuadratic) RaiseKalvoError("Quadratic = False");
  if (FAutoKalType) KalType = DetectKalType(false);
  if (KalType < ktSymmPosDef || KalType > ktGeneral) RaiseKalvoError("KalType not supported");
  // A failure does not raise: SolveInfo and SolveErrorText tell it, the values are what the
  // routines left.
  const TSolveStatus s = FComplex ? InvertCore<lapack::TComplex>(*this, KalType) : InvertCore<lapack::TReal>(*this, KalType);
  FSolveInfo = s.Info;
  FSolveErrorText = s.Text;
  return *this;
}

TKalType TKal::CheckedSolveType(TKalType KalType) {
  if (FAutoKalType) KalType = DetectKalType(false);
  if (KalType < ktSymmPosDef || KalType > ktBandGeneral) RaiseKalvoError("KalType not supported");
  if (KalType == ktBandGeneral && FSubDiag + FSuperDiag + 1 != FRows) RaiseKalvoError("SubDiag+SuperDiag+1 <> Rows");
  if (!IsBandType(KalType) && !FQuadratic) RaiseKalvoError("Quadratic = False");
  if (FComplex) {
    if (KalType == ktSymmPosDef)
      RaiseKalvoError("Eig: Complex symmetric positive definite matrix type not supported. Use general!");
    if (KalType == ktBandSymmPosDef)
      RaiseKalvoError("Eig: Complex band symmetric positive definite matrix type not supported. Use general!");
  } else if (KalType == ktHermitian) {
    RaiseKalvoError("Hermitian solve: not complex!");
  }
  return KalType;
}

void TKal::SolveColumns(TKalType KalType, TKalOperation Operation, int32_t NRHS, void* X, const void* Rhs) {
  FSolveErrorText.clear();
  FSolveInfo = 0;
  const TSolveStatus s =
      FComplex ? SolveCore<lapack::TComplex>(*this, KalType, Operation, NRHS, static_cast<TCplx*>(X),
                                             static_cast<const TCplx*>(Rhs))
               : SolveCore<lapack::TReal>(*this, KalType, Operation, NRHS, static_cast<float*>(X),
                                          static_cast<const float*>(Rhs));
  FSolveInfo = s.Info;
  FSolveErrorText = s.Text;
  if (s.HasBounds) {
    FForwardError = s.ForwardError;
    FBackwardError = s.BackwardError;
  }
  if (s.HasRCond) FRCond = s.RCond;
  if (s.Info != 0) RaiseKalvoError("LUSolve: " + s.Text);
}

void TKal::Solve(const TVec& B, TVec& X, TKalType KalType, TKalOperation Operation) {
  if (FLength == 0) return;
  if (B.Complex() != FComplex) RaiseKalvoError("B.Complex <> Complex");
  KalType = CheckedSolveType(KalType);
  const bool band = IsBandType(KalType);
  if (B.Length() != (band ? FCols : FRows)) RaiseKalvoError(band ? "B.Length <> Cols" : "B.Length <> Rows");
  const size_t bytes = static_cast<size_t>(FloatsOf(B.Length())) * sizeof(TSample);
  std::optional<TKalvoTemp<TVec>> copy;
  const void* rhs = B.Values();
  if (&X != &B) {
    X.Size(B.Length(), B.Complex());
    std::memcpy(X.Values(), B.Values(), bytes);
  } else if (FRefineSolution) {  // B receives the solution: the refinement reads a copy
    TVec& c = *copy.emplace();
    c.Size(B.Length(), B.Complex());
    std::memcpy(c.Values(), B.Values(), bytes);
    rhs = c.Values();
  }
  SolveColumns(KalType, Operation, 1, X.Values(), rhs);
}

void TKal::Solve(const TKal& B, TKal& X, TKalType KalType, TKalOperation Operation) {
  if (&B == this) RaiseKalvoError("B = Self");
  if (&X == this) RaiseKalvoError("X = Self");
  if (FLength == 0) return;
  if (B.FComplex != FComplex) RaiseKalvoError("B.Complex <> Complex");
  KalType = CheckedSolveType(KalType);
  // A band of order Cols needs Cols equations per right-hand side as well.
  if (IsBandType(KalType)) {
    if (B.FRows != FCols) RaiseKalvoError("B.Rows <> Cols");
  } else if (B.FRows != FRows) {
    RaiseKalvoError("B.Rows <> Rows");
  }
  // The right-hand sides column by column: X := Bᵀ read column-major.
  if (&X == &B)
    X.Transpose();
  else
    X.Transpose(B);
  std::optional<TKalvoTemp<TKal>> copy;
  const void* rhs = nullptr;
  if (FRefineSolution) {
    TKal& c = *copy.emplace();
    c.Size(X.FRows, X.FCols, X.FComplex);
    c.CopyValues(X, 0, 0, X.FLength);
    rhs = c.Values();
  }
  const TScopeExit back([&X] { X.Transpose(); });
  SolveColumns(KalType, Operation, X.FRows, X.Values(), rhs);
}

}  // namespace kalvo
