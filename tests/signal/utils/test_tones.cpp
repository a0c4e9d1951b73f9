// Tone and triangle generators: closed forms, block continuation and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "signal/SignalUtils.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo {
namespace {

using testing::MessageOf;
constexpr double kPi = std::numbers::pi;

struct TToneCase {
  bool Complex;
  float RelFreq;
  double Phase;
  float Magnitude;
  // A complex tone at 0.75 runs at 0.75 - 1 = -0.25; a real one cannot show the sign and runs at
  // 0.25.
  double Generated;  // the signed frequency the output runs at
};

// Real output: Magnitude·sin(2 pi f n + Phase) at f = |folded frequency|. Complex output: the
// exponential Magnitude·exp(i(2 pi f n + Phase - pi/2)), conjugated for negative frequencies.
// f: the single the state keeps for |Generated|.
std::complex<double> ExpectedTone(const TToneCase& C, double f, int n) {
  // The quarter turn makes the real part a sine: cos(x - pi/2) = sin(x).
  const double t = 2 * kPi * f * n + C.Phase - kPi / 2;
  if (!C.Complex) return C.Magnitude * std::cos(t);
  const std::complex<double> z = std::polar<double>(C.Magnitude, t);
  return C.Generated < 0 ? std::conj(z) : z;
}

TEST(Tone, SamplesFollowTheSineConventionAndTheFoldedFrequency) {
  const TToneCase cases[] = {
      {false, 0.1f, 0.0, 1.0f, 0.1},      {false, 0.75f, 0.4, 2.0f, 0.25},  {true, 0.75f, 0.4, 2.0f, -0.25},
      {true, 0.2f, 1.0, 0.5f, 0.2},       {true, -0.3f, -2.0, 1.5f, -0.3},  {false, -1.3f, 0.7, 1.0f, 0.3},
      {false, 0.0f, 1.2, 3.0f, 0.0},      {false, 0.5f, 0.8, 1.0f, 0.5},    {true, 0.0f, 0.9, 1.0f, 0.0},
      {true, -0.5f, 0.3, 1.0f, 0.5},
  };
  for (const auto& c : cases) {
    TCToneState s;
    ToneInit(s, c.Complex, c.Magnitude, c.Phase, c.RelFreq);
    EXPECT_NEAR(s.RelFreq, std::fabs(c.Generated), 1e-7) << c.RelFreq;
    // At frequency 0 the phase stands still, and at 0.5 it moves half a turn per sample, so only
    // the sign alternates. Both count as constant output.
    EXPECT_EQ(s.ConstantOutput, c.Generated == 0 || std::fabs(c.Generated) == 0.5) << c.RelFreq;
    TVec x;
    x.Size(64, c.Complex);
    ToneGenerate(x, s);
    // Overwriting the first block leaves only samples that depend on the phase carried in the
    // state.
    ToneGenerate(x, s);  // the second block: samples 64 .. 127
    for (int n = 0; n < 64; ++n) {
      // The state's own single is used because 0.1f is off by 1.5e-9, which grows to about 1.2e-6
      // rad by sample 127, close to the tolerance.
      const auto want = ExpectedTone(c, s.RelFreq, 64 + n);
      const TCplx got = c.Complex ? x.CValues()[n] : TCplx{x.Values()[n], 0};
      ASSERT_NEAR(got.Re, want.real(), 2e-6 * c.Magnitude) << c.RelFreq << " complex " << c.Complex << " n " << n;
      ASSERT_NEAR(got.Im, want.imag(), 2e-6 * c.Magnitude) << c.RelFreq << " complex " << c.Complex << " n " << n;
    }
  }
}

TEST(Tone, ShortBlocksJoinIntoTheLongBlock) {
  for (bool cplx : {false, true}) {
    TCToneState whole, parts;
    ToneInit(whole, cplx, 1.0f, 0.3, 0.1234567f);
    // Copied before any output, so both states start from the same phase.
    parts = whole;
    TVec a, b;
    a.Size(7000, cplx);
    ToneGenerate(a, whole);
    b.Size(7, cplx);
    const int floats = cplx ? 14 : 7;
    double worst = 0;
    for (int k = 0; k < 1000; ++k) {
      ToneGenerate(b, parts);
      // Values() shows complex data as Re, Im pairs, hence 14 floats per block of 7: block 1
      // starts at float 14 of the long vector.
      for (int i = 0; i < floats; ++i) worst = std::max(worst, std::fabs(double(b.Values()[i]) - a.Values()[k * floats + i]));
    }
    // One rounding of each output sample apart at most.
    EXPECT_LE(worst, 1.2e-7) << cplx;
    // The carried phase must also agree after 1000 short steps against one long one, or later
    // blocks would drift apart.
    EXPECT_NEAR(whole.Phase, parts.Phase, 1e-9);
  }
}

TEST(Tone, FoldAndWrap) {
  struct {
    bool Complex;
    // The results match taking off the nearest whole number, with halves rounded away from zero:
    // 1.5 - 2 = -0.5 but -0.5 + 1 = 0.5. Real tones then lose the sign.
    float In, Out;
  } folds[] = {{true, 0.75f, -0.25f}, {false, 0.75f, 0.25f}, {true, 0.25f, 0.25f}, {true, -0.25f, -0.25f},
               {false, -0.25f, 0.25f}, {true, 1.5f, -0.5f}, {true, -0.5f, 0.5f},  {false, 2.1f, 0.1f},
               {true, -0.8f, 0.2f}};
  for (const auto& f : folds) EXPECT_NEAR(FoldFrequency(f.Complex, f.In), f.Out, 1e-6) << f.In << " " << f.Complex;
  EXPECT_NEAR(WrapPhase(-0.5), 2 * kPi - 0.5, 1e-15);
  EXPECT_NEAR(WrapPhase(7.0), 7.0 - 2 * kPi, 1e-15);
  // Three turns would leave -1.15, still negative; the fourth brings it to 5.13, within 0 to one
  // turn.
  EXPECT_NEAR(WrapPhase(-20.0), -20.0 + 4 * 2 * kPi, 1e-14);
  EXPECT_EQ(WrapPhase(0.0), 0.0);
}

TEST(Tone, RefusesMismatchedOrUninitialisedStates) {
  TCToneState s;
  TVec x;
  ToneGenerate(x, s);  // an empty block does nothing, initialised or not
  x.Size(4, false);
  EXPECT_EQ(MessageOf([&] { ToneGenerate(x, s); }), "not ToneState.Initialized");
  ToneInit(s, true, 1, 0, 0.1f);
  EXPECT_EQ(MessageOf([&] { ToneGenerate(x, s); }), "Dst.Complex <> ToneState.Complex");
  TCTriangleState t;
  EXPECT_EQ(MessageOf([&] { TriangleGenerate(x, t); }), "not ToneState.Initialized");
  TriangleInit(t, true, 0, 1, 0, 0.1f);
  EXPECT_EQ(MessageOf([&] { TriangleGenerate(x, t); }), "Dst.Complex <> ToneState.Complex");
}

TEST(Triangle, SymmetricAndAsymmetricShapes) {
  // Eight samples per period, phase pi/4 per sample.
  struct {
    // The falling side lasts pi + Asymmetry, the rising side the rest of the turn. At pi/2 the
    // fall takes 6 of 8 samples in steps of 1/3; at pi it fills the whole period and the curve
    // jumps back to 1.
    float Asymmetry;
    std::vector<float> Period;
  } cases[] = {
      {0.0f, {1, 0.5f, 0, -0.5f, -1, -0.5f, 0, 0.5f}},
      {float(kPi / 2), {1, 2.0f / 3, 1.0f / 3, 0, -1.0f / 3, -2.0f / 3, -1, 0}},
      {float(-kPi / 2), {1, 0, -1, -2.0f / 3, -1.0f / 3, 0, 1.0f / 3, 2.0f / 3}},
      {float(kPi), {1, 0.75f, 0.5f, 0.25f, 0, -0.25f, -0.5f, -0.75f}},
      {7.0f, {1, 0.75f, 0.5f, 0.25f, 0, -0.25f, -0.5f, -0.75f}},  // clamped to pi
  };
  for (const auto& c : cases) {
    for (bool cplx : {false, true}) {
      TCTriangleState s;
      TriangleInit(s, cplx, c.Asymmetry, 2.0f, 0.0, 0.125f);
      TVec x;
      x.Size(3, cplx);
      std::vector<TCplx> got;
      // Blocks of 3 do not divide the period of 8, so the wrap at sample 8 falls inside a block
      // and the corner at sample 4 too.
      for (int block = 0; block < 4; ++block) {  // 12 samples in blocks of 3
        TriangleGenerate(x, s);
        for (int i = 0; i < 3; ++i) got.push_back(cplx ? x.CValues()[i] : TCplx{x.Values()[i], 0});
      }
      for (int n = 0; n < 12; ++n) {
        ASSERT_NEAR(got[n].Re, 2 * c.Period[n % 8], 1e-5) << c.Asymmetry << " n " << n;
        // The imaginary part runs a quarter period (two samples) behind.
        if (cplx) {
          ASSERT_NEAR(got[n].Im, 2 * c.Period[(n + 6) % 8], 1e-5) << c.Asymmetry << " n " << n;
        }
      }
    }
  }
}

TEST(Triangle, NegativeComplexFrequencyRunsBackwards) {
  TCTriangleState s;
  TriangleInit(s, true, 0, 1, 0, -0.125f);
  TVec x;
  x.Size(3, true);
  TriangleGenerate(x, s);
  // Phases 0, -pi/4, -pi/2: real parts 1, 0.5, 0; imaginary parts T(-3pi/4), T(-pi), T(-5pi/4).
  const TCplx want[] = {{1, 0}, {0.5f, -0.5f}, {0, -1}};
  // With T(x) = 1 - 2|x|/pi and the imaginary part a quarter turn behind, the phases -pi/2, -3pi/4
  // and -pi give 0, -0.5 and -1.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(x.CValues()[i].Re, want[i].Re, 1e-6);
    EXPECT_NEAR(x.CValues()[i].Im, want[i].Im, 1e-6);
  }
}

TEST(ReportFigures, SafeDivideAndMaxAbsDifference) {
  EXPECT_EQ(SafeDivide(3, 2), 1.5f);
  EXPECT_EQ(SafeDivide(3, 0), 0.0f);
  // A NaN divisor is treated like zero, so neither infinity nor NaN comes out.
  EXPECT_EQ(SafeDivide(3, nan), 0.0f);
  // The first value is compared with each of the other two: |1 - 4| = 3 and |1 - 0.5| = 0.5. The
  // 3.5 between those two does not count.
  EXPECT_EQ(MaxAbsDifference(1, 4, 0.5f), 3.0f);
  EXPECT_EQ(MaxAbsDifference(1, 0.5f, 4), 3.0f);
}

}  // namespace
}  // namespace kalvo
