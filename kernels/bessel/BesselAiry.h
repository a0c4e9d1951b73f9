// Complex Bessel family: the Airy functions Ai, Ai', Bi, Bi' of complex argument, and the
// continuation of K of order 1/3 or 2/3 to the left half plane that Ai uses.
//
// KODE = 1 returns the functions, KODE = 2 returns exp(zeta) Ai(z), exp(zeta) Ai'(z) and
// exp(-|Re zeta|) Bi(z), exp(-|Re zeta|) Bi'(z), zeta = (2/3) z^(3/2). IERR: 0 normal; 1 ID or
// KODE out of range or z not finite (nothing computed, the result untouched); 2 overflow; 3 |z|
// large, half the digits lost; 4 |z| too large, no digits left (the value is still computed); 5 an
// inner algorithm did not meet its termination condition.
#pragma once

#include <cstdint>

#include "kernels/bessel/BesselMachine.h"

namespace kalvo::bessel {

/// Ai(z) (ID = 0) or Ai'(z) (ID = 1). NZ = 1 when the value underflows and is returned as 0.
void CAIRY(TComplex Z, int32_t ID, int32_t KODE, TComplex& AI, int32_t& NZ, int32_t& IERR);

/// Bi(z) (ID = 0) or Bi'(z) (ID = 1).
void CBIRY(TComplex Z, int32_t ID, int32_t KODE, TComplex& BI, int32_t& IERR);

/// K(FNU, Z) for Re Z <= 0 from I and K at -Z, rotated back by exp(i pi MR) (MR = +-1); times e^Z
/// when KODE = 2. Y(1) receives the value (N = 1 in use). NZ: 0 or 1 when the scaled value
/// underflows; -1 overflow (or any nonzero count from K); -2 a termination condition not met.
void CACAI(TComplex Z, double FNU, int32_t KODE, int32_t MR, int32_t N, TComplex* Y, int32_t& NZ,
           double RL, double TOL, double ELIM, double ALIM);

}  // namespace kalvo::bessel
