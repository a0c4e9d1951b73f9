// The uniform asymptotic expansions for large orders: the generated coefficient tables, the two
// forms of the Airy-type expansion where they meet, the special paths of the parameter routines,
// the overflow and underflow pre-test, and the hand-back of low orders by the expansions of I.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernels/bessel/BesselAiry.h"
#include "kernels/bessel/BesselHelpers.h"
#include "kernels/bessel/BesselI.h"
#include "kernels/bessel/BesselUniform.h"
#include "kernels/bessel/gen/UniformTables.h"

using namespace kalvo::bessel;

namespace {

const TBesselParameters P = BesselParameters();
const TComplex kSentinel(-7.0, 7.0);

// The Airy-type pieces at one point.
struct TAiryPieces {
  TComplex PHI, ARG, ZETA1, ZETA2, ASUM, BSUM;
};

TAiryPieces AiryPieces(TComplex Z, double FNU) {
  TAiryPieces p;
  CUNHJ(Z, FNU, 0, P.TOL, p.PHI, p.ARG, p.ZETA1, p.ZETA2, p.ASUM, p.BSUM);
  return p;
}

// J(nu, z) = PHI (Ai(ARG) ASUM + Ai'(ARG) BSUM).
TComplex JFromPieces(const TAiryPieces& p) {
  TComplex AI, DAI;
  int32_t NZ, IERR;
  CAIRY(p.ARG, 0, 1, AI, NZ, IERR);
  CAIRY(p.ARG, 1, 1, DAI, NZ, IERR);
  return p.PHI * (AI * p.ASUM + DAI * p.BSUM);
}

// |1 - (z/nu)^2| as the parameter routine forms it, which decides between the two forms.
double FormMeasure(TComplex Z, double FNU) {
  const TComplex ZB = Z * (1.0 / FNU);
  return ZABS(1.0 - ZB * ZB);
}

// ln I(nu, x) for real 0 < x << nu: the leading term of the power series and its first correction.
double LogISmallArgument(double nu, double x) {
  return nu * std::log(0.5 * x) - std::lgamma(nu + 1.0) + 0.25 * x * x / (nu + 1.0);
}

double RelativeDifference(TComplex a, TComplex b) { return std::abs(a - b) / std::abs(b); }

}  // namespace

TEST(BesselUniform, GeneratedTablesHoldTheQuotedValues) {
  namespace T = uniform_tables;
  // Debye polynomials u_0, u_1, u_2.
  EXPECT_EQ(T::C[0], 1.0);
  EXPECT_EQ(T::C[1], -5.0 / 24.0);
  EXPECT_EQ(T::C[2], 1.0 / 8.0);
  EXPECT_EQ(T::C[3], 385.0 / 1152.0);
  EXPECT_EQ(T::C[4], -77.0 / 192.0);
  EXPECT_EQ(T::C[5], 9.0 / 128.0);
  EXPECT_EQ(T::AR[1], 0.10416666666666667);
  EXPECT_EQ(T::BR[1], -0.14583333333333334);
  EXPECT_EQ(T::GAMA[0], 0.6299605249474366);
  EXPECT_EQ(T::GAMA[1], 0.25198420997897464);
  EXPECT_EQ(T::ALFA[0], -0.0044444444444444444);
  EXPECT_EQ(T::BETA[0], 0.01799887214135533);

  // The Airy coefficients from their product formula: u_k = (2k+1)(2k+3)...(6k-1) / (216^k k!),
  // so u_k / u_(k-1) = (6k-5)(6k-3)(6k-1) / ((2k-1) 216 k); v_k = -(6k+1)/(6k-1) u_k;
  // AR = (3/2)^k u_k, BR = (3/2)^k v_k.
  long double u = 1.0L;
  for (int k = 1; k < 14; ++k) {
    u *= (6.0L * k - 5.0L) * (6.0L * k - 3.0L) * (6.0L * k - 1.0L) /
         ((2.0L * k - 1.0L) * 216.0L * k);
    const double ar = static_cast<double>(std::pow(1.5L, k) * u);
    const double br =
        static_cast<double>(-std::pow(1.5L, k) * u * (6.0L * k + 1.0L) / (6.0L * k - 1.0L));
    EXPECT_NEAR(T::AR[k], ar, 4e-16 * std::abs(ar)) << k;
    EXPECT_NEAR(T::BR[k], br, 4e-16 * std::abs(br)) << k;
  }
}

