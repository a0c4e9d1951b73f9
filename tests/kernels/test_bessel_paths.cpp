// Special paths and failure reports of the inner I and K routines: exact zeros, underflow counts,
// non-convergence, and arguments the drivers would reject (which must neither hang nor misbehave).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kernels/bessel/BesselHelpers.h"
#include "kernels/bessel/BesselI.h"
#include "kernels/bessel/BesselK.h"

using namespace kalvo::bessel;

namespace {

const TBesselParameters P = BesselParameters();

}  // namespace

TEST(BesselPaths, SeriesAtAndNearTheOrigin) {
  std::vector<TComplex> Y(3, TComplex(9.0));
  int32_t NZ = -9;
  // z = 0: exact values, no underflow.
  CSERI({0.0, 0.0}, 0.0, 1, 3, Y.data(), NZ, P.TOL, P.ELIM, P.ALIM);
  EXPECT_EQ(NZ, 0);
  EXPECT_EQ(Y, (std::vector<TComplex>{1.0, 0.0, 0.0}));
  CSERI({0.0, 0.0}, 0.5, 2, 3, Y.data(), NZ, P.TOL, P.ELIM, P.ALIM);
  EXPECT_EQ(NZ, 0);
  EXPECT_EQ(Y, (std::vector<TComplex>(3, 0.0)));
  // 0 < |z| < 1000 D1MACH(1): everything of positive order underflows.
  CSERI({1e-306, 1e-306}, 0.0, 1, 3, Y.data(), NZ, P.TOL, P.ELIM, P.ALIM);
  EXPECT_EQ(NZ, 2);
  EXPECT_EQ(Y, (std::vector<TComplex>{1.0, 0.0, 0.0}));
  CSERI({1e-306, 0.0}, 1.5, 1, 3, Y.data(), NZ, P.TOL, P.ELIM, P.ALIM);
  EXPECT_EQ(NZ, 3);
  EXPECT_EQ(Y, (std::vector<TComplex>(3, 0.0)));
}

TEST(BesselPaths, SeriesGivesUpWhenTheOrderIsBelowTheArgument) {
  // I(1000, 100i) underflows while |z|^2/4 = 2500 exceeds the order: the top member is zeroed and
  // the rest is left to another method.
  std::vector<TComplex> Y(2);
  int32_t NZ = 0;
  CSERI({0.0, 100.0}, 1000.0, 1, 2, Y.data(), NZ, P.TOL, P.ELIM, P.ALIM);
  EXPECT_EQ(NZ, -1);
  EXPECT_EQ(Y[1], TComplex(0.0));
}

TEST(BesselPaths, AsymptoticExpansionFailures) {
  std::vector<TComplex> Y(3);
  int32_t NZ = 0;
  // e^z beyond the exponent bound.
  CASYI({800.0, 5.0}, 3.0, 1, 3, Y.data(), NZ, P.RL, P.TOL, P.ELIM, P.ALIM);
  EXPECT_EQ(NZ, -1);
  // Far outside its region the expansion does not converge within its term limit.
  CASYI({2.0, 0.0}, 20.0, 1, 3, Y.data(), NZ, P.RL, P.TOL, P.ELIM, P.ALIM);
  EXPECT_EQ(NZ, -2);
}

TEST(BesselPaths, MillerStartIndexNotFound) {
  std::vector<TComplex> Y(1);
  int32_t NZ = 0;
  CMLRI({1e4, 0.0}, 0.0, 1, 1, Y.data(), NZ, P.TOL);
  EXPECT_EQ(NZ, -2);
}

TEST(BesselPaths, RatiosOutsideTheirRegionReportFailure) {
  std::vector<TComplex> Y(2);
  // The backward pass would run over about |z| orders: beyond the step budget the routine gives up
  // at once instead of running for hours (which would hold the test until its time-out).
  EXPECT_FALSE(CRATI({1e12, 0.0}, 3.0, 2, Y.data(), P.TOL));
  int32_t NZ = 0;
  TComplex CW[2];
  CWRSK({1e12, 1.0}, 3.0, 2, 2, Y.data(), NZ, CW, P.TOL, P.ELIM, P.ALIM);
  EXPECT_EQ(NZ, -2);
  // On the real axis the members outgrow the doubles long before that; NaN ratios are not returned.
  EXPECT_FALSE(CRATI({1e6, 0.0}, 3.0, 2, Y.data(), P.TOL));
  EXPECT_FALSE(CRATI({1e-300, 0.0}, 3.0, 2, Y.data(), P.TOL));
}

