// Goertzel lines and the chirp-z transform against NumPy/SciPy references and closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "signal/SignalUtils.h"
#include "tests/signal/utils/RoutinesFixture.h"

namespace kalvo::routines_test {
namespace {

// Runs one set of frequencies through GoertzelAt and then singly through Goertzel. Both must meet
// the same reference, so the paired and the single recurrence cannot drift apart unnoticed.
TEST(Goertzel, LinesMatchTheDirectSum) {
  for (const char* name : {"goertzel/real", "goertzel/complex"}) {
    const auto& c = RoutinesRef(name);
    TVec x, f, d;
    Load(x, FieldOf(c, "x"));
    Load(f, FieldOf(c, "f"));
    GoertzelAt(x, f, d);  // pairs through GoertzelTwo, an odd last one through Goertzel
    ExpectNear(d, FieldOf(c, "v"), 2e-6, false, name);
    TVec single;
    // The results are sized as complex even for real data, because Goertzel writes a TCplx into
    // each slot. GoertzelAt gets d unsized and shapes it itself.
    single.Size(f.Length(), true);
    for (int32_t i = 0; i < f.Length(); ++i) Goertzel(x, single.CValues()[i], f.Values()[i]);
    ExpectNear(single, FieldOf(c, "v"), 2e-6, false, name);
  }
}

TEST(Goertzel, ComplexLineAtThreeQuartersIsThatBin) {
  TVec x, spectrum;
  x.Size(256, true);
  x.RandGauss(7u, 0.0f, 1.0f);
  spectrum.FFT(x);
  TCplx v;
  // 0.75·256 = 192, a bin in the upper half that only complex input may ask for. It stands for
  // frequency -0.25, so a wrong sign in the rotation would land on bin 64 instead. The comparison
  // also ties Goertzel to the scale of FFT.
  Goertzel(x, v, 0.75f);
  const TCplx bin = spectrum.CValues()[192];
  EXPECT_NEAR(v.Re, bin.Re, 1e-4);
  EXPECT_NEAR(v.Im, bin.Im, 1e-4);
}

TEST(Goertzel, RefusesFrequenciesOutsideTheRange) {
  TVec r, c, f, d;
  r.Size(8);
  r.FillValue(1);
  c.Size(8, true);
  c.SetZero();
  // The values 5 and 6 are markers: v goes through the refused calls below and is read again at
  // the end, so none of them may write to it before throwing.
  TCplx v{5, 6}, w;
  struct {
    const TVec* X;
    float F;
    const char* Msg;
  } cases[] = {{&r, 0.5f, "(not Complex) and (Freq >= 0.5)"}, {&r, 1.5f, "(not Complex) and (Freq >= 0.5)"},
               {&c, 1.0f, "Freq >= 1)"}, {&c, 0.0f, "Freq <= 0)"}, {&r, -0.1f, "Freq <= 0)"}};
  for (const auto& k : cases) {
    EXPECT_EQ(MessageOf([&] { Goertzel(*k.X, v, k.F); }), k.Msg) << k.F;
    try {
      Goertzel(*k.X, v, k.F);
    } catch (const EKalvoInvalidArgument&) {
      // Only the expected type moves on to the next case; a call that returns normally falls
      // through to the failure below.
      continue;
    }
    ADD_FAILURE() << "not an invalid-argument error";
  }
  // In each of these calls just one of the two frequencies is bad, so the message must name the
  // right argument. 0.6 is refused for real data but valid for complex data.
  EXPECT_EQ(MessageOf([&] { GoertzelTwo(r, v, w, 0.6f, 0.1f); }), "(not Src.Complex) and (Freq0 >= 0.5)");
  EXPECT_EQ(MessageOf([&] { GoertzelTwo(c, v, w, 0.6f, 1.0f); }), "Freq1 >= 1)");
  EXPECT_EQ(MessageOf([&] { GoertzelTwo(c, v, w, 0.6f, 0.0f); }), "Freq1 <= 0)");
  EXPECT_EQ(MessageOf([&] { GoertzelTwo(r, v, w, 0.1f, 0.5f); }), "(not Src.Complex) and (Freq1 >= 0.5)");
  // The bad value is the odd last one, which Goertzel would handle. The expected text speaks of
  // Freq[i], so GoertzelAt must reject it itself before passing it on.
  f.SetIt(false, {0.1f, 0.2f, 0.5f});
  EXPECT_EQ(MessageOf([&] { GoertzelAt(r, f, d); }), "(not Src.Complex) and (Freq[i] >= 0.5)");
  f.SetIt(false, {0.1f, 1.0f});
  EXPECT_EQ(MessageOf([&] { GoertzelAt(c, f, d); }), "Freq[i] >= 1)");
  f.SetIt(false, {0.0f});
  EXPECT_EQ(MessageOf([&] { GoertzelAt(c, f, d); }), "Freq[i] <= 0)");
  // Empty data: Goertzel keeps Value, GoertzelAt gives zeros.
  TVec empty;
  Goertzel(empty, v, 0.25f);
  EXPECT_EQ(v.Re, 5.0f);
  EXPECT_EQ(v.Im, 6.0f);
  f.SetIt(false, {0.1f, 0.2f, 0.3f});
  // The result still gets one complex entry per frequency, so a caller can index it without a
  // special case for empty input.
  GoertzelAt(empty, f, d);
  ASSERT_EQ(d.Length(), 3);
  EXPECT_TRUE(d.Complex());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.CValues()[i].Re, 0.0f);
}

TEST(ChirpZ, ZoomAndSpiralMatchScipy) {
  {
    const auto& c = RoutinesRef("czt/zoom");
    TVec x, z;
    Load(x, FieldOf(c, "x"));
    // End values come before start values in the argument list: radius, then frequency, each with
    // its start second. Swapping a pair would reverse the contour without a compile error.
    ChirpZTransform(x, FieldOf(c, "m").Int(0), z, 1, 1, FieldOf(c, "fs").Scalar(), FieldOf(c, "f1").Scalar(),
                    FieldOf(c, "f0").Scalar());
    ExpectNear(z, FieldOf(c, "z"), 1e-4, false, "zoom");
  }
  {
    const auto& c = RoutinesRef("czt/spiral");
    TVec x, z;
    Load(x, FieldOf(c, "x"));
    // The references use the radii as singles, as the routine gets them.
    ChirpZTransform(x, FieldOf(c, "m").Int(0), z, FieldOf(c, "r1").Scalar(), FieldOf(c, "r0").Scalar(),
                    FieldOf(c, "fs").Scalar(), FieldOf(c, "f1").Scalar(), FieldOf(c, "f0").Scalar());
    ExpectNear(z, FieldOf(c, "z"), 1e-4, false, "spiral");
  }
}

TEST(ChirpZ, UnitCircleStepsOfOneBinGiveTheTransform) {
  // The sizes cover a power of two, an odd composite and a prime, as the chirp method has to work
  // for any length.
  for (int32_t n : {16, 45, 97}) {
    TVec x, z, f;
    x.Size(n, true);
    x.RandGauss(uint32_t(n), 0.0f, 1.0f);
    // Fs = n Hz from 0 to n Hz in n points: one bin per step.
    ChirpZTransform(x, n, z, 1, 1, n, n, 0);
    f.FFT(x);
    ASSERT_EQ(z.Length(), n);
    for (int32_t k = 0; k < n; ++k) {
      // The bound grows with sqrt(n), as do sums of n random values of unit spread: 8e-4 for 16
      // points and about 2e-3 for 97.
      ASSERT_NEAR(z.CValues()[k].Re, f.CValues()[k].Re, 2e-4 * std::sqrt(n)) << n << " " << k;
      ASSERT_NEAR(z.CValues()[k].Im, f.CValues()[k].Im, 2e-4 * std::sqrt(n)) << n << " " << k;
    }
  }
}

TEST(ChirpZ, LongZoomKeepsTheChirpAccurate) {
  // A complex tone of 65536 samples zoomed to 4096 points: the sum at each point is a closed
  // geometric series, which the chirps of the far samples must reproduce.
  const int32_t L = 65536, M = 4096;
  // The points are 400/4096, about 0.098 Hz, apart, so the tone falls between points 1263 and
  // 1264. In a chirp the exponent n·n/2 reaches about 2.1e9 at the last sample, which magnifies
  // even a tiny error in the step angle.
  const double fs = 48000, f0 = 4000, f1 = 4400, ftone = 4123.4;
  TVec x, z;
  x.Size(L, true);
  for (int32_t n = 0; n < L; ++n) {
    // The phase is computed in double from n each time and only the sine and cosine are rounded to
    // single, so the input tone gathers no phase error of its own.
    const double t = 2 * kPi * ftone * n / fs;
    x.CValues()[n] = {float(std::cos(t)), float(std::sin(t))};
  }
  ChirpZTransform(x, M, z, 1, 1, fs, f1, f0);
  ASSERT_EQ(z.Length(), M);
  double worst = 0;
  // Every seventh point is about 0.68 Hz, just under the 0.73 Hz from the peak to its first null,
  // so the main lobe is sampled as well as the side lobes.
  for (int32_t k = 0; k < M; k += 7) {
    // d is the angle per sample between the tone and point k. When it vanishes the closed form is
    // 0/0 and its limit is L, hence the separate branch.
    const double d = 2 * kPi * (ftone - (f0 + (f1 - f0) * k / M)) / fs;
    const std::complex<double> want =
        std::abs(std::sin(d / 2)) < 1e-12 ? std::complex<double>(L)
                                           : std::exp(std::complex<double>(0, d * (L - 1) / 2)) * std::sin(d * L / 2) / std::sin(d / 2);
    worst = std::max(worst, std::abs(std::complex<double>(z.CValues()[k].Re, z.CValues()[k].Im) - want));
  }
  // The bound is relative to the peak of L: 1e-4·65536 is about 6.6.
  EXPECT_LT(worst, 1e-4 * L);
}

TEST(ChirpZ, CoreTakesAAndW) {
  // W = exp(-i 2 pi/16) exactly representable enough for 16 points; A = 1.1 exp(i 0.3).
  const int32_t n = 16;
  TVec x, z;
  x.Size(n, true);
  x.RandGauss(3u, 0.0f, 1.0f);
  // W has magnitude 0.98, so the points lie on a spiral and not on a circle, which tests the decay
  // along with the rotation. Sample 15 at point 11 is weighted by 0.98^165, about 0.036, on top of
  // A^-15.
  const std::complex<double> a = std::polar(1.1, 0.3), w = std::polar(0.98, -2 * kPi / n);
  ChirpZ(x, 12, TCplx{float(a.real()), float(a.imag())}, z, TCplx{float(w.real()), float(w.imag())});
  ASSERT_EQ(z.Length(), 12);
  for (int32_t k = 0; k < 12; ++k) {
    std::complex<double> want = 0;
    for (int32_t i = 0; i < n; ++i)
      want += std::complex<double>(x.CValues()[i].Re, x.CValues()[i].Im) * std::pow(a, -i) * std::pow(w, double(i) * k);
    // The relative part of the bound follows the size of the sum, and the absolute part keeps it
    // usable where the sum nearly cancels.
    EXPECT_NEAR(z.CValues()[k].Re, want.real(), 1e-4 * std::abs(want) + 1e-4) << k;
    EXPECT_NEAR(z.CValues()[k].Im, want.imag(), 1e-4 * std::abs(want) + 1e-4) << k;
  }
}

TEST(ChirpZ, EdgeSizesAndErrors) {
  TVec x, z;
  x.SetIt(false, {1, 2, 3});
  // Zero points is a valid request with an empty result, whereas a negative count is an error
  // below.
  ChirpZ(x, 0, TCplx{1, 0}, z, TCplx{0, 1});
  EXPECT_EQ(z.Length(), 0);
  TVec empty;
  // An empty input is a sum over nothing, so the four requested points exist and are zero.
  ChirpZ(empty, 4, TCplx{1, 0}, z, TCplx{0, 1});
  ASSERT_EQ(z.Length(), 4);
  EXPECT_EQ(z.CValues()[3].Re, 0.0f);
  // One output point at A: the plain sum of X[n]·A^-n.
  ChirpZ(x, 1, TCplx{2, 0}, z, TCplx{0, 1});
  // At k = 0 every power of W is 1, so W has no influence: 1 + 1 + 0.75 = 2.75.
  EXPECT_NEAR(z.CValues()[0].Re, 1 + 2 / 2.0 + 3 / 4.0, 1e-5);
  EXPECT_EQ(MessageOf([&] { ChirpZ(x, -1, TCplx{1, 0}, z, TCplx{0, 1}); }), "M < 0");
  // A enters as A^-n, which has no value for A = 0.
  EXPECT_EQ(MessageOf([&] { ChirpZ(x, 2, TCplx{0, 0}, z, TCplx{0, 1}); }), "(A = 0) or (W = 0)");
  // The radius of 0 is the second of the pair, and the message naming StartRadius confirms the
  // order of end before start.
  EXPECT_EQ(MessageOf([&] { ChirpZTransform(x, 2, z, 1, 0, 100, 20, 10); }), "StartRadius <= 0");
  EXPECT_EQ(MessageOf([&] { ChirpZTransform(x, 2, z, 1, 1, 0, 20, 10); }), "Fs <= 0");
}

}  // namespace
}  // namespace kalvo::routines_test