TEST(BesselUniform, AiryTypeFormsAgreeWhereTheyMeet) {
  // Along a path z(s) = nu sqrt(1 - s e^(i phi)) the measure |1 - (z/nu)^2| passes 1/4; bisection
  // finds neighbouring arguments on either side, one evaluated by the power series in 1 - (z/nu)^2
  // and one by the direct form. Their pieces must agree to rounding, except BSUM: the direct form
  // forms it from terms about a hundred times larger near this circle and loses two digits, which
  // its weight nu^(-4/3) in the result makes harmless; the results agree to rounding.
  for (double FNU : {86.0, 100.0, 1000.0}) {
    for (double phi : {0.0, 0.7, 1.6, 2.5, 3.1, -0.4, -1.6, -2.8}) {
      SCOPED_TRACE(testing::Message() << "nu = " << FNU << ", phi = " << phi);
      auto path = [&](double s) {
        TComplex Z = FNU * std::sqrt(1.0 - s * std::polar(1.0, phi));
        return TComplex(std::abs(Z.real()), -std::abs(Z.imag()));  // lower right quadrant
      };
      double lo = 0.2, hi = 0.3;
      ASSERT_LE(FormMeasure(path(lo), FNU), 0.25);
      ASSERT_GT(FormMeasure(path(hi), FNU), 0.25);
      for (int i = 0; i < 200 && std::nextafter(lo, hi) < hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (FormMeasure(path(mid), FNU) <= 0.25 ? lo : hi) = mid;
      }
      const TComplex Z1 = path(lo), Z2 = path(hi);
      ASSERT_LE(FormMeasure(Z1, FNU), 0.25);
      ASSERT_GT(FormMeasure(Z2, FNU), 0.25);
      const TAiryPieces a = AiryPieces(Z1, FNU), b = AiryPieces(Z2, FNU);
      EXPECT_LT(RelativeDifference(a.PHI, b.PHI), 1e-14);
      EXPECT_LT(RelativeDifference(a.ARG, b.ARG), 1e-14);
      EXPECT_LT(RelativeDifference(a.ZETA2, b.ZETA2), 1e-14);
      EXPECT_LT(RelativeDifference(a.ZETA1 - a.ZETA2, b.ZETA1 - b.ZETA2), 1e-13);
      EXPECT_LT(RelativeDifference(a.ASUM, b.ASUM), 1e-15);
      EXPECT_LT(RelativeDifference(a.BSUM, b.BSUM), 1e-11);
      // J varies like exp(ZETA2 - ZETA1): rounding of its exponent moves it by eps |ZETA1 - ZETA2|.
      EXPECT_LT(RelativeDifference(JFromPieces(a), JFromPieces(b)),
                1e-14 * (1.0 + std::abs(b.ZETA1 - b.ZETA2)));
    }
  }
}

