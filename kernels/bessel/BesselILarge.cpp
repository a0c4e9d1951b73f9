// I for large orders by the uniform asymptotic expansions, and the I driver.
#include <algorithm>
#include <cmath>

#include "kernels/bessel/BesselAiry.h"
#include "kernels/bessel/BesselHelpers.h"
#include "kernels/bessel/BesselI.h"
#include "kernels/bessel/BesselUniform.h"

namespace kalvo::bessel {

namespace {

constexpr double HPI = 1.5707963267948966;
constexpr TComplex IPOW[4] = {{1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}};  // powers of i

// One backward step I(nu-1) = I(nu+1) + (2 nu / z) I(nu) of a pair carried in scale state IFLAG
// (S2 the member of order ORDER = nu, S1 the one above it). Returns the true value of the new
// member; the state rises when that value grows past the state's bound.
TComplex StepDown(TComplex& S1, TComplex& S2, double ORDER, TComplex RZ, int32_t& IFLAG,
                  const TScaleLevels& L) {
  const TComplex ST = S2;
  S2 = S1 + ORDER * RZ * S2;
  S1 = ST;
  const TComplex stored = S2 * L.CSR[IFLAG];
  AdvanceScaleState(L, S1, S2, IFLAG);
  return stored;
}

// Pieces shared by both expansions of I: the exponent of a member is -ZETA1 + ZETA2, or for scaled
// results -ZETA1 + nu^2/(ZB + ZETA2) + i Im ZB, the form of ZETA2 - ZB that does not cancel.
class TUniformIForm {
 public:
  TUniformIForm(TComplex ZB, double TOL) : ZB_(ZB), TOL_(TOL) {}

 protected:
  TComplex ExponentOf(double FN, int32_t KODE, bool withPhase) const {
    if (KODE == 1) return -ZETA1_ + ZETA2_;
    TComplex S1 = -ZETA1_ + FN * (FN / (ZB_ + ZETA2_));
    if (withPhase) S1 += TComplex(0.0, ZB_.imag());
    return S1;
  }

  TComplex ZB_;
  double TOL_;
  TComplex PHI_ = 1.0, ZETA1_ = 0.0, ZETA2_ = 0.0;
};

// Debye-type expansion of I(nu, z) itself.
class TDebyeI : public TUniformIForm {
 public:
  TDebyeI(TComplex Z, double TOL) : TUniformIForm(Z, TOL) {}

  // Exponent of the first-member test (leading factors only).
  TComplex TestExponent(double FN, int32_t KODE) {
    int32_t INIT = 0;
    CUNIK(ZB_, FN, 1, 1, TOL_, INIT, PHI_, ZETA1_, ZETA2_, SUM_, CWRK_);
    return ExponentOf(FN, KODE, false);
  }
  // All pieces of the member of order FN; returns its exponent.
  TComplex Exponent(double FN, int32_t KODE) {
    int32_t INIT = 0;
    CUNIK(ZB_, FN, 1, 0, TOL_, INIT, PHI_, ZETA1_, ZETA2_, SUM_, CWRK_);
    return ExponentOf(FN, KODE, true);
  }
  double Refinement() const { return std::log(ZABS(PHI_)); }
  TComplex Value() const { return PHI_ * SUM_; }
  TComplex Finish(TComplex S2) { return S2; }
  void Restart(int32_t) {}

 private:
  TComplex SUM_ = 0.0;
  TComplex CWRK_[kDebyeWorkSize] = {};
};

// Airy-type expansion of J at ZN = -iz (or its reflection for Im z <= 0, where the results are
// conjugated), rotated to I by C2 = exp(i pi nu / 2) and stepped down by CID per order.
class TAiryTypeI : public TUniformIForm {
 public:
  TAiryTypeI(TComplex Z, double FNU, int32_t N, double TOL)
      : TUniformIForm(Z.imag() <= 0.0 ? std::conj(Z) : Z, TOL), lower_(Z.imag() <= 0.0) {
    ZN_ = lower_ ? TComplex(-Z.imag(), -Z.real()) : TComplex(Z.imag(), -Z.real());
    CID_ = lower_ ? TComplex(0.0, 1.0) : TComplex(0.0, -1.0);
    INU_ = std::trunc(FNU);
    ANG_ = HPI * (FNU - INU_);
    Restart(N);
  }

