// Vector times matrix through the level-2 BLAS.
//
// The matrix is row-major and the BLAS column-major, so the BLAS reads the stored matrix as its
// transpose: an m × n column-major matrix with m = Cols, n = Rows, leading dimension Cols. Hence
// 'N' gives Kalᵀ·x, which is the row vector xᵀ·Kal, and 'T' gives Kal·x = (xᵀ·Kalᵀ)ᵀ; the triangle
// letters are swapped for the same reason.
#include "numeric/Kalvo.h"
#include "numeric/elementwise/KalvoFrame.h"
#include "platform/lapack/Lapack.h"
#include "platform/prims/Complex.h"

namespace kalvo {

namespace {

// The type the matrix's values show (square matrices only can be more than general). A real
// matrix is symmetric or triangular, a complex one also Hermitian; a diagonal matrix counts as
// symmetric. Form receives the triangle that holds the non-zero values (lower unless something
// lies above the diagonal). Positive definiteness is not tested.
TKalType DetectKalType(const TKal& Kal, TTriangleForm& Form) {
  Form = tfLower;
  const int32_t n = Kal.Rows();
  if (n != Kal.Cols()) return ktGeneral;
  const int32_t ld = Kal.LeadingCols();
  auto isZero = [&](int32_t i, int32_t j) {
    if (Kal.Complex()) {
      const TCplx z = Kal.CValues()[int64_t{i} * ld + j];
      return z.Re == 0 && z.Im == 0;
    }
    return Kal.Values()[int64_t{i} * ld + j] == 0;
  };
  auto triangleZero = [&](bool Above) {
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = i + 1; j < n; ++j)
        if (!(Above ? isZero(i, j) : isZero(j, i))) return false;
    return true;
  };
  bool triangle = triangleZero(true);
  if (!triangle) {
    Form = tfUpper;
    triangle = triangleZero(false);
  }
  bool symmetric = true;
  bool hermitian = Kal.Complex();
  for (int32_t i = 0; i < n && (symmetric || hermitian); ++i) {
    for (int32_t j = i + 1; j < n; ++j) {
      if (Kal.Complex()) {
        const TCplx a = Kal.CValues()[int64_t{i} * ld + j];
        const TCplx b = Kal.CValues()[int64_t{j} * ld + i];
        symmetric = symmetric && CplxEqual(a, b);
        hermitian = hermitian && CplxEqual(a, TCplx{b.Re, -b.Im});
      } else {
        symmetric = symmetric && Kal.Values()[int64_t{i} * ld + j] == Kal.Values()[int64_t{j} * ld + i];
      }
    }
  }
  if (hermitian) return ktHermitian;
  if (symmetric) return ktSymmetric;
  return triangle ? ktTriangle : ktGeneral;
}

enum TLevel2 { l2General, l2Symmetric, l2Triangle };

// The routine family for a matrix type; "KalType not supported" for the others.
TLevel2 RoutineFor(TKalType Type, bool Complex) {
  switch (Type) {
    case ktGeneral: return l2General;
    case ktTriangle: return l2Triangle;
    case ktSymmPosDef:
    case ktSymmetric: return Complex ? l2General : l2Symmetric;  // complex symmetric: cgemv
    case ktHermPosDef:
    case ktHermitian:
      if (Complex) return l2Symmetric;  // chemv
      break;
    default: break;
  }
  throw EKalvoInvalidArgument("KalType not supported");
}

}  // namespace

TVec& TVec::MulVecKal(const TKalvo& Vec, const TKal& Kal, TKalType KalType, TKalOperation Operation) {
  const bool transposed = Operation != opNone;
  if (!transposed && Vec.Length() != Kal.Rows()) throw EKalvoInvalidArgument("Length <> Kal.Rows");
  if (transposed && Vec.Length() != Kal.Cols()) throw EKalvoInvalidArgument("Length <> Kal.Cols");
  const bool cplx = Vec.Complex() || Kal.Complex();
  if (Vec.Length() == 0 || Kal.Length() == 0) {
    Size(0, cplx);
    SetAlpha({1, 0});
    SetBeta({0, 0});
    return *this;
  }

  TTriangleForm form = Kal.TriangleForm();
  const TKalType type = Kal.AutoKalType() ? DetectKalType(Kal, form) : KalType;
  const TLevel2 routine = RoutineFor(type, cplx);
  if (routine != l2General && !Kal.Quadratic()) throw EKalvoInvalidArgument("Kal.Quadratic = False");
  // chemv computes Kalᵀ·x, which is right for opNone and opHerm. For opTrans (Kal·x, the
  // conjugate of Kalᵀ·conj(x) when Kal is Hermitian) x, the scales and the previous contents are
  // conjugated around the call.
  const bool conjugated = routine == l2Symmetric && cplx && Operation == opTrans;

  // Mixed operands: the real one is widened into a complex temporary; x never aliases Self.
  auto [vecTemp, kalTemp] = CreateTemps<TVec, TKal>();
  const TKalvo* x = &Vec;
  if ((cplx && !Vec.Complex()) || &Vec == this || conjugated) {
    vecTemp->Size(Vec.Length(), cplx);
    frame::CopyKernel(Vec, *vecTemp, Vec.Length(), 0, 0);
    if (conjugated) prims::Conj_32fc_I(prims::AsCplx(vecTemp->CValues()), vecTemp->Length());
    x = vecTemp;
  }
  const TKal* a = &Kal;
  if (cplx && !Kal.Complex()) {
    kalTemp->Size(Kal.Rows(), Kal.Cols(), true);
    frame::CopyKernel(Kal, *kalTemp, Kal.Length(), 0, 0);
    a = kalTemp;
  }

  const int32_t m = a->Cols();
  const int32_t n = a->Rows();
  const int32_t lda = a->LeadingCols();
  const int32_t one = 1;
  const char trans = Operation == opNone ? 'N' : (Operation == opHerm && cplx ? 'C' : 'T');
  const char uplo = form == tfLower ? 'U' : 'L';
  const char diag = Kal.TriangleUnit() ? 'U' : 'N';
  const TCplx alpha = conjugated ? TCplx{Alpha().Re, -Alpha().Im} : Alpha();
  const TCplx beta = conjugated ? TCplx{Beta().Re, -Beta().Im} : Beta();

  Size(transposed ? n : m, cplx);
  if (conjugated && (beta.Re != 0 || beta.Im != 0)) prims::Conj_32fc_I(prims::AsCplx(CValues()), FLength);
  if (routine == l2Triangle) {
    frame::CopyKernel(*x, *this, x->Length(), 0, 0);
    if (cplx)
      ctrmv(uplo, trans, diag, n, a->CValues(), lda, CValues(), one);
    else
      strmv(uplo, trans, diag, n, a->Values(), lda, Values(), one);
  } else if (routine == l2Symmetric) {
    if (cplx)
      chemv(uplo, n, alpha, a->CValues(), lda, x->CValues(), one, beta, CValues(), one);
    else
      ssymv(uplo, n, alpha.Re, a->Values(), lda, x->Values(), one, beta.Re, Values(), one);
    if (conjugated) prims::Conj_32fc_I(prims::AsCplx(CValues()), FLength);
  } else {
    if (cplx)
      cgemv(trans, m, n, alpha, a->CValues(), lda, x->CValues(), one, beta, CValues(), one);
    else
      sgemv(trans, m, n, alpha.Re, a->Values(), lda, x->Values(), one, beta.Re, Values(), one);
  }
  SetAlpha({1, 0});
  SetBeta({0, 0});
  return *this;
}

}  // namespace kalvo