TEST(BesselUniform, AiryTypeSpecialPaths) {
  // The turning point z = nu: zeta = 0, PHI = sqrt(2 sqrt(GAMA(1))) / nu^(1/3).
  TAiryPieces t = AiryPieces({100.0, 0.0}, 100.0);
  EXPECT_EQ(t.ARG, TComplex(0.0));
  EXPECT_EQ(t.ZETA1 - t.ZETA2, TComplex(0.0));
  EXPECT_NEAR(t.PHI.real(), std::sqrt(2.0 * std::sqrt(0.6299605249474366)) / std::cbrt(100.0),
              1e-15);

  // Parameters only: the sums are left alone.
  TComplex PHI, ARG, ZETA1, ZETA2, ASUM = kSentinel, BSUM = kSentinel;
  CUNHJ({50.0, -3.0}, 100.0, 1, P.TOL, PHI, ARG, ZETA1, ZETA2, ASUM, BSUM);
  EXPECT_EQ(ASUM, kSentinel);
  EXPECT_EQ(BSUM, kSentinel);

  // A tiny argument relative to the order: fixed parameters whose exponent marks underflow.
  const double TEST = 1000.0 * D1MACH(1);
  CUNHJ({1e-304, 0.0}, 100.0, 0, P.TOL, PHI, ARG, ZETA1, ZETA2, ASUM, BSUM);
  EXPECT_EQ(ZETA1, TComplex(2.0 * std::abs(std::log(TEST)) + 100.0));
  EXPECT_EQ(ZETA2, TComplex(100.0));
  EXPECT_EQ(PHI, TComplex(1.0));
  EXPECT_EQ(ARG, TComplex(1.0));
  EXPECT_LT((ZETA2 - ZETA1).real(), -P.ELIM);

  // Orders beyond 1/TOL take the first term of the sums only, and stay finite.
  const TAiryPieces h = AiryPieces({6e15, -1e15}, 5e15);
  EXPECT_EQ(h.ASUM, TComplex(1.0));
  EXPECT_TRUE(FiniteArgument(h.BSUM) && FiniteArgument(h.PHI) && FiniteArgument(h.ARG));
}

TEST(BesselUniform, DebyeTypeTwoPhasesAndSmallArgument) {
  TComplex PHI, ZETA1, ZETA2, SUM, CWRK[kDebyeWorkSize];
  int32_t INIT = 0;

  // A tiny argument: fixed parameters, no terms written.
  std::fill(CWRK, CWRK + kDebyeWorkSize, kSentinel);
  CUNIK({1e-304, 1e-305}, 100.0, 1, 0, P.TOL, INIT, PHI, ZETA1, ZETA2, SUM, CWRK);
  EXPECT_EQ(INIT, 0);
  EXPECT_EQ(ZETA1, TComplex(2.0 * std::abs(std::log(1000.0 * D1MACH(1))) + 100.0));
  EXPECT_EQ(ZETA2, TComplex(100.0));
  EXPECT_EQ(PHI, TComplex(1.0));
  for (const TComplex& w : CWRK) EXPECT_EQ(w, kSentinel);

  // Few terms for a large order, all fifteen near order 1.
  CUNIK({500.0, 200.0}, 1000.0, 1, 0, P.TOL, INIT, PHI, ZETA1, ZETA2, SUM, CWRK);
  EXPECT_GE(INIT, 2);
  EXPECT_LE(INIT, 7);
  INIT = 0;
  CUNIK({0.5, 0.2}, 1.0, 1, 0, P.TOL, INIT, PHI, ZETA1, ZETA2, SUM, CWRK);
  EXPECT_EQ(INIT, 15);

  // The second phase forms the K sum from the stored terms and leaves ZETA1, ZETA2 alone. I and K
  // of the same order then satisfy I K ~ 1 / (2 nu sqrt(1 + (z/nu)^2)) (1 + O(nu^-2)), and the
  // product of the sums is 1 + O(nu^-2).
  INIT = 0;
  const TComplex Z(300.0, 150.0);
  const double FNU = 400.0;
  TComplex PHII, SUMI;
  CUNIK(Z, FNU, 1, 0, P.TOL, INIT, PHII, ZETA1, ZETA2, SUMI, CWRK);
  ZETA1 = kSentinel;
  ZETA2 = kSentinel;
  TComplex PHIK, SUMK;
  CUNIK(Z, FNU, 2, 0, P.TOL, INIT, PHIK, ZETA1, ZETA2, SUMK, CWRK);
  EXPECT_EQ(ZETA1, kSentinel);
  EXPECT_EQ(ZETA2, kSentinel);
  const TComplex expected = 1.0 / (2.0 * FNU * std::sqrt(1.0 + (Z / FNU) * (Z / FNU)));
  EXPECT_LT(RelativeDifference(PHII * PHIK, expected), 1e-14);
  EXPECT_LT(std::abs(SUMI * SUMK - 1.0), 1e-5);
  EXPECT_GT(std::abs(SUMI * SUMK - 1.0), 1e-8);
}

