// Single-precision LAPACK and BLAS routines of the platform's BLAS (OpenBLAS, Fortran interface),
// the real vector pack and unpack routines, and the thread and buffer controls of the BLAS.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kalvo {

// Complex single (numeric/KalMath.h): real part, then imaginary part, the layout of a Fortran
// COMPLEX. Only pointers and references pass through here, so the declaration suffices.
struct TCplx;

// Each routine below is declared once, with the Fortran symbol as its assembler name, so a call is
// the direct call of the library routine. Matrices are column-major and every argument is passed
// by reference (INTEGER is 32-bit). The trailing size_t parameters are gfortran's hidden lengths of
// the CHARACTER arguments, one per character argument, in their order; they default to 1, the
// length of a one-letter flag, and callers leave them out.

// ---- BLAS level 1 ----------------------------------------------------------------------------

/// Sum of |X[i·IncX]| for i < N.
float sasum(const int32_t& N, const float* X, const int32_t& IncX) __asm__("sasum_");
/// Y := Alpha·X + Y.
void saxpy(const int32_t& N, const float& Alpha, const float* X, const int32_t& IncX, float* Y,
           const int32_t& IncY) __asm__("saxpy_");
/// Y := Alpha·X + Y, complex.
void caxpy(const int32_t& N, const TCplx& Alpha, const TCplx* X, const int32_t& IncX, TCplx* Y,
           const int32_t& IncY) __asm__("caxpy_");
/// Σ conj(X[i])·Y[i].
TCplx cdotc(const int32_t& N, const TCplx* X, const int32_t& IncX, const TCplx* Y,
            const int32_t& IncY) __asm__("cdotc_");

// ---- BLAS level 2 ----------------------------------------------------------------------------

/// Y := Alpha·op(A)·X + Beta·Y, A M × N.
void sgemv(const char& Trans, const int32_t& M, const int32_t& N, const float& Alpha,
           const float* A, const int32_t& LDA, const float* X, const int32_t& IncX,
           const float& Beta, float* Y, const int32_t& IncY, size_t LenTrans = 1) __asm__("sgemv_");
/// Y := Alpha·op(A)·X + Beta·Y, complex ('C' conjugate-transposes).
void cgemv(const char& Trans, const int32_t& M, const int32_t& N, const TCplx& Alpha,
           const TCplx* A, const int32_t& LDA, const TCplx* X, const int32_t& IncX,
           const TCplx& Beta, TCplx* Y, const int32_t& IncY, size_t LenTrans = 1) __asm__("cgemv_");
/// Y := Alpha·A·X + Beta·Y, A symmetric, stored in its Uplo triangle.
void ssymv(const char& Uplo, const int32_t& N, const float& Alpha, const float* A,
           const int32_t& LDA, const float* X, const int32_t& IncX, const float& Beta, float* Y,
           const int32_t& IncY, size_t LenUplo = 1) __asm__("ssymv_");
/// Y := Alpha·A·X + Beta·Y, A Hermitian, stored in its Uplo triangle.
void chemv(const char& Uplo, const int32_t& N, const TCplx& Alpha, const TCplx* A,
           const int32_t& LDA, const TCplx* X, const int32_t& IncX, const TCplx& Beta, TCplx* Y,
           const int32_t& IncY, size_t LenUplo = 1) __asm__("chemv_");
/// X := op(A)·X, A triangular.
void strmv(const char& Uplo, const char& Trans, const char& Diag, const int32_t& N, const float* A,
           const int32_t& LDA, float* X, const int32_t& IncX, size_t LenUplo = 1,
           size_t LenTrans = 1, size_t LenDiag = 1) __asm__("strmv_");
/// X := op(A)·X, A triangular, complex.
void ctrmv(const char& Uplo, const char& Trans, const char& Diag, const int32_t& N, const TCplx* A,
           const int32_t& LDA, TCplx* X, const int32_t& IncX, size_t LenUplo = 1,
           size_t LenTrans = 1, size_t LenDiag = 1) __asm__("ctrmv_");

// ---- BLAS level 3 ----------------------------------------------------------------------------

/// C := Alpha·op(A)·op(B) + Beta·C, C M × N, K the inner dimension.
void sgemm(const char& TransA, const char& TransB, const int32_t& M, const int32_t& N,
           const int32_t& K, const float& Alpha, const float* A, const int32_t& LDA, const float* B,
           const int32_t& LDB, const float& Beta, float* C, const int32_t& LDC,
           size_t LenTransA = 1, size_t LenTransB = 1) __asm__("sgemm_");