  TComplex TestExponent(double FN, int32_t KODE) {
    CUNHJ(ZN_, FN, 1, TOL_, PHI_, ARG_, ZETA1_, ZETA2_, ASUM_, BSUM_);
    return ExponentOf(FN, KODE, false);
  }
  TComplex Exponent(double FN, int32_t KODE) {
    CUNHJ(ZN_, FN, 0, TOL_, PHI_, ARG_, ZETA1_, ZETA2_, ASUM_, BSUM_);
    return ExponentOf(FN, KODE, true);
  }
  double Refinement() const {
    return std::log(ZABS(PHI_)) - 0.25 * std::log(ZABS(ARG_)) - kAiryLogConstant;
  }
  // PHI (Ai(ARG) ASUM + Ai'(ARG) BSUM), the Airy functions scaled by exp((2/3) ARG^(3/2)).
  TComplex Value() const {
    TComplex AI = 0.0, DAI = 0.0;
    int32_t NZ, IERR;
    CAIRY(ARG_, 0, 2, AI, NZ, IERR);
    CAIRY(ARG_, 1, 2, DAI, NZ, IERR);
    return PHI_ * (AI * ASUM_ + DAI * BSUM_);
  }
  TComplex Finish(TComplex S2) {
    if (lower_) S2 = std::conj(S2);
    S2 *= C2_;
    C2_ *= CID_;
    return S2;
  }
  // Rotation of the top member when the open part of the sequence ends at member ND.
  void Restart(int32_t ND) {
    const double quarter = std::fmod(INU_ + (ND - 1), 4.0);
    C2_ = Cis(ANG_) * IPOW[std::isfinite(quarter) ? static_cast<int32_t>(quarter) : 0];
    if (lower_) C2_ = std::conj(C2_);
  }

