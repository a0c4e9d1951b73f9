// K for large orders by the uniform asymptotic expansions, and the continuation of K to the left
// half plane for moderate orders:
//   K(nu, zr e^(i pi m)) = e^(-i pi m nu) K(nu, zr) - i pi m I(nu, zr), m = +-1.
#include <cmath>

#include "kernels/bessel/BesselAiry.h"
#include "kernels/bessel/BesselHelpers.h"
#include "kernels/bessel/BesselI.h"
#include "kernels/bessel/BesselK.h"
#include "kernels/bessel/BesselUniform.h"

namespace kalvo::bessel {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double HPI = 1.5707963267948966;
constexpr TComplex CR1 = {1.0, 1.7320508075688772};    // 1 + i sqrt 3
constexpr TComplex CR2 = {-0.5, -0.8660254037844386};  // e^(-2 pi i / 3)
constexpr TComplex IPOW[4] = {{1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}};  // powers of i

// i^n for an integer n held exactly in a double.
TComplex PowerOfI(double n) {
  const double quarter = std::fmod(n, 4.0);
  return IPOW[std::isfinite(quarter) ? static_cast<int32_t>(quarter) : 0];
}

// Pieces of the Debye-type expansion at one order, kept so that I of the same order can be formed
// from the terms already computed for K.
struct TDebyePieces {
  int32_t INIT = 0;
  TComplex PHI = 1.0, ZETA1 = 0.0, ZETA2 = 0.0, SUM = 0.0;
  TComplex CWRK[kDebyeWorkSize] = {};
};

// Debye-type form: K ~ PHI SUM e^(ZETA1 - ZETA2), I ~ PHI SUM e^(ZETA2 - ZETA1) at ZR.
class TDebyeK {
 public:
  using TPieces = TDebyePieces;
  TDebyeK(TComplex ZR, double TOL) : ZR_(ZR), TOL_(TOL) {}

  TComplex ZB() const { return ZR_; }
  void ComputeK(TPieces& p, double FN, int32_t IPMTR) const {
    p.INIT = 0;
    CUNIK(ZR_, FN, 2, IPMTR, TOL_, p.INIT, p.PHI, p.ZETA1, p.ZETA2, p.SUM, p.CWRK);
  }
  // Pieces of I; a slot holding the K terms of the same order is reused, others start afresh.
  void ComputeI(TPieces& p, double FN, bool reuse) const {
    if (!reuse) p.INIT = 0;
    CUNIK(ZR_, FN, 1, 0, TOL_, p.INIT, p.PHI, p.ZETA1, p.ZETA2, p.SUM, p.CWRK);
  }
  static double Refinement(const TPieces& p) { return std::log(ZABS(p.PHI)); }
  TComplex KValue(const TPieces& p) const { return p.PHI * p.SUM; }
  TComplex IValue(const TPieces& p) const { return CSGN_ * p.PHI * p.SUM; }
  // The values need no rotation besides the coefficient -i pi m of the I term.
  void NextMember() {}
  void StartContinuation(double SGN, double) { CSGN_ = {0.0, SGN}; }
  static TComplex Orient(TComplex value) { return value; }

 private:
  TComplex ZR_;
  double TOL_;
  TComplex CSGN_ = 0.0;
};

struct TAiryPieces {
  TComplex PHI = 1.0, ARG = 0.0, ZETA1 = 0.0, ZETA2 = 0.0, ASUM = 0.0, BSUM = 0.0;
};

// Airy-type form: K from the expansion of H(2)(nu, -i ZB), ZB = ZR or its conjugate (the values of
// the lower half plane are conjugated back). CS carries the rotation of the member about to be
// formed.
class TAiryK {
 public:
  using TPieces = TAiryPieces;
  TAiryK(TComplex ZR, double FNU, double TOL) : TOL_(TOL) {
    lower_ = ZR.imag() <= 0.0;
    ZB_ = lower_ ? std::conj(ZR) : ZR;
    ZN_ = {ZB_.imag(), -ZB_.real()};
    const double INU = std::trunc(FNU);
    const double ANG = -HPI * (FNU - INU);
    CAR_ = std::cos(ANG);
    SAR_ = std::sin(ANG);
    const TComplex C2(HPI * SAR_, -HPI * CAR_);
    CS_ = CR1 * C2 * std::conj(PowerOfI(INU));
  }

