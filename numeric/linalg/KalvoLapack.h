// The single-precision LAPACK routines of the matrix solvers under common names for real and
// complex data, so that one solver body serves both. Internal to the matrix implementation.
#pragma once

#include <cstdint>

#include "numeric/Kalvo.h"
#include "platform/lapack/Lapack.h"

namespace kalvo::lapack {

/// Work arrays of the refinement, condition and inversion routines of order N, from the object
/// cache: 4·N elements of the routine's kind, 2·N reals and N integers.
class TWork {
public:
  // For N = 10 and Complex true this gives 40 complex values, 20 floats and 10 integers. The
  // factor 4 is set by sgecon, which needs 4·N floats, and the 2·N floats by cgecon; the other
  // routines need no more than that, so one object fits each wrapper taking a TWork.
  TWork(int32_t N, bool Complex) {
    FWork->Size(4 * N, Complex);
    FReal->Size(2 * N);
    FInt->Size(N, false, true);
  }
  // Real and Cplx view the same storage, so a TWork built for real data is too short for Cplx,
  // which would run over twice the floats. The accessors are const yet give writable pointers: a
  // wrapper takes a const TWork& and still overwrites the contents, so two calls must not share
  // one object at the same time.
  float* Real() const { return FWork->Values(); }
  TCplx* Cplx() const { return FWork->CValues(); }
  // Scratch for the complex wrappers; the real ones take IWork in its place.
  float* RWork() const { return FReal->Values(); }
  int32_t* IWork() const { return FInt->IValues(); }

private:
  // The arrays are held as long as the TWork lives, so pointers from the accessors must not
  // outlive it.
  TKalvoTemp<TVec> FWork, FReal, FInt;
};

using I = int32_t;

/// Real routines. The Hermitian flag of the Bunch-Kaufman routines is meaningless on real data.
struct TReal {
  using T = float;
  // Known at compile time, so a solver body can drop the branch of the other kind with if
  // constexpr, as LeastSquaresCore does for its conjugation.
  static constexpr bool IsComplex = false;
  // Gives writable elements even from a const object; a caller must pass a copy where the routine
  // overwrites its matrix.
  static T* Data(const TKalvo& K) { return K.Values(); }

  // Overwrites the triangle U of A with its Cholesky factor. LAPACK reads by columns: in a 3 by 3
  // matrix stored by rows, element (0,1) sits at index 1, which the routine takes for (1,0), so a
  // stored upper triangle is passed as 'L'. Info > 0 means A is not positive definite and there is
  // no usable factor.
  static void Potrf(char U, I N, T* A, I LDA, I& Info) { spotrf(U, N, A, LDA, Info); }
  // A is the factor left by Potrf with the same U; B enters as the right-hand sides and leaves as
  // the solutions.
  static void Potrs(char U, I N, I NRHS, const T* A, I LDA, T* B, I LDB, I& Info) {
    spotrs(U, N, NRHS, A, LDA, B, LDB, Info);
  }
  // Needs both the untouched matrix A and its factor AF, so A must be copied before Potrf. X
  // enters with the solution of Potrs and is improved in place; FErr and BErr take one value per
  // right-hand side.
  static void Porfs(char U, I N, I NRHS, const T* A, I LDA, const T* AF, I LDAF, const T* B, I LDB, T* X, I LDX,
                    float* FErr, float* BErr, const TWork& W, I& Info) {
    sporfs(U, N, NRHS, A, LDA, AF, LDAF, B, LDB, X, LDX, FErr, BErr, W.Real(), W.IWork(), Info);
  }
  // A is the factor, but ANorm is the norm of the original matrix and must be computed before
  // Potrf overwrites it.
  static void Pocon(char U, I N, const T* A, I LDA, float ANorm, float& RCond, const TWork& W, I& Info) {
    spocon(U, N, A, LDA, ANorm, RCond, W.Real(), W.IWork(), Info);
  }
  // Turns the factor into the inverse, writing the triangle U alone; the other half has to be
  // mirrored by the caller.
  static void Potri(char U, I N, T* A, I LDA, I& Info) { spotri(U, N, A, LDA, Info); }