 private:
  bool lower_;
  TComplex ZN_, CID_, C2_;
  double INU_ = 0.0, ANG_ = 0.0;
  TComplex ARG_ = 0.0, ASUM_ = 0.0, BSUM_ = 0.0;
};

// The two top members of the open part 1..ND by the expansion, the rest by the scaled backward
// recurrence. A top member out of range is zeroed (or reports overflow); the pre-test then zeroes
// the members that underflow below it, and the next pass starts from the new top, until the order
// falls below FNUL (NLAST) or nothing is left.
template <class Form>
void UniformI(Form& form, TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ,
              int32_t& NLAST, double FNUL, double TOL, double ELIM, double ALIM) {
  NZ = 0;
  NLAST = 0;
  int32_t ND = N;
  const TScaleLevels L(TOL);

  // The lowest order (at least 1) decides whether the whole sequence over- or underflows.
  const double RS0 = form.TestExponent(std::max(FNU, 1.0), KODE).real();
  if (std::abs(RS0) > ELIM) {
    if (RS0 > 0.0) {
      NZ = -1;
    } else {
      std::fill(Y, Y + N, TComplex(0.0));
      NZ = N;
    }
    return;
  }

  while (ND > 0) {  // every pass finishes the sequence or shortens it by at least one member
    TComplex CY[2];
    int32_t IFLAG = 2;
    double RS1 = 0.0;
    bool inRange = true;
    const int32_t NN = std::min(2, ND);
    for (int32_t I = 1; I <= NN && inRange; ++I) {
      const double FN = FNU + (ND - I);
      const TComplex S1 = form.Exponent(FN, KODE);
      RS1 = S1.real();
      inRange = std::abs(RS1) <= ELIM;
      if (!inRange) break;
      if (I == 1) IFLAG = 2;
      if (std::abs(RS1) >= ALIM) {
        RS1 += form.Refinement();
        inRange = std::abs(RS1) <= ELIM;
        if (!inRange) break;
        if (I == 1) IFLAG = RS1 < 0.0 ? 1 : 3;
      }
      // The scale state of the first member serves the second as well.
      const TComplex S2 = form.Value() * (std::exp(S1.real()) * L.CSS[IFLAG] * Cis(S1.imag()));
      inRange = !(IFLAG == 1 && CUCHK(S2, L.BRY[1], TOL) != 0);
      if (!inRange) break;
      CY[I - 1] = form.Finish(S2);
      Y[ND - I] = CY[I - 1] * L.CSR[IFLAG];
    }

    if (inRange) {
      if (ND > 2) {
        const TComplex RZ = 2.0 / Z;
        TComplex S1 = CY[0], S2 = CY[1];
        for (int32_t K = ND - 2; K >= 1; --K) Y[K - 1] = StepDown(S1, S2, FNU + K, RZ, IFLAG, L);
      }
      return;
    }

    if (RS1 > 0.0) {
      NZ = -1;
      return;
    }
    Y[ND - 1] = 0.0;
    ++NZ;
    if (--ND == 0) return;
    int32_t NUF = 0;
    CUOIK(Z, FNU, KODE, 1, ND, Y, NUF, TOL, ELIM, ALIM);
    if (NUF < 0) {
      NZ = -1;
      return;
    }
    ND -= NUF;
    NZ += NUF;
    if (ND == 0) return;
    if (FNU + (ND - 1) < FNUL) {
      NLAST = ND;
      return;
    }
    form.Restart(ND);
  }
}

}  // namespace

void CUNI1(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ,
           int32_t& NLAST, double FNUL, double TOL, double ELIM, double ALIM) {
  TDebyeI form(Z, TOL);
  UniformI(form, Z, FNU, KODE, N, Y, NZ, NLAST, FNUL, TOL, ELIM, ALIM);
}

void CUNI2(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ,
           int32_t& NLAST, double FNUL, double TOL, double ELIM, double ALIM) {
  TAiryTypeI form(Z, FNU, N, TOL);
  UniformI(form, Z, FNU, KODE, N, Y, NZ, NLAST, FNUL, TOL, ELIM, ALIM);
}

void CBUNI(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ, int32_t NUI,
           int32_t& NLAST, double FNUL, double TOL, double ELIM, double ALIM) {
  NZ = 0;
  const bool airyType = std::abs(Z.imag()) > kAiryFormSlope * std::abs(Z.real());
  auto expansion = [&](double order, int32_t count, TComplex* out, int32_t& NW) {
    if (airyType) {
      CUNI2(Z, order, KODE, count, out, NW, NLAST, FNUL, TOL, ELIM, ALIM);
    } else {
      CUNI1(Z, order, KODE, count, out, NW, NLAST, FNUL, TOL, ELIM, ALIM);
    }
  };

  int32_t NW = 0;
  if (NUI <= 0) {
    expansion(FNU, N, Y, NW);
    NZ = NW < 0 ? -1 : NW;
    return;
  }

  // Two members at the order raised by NUI (at or above FNUL), then down to the sequence.
  double FNUI = NUI;
  const double DFNU = FNU + (N - 1);
  TComplex CY[2];
  expansion(DFNU + FNUI, 2, CY, NW);
  if (NW < 0) {
    NZ = -1;
    return;
  }
  if (NW > 0) {
    NLAST = N;
    return;
  }
  const TScaleLevels L(TOL);
  const double AY = ZABS(CY[0]);
  int32_t IFLAG = 2;
  if (AY <= L.BRY[1]) {
    IFLAG = 1;
  } else if (AY >= L.BRY[2]) {
    IFLAG = 3;
  }
  TComplex S1 = CY[1] * L.CSS[IFLAG];
  TComplex S2 = CY[0] * L.CSS[IFLAG];
  const TComplex RZ = 2.0 / Z;
  for (int32_t I = 1; I <= NUI; ++I) {
    StepDown(S1, S2, DFNU + FNUI, RZ, IFLAG, L);
    FNUI -= 1.0;
  }
  Y[N - 1] = S2 * L.CSR[IFLAG];
  for (int32_t K = N - 1; K >= 1; --K) Y[K - 1] = StepDown(S1, S2, FNU + K, RZ, IFLAG, L);
}

void CBINU(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* CY, int32_t& NZ, double RL,
           double FNUL, double TOL, double ELIM, double ALIM) {
  NZ = 0;
  if (!UsableArguments(Z, FNU) || N < 1) {
    NZ = -2;
    return;
  }
  const double AZ = ZABS(Z);
  int32_t NN = N;  // members still open: CY(1..NN)
  double DFNU = FNU + (NN - 1);
  int32_t NW = 0;
  auto failure = [&](int32_t count) { NZ = count == -2 ? -2 : -1; };

  // Power series; when it gives up for the lower members they go on to the next method.
  if (AZ <= 2.0 || AZ * AZ * 0.25 <= DFNU + 1.0) {
    CSERI(Z, FNU, KODE, NN, CY, NW, TOL, ELIM, ALIM);
    const int32_t zeros = std::abs(NW);
    NZ += zeros;
    NN -= zeros;
    if (NN == 0 || NW >= 0) return;
    DFNU = FNU + (NN - 1);
  }

  // Asymptotic expansion for large |z| and small orders.
  bool pretest = true;
  if (AZ >= RL) {
    if (DFNU <= 1.0 || DFNU * DFNU <= 2.0 * AZ) {
      CASYI(Z, FNU, KODE, NN, CY, NW, RL, TOL, ELIM, ALIM);
      if (NW < 0) failure(NW);
      return;
    }
  } else if (DFNU <= 1.0) {
    pretest = false;
  }

  if (pretest) {
    // Zero the top members that underflow; large orders or |z| go to the uniform expansions, which
    // may leave the lowest members to the methods below.
    CUOIK(Z, FNU, KODE, 1, NN, CY, NW, TOL, ELIM, ALIM);
    if (NW < 0) {
      failure(NW);
      return;
    }
    NZ += NW;
    NN -= NW;
    if (NN == 0) return;
    DFNU = FNU + (NN - 1);
    if (DFNU > FNUL || AZ > FNUL) {
      const int32_t NUI = static_cast<int32_t>(std::max(std::trunc(FNUL - DFNU) + 1.0, 0.0));
      int32_t NLAST = 0;
      CBUNI(Z, FNU, KODE, NN, CY, NW, NUI, NLAST, FNUL, TOL, ELIM, ALIM);
      if (NW < 0) {
        failure(NW);
        return;
      }
      NZ += NW;
      if (NLAST == 0) return;
      NN = NLAST;
    }
  }

  // Moderate |z|: Miller recurrence.
  if (AZ <= RL) {
    CMLRI(Z, FNU, KODE, NN, CY, NW, TOL);
    if (NW < 0) failure(NW);
    return;
  }

  // Otherwise ratios normalised by the Wronskian, once the K pair it needs is known to be on scale:
  // K overflowing means I underflows, K underflowing means I overflows.
  TComplex CW[2];
  CUOIK(Z, FNU, KODE, 2, 2, CW, NW, TOL, ELIM, ALIM);
  if (NW < 0) {
    std::fill(CY, CY + NN, TComplex(0.0));
    NZ += NN;
    return;
  }
  if (NW > 0) {
    NZ = -1;
    return;
  }
  CWRSK(Z, FNU, KODE, NN, CY, NW, CW, TOL, ELIM, ALIM);
  if (NW < 0) failure(NW);
}

}  // namespace kalvo::bessel
