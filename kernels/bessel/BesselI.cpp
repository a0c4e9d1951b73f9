#include "kernels/bessel/BesselI.h"

#include <algorithm>
#include <cmath>

#include "kernels/bessel/BesselHelpers.h"
#include "kernels/bessel/BesselK.h"

namespace kalvo::bessel {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double RTPI = 0.15915494309189535;  // 1/(2 pi)
constexpr int32_t kMillerSearchSteps = 80;

// The forward search of CRATI has no step limit of its own: near the turning point (order ~ |z|)
// its members grow slowly, and the backward pass then runs over about |z| orders. The drivers reach
// it with |z| below the large-order threshold only; this budget (about 50 ms of work) leaves ample
// room and turns astronomically large |z| into a failure report instead of hours of work.
constexpr double kRatioStepBudget = 16777216.0;

// Backward recurrence I(nu-1) = (2 nu / z) I(nu) + I(nu+1) for Y(K), K = FROM down to 1 (1-based).
void RecurDownward(TComplex* Y, int32_t FROM, double FNU, TComplex RZ) {
  for (int32_t K = FROM; K >= 1; --K) {
    const double AK = K;
    Y[K - 1] = (AK + FNU) * RZ * Y[K] + Y[K + 1];
  }
}

// Sum of the power series of I(nu, z) / ((z/2)^nu / Gamma(nu+1)) with CZ = z^2/4, FNUP = nu + 1,
// until the bound of the remaining terms falls to ATOL.
TComplex PowerSeriesSum(TComplex CZ, double ACZ, double FNUP, double ATOL, double TOL) {
  TComplex S1 = 1.0;
  if (ACZ < TOL * FNUP) return S1;
  TComplex term = 1.0;
  double AK = FNUP + 2.0;
  double S = FNUP;  // runs through k (nu + k)
  double AA = 2.0;
  do {
    const double RS = 1.0 / S;
    term = term * CZ * RS;
    S1 += term;
    S += AK;
    AK += 2.0;
    AA = AA * ACZ * RS;
  } while (AA > ATOL);
  return S1;
}

}  // namespace

void CSERI(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ, double TOL,
           double ELIM, double ALIM) {
  NZ = 0;
  const double AZ = ZABS(Z);
  auto setOriginValues = [&] {
    Y[0] = FNU == 0.0 ? 1.0 : 0.0;
    std::fill(Y + 1, Y + N, TComplex(0.0));
  };
  if (AZ == 0.0) {
    setOriginValues();
    return;
  }
  const double ARM = 1000.0 * D1MACH(1);
  const double RTR1 = std::sqrt(ARM);
  if (AZ < ARM) {
    setOriginValues();
    NZ = FNU == 0.0 ? N - 1 : N;
    return;
  }

  const TComplex HZ = 0.5 * Z;
  const TComplex CZ = AZ > RTR1 ? HZ * HZ : TComplex(0.0);
  const double ACZ = ZABS(CZ);
  const TComplex CK = CLog(HZ);
  int32_t NN = N;

  // Scaling for members near underflow: once set, members are carried times 1/TOL (SS) and stored
  // times TOL (CRSC), for the rest of the call.
  bool IFLAG = false;
  double SS = 1.0, CRSC = 1.0, ASCLE = 0.0;
  TComplex W[2];

  // Each pass sums the series for the two top members of the open part 1..NN; a top member that
  // underflows is zeroed and the next pass starts one order lower.
  for (;;) {
    double DFNU = FNU + (NN - 1);
    double FNUP = DFNU + 1.0;
    int32_t ierr;
    TComplex AK1 = CK * DFNU - GAMLN(FNUP, ierr);
    if (KODE == 2) AK1 -= Z.real();
    const double RAK1 = AK1.real();

    bool underflow = RAK1 <= -ELIM;
    if (!underflow) {
      if (RAK1 <= -ALIM) {
        IFLAG = true;
        SS = 1.0 / TOL;
        CRSC = TOL;
        ASCLE = ARM * SS;
      }
      double AA = std::exp(RAK1);
      if (IFLAG) AA *= SS;
      TComplex COEF = AA * Cis(AK1.imag());
      const double ATOL = TOL * ACZ / FNUP;
      const int32_t IL = std::min(2, NN);
      for (int32_t I = 1; I <= IL; ++I) {
        DFNU = FNU + (NN - I);
        FNUP = DFNU + 1.0;
        const TComplex S2 = PowerSeriesSum(CZ, ACZ, FNUP, ATOL, TOL) * COEF;
        W[I - 1] = S2;
        if (IFLAG && CUCHK(S2, ASCLE, TOL) != 0) {
          underflow = true;
          break;
        }
        Y[NN - I] = S2 * CRSC;
        if (I < IL) COEF = COEF * DFNU / HZ;
      }
    }

    if (!underflow) break;
    ++NZ;
    Y[NN - 1] = 0.0;
    if (ACZ > DFNU) {  // |z|^2/4 beyond the order: the series is not usable for the rest
      NZ = -NZ;
      return;
    }
    if (--NN == 0) return;
  }

  // Lower members by backward recurrence; scaled members are recurred in carried form until they
  // are large enough to be stored.
  if (NN <= 2) return;
  const TComplex RZ = 2.0 / Z;
  int32_t K = NN - 2;
  if (IFLAG) {
    TComplex S1 = W[0], S2 = W[1];
    bool carried = true;
    for (; K >= 1 && carried; --K) {
      const TComplex ST = S2;
      S2 = S1 + (K + FNU) * RZ * S2;
      S1 = ST;
      const TComplex stored = S2 * TOL;
      Y[K - 1] = stored;
      carried = ZABS(stored) <= ASCLE;
    }
  }
  RecurDownward(Y, K, FNU, RZ);
}

