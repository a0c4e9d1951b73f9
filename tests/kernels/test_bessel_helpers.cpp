// Machine constants, derived parameters, range test, argument checks and the small routines of the
// complex Bessel family.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "kernels/bessel/BesselHelpers.h"

using namespace kalvo::bessel;

// Pins the Bessel helpers to fixed values, starting with the constant tables and the parameters
// computed from them. Several later tests take TOL, and one also ASCLE, from BesselParameters(),
// so a change there moves their thresholds too. The comparisons are exact where the result is a
// table entry, a code or a power-of-two rescaling, and use a tolerance where rounding is expected.
// The tests share no state and can run in any order.
TEST(BesselMachine, ConstantTables) {
  using dl = std::numeric_limits<double>;
  using fl = std::numeric_limits<float>;
  EXPECT_EQ(D1MACH(1), dl::min());
  EXPECT_EQ(D1MACH(2), dl::max());
  EXPECT_EQ(D1MACH(3), std::ldexp(1.0, -53));
  EXPECT_EQ(D1MACH(4), std::ldexp(1.0, -52));
  EXPECT_EQ(D1MACH(5), 0.3010299956639812);
  EXPECT_EQ(R1MACH(1), fl::min());
  EXPECT_EQ(R1MACH(2), fl::max());
  EXPECT_EQ(R1MACH(3), std::ldexp(1.0f, -24));
  EXPECT_EQ(R1MACH(4), std::ldexp(1.0f, -23));
  EXPECT_EQ(R1MACH(5), 0.30103001f);  // the single-precision log10(2), not the double
  EXPECT_NE(static_cast<double>(R1MACH(5)), D1MACH(5));
  EXPECT_EQ(I1MACH(9), 2147483647);
  EXPECT_EQ(I1MACH(14), 53);
  // The exponent limits match the double entries: min() is 2^(-1021-1), max() lies just below
  // 2^1024, and D1MACH(4) is 2^(1-53).
  EXPECT_EQ(I1MACH(15), -1021);
  EXPECT_EQ(I1MACH(16), 1024);
  // Indices outside the tables.
  EXPECT_TRUE(std::isnan(D1MACH(0)));
  EXPECT_TRUE(std::isnan(D1MACH(6)));
  EXPECT_TRUE(std::isnan(R1MACH(-1)));
  EXPECT_EQ(I1MACH(0), 0);
  EXPECT_EQ(I1MACH(17), 0);
}

TEST(BesselMachine, DerivedParameters) {
  const TBesselParameters P = BesselParameters();
  EXPECT_EQ(P.TOL, std::ldexp(1.0, -52));
  // The derived values follow from the tables: 2.303 * (1021 * 0.30103 - 3) = 700.92 for ELIM and
  // 52 * 0.30103 = 15.65 for DIG. ELIM - 2.303 * DIG then gives ALIM, 10 + 6 * (DIG - 3) gives
  // FNUL, and UFL / TOL gives ASCLE.
  EXPECT_DOUBLE_EQ(P.ELIM, 700.9217936944459);
  EXPECT_DOUBLE_EQ(P.DIG, 15.653559774527022);
  EXPECT_DOUBLE_EQ(P.ALIM, 664.8716455337102);
  EXPECT_DOUBLE_EQ(P.FNUL, 85.92135864716212);
  EXPECT_DOUBLE_EQ(P.RL, 21.784271729432426);
  EXPECT_DOUBLE_EQ(P.UFL, 2.2250738585072014e-305);
  EXPECT_DOUBLE_EQ(P.ASCLE, 1.0020841800044864e-289);
}