  // The unnamed flag keeps the signature equal to that of TComplex. Info > 0 reports an exactly
  // zero diagonal block: the factorization is finished, but solving with it would divide by zero.
  static void Sytrf(bool, char U, I N, T* A, I LDA, I* IPiv, T* Work, I LWork, I& Info) {
    ssytrf(U, N, A, LDA, IPiv, Work, LWork, Info);
  }
  static void Sytrs(bool, char U, I N, I NRHS, const T* A, I LDA, const I* IPiv, T* B, I LDB, I& Info) {
    ssytrs(U, N, NRHS, A, LDA, IPiv, B, LDB, Info);
  }
  static void Syrfs(bool, char U, I N, I NRHS, const T* A, I LDA, const T* AF, I LDAF, const I* IPiv, const T* B,
                    I LDB, T* X, I LDX, float* FErr, float* BErr, const TWork& W, I& Info) {
    ssyrfs(U, N, NRHS, A, LDA, AF, LDAF, IPiv, B, LDB, X, LDX, FErr, BErr, W.Real(), W.IWork(), Info);
  }
  static void Sycon(bool, char U, I N, const T* A, I LDA, const I* IPiv, float ANorm, float& RCond, const TWork& W,
                    I& Info) {
    ssycon(U, N, A, LDA, IPiv, ANorm, RCond, W.Real(), W.IWork(), Info);
  }
  static void Sytri(char U, I N, T* A, I LDA, const I* IPiv, T* Work, I& Info) {
    ssytri(U, N, A, LDA, IPiv, Work, Info);
  }

  // Needs no factorization first. With D = 'U' the diagonal is taken as ones and not read;
  // otherwise a zero on it gives Info > 0 and B is left unsolved.
  static void Trtrs(char U, char Tr, char D, I N, I NRHS, const T* A, I LDA, T* B, I LDB, I& Info) {
    strtrs(U, Tr, D, N, NRHS, A, LDA, B, LDB, Info);
  }
  // X is const here: the routine gives error bounds but, unlike Porfs, does not improve the
  // solution.
  static void Trrfs(char U, char Tr, char D, I N, I NRHS, const T* A, I LDA, const T* B, I LDB, const T* X, I LDX,
                    float* FErr, float* BErr, const TWork& W, I& Info) {
    strrfs(U, Tr, D, N, NRHS, A, LDA, B, LDB, X, LDX, FErr, BErr, W.Real(), W.IWork(), Info);
  }
  // There is no ANorm parameter because the routine computes the norm from the triangle, which has
  // not been overwritten by a factorization.
  static void Trcon(char Norm, char U, char D, I N, const T* A, I LDA, float& RCond, const TWork& W, I& Info) {
    strcon(Norm, U, D, N, A, LDA, RCond, W.Real(), W.IWork(), Info);
  }
  static void Trtri(char U, char D, I N, T* A, I LDA, I& Info) { strtri(U, D, N, A, LDA, Info); }

  // IPiv receives min(M, N) row numbers counted from 1. Info > 0 means an exactly zero pivot: the
  // factors are complete, but Getrs would divide by zero.
  static void Getrf(I M, I N, T* A, I LDA, I* IPiv, I& Info) { sgetrf(M, N, A, LDA, IPiv, Info); }
  static void Getrs(char Tr, I N, I NRHS, const T* A, I LDA, const I* IPiv, T* B, I LDB, I& Info) {
    sgetrs(Tr, N, NRHS, A, LDA, IPiv, B, LDB, Info);
  }
  static void Gerfs(char Tr, I N, I NRHS, const T* A, I LDA, const T* AF, I LDAF, const I* IPiv, const T* B, I LDB,
                    T* X, I LDX, float* FErr, float* BErr, const TWork& W, I& Info) {
    sgerfs(Tr, N, NRHS, A, LDA, AF, LDAF, IPiv, B, LDB, X, LDX, FErr, BErr, W.Real(), W.IWork(), Info);
  }
  // Norm must name the norm that ANorm was computed in. For a matrix stored by rows the routine
  // sees the transpose, whose 1-norm is the infinity norm of the matrix itself.
  static void Gecon(char Norm, I N, const T* A, I LDA, float ANorm, float& RCond, const TWork& W, I& Info) {
    sgecon(Norm, N, A, LDA, ANorm, RCond, W.Real(), W.IWork(), Info);
  }
  // Work comes from the caller rather than from a TWork, since its best length depends on the
  // block size; LWork = -1 asks for it.
  static void Getri(I N, T* A, I LDA, const I* IPiv, T* Work, I LWork, I& Info) {
    sgetri(N, A, LDA, IPiv, Work, LWork, Info);
  }