/// C := Alpha·op(A)·op(B) + Beta·C, complex.
void cgemm(const char& TransA, const char& TransB, const int32_t& M, const int32_t& N,
           const int32_t& K, const TCplx& Alpha, const TCplx* A, const int32_t& LDA, const TCplx* B,
           const int32_t& LDB, const TCplx& Beta, TCplx* C, const int32_t& LDC,
           size_t LenTransA = 1, size_t LenTransB = 1) __asm__("cgemm_");
/// C := Alpha·A·B + Beta·C (Side 'L') or Alpha·B·A + Beta·C (Side 'R'), A symmetric.
void ssymm(const char& Side, const char& Uplo, const int32_t& M, const int32_t& N,
           const float& Alpha, const float* A, const int32_t& LDA, const float* B,
           const int32_t& LDB, const float& Beta, float* C, const int32_t& LDC,
           size_t LenSide = 1, size_t LenUplo = 1) __asm__("ssymm_");
/// As ssymm with A Hermitian, complex.
void chemm(const char& Side, const char& Uplo, const int32_t& M, const int32_t& N,
           const TCplx& Alpha, const TCplx* A, const int32_t& LDA, const TCplx* B,
           const int32_t& LDB, const TCplx& Beta, TCplx* C, const int32_t& LDC,
           size_t LenSide = 1, size_t LenUplo = 1) __asm__("chemm_");
/// B := Alpha·op(A)·B (Side 'L') or Alpha·B·op(A) (Side 'R'), A triangular.
void strmm(const char& Side, const char& Uplo, const char& TransA, const char& Diag,
           const int32_t& M, const int32_t& N, const float& Alpha, const float* A,
           const int32_t& LDA, float* B, const int32_t& LDB, size_t LenSide = 1,
           size_t LenUplo = 1, size_t LenTransA = 1, size_t LenDiag = 1) __asm__("strmm_");
/// As strmm, complex.
void ctrmm(const char& Side, const char& Uplo, const char& TransA, const char& Diag,
           const int32_t& M, const int32_t& N, const TCplx& Alpha, const TCplx* A,
           const int32_t& LDA, TCplx* B, const int32_t& LDB, size_t LenSide = 1,
           size_t LenUplo = 1, size_t LenTransA = 1, size_t LenDiag = 1) __asm__("ctrmm_");

// ---- LAPACK: general matrices (LU) -------------------------------------------------------------
// Work arrays: the real refinement and condition routines take WORK of 3·N (sgecon 4·N) and IWORK
// of N; the complex ones WORK of 2·N complex and RWORK of N reals (cgecon 2·N).

/// Solves A·X = B by LU with partial pivoting (A and B overwritten).
void sgesv(const int32_t& N, const int32_t& NRHS, float* A, const int32_t& LDA, int32_t* IPiv,
           float* B, const int32_t& LDB, int32_t& Info) __asm__("sgesv_");
/// LU factorization with partial pivoting of an M × N matrix.
void sgetrf(const int32_t& M, const int32_t& N, float* A, const int32_t& LDA, int32_t* IPiv,
            int32_t& Info) __asm__("sgetrf_");
/// LU factorization, complex.
void cgetrf(const int32_t& M, const int32_t& N, TCplx* A, const int32_t& LDA, int32_t* IPiv,
            int32_t& Info) __asm__("cgetrf_");
/// Solves op(A)·X = B with the factors of sgetrf.
void sgetrs(const char& Trans, const int32_t& N, const int32_t& NRHS, const float* A,
            const int32_t& LDA, const int32_t* IPiv, float* B, const int32_t& LDB, int32_t& Info,
            size_t LenTrans = 1) __asm__("sgetrs_");
/// Solves op(A)·X = B with the factors of cgetrf.
void cgetrs(const char& Trans, const int32_t& N, const int32_t& NRHS, const TCplx* A,
            const int32_t& LDA, const int32_t* IPiv, TCplx* B, const int32_t& LDB, int32_t& Info,
            size_t LenTrans = 1) __asm__("cgetrs_");
/// Refines the solutions of sgetrs and bounds their errors.
void sgerfs(const char& Trans, const int32_t& N, const int32_t& NRHS, const float* A,
            const int32_t& LDA, const float* AF, const int32_t& LDAF, const int32_t* IPiv,
            const float* B, const int32_t& LDB, float* X, const int32_t& LDX, float* FErr,
            float* BErr, float* Work, int32_t* IWork, int32_t& Info,
            size_t LenTrans = 1) __asm__("sgerfs_");