  TComplex ZB() const { return ZB_; }
  void ComputeK(TPieces& p, double FN, int32_t IPMTR) const {
    CUNHJ(ZN_, FN, IPMTR, TOL_, p.PHI, p.ARG, p.ZETA1, p.ZETA2, p.ASUM, p.BSUM);
  }
  void ComputeI(TPieces& p, double FN, bool reuse) const {
    if (!reuse) CUNHJ(ZN_, FN, 0, TOL_, p.PHI, p.ARG, p.ZETA1, p.ZETA2, p.ASUM, p.BSUM);
  }
  static double Refinement(const TPieces& p) {
    return std::log(ZABS(p.PHI)) - 0.25 * std::log(ZABS(p.ARG)) - kAiryLogConstant;
  }
  TComplex KValue(const TPieces& p) const {
    const TComplex W = p.ARG * CR2;
    TComplex AI = 0.0, DAI = 0.0;
    int32_t NZ, IERR;
    CAIRY(W, 0, 2, AI, NZ, IERR);
    CAIRY(W, 1, 2, DAI, NZ, IERR);
    return CS_ * p.PHI * (AI * p.ASUM + CR2 * DAI * p.BSUM);
  }
  TComplex IValue(const TPieces& p) const {
    TComplex AI = 0.0, DAI = 0.0;
    int32_t NZ, IERR;
    CAIRY(p.ARG, 0, 2, AI, NZ, IERR);
    CAIRY(p.ARG, 1, 2, DAI, NZ, IERR);
    return CS_ * p.PHI * (AI * p.ASUM + DAI * p.BSUM);
  }
  // After each member, in range or not, the rotation steps by -i.
  void NextMember() { CS_ *= TComplex(0.0, -1.0); }
  // Rotation of the I member of highest order IFN, with the coefficient -i pi m folded in.
  void StartContinuation(double SGN, double IFN) {
    TComplex CSGN(0.0, SGN);
    if (lower_) CSGN = std::conj(CSGN);
    CS_ = TComplex(CAR_, -SAR_) * CSGN * PowerOfI(IFN);
  }
  TComplex Orient(TComplex value) const { return lower_ ? std::conj(value) : value; }

