#include "kernels/bessel/BesselAiry.h"

#include <algorithm>
#include <cmath>

#include "kernels/bessel/BesselHelpers.h"
#include "kernels/bessel/BesselI.h"
#include "kernels/bessel/BesselK.h"

namespace kalvo::bessel {

namespace {

constexpr double TTH = 0.6666666666666666;
constexpr double PI = 3.141592653589793;
constexpr int32_t kSeriesTerms = 25;

// Ai(0), -Ai'(0) and 1/(pi sqrt 3); Bi(0), Bi'(0) and 1/sqrt 3.
struct TAiryConstants {
  double C1, C2, COEF;
};
constexpr TAiryConstants kAi = {0.3550280538878172, 0.2588194037928068, 0.18377629847393068};
constexpr TAiryConstants kBi = {0.6149266274460007, 0.4482883573538264, 0.5773502691896257};

bool ValidRequest(TComplex Z, int32_t ID, int32_t KODE) {
  return (ID == 0 || ID == 1) && (KODE == 1 || KODE == 2) && FiniteArgument(Z);
}

// The two power series of the Airy functions (|z| <= 1), for the function (FID = 0) or its
// derivative (FID = 1): Ai = C1 S1 - C2 z S2, Ai' = -C2 S2 + C1 z^2 S1 / 2, and the same with +C2
// for Bi. At most 25 terms.
void AirySeries(TComplex Z, double AZ, double FID, double TOL, TComplex& S1, TComplex& S2) {
  S1 = 1.0;
  S2 = 1.0;
  const double AA = AZ * AZ;
  if (AA < TOL / AZ) return;
  TComplex TRM1 = 1.0, TRM2 = 1.0;
  double ATRM = 1.0;
  const TComplex Z3 = Z * Z * Z;
  const double AZ3 = AZ * AA;
  double AK = 2.0 + FID;
  double BK = 3.0 - FID - FID;
  const double CK = 4.0 - FID;
  const double DK = 3.0 + FID + FID;
  double D1 = AK * DK;
  double D2 = BK * CK;
  double AD = std::min(D1, D2);
  AK = 24.0 + 9.0 * FID;
  BK = 30.0 - 9.0 * FID;
  for (int32_t k = 1; k <= kSeriesTerms; ++k) {
    TRM1 = TRM1 * Z3 / D1;
    S1 += TRM1;
    TRM2 = TRM2 * Z3 / D2;
    S2 += TRM2;
    ATRM = ATRM * AZ3 / AD;
    D1 += AK;
    D2 += BK;
    AD = std::min(D1, D2);
    if (ATRM < TOL * AD) break;
    AK += 18.0;
    BK += 18.0;
  }
}

// The function (ID = 0) or derivative (ID = 1) from the power series, |z| <= 1: for Ai (SIGN = -1)
// C1 S1 - C2 z S2 and -C2 S2 + C1 z^2 S1 / 2, for Bi (SIGN = +1) the same with +C2.
TComplex AirySeriesValue(TComplex Z, double AZ, int32_t ID, double TOL, const TAiryConstants& c,
                         double SIGN) {
  const double FID = ID;
  TComplex S1, S2;
  AirySeries(Z, AZ, FID, TOL, S1, S2);
  if (ID == 0) return c.C1 * S1 + SIGN * c.C2 * (Z * S2);
  TComplex value = SIGN * c.C2 * S2;
  if (AZ > TOL) value += Z * Z * S1 * (c.C1 / (1.0 + FID));
  return value;
}

// zeta = (2/3) z^(3/2) with the real part made non-positive in the left half plane and zero on the
// negative real axis, where Ai and Bi are taken from the continuation; CSQ = sqrt(z).
TComplex AiryZeta(TComplex Z, TComplex& CSQ) {
  CSQ = CSqrt(Z);
  TComplex ZTA = TTH * (Z * CSQ);
  if (Z.real() < 0.0) ZTA.real(-std::abs(ZTA.real()));
  if (Z.imag() == 0.0 && Z.real() <= 0.0) ZTA.real(0.0);
  return ZTA;
}

// Error code of a negative count from an inner routine: -1 overflow, otherwise a termination
// condition not met.
int32_t InnerFailureCode(int32_t count) { return count == -1 ? 2 : 5; }

}  // namespace

void CACAI(TComplex Z, double FNU, int32_t KODE, int32_t MR, int32_t N, TComplex* Y, int32_t& NZ,
           double RL, double TOL, double ELIM, double ALIM) {
  NZ = 0;
  const TComplex ZN = -Z;
  const double AZ = ZABS(Z);
  const double DFNU = FNU + (N - 1);
  int32_t NW = 0;
  auto fail = [&](int32_t count) { NZ = count == -2 ? -2 : -1; };

  // I(FNU, -z) by the power series, the asymptotic expansion or the Miller recurrence.
  if (AZ <= 2.0 || AZ * AZ * 0.25 <= DFNU + 1.0) {
    CSERI(ZN, FNU, KODE, N, Y, NW, TOL, ELIM, ALIM);
  } else if (AZ >= RL) {
    CASYI(ZN, FNU, KODE, N, Y, NW, RL, TOL, ELIM, ALIM);
    if (NW < 0) return fail(NW);
  } else {
    CMLRI(ZN, FNU, KODE, N, Y, NW, TOL);
    if (NW < 0) return fail(NW);
  }

  // K(FNU, -z); any underflow of it ends the call too.
  TComplex CY[1];
  CBKNU(ZN, FNU, KODE, 1, CY, NW, TOL, ELIM, ALIM);
  if (NW != 0) return fail(NW);

  // K(FNU, zn e^(i pi MR)) = e^(-i pi MR FNU) K(FNU, zn) - i pi MR I(FNU, zn); with KODE = 2 the
  // pieces are re-expressed to carry e^z = e^-zn.
  const double SGN = MR >= 0 ? -PI : PI;
  TComplex CSGN(0.0, SGN);
  if (KODE == 2) CSGN *= Cis(-ZN.imag());
  const double INU = std::trunc(FNU);
  TComplex CSPN = Cis((FNU - INU) * SGN);
  if (IsOddInteger(INU)) CSPN = -CSPN;
  TComplex C1 = CY[0];
  TComplex C2 = Y[0];
  if (KODE == 2) {
    int32_t IUF = 0;
    const double ASCLE = 1000.0 * D1MACH(1) / TOL;
    CS1S2(ZN, C1, C2, NW, ASCLE, ALIM, IUF);
    NZ += NW;
  }
  Y[0] = CSPN * C1 + CSGN * C2;
}

void CAIRY(TComplex Z, int32_t ID, int32_t KODE, TComplex& AI, int32_t& NZ, int32_t& IERR) {
  NZ = 0;
  IERR = 0;
  if (!ValidRequest(Z, ID, KODE)) {
    IERR = 1;
    return;
  }
  const double AZ = ZABS(Z);
  const double TOL = std::max(D1MACH(4), 1.0e-18);
  const double FID = ID;

  if (AZ <= 1.0) {
    if (AZ < TOL) {
      // Tiny argument: the leading terms, unscaled for either KODE.
      const double AA = 1000.0 * D1MACH(1);
      if (ID == 0) {
        AI = AZ > AA ? kAi.C1 - kAi.C2 * Z : TComplex(kAi.C1);
      } else {
        AI = -kAi.C2;
        if (AZ > std::sqrt(AA)) AI += kAi.C1 * (Z * Z) * 0.5;
      }
      return;
    }
    AI = AirySeriesValue(Z, AZ, ID, TOL, kAi, -1.0);
    if (KODE == 2) AI *= std::exp(TTH * (Z * CSqrt(Z)));
    return;
  }

  // Ai through K(1/3 or 2/3, zeta): Ai = sqrt(z) K / (pi sqrt 3), Ai' = -z K / (pi sqrt 3).
  const double FNU = (1.0 + FID) / 3.0;
  const TBesselParameters P = BesselParameters();
  const double ALAZ = std::log(AZ);
  IERR = AiryRangeCode(AZ, TOL);
  TComplex CSQ;
  const TComplex ZTA = AiryZeta(Z, CSQ);
  double AA = ZTA.real();

  // SFAC keeps the product with sqrt(z) or z on scale when exp(-+zeta) is near the limits.
  double SFAC = 1.0;
  TComplex CY[1];
  if (AA >= 0.0 && Z.real() > 0.0) {
    if (KODE == 1 && AA >= P.ALIM) {
      AA = -AA - 0.25 * ALAZ;
      SFAC = 1.0 / P.TOL;
      if (AA < -P.ELIM) {
        NZ = 1;
        AI = 0.0;
        return;
      }
    }
    CBKNU(ZTA, FNU, KODE, 1, CY, NZ, P.TOL, P.ELIM, P.ALIM);
    if (NZ < 0) {
      IERR = InnerFailureCode(NZ);
      NZ = 0;
      return;
    }
  } else {
    if (KODE == 1 && AA <= -P.ALIM) {
      AA = -AA + 0.25 * ALAZ;
      SFAC = P.TOL;
      if (AA > P.ELIM) {
        NZ = 0;
        IERR = 2;
        return;
      }
    }
    const int32_t MR = Z.imag() < 0.0 ? -1 : 1;
    int32_t NN = 0;
    CACAI(ZTA, FNU, KODE, MR, 1, CY, NN, P.RL, P.TOL, P.ELIM, P.ALIM);
    if (NN < 0) {
      IERR = InnerFailureCode(NN);
      NZ = 0;
      return;
    }
    NZ += NN;
  }

  TComplex S1 = CY[0] * kAi.COEF;
  const TComplex factor = ID == 0 ? CSQ : -Z;
  if (SFAC == 1.0) {
    AI = factor * S1;
  } else {
    S1 *= SFAC;
    AI = (factor * S1) * (1.0 / SFAC);
  }
}

void CBIRY(TComplex Z, int32_t ID, int32_t KODE, TComplex& BI, int32_t& IERR) {
  IERR = 0;
  if (!ValidRequest(Z, ID, KODE)) {
    IERR = 1;
    return;
  }
  const double AZ = ZABS(Z);
  const double TOL = std::max(D1MACH(4), 1.0e-18);
  const double FID = ID;

  if (AZ <= 1.0) {
    if (AZ < TOL) {
      BI = kBi.C1 * (1.0 - FID) + FID * kBi.C2;
      return;
    }
    BI = AirySeriesValue(Z, AZ, ID, TOL, kBi, 1.0);
    if (KODE == 2) BI *= std::exp(-std::abs((TTH * (Z * CSqrt(Z))).real()));
    return;
  }

  // Bi = sqrt(z/3) (I(-1/3) + I(1/3)), Bi' = z/sqrt(3) (I(-2/3) + I(2/3)) at zeta, the negative
  // order by one backward step from I(2/3), I(5/3) (or I(1/3), I(4/3)); in the left half plane
  // the I functions are taken at -zeta and rotated back by exp(+-i pi nu).
  double FNU = (1.0 + FID) / 3.0;
  const TBesselParameters P = BesselParameters();
  IERR = AiryRangeCode(AZ, TOL);
  TComplex CSQ;
  TComplex ZTA = AiryZeta(Z, CSQ);
  const double AA = ZTA.real();

  double SFAC = 1.0;
  if (KODE == 1 && std::abs(AA) >= P.ALIM) {
    const double BB = std::abs(AA) + 0.25 * std::log(AZ);
    SFAC = P.TOL;
    if (BB > P.ELIM) {
      IERR = 2;
      return;
    }
  }
  double FMR = 0.0;
  if (!(AA >= 0.0 && Z.real() > 0.0)) {
    FMR = Z.imag() < 0.0 ? -PI : PI;
    ZTA = -ZTA;
  }

  TComplex CY[2];
  int32_t NZ = 0;
  CBINU(ZTA, FNU, KODE, 1, CY, NZ, P.RL, P.FNUL, P.TOL, P.ELIM, P.ALIM);
  if (NZ < 0) {
    IERR = InnerFailureCode(NZ);
    return;
  }
  TComplex S1 = CY[0] * Cis(FMR * FNU) * SFAC;

  FNU = (2.0 - FID) / 3.0;
  CBINU(ZTA, FNU, KODE, 2, CY, NZ, P.RL, P.FNUL, P.TOL, P.ELIM, P.ALIM);
  CY[0] *= SFAC;
  CY[1] *= SFAC;
  const TComplex S2 = CY[0] * (FNU + FNU) / ZTA + CY[1];
  S1 = (S1 + S2 * Cis(FMR * (FNU - 1.0))) * kBi.COEF;
  BI = (ID == 0 ? CSQ * S1 : Z * S1) * (1.0 / SFAC);
}

}  // namespace kalvo::bessel