/// Refines the solutions of cgetrs and bounds their errors.
void cgerfs(const char& Trans, const int32_t& N, const int32_t& NRHS, const TCplx* A,
            const int32_t& LDA, const TCplx* AF, const int32_t& LDAF, const int32_t* IPiv,
            const TCplx* B, const int32_t& LDB, TCplx* X, const int32_t& LDX, float* FErr,
            float* BErr, TCplx* Work, float* RWork, int32_t& Info,
            size_t LenTrans = 1) __asm__("cgerfs_");
/// Reciprocal condition number in norm '1' or 'I' from the factors of sgetrf.
void sgecon(const char& Norm, const int32_t& N, const float* A, const int32_t& LDA,
            const float& ANorm, float& RCond, float* Work, int32_t* IWork, int32_t& Info,
            size_t LenNorm = 1) __asm__("sgecon_");
/// Reciprocal condition number from the factors of cgetrf.
void cgecon(const char& Norm, const int32_t& N, const TCplx* A, const int32_t& LDA,
            const float& ANorm, float& RCond, TCplx* Work, float* RWork, int32_t& Info,
            size_t LenNorm = 1) __asm__("cgecon_");
/// Inverse from the factors of sgetrf.
void sgetri(const int32_t& N, float* A, const int32_t& LDA, const int32_t* IPiv, float* Work,
            const int32_t& LWork, int32_t& Info) __asm__("sgetri_");
/// Inverse from the factors of cgetrf.
void cgetri(const int32_t& N, TCplx* A, const int32_t& LDA, const int32_t* IPiv, TCplx* Work,
            const int32_t& LWork, int32_t& Info) __asm__("cgetri_");

// ---- LAPACK: symmetric and Hermitian positive definite (Cholesky) ------------------------------

/// Cholesky factorization of the Uplo triangle.
void spotrf(const char& Uplo, const int32_t& N, float* A, const int32_t& LDA, int32_t& Info,
            size_t LenUplo = 1) __asm__("spotrf_");
/// Cholesky factorization, Hermitian.
void cpotrf(const char& Uplo, const int32_t& N, TCplx* A, const int32_t& LDA, int32_t& Info,
            size_t LenUplo = 1) __asm__("cpotrf_");
/// Solves A·X = B with the factor of spotrf.
void spotrs(const char& Uplo, const int32_t& N, const int32_t& NRHS, const float* A,
            const int32_t& LDA, float* B, const int32_t& LDB, int32_t& Info,
            size_t LenUplo = 1) __asm__("spotrs_");
/// Solves A·X = B with the factor of cpotrf.
void cpotrs(const char& Uplo, const int32_t& N, const int32_t& NRHS, const TCplx* A,
            const int32_t& LDA, TCplx* B, const int32_t& LDB, int32_t& Info,
            size_t LenUplo = 1) __asm__("cpotrs_");
/// Refines the solutions of spotrs and bounds their errors.
void sporfs(const char& Uplo, const int32_t& N, const int32_t& NRHS, const float* A,
            const int32_t& LDA, const float* AF, const int32_t& LDAF, const float* B,
            const int32_t& LDB, float* X, const int32_t& LDX, float* FErr, float* BErr,
            float* Work, int32_t* IWork, int32_t& Info, size_t LenUplo = 1) __asm__("sporfs_");
/// Refines the solutions of cpotrs and bounds their errors.
void cporfs(const char& Uplo, const int32_t& N, const int32_t& NRHS, const TCplx* A,
            const int32_t& LDA, const TCplx* AF, const int32_t& LDAF, const TCplx* B,
            const int32_t& LDB, TCplx* X, const int32_t& LDX, float* FErr, float* BErr,
            TCplx* Work, float* RWork, int32_t& Info, size_t LenUplo = 1) __asm__("cporfs_");
/// Reciprocal 1-norm condition number from the factor of spotrf.
void spocon(const char& Uplo, const int32_t& N, const float* A, const int32_t& LDA,
            const float& ANorm, float& RCond, float* Work, int32_t* IWork, int32_t& Info,
            size_t LenUplo = 1) __asm__("spocon_");
/// Reciprocal 1-norm condition number from the factor of cpotrf.
void cpocon(const char& Uplo, const int32_t& N, const TCplx* A, const int32_t& LDA,
            const float& ANorm, float& RCond, TCplx* Work, float* RWork, int32_t& Info,
            size_t LenUplo = 1) __asm__("cpocon_");
