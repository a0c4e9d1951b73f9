// The Bessel drivers: checks, the derived parameters and the range test, the choice of region and
// method, and the rotation or combination that turns I or K into the function asked for.
#include "kernels/bessel/BesselDrivers.h"

#include <algorithm>
#include <cmath>

#include "kernels/bessel/BesselHelpers.h"
#include "kernels/bessel/BesselI.h"
#include "kernels/bessel/BesselK.h"
#include "kernels/bessel/BesselUniform.h"

namespace kalvo::bessel {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double HPI = 1.5707963267948966;

bool ValidCommon(TComplex Z, double FNU, int32_t KODE, int32_t N) {
  return FiniteArgument(Z) && FNU >= 0.0 && (KODE == 1 || KODE == 2) && N >= 1 &&
         OrderRepresentable(FNU, N);
}

bool IsZero(TComplex Z) { return Z.real() == 0.0 && Z.imag() == 0.0; }

// Code of a negative count from the K routines: -1 overflow, other negatives no convergence.
int32_t KFailureCode(int32_t count) { return count == -1 ? 2 : 5; }
// Code of a negative count from the I driver: -2 no convergence, other negatives overflow.
int32_t IFailureCode(int32_t count) { return count == -2 ? 5 : 2; }

// CY(k) = CY(k) CSGN, CSGN = CSGN STEP per member, with values near underflow lifted by 1/TOL
// around the product so that it keeps its digits.
void RotateSequence(TComplex* CY, int32_t N, TComplex CSGN, TComplex STEP, double TOL,
                    double ASCLE) {
  const double RTOL = 1.0 / TOL;
  for (int32_t k = 0; k < N; ++k) {
    TComplex value = CY[k];
    double ATOL = 1.0;
    if (MaxPart(value) <= ASCLE) {
      value *= RTOL;
      ATOL = TOL;
    }
    CY[k] = (value * CSGN) * ATOL;
    CSGN *= STEP;
  }
}

// The uniform expansion of K chosen by the argument's angle.
void UniformKExpansion(TComplex W, double FNU, int32_t KODE, int32_t MR, int32_t N, TComplex* CY,
                       int32_t& NW, const TBesselParameters& P) {
  if (std::abs(W.imag()) > kAiryFormSlope * std::abs(W.real())) {
    CUNK2(W, FNU, KODE, MR, N, CY, NW, P.TOL, P.ELIM, P.ALIM);
  } else {
    CUNK1(W, FNU, KODE, MR, N, CY, NW, P.TOL, P.ELIM, P.ALIM);
  }
}

// Steps shared by the K and H drivers for orders up to FNUL: the pre-test of the K sequence (NN
// shrinks by the members it zeroes) and the test of tiny |z| at orders in (1, 2]. Returns an error
// code, or -1 when the call is done with every member zero.
int32_t KPretests(TComplex W, double FNU, int32_t KODE, double AZ, double FN, TComplex* CY,
                  int32_t& NN, int32_t& NZ, const TBesselParameters& P) {
  if (FN > 2.0) {
    int32_t NUF = 0;
    CUOIK(W, FNU, KODE, 2, NN, CY, NUF, P.TOL, P.ELIM, P.ALIM);
    if (NUF < 0) return 2;
    NZ += NUF;
    NN -= NUF;
    if (NN == 0) return W.real() < 0.0 ? 2 : -1;
  } else if (FN > 1.0 && AZ <= P.TOL) {
    if (-FN * std::log(AZ * 0.5) > P.ELIM) return 2;
  }
  return 0;
}

}  // namespace

void CBESK(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* CY, int32_t& NZ,
           int32_t& IERR) {
  NZ = 0;
  IERR = 0;
  if (IsZero(Z) || !ValidCommon(Z, FNU, KODE, N)) {
    IERR = 1;
    return;
  }
  Z = NoNegativeZero(Z);
  const TBesselParameters P = BesselParameters();
  const double AZ = ZABS(Z);
  const double FN = FNU + (N - 1);
  IERR = BesselRangeCode(AZ, FN, P.TOL);
  int32_t NN = N;
  int32_t NW = 0;
  auto fail = [&](int32_t code) {
    NZ = 0;
    IERR = code;
  };
  if (AZ < P.UFL) return fail(2);

  if (FNU > P.FNUL) {
    const int32_t MR = Z.real() >= 0.0 ? 0 : (Z.imag() < 0.0 ? -1 : 1);
    UniformKExpansion(Z, FNU, KODE, MR, NN, CY, NW, P);
    if (NW < 0) return fail(KFailureCode(NW));
    NZ += NW;
    return;
  }

  const int32_t pre = KPretests(Z, FNU, KODE, AZ, FN, CY, NN, NZ, P);
  if (pre > 0) return fail(pre);
  if (pre < 0) return;

  if (Z.real() >= 0.0) {
    CBKNU(Z, FNU, KODE, NN, CY, NW, P.TOL, P.ELIM, P.ALIM);
  } else {
    // Members underflowing ahead of the continuation cannot be told apart from its I part.
    if (NZ != 0) return fail(2);
    const int32_t MR = Z.imag() < 0.0 ? -1 : 1;
    CACON(Z, FNU, KODE, MR, NN, CY, NW, P.RL, P.FNUL, P.TOL, P.ELIM, P.ALIM);
  }
  if (NW < 0) return fail(KFailureCode(NW));
  NZ = NW;
}

