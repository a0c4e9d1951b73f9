// Demodulator, band-pass, modulator and envelope detector: setter rules, where tones land, rates
// and start frequencies, phase kept across blocks, the degenerate band, and the envelope against
// the FFT-based analytic signal.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "signal/SignalProcessing.h"
#include "tests/signal/processing/MultirateTestUtil.h"
#include "tests/signal/utils/FilterTestUtil.h"

namespace kalvo::test {
namespace {

using testing::BlockSizes;
using testing::CaseNamed;
using testing::LoadReferenceCases;

TEST(Modulation, SetterRules) {
  TSignalDemodulator d(nullptr);
  d.SetSubBandFrequency(0.6f);
  EXPECT_EQ(d.SubBandFrequency(), 0.5f);
  EXPECT_TRUE(d.HalfBand());
  d.SetSubBandWidth(-1);
  EXPECT_EQ(d.SubBandWidth(), 0);
  d.SetSubBandFrequency(NAN);
  EXPECT_EQ(d.SubBandFrequency(), 0);
  EXPECT_FALSE(d.HalfBand());
  d.SetFactor(4);  // follows the band
  EXPECT_EQ(d.Factor(), 1);

  TSignalModulator m(nullptr);
  m.SetFactor(0.5f);
  EXPECT_EQ(m.Factor(), 1);
  m.SetFactor(4);
  m.SetCarrierFrequency(3);
  EXPECT_EQ(m.CarrierFrequency(), 2);
  m.SetCarrierFrequency(-1);
  EXPECT_EQ(m.CarrierFrequency(), 0);
  m.SetFactor(3e6f);
  EXPECT_EQ(m.Factor(), static_cast<float>(MaxRateFactor));

  TSignalEnvelopeDetector e(nullptr);
  e.SetHilbertTransBW(0);
  EXPECT_FLOAT_EQ(e.HilbertTransBW(), 1.192093e-5f);
  e.SetHilbertTransBW(0.7f);
  EXPECT_FLOAT_EQ(e.HilbertTransBW(), 0.49998808f);
}

// Band 0 .. 0.25: a plain decimation by 2, the same as the rate converter's.
TEST(Modulation, DemodulatorOfTheLowestBandDecimates) {
  const auto x = Sine(512, 0.05);
  TSignalDemodulator d(nullptr);
  d.SetSubBandWidth(0.25f);
  TSignalRateConverter c(nullptr);
  c.SetFactor(0.5f);
  EXPECT_EQ(RunBlocks(d, x, {512}, 1000), RunBlocks(c, x, {512}, 1000));
  EXPECT_EQ(d.SamplingFrequency(), 500);
  EXPECT_EQ(d.StartFrequency(), 0);
}

// Band [0.1, 0.15] of the input rate: a tone at 0.125 comes out at a quarter of the output rate
// (0.1 of the input rate) with its amplitude; blocks keep the tones' phase.
TEST(Modulation, DemodulatorMovesBandCentreToQuarterRate) {
  const int n = 8 * 600;
  const auto x = Sine(n, 0.125, 0.8, 0.4);
  std::vector<float> whole;
  for (int kind : {0, 1, 2}) {
    TSignalDemodulator d(nullptr);
    d.SetSubBandFrequency(0.1f);
    d.SetSubBandWidth(0.05f);
    const auto y = RunBlocks(d, x, BlockSizes(n, kind, 8), 1000);
    EXPECT_NEAR(d.SamplingFrequency(), 100, 1e-3);
    EXPECT_NEAR(d.StartFrequency(), 100, 1e-3);
    EXPECT_NEAR(static_cast<double>(y.size()), n * 0.1, 2);
    if (kind == 0) {
      whole = y;
      const auto fit = FitTone(y, 0.25, 200, static_cast<int>(y.size()));
      EXPECT_NEAR(fit.Amplitude, 0.8, 0.01);
      EXPECT_LT(fit.MaxResidual, 0.01);
    } else {
      EXPECT_LT(MaxDiff(y, whole), 1e-5) << kind;
    }
  }
}

// A band reaching the Nyquist frequency gives factor 1: the input stays at its rate, shifted so
// that the band's centre lands on a quarter of the rate: y = 2 x cos(2 pi (0.25 - centre) n).
TEST(Modulation, DemodulatorOfDegenerateBandShiftsAtInputRate) {
  TSignalDemodulator d(nullptr);
  d.SetSubBandFrequency(0.35f);
  d.SetSubBandWidth(0.2f);
  const auto x = Sine(64, 0.3);
  const auto y = RunBlocks(d, x, {30, 34}, 1000);
  EXPECT_EQ(d.Factor(), 1);
  EXPECT_EQ(d.SamplingFrequency(), 1000);
  ASSERT_EQ(y.size(), x.size());
  const double centre = 0.35f + 0.2f / 2.0;
  for (size_t i = 0; i < y.size(); ++i)
    EXPECT_NEAR(y[i], 2 * x[i] * std::cos(2 * std::numbers::pi * (0.25 - centre) * i), 1e-4) << i;
}

// The band-pass keeps the sub-band's tone (delayed by GetDelay) at the input's length and rate
// and removes a tone outside it.
TEST(Modulation, BandpassKeepsOnlyTheSubBand) {
  for (float f0 : {0.0f, 0.2f}) {
    TSignalBandpass b(nullptr);
    b.SetSubBandFrequency(f0);
    b.SetSubBandWidth(0.125f);
    const int n = 4096;
    const double inBand = f0 + 0.06, outBand = f0 == 0 ? 0.3 : 0.1;
    const auto a = Sine(n, inBand), o = Sine(n, outBand);
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) x[i] = a[i] + o[i];
    const auto y = RunBlocks(b, x, BlockSizes(n, 2, 4), 1000);
    ASSERT_EQ(y.size(), x.size());
    EXPECT_EQ(b.SamplingFrequency(), 1000);
    const double delay = b.GetDelay();
    const int from = static_cast<int>(2 * delay) + 8;
    EXPECT_LT(MaxToneError(y, inBand, delay, from, n), 0.01) << f0 << " delay " << delay;
  }
}

// The modulator raises the rate by Factor and moves a tone by CarrierFrequency (of the input
// rate); blocks keep the phase.
TEST(Modulation, ModulatorShiftsByCarrier) {
  const int n = 1000;
  const auto x = Sine(n, 0.1, 0.5);
  for (float carrier : {0.0f, 1.0f}) {
    std::vector<float> whole;
    for (int kind : {0, 2}) {
      TSignalModulator m(nullptr);
      m.SetFactor(4);
      m.SetCarrierFrequency(carrier);
      const auto y = RunBlocks(m, x, BlockSizes(n, kind), 1000);
      ASSERT_EQ(static_cast<int>(y.size()), 4 * n);
      EXPECT_EQ(m.SamplingFrequency(), 4000);
      if (kind == 0) {
        whole = y;
        const auto fit = FitTone(y, (0.1 + carrier) / 4, 600, 4 * n);
        EXPECT_NEAR(fit.Amplitude, 0.5, 0.01) << carrier;
        EXPECT_LT(fit.MaxResidual, 0.01) << carrier;
      } else {
        EXPECT_LT(MaxDiff(y, whole), 1e-5) << carrier;
      }
    }
  }
}

// The envelope of an AM signal, decimated by 4, follows |analytic signal| of the FFT-based
// transform once aligned by GetDelay; the default Hilbert design serves.
TEST(Modulation, EnvelopeOfAmSignalMatchesAnalyticMagnitude) {
  static const auto cases = LoadReferenceCases<testing::TField>("multirate.txt");
  const auto& env = CaseNamed(CaseNamed(cases, "envelope am"), "env").Values;
  const int n = 2000;
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i)
    x[i] = static_cast<float>((1 + 0.5 * std::cos(2 * std::numbers::pi * 0.005 * i)) *
                              std::sin(2 * std::numbers::pi * 0.1 * i + 0.3));
  std::vector<float> whole;
  for (int kind : {0, 2}) {
    TSignalEnvelopeDetector e(nullptr);
    e.SetFactor(4);
    const auto y = RunBlocks(e, x, BlockSizes(n, kind, 4), 1000);
    ASSERT_EQ(static_cast<int>(y.size()), n / 4);
    EXPECT_EQ(e.SamplingFrequency(), 250);
    EXPECT_EQ(e.HilbertTaps()->Length() % 2, 1);
    if (kind > 0) {
      EXPECT_LT(MaxDiff(y, whole), 1e-5);
      continue;
    }
    whole = y;
    const double delayIn = e.GetDelay() * 4;  // in input samples, a whole number
    ASSERT_DOUBLE_EQ(delayIn, std::round(delayIn));
    const int from = static_cast<int>(2 * e.GetDelay()) + 4;
    ASSERT_LT(from, n / 4 - 100);
    for (int k = from; k < n / 4; ++k) EXPECT_NEAR(y[k], env[4 * k - static_cast<int>(delayIn)], 5e-3) << k;
  }
}

// A constant-amplitude sine gives its amplitude; a changed Hilbert band redesigns.
TEST(Modulation, EnvelopeOfSineIsItsAmplitude) {
  TSignalEnvelopeDetector e(nullptr);
  e.SetFactor(2);
  auto y = RunBlocks(e, Sine(1024, 0.21, 1.5), {1024});
  for (size_t i = 200; i < y.size(); ++i) EXPECT_NEAR(y[i], 1.5, 5e-3) << i;
  const int before = e.HilbertTaps()->Length();
  e.SetHilbertTransBW(0.2f);
  y = RunBlocks(e, Sine(1024, 0.21, 1.5), {1024});
  EXPECT_LT(e.HilbertTaps()->Length(), before);
  for (size_t i = 200; i < y.size(); ++i) EXPECT_NEAR(y[i], 1.5, 5e-3) << i;
  TSignal src(nullptr);
  e.SetInput(&src);
  src.SetLength(1);
  EXPECT_THROW(e.Update(), Exception);
  e.SetInput(nullptr);
}

}  // namespace
}  // namespace kalvo::test