void CASYI(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ, double RL,
           double TOL, double ELIM, double ALIM) {
  NZ = 0;
  if (!UsableArguments(Z, FNU)) {
    NZ = -2;
    return;
  }
  const double AZ = ZABS(Z);
  const double X = Z.real();
  const double ARM = 1000.0 * D1MACH(1);
  const double RTR1 = std::sqrt(ARM);
  const int32_t IL = std::min(2, N);
  const double DFNU = FNU + (N - IL);

  // Leading factor e^z / sqrt(2 pi z); with KODE = 2 only e^(i Im z).
  TComplex AK1 = CSqrt(RTPI / Z);
  const TComplex CZ = KODE == 2 ? TComplex(0.0, Z.imag()) : Z;
  const double ACZ = CZ.real();
  if (std::abs(ACZ) > ELIM) {
    NZ = -1;
    return;
  }
  const double DNU2 = DFNU + DFNU;
  const bool factorAtEnd = std::abs(ACZ) > ALIM && N > 2;
  if (!factorAtEnd) AK1 *= std::exp(CZ);

  double FDN = DNU2 > RTR1 ? DNU2 * DNU2 : 0.0;
  const TComplex EZ = 8.0 * Z;
  const double AEZ = 8.0 * AZ;
  const double S = TOL / AEZ;
  const int32_t JL = static_cast<int32_t>(RL + RL) + 2;

  // P1 = e^(+-i pi (FNU + N - IL + 1/2)) for the exponentially small e^(-z) series, from the
  // fractional part of FNU and the parity of the integer part so that large orders lose no
  // significance.
  TComplex P1 = 0.0;
  if (Z.imag() != 0.0) {
    const double INU = std::trunc(FNU);
    const double ARG = (FNU - INU) * PI;
    P1 = {-std::sin(ARG), std::cos(ARG)};
    if (Z.imag() < 0.0) P1 = std::conj(P1);
    if (IsOddInteger(INU + (N - IL))) P1 = -P1;
  }

  // The two top members by the expansion.
  for (int32_t K = 1; K <= IL; ++K) {
    double SQK = FDN - 1.0;
    const double ATOL = S * std::abs(SQK);
    double SGN = 1.0;
    TComplex CS1 = 1.0, CS2 = 1.0, CK = 1.0;
    double AK = 0.0, AA = 1.0, BB = AEZ;
    TComplex DK = EZ;
    bool converged = false;
    for (int32_t J = 1; J <= JL && !converged; ++J) {
      CK = CK * SQK / DK;
      CS2 += CK;
      SGN = -SGN;
      CS1 += SGN * CK;
      DK += EZ;
      AA = AA * std::abs(SQK) / BB;
      BB += AEZ;
      AK += 8.0;
      SQK -= AK;
      converged = AA <= ATOL;
    }
    if (!converged) {
      NZ = -2;
      return;
    }
    TComplex S2 = CS1;
    if (X + X < ELIM) S2 += P1 * CS2 * std::exp(-2.0 * Z);
    FDN = FDN + 8.0 * DFNU + 4.0;
    P1 = -P1;
    Y[N - IL + K - 1] = S2 * AK1;
  }

  if (N <= 2) return;
  RecurDownward(Y, N - 2, FNU, 2.0 / Z);
  if (factorAtEnd) {
    const TComplex EC = std::exp(CZ);
    for (int32_t I = 0; I < N; ++I) Y[I] *= EC;
  }
}

