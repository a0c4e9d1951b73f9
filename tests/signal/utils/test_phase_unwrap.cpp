// Phase unwrapping against numpy.unwrap and the closed forms of the running-phase steps.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "signal/SignalUtils.h"
#include "tests/signal/utils/RoutinesFixture.h"

namespace kalvo::routines_test {
namespace {

void ExpectValues(const TVec& V, const std::vector<double>& Want, double Tol) {
  ASSERT_EQ(V.Length(), static_cast<int32_t>(Want.size()));
  for (size_t i = 0; i < Want.size(); ++i) EXPECT_NEAR(V.Values()[i], Want[i], Tol) << "at " << i;
}

TEST(UnwrapPhase, MatchesNumpyInRadiansAndDegrees) {
  for (bool radians : {true, false}) {
    const auto& c = RoutinesRef(radians ? "unwrap/rad" : "unwrap/deg");
    TVec x, y;
    Load(x, FieldOf(c, "x"));
    EXPECT_EQ(UnwrapPhase(x, y, rpDefault, 180, radians, 1), 0.0f);
    ExpectNear(y, FieldOf(c, "y"), 1e-6, false, radians ? "rad" : "deg");
    // In place, as the callers use it.
    UnwrapPhase(x, x, rpDefault, 180, radians, 1);
    ExpectNear(x, FieldOf(c, "y"), 1e-6, false, "in place");
  }
  TVec d, u;
  d.SetIt(false, {170, -170, 175, -178});
  UnwrapPhase(d, u, rpDefault, 180, false, 1);
  ExpectValues(u, {170, 190, 175, 182}, 0);
}

TEST(UnwrapPhase, RunningPhaseSteps) {
  TVec x, y;
  // rpConstPhase: slope turn/(2 Scale) = pi/2 per sample; returns its value at the last sample.
  x.Size(5);
  x.SetZero();
  EXPECT_NEAR(UnwrapPhase(x, y, rpConstPhase, 180, true, 2), 2 * kPi, 1e-6);
  ExpectValues(y, {0, kPi / 2, kPi, 1.5 * kPi, 2 * kPi}, 1e-6);
  EXPECT_NEAR(UnwrapPhase(x, y, rpConstPhase, 180, false, 3), 240, 1e-4);
  ExpectValues(y, {0, 60, 120, 180, 240}, 1e-4);
  // rpIntegerLag: the wrapped phase of a delay of 3 half turns over 8 samples comes back flat.
  x.Size(8);
  for (int j = 0; j < 8; ++j) x.Values()[j] = float(std::remainder(-3 * kPi * j / 8, 2 * kPi));
  EXPECT_EQ(UnwrapPhase(x, y, rpIntegerLag, 180, true, 1), 3.0f);
  ExpectValues(y, std::vector<double>(8, 0.0), 2e-6);
  // The nearest whole number of half turns: a phase ending at 0.7 rad has none, one ending at
  // 2.1 rad one (taken out as a negative lag).
  for (int j = 0; j < 8; ++j) x.Values()[j] = float(0.1 * j);
  EXPECT_EQ(UnwrapPhase(x, y, rpIntegerLag, 180, true, 1), 0.0f);
  EXPECT_NEAR(y.Values()[4], 0.4, 1e-6);
  for (int j = 0; j < 8; ++j) x.Values()[j] = float(0.3 * j);
  EXPECT_EQ(UnwrapPhase(x, y, rpIntegerLag, 180, true, 1), -1.0f);
  EXPECT_NEAR(y.Values()[4], 1.2 - 4 * kPi / 8, 1e-6);
  // rpPartial: no unwrapping; a sawtooth of period P = 4 (Scale 4, and Scale 5 rounded down to a
  // power of two) with the slope turn/(2 Scale); values beyond half a turn wrap.
  x.Size(6);
  x.SetZero();
  EXPECT_NEAR(UnwrapPhase(x, y, rpPartial, 180, true, 4), kPi / 4, 1e-7);
  ExpectValues(y, {0, kPi / 4, kPi / 2, 3 * kPi / 4, 0, kPi / 4}, 1e-6);
  x.FillValue(3);
  x.Values()[1] = -3;  // a jump rpPartial leaves alone
  UnwrapPhase(x, y, rpPartial, 180, true, 5);
  const double e = kPi / 5;
  ExpectValues(y, {3, -3 + e, 3 + 2 * e - 2 * kPi, 3 + 3 * e - 2 * kPi, 3, 3 + e - 2 * kPi}, 1e-6);
}

TEST(UnwrapPhase, EdgesAndErrors) {
  TVec x, y;
  EXPECT_EQ(UnwrapPhase(x, y, rpIntegerLag, 180, true, 1), 0.0f);
  EXPECT_EQ(y.Length(), 0);
  x.SetIt(false, {1.5f});
  UnwrapPhase(x, y, rpIntegerLag, 180, true, 1);
  ExpectValues(y, {1.5}, 0);
  x.Size(3, true);
  EXPECT_EQ(MessageOf([&] { UnwrapPhase(x, y, rpDefault, 180, true, 1); }), "Src.Complex");
  x.Size(3, false);
  EXPECT_EQ(MessageOf([&] { UnwrapPhase(x, y, rpConstPhase, 180, true, 0); }), "Scale <= 0");
}

}  // namespace
}  // namespace kalvo::routines_test
