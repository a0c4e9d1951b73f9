// Toeplitz solvers of the kernel library: T x = b for a Toeplitz matrix T (constant along every
// diagonal, not necessarily symmetric) by a Levinson-type recursion in O(M^2) operations.
//
// T of order M is given by its first row A1 (M elements, T[0][c] = A1[c]) and its first column
// from the second element on, A2 (M - 1 elements, T[r][0] = A2[r - 1]). B is the right-hand side
// and X receives the solution (M elements each); C1 and C2 (M - 1 elements each) are scratch whose
// content on entry and on return means nothing. Every argument is passed by reference. The
// solvers allocate, check and report nothing: every leading principal submatrix of T must be
// non-singular, otherwise the solution holds infinities or NaN. An order M below 1 leaves every
// array untouched.
#pragma once

#include <stdint.h>

#include "kernels/KernelExport.h"
#include "kernels/KernelTypes.h"

/// Real single-precision Toeplitz solve.
KALVO_EXPORT void TSLS1(const float* A1, const float* A2, const float* B, float* X, float* C1,
                        float* C2, const int32_t* M);

/// Complex single-precision Toeplitz solve: the same recursion in complex arithmetic, no element
/// conjugated; quotients are formed in double precision and rounded once to single.
KALVO_EXPORT void TSLC1(const TKernelCplx* A1, const TKernelCplx* A2, const TKernelCplx* B,
                        TKernelCplx* X, TKernelCplx* C1, TKernelCplx* C2, const int32_t* M);
