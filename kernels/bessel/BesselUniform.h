// Complex Bessel family: parameters of the uniform asymptotic expansions for large orders (Debye
// type and Airy type), and the overflow and underflow pre-test of I and K sequences built on them.
#pragma once

#include <cstdint>

#include "kernels/bessel/BesselMachine.h"

namespace kalvo::bessel {

/// Slope that separates the two expansions: the Airy-type form serves |Im z| > 1.7321 |Re z|.
inline constexpr double kAiryFormSlope = 1.7321;
/// ln(2 sqrt(pi)), the constant part of the logarithm of the Airy-function factor.
inline constexpr double kAiryLogConstant = 1.2655121234846454;

/// Number of complex values in the work array of CUNIK: 15 terms and sqrt(t/nu).
inline constexpr int32_t kDebyeWorkSize = 16;

/// Debye-type expansion at order FNU (>= 1 in practice) and ZR in the right half plane:
/// I ~ PHI e^(-ZETA1 + ZETA2) SUM (IKFLG = 1) and K ~ PHI e^(ZETA1 - ZETA2) SUM (IKFLG = 2).
/// IPMTR = 1 computes PHI, ZETA1, ZETA2 only. INIT = 0 computes the terms into CWRK and sets INIT
/// to their count; a later call with that INIT and CWRK (same ZR and FNU) forms only SUM and PHI
/// for the requested IKFLG and leaves ZETA1, ZETA2 as they are.
void CUNIK(TComplex ZR, double FNU, int32_t IKFLG, int32_t IPMTR, double TOL, int32_t& INIT,
           TComplex& PHI, TComplex& ZETA1, TComplex& ZETA2, TComplex& SUM, TComplex* CWRK);

/// Airy-type (Olver) expansion at order FNU and Z in the right half plane: a cylinder function is
/// c1 PHI (ASUM Ai(ARG) + c2 BSUM Ai'(ARG)), with (2/3) FNU zeta^(3/2) = ZETA1 - ZETA2 and
/// ARG = FNU^(2/3) zeta. IPMTR = 1 computes PHI, ARG, ZETA1, ZETA2 only.
void CUNHJ(TComplex Z, double FNU, int32_t IPMTR, double TOL, TComplex& PHI, TComplex& ARG,
           TComplex& ZETA1, TComplex& ZETA2, TComplex& ASUM, TComplex& BSUM);

/// Pre-test of the sequence I (IKFLG = 1) or K (IKFLG = 2) of orders FNU..FNU+N-1 at Z (either half
/// plane). NUF = -1: overflow. NUF > 0: the last NUF members of Y are set to zero (for K then NUF =
/// N, all of them); the other members of Y are left untouched.
void CUOIK(TComplex Z, double FNU, int32_t KODE, int32_t IKFLG, int32_t N, TComplex* Y,
           int32_t& NUF, double TOL, double ELIM, double ALIM);

}  // namespace kalvo::bessel