void CMLRI(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ, double TOL) {
  NZ = 0;
  const double AZ = ZABS(Z);
  if (!UsableArguments(Z, FNU) || AZ > kLargestOrder) {
    NZ = -2;
    return;
  }
  const double SCLE = 1000.0 * D1MACH(1) / TOL;
  const int64_t IAZ = static_cast<int64_t>(AZ);
  const int64_t IFNU = static_cast<int64_t>(FNU);
  const int64_t INU = IFNU + N - 1;
  const TComplex RZ = 2.0 / Z;

  // Truncation index for the normalising sum: forward recurrence until the members outgrow the
  // bound.
  double AT = IAZ + 1.0;
  TComplex CK = AT / Z;
  TComplex P1 = 0.0, P2 = 1.0;
  double ACK = (AT + 1.0) / AZ;
  const double RHO = ACK + std::sqrt(ACK * ACK - 1.0);
  const double RHO2 = RHO * RHO;
  double TST = (RHO2 + RHO2) / ((RHO2 - 1.0) * (RHO - 1.0)) / TOL;
  double AK = AT;
  int32_t I = 0;
  bool found = false;
  for (int32_t step = 1; step <= kMillerSearchSteps && !found; ++step) {
    const TComplex PT = P2;
    P2 = P1 - CK * P2;
    P1 = PT;
    CK += RZ;
    found = ZABS(P2) > TST * AK * AK;
    AK += 1.0;
    I = step;
  }
  if (!found) {
    NZ = -2;
    return;
  }
  ++I;

  // Truncation index for the ratios, needed when the top order lies at or above |z|.
  int64_t K = 0;
  if (INU >= IAZ) {
    P1 = 0.0;
    P2 = 1.0;
    AT = static_cast<double>(INU) + 1.0;
    CK = AT / Z;
    ACK = AT / AZ;
    TST = std::sqrt(ACK / TOL);
    bool secondPass = false;
    found = false;
    for (int32_t step = 1; step <= kMillerSearchSteps && !found; ++step) {
      const TComplex PT = P2;
      P2 = P1 - CK * P2;
      P1 = PT;
      CK += RZ;
      K = step;
      const double AP = ZABS(P2);
      if (AP < TST) continue;
      if (secondPass) {
        found = true;
      } else {
        // Refine the bound by the observed growth and search on.
        ACK = ZABS(CK);
        const double FLAM = ACK + std::sqrt(ACK * ACK - 1.0);
        const double FKAP = AP / ZABS(P1);
        const double R = std::min(FLAM, FKAP);
        TST *= std::sqrt(R / (R * R - 1.0));
        secondPass = true;
      }
    }
    if (!found) {
      NZ = -2;
      return;
    }
  }

  // Backward recurrence from KK, summing the Neumann-type series for the normalisation.
  ++K;
  const int64_t KK = std::max(I + IAZ, K + INU);
  double FKK = static_cast<double>(KK);
  P1 = 0.0;
  P2 = SCLE;
  const double FNF = FNU - static_cast<double>(IFNU);
  const double TFNF = FNF + FNF;
  int32_t ierr;
  double BK =
      std::exp(GAMLN(FKK + TFNF + 1.0, ierr) - GAMLN(FKK + 1.0, ierr) - GAMLN(TFNF + 1.0, ierr));
  TComplex SUM = 0.0;
  auto recurDown = [&] {
    const TComplex PT = P2;
    P2 = P1 + (FKK + FNF) * RZ * P2;
    P1 = PT;
    const double AKF = 1.0 - TFNF / (FKK + TFNF);
    const double ACKF = BK * AKF;
    SUM += (ACKF + BK) * P1;
    BK = ACKF;
    FKK -= 1.0;
  };
  for (int64_t s = 0; s < KK - INU; ++s) recurDown();
  Y[N - 1] = P2;
  for (int32_t J = 2; J <= N; ++J) {
    recurDown();
    Y[N - J] = P2;
  }
  for (int64_t s = 0; s < IFNU; ++s) recurDown();

  // Normalise: I(FNF, z) + the sum equals e^z (z/2)^FNF / Gamma(1 + FNF); the quotient is formed
  // with conj(P2)/|P2| so that |P2|^2 is never computed.
  TComplex PT = KODE == 2 ? TComplex(0.0, Z.imag()) : Z;
  P1 = -FNF * CLog(RZ) + PT;
  PT = P1 - GAMLN(1.0 + FNF, ierr);
  P2 += SUM;
  const double AP = ZABS(P2);
  const TComplex CKN = std::exp(PT) / AP;
  const TComplex CNORM = CKN * (std::conj(P2) / AP);
  for (int32_t J = 0; J < N; ++J) Y[J] *= CNORM;
}