void CBESH(TComplex Z, double FNU, int32_t KODE, int32_t M, int32_t N, TComplex* CY, int32_t& NZ,
           int32_t& IERR) {
  NZ = 0;
  IERR = 0;
  if (IsZero(Z) || (M != 1 && M != 2) || !ValidCommon(Z, FNU, KODE, N)) {
    IERR = 1;
    return;
  }
  Z = NoNegativeZero(Z);
  const TBesselParameters P = BesselParameters();
  const double AZ = ZABS(Z);
  const double FN = FNU + (N - 1);
  IERR = BesselRangeCode(AZ, FN, P.TOL);
  auto fail = [&](int32_t code) {
    NZ = 0;
    IERR = code;
  };

  // H(M)(nu, z) = -MM (2i/pi) e^(-i MM pi nu / 2) K(nu, ZN), ZN = -i MM z.
  const int32_t MM = 3 - 2 * M;
  TComplex ZN(MM * Z.imag(), -MM * Z.real());
  int32_t NN = N;
  int32_t NW = 0;
  if (AZ < P.UFL) return fail(2);

  if (FNU > P.FNUL) {
    int32_t MR = 0;
    const bool right = ZN.real() > 0.0 || (ZN.real() == 0.0 && (ZN.imag() >= 0.0 || M == 1));
    if (!right) {
      MR = -MM;
      if (ZN.real() == 0.0) ZN = -ZN;  // the negative real axis of H(2): continue from above
    }
    UniformKExpansion(ZN, FNU, KODE, MR, NN, CY, NW, P);
    if (NW < 0) return fail(KFailureCode(NW));
    NZ += NW;
  } else {
    const int32_t pre = KPretests(ZN, FNU, KODE, AZ, FN, CY, NN, NZ, P);
    if (pre > 0) return fail(pre);
    if (pre < 0) return;
    const bool left = ZN.real() < 0.0 || (ZN.real() == 0.0 && ZN.imag() < 0.0 && M == 2);
    if (left) {
      CACON(ZN, FNU, KODE, -MM, NN, CY, NW, P.RL, P.FNUL, P.TOL, P.ELIM, P.ALIM);
    } else {
      CBKNU(ZN, FNU, KODE, NN, CY, NW, P.TOL, P.ELIM, P.ALIM);
    }
    if (NW < 0) return fail(KFailureCode(NW));
    NZ = NW;
  }

  // Phase factor -MM (2i/pi) e^(-i MM pi FNU / 2), reduced by the parity of the integer part.
  const double SGN = -MM >= 0 ? HPI : -HPI;
  const double RHPI = 1.0 / SGN;
  const double INU = std::trunc(FNU);
  const double INUH = std::floor(INU * 0.5);
  const double IR = INU - 2.0 * INUH;
  const double ARG = (FNU - (INU - IR)) * SGN;
  TComplex CSGN(-RHPI * std::sin(ARG), RHPI * std::cos(ARG));
  if (IsOddInteger(INUH)) CSGN = -CSGN;
  const TComplex ZT(0.0, -MM);
  RotateSequence(CY, NN, CSGN, ZT, P.TOL, P.UFL / P.TOL);
}

