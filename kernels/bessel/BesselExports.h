// Airy functions of complex argument exported by the kernel library. Every argument is passed by
// reference; a complex value is two doubles, real part first.
#pragma once

#include <stdint.h>

#include "kernels/KernelExport.h"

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
