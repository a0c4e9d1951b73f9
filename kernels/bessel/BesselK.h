// Complex Bessel family: K for orders below the large-order threshold, the finishing of K sequences
// carried scaled by e^z, and the underflow guard of the K-plus-I sum of the continuations.
#pragma once

#include <cstdint>

#include "kernels/bessel/BesselMachine.h"

namespace kalvo::bessel {

/// K(FNU+k-1, Z), k = 1..N, for Re Z >= 0, Z != 0; times e^Z when KODE = 2. NZ >= 0 counts the
/// leading members set to zero by underflow (KODE = 1 and Re Z > ALIM only); NZ = -2 when the start
/// index of the Miller recurrence was not found, or when Z or FNU are unusable (non-finite, FNU
/// beyond 32 bits).
void CBKNU(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ, double TOL,
           double ELIM, double ALIM);

/// Finishes a sequence whose Y(1), Y(2) hold w with true values w e^(-ZR): leading members that
/// underflow become zeros counted in NZ; Y(NZ+1) and Y(NZ+2) (when within N) then hold true values
/// times 1/TOL. RZ = 2/z of the unreduced z; ASCLE is the lowest scale bound.
void CKSCL(TComplex ZR, double FNU, int32_t N, TComplex* Y, int32_t& NZ, TComplex RZ, double ASCLE,
           double TOL, double ELIM);

/// Underflow guard of S1 (K term) plus S2 (I term) at ZR = -z when results are scaled: re-expresses
/// S1 from e^ZR to e^(-ZR) scaling (IUF counts this), and zeroes both (NZ = 1, IUF = 0) when both
/// lie at or below ASCLE.
void CS1S2(TComplex ZR, TComplex& S1, TComplex& S2, int32_t& NZ, double ASCLE, double ALIM,
           int32_t& IUF);

/// K(FNU+k-1, Z), k = 1..N, for FNU above the large-order threshold by the Debye-type uniform
/// expansion (CUNK1) or the Airy-type one (CUNK2); times e^Z when KODE = 2. MR = 0: K itself
/// (Re Z >= 0); MR = +-1: continued by exp(i pi MR) from -Z (Re Z < 0) or from Z. NZ >= 0 counts
/// members set to zero by underflow; -1 overflow (or a K member out of range in the left half
/// plane).
void CUNK1(TComplex Z, double FNU, int32_t KODE, int32_t MR, int32_t N, TComplex* Y, int32_t& NZ,
           double TOL, double ELIM, double ALIM);
void CUNK2(TComplex Z, double FNU, int32_t KODE, int32_t MR, int32_t N, TComplex* Y, int32_t& NZ,
           double TOL, double ELIM, double ALIM);
/// CUNK2 where |Im Z| > 1.7321 |Re Z|, CUNK1 elsewhere.
void CBUNK(TComplex Z, double FNU, int32_t KODE, int32_t MR, int32_t N, TComplex* Y, int32_t& NZ,
           double TOL, double ELIM, double ALIM);

/// K(FNU+k-1, Z), k = 1..N, in the left half plane from I and K at -Z rotated back by
/// exp(i pi MR), MR = +-1; times e^Z when KODE = 2. NZ >= 0 counts members zeroed by the scaled
/// underflow guard; -1 overflow (or any nonzero count from K at -Z); -2 a termination condition
/// not met.
void CACON(TComplex Z, double FNU, int32_t KODE, int32_t MR, int32_t N, TComplex* Y, int32_t& NZ,
           double RL, double FNUL, double TOL, double ELIM, double ALIM);

}  // namespace kalvo::bessel