 private:
  double TOL_;
  bool lower_;
  TComplex ZB_, ZN_, CS_;
  double CAR_ = 1.0, SAR_ = 0.0;
};

// Exponent of a K member (sign +1) or an I member (sign -1); the scaled form carries e^(+-ZB)
// without cancellation.
TComplex MemberExponent(double sign, double FN, int32_t KODE, TComplex ZB, TComplex ZETA1,
                        TComplex ZETA2) {
  if (KODE == 1) return sign * (ZETA1 - ZETA2);
  return sign * (ZETA1 - FN * (FN / (ZB + ZETA2)));
}

// Range test of one member with exponent S1 and refinement REF; STATE is chosen while FIRST.
// Returns false when out of range; RS1 then holds the exponent that decided it.
bool InRange(TComplex S1, double REF, bool FIRST, double ELIM, double ALIM, int32_t& STATE,
             double& RS1) {
  RS1 = S1.real();
  if (std::abs(RS1) > ELIM) return false;
  if (FIRST) STATE = 2;
  if (std::abs(RS1) >= ALIM) {
    RS1 += REF;
    if (std::abs(RS1) > ELIM) return false;
    if (FIRST) STATE = RS1 < 0.0 ? 1 : 3;
  }
  return true;
}

// The scaled value of an in-range member; false when it underflows in the lowest state.
bool ScaledValue(TComplex value, TComplex S1, int32_t STATE, const TScaleLevels& L, double TOL,
                 TComplex& out) {
  out = value * (std::exp(S1.real()) * L.CSS[STATE] * Cis(S1.imag()));
  return !(STATE == 1 && CUCHK(out, L.BRY[1], TOL) != 0);
}

template <class Form>
void UniformK(Form& form, TComplex ZR, double FNU, int32_t KODE, int32_t MR, int32_t N,
              TComplex* Y, int32_t& NZ, double TOL, double ELIM, double ALIM, bool leftHalf) {
  using TPieces = typename Form::TPieces;
  const TScaleLevels L(TOL);
  const TComplex ZB = form.ZB();
  NZ = 0;
  int32_t KDFLG = 1;
  int32_t KFLAG = 2;
  TComplex CY[2];
  TPieces slot[3];  // two alternating slots of the direct part, a third for the last member
  int32_t J = 1;    // 0-based slot index: the first member goes to slot 0
  double FN = FNU;
  int32_t I = 1;

  // Direct part: expansions until two consecutive members are in range.
  for (I = 1; I <= N; ++I) {
    J = 1 - J;
    FN = FNU + (I - 1);
    TPieces& p = slot[J];
    form.ComputeK(p, FN, 0);
    const TComplex S1 = MemberExponent(1.0, FN, KODE, ZB, p.ZETA1, p.ZETA2);
    double RS1 = 0.0;
    bool good = InRange(S1, Form::Refinement(p), KDFLG == 1, ELIM, ALIM, KFLAG, RS1);
    TComplex S2 = 0.0;
    if (good) good = ScaledValue(form.KValue(p), S1, KFLAG, L, TOL, S2);
    form.NextMember();
    if (good) {
      S2 = form.Orient(S2);
      CY[KDFLG - 1] = S2;
      Y[I - 1] = S2 * L.CSR[KFLAG];
      if (KDFLG == 2) break;
      KDFLG = 2;
      continue;
    }
    if (RS1 > 0.0 || leftHalf) {
      NZ = -1;
      return;
    }
    KDFLG = 1;
    Y[I - 1] = 0.0;
    ++NZ;
    if (I > 1 && Y[I - 2] != 0.0) {
      Y[I - 2] = 0.0;
      ++NZ;
    }
  }
  if (I > N) I = N;

  // The rest of the K sequence by the scaled forward recurrence, once the last member is known to
  // be in range.
  const TComplex RZ = 2.0 / ZR;
  TComplex CK = FN * RZ;
  int32_t IB = I + 1;
  if (IB <= N) {
    TPieces& d = slot[2];
    FN = FNU + (N - 1);
    form.ComputeK(d, FN, MR == 0 ? 1 : 0);
    const TComplex S1 = MemberExponent(1.0, FN, KODE, ZB, d.ZETA1, d.ZETA2);
    const double RS1 = S1.real();
    const bool finish = std::abs(RS1) < ALIM ||
                        (std::abs(RS1) <= ELIM && std::abs(RS1 + Form::Refinement(d)) < ELIM);
    if (!finish) {
      if (RS1 > 0.0 || leftHalf) {
        NZ = -1;
      } else {
        NZ = N;
        for (int32_t k = 0; k < N; ++k) Y[k] = 0.0;
      }
      return;
    }
    TComplex S1r = CY[0], S2r = CY[1];
    for (int32_t k = IB; k <= N; ++k) {
      const TComplex ST = S2r;
      S2r = CK * S2r + S1r;
      S1r = ST;
      CK += RZ;
      Y[k - 1] = S2r * L.CSR[KFLAG];
      AdvanceScaleState(L, S1r, S2r, KFLAG);
    }
  }
  if (MR == 0) return;

  // Continuation: add -i pi MR I(nu, zr) to the rotated K members, from the highest order down.
  NZ = 0;
  const double SGN = MR > 0 ? -PI : PI;
  const double INU = std::trunc(FNU);
  const double FNF = FNU - INU;
  const double IFN = INU + (N - 1);
  TComplex CSPN = Cis(FNF * SGN);
  if (IsOddInteger(IFN)) CSPN = -CSPN;
  form.StartContinuation(SGN, IFN);
  const double ASC = L.BRY[1];
  int32_t KK = N;
  int32_t IUF = 0;
  KDFLG = 1;
  IB = IB - 1;
  const int32_t IC = IB - 1;
  int32_t IFLAG = 2;
  int32_t K = 1;
  bool pairFound = false;
  TPieces fresh;
  for (K = 1; K <= N; ++K) {
    FN = FNU + (KK - 1);
    TPieces* p = &fresh;
    bool reuse = false;
    if (N <= 2 || KK == IB || KK == IC) {
      p = &slot[J];
      J = 1 - J;
      reuse = true;
    } else if (KK == N && IB < N) {
      p = &slot[2];
      reuse = true;
    }
    form.ComputeI(*p, FN, reuse);
    const TComplex S1 = MemberExponent(-1.0, FN, KODE, ZB, p->ZETA1, p->ZETA2);
    double RS1 = 0.0;
    bool good = InRange(S1, Form::Refinement(*p), KDFLG == 1, ELIM, ALIM, IFLAG, RS1);
    TComplex value = 0.0;
    if (good) {
      if (!ScaledValue(form.IValue(*p), S1, IFLAG, L, TOL, value)) value = 0.0;
      value = form.Orient(value);
    } else if (RS1 > 0.0) {
      NZ = -1;
      return;
    }
    form.NextMember();
    CY[KDFLG - 1] = value;
    const TComplex C2 = value;
    TComplex S2 = value * L.CSR[IFLAG];
    TComplex S1k = Y[KK - 1];
    if (KODE == 2) {
      int32_t NW = 0;
      CS1S2(ZR, S1k, S2, NW, ASC, ALIM, IUF);
      NZ += NW;
    }
    Y[KK - 1] = S1k * CSPN + S2;
    --KK;
    CSPN = -CSPN;
    if (C2 == 0.0) {
      KDFLG = 1;
    } else if (KDFLG == 2) {
      pairFound = true;
      break;
    } else {
      KDFLG = 2;
    }
  }
  const int32_t IL = pairFound ? N - K : 0;
  if (IL == 0) return;

  // The remaining I members by the scaled backward recurrence.
  TComplex S1 = CY[0], S2 = CY[1];
  double CS = L.CSR[IFLAG];
  double ASCLE = L.BRY[IFLAG];
  double order = INU + IL;
  for (int32_t i = 1; i <= IL; ++i) {
    const TComplex ST = S2;
    S2 = S1 + (order + FNF) * (RZ * S2);
    S1 = ST;
    order -= 1.0;
    TComplex C2 = S2 * CS;
    const TComplex CKv = C2;
    TComplex C1 = Y[KK - 1];
    if (KODE == 2) {
      int32_t NW = 0;
      CS1S2(ZR, C1, C2, NW, ASC, ALIM, IUF);
      NZ += NW;
    }
    Y[KK - 1] = C1 * CSPN + C2;
    --KK;
    CSPN = -CSPN;
    if (IFLAG < 3 && MaxPart(CKv) > ASCLE) {
      ++IFLAG;
      ASCLE = L.BRY[IFLAG];
      S1 = S1 * CS * L.CSS[IFLAG];
      S2 = CKv * L.CSS[IFLAG];
      CS = L.CSR[IFLAG];
    }
  }
}

}  // namespace

