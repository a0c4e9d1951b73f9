// The orbital view's holder without widgets, on files sox makes: a sine and a cosine on two
// channels give the circle X + jY sample for sample; one channel gives itself plus j its Hilbert
// transform (the quadrature -A cos of A sin), from the block's first sample or, at the file's
// start, from where the transformer has its whole support; 4x interpolation keeps the circle and
// the instant; a complex file is taken as it stands; a real orbit is made analytic for drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "analyzer/slots/Slots.h"
#include "analyzer/holders/OrbitalProcessing.h"
#include "signal/processing/RateConverter.h"
#include "signal/tools/Signal.h"
#include "signalio/writer/SignalWrite.h"
#include "tests/analyzer/AnalyzerFixture.h"

namespace kalvo {
namespace {

constexpr double kFs = 8000;
constexpr double kTone = 125;
constexpr double kAmplitude = 0.5;
constexpr int kPosition = 4000;
constexpr double kW = 2 * std::numbers::pi * kTone / kFs;

class OrbitalProcessing : public ::testing::Test {
protected:
  /// Slot 0 on a two-channel float file: channel 0 A sin(wn), channel 1 the sine Phase percent
  /// of a cycle later (25: A cos(wn)).
  TSlotItem& ToneSlot(int Phase, int Position) {
    test::RunSox(Dir.Path, "-n -r 8000 -c 2 -b 32 -e floating-point tone.wav synth 2 sine 125 sine 125 0 " +
                               std::to_string(Phase) + " vol " + std::to_string(kAmplitude));
    return Slot((Dir.Path / "tone.wav").string(), Position);
  }
  TSlotItem& Slot(const std::string& File, int Position) {
    TSlotItem& s = *Slots.Items(0);
    s.SetFileName(File);
    s.SetRecordPosition(Position);
    s.SetHasValidData(true);
    return s;
  }
  std::complex<double> Orbit(int I) const {
    const TCplx z = Holder.SignalList()->GetItems(0)->Data()->CValues()[I];
    return {z.Re, z.Im};
  }
  int Length() const { return Holder.SignalList()->GetItems(0)->Length(); }