/// Inverse from the factor of spotrf, into the Uplo triangle.
void spotri(const char& Uplo, const int32_t& N, float* A, const int32_t& LDA, int32_t& Info,
            size_t LenUplo = 1) __asm__("spotri_");
/// Inverse from the factor of cpotrf, into the Uplo triangle.
void cpotri(const char& Uplo, const int32_t& N, TCplx* A, const int32_t& LDA, int32_t& Info,
            size_t LenUplo = 1) __asm__("cpotri_");

// ---- LAPACK: symmetric and Hermitian indefinite (Bunch-Kaufman) --------------------------------

/// Bunch-Kaufman factorization of a symmetric matrix.
void ssytrf(const char& Uplo, const int32_t& N, float* A, const int32_t& LDA, int32_t* IPiv,
            float* Work, const int32_t& LWork, int32_t& Info, size_t LenUplo = 1) __asm__("ssytrf_");
/// Bunch-Kaufman factorization of a complex symmetric matrix.
void csytrf(const char& Uplo, const int32_t& N, TCplx* A, const int32_t& LDA, int32_t* IPiv,
            TCplx* Work, const int32_t& LWork, int32_t& Info, size_t LenUplo = 1) __asm__("csytrf_");
/// Bunch-Kaufman factorization of a Hermitian matrix.
void chetrf(const char& Uplo, const int32_t& N, TCplx* A, const int32_t& LDA, int32_t* IPiv,
            TCplx* Work, const int32_t& LWork, int32_t& Info, size_t LenUplo = 1) __asm__("chetrf_");
/// Solves A·X = B with the factors of ssytrf.
void ssytrs(const char& Uplo, const int32_t& N, const int32_t& NRHS, const float* A,
            const int32_t& LDA, const int32_t* IPiv, float* B, const int32_t& LDB, int32_t& Info,
            size_t LenUplo = 1) __asm__("ssytrs_");
/// Solves A·X = B with the factors of csytrf.
void csytrs(const char& Uplo, const int32_t& N, const int32_t& NRHS, const TCplx* A,
            const int32_t& LDA, const int32_t* IPiv, TCplx* B, const int32_t& LDB, int32_t& Info,
            size_t LenUplo = 1) __asm__("csytrs_");
/// Solves A·X = B with the factors of chetrf.
void chetrs(const char& Uplo, const int32_t& N, const int32_t& NRHS, const TCplx* A,
            const int32_t& LDA, const int32_t* IPiv, TCplx* B, const int32_t& LDB, int32_t& Info,
            size_t LenUplo = 1) __asm__("chetrs_");
/// Refines the solutions of ssytrs and bounds their errors.
void ssyrfs(const char& Uplo, const int32_t& N, const int32_t& NRHS, const float* A,
            const int32_t& LDA, const float* AF, const int32_t& LDAF, const int32_t* IPiv,
            const float* B, const int32_t& LDB, float* X, const int32_t& LDX, float* FErr,
            float* BErr, float* Work, int32_t* IWork, int32_t& Info,
            size_t LenUplo = 1) __asm__("ssyrfs_");
/// Refines the solutions of csytrs and bounds their errors.
void csyrfs(const char& Uplo, const int32_t& N, const int32_t& NRHS, const TCplx* A,
            const int32_t& LDA, const TCplx* AF, const int32_t& LDAF, const int32_t* IPiv,
            const TCplx* B, const int32_t& LDB, TCplx* X, const int32_t& LDX, float* FErr,
            float* BErr, TCplx* Work, float* RWork, int32_t& Info,
            size_t LenUplo = 1) __asm__("csyrfs_");
/// Refines the solutions of chetrs and bounds their errors.
void cherfs(const char& Uplo, const int32_t& N, const int32_t& NRHS, const TCplx* A,
            const int32_t& LDA, const TCplx* AF, const int32_t& LDAF, const int32_t* IPiv,
            const TCplx* B, const int32_t& LDB, TCplx* X, const int32_t& LDX, float* FErr,
            float* BErr, TCplx* Work, float* RWork, int32_t& Info,
            size_t LenUplo = 1) __asm__("cherfs_");
/// Reciprocal 1-norm condition number from the factors of ssytrf (WORK 2·N, IWORK N).
void ssycon(const char& Uplo, const int32_t& N, const float* A, const int32_t& LDA,
            const int32_t* IPiv, const float& ANorm, float& RCond, float* Work, int32_t* IWork,
            int32_t& Info, size_t LenUplo = 1) __asm__("ssycon_");