void CUNK1(TComplex Z, double FNU, int32_t KODE, int32_t MR, int32_t N, TComplex* Y, int32_t& NZ,
           double TOL, double ELIM, double ALIM) {
  const bool leftHalf = Z.real() < 0.0;
  const TComplex ZR = leftHalf ? -Z : Z;
  TDebyeK form(ZR, TOL);
  UniformK(form, ZR, FNU, KODE, MR, N, Y, NZ, TOL, ELIM, ALIM, leftHalf);
}

void CUNK2(TComplex Z, double FNU, int32_t KODE, int32_t MR, int32_t N, TComplex* Y, int32_t& NZ,
           double TOL, double ELIM, double ALIM) {
  const bool leftHalf = Z.real() < 0.0;
  const TComplex ZR = leftHalf ? -Z : Z;
  TAiryK form(ZR, FNU, TOL);
  UniformK(form, ZR, FNU, KODE, MR, N, Y, NZ, TOL, ELIM, ALIM, leftHalf);
}

void CBUNK(TComplex Z, double FNU, int32_t KODE, int32_t MR, int32_t N, TComplex* Y, int32_t& NZ,
           double TOL, double ELIM, double ALIM) {
  NZ = 0;
  if (std::abs(Z.imag()) > kAiryFormSlope * std::abs(Z.real())) {
    CUNK2(Z, FNU, KODE, MR, N, Y, NZ, TOL, ELIM, ALIM);
  } else {
    CUNK1(Z, FNU, KODE, MR, N, Y, NZ, TOL, ELIM, ALIM);
  }
}

