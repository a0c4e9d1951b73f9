// Remez exchange of the kernel library: weighted Chebyshev approximation by a cosine polynomial on
// a dense frequency grid, the core of equiripple linear-phase FIR design.
//
// All sixteen arguments are passed by reference. Arrays are caller-owned doubles addressed
// 1-based in the descriptions below (element 1 is the first element). NFCNS is the number of
// cosine functions, NZ = NFCNS + 1, NZZ = NFCNS + 2.
//
//   AD[NZ]      work/out  Lagrange coefficients at the extremals
//   DEV         out       deviation of the last reference set (non-negative)
//   X[NZZ]      work/out  cosines of the extremal frequencies; X[NZZ] = -2 on return
//   Y[NZ]       work/out  interpolant values at the extremals
//   GRID[NGRID] in        grid frequencies (0.5 is half the sampling rate); element 1 is used
//                         as scratch and restored
//   DES, WT     in        desired response and weight on the grid (NGRID each)
//   ALPHA[NZZ]  out       cosine coefficients of the best approximation
//   IEXT[NZZ]   in/out    extremal positions as 1-based grid indices; read truncated toward zero,
//                         written as whole numbers
//   NFCNS, NGRID in       number of cosine functions and of grid points
//   A[NZ], P[NFCNS], Q[NFCNS]  work of the coefficient conversion
//   ERR         out       weighted error at the last grid point examined
//   NITER       out       number of the iteration that ended the exchange; 51 when the limit of
//                         50 iterations stopped it
//
// The exchange stops without a message when the deviation stops growing or after 50 iterations,
// and returns the coefficients of the current extremal set. With NFCNS or NGRID below 1 nothing is
// computed and NITER is 0.
#pragma once

#include <stdint.h>

#include "kernels/KernelExport.h"

/// Equiripple exchange on a prepared grid; see above for the arguments.
KALVO_EXPORT void REMEZ(double* AD, double* DEV, double* X, double* Y, double* GRID, const double* DES,
                        const double* WT, double* ALPHA, double* IEXT, const int32_t* NFCNS,
                        const int32_t* NGRID, double* A, double* P, double* Q, double* ERR,
                        int32_t* NITER);