/// Reciprocal 1-norm condition number from the factors of csytrf (WORK 2·N complex).
void csycon(const char& Uplo, const int32_t& N, const TCplx* A, const int32_t& LDA,
            const int32_t* IPiv, const float& ANorm, float& RCond, TCplx* Work, int32_t& Info,
            size_t LenUplo = 1) __asm__("csycon_");
/// Reciprocal 1-norm condition number from the factors of chetrf (WORK 2·N complex).
void checon(const char& Uplo, const int32_t& N, const TCplx* A, const int32_t& LDA,
            const int32_t* IPiv, const float& ANorm, float& RCond, TCplx* Work, int32_t& Info,
            size_t LenUplo = 1) __asm__("checon_");
/// Inverse from the factors of ssytrf, into the Uplo triangle (WORK N).
void ssytri(const char& Uplo, const int32_t& N, float* A, const int32_t& LDA, const int32_t* IPiv,
            float* Work, int32_t& Info, size_t LenUplo = 1) __asm__("ssytri_");
/// Inverse from the factors of csytrf, into the Uplo triangle (WORK 2·N complex).
void csytri(const char& Uplo, const int32_t& N, TCplx* A, const int32_t& LDA, const int32_t* IPiv,
            TCplx* Work, int32_t& Info, size_t LenUplo = 1) __asm__("csytri_");

// ---- LAPACK: triangular matrices --------------------------------------------------------------

/// Solves op(A)·X = B, A triangular.
void strtrs(const char& Uplo, const char& Trans, const char& Diag, const int32_t& N,
            const int32_t& NRHS, const float* A, const int32_t& LDA, float* B, const int32_t& LDB,
            int32_t& Info, size_t LenUplo = 1, size_t LenTrans = 1,
            size_t LenDiag = 1) __asm__("strtrs_");
/// Solves op(A)·X = B, A triangular, complex.
void ctrtrs(const char& Uplo, const char& Trans, const char& Diag, const int32_t& N,
            const int32_t& NRHS, const TCplx* A, const int32_t& LDA, TCplx* B, const int32_t& LDB,
            int32_t& Info, size_t LenUplo = 1, size_t LenTrans = 1,
            size_t LenDiag = 1) __asm__("ctrtrs_");
/// Error bounds of the solutions of a triangular system.
void strrfs(const char& Uplo, const char& Trans, const char& Diag, const int32_t& N,
            const int32_t& NRHS, const float* A, const int32_t& LDA, const float* B,
            const int32_t& LDB, const float* X, const int32_t& LDX, float* FErr, float* BErr,
            float* Work, int32_t* IWork, int32_t& Info, size_t LenUplo = 1, size_t LenTrans = 1,
            size_t LenDiag = 1) __asm__("strrfs_");
/// Error bounds of the solutions of a triangular system, complex.
void ctrrfs(const char& Uplo, const char& Trans, const char& Diag, const int32_t& N,
            const int32_t& NRHS, const TCplx* A, const int32_t& LDA, const TCplx* B,
            const int32_t& LDB, const TCplx* X, const int32_t& LDX, float* FErr, float* BErr,
            TCplx* Work, float* RWork, int32_t& Info, size_t LenUplo = 1, size_t LenTrans = 1,
            size_t LenDiag = 1) __asm__("ctrrfs_");
/// Reciprocal condition number of a triangular matrix in norm '1' or 'I'.
void strcon(const char& Norm, const char& Uplo, const char& Diag, const int32_t& N,
            const float* A, const int32_t& LDA, float& RCond, float* Work, int32_t* IWork,
            int32_t& Info, size_t LenNorm = 1, size_t LenUplo = 1,
            size_t LenDiag = 1) __asm__("strcon_");
/// Reciprocal condition number of a triangular matrix, complex.
void ctrcon(const char& Norm, const char& Uplo, const char& Diag, const int32_t& N,
            const TCplx* A, const int32_t& LDA, float& RCond, TCplx* Work, float* RWork,
            int32_t& Info, size_t LenNorm = 1, size_t LenUplo = 1,
            size_t LenDiag = 1) __asm__("ctrcon_");
/// Inverse of a triangular matrix in place.
void strtri(const char& Uplo, const char& Diag, const int32_t& N, float* A, const int32_t& LDA,
            int32_t& Info, size_t LenUplo = 1, size_t LenDiag = 1) __asm__("strtri_");