  // AB holds KD + 1 rows per column. The diagonal lies in the last of them for U = 'U' and in the
  // first for 'L'.
  static void Pbtrf(char U, I N, I KD, T* AB, I LDAB, I& Info) { spbtrf(U, N, KD, AB, LDAB, Info); }
  static void Pbtrs(char U, I N, I KD, I NRHS, const T* AB, I LDAB, T* B, I LDB, I& Info) {
    spbtrs(U, N, KD, NRHS, AB, LDAB, B, LDB, Info);
  }
  static void Pbrfs(char U, I N, I KD, I NRHS, const T* AB, I LDAB, const T* AFB, I LDAFB, const T* B, I LDB, T* X,
                    I LDX, float* FErr, float* BErr, const TWork& W, I& Info) {
    spbrfs(U, N, KD, NRHS, AB, LDAB, AFB, LDAFB, B, LDB, X, LDX, FErr, BErr, W.Real(), W.IWork(), Info);
  }
  static void Pbcon(char U, I N, I KD, const T* AB, I LDAB, float ANorm, float& RCond, const TWork& W, I& Info) {
    spbcon(U, N, KD, AB, LDAB, ANorm, RCond, W.Real(), W.IWork(), Info);
  }

  // LDAB must be at least 2·KL + KU + 1, because row exchanges fill KL further diagonals above the
  // band. With KL = 1 and KU = 2 that is 5 rows, the diagonal in row 3 counted from 0.
  static void Gbtrf(I M, I N, I KL, I KU, T* AB, I LDAB, I* IPiv, I& Info) {
    sgbtrf(M, N, KL, KU, AB, LDAB, IPiv, Info);
  }
  static void Gbtrs(char Tr, I N, I KL, I KU, I NRHS, const T* AB, I LDAB, const I* IPiv, T* B, I LDB, I& Info) {
    sgbtrs(Tr, N, KL, KU, NRHS, AB, LDAB, IPiv, B, LDB, Info);
  }
  // AB is the original band without the fill rows, AFB the output of Gbtrf with them. For KL = 1
  // and KU = 2 they need 4 and 5 rows, and the diagonal is in row 2 of AB but row 3 of AFB.
  static void Gbrfs(char Tr, I N, I KL, I KU, I NRHS, const T* AB, I LDAB, const T* AFB, I LDAFB, const I* IPiv,
                    const T* B, I LDB, T* X, I LDX, float* FErr, float* BErr, const TWork& W, I& Info) {
    sgbrfs(Tr, N, KL, KU, NRHS, AB, LDAB, AFB, LDAFB, IPiv, B, LDB, X, LDX, FErr, BErr, W.Real(), W.IWork(), Info);
  }
  static void Gbcon(char Norm, I N, I KL, I KU, const T* AB, I LDAB, const I* IPiv, float ANorm, float& RCond,
                    const TWork& W, I& Info) {
    sgbcon(Norm, N, KL, KU, AB, LDAB, IPiv, ANorm, RCond, W.Real(), W.IWork(), Info);
  }

  // B carries the right-hand sides in and the solutions out, so LDB must be at least max(M, N):
  // with M = 5, N = 3 and Tr = 'N', 5 values enter and the first 3 leave as the solution. A is
  // left holding the QR or LQ factors, from which LeastSquaresCore copies R. LWork = -1 just
  // stores the wanted work size in Work[0].
  static void Gels(char Tr, I M, I N, I NRHS, T* A, I LDA, T* B, I LDB, T* Work, I LWork, I& Info) {
    sgels(Tr, M, N, NRHS, A, LDA, B, LDB, Work, LWork, Info);
  }
  static float WorkSize(const T& W) { return W; }
};

/// Complex routines; the Bunch-Kaufman ones are the Hermitian or the complex symmetric kind.
struct TComplex {
  using T = TCplx;
  static constexpr bool IsComplex = true;
  // Lengths and leading dimensions count complex elements, so the same N and LDA serve both kinds.
  static T* Data(const TKalvo& K) { return K.CValues(); }