TEST(BesselMachine, RangeCodes) {
  const double TOL = BesselParameters().TOL;
  // Either the modulus or the order can set the code. The bounds are 2^15 and 2^30, and a value
  // equal to a bound already takes the higher code.
  struct {
    double AZ, FN;
    int32_t code;
  } bessel[] = {{1.0, 1.0, 0},          {32767.99999, 0.0, 0},  {32768.0, 0.0, 3},
                {0.5, 1073741823.0, 3}, {0.5, 1073741824.0, 4}, {1073741823.5, 0.0, 3},
                {1073741824.0, 2.0, 4}, {1e300, 0.0, 4}};
  for (const auto& c : bessel)
    EXPECT_EQ(BesselRangeCode(c.AZ, c.FN, TOL), c.code) << c.AZ << " " << c.FN;
  // The Airy bounds 2^10 and 2^20 are the Bessel bounds to the power 2/3, because the Airy
  // exponent grows like |z|^(3/2).
  struct {
    double AZ;
    int32_t code;
  } airy[] = {{2.0, 0}, {1023.9999, 0}, {1024.0, 3}, {1048575.9, 3}, {1048576.0, 4}};
  for (const auto& c : airy) EXPECT_EQ(AiryRangeCode(c.AZ, TOL), c.code) << c.AZ;
}

TEST(BesselMachine, ArgumentsTheDriversReject) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(FiniteArgument({1e308, -1e308}));
  EXPECT_FALSE(FiniteArgument({nan, 0.0}));
  EXPECT_FALSE(FiniteArgument({0.0, -inf}));
  EXPECT_TRUE(OrderRepresentable(0.0, 1));
  EXPECT_TRUE(OrderRepresentable(1073741824.0, 1));  // code 4, but still computed
  // The highest order is FNU + N - 1: here 2147483647, the largest int32_t, while N = 3 needs one
  // more.
  EXPECT_TRUE(OrderRepresentable(2147483646.0, 2));
  EXPECT_FALSE(OrderRepresentable(2147483646.0, 3));
  EXPECT_FALSE(OrderRepresentable(1e10, 1));
  EXPECT_FALSE(OrderRepresentable(nan, 1));
  EXPECT_FALSE(OrderRepresentable(inf, 1));
}

TEST(BesselHelpers, LogGammaTableAndEdges) {
  int32_t IERR = -1;
  EXPECT_EQ(GAMLN(1.0, IERR), 0.0);
  EXPECT_EQ(IERR, 0);
  EXPECT_EQ(GAMLN(2.0, IERR), 0.0);
  EXPECT_EQ(GAMLN(100.0, IERR), 359.1342053695754);
  // Every table entry against ln((n-1)!) summed in extended precision.
  long double logFactorial = 0.0L;
  for (int n = 1; n <= 101; ++n) {
    // The guard skips log(0) at n = 1, which would turn the whole running sum into -infinity.
    if (n > 1) logFactorial += std::log(static_cast<long double>(n - 1));
    const double expected = static_cast<double>(logFactorial);
    EXPECT_NEAR(GAMLN(n, IERR), expected, 2e-16 * std::fmax(1.0, expected)) << "n = " << n;
  }
  EXPECT_NEAR(GAMLN(0.5, IERR), 0.5 * std::log(std::numbers::pi), 2e-15);
  // Not positive: error flag and no number.
  EXPECT_TRUE(std::isnan(GAMLN(0.0, IERR)));
  EXPECT_EQ(IERR, 1);
  EXPECT_TRUE(std::isnan(GAMLN(-2.5, IERR)));
  EXPECT_EQ(IERR, 1);
}

TEST(BesselHelpers, Modulus) {
  EXPECT_EQ(ZABS({0.0, 0.0}), 0.0);
  EXPECT_EQ(ZABS({3.0, 4.0}), 5.0);
  EXPECT_EQ(ZABS({-4.0, -3.0}), 5.0);
  // Squaring the parts directly would overflow here and underflow to zero in the next case.
  EXPECT_DOUBLE_EQ(ZABS({1e300, 1e300}), 1e300 * std::numbers::sqrt2);
  EXPECT_DOUBLE_EQ(ZABS({1e-300, -1e-300}), 1e-300 * std::numbers::sqrt2);
  EXPECT_EQ(ZABS({0.0, 1e-320}), 1e-320);
}