/// Inverse of a triangular matrix in place, complex.
void ctrtri(const char& Uplo, const char& Diag, const int32_t& N, TCplx* A, const int32_t& LDA,
            int32_t& Info, size_t LenUplo = 1, size_t LenDiag = 1) __asm__("ctrtri_");

// ---- LAPACK: band matrices ----------------------------------------------------------------------
// Band arrays hold one diagonal per row: a positive definite band of KD off-diagonals in KD + 1
// rows; a general band of KL sub- and KU super-diagonals factored in 2·KL + KU + 1 rows, the
// top KL rows free for the fill-in.

/// Cholesky factorization of a positive definite band.
void spbtrf(const char& Uplo, const int32_t& N, const int32_t& KD, float* AB, const int32_t& LDAB,
            int32_t& Info, size_t LenUplo = 1) __asm__("spbtrf_");
/// Cholesky factorization of a Hermitian positive definite band.
void cpbtrf(const char& Uplo, const int32_t& N, const int32_t& KD, TCplx* AB, const int32_t& LDAB,
            int32_t& Info, size_t LenUplo = 1) __asm__("cpbtrf_");
/// Solves A·X = B with the factor of spbtrf.
void spbtrs(const char& Uplo, const int32_t& N, const int32_t& KD, const int32_t& NRHS,
            const float* AB, const int32_t& LDAB, float* B, const int32_t& LDB, int32_t& Info,
            size_t LenUplo = 1) __asm__("spbtrs_");
/// Solves A·X = B with the factor of cpbtrf.
void cpbtrs(const char& Uplo, const int32_t& N, const int32_t& KD, const int32_t& NRHS,
            const TCplx* AB, const int32_t& LDAB, TCplx* B, const int32_t& LDB, int32_t& Info,
            size_t LenUplo = 1) __asm__("cpbtrs_");
/// Refines the solutions of spbtrs and bounds their errors.
void spbrfs(const char& Uplo, const int32_t& N, const int32_t& KD, const int32_t& NRHS,
            const float* AB, const int32_t& LDAB, const float* AFB, const int32_t& LDAFB,
            const float* B, const int32_t& LDB, float* X, const int32_t& LDX, float* FErr,
            float* BErr, float* Work, int32_t* IWork, int32_t& Info,
            size_t LenUplo = 1) __asm__("spbrfs_");
/// Refines the solutions of cpbtrs and bounds their errors.
void cpbrfs(const char& Uplo, const int32_t& N, const int32_t& KD, const int32_t& NRHS,
            const TCplx* AB, const int32_t& LDAB, const TCplx* AFB, const int32_t& LDAFB,
            const TCplx* B, const int32_t& LDB, TCplx* X, const int32_t& LDX, float* FErr,
            float* BErr, TCplx* Work, float* RWork, int32_t& Info,
            size_t LenUplo = 1) __asm__("cpbrfs_");
/// Reciprocal 1-norm condition number from the factor of spbtrf.
void spbcon(const char& Uplo, const int32_t& N, const int32_t& KD, const float* AB,
            const int32_t& LDAB, const float& ANorm, float& RCond, float* Work, int32_t* IWork,
            int32_t& Info, size_t LenUplo = 1) __asm__("spbcon_");
/// Reciprocal 1-norm condition number from the factor of cpbtrf.
void cpbcon(const char& Uplo, const int32_t& N, const int32_t& KD, const TCplx* AB,
            const int32_t& LDAB, const float& ANorm, float& RCond, TCplx* Work, float* RWork,
            int32_t& Info, size_t LenUplo = 1) __asm__("cpbcon_");
/// LU factorization of a general band.
void sgbtrf(const int32_t& M, const int32_t& N, const int32_t& KL, const int32_t& KU, float* AB,
            const int32_t& LDAB, int32_t* IPiv, int32_t& Info) __asm__("sgbtrf_");
/// LU factorization of a general band, complex.
void cgbtrf(const int32_t& M, const int32_t& N, const int32_t& KL, const int32_t& KU, TCplx* AB,
            const int32_t& LDAB, int32_t* IPiv, int32_t& Info) __asm__("cgbtrf_");
/// Solves op(A)·X = B with the factors of sgbtrf.
void sgbtrs(const char& Trans, const int32_t& N, const int32_t& KL, const int32_t& KU,
            const int32_t& NRHS, const float* AB, const int32_t& LDAB, const int32_t* IPiv,
            float* B, const int32_t& LDB, int32_t& Info, size_t LenTrans = 1) __asm__("sgbtrs_");
