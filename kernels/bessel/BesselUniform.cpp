#include "kernels/bessel/BesselUniform.h"

#include <algorithm>
#include <cmath>

#include "kernels/bessel/BesselHelpers.h"
#include "kernels/bessel/gen/UniformTables.h"

namespace kalvo::bessel {

namespace {

namespace tables = uniform_tables;

constexpr double CON_I = 0.3989422804014327;  // 1/sqrt(2 pi)
constexpr double CON_K = 1.2533141373155003;  // sqrt(pi/2)
constexpr double EX2 = 0.6666666666666666;
constexpr double HPI = 1.5707963267948966;
constexpr double PI = 3.141592653589793;
constexpr double THPI = 4.71238898038469;
constexpr int32_t kSeriesTerms = 30;  // power-series coefficients per block in W2
constexpr int32_t kDebyeTerms = 15;   // Debye terms u_0..u_14
constexpr int32_t kDirectPolys = 14;  // Debye polynomials u_0..u_13 of the direct form

// Arguments this small relative to the order give fixed parameters whose exponent marks the I
// member as underflowed (and the K member as overflowing).
double SmallArgumentBound() { return 1000.0 * D1MACH(1); }

bool SmallArgument(TComplex Z, double FNU, double TEST) {
  const double AC = FNU * TEST;
  return std::abs(Z.real()) <= AC && std::abs(Z.imag()) <= AC;
}

// Debye coefficient C(L), 1-based.
double DebyeC(int32_t L) { return tables::C[L - 1]; }

// Common values of the two forms of the Airy-type expansion.
struct TAiryTypeInput {
  TComplex ZB;  // z / nu
  TComplex W2;  // 1 - (z/nu)^2
  double AW2;   // |W2|
  double FNU;
  double RFNU;   // 1/nu
  double RFNU2;  // 1/nu^2
  double FN23;   // nu^(2/3)
  double RFN13;  // nu^(-1/3)
  double TOL;
};

struct TAiryTypeOutput {
  TComplex PHI, ARG, ZETA1, ZETA2, ASUM, BSUM;
};

// Power series in W2 near the turning point (|W2| <= 1/4).
void AiryTypeSeries(const TAiryTypeInput& in, bool parametersOnly, TAiryTypeOutput& out) {
  TComplex P[kSeriesTerms];
  double AP[kSeriesTerms];
  P[0] = 1.0;
  AP[0] = 1.0;
  TComplex SUMA = tables::GAMA[0];
  int32_t KMAX = 1;
  if (in.AW2 >= in.TOL) {
    KMAX = kSeriesTerms;
    for (int32_t k = 1; k < kSeriesTerms; ++k) {
      P[k] = P[k - 1] * in.W2;
      SUMA += P[k] * tables::GAMA[k];
      AP[k] = AP[k - 1] * in.AW2;
      if (AP[k] < in.TOL) {
        KMAX = k + 1;
        break;
      }
    }
  }

  // zeta = W2 * SUMA; (2/3) nu zeta^(3/2) = ZETA1 - ZETA2.
  const TComplex ZETA = in.W2 * SUMA;
  out.ARG = ZETA * in.FN23;
  TComplex ZA = CSqrt(SUMA);
  out.ZETA2 = CSqrt(in.W2) * in.FNU;
  out.ZETA1 = out.ZETA2 * (1.0 + ZETA * ZA * EX2);
  ZA = ZA + ZA;
  out.PHI = CSqrt(ZA) * in.RFN13;
  if (parametersOnly) return;

  // A_k and B_k blocks as series in W2, weighted by nu^(-2k), until the weight falls below TOL.
  auto blockSum = [&](const double* coef, double ATOL, bool truncate) {
    TComplex S = 0.0;
    for (int32_t k = 0; k < KMAX; ++k) {
      S += P[k] * coef[k];
      if (truncate && AP[k] < ATOL) break;
    }
    return S;
  };
  TComplex ASUM = 0.0;
  TComplex BSUM = blockSum(tables::BETA, 0.0, false);
  const double BTOL = in.TOL * ZABS(BSUM);
  double ATOL = in.TOL;
  double PP = 1.0;
  bool IAS = false, IBS = false;
  if (in.RFNU2 >= in.TOL) {
    int32_t L1 = 0, L2 = kSeriesTerms;
    for (int32_t IS = 2; IS <= 7; ++IS) {
      ATOL /= in.RFNU2;
      PP *= in.RFNU2;
      if (!IAS) {
        ASUM += blockSum(tables::ALFA + L1, ATOL, true) * PP;
        IAS = PP < in.TOL;
      }
      if (!IBS) {
        BSUM += blockSum(tables::BETA + L2, ATOL, true) * PP;
        IBS = PP < BTOL;
      }
      if (IAS && IBS) break;
      L1 += kSeriesTerms;
      L2 += kSeriesTerms;
    }
  }
  out.ASUM = ASUM + 1.0;
  out.BSUM = BSUM * in.RFNU * in.RFN13;
}

// Direct form away from the turning point (|W2| > 1/4): zeta from its closed form, A_k and B_k from
// the Debye polynomials at t = 1/sqrt(W2). The clamps keep zeta on the branch the Airy-function
// callers expect.
void AiryTypeDirect(const TAiryTypeInput& in, bool parametersOnly, TAiryTypeOutput& out) {
  TComplex W = CSqrt(in.W2);
  W = {std::max(W.real(), 0.0), std::max(W.imag(), 0.0)};
  TComplex ZA = (1.0 + W) / in.ZB;
  TComplex ZC = CLog(ZA);
  ZC = {std::max(ZC.real(), 0.0), std::clamp(ZC.imag(), 0.0, HPI)};
  const TComplex ZTH = 1.5 * (ZC - W);  // zeta^(3/2)
  out.ZETA1 = in.FNU * ZC;
  out.ZETA2 = in.FNU * W;
  const double AZTH = ZABS(ZTH);

  double ANG;
  if (ZTH.real() >= 0.0 && ZTH.imag() < 0.0) {
    ANG = THPI;
  } else if (ZTH.real() == 0.0) {
    ANG = HPI;
  } else {
    ANG = std::atan(ZTH.imag() / ZTH.real());
    if (ZTH.real() < 0.0) ANG += PI;
  }
  const double PP = std::pow(AZTH, EX2);
  ANG *= EX2;
  const TComplex ZETA(PP * std::cos(ANG), std::max(0.0, PP * std::sin(ANG)));
  out.ARG = ZETA * in.FN23;
  const TComplex RTZTA = ZTH / ZETA;  // zeta^(1/2)
  ZA = RTZTA / W;
  out.PHI = CSqrt(ZA + ZA) * in.RFN13;
  if (parametersOnly) return;

  // UP(k+1) = u_k(t) / nu^k; CR(k) and DR(k) are the Airy coefficients times (nu zeta^(3/2))^(-k)
  // (1-based arrays).
  const TComplex TFN = in.RFNU / W;
  const TComplex RZTH = in.RFNU / ZTH;
  const TComplex ZCB = RZTH * tables::AR[1];
  const TComplex T2 = 1.0 / in.W2;
  TComplex UP[kDirectPolys + 1], CR[kDirectPolys + 1], DR[kDirectPolys + 1];
  UP[2] = (T2 * DebyeC(2) + DebyeC(3)) * TFN;
  TComplex BSUM = UP[2] + ZCB;
  TComplex ASUM = 0.0;
  if (in.RFNU >= in.TOL) {
    TComplex PRZTH = RZTH;
    TComplex PTFN = TFN;
    UP[1] = 1.0;
    double PPW = 1.0;
    const double BTOL = in.TOL * (std::abs(BSUM.real()) + std::abs(BSUM.imag()));
    int32_t KS = 0, KP1 = 2, L = 3;
    bool IAS = false, IBS = false;
    for (int32_t LR = 2; LR <= 12; LR += 2) {
      const int32_t LRP1 = LR + 1;
      // Two more Debye terms and Airy coefficients.
      for (int32_t K = LR; K <= LRP1; ++K) {
        ++KS;
        ++KP1;
        ++L;
        TComplex ZAP = DebyeC(L);
        for (int32_t J = 2; J <= KP1; ++J) {
          ++L;
          ZAP = ZAP * T2 + DebyeC(L);
        }
        PTFN *= TFN;
        UP[KP1] = PTFN * ZAP;
        CR[KS] = PRZTH * tables::BR[KS];
        PRZTH *= RZTH;
        DR[KS] = PRZTH * tables::AR[KS + 1];
      }
      PPW *= in.RFNU2;
      if (!IAS) {
        TComplex SUMA = UP[LRP1];
        for (int32_t JR = 1; JR <= LR; ++JR) SUMA += CR[JR] * UP[LRP1 - JR];
        ASUM += SUMA;
        IAS = PPW < in.TOL && std::abs(ASUM.real()) + std::abs(ASUM.imag()) < in.TOL;
      }
      if (!IBS) {
        TComplex SUMB = UP[LR + 2] + UP[LRP1] * ZCB;
        for (int32_t JR = 1; JR <= LR; ++JR) SUMB += DR[JR] * UP[LRP1 - JR];
        BSUM += SUMB;
        IBS = PPW < BTOL && std::abs(BSUM.real()) + std::abs(BSUM.imag()) < in.TOL;
      }
      if (IAS && IBS) break;
    }
  }
  out.ASUM = ASUM + 1.0;
  out.BSUM = -BSUM * in.RFN13 / RTZTA;
}

// Leading factors of the expansion that the pre-test uses for order GNU: PHI, ARG (Airy type only)
// and CZ = -ZETA1 + ZETA2.
void LeadingFactors(bool airyType, TComplex ZR, TComplex ZN, double GNU, int32_t IKFLG, double TOL,
                    TComplex& PHI, TComplex& ARG, TComplex& CZ) {
  TComplex ZETA1, ZETA2;
  if (airyType) {
    TComplex ASUM, BSUM;
    CUNHJ(ZN, GNU, 1, TOL, PHI, ARG, ZETA1, ZETA2, ASUM, BSUM);
  } else {
    TComplex SUM, CWRK[kDebyeWorkSize];
    int32_t INIT = 0;
    CUNIK(ZR, GNU, IKFLG, 1, TOL, INIT, PHI, ZETA1, ZETA2, SUM, CWRK);
    ARG = 0.0;
  }
  CZ = -ZETA1 + ZETA2;
}

// The exponent estimate with the other leading factors: ln|PHI|, and for the Airy type the
// asymptotic size of the Airy function, -ln|ARG|/4 - ln(2 sqrt(pi)).
double Refined(double RCZ, TComplex PHI, TComplex ARG, bool airyType) {
  RCZ += std::log(ZABS(PHI));
  if (airyType) RCZ -= 0.25 * std::log(ZABS(ARG)) + kAiryLogConstant;
  return RCZ;
}

// Refined test of a member whose refined exponent RCZ lies just above -ELIM: forms the leading
// factor times 1/TOL with its phase and applies the underflow test to it.
bool PassesPhaseTest(TComplex CZ, TComplex PHI, TComplex ARG, bool airyType, double RCZ,
                     double TOL) {
  CZ += CLog(PHI);
  if (airyType) CZ -= 0.25 * CLog(ARG) + kAiryLogConstant;
  const double AX = std::exp(RCZ) / TOL;
  const TComplex value = AX * Cis(CZ.imag());
  return CUCHK(value, 1000.0 * D1MACH(1) / TOL, TOL) == 0;
}

// Underflow verdict of an exponent estimate RCZ below ALIM: below -ELIM it underflows, above -ALIM
// it is on scale, in between the refined estimate and the phase test decide.
bool Underflows(double RCZ, TComplex CZ, TComplex PHI, TComplex ARG, bool airyType, double TOL,
                double ELIM, double ALIM) {
  if (RCZ < -ELIM) return true;
  if (RCZ > -ALIM) return false;
  RCZ = Refined(RCZ, PHI, ARG, airyType);
  if (RCZ <= -ELIM) return true;
  return !PassesPhaseTest(CZ, PHI, ARG, airyType, RCZ, TOL);
}

}  // namespace

void CUNIK(TComplex ZR, double FNU, int32_t IKFLG, int32_t IPMTR, double TOL, int32_t& INIT,
           TComplex& PHI, TComplex& ZETA1, TComplex& ZETA2, TComplex& SUM, TComplex* CWRK) {
  if (INIT == 0) {
    const double RFN = 1.0 / FNU;
    const double TEST = SmallArgumentBound();
    if (SmallArgument(ZR, FNU, TEST)) {
      ZETA1 = 2.0 * std::abs(std::log(TEST)) + FNU;
      ZETA2 = FNU;
      PHI = 1.0;
      return;
    }
    TComplex T = ZR * RFN;
    const TComplex S = 1.0 + T * T;
    TComplex SR = CSqrt(S);
    const TComplex ZN = (1.0 + SR) / T;
    ZETA1 = FNU * CLog(ZN);
    ZETA2 = FNU * SR;
    T = 1.0 / SR;
    SR = T * RFN;
    CWRK[15] = CSqrt(SR);
    PHI = CWRK[15] * (IKFLG == 2 ? CON_K : CON_I);
    if (IPMTR != 0) return;

    // Terms u_k(t) / nu^k by Horner's rule in t^2 = 1/S; stop once nu^-k and the term are below
    // TOL.
    const TComplex T2 = 1.0 / S;
    CWRK[0] = 1.0;
    TComplex CRFN = 1.0;
    double AC = 1.0;
    int32_t L = 1;
    int32_t K = 2;
    for (; K <= kDebyeTerms; ++K) {
      TComplex SK = 0.0;
      for (int32_t J = 1; J <= K; ++J) {
        ++L;
        SK = SK * T2 + DebyeC(L);
      }
      CRFN *= SR;
      CWRK[K - 1] = CRFN * SK;
      AC *= RFN;
      if (AC < TOL && std::abs(CWRK[K - 1].real()) + std::abs(CWRK[K - 1].imag()) < TOL) break;
    }
    INIT = std::min(K, kDebyeTerms);
  }

  // I takes the terms as they are, K with alternating signs.
  const int32_t terms = std::clamp(INIT, 1, kDebyeTerms);
  SUM = 0.0;
  double sign = 1.0;
  for (int32_t i = 0; i < terms; ++i) {
    SUM += sign * CWRK[i];
    if (IKFLG == 2) sign = -sign;
  }
  PHI = CWRK[15] * (IKFLG == 2 ? CON_K : CON_I);
}

void CUNHJ(TComplex Z, double FNU, int32_t IPMTR, double TOL, TComplex& PHI, TComplex& ARG,
           TComplex& ZETA1, TComplex& ZETA2, TComplex& ASUM, TComplex& BSUM) {
  const double TEST = SmallArgumentBound();
  if (SmallArgument(Z, FNU, TEST)) {
    ZETA1 = 2.0 * std::abs(std::log(TEST)) + FNU;
    ZETA2 = FNU;
    PHI = 1.0;
    ARG = 1.0;
    return;
  }
  TAiryTypeInput in;
  in.FNU = FNU;
  in.RFNU = 1.0 / FNU;
  in.ZB = Z * in.RFNU;
  in.RFNU2 = in.RFNU * in.RFNU;
  const double FN13 = std::cbrt(FNU);
  in.FN23 = FN13 * FN13;
  in.RFN13 = 1.0 / FN13;
  in.W2 = 1.0 - in.ZB * in.ZB;
  in.AW2 = ZABS(in.W2);
  in.TOL = TOL;

  TAiryTypeOutput out;
  const bool parametersOnly = IPMTR != 0;
  if (in.AW2 <= 0.25) {
    AiryTypeSeries(in, parametersOnly, out);
  } else {
    AiryTypeDirect(in, parametersOnly, out);
  }
  PHI = out.PHI;
  ARG = out.ARG;
  ZETA1 = out.ZETA1;
  ZETA2 = out.ZETA2;
  if (parametersOnly) return;
  ASUM = out.ASUM;
  BSUM = out.BSUM;
}

void CUOIK(TComplex Z, double FNU, int32_t KODE, int32_t IKFLG, int32_t N, TComplex* Y,
           int32_t& NUF, double TOL, double ELIM, double ALIM) {
  NUF = 0;
  int32_t NN = N;
  const TComplex ZR = Z.real() < 0.0 ? -Z : Z;
  const TComplex ZB = ZR;
  const double YY = ZR.imag();
  const bool airyType = std::abs(YY) > kAiryFormSlope * std::abs(Z.real());
  // The Airy-type form is evaluated at -i ZR, reflected into the lower right quadrant.
  const TComplex ZN(std::abs(YY), -ZR.real());

  // First test where the sequence is largest: the lowest order (at least 1) of I, the highest (at
  // least N) of K.
  double GNU = std::max(FNU, 1.0);
  if (IKFLG == 2) GNU = std::max(FNU + (NN - 1), static_cast<double>(NN));
  TComplex PHI, ARG, CZ;
  LeadingFactors(airyType, ZR, ZN, GNU, IKFLG, TOL, PHI, ARG, CZ);
  if (KODE == 2) CZ -= ZB;
  if (IKFLG == 2) CZ = -CZ;
  double RCZ = CZ.real();

  if (RCZ > ELIM) {
    NUF = -1;
    return;
  }
  if (RCZ >= ALIM) {
    if (Refined(RCZ, PHI, ARG, airyType) > ELIM) NUF = -1;
    if (NUF < 0 || IKFLG == 2 || N == 1) return;
  } else {
    if (Underflows(RCZ, CZ, PHI, ARG, airyType, TOL, ELIM, ALIM)) {
      std::fill(Y, Y + NN, TComplex(0.0));
      NUF = NN;
      return;
    }
    if (IKFLG == 2 || N == 1) return;
  }

  // I sequence: zero the top members that underflow, down to the first one on scale. The order
  // tested never falls below 1 (the order the first test passed at).
  while (NN > 0) {
    GNU = std::max(FNU + (NN - 1), 1.0);
    LeadingFactors(airyType, ZR, ZN, GNU, 1, TOL, PHI, ARG, CZ);
    if (KODE == 2) CZ -= ZB;
    if (!Underflows(CZ.real(), CZ, PHI, ARG, airyType, TOL, ELIM, ALIM)) return;
    Y[NN - 1] = 0.0;
    --NN;
    ++NUF;
  }
}

}  // namespace kalvo::bessel
