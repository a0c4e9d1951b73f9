// Bessel and Airy functions of complex argument and the machine constants exported by the kernel
// library. Every argument is passed by
// reference; a complex value is two doubles, real part first.
#pragma once

#include <stdint.h>

#include "kernels/KernelExport.h"

/* Bessel sequences of orders FNU, FNU+1, ..., FNU+N-1 into CY (N complex values). KODE = 1:
   unscaled; KODE = 2: I e^(-|Re z|), J and Y e^(-|Im z|), K e^z, H(1) e^(-iz), H(2) e^(iz). NZ:
   members set to zero by underflow. IERR: 0 normal; 1 input error or z or FNU not finite or
   FNU+N-1 beyond 2147483647 (CY untouched, NZ = 0); 2 overflow; 3 |z| or FNU+N-1 large, half the
   digits lost; 4 too large, no digits left; 5 an inner algorithm did not converge. */

/// Hankel function H(M), M = 1 or 2; z != 0.
KALVO_EXPORT void CBESH(const double* Z, const double* FNU, const int32_t* KODE, const int32_t* M,
                        const int32_t* N, double* CY, int32_t* NZ, int32_t* IERR);
/// Modified Bessel function I.
KALVO_EXPORT void CBESI(const double* Z, const double* FNU, const int32_t* KODE, const int32_t* N,
                        double* CY, int32_t* NZ, int32_t* IERR);
/// Bessel function J.
KALVO_EXPORT void CBESJ(const double* Z, const double* FNU, const int32_t* KODE, const int32_t* N,
                        double* CY, int32_t* NZ, int32_t* IERR);
/// Modified Bessel function K; z != 0.
KALVO_EXPORT void CBESK(const double* Z, const double* FNU, const int32_t* KODE, const int32_t* N,
                        double* CY, int32_t* NZ, int32_t* IERR);
/// Bessel function Y; z != 0. CWRK: N complex values of scratch, undefined on return.
KALVO_EXPORT void CBESY(const double* Z, const double* FNU, const int32_t* KODE, const int32_t* N,
                        double* CY, int32_t* NZ, double* CWRK, int32_t* IERR);

/// Double-precision machine constant I, 1..5: smallest normal, largest, 2^-53, 2^-52, log10 2.
/// NaN for other I.
KALVO_EXPORT double D1MACH(const int32_t* I);
/// The same five constants in single precision.
KALVO_EXPORT float R1MACH(const int32_t* I);

/// Ai(z) (ID = 0) or Ai'(z) (ID = 1); KODE = 2 returns them times exp((2/3) z^(3/2)). NZ = 1 when
/// the value underflows and is returned as 0. IERR: 0 normal; 1 ID or KODE out of range or z not
/// finite (AI untouched); 2 overflow; 3 |z| large, half the digits lost; 4 |z| too large, no digits
/// left; 5 an inner algorithm did not converge.
KALVO_EXPORT void CAIRY(const double* Z, const int32_t* ID, const int32_t* KODE, double* AI,
                        int32_t* NZ, int32_t* IERR);

/// Bi(z) (ID = 0) or Bi'(z) (ID = 1); KODE = 2 returns them times exp(-|Re (2/3) z^(3/2)|). IERR
/// as for CAIRY (BI untouched on 1).
KALVO_EXPORT void CBIRY(const double* Z, const int32_t* ID, const int32_t* KODE, double* BI,
                        int32_t* IERR);