/// Solves op(A)·X = B with the factors of cgbtrf.
void cgbtrs(const char& Trans, const int32_t& N, const int32_t& KL, const int32_t& KU,
            const int32_t& NRHS, const TCplx* AB, const int32_t& LDAB, const int32_t* IPiv,
            TCplx* B, const int32_t& LDB, int32_t& Info, size_t LenTrans = 1) __asm__("cgbtrs_");
/// Refines the solutions of sgbtrs and bounds their errors (AB the unfactored band, KL + KU + 1
/// rows).
void sgbrfs(const char& Trans, const int32_t& N, const int32_t& KL, const int32_t& KU,
            const int32_t& NRHS, const float* AB, const int32_t& LDAB, const float* AFB,
            const int32_t& LDAFB, const int32_t* IPiv, const float* B, const int32_t& LDB,
            float* X, const int32_t& LDX, float* FErr, float* BErr, float* Work, int32_t* IWork,
            int32_t& Info, size_t LenTrans = 1) __asm__("sgbrfs_");
/// Refines the solutions of cgbtrs and bounds their errors.
void cgbrfs(const char& Trans, const int32_t& N, const int32_t& KL, const int32_t& KU,
            const int32_t& NRHS, const TCplx* AB, const int32_t& LDAB, const TCplx* AFB,
            const int32_t& LDAFB, const int32_t* IPiv, const TCplx* B, const int32_t& LDB,
            TCplx* X, const int32_t& LDX, float* FErr, float* BErr, TCplx* Work, float* RWork,
            int32_t& Info, size_t LenTrans = 1) __asm__("cgbrfs_");
/// Reciprocal condition number in norm '1' or 'I' from the factors of sgbtrf.
void sgbcon(const char& Norm, const int32_t& N, const int32_t& KL, const int32_t& KU,
            const float* AB, const int32_t& LDAB, const int32_t* IPiv, const float& ANorm,
            float& RCond, float* Work, int32_t* IWork, int32_t& Info,
            size_t LenNorm = 1) __asm__("sgbcon_");
/// Reciprocal condition number from the factors of cgbtrf.
void cgbcon(const char& Norm, const int32_t& N, const int32_t& KL, const int32_t& KU,
            const TCplx* AB, const int32_t& LDAB, const int32_t* IPiv, const float& ANorm,
            float& RCond, TCplx* Work, float* RWork, int32_t& Info,
            size_t LenNorm = 1) __asm__("cgbcon_");

// ---- LAPACK: eigenvalues -----------------------------------------------------------------------

/// Reduces a symmetric matrix to tridiagonal form (diagonal D, off-diagonal E).
void ssytrd(const char& Uplo, const int32_t& N, float* A, const int32_t& LDA, float* D, float* E,
            float* Tau, float* Work, const int32_t& LWork, int32_t& Info,
            size_t LenUplo = 1) __asm__("ssytrd_");
/// Reduces a Hermitian matrix to real tridiagonal form.
void chetrd(const char& Uplo, const int32_t& N, TCplx* A, const int32_t& LDA, float* D, float* E,
            TCplx* Tau, TCplx* Work, const int32_t& LWork, int32_t& Info,
            size_t LenUplo = 1) __asm__("chetrd_");
/// Eigenvalues of a symmetric tridiagonal matrix into D, ascending.
void ssterf(const int32_t& N, float* D, float* E, int32_t& Info) __asm__("ssterf_");
/// Eigenvalues (and with CompZ 'V' or 'I' vectors) of a positive definite tridiagonal matrix into D,
/// descending (WORK 4·N).
void spteqr(const char& CompZ, const int32_t& N, float* D, float* E, float* Z, const int32_t& LDZ,
            float* Work, int32_t& Info, size_t LenCompZ = 1) __asm__("spteqr_");
/// As spteqr with complex vectors Z.
void cpteqr(const char& CompZ, const int32_t& N, float* D, float* E, TCplx* Z, const int32_t& LDZ,
            float* Work, int32_t& Info, size_t LenCompZ = 1) __asm__("cpteqr_");
/// Balances a general matrix (Job 'N', 'P', 'S' or 'B').
void sgebal(const char& Job, const int32_t& N, float* A, const int32_t& LDA, int32_t& ILo,
            int32_t& IHi, float* Scale, int32_t& Info, size_t LenJob = 1) __asm__("sgebal_");
