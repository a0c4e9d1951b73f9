// Complex Bessel family: the drivers of H, I, J, K and Y for sequences of orders FNU..FNU+N-1.
//
// KODE = 1 returns the functions; KODE = 2 returns I e^(-|Re z|), J and Y e^(-|Im z|), K e^z,
// H(1) e^(-iz), H(2) e^(iz). NZ counts members set to zero by underflow. IERR: 0 normal; 1 input
// error (nothing computed, CY untouched, NZ = 0); 2 overflow or a forbidden underflow of K; 3 |z|
// or the highest order large, half the digits lost; 4 too large, no digits left (still computed);
// 5 an inner algorithm did not meet its termination condition. On 2 and 5, NZ = 0 and CY is
// undefined. A zero with either sign counts as +0 everywhere.
#pragma once

#include <cstdint>

#include "kernels/bessel/BesselMachine.h"

namespace kalvo::bessel {

/// H(M)(FNU+k-1, z), M = 1 or 2; z != 0.
void CBESH(TComplex Z, double FNU, int32_t KODE, int32_t M, int32_t N, TComplex* CY, int32_t& NZ,
           int32_t& IERR);
/// I(FNU+k-1, z).
void CBESI(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* CY, int32_t& NZ,
           int32_t& IERR);
/// J(FNU+k-1, z).
void CBESJ(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* CY, int32_t& NZ,
           int32_t& IERR);
/// K(FNU+k-1, z); z != 0.
void CBESK(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* CY, int32_t& NZ,
           int32_t& IERR);
/// Y(FNU+k-1, z) = (H(1) - H(2)) / (2i); z != 0. CWRK: N complex values of scratch.
void CBESY(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* CY, int32_t& NZ,
           TComplex* CWRK, int32_t& IERR);

}  // namespace kalvo::bessel