  static void Potrf(char U, I N, T* A, I LDA, I& Info) { cpotrf(U, N, A, LDA, Info); }
  static void Potrs(char U, I N, I NRHS, const T* A, I LDA, T* B, I LDB, I& Info) {
    cpotrs(U, N, NRHS, A, LDA, B, LDB, Info);
  }
  static void Porfs(char U, I N, I NRHS, const T* A, I LDA, const T* AF, I LDAF, const T* B, I LDB, T* X, I LDX,
                    float* FErr, float* BErr, const TWork& W, I& Info) {
    cporfs(U, N, NRHS, A, LDA, AF, LDAF, B, LDB, X, LDX, FErr, BErr, W.Cplx(), W.RWork(), Info);
  }
  static void Pocon(char U, I N, const T* A, I LDA, float ANorm, float& RCond, const TWork& W, I& Info) {
    cpocon(U, N, A, LDA, ANorm, RCond, W.Cplx(), W.RWork(), Info);
  }
  static void Potri(char U, I N, T* A, I LDA, I& Info) { cpotri(U, N, A, LDA, Info); }

  // One triangle is read, so the data cannot show which kind is meant: an upper triangle 1, i, 1
  // may stand for a lower element of -i (Hermitian) or i (symmetric). The factors differ too, so
  // Sytrs, Syrfs and Sycon must get the same Herm as this call.
  static void Sytrf(bool Herm, char U, I N, T* A, I LDA, I* IPiv, T* Work, I LWork, I& Info) {
    if (Herm)
      chetrf(U, N, A, LDA, IPiv, Work, LWork, Info);
    else
      csytrf(U, N, A, LDA, IPiv, Work, LWork, Info);
  }
  static void Sytrs(bool Herm, char U, I N, I NRHS, const T* A, I LDA, const I* IPiv, T* B, I LDB, I& Info) {
    if (Herm)
      chetrs(U, N, NRHS, A, LDA, IPiv, B, LDB, Info);
    else
      csytrs(U, N, NRHS, A, LDA, IPiv, B, LDB, Info);
  }
  static void Syrfs(bool Herm, char U, I N, I NRHS, const T* A, I LDA, const T* AF, I LDAF, const I* IPiv, const T* B,
                    I LDB, T* X, I LDX, float* FErr, float* BErr, const TWork& W, I& Info) {
    if (Herm)
      cherfs(U, N, NRHS, A, LDA, AF, LDAF, IPiv, B, LDB, X, LDX, FErr, BErr, W.Cplx(), W.RWork(), Info);
    else
      csyrfs(U, N, NRHS, A, LDA, AF, LDAF, IPiv, B, LDB, X, LDX, FErr, BErr, W.Cplx(), W.RWork(), Info);
  }
  // Neither routine takes a real work array, so RWork stays unused here.
  static void Sycon(bool Herm, char U, I N, const T* A, I LDA, const I* IPiv, float ANorm, float& RCond,
                    const TWork& W, I& Info) {
    if (Herm)
      checon(U, N, A, LDA, IPiv, ANorm, RCond, W.Cplx(), Info);
    else
      csycon(U, N, A, LDA, IPiv, ANorm, RCond, W.Cplx(), Info);
  }
  // Takes no Herm flag and inverts the symmetric kind, so the factor must come from Sytrf with
  // Herm false.
  static void Sytri(char U, I N, T* A, I LDA, const I* IPiv, T* Work, I& Info) {
    csytri(U, N, A, LDA, IPiv, Work, Info);
  }

  static void Trtrs(char U, char Tr, char D, I N, I NRHS, const T* A, I LDA, T* B, I LDB, I& Info) {
    ctrtrs(U, Tr, D, N, NRHS, A, LDA, B, LDB, Info);
  }
  static void Trrfs(char U, char Tr, char D, I N, I NRHS, const T* A, I LDA, const T* B, I LDB, const T* X, I LDX,
                    float* FErr, float* BErr, const TWork& W, I& Info) {
    ctrrfs(U, Tr, D, N, NRHS, A, LDA, B, LDB, X, LDX, FErr, BErr, W.Cplx(), W.RWork(), Info);
  }
  static void Trcon(char Norm, char U, char D, I N, const T* A, I LDA, float& RCond, const TWork& W, I& Info) {
    ctrcon(Norm, U, D, N, A, LDA, RCond, W.Cplx(), W.RWork(), Info);
  }
  static void Trtri(char U, char D, I N, T* A, I LDA, I& Info) { ctrtri(U, D, N, A, LDA, Info); }