TEST(BesselPaths, UnusableArgumentsAreReportedNotComputed) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct {
    TComplex Z;
    double FNU;
  } bad[] = {{{nan, 1.0}, 0.5}, {{1.0, nan}, 0.5},  {{inf, 0.0}, 0.5}, {{3.0, 1.0}, nan},
             {{3.0, 1.0}, inf}, {{3.0, 1.0}, 1e10}, {{3.0, 1.0}, -1.0}};
  for (const auto& c : bad) {
    SCOPED_TRACE(testing::Message() << "z = " << c.Z << ", FNU = " << c.FNU);
    std::vector<TComplex> Y(3);
    TComplex CW[2];
    int32_t NZ = 0;
    CBKNU(c.Z, c.FNU, 1, 3, Y.data(), NZ, P.TOL, P.ELIM, P.ALIM);
    EXPECT_EQ(NZ, -2);
    CASYI(c.Z, c.FNU, 1, 3, Y.data(), NZ, P.RL, P.TOL, P.ELIM, P.ALIM);
    EXPECT_EQ(NZ, -2);
    CMLRI(c.Z, c.FNU, 1, 3, Y.data(), NZ, P.TOL);
    EXPECT_EQ(NZ, -2);
    EXPECT_FALSE(CRATI(c.Z, c.FNU, 3, Y.data(), P.TOL));
    CWRSK(c.Z, c.FNU, 1, 3, Y.data(), NZ, CW, P.TOL, P.ELIM, P.ALIM);
    EXPECT_EQ(NZ, -2);
  }
  // The power series converts nothing to integers; on NaN it ends at once with NaN members.
  std::vector<TComplex> Y(3);
  int32_t NZ = -9;
  CSERI({nan, 0.5}, 0.5, 1, 3, Y.data(), NZ, P.TOL, P.ELIM, P.ALIM);
  EXPECT_EQ(NZ, 0);
  EXPECT_TRUE(std::isnan(Y[0].real()));
}

TEST(BesselPaths, ScaledSequenceFinishing) {
  const TScaleLevels L(P.TOL);
  const TComplex ZR(700.0, 0.0), RZ = 2.0 / ZR;
  std::vector<TComplex> Y(2);
  int32_t NZ = -9;

  // One member above the exponent limit: its true value times 1/TOL.
  Y[0] = std::exp(5.0);
  CKSCL(ZR, 0.0, 1, Y.data(), NZ, RZ, L.BRY[1], P.TOL, P.ELIM);
  EXPECT_EQ(NZ, 0);
  EXPECT_NEAR(Y[0].real(), std::exp(5.0 - 700.0) / P.TOL, 1e-12 * std::exp(5.0 - 700.0) / P.TOL);
  EXPECT_EQ(Y[0].imag(), 0.0);

  // The second member below the limit: a single representable member is not enough, both are zero.
  Y = {std::exp(5.0), std::exp(-5.0)};
  CKSCL(ZR, 0.0, 2, Y.data(), NZ, RZ, L.BRY[1], P.TOL, P.ELIM);
  EXPECT_EQ(NZ, 2);
  EXPECT_EQ(Y, (std::vector<TComplex>(2, 0.0)));
}

TEST(BesselPaths, KPlusISumGuard) {
  const TComplex ZR(10.0, 2.0);
  const double ASCLE = P.ASCLE;
  int32_t NZ = -9, IUF = 5;

  // A zero K term stays zero and is not counted as re-expressed.
  TComplex S1 = 0.0, S2(1.0, 1.0);
  CS1S2(ZR, S1, S2, NZ, ASCLE, P.ALIM, IUF);
  EXPECT_EQ(NZ, 0);
  EXPECT_EQ(IUF, 5);
  EXPECT_EQ(S1, TComplex(0.0));

  // The K term is moved from e^ZR to e^-ZR scaling.
  S1 = {2.0, -1.0};
  S2 = {1.0, 1.0};
  CS1S2(ZR, S1, S2, NZ, ASCLE, P.ALIM, IUF);
  const TComplex expected = TComplex(2.0, -1.0) * std::exp(-2.0 * ZR);
  EXPECT_EQ(NZ, 0);
  EXPECT_EQ(IUF, 6);
  EXPECT_LE(std::abs(S1 - expected), 1e-14 * std::abs(expected));

  // A K term that would fall below e^-ALIM is dropped; the I term still counts.
  S1 = {1.0, 0.0};
  S2 = {1.0, 0.0};
  CS1S2({400.0, 0.0}, S1, S2, NZ, ASCLE, P.ALIM, IUF);
  EXPECT_EQ(S1, TComplex(0.0));
  EXPECT_EQ(NZ, 0);
  EXPECT_EQ(IUF, 6);

  // Both at or below ASCLE: both zero, counted, and the re-expression count starts again.
  S1 = {1e-300, 0.0};
  S2 = {0.0, 1e-295};
  CS1S2({0.0, 1.0}, S1, S2, NZ, ASCLE, P.ALIM, IUF);
  EXPECT_EQ(NZ, 1);
  EXPECT_EQ(IUF, 0);
  EXPECT_EQ(S1, TComplex(0.0));
  EXPECT_EQ(S2, TComplex(0.0));
}