TEST(BesselHelpers, UnderflowTest) {
  const TBesselParameters P = BesselParameters();
  EXPECT_EQ(CUCHK({1e-200, 1e-200}, P.ASCLE, P.TOL), 0);
  EXPECT_EQ(CUCHK({1e-300, 1.0}, P.ASCLE, P.TOL), 0);
  // The smaller part matters only if it is tiny and not negligible beside the larger: 1e-300 / TOL
  // is about 4.5e-285, above 1e-290 but far below the 1.0 of the previous case.
  EXPECT_EQ(CUCHK({1e-300, 1e-290}, P.ASCLE, P.TOL), 1);
  EXPECT_EQ(CUCHK({-1e-290, 1e-300}, P.ASCLE, P.TOL), 1);
  EXPECT_EQ(CUCHK({1e-295, 0.0}, P.ASCLE, P.TOL), 0);  // a real member is never counted
}

TEST(BesselHelpers, HyperbolicSineAndCosine) {
  for (const TComplex z : {TComplex(0.3, -1.2), TComplex(-2.0, 0.5), TComplex(5.0, 3.0)}) {
    TComplex sh, ch;
    CSHCH(z, sh, ch);
    EXPECT_LE(std::abs(sh - std::sinh(z)), 1e-15 * std::abs(std::sinh(z))) << z;
    EXPECT_LE(std::abs(ch - std::cosh(z)), 1e-15 * std::abs(std::cosh(z))) << z;
  }
}

TEST(BesselHelpers, NegativeZeroCountsAsPositive) {
  // On the branch cut of the logarithm and the square root, -0 in the imaginary part would select
  // the lower side.
  EXPECT_EQ(CLog({-1.0, -0.0}), TComplex(0.0, std::numbers::pi));
  EXPECT_EQ(CSqrt({-4.0, -0.0}), TComplex(0.0, 2.0));
  // The sign bit is tested because -0.0 == 0.0 would let an equality check pass either way.
  EXPECT_FALSE(std::signbit(NoNegativeZero({-0.0, -0.0}).real()));
  EXPECT_FALSE(std::signbit(NoNegativeZero({-0.0, -0.0}).imag()));
}

TEST(BesselHelpers, ScaleStateAdvance) {
  const double TOL = BesselParameters().TOL;
  const TScaleLevels L(TOL);
  EXPECT_EQ(L.CSS[1] * L.CSR[1], 1.0);
  EXPECT_EQ(L.BRY[2], 1.0 / L.BRY[1]);

  // State 1: a member whose stored value stays at the bound keeps the state; beyond it both carried
  // members move to state 2 (times TOL) and keep standing for the same true values.
  TComplex S1(3.0, 0.0), S2(L.BRY[1] / TOL, 0.0);
  int32_t KFLAG = 1;
  AdvanceScaleState(L, S1, S2, KFLAG);
  EXPECT_EQ(KFLAG, 1);
  S2 *= 4.0;
  // The true values must be saved first, since the next call rescales S1 and S2 in place.
  const TComplex trueS1 = S1 * L.CSR[1], trueS2 = S2 * L.CSR[1];
  AdvanceScaleState(L, S1, S2, KFLAG);
  EXPECT_EQ(KFLAG, 2);
  // Exact equality is possible because TOL is a power of two, so rescaling changes only the
  // exponent.
  EXPECT_EQ(S1 * L.CSR[2], trueS1);
  EXPECT_EQ(S2 * L.CSR[2], trueS2);
  // State 3 is never left and never tested.
  KFLAG = 3;
  S2 = {1e300, 1e300};
  AdvanceScaleState(L, S1, S2, KFLAG);
  EXPECT_EQ(KFLAG, 3);
  EXPECT_EQ(S2, TComplex(1e300, 1e300));
}
