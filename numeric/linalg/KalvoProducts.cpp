// TKal.MulKal: matrix products through the BLAS level-3 routines.
//
// A row-major matrix read column by column is its transpose, so C = op1(A)·op2(B) is computed as
// the column-major product Cᵀ = op2(B)ᵀ·op1(A)ᵀ: the operands change places, the row and column
// counts are exchanged, and where a routine reads one triangle, it is told the opposite one.
#include <optional>
#include <utility>

#include "numeric/Kalvo.h"
#include "platform/lapack/Lapack.h"

namespace kalvo {

namespace {

/// The product routine that serves a pair of operands.
enum class TRule { SymmLeft, SymmRight, TrmmLeft, TrmmRight, General };

bool IsSymmetricType(TKalType T, bool Complex) {
  return Complex ? T == ktHermPosDef || T == ktHermitian : T == ktSymmPosDef || T == ktSymmetric;
}

/// op(A) = A for a symmetric (Hermitian) A: every operation on real data, none or the conjugate
/// transpose on complex data.
bool KeepsSymmetric(TKalOperation Op, bool Complex) { return !Complex || Op != opTrans; }

// The symmetric and triangular routines apply no operation to the other operand, and the
// triangular ones need a square triangle. Pairs they cannot serve go to the general product,
// which gives the same values.
TRule ChooseRule(const TKal& Kal1, const TKal& Kal2, TKalType Type1, TKalType Type2, TKalOperation Op1,
                 TKalOperation Op2, bool Complex) {
  if (IsSymmetricType(Type1, Complex) && KeepsSymmetric(Op1, Complex) && Op2 == opNone) return TRule::SymmLeft;
  if (IsSymmetricType(Type2, Complex) && KeepsSymmetric(Op2, Complex) && Op1 == opNone) return TRule::SymmRight;
  if (Type1 == ktTriangle && Op2 == opNone && Kal1.Quadratic()) return TRule::TrmmLeft;
  if (Type2 == ktTriangle && Op1 == opNone && Kal2.Quadratic()) return TRule::TrmmRight;
  return TRule::General;
}

char OpLetter(TKalOperation Op, bool Complex) {
  if (Op == opNone) return 'N';
  return Op == opHerm && Complex ? 'C' : 'T';
}

/// The triangle letter of a routine that sees the transpose of the stored matrix.
char TransposedUplo(const TKal& K) { return K.TriangleForm() == tfUpper ? 'L' : 'U'; }

char DiagLetter(const TKal& K) { return K.TriangleUnit() ? 'U' : 'N'; }

/// Rows and columns of op(K).
std::pair<int32_t, int32_t> OpDims(const TKal& K, TKalOperation Op) {
  return Op == opNone ? std::pair{K.Rows(), K.Cols()} : std::pair{K.Cols(), K.Rows()};
}

/// Checks the dimensions of the rule and gives the rows and columns of the product.
std::pair<int32_t, int32_t> ProductDims(TRule Rule, const TKal& Kal1, const TKal& Kal2, TKalOperation Op1,
                                        TKalOperation Op2, bool Complex) {
  auto require = [](bool Ok, const char* Msg) {
    if (!Ok) RaiseKalvoError(Msg);
  };
  switch (Rule) {
    case TRule::SymmLeft:
      require(Kal1.Quadratic(), Complex ? "Kal1.Hermitian and not Kal1.Quadratic" : "Kal1.Symmetric and not Kal1.Quadratic");
      require(Kal1.Cols() == Kal2.Rows(), "Kal1.Cols <> Kal2.Rows");
      return {Kal1.Rows(), Kal2.Cols()};
    case TRule::SymmRight:
      require(Kal2.Quadratic(), Complex ? "Kal2.Hermitian and not Kal2.Quadratic" : "Kal2.Symmetric and not Kal2.Quadratic");
      require(Kal1.Cols() == Kal2.Rows(), "Kal1.Cols <> Kal2.Rows");
      return {Kal1.Rows(), Kal2.Cols()};
    case TRule::TrmmLeft:
      if (Op1 == opNone)
        require(Kal1.Cols() == Kal2.Rows(), "Kal1.Cols <> Kal2.Rows");
      else
        require(Kal1.Rows() == Kal2.Rows(), "Kal1.Rows <> Kal2.Rows");
      return {Kal2.Rows(), Kal2.Cols()};
    case TRule::TrmmRight:
      if (Op2 == opNone)
        require(Kal1.Cols() == Kal2.Rows(), "Kal1.Cols <> Kal2.Rows");
      else
        require(Kal1.Cols() == Kal2.Cols(), "Kal1.Cols <> Kal2.Cols");
      return {Kal1.Rows(), Kal1.Cols()};
    case TRule::General:
      break;
  }
  if (Op2 == opNone) {
    if (Op1 == opNone)
      require(Kal1.Cols() == Kal2.Rows(), "Kal1.Cols <> Kal2.Rows");
    else
      require(Kal1.Rows() == Kal2.Rows(), "Kal1.Rows <> Kal2.Rows");
  } else if (Op1 == opNone) {
    require(Kal1.Cols() == Kal2.Cols(), "Kal1.Cols <> Kal2.Cols");
  } else {
    require(Kal1.Rows() == Kal2.Cols(), "Kal1.Rows <> Kal2.Cols");
  }
  return {OpDims(Kal1, Op1).first, OpDims(Kal2, Op2).second};
}

struct TRealBlas {
  using T = float;
  static T* Data(const TKal& K) { return K.Values(); }
  static T Scale(const TCplx& S) { return S.Re; }
  static void Gemm(char TA, char TB, int32_t M, int32_t N, int32_t K, T Alpha, const T* A, int32_t LDA, const T* B,
                   int32_t LDB, T Beta, T* C, int32_t LDC) {
    sgemm(TA, TB, M, N, K, Alpha, A, LDA, B, LDB, Beta, C, LDC);
  }
  static void Symm(char Side, char Uplo, int32_t M, int32_t N, T Alpha, const T* A, int32_t LDA, const T* B,
                   int32_t LDB, T Beta, T* C, int32_t LDC) {
    ssymm(Side, Uplo, M, N, Alpha, A, LDA, B, LDB, Beta, C, LDC);
  }
  static void Trmm(char Side, char Uplo, char TA, char Diag, int32_t M, int32_t N, T Alpha, const T* A, int32_t LDA,
                   T* B, int32_t LDB) {
    strmm(Side, Uplo, TA, Diag, M, N, Alpha, A, LDA, B, LDB);
  }
};

struct TCplxBlas {
  using T = TCplx;
  static T* Data(const TKal& K) { return K.CValues(); }
  static T Scale(const TCplx& S) { return S; }
  static void Gemm(char TA, char TB, int32_t M, int32_t N, int32_t K, T Alpha, const T* A, int32_t LDA, const T* B,
                   int32_t LDB, T Beta, T* C, int32_t LDC) {
    cgemm(TA, TB, M, N, K, Alpha, A, LDA, B, LDB, Beta, C, LDC);
  }
  static void Symm(char Side, char Uplo, int32_t M, int32_t N, T Alpha, const T* A, int32_t LDA, const T* B,
                   int32_t LDB, T Beta, T* C, int32_t LDC) {
    chemm(Side, Uplo, M, N, Alpha, A, LDA, B, LDB, Beta, C, LDC);
  }
  static void Trmm(char Side, char Uplo, char TA, char Diag, int32_t M, int32_t N, T Alpha, const T* A, int32_t LDA,
                   T* B, int32_t LDB) {
    ctrmm(Side, Uplo, TA, Diag, M, N, Alpha, A, LDA, B, LDB);
  }
};

/// Self := op1(Kal1)·op2(Kal2) by Rule; Self is already sized (and, for the triangular rules, holds
/// the other operand).
template <class B>
void RunProduct(TKal& Self, const TKal& Kal1, const TKal& Kal2, TRule Rule, TKalOperation Op1, TKalOperation Op2,
                bool Complex) {
  using T = typename B::T;
  const T alpha = B::Scale(Self.Alpha());
  const T beta = B::Scale(Self.Beta());
  T* c = B::Data(Self);
  const int32_t m = Self.Rows();
  const int32_t n = Self.Cols();
  switch (Rule) {
    case TRule::SymmLeft:  // Cᵀ = Bᵀ·A: A on the right
      B::Symm('R', TransposedUplo(Kal1), n, m, alpha, B::Data(Kal1), Kal1.Cols(), B::Data(Kal2), n, beta, c, n);
      break;
    case TRule::SymmRight:  // Cᵀ = B·Aᵀ: B on the left
      B::Symm('L', TransposedUplo(Kal2), n, m, alpha, B::Data(Kal2), Kal2.Cols(), B::Data(Kal1), Kal1.Cols(), beta, c,
              n);
      break;
    case TRule::TrmmLeft:
      B::Trmm('R', TransposedUplo(Kal1), OpLetter(Op1, Complex), DiagLetter(Kal1), n, m, alpha, B::Data(Kal1),
              Kal1.Cols(), c, n);
      break;
    case TRule::TrmmRight:
      B::Trmm('L', TransposedUplo(Kal2), OpLetter(Op2, Complex), DiagLetter(Kal2), n, m, alpha, B::Data(Kal2),
              Kal2.Cols(), c, n);
      break;
    case TRule::General:
      B::Gemm(OpLetter(Op2, Complex), OpLetter(Op1, Complex), n, m, OpDims(Kal1, Op1).second, alpha, B::Data(Kal2),
              Kal2.Cols(), B::Data(Kal1), Kal1.Cols(), beta, c, n);
      break;
  }
}

/// A complex copy of a real operand, with its triangle settings.
void MakeComplex(const TKal& Src, TKal& Dst) {
  Dst.Size(Src.Rows(), Src.Cols(), true, false);
  const TSample* s = Src.Values();
  TCplx* d = Dst.CValues();
  for (int32_t i = 0; i < Src.Length(); ++i) d[i] = {s[i], 0};
  Dst.SetTriangleForm(Src.TriangleForm());
  Dst.SetTriangleUnit(Src.TriangleUnit());
}

}  // namespace

TKal& TKal::MulKal(const TKal& Kal1, const TKal& Kal2) { return MulKal(Kal1, Kal2, ktGeneral, ktGeneral, opNone, opNone); }

TKal& TKal::MulKal(const TKal& Kal1, const TKal& Kal2, TKalOperation Operation1, TKalOperation Operation2) {
  return MulKal(Kal1, Kal2, ktGeneral, ktGeneral, Operation1, Operation2);
}

TKal& TKal::MulKal(const TKal& Kal1, const TKal& Kal2, TKalType Kal1Type, TKalType Kal2Type,
                   TKalOperation Operation1, TKalOperation Operation2) {
  if (&Kal1 == this || &Kal2 == this) RaiseKalvoError("(Self = Kal1) or (Self = Kal2)");
  const bool complex = Kal1.FComplex || Kal2.FComplex;
  if (Kal1.FRows == 0 || Kal1.FCols == 0 || Kal2.FRows == 0 || Kal2.FCols == 0) {
    Size(0, 0, complex, false);
  } else {
    // The detection records the triangle it found in the operand, whose type it reports.
    if (Kal1.FAutoKalType) Kal1Type = const_cast<TKal&>(Kal1).DetectKalType(false);
    if (Kal2.FAutoKalType) Kal2Type = const_cast<TKal&>(Kal2).DetectKalType(false);
    // A real operand of a complex product takes part through a complex copy.
    std::optional<TKalvoTemp<TKal>> complex1, complex2;
    const TKal* a = &Kal1;
    const TKal* b = &Kal2;
    if (complex && !Kal1.FComplex) {
      MakeComplex(Kal1, *complex1.emplace());
      a = complex1->Get();
    }
    if (complex && !Kal2.FComplex) {
      MakeComplex(Kal2, *complex2.emplace());
      b = complex2->Get();
    }

    const TRule rule = ChooseRule(*a, *b, Kal1Type, Kal2Type, Operation1, Operation2, complex);
    const auto [rows, cols] = ProductDims(rule, *a, *b, Operation1, Operation2, complex);
    Size(rows, cols, complex, false);
    if (rule == TRule::TrmmLeft) CopyValues(*b, 0, 0, FLength);
    if (rule == TRule::TrmmRight) CopyValues(*a, 0, 0, FLength);
    if (complex)
      RunProduct<TCplxBlas>(*this, *a, *b, rule, Operation1, Operation2, true);
    else
      RunProduct<TRealBlas>(*this, *a, *b, rule, Operation1, Operation2, false);
  }
  // Every product uses the scales once.
  FAlpha = CplxOne;
  FBeta = CplxZero;
  return *this;
}

}  // namespace kalvo