  static void Getrf(I M, I N, T* A, I LDA, I* IPiv, I& Info) { cgetrf(M, N, A, LDA, IPiv, Info); }
  // Tr tells 'T' from 'C' on complex data. A matrix stored by rows is seen as its plain transpose,
  // so solving with the matrix itself takes 'T'; 'C' would solve with its conjugate.
  static void Getrs(char Tr, I N, I NRHS, const T* A, I LDA, const I* IPiv, T* B, I LDB, I& Info) {
    cgetrs(Tr, N, NRHS, A, LDA, IPiv, B, LDB, Info);
  }
  static void Gerfs(char Tr, I N, I NRHS, const T* A, I LDA, const T* AF, I LDAF, const I* IPiv, const T* B, I LDB,
                    T* X, I LDX, float* FErr, float* BErr, const TWork& W, I& Info) {
    cgerfs(Tr, N, NRHS, A, LDA, AF, LDAF, IPiv, B, LDB, X, LDX, FErr, BErr, W.Cplx(), W.RWork(), Info);
  }
  // cgecon takes 2·N reals, which uses RWork in full.
  static void Gecon(char Norm, I N, const T* A, I LDA, float ANorm, float& RCond, const TWork& W, I& Info) {
    cgecon(Norm, N, A, LDA, ANorm, RCond, W.Cplx(), W.RWork(), Info);
  }
  static void Getri(I N, T* A, I LDA, const I* IPiv, T* Work, I LWork, I& Info) {
    cgetri(N, A, LDA, IPiv, Work, LWork, Info);
  }

  static void Pbtrf(char U, I N, I KD, T* AB, I LDAB, I& Info) { cpbtrf(U, N, KD, AB, LDAB, Info); }
  static void Pbtrs(char U, I N, I KD, I NRHS, const T* AB, I LDAB, T* B, I LDB, I& Info) {
    cpbtrs(U, N, KD, NRHS, AB, LDAB, B, LDB, Info);
  }
  static void Pbrfs(char U, I N, I KD, I NRHS, const T* AB, I LDAB, const T* AFB, I LDAFB, const T* B, I LDB, T* X,
                    I LDX, float* FErr, float* BErr, const TWork& W, I& Info) {
    cpbrfs(U, N, KD, NRHS, AB, LDAB, AFB, LDAFB, B, LDB, X, LDX, FErr, BErr, W.Cplx(), W.RWork(), Info);
  }
  static void Pbcon(char U, I N, I KD, const T* AB, I LDAB, float ANorm, float& RCond, const TWork& W, I& Info) {
    cpbcon(U, N, KD, AB, LDAB, ANorm, RCond, W.Cplx(), W.RWork(), Info);
  }

  static void Gbtrf(I M, I N, I KL, I KU, T* AB, I LDAB, I* IPiv, I& Info) {
    cgbtrf(M, N, KL, KU, AB, LDAB, IPiv, Info);
  }
  static void Gbtrs(char Tr, I N, I KL, I KU, I NRHS, const T* AB, I LDAB, const I* IPiv, T* B, I LDB, I& Info) {
    cgbtrs(Tr, N, KL, KU, NRHS, AB, LDAB, IPiv, B, LDB, Info);
  }
  static void Gbrfs(char Tr, I N, I KL, I KU, I NRHS, const T* AB, I LDAB, const T* AFB, I LDAFB, const I* IPiv,
                    const T* B, I LDB, T* X, I LDX, float* FErr, float* BErr, const TWork& W, I& Info) {
    cgbrfs(Tr, N, KL, KU, NRHS, AB, LDAB, AFB, LDAFB, IPiv, B, LDB, X, LDX, FErr, BErr, W.Cplx(), W.RWork(), Info);
  }
  static void Gbcon(char Norm, I N, I KL, I KU, const T* AB, I LDAB, const I* IPiv, float ANorm, float& RCond,
                    const TWork& W, I& Info) {
    cgbcon(Norm, N, KL, KU, AB, LDAB, IPiv, ANorm, RCond, W.Cplx(), W.RWork(), Info);
  }

  // cgels accepts 'N' and 'C'; a 'T' is refused with Info = -1, which is why LeastSquaresCore
  // never passes it for complex data.
  static void Gels(char Tr, I M, I N, I NRHS, T* A, I LDA, T* B, I LDB, T* Work, I LWork, I& Info) {
    cgels(Tr, M, N, NRHS, A, LDA, B, LDB, Work, LWork, Info);
  }
  // The size query answers in the real part, counted in complex elements.
  static float WorkSize(const T& W) { return W.Re; }
};

}  // namespace kalvo::lapack
