// Frequency responses and cepstra against scipy.signal.freqz and NumPy models of the routines'
// steps (tests/data/make_routines.py), and the closed cepstrum of a minimum-phase pair.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "signal/SignalUtils.h"
#include "tests/signal/utils/RoutinesFixture.h"

namespace kalvo::routines_test {
namespace {

TEST(FrequencyResponse, MatchesFreqzAndWindowedSpectra) {
  const TSignalWindowType windows[] = {wtRectangular, wtHanning, wtHamming};
  for (const char* name : {"numden", "numden_hamming", "hann_normalized", "complex"}) {
    const auto& c = RoutinesRef(std::string("freq/") + name);
    TVec num, den, h;
    Load(num, FieldOf(c, "num"));
    const bool withDen = c.count("den") > 0;
    if (withDen) Load(den, FieldOf(c, "den"));
    const int32_t z = FieldOf(c, "z").Int(0);
    const TSample ratio = FrequencyResponse(num, withDen ? &den : nullptr, h, z, FieldOf(c, "normalize").Int(0) != 0,
                                            windows[FieldOf(c, "window").Int(0)], 0);
    ExpectNear(h, FieldOf(c, "h"), 1e-5, false, name);
    const int32_t n = NextPow2(z * std::max(num.Length(), withDen ? den.Length() : 0));
    EXPECT_FLOAT_EQ(ratio, float(n) / num.Length()) << name;
  }
}

TEST(FrequencyResponse, RefusesBadArguments) {
  TVec num, den, h;
  EXPECT_EQ(MessageOf([&] { FrequencyResponse(num, nullptr, h, 1, false, wtRectangular, 0); }), "Num.Length = 0");
  num.SetIt(false, {1, 2, 3, 4});
  EXPECT_EQ(MessageOf([&] { FrequencyResponse(num, nullptr, h, 0, false, wtRectangular, 0); }), "ZeroPadding < 1");
  den.Size(4, true);  // a complex denominator's full spectrum does not fit the real half spectrum
  den.SetVal(TCplx{1, 0});
  EXPECT_NE(MessageOf([&] { FrequencyResponse(num, &den, h, 1, false, wtRectangular, 0); }), "no exception");
}

TEST(Cepstrum, RealCepstrumMatchesTheModel) {
  for (const char* name : {"1_0", "0_0", "1_1"}) {
    const auto& c = RoutinesRef(std::string("rceps/") + name);
    TVec x, d;
    Load(x, FieldOf(c, "x"));
    RealCepstrum(x, d, FieldOf(c, "removemean").Int(0) != 0, wtHanning, FieldOf(c, "power").Int(0) != 0);
    ExpectNear(d, FieldOf(c, "c"), 2e-5, true, name);
  }
}

TEST(Cepstrum, ComplexCepstrumMatchesTheModel) {
  for (const char* name : {"pulse", "noise"}) {
    const auto& c = RoutinesRef(std::string("cceps/") + name);
    TVec x, d;
    Load(x, FieldOf(c, "x"));
    EXPECT_EQ(ComplexCepstrum(x, d, FieldOf(c, "z").Int(0)), FieldOf(c, "lag").Int(0)) << name;
    ExpectNear(d, FieldOf(c, "c"), 5e-5, true, name);
  }
}

TEST(Cepstrum, MinimumPhasePairHasTheLogSeries) {
  // ln(1 + a/z) = sum over k >= 1 of (-1)^(k+1) a^k/k z^-k; no lag to take out.
  const double a = 0.5;
  TVec x, d;
  x.SetIt(false, {1, float(a)});
  EXPECT_EQ(ComplexCepstrum(x, d, 32), 0);
  ASSERT_EQ(d.Length(), 64);
  EXPECT_NEAR(d.Values()[0], 0, 1e-6);
  for (int k = 1; k < 12; ++k) EXPECT_NEAR(d.Values()[k], (k % 2 ? 1 : -1) * std::pow(a, k) / k, 2e-6) << k;
  for (int k = 40; k < 64; ++k) EXPECT_NEAR(d.Values()[k], 0, 2e-6) << k;
  // The same pair two samples late: the lag comes out, the cepstrum stays.
  x.SetIt(false, {0, 0, 1, float(a)});
  TVec late;
  EXPECT_EQ(ComplexCepstrum(x, late, 16), 2);
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(late.Values()[k], d.Values()[k], 2e-5) << k;
}

}  // namespace
}  // namespace kalvo::routines_test
