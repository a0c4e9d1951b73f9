// Savitzky-Golay fits against scipy.signal.savgol_coeffs (tests/data/make_routines.py) and exact
// polynomial fits.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "signal/SignalUtils.h"
#include "tests/signal/utils/RoutinesFixture.h"

namespace kalvo::routines_test {
namespace {

TEST(SavGolay, SmoothingRowsMatchSavgolCoeffs) {
  // Each name is frame size and degree. Two are limiting cases: degree 0 is the plain mean with
  // weights 1/7, and 9_8 has as many coefficients as samples, so the fit passes through each
  // sample and the matrix is the identity.
  for (const char* name : {"5_2", "7_0", "11_4", "21_6", "9_8"}) {
    const auto& c = RoutinesRef(std::string("savgol/") + name);
    int32_t f = 0, p = 0;
    std::sscanf(name, "%d_%d", &f, &p);
    TKal b, diff;
    SavGolayDesign(b, &diff, f, nullptr, p);
    ASSERT_EQ(b.Rows(), f);
    ASSERT_EQ(b.Cols(), f);
    const auto& ref = FieldOf(c, "b").Values;
    for (int32_t i = 0; i < f * f; ++i) ASSERT_NEAR(b.Values()[i], ref[i], 1e-5) << name << " at " << i;
  }
  TVec h;
  SavGolayImpulse(h, 5, 2);
  // The impulse holds the weights of the fit at the centre sample. They add up to 35/35 = 1, so a
  // constant signal passes unchanged.
  const float want[] = {-3, 12, 17, 12, -3};
  ASSERT_EQ(h.Length(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(h.Values()[i], want[i] / 35, 1e-6);
}

TEST(SavGolay, DiffRowsGiveThePolynomialCoefficients) {
  // y = 1 + 2x - 0.5x^2 + 0.25x^3 over x = -4..4, fitted with degree 3: Diff·y is exact; weights
  // do not change an exact fit, and constant weights change nothing at all.
  TVec y, c, w;
  y.Size(9);
  for (int i = 0; i < 9; ++i) {
    const double x = i - 4;
    y.Values()[i] = float(1 + 2 * x - 0.5 * x * x + 0.25 * x * x * x);
  }
  w.SetIt(false, {1, 2, 3, 4, 5, 4, 3, 2, 1});
  for (const TVec* weights : {static_cast<const TVec*>(nullptr), static_cast<const TVec*>(&w)}) {
    TKal b, diff;
    SavGolayDesign(b, &diff, 9, weights, 3);
    ASSERT_EQ(diff.Rows(), 4);
    // The vector multiplies from the left, so Diff is transposed to obtain Diff·y. Row k gives the
    // coefficient of x^k, with x counted from the centre of the frame; degree 3 therefore needs 4
    // rows.
    c.MulVecKal(y, diff, ktGeneral, opTrans);
    const double want[] = {1, 2, -0.5, 0.25};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(c.Values()[k], want[k], 1e-4) << k;
  }
  TKal b1, b2, d;
  // A common factor 3 appears on both sides of the least-squares equations and cancels.
  w.FillValue(3);
  SavGolayDesign(b1, &d, 9, nullptr, 2);
  SavGolayDesign(b2, &d, 9, &w, 2);
  for (int i = 0; i < 81; ++i) EXPECT_NEAR(b1.Values()[i], b2.Values()[i], 1e-6);
}

TEST(SavGolay, RefusesBadFrames) {
  TKal b, d;
  TVec w;
  // An even frame has no centre sample.
  EXPECT_EQ(MessageOf([&] { SavGolayDesign(b, &d, 6, nullptr, 2); }), "not Odd(FrameSize)!");
  EXPECT_EQ(MessageOf([&] { SavGolayDesign(b, &d, 5, nullptr, 5); }), "not CheckRange(0,Order,FrameSize-1)");
  EXPECT_EQ(MessageOf([&] { SavGolayDesign(b, &d, 5, nullptr, -1); }), "not CheckRange(0,Order,FrameSize-1)");
  EXPECT_EQ(MessageOf([&] { SavGolayDesign(b, nullptr, 5, nullptr, 2); }), "Diff = nil");
  w.Size(4);
  w.FillValue(1);
  EXPECT_EQ(MessageOf([&] { SavGolayDesign(b, &d, 5, &w, 2); }), "Weights.Length <> FrameSize!");
  // The length is right now, so the complex data is what gets refused.
  w.Size(5, true);
  EXPECT_EQ(MessageOf([&] { SavGolayDesign(b, &d, 5, &w, 2); }), "Weights = complex!");
  // A single zero is enough: every weight must be strictly positive.
  w.SetIt(false, {1, 1, 0, 1, 1});
  EXPECT_EQ(MessageOf([&] { SavGolayDesign(b, &d, 5, &w, 2); }), "Weights.Min <= 0");
}

}  // namespace
}  // namespace kalvo::routines_test
