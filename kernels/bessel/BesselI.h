// Complex Bessel family: I for Re z >= 0 by the power series, the asymptotic expansion for large
// |z|, the Miller recurrence, ratios normalised by the Wronskian with K, the uniform asymptotic
// expansions for large orders, and the driver that chooses among them.
//
// Common conventions: N >= 1; Y(k), k = 1..N, receives the member of order FNU + k - 1; KODE = 1
// returns I, KODE = 2 returns I e^(-Re z). NZ >= 0 counts the highest members set to zero by
// underflow; NZ = -1 reports overflow, NZ = -2 a series or recurrence that did not meet its test
// within its step limit (or arguments that are not usable: non-finite z, order beyond the 32-bit
// range). On NZ < 0 the contents of Y are undefined unless stated otherwise.
#pragma once

#include <cstdint>

#include "kernels/bessel/BesselMachine.h"

namespace kalvo::bessel {

/// Power series, for small |z| relative to the order. NZ < 0: the last |NZ| members underflow and
/// the series is not usable for the others, which the caller computes by another method.
void CSERI(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ, double TOL,
           double ELIM, double ALIM);

/// Asymptotic expansion for large |z| (|z| >= RL). NZ = -1 when the exponential factor is beyond
/// ELIM.
void CASYI(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ, double RL,
           double TOL, double ELIM, double ALIM);

/// Miller backward recurrence normalised by a Neumann-type sum, for moderate |z|.
void CMLRI(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ, double TOL);

/// Ratios CY(k) = I(FNU+k, Z) / I(FNU+k-1, Z), k = 1..N, by backward recurrence. Returns false when
/// the recurrence exceeds its step budget or the range of doubles, which happens only for |z| far
/// beyond the region the drivers use it in (or for unusable arguments).
bool CRATI(TComplex Z, double FNU, int32_t N, TComplex* CY, double TOL);

/// I from the ratios of CRATI normalised by the Wronskian with K(FNU, Z), K(FNU+1, Z), which are
/// left in the two-element work array CW (times e^Z when KODE = 2).
void CWRSK(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ, TComplex* CW,
           double TOL, double ELIM, double ALIM);

/// Debye-type uniform expansion, |Im z| <= 1.7321 |Re z|, for orders at or above FNUL. NLAST = 0
/// when all members were set; otherwise the lowest NLAST members (orders below FNUL after top
/// members underflowed) are left to the caller.
void CUNI1(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ,
           int32_t& NLAST, double FNUL, double TOL, double ELIM, double ALIM);

/// Airy-type uniform expansion of I(nu, z) = exp(-+ i pi nu / 2) J(nu, +-iz), for
/// |Im z| > 1.7321 |Re z|; otherwise as CUNI1.
void CUNI2(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ,
           int32_t& NLAST, double FNUL, double TOL, double ELIM, double ALIM);

/// Large orders or |z|: with NUI = 0 the uniform expansion of the sequence itself; with NUI > 0 two
/// members at the order raised by NUI, then the scaled backward recurrence down to the sequence.
/// NLAST as for CUNI1 (N when an expansion at the raised order had to zero members). NZ = -1 for
/// overflow.
void CBUNI(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ, int32_t NUI,
           int32_t& NLAST, double FNUL, double TOL, double ELIM, double ALIM);

/// I driver for Re Z >= 0: the method by |z| and the order, with parts of the sequence handed from
/// one method to the next. NZ >= 0: CY(N-NZ+1..N) are zero by underflow; -1 overflow; -2 a
/// termination condition not met.
void CBINU(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* CY, int32_t& NZ, double RL,
           double FNUL, double TOL, double ELIM, double ALIM);

}  // namespace kalvo::bessel