  test::TTempFolder Dir;
  TSlotList Slots;
  TOrbitalProcessing Holder;
  void SetUp() override {
    Slots.SetCount(1);
    Holder.SetSlotCount(1);
  }
};

TEST_F(OrbitalProcessing, ASineAndACosineOnTwoChannelsGiveTheirCircleSampleForSample) {
  TSlotItem& s = ToneSlot(25, kPosition);
  Holder.ComputeOrbit(0, s, true, false);
  ASSERT_EQ(Length(), s.SamplesToAnalyze());
  EXPECT_TRUE(Holder.SignalList()->GetItems(0)->Complex());
  EXPECT_EQ(Holder.SignalList()->GetItems(0)->SamplingFrequency(), kFs);
  for (int i : {0, 1, 500, Length() - 1}) {
    const double n = kPosition + i;
    // sox writes doubles rounded to float.
    EXPECT_NEAR(Orbit(i).real(), kAmplitude * std::sin(kW * n), 1e-6) << i;
    EXPECT_NEAR(Orbit(i).imag(), kAmplitude * std::cos(kW * n), 1e-6) << i;
  }
  TVec magnitude, angle;
  ASSERT_TRUE(Holder.OrbitPoints(0, magnitude, angle));
  ASSERT_EQ(magnitude.Length(), s.SamplesToAnalyze());
  EXPECT_NEAR(magnitude.Min(), kAmplitude, 1e-5);
  EXPECT_NEAR(magnitude.Max(), kAmplitude, 1e-5);
  // The angle is the phase + 90 degrees: atan2(cos, sin) + 90 = 180 - wn (degrees, mod 360).
  for (int i : {0, 700})
    EXPECT_NEAR(std::remainder(angle.Values()[i] - (180 - kW * (kPosition + i) * 180 / std::numbers::pi), 360.0), 0,
                1e-3)
        << i;

  // The second channel of the last one wraps to channel 0: an orbit on the diagonal.
  s.SetChannel(1);
  Holder.ComputeOrbit(0, s, true, false);
  EXPECT_NEAR(Orbit(10).real(), kAmplitude * std::cos(kW * (kPosition + 10)), 1e-6);
  EXPECT_NEAR(Orbit(10).imag(), kAmplitude * std::sin(kW * (kPosition + 10)), 1e-6);
}

TEST_F(OrbitalProcessing, OneChannelGivesItselfPlusJItsHilbertTransform) {
  TSlotItem& s = ToneSlot(25, kPosition);
  Holder.ComputeOrbit(0, s, false, false);
  ASSERT_EQ(Length(), s.SamplesToAnalyze()) << "the pre-roll and the transformer's delay are cut off";
  // H(A sin(wn)) = -A cos(wn); the transformer's pass-band ripple is 0.001.
  for (int i : {0, 1, 777, Length() - 1}) {
    const double n = kPosition + i;
    EXPECT_NEAR(Orbit(i).real(), kAmplitude * std::sin(kW * n), 1e-6) << i;
    EXPECT_NEAR(Orbit(i).imag(), -kAmplitude * std::cos(kW * n), 2e-3 * kAmplitude) << i;
  }
  const int h = Holder.HilbertTaps().Length() / 2;
  EXPECT_EQ(Holder.HilbertTaps().Length() % 2, 1);

  // At the file's start the orbit begins where the transformer has its whole support.
  s.SetRecordPosition(0);
  Holder.ComputeOrbit(0, s, false, false);
  ASSERT_EQ(Length(), s.SamplesToAnalyze() - h);
  EXPECT_NEAR(Orbit(0).real(), kAmplitude * std::sin(kW * h), 1e-6);
  EXPECT_NEAR(Orbit(0).imag(), -kAmplitude * std::cos(kW * h), 2e-3 * kAmplitude);
}

TEST_F(OrbitalProcessing, InterpolationGivesFourTimesThePointsOnTheSameCircleFromTheSameInstant) {
  TSlotItem& s = ToneSlot(25, kPosition);
  Holder.ComputeOrbit(0, s, false, true);
  const int n = s.SamplesToAnalyze();
  EXPECT_NEAR(Length(), 4 * n, 4);
  EXPECT_EQ(Holder.SignalList()->GetItems(0)->SamplingFrequency(), 4 * kFs);
  EXPECT_EQ(Holder.RateConverter()->Factor(), 4);
  // Point j lies at j/4 input samples after the block's start; the converter's ripple is 0.001.
  for (int j : {0, 2, 401, 4 * n - 40}) {
    const double t = kPosition + j / 4.0;
    EXPECT_NEAR(Orbit(j).real(), kAmplitude * std::sin(kW * t), 5e-3) << j;
    EXPECT_NEAR(Orbit(j).imag(), -kAmplitude * std::cos(kW * t), 5e-3) << j;
  }
}

TEST_F(OrbitalProcessing, AComplexFileIsTakenAsItStands) {
  const std::string path = (Dir.Path / "phasor.dat").string();
  {
    TSignal phasor(nullptr);
    phasor.SetSamplingFrequency(float(kFs));
    phasor.Data()->Size(16384, true);
    for (int i = 0; i < 16384; ++i)
      phasor.Data()->CValues()[i] = TCplx{float(kAmplitude * std::cos(kW * i)), float(kAmplitude * std::sin(kW * i))};
    TSignalWrite writer(nullptr);
    writer.SetFileName(path);
    writer.SetInput(&phasor);
    writer.Update();
    writer.CloseFile();
  }
  TSlotItem& s = Slot(path, kPosition);
  // The two-channel choice does not apply to a complex file.
  Holder.ComputeOrbit(0, s, true, true);
  ASSERT_TRUE(s.Complex());
  ASSERT_EQ(Length(), s.SamplesToAnalyze());
  for (int i : {0, 1000, Length() - 1}) {
    EXPECT_EQ(Orbit(i).real(), float(kAmplitude * std::cos(kW * (kPosition + i)))) << i;
    EXPECT_EQ(Orbit(i).imag(), float(kAmplitude * std::sin(kW * (kPosition + i)))) << i;
  }
}

TEST_F(OrbitalProcessing, ARealOrbitIsMadeAnalyticAndLosesItsEdges) {
  TSignal& orbit = *Holder.SignalList()->GetItems(0);
  orbit.SetComplex(false);
  orbit.SetLength(1000);
  // An offset the mean removal takes away.
  for (int i = 0; i < 1000; ++i) orbit.Data()->Values()[i] = float(0.25 + kAmplitude * std::sin(kW * i));
  TVec magnitude, angle;
  ASSERT_TRUE(Holder.OrbitPoints(0, magnitude, angle));
  ASSERT_EQ(magnitude.Length(), 1000 - 6);
  // Away from the edges, where the centred transformer has its whole support, the point is
  // x + j(-A cos(wn)): the offset stays in the real part only.
  const int h = Holder.HilbertTaps().Length() / 2;
  for (int i = h; i < 1000 - 6 - h; i += 97) {
    const double n = i + 3;
    const double expected = std::hypot(0.25 + kAmplitude * std::sin(kW * n), -kAmplitude * std::cos(kW * n));
    EXPECT_NEAR(magnitude.Values()[i], expected, 2e-3) << i;
  }
  // Too short to lose three points at each end.
  orbit.SetLength(6);
  EXPECT_FALSE(Holder.OrbitPoints(0, magnitude, angle));
}

TEST_F(OrbitalProcessing, AFileThatHasGoneLeavesTheOrbitEmpty) {
  TSlotItem& s = ToneSlot(25, kPosition);
  Holder.ComputeOrbit(0, s, false, false);
  ASSERT_GT(Length(), 0);
  s.SetFileName((Dir.Path / "gone.wav").string());
  Holder.ComputeOrbit(0, s, false, false);
  EXPECT_EQ(Length(), 0);
  // A new slot count empties every orbit.
  s.SetFileName((Dir.Path / "tone.wav").string());
  Holder.ComputeOrbit(0, s, true, false);
  Holder.SetSlotCount(2);
  EXPECT_EQ(Length(), 0);
  EXPECT_EQ(Holder.SignalList()->GetItems(1)->Length(), 0);
}

}  // namespace
}  // namespace kalvo