void CACON(TComplex Z, double FNU, int32_t KODE, int32_t MR, int32_t N, TComplex* Y, int32_t& NZ,
           double RL, double FNUL, double TOL, double ELIM, double ALIM) {
  NZ = 0;
  const TComplex ZN = -Z;
  int32_t NW = 0;
  auto fail = [&](int32_t count) { NZ = count == -2 ? -2 : -1; };

  // I of every order at -z, K of the first two orders at -z.
  CBINU(ZN, FNU, KODE, N, Y, NW, RL, FNUL, TOL, ELIM, ALIM);
  if (NW < 0) return fail(NW);
  const int32_t NN = N < 2 ? N : 2;
  TComplex CY[2];
  CBKNU(ZN, FNU, KODE, NN, CY, NW, TOL, ELIM, ALIM);
  if (NW != 0) return fail(NW);

  // Coefficients of the I term (-i pi MR, re-phased to e^z scaling) and of the K term.
  const double SGN = MR >= 0 ? -PI : PI;
  TComplex CSGN(0.0, SGN);
  if (KODE == 2) CSGN *= Cis(-ZN.imag());
  const double INU = std::trunc(FNU);
  TComplex CSPN = Cis((FNU - INU) * SGN);
  if (IsOddInteger(INU)) CSPN = -CSPN;

  const TScaleLevels L(TOL);
  const double ASCLE = L.BRY[1];
  int32_t IUF = 0;
  // One member from its K piece C1 and I piece C2; returns C1 after the underflow guard.
  auto combine = [&](TComplex C1, TComplex C2, int32_t k) {
    if (KODE == 2) {
      CS1S2(ZN, C1, C2, NW, ASCLE, ALIM, IUF);
      NZ += NW;
    }
    Y[k] = CSPN * C1 + CSGN * C2;
    CSPN = -CSPN;
    return C1;
  };
  TComplex SC1 = combine(CY[0], Y[0], 0);
  if (N == 1) return;
  TComplex SC2 = combine(CY[1], Y[1], 1);
  if (N == 2) return;

  // Higher orders: K by the forward recurrence in three scale levels.
  const TComplex RZ = 2.0 / ZN;
  TComplex CK = (FNU + 1.0) * RZ;
  TComplex S1 = CY[0], S2 = CY[1];
  const double AS2 = ZABS(S2);
  int32_t KFLAG = AS2 <= L.BRY[1] ? 1 : (AS2 >= L.BRY[2] ? 3 : 2);
  double BSCLE = L.BRY[KFLAG];
  S1 *= L.CSS[KFLAG];
  S2 *= L.CSS[KFLAG];
  double CS = L.CSR[KFLAG];
  for (int32_t k = 3; k <= N; ++k) {
    TComplex ST = S2;
    S2 = CK * S2 + S1;
    S1 = ST;
    TComplex C1 = S2 * CS;
    ST = C1;
    TComplex C2 = Y[k - 1];
    if (KODE == 2 && IUF >= 0) {
      CS1S2(ZN, C1, C2, NW, ASCLE, ALIM, IUF);
      NZ += NW;
      SC1 = SC2;
      SC2 = C1;
      if (IUF == 3) {  // re-expressed three times: restart from the last two and test no more
        IUF = -4;
        S1 = SC1 * L.CSS[KFLAG];
        S2 = SC2 * L.CSS[KFLAG];
        ST = SC2;
      }
    }
    Y[k - 1] = CSPN * C1 + CSGN * C2;
    CK += RZ;
    CSPN = -CSPN;
    if (KFLAG < 3 && MaxPart(C1) > BSCLE) {
      ++KFLAG;
      BSCLE = L.BRY[KFLAG];
      S1 *= CS;
      S2 = ST;
      S1 *= L.CSS[KFLAG];
      S2 *= L.CSS[KFLAG];
      CS = L.CSR[KFLAG];
    }
  }
}

}  // namespace kalvo::bessel