/// Balances a general complex matrix.
void cgebal(const char& Job, const int32_t& N, TCplx* A, const int32_t& LDA, int32_t& ILo,
            int32_t& IHi, float* Scale, int32_t& Info, size_t LenJob = 1) __asm__("cgebal_");
/// Reduces rows and columns ILo..IHi of a general matrix to upper Hessenberg form.
void sgehrd(const int32_t& N, const int32_t& ILo, const int32_t& IHi, float* A, const int32_t& LDA,
            float* Tau, float* Work, const int32_t& LWork, int32_t& Info) __asm__("sgehrd_");
/// Reduces a general complex matrix to upper Hessenberg form.
void cgehrd(const int32_t& N, const int32_t& ILo, const int32_t& IHi, TCplx* A, const int32_t& LDA,
            TCplx* Tau, TCplx* Work, const int32_t& LWork, int32_t& Info) __asm__("cgehrd_");
/// Eigenvalues (WR + i·WI) of an upper Hessenberg matrix by the QR algorithm (Job 'E', CompZ 'N'
/// for eigenvalues only).
void shseqr(const char& Job, const char& CompZ, const int32_t& N, const int32_t& ILo,
            const int32_t& IHi, float* H, const int32_t& LDH, float* WR, float* WI, float* Z,
            const int32_t& LDZ, float* Work, const int32_t& LWork, int32_t& Info,
            size_t LenJob = 1, size_t LenCompZ = 1) __asm__("shseqr_");
/// Eigenvalues W of a complex upper Hessenberg matrix.
void chseqr(const char& Job, const char& CompZ, const int32_t& N, const int32_t& ILo,
            const int32_t& IHi, TCplx* H, const int32_t& LDH, TCplx* W, TCplx* Z,
            const int32_t& LDZ, TCplx* Work, const int32_t& LWork, int32_t& Info,
            size_t LenJob = 1, size_t LenCompZ = 1) __asm__("chseqr_");

// ---- LAPACK: least squares --------------------------------------------------------------------

/// Least-squares or minimum-norm solution of op(A)·X = B by QR or LQ (LWork −1: size query into
/// Work[0]).
void sgels(const char& Trans, const int32_t& M, const int32_t& N, const int32_t& NRHS, float* A,
           const int32_t& LDA, float* B, const int32_t& LDB, float* Work, const int32_t& LWork,
           int32_t& Info, size_t LenTrans = 1) __asm__("sgels_");
/// Least-squares or minimum-norm solution, complex.
void cgels(const char& Trans, const int32_t& M, const int32_t& N, const int32_t& NRHS, TCplx* A,
           const int32_t& LDA, TCplx* B, const int32_t& LDB, TCplx* Work, const int32_t& LWork,
           int32_t& Info, size_t LenTrans = 1) __asm__("cgels_");

// ---- Real vector pack and unpack ----------------------------------------------------------------
// Plain loops; a Count below 1 touches nothing. Arguments by reference, in the order of the
// kernel library's complex counterparts.

/// Gathers Dst[i] = Src[i·Incr] for i < Count.
void vspacki(const int32_t& Count, const float* Src, const int32_t& Incr, float* Dst);
/// Scatters Dst[i·Incr] = Src[i] for i < Count.
void vsunpacki(const int32_t& Count, const float* Src, float* Dst, const int32_t& Incr);
/// Scatters Dst[Index[i]] = Src[i] for i < Count.
void vsunpackv(const int32_t& Count, const float* Src, float* Dst, const int32_t* Index);
/// For each i < Count with Mask[i] > 0, in order: Dst[i] = Src[k], k = 0, 1, …; the positions whose
/// mask is 0 or negative keep their values.
void vsunpackm(const int32_t& Count, const float* Src, float* Dst, const int32_t* Mask);

// ---- Thread and buffer controls ---------------------------------------------------------------
// Global to the process; call them while no BLAS or LAPACK routine runs (the controller does, from
// the main thread).

/// Sets the number of threads of the BLAS and LAPACK routines; N below 1 restores the count the
/// library started with. The library caps the count at its own maximum.
void MKL_Set_Num_Threads(int32_t N);
/// The number of threads the BLAS and LAPACK routines use.
int32_t BlasThreadCount();
/// Releases the internal buffers of the BLAS. The platform's BLAS keeps its per-thread buffers for
/// the life of the process and frees them itself when it unloads; it offers no call to release them
/// earlier, so this does nothing.
void MKL_FreeBuffers();

}  // namespace kalvo