void CBESI(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* CY, int32_t& NZ,
           int32_t& IERR) {
  NZ = 0;
  IERR = 0;
  if (!ValidCommon(Z, FNU, KODE, N)) {
    IERR = 1;
    return;
  }
  Z = NoNegativeZero(Z);
  const TBesselParameters P = BesselParameters();
  IERR = BesselRangeCode(ZABS(Z), FNU + (N - 1), P.TOL);

  // I(nu, z) = e^(+-i pi nu) I(nu, -z) in the left half plane, + for Im z >= 0.
  TComplex ZN = Z;
  TComplex CSGN = 1.0;
  const bool left = Z.real() < 0.0;
  if (left) {
    ZN = -Z;
    const double INU = std::trunc(FNU);
    double ARG = (FNU - INU) * PI;
    if (Z.imag() < 0.0) ARG = -ARG;
    CSGN = Cis(ARG);
    if (IsOddInteger(INU)) CSGN = -CSGN;
  }
  CBINU(ZN, FNU, KODE, N, CY, NZ, P.RL, P.FNUL, P.TOL, P.ELIM, P.ALIM);
  if (NZ < 0) {
    IERR = IFailureCode(NZ);
    NZ = 0;
    return;
  }
  if (!left) return;
  RotateSequence(CY, N - NZ, CSGN, -1.0, P.TOL, P.ASCLE);
}

void CBESJ(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* CY, int32_t& NZ,
           int32_t& IERR) {
  NZ = 0;
  IERR = 0;
  if (!ValidCommon(Z, FNU, KODE, N)) {
    IERR = 1;
    return;
  }
  Z = NoNegativeZero(Z);
  const TBesselParameters P = BesselParameters();
  IERR = BesselRangeCode(ZABS(Z), FNU + (N - 1), P.TOL);

  // J(nu, z) = e^(i pi nu / 2) I(nu, -iz) for Im z >= 0, the conjugate rotation below the axis.
  const double INU = std::trunc(FNU);
  const double INUH = std::floor(INU * 0.5);
  const double IR = INU - 2.0 * INUH;
  const double ARG = (FNU - (INU - IR)) * HPI;
  TComplex CSGN = Cis(ARG);
  if (IsOddInteger(INUH)) CSGN = -CSGN;
  TComplex CII(0.0, 1.0);
  TComplex ZN(Z.imag(), -Z.real());
  if (Z.imag() < 0.0) {
    ZN = -ZN;
    CSGN = std::conj(CSGN);
    CII = std::conj(CII);
  }
  CBINU(ZN, FNU, KODE, N, CY, NZ, P.RL, P.FNUL, P.TOL, P.ELIM, P.ALIM);
  if (NZ < 0) {
    IERR = IFailureCode(NZ);
    NZ = 0;
    return;
  }
  RotateSequence(CY, N - NZ, CSGN, CII, P.TOL, P.ASCLE);
}

void CBESY(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* CY, int32_t& NZ,
           TComplex* CWRK, int32_t& IERR) {
  NZ = 0;
  IERR = 0;
  if (IsZero(Z) || !ValidCommon(Z, FNU, KODE, N)) {
    IERR = 1;
    return;
  }
  Z = NoNegativeZero(Z);
  int32_t NZ1 = 0, NZ2 = 0;
  CBESH(Z, FNU, KODE, 1, N, CY, NZ1, IERR);
  if (IERR != 0 && IERR != 3) return;
  CBESH(Z, FNU, KODE, 2, N, CWRK, NZ2, IERR);
  if (IERR != 0 && IERR != 3) return;
  NZ = std::min(NZ1, NZ2);

  // Y = (H(1) - H(2)) / (2i).
  const TComplex HCI(0.0, 0.5);
  if (KODE == 1) {
    for (int32_t k = 0; k < N; ++k) CY[k] = HCI * (CWRK[k] - CY[k]);
    return;
  }

  // Scaled: H(1) carries e^(-iz) and H(2) e^(iz); both are brought to e^(-|Im z|).
  const TBesselParameters P = BesselParameters();
  const TComplex EX = Cis(Z.real());
  const double TAY = std::abs(2.0 * Z.imag());
  const double EY = TAY < P.ELIM ? std::exp(-TAY) : 0.0;
  TComplex C1 = EX, C2 = std::conj(EX);
  if (Z.imag() >= 0.0) {
    C1 *= EY;
  } else {
    C2 *= EY;
  }
  NZ = 0;
  const double RTOL = 1.0 / P.TOL;
  auto guarded = [&](TComplex value, TComplex factor) {
    double ATOL = 1.0;
    if (MaxPart(value) <= P.ASCLE) {
      value *= RTOL;
      ATOL = P.TOL;
    }
    return value * factor * ATOL;
  };
  for (int32_t k = 0; k < N; ++k) {
    const TComplex ZV = guarded(CWRK[k], HCI * C2);
    const TComplex ZU = guarded(CY[k], HCI * C1);
    CY[k] = ZV - ZU;
    if (CY[k] == 0.0 && EY == 0.0) ++NZ;
  }
}

}  // namespace kalvo::bessel
