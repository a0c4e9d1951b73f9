#include "kernels/bessel/BesselK.h"

#include <algorithm>
#include <cmath>

#include "kernels/bessel/BesselHelpers.h"

namespace kalvo::bessel {

namespace {

constexpr double R1 = 2.0;  // |z| up to which the series branch is used
constexpr int32_t KMAX = 30;
constexpr double PI = 3.141592653589793;
constexpr double RTHPI = 1.2533141373155003;  // sqrt(pi/2)
constexpr double SPI = 1.909859317102744;     // 6/pi
constexpr double HPI = 1.5707963267948966;
constexpr double FPI = 1.8976999933151775;
constexpr double TTH = 0.6666666666666666;

// Coefficients of the series for small fractional order (from the Maclaurin series of 1/Gamma).
constexpr double CC[8] = {0.5772156649015329,    -0.04200263503409524,    -0.04219773455554433,
                          0.0072189432466631,    -0.00021524167411495098, -2.013485478078824e-05,
                          1.133027231981696e-06, 6.116095104481416e-09};

// One step up in order of the K recurrence K(nu+1) = K(nu-1) + (2 nu / z) K(nu); CK holds 2 nu / z.
inline void StepUp(TComplex& S1, TComplex& S2, TComplex& CK, TComplex RZ) {
  const TComplex ST = S2;
  S2 = CK * S2 + S1;
  S1 = ST;
  CK += RZ;
}

// A member carried as S = w with true value w e^(-ZD), ALAS = ln|S|: when it is above the exponent
// limit, forms the true value times 1/TOL in C and returns whether C passes the underflow test.
bool UnscaledCarried(TComplex S, double ALAS, TComplex ZD, double ASCLE, double TOL, double ELIM,
                     TComplex& C) {
  if (ALAS - ZD.real() < -ELIM) return false;
  const TComplex W = CLog(S) - ZD;
  C = (std::exp(W.real()) / TOL) * Cis(W.imag());
  return CUCHK(C, ASCLE, TOL) == 0;
}

// Order DNU and DNU + 1 of K by Temme's series, |z| <= 2. S1 = K(DNU), S2 = K(DNU+1) * z/2 (the
// caller applies RZ); S2 is not accumulated when only K(DNU) is wanted. ReSMU steers the choice of
// scale.
struct TTemmePair {
  TComplex S1;
  TComplex S2;
  double ReSMU;
};

TTemmePair TemmeSeries(TComplex Z, double DNU, double DNU2, double CAZ, TComplex RZ, double TOL,
                       bool withSecond) {
  TComplex SMU = CLog(RZ);
  const TComplex FMU = SMU * DNU;
  TComplex CSH, CCH;
  CSHCH(FMU, CSH, CCH);
  double FC = 1.0;
  if (DNU != 0.0) {
    FC = DNU * PI / std::sin(DNU * PI);
    SMU = CSH / DNU;
  }

  // T2 = 1/Gamma(1+DNU), T1 = 1/Gamma(1-DNU); G1 by its small-order series near DNU = 0.
  int32_t ierr;
  const double T2 = std::exp(-GAMLN(1.0 + DNU, ierr));
  const double T1 = 1.0 / (T2 * FC);
  double G1;
  if (std::abs(DNU) > 0.1) {
    G1 = (T1 - T2) / (DNU + DNU);
  } else {
    double S = CC[0];
    double power = 1.0;
    for (int k = 1; k < 8; ++k) {
      power *= DNU2;
      const double term = CC[k] * power;
      S += term;
      if (std::abs(term) < TOL) break;
    }
    G1 = -S;
  }
  const double G2 = 0.5 * (T1 + T2) * FC;
  G1 *= FC;

  TComplex F = G1 * CCH + SMU * G2;
  const TComplex PT = std::exp(FMU);
  TComplex P = (0.5 / T2) * PT;
  TComplex Q = (0.5 / T1) / PT;
  TTemmePair R{F, P, SMU.real()};

  // Sum the series; after k terms the bound A1 is (|z|^2/4)^k / k! <= 1/k!, so it ends within 18
  // terms (and at once when |z| is not a number).
  if (CAZ >= TOL) {
    const TComplex CZ = Z * Z * 0.25;
    const double T1S = 0.25 * CAZ * CAZ;
    double AK = 1.0, A1 = 1.0, BK = 1.0 - DNU2;
    TComplex CK = 1.0;
    do {
      F = (F * AK + P + Q) / BK;
      P = P / (AK - DNU);
      Q = Q / (AK + DNU);
      const double RK = 1.0 / AK;
      CK = CK * CZ * RK;
      R.S1 += CK * F;
      if (withSecond) R.S2 += CK * (P - F * AK);
      A1 = A1 * T1S * RK;
      BK = BK + AK + AK + 1.0;
      AK += 1.0;
    } while (A1 > TOL);
  }
  return R;
}

// Index from which the Miller recurrence of the large-|z| branch starts, or -1 when the forward
// recurrence that estimates it does not meet its test within KMAX steps. FHS = |1/4 - DNU^2|,
// AK = |cos(pi DNU)|.
int32_t MillerStartIndex(TComplex Z, double CAZ, double AK, double FHS, double TOL) {
  double T1 = (I1MACH(14) - 1) * D1MACH(5) * 3.321928094;
  T1 = std::clamp(T1, 12.0, 60.0);
  const double T2 = TTH * T1 - 6.0;
  const double R2 = T2;
  const double theta = Z.real() == 0.0 ? HPI : std::abs(std::atan(Z.imag() / Z.real()));

  double FK;
  if (CAZ >= R2) {
    // Forward-recurrence estimate, corrected for the angle of z.
    const double ETEST = AK / (PI * CAZ * TOL);
    FK = 1.0;
    if (ETEST >= 1.0) {
      double FKS = 2.0, RK = CAZ + CAZ + 2.0, A1 = 0.0, A2 = 1.0;
      bool met = false;
      for (int32_t step = 0; step < KMAX && !met; ++step) {
        const double AKS = FHS / FKS;
        const double BK = RK / (FK + 1.0);
        const double ST = A2;
        A2 = BK * A2 - AKS * A1;
        A1 = ST;
        RK += 2.0;
        FKS = FKS + FK + FK + 2.0;
        FHS = FHS + FK + FK;
        FK += 1.0;
        met = std::abs(A2) * FK > ETEST;
      }
      if (!met) return -1;
      FK += SPI * theta * std::sqrt(T2 / CAZ);
    }
  } else {
    // Closed-form estimate for moderate |z|.
    const double A2 = std::sqrt(CAZ);
    double AKE = FPI * AK / (TOL * std::sqrt(A2));
    const double AA = 3.0 * theta / (1.0 + CAZ);
    const double BB = 14.7 * theta / (28.0 + CAZ);
    AKE = (std::log(AKE) + CAZ * std::cos(AA) / (1.0 + 0.008 * CAZ)) / std::cos(BB);
    FK = 0.12125 * AKE * AKE / CAZ + 1.5;
  }
  return static_cast<int32_t>(FK);
}

// Orders DNU and DNU + 1 of K for |z| > 2 (or |DNU| = 1/2) by the Miller backward recurrence
// normalised with the asymptotic factor COEF = sqrt(pi/(2z)) (times e^-z unless carried). Returns
// false when the start index is not found. S2 is set equal to S1 when only K(DNU) is wanted.
bool MillerLargeZ(TComplex Z, double DNU, double DNU2, double CAZ, TComplex COEF, double TOL,
                  bool withSecond, TComplex& S1, TComplex& S2) {
  // Half-odd-integer orders: the asymptotic series ends after its first term.
  const double AK = std::abs(std::cos(PI * DNU));
  const double FHS = std::abs(0.25 - DNU2);
  if (std::abs(DNU) == 0.5 || AK == 0.0 || FHS == 0.0) {
    S1 = S2 = COEF;
    return true;
  }

  const int32_t K = MillerStartIndex(Z, CAZ, AK, FHS, TOL);
  if (K < 0) return false;

  // Backward recurrence; CS sums the members for the normalisation.
  double FK = K;
  double FKS = FK * FK;
  TComplex P1 = 0.0, P2 = TOL, CS = P2;
  for (int32_t i = 0; i < K; ++i) {
    const double A1 = FKS - FK;
    const double A2 = (FKS + FK) / (A1 + FHS);
    const double RK = 2.0 / (FK + 1.0);
    const TComplex T((FK + Z.real()) * RK, Z.imag() * RK);
    const TComplex PT = P2;
    P2 = (P2 * T - P1) * A2;
    P1 = PT;
    CS += P2;
    FKS = A1 - FK + 1.0;
    FK -= 1.0;
  }

  // S1 = COEF P2 / CS, formed as products so that |CS|^2 is never computed.
  const double ACS = ZABS(CS);
  S1 = COEF * (P2 / ACS) * (std::conj(CS) / ACS);
  if (!withSecond) {
    S2 = S1;
    return true;
  }
  const double AP2 = ZABS(P2);
  const TComplex ratio = (P1 / AP2) * (std::conj(P2) / AP2);
  S2 = S1 * (1.0 + (DNU + 0.5 - ratio) / Z);
  return true;
}

// Steps the carried pair up from its current order and stores members FIRST..N (1-based) of Y,
// raising the scale state as the members grow.
void StoreUpward(TComplex* Y, int32_t FIRST, int32_t N, TComplex& S1, TComplex& S2, TComplex& CK,
                 TComplex RZ, int32_t& KFLAG, const TScaleLevels& L) {
  for (int32_t I = FIRST; I <= N; ++I) {
    StepUp(S1, S2, CK, RZ);
    Y[I - 1] = S2 * L.CSR[KFLAG];
    AdvanceScaleState(L, S1, S2, KFLAG);
  }
}

// Forward recurrence of a pair carried as K e^ZD (Re z beyond ALIM), up to INU steps, until two
// consecutive members are representable. On success S1, S2 hold those members as true values times
// 1/TOL and STOP the step that reached the second. Without success ZD holds the reduced argument of
// the carried pair (whole multiples of ELIM taken off its real part as the pair grows).
bool FindRepresentablePair(TComplex& S1, TComplex& S2, TComplex& CK, TComplex RZ, int32_t INU,
                           TComplex& ZD, double ASCLE, double TOL, double ELIM, int32_t& STOP) {
  const double HELIM = 0.5 * ELIM;
  const double ELM = std::exp(-ELIM);
  int32_t IC = -1;
  TComplex last;
  for (int32_t I = 1; I <= INU; ++I) {
    StepUp(S1, S2, CK, RZ);
    const double ALAS = std::log(ZABS(S2));
    TComplex C;
    if (UnscaledCarried(S2, ALAS, ZD, ASCLE, TOL, ELIM, C)) {
      if (IC == I - 1) {
        S1 = last;
        S2 = C;
        STOP = I;
        return true;
      }
      last = C;
      IC = I;
    } else if (ALAS >= HELIM) {
      S1 *= ELM;
      S2 *= ELM;
      ZD = {ZD.real() - ELIM, ZD.imag()};
    }
  }
  return false;
}

}  // namespace

void CBKNU(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ, double TOL,
           double ELIM, double ALIM) {
  NZ = 0;
  if (!UsableArguments(Z, FNU) || N < 1) {
    NZ = -2;
    return;
  }

  // Set-up: INU + DNU = FNU with -1/2 <= DNU < 1/2.
  const double CAZ = ZABS(Z);
  const TScaleLevels L(TOL);
  const TComplex RZ = 2.0 / Z;
  int32_t INU = static_cast<int32_t>(FNU + 0.5);
  const double DNU = FNU - INU;
  const double DNU2 = std::abs(DNU) > TOL ? DNU * DNU : 0.0;
  const bool onlyFirst = INU == 0 && N == 1;  // one member of order below 1/2

  // The two lowest orders DNU and DNU + 1, carried in scale state KFLAG. carriedByExp: the pair
  // carries K e^z because e^(-Re z) underflows, and is finished by CKSCL.
  TComplex S1, S2;
  int32_t KFLAG = 2;
  bool carriedByExp = false;
  if (std::abs(DNU) != 0.5 && CAZ <= R1) {
    const TTemmePair T = TemmeSeries(Z, DNU, DNU2, CAZ, RZ, TOL, !onlyFirst);
    if (onlyFirst) {
      Y[0] = KODE == 2 ? T.S1 * std::exp(Z) : T.S1;
      return;
    }
    KFLAG = (FNU + 1.0) * std::abs(T.ReSMU) > ALIM ? 3 : 2;
    S1 = T.S1 * L.CSS[KFLAG];
    S2 = T.S2 * L.CSS[KFLAG] * RZ;
    if (KODE == 2) {
      const TComplex EZ = std::exp(Z);
      S1 *= EZ;
      S2 *= EZ;
    }
  } else {
    TComplex COEF = RTHPI / CSqrt(Z);
    if (KODE == 1) {
      if (Z.real() > ALIM) {
        carriedByExp = true;
      } else {
        COEF = COEF * std::exp(-Z.real()) * TComplex(std::cos(Z.imag()), -std::sin(Z.imag()));
      }
    }
    if (!MillerLargeZ(Z, DNU, DNU2, CAZ, COEF, TOL, !onlyFirst, S1, S2)) {
      NZ = -2;
      return;
    }
  }

  // Forward recurrence on the order up to FNU (and FNU + 1 when N > 1).
  TComplex CK = (DNU + 1.0) * RZ;
  if (N == 1) --INU;
  TComplex ZD = Z;
  int32_t FIRST = 1;
  if (INU > 0 && carriedByExp) {
    int32_t STOP = 0;
    if (FindRepresentablePair(S1, S2, CK, RZ, INU, ZD, L.BRY[1], TOL, ELIM, STOP)) {
      carriedByExp = false;
      KFLAG = 1;
      FIRST = STOP + 1;
    }
  }
  if (!carriedByExp) {
    for (int32_t I = FIRST; I <= INU; ++I) {
      StepUp(S1, S2, CK, RZ);
      AdvanceScaleState(L, S1, S2, KFLAG);
    }
  }
  if (N == 1) S1 = S2;

  if (!carriedByExp) {
    // Store the sequence in true values.
    Y[0] = S1 * L.CSR[KFLAG];
    if (N == 1) return;
    Y[1] = S2 * L.CSR[KFLAG];
    StoreUpward(Y, 3, N, S1, S2, CK, RZ, KFLAG, L);
    return;
  }

  // The pair still carries e^z: leading members that underflow become zeros, the rest goes on from
  // the first two representable members in state 1.
  Y[0] = S1;
  if (N > 1) Y[1] = S2;
  CKSCL(ZD, FNU, N, Y, NZ, RZ, L.BRY[1], TOL, ELIM);
  const int32_t left = N - NZ;
  if (left <= 0) return;
  S1 = Y[NZ];
  Y[NZ] = S1 * TOL;
  if (left == 1) return;
  S2 = Y[NZ + 1];
  Y[NZ + 1] = S2 * TOL;
  if (left == 2) return;
  CK = (FNU + NZ + 1.0) * RZ;
  KFLAG = 1;
  StoreUpward(Y, NZ + 3, N, S1, S2, CK, RZ, KFLAG, L);
}

void CKSCL(TComplex ZR, double FNU, int32_t N, TComplex* Y, int32_t& NZ, TComplex RZ, double ASCLE,
           double TOL, double ELIM) {
  NZ = 0;
  int32_t IC = 0;
  const int32_t NN = std::min(2, N);

  // The first two members on their own.
  TComplex CY[2];
  for (int32_t I = 1; I <= NN; ++I) {
    const TComplex S1 = Y[I - 1];
    CY[I - 1] = S1;
    ++NZ;
    Y[I - 1] = 0.0;
    TComplex C;
    if (UnscaledCarried(S1, std::log(ZABS(S1)), ZR, ASCLE, TOL, ELIM, C)) {
      Y[I - 1] = C;
      --NZ;
      IC = I;
    }
  }
  if (N == 1) return;
  if (IC <= 1) {  // the second member is not representable
    Y[0] = 0.0;
    NZ = 2;
  }
  if (N == 2 || NZ == 0) return;

  // Recur until two consecutive members are representable.
  TComplex CK = (FNU + 1.0) * RZ;
  TComplex S1 = CY[0], S2 = CY[1];
  const double HELIM = 0.5 * ELIM;
  const double ELM = std::exp(-ELIM);
  TComplex ZD = ZR;
  bool found = false;
  for (int32_t I = 3; I <= N && !found; ++I) {
    StepUp(S1, S2, CK, RZ);
    const double ALAS = std::log(ZABS(S2));
    Y[I - 1] = 0.0;
    TComplex C;
    if (UnscaledCarried(S2, ALAS, ZD, ASCLE, TOL, ELIM, C)) {
      Y[I - 1] = C;
      if (IC == I - 1) {
        NZ = I - 2;
        found = true;
      } else {
        IC = I;
      }
    } else if (ALAS >= HELIM) {
      S1 *= ELM;
      S2 *= ELM;
      ZD = {ZD.real() - ELIM, ZR.imag()};
    }
  }
  if (!found) NZ = IC == N ? N - 1 : N;
  std::fill(Y, Y + NZ, TComplex(0.0));
}

void CS1S2(TComplex ZR, TComplex& S1, TComplex& S2, int32_t& NZ, double ASCLE, double ALIM,
           int32_t& IUF) {
  NZ = 0;
  double AS1 = ZABS(S1);
  const double AS2 = ZABS(S2);
  if ((S1.real() != 0.0 || S1.imag() != 0.0) && AS1 != 0.0) {
    const double ALN = std::log(AS1) - 2.0 * ZR.real();
    const TComplex S1D = S1;
    S1 = 0.0;
    AS1 = 0.0;
    if (ALN >= -ALIM) {
      S1 = std::exp(CLog(S1D) - 2.0 * ZR);
      AS1 = ZABS(S1);
      ++IUF;
    }
  }
  if (std::max(AS1, AS2) > ASCLE) return;
  S1 = 0.0;
  S2 = 0.0;
  NZ = 1;
  IUF = 0;
}

}  // namespace kalvo::bessel