TEST(BesselUniform, DebyeTypeIAndKSatisfyTheWronskian) {
  // I(nu, z) K(nu+1, z) + I(nu+1, z) K(nu, z) = 1/z, with I and K of each order from one set of
  // terms (K through the second phase). The exponents of each product are combined before they are
  // raised; their rounding (about eps nu) bounds the accuracy.
  struct {
    double FNU;
    TComplex Z;
  } cases[] = {{100.7, {50.0, 20.0}},
               {86.2, {200.0, 100.0}},
               {1000.3, {300.0, -100.0}},
               {90.0, {30.0, 50.0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "nu = " << c.FNU << ", z = " << c.Z);
    TComplex I[2], K[2], E[2];  // I and K without the exponential factor, and -ZETA1 + ZETA2
    for (int k = 0; k < 2; ++k) {
      TComplex PHI, ZETA1, ZETA2, SUM, CWRK[kDebyeWorkSize];
      int32_t INIT = 0;
      CUNIK(c.Z, c.FNU + k, 1, 0, P.TOL, INIT, PHI, ZETA1, ZETA2, SUM, CWRK);
      I[k] = PHI * SUM;
      E[k] = -ZETA1 + ZETA2;
      CUNIK(c.Z, c.FNU + k, 2, 0, P.TOL, INIT, PHI, ZETA1, ZETA2, SUM, CWRK);
      K[k] = PHI * SUM;
    }
    const TComplex W = I[0] * K[1] * std::exp(E[0] - E[1]) + I[1] * K[0] * std::exp(E[1] - E[0]);
    EXPECT_LT(std::abs(W * c.Z - 1.0), 1e-12 * (1.0 + 1e-3 * c.FNU)) << W * c.Z;
  }
}

TEST(BesselUniform, PretestOfISequences) {
  std::vector<TComplex> Y;
  int32_t NUF = 0;

  // The lowest order already underflows: everything is zeroed at once.
  Y.assign(5, kSentinel);
  CUOIK({1.0, 0.0}, 200.0, 1, 1, 5, Y.data(), NUF, P.TOL, P.ELIM, P.ALIM);
  EXPECT_EQ(NUF, 5);
  EXPECT_EQ(Y, std::vector<TComplex>(5, 0.0));

  // Only the upper members underflow: they are zeroed from the top and counted, the others are
  // left untouched for the caller. ln I(nu, 1) crosses -ELIM near nu = 151.
  for (int32_t KODE : {1, 2}) {
    SCOPED_TRACE(KODE);
    const int32_t N = 40;
    const double FNU = 130.0, x = 1.0;
    Y.assign(N, kSentinel);
    CUOIK({x, 0.0}, FNU, KODE, 1, N, Y.data(), NUF, P.TOL, P.ELIM, P.ALIM);
    ASSERT_GT(NUF, 0);
    ASSERT_LT(NUF, N);
    for (int32_t k = 0; k < N; ++k) {
      const double logI = LogISmallArgument(FNU + k, x) - (KODE == 2 ? x : 0.0);
      if (k >= N - NUF) {
        EXPECT_EQ(Y[k], TComplex(0.0)) << k;
        EXPECT_LT(logI, -P.ELIM + 0.5) << k;
      } else {
        EXPECT_EQ(Y[k], kSentinel) << k;
        EXPECT_GT(logI, -P.ELIM - 0.5) << k;
      }
    }
  }

  // An exponent between ALIM and ELIM is refined with the other leading factors: I(100, 690) is
  // about e^680 and passes.
  Y.assign(2, kSentinel);
  CUOIK({690.0, 0.0}, 100.0, 1, 1, 2, Y.data(), NUF, P.TOL, P.ELIM, P.ALIM);
  EXPECT_EQ(NUF, 0);
  EXPECT_EQ(Y, std::vector<TComplex>(2, kSentinel));

  // Overflow of the lowest member; scaled results pass. The left half plane is tested at -z.
  for (TComplex Z : {TComplex(800.0, 10.0), TComplex(-800.0, 10.0)}) {
    Y.assign(2, kSentinel);
    CUOIK(Z, 100.0, 1, 1, 2, Y.data(), NUF, P.TOL, P.ELIM, P.ALIM);
    EXPECT_EQ(NUF, -1);
    CUOIK(Z, 100.0, 2, 1, 2, Y.data(), NUF, P.TOL, P.ELIM, P.ALIM);
    EXPECT_EQ(NUF, 0);
    EXPECT_EQ(Y, std::vector<TComplex>(2, kSentinel));
  }

  // The Airy-type form beyond the slope, in both half planes of Im z: I(100, 12i) underflows (J is
  // about 1e-55 there) only when the order is large enough.
  for (TComplex Z : {TComplex(0.0, 12.0), TComplex(1.0, -12.0)}) {
    Y.assign(3, kSentinel);
    CUOIK(Z, 400.0, 1, 1, 3, Y.data(), NUF, P.TOL, P.ELIM, P.ALIM);
    EXPECT_EQ(NUF, 3);
    Y.assign(3, kSentinel);
    CUOIK(Z, 100.0, 1, 1, 3, Y.data(), NUF, P.TOL, P.ELIM, P.ALIM);
    EXPECT_EQ(NUF, 0);
  }
}

TEST(BesselUniform, PretestOfKSequences) {
  std::vector<TComplex> Y(3, kSentinel);
  int32_t NUF = 0;
  // K(200, 1) overflows.
  CUOIK({1.0, 0.0}, 200.0, 1, 2, 3, Y.data(), NUF, P.TOL, P.ELIM, P.ALIM);
  EXPECT_EQ(NUF, -1);
  // K(100..102, 750) underflows unscaled: the whole sequence is zeroed; scaled it is on scale.
  CUOIK({750.0, 0.0}, 100.0, 1, 2, 3, Y.data(), NUF, P.TOL, P.ELIM, P.ALIM);
  EXPECT_EQ(NUF, 3);
  EXPECT_EQ(Y, std::vector<TComplex>(3, 0.0));
  Y.assign(3, kSentinel);
  CUOIK({750.0, 0.0}, 100.0, 2, 2, 3, Y.data(), NUF, P.TOL, P.ELIM, P.ALIM);
  EXPECT_EQ(NUF, 0);
  EXPECT_EQ(Y, std::vector<TComplex>(3, kSentinel));
}

namespace {

// The expansion of I for large orders that the slope of z selects.
void UniformI(TComplex Z, double FNU, int32_t KODE, int32_t N, TComplex* Y, int32_t& NZ,
              int32_t& NLAST) {
  if (std::abs(Z.imag()) > kAiryFormSlope * std::abs(Z.real())) {
    CUNI2(Z, FNU, KODE, N, Y, NZ, NLAST, P.FNUL, P.TOL, P.ELIM, P.ALIM);
  } else {
    CUNI1(Z, FNU, KODE, N, Y, NZ, NLAST, P.FNUL, P.TOL, P.ELIM, P.ALIM);
  }
}

}  // namespace

TEST(BesselUniform, ExpansionsTestTheLowestOrderFirst) {
  // The lowest order decides for the whole sequence: all members underflow (zeros, counted) or it
  // overflows.
  struct {
    TComplex Z;
    double FNU;
    int32_t NZ;
  } cases[] = {{{1.0, 0.5}, 300.0, 3},
               {{0.0, 12.0}, 400.0, 3},
               {{800.0, 10.0}, 100.0, -1},
               {{720.0, 1300.0}, 100.0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "z = " << c.Z << ", FNU = " << c.FNU);
    std::vector<TComplex> Y(3, kSentinel);
    int32_t NZ = -9, NLAST = -9;
    UniformI(c.Z, c.FNU, 1, 3, Y.data(), NZ, NLAST);
    EXPECT_EQ(NZ, c.NZ);
    EXPECT_EQ(NLAST, 0);
    if (c.NZ > 0) {
      EXPECT_EQ(Y, std::vector<TComplex>(3, 0.0));
    }
  }
}

TEST(BesselUniform, ExpansionsDropUnderflowingTopMembersAndGoOn) {
  // Without the driver's pre-test the expansions meet the underflowing top members themselves:
  // each zeroes the top member, lets the pre-test zero those below it that underflow, and starts
  // again from the new top (with the rotation of the Airy-type form reset to it). The result must
  // equal the driver's, which zeroes the same members before it calls the expansion.
  struct {
    TComplex Z;
    double FNU;
    int32_t N, KODE;
  } cases[] = {{{40.0, 0.0}, 330.0, 60, 1},
               {{35.0, 20.0}, 330.0, 60, 2},
               {{1.0, 256.0}, 770.0, 40, 1},
               {{-0.0, -200.0}, 680.0, 40, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "z = " << c.Z << ", FNU = " << c.FNU);
    std::vector<TComplex> Y(c.N, kSentinel), CY(c.N, kSentinel);
    int32_t NZ = -9, NLAST = -9, NZD = -9;
    UniformI(c.Z, c.FNU, c.KODE, c.N, Y.data(), NZ, NLAST);
    CBINU(c.Z, c.FNU, c.KODE, c.N, CY.data(), NZD, P.RL, P.FNUL, P.TOL, P.ELIM, P.ALIM);
    ASSERT_GT(NZ, 0);
    ASSERT_LT(NZ, c.N);
    EXPECT_EQ(NLAST, 0);
    EXPECT_EQ(NZ, NZD);
    for (int32_t k = 0; k < c.N; ++k) {
      if (k >= c.N - NZ) {
        EXPECT_EQ(Y[k], TComplex(0.0)) << k;
      } else {
        EXPECT_LE(std::abs(Y[k] - CY[k]), 1e-14 * std::abs(CY[k])) << k << ": " << Y[k];
      }
    }
  }
}

TEST(BesselUniform, ExpansionsHandBackOrdersBelowTheThreshold) {
  // At |z| = 0.015 the members above order 83 underflow: after zeroing them the open part of the
  // sequence ends below FNUL and is handed back to the caller, in either form.
  for (TComplex Z : {TComplex(0.015, 0.0), TComplex(0.0, 0.015), TComplex(0.001, -0.015)}) {
    SCOPED_TRACE(testing::Message() << "z = " << Z);
    const int32_t N = 12;
    const double FNU = 80.0;
    std::vector<TComplex> Y(N, kSentinel);
    int32_t NZ = -9, NLAST = -9;
    UniformI(Z, FNU, 1, N, Y.data(), NZ, NLAST);
    ASSERT_GT(NLAST, 0);
    EXPECT_EQ(NZ, N - NLAST);
    EXPECT_LT(FNU + NLAST - 1, P.FNUL);
    for (int32_t k = NLAST; k < N; ++k) EXPECT_EQ(Y[k], TComplex(0.0)) << k;
  }

  // Raised orders whose expansion zeroes members: the whole request goes back (NLAST = N, NZ = 0).
  std::vector<TComplex> Y(2, kSentinel);
  int32_t NZ = -9, NLAST = -9;
  CBUNI({1.0, 1.0}, 50.0, 1, 2, Y.data(), NZ, 1000, NLAST, P.FNUL, P.TOL, P.ELIM, P.ALIM);
  EXPECT_EQ(NLAST, 2);
  EXPECT_EQ(NZ, 0);
}