bool CRATI(TComplex Z, double FNU, int32_t N, TComplex* CY, double TOL) {
  const double AZ = ZABS(Z);
  if (!UsableArguments(Z, FNU) || AZ == 0.0) return false;
  const double INU = std::trunc(FNU);
  const double IDNU = INU + (N - 1);
  const double MAGZ = std::trunc(AZ);
  const double FNUP = std::max(MAGZ + 1.0, IDNU);
  const double ID = std::min(IDNU - MAGZ - 1.0, 0.0);
  const TComplex RZ = 2.0 / Z;

  // Forward recurrence from order FNUP until the members have grown past the test twice; the second
  // test is sharpened by the growth rate observed at the first.
  TComplex T1 = FNUP * RZ;
  TComplex P2 = -T1, P1 = 1.0;
  T1 += RZ;
  double AP2 = ZABS(P2), AP1 = 1.0;
  const double TEST1 = std::sqrt((AP2 + AP2) / TOL);
  double TEST = TEST1;
  double K = 1.0;
  for (int pass = 1; pass <= 2; ++pass) {
    do {
      if (K > kRatioStepBudget || !std::isfinite(AP2)) return false;
      K += 1.0;
      AP1 = AP2;
      const TComplex PT = P2;
      P2 = P1 - T1 * P2;
      P1 = PT;
      T1 += RZ;
      AP2 = ZABS(P2);
    } while (!(AP1 > TEST));
    if (pass == 1) {
      const double AK = ZABS(T1) * 0.5;
      const double FLAM = AK + std::sqrt(AK * AK - 1.0);
      const double RHO = std::min(AP2 / AP1, FLAM);
      TEST = TEST1 * std::sqrt(RHO / (RHO * RHO - 1.0));
    }
  }

  // Backward recurrence from the start index down to the top order.
  const double KK = K + 1.0 - ID;
  if (KK > kRatioStepBudget) return false;
  const double DFNU = FNU + (N - 1);
  double T = KK;
  TComplex Q1 = 1.0 / AP2, Q2 = 0.0;
  for (double i = 0.0; i < KK; i += 1.0) {
    const TComplex PT = Q1;
    Q1 = RZ * (DFNU + T) * Q1 + Q2;
    Q2 = PT;
    T -= 1.0;
  }
  // Members beyond the range of doubles (|z| far outside the region the drivers use this method in)
  // would leave no valid ratio.
  if (!FiniteArgument(Q1) || !FiniteArgument(Q2)) return false;
  if (Q1 == TComplex(0.0)) Q1 = {TOL, TOL};
  CY[N - 1] = Q2 / Q1;
  if (N == 1) return true;

  // Lower ratios: r(k) = 1 / (2 (FNU + k) / z + r(k+1)).
  const TComplex CDFNU = FNU * RZ;
  for (int32_t J = N - 1; J >= 1; --J) {
    TComplex PT = CDFNU + static_cast<double>(J) * RZ + CY[J];
    if (PT == TComplex(0.0)) PT = {TOL, TOL};
    CY[J - 1] = 1.0 / PT;
  }
  return true;
}

void CWRSK(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ, TComplex* CW,
           double TOL, double ELIM, double ALIM) {
  NZ = 0;
  int32_t NW;
  CBKNU(Z, FNU, KODE, 2, CW, NW, TOL, ELIM, ALIM);
  if (NW != 0) {
    NZ = NW == -2 ? -2 : -1;
    return;
  }
  if (!CRATI(Z, FNU, N, Y, TOL)) {
    NZ = -2;
    return;
  }

  // I(FNU) = 1 / (z (K(FNU+1) + r(1) K(FNU))) from the Wronskian, with the K pair rescaled when it
  // lies near an exponent limit; with KODE = 2 the factor e^(i Im z) turns e^z-scaled K into e^-Re
  // z-scaled I.
  TComplex CINU = KODE == 1 ? TComplex(1.0) : Cis(Z.imag());
  const double ACW = ZABS(CW[1]);
  const double ASCLE = 1000.0 * D1MACH(1) / TOL;
  double CSCL = 1.0;
  if (ACW <= ASCLE) {
    CSCL = 1.0 / TOL;
  } else if (ACW >= 1.0 / ASCLE) {
    CSCL = TOL;
  }
  const TComplex C1 = CW[0] * CSCL;
  const TComplex C2 = CW[1] * CSCL;
  TComplex ST = Y[0];
  TComplex CT = Z * (C2 + ST * C1);
  const double RCT = 1.0 / ZABS(CT);
  CT = std::conj(CT) * RCT;
  CINU = CINU * RCT * CT;

  // Higher members from the ratios.
  Y[0] = CINU * CSCL;
  for (int32_t I = 2; I <= N; ++I) {
    CINU = ST * CINU;
    ST = Y[I - 1];
    Y[I - 1] = CINU * CSCL;
  }
}

}  // namespace kalvo::bessel
