// Peak refinement of a tone between bins against NumPy models of the methods, its fallbacks, the peak searches and
// harmonics, the main-lobe width, the peak filter, and the band RMS, stream and table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "signal/SignalAnalysis.h"
#include "tests/signal/analysis/AnalysisFixture.h"

namespace kalvo {
namespace {

using testing::AnalysisRef;
using testing::FieldOf;
using testing::MessageOf;

constexpr double kPi = std::numbers::pi;

/// 4096 samples at 4096 Hz (1 Hz per bin) of a tone at Bin bins, plus a smaller one at 611.7
/// (the signal of make_frequency_peaks.py).
void Tone(TVec& X, double Bin) {
  X.Size(4096, false);
  for (int i = 0; i < 4096; ++i)
    X.Values()[i] = static_cast<float>(std::sin(2 * kPi * Bin * i / 4096 + 0.4) +
                                       0.01 * std::sin(2 * kPi * 611.7 * i / 4096));
}

/// A static spectrum of 64 bins at 1 Hz per bin from the given amplitudes (zeros elsewhere).
void Peaks(TStaticSpectrumAnalyzer& S, std::initializer_list<std::pair<int, TSample>> Bins) {
  S.SetLength(64);
  S.SetSamplingFrequency(128);
  S.Amplt()->SetZero();
  for (auto [bin, a] : Bins) S.Amplt()->Values()[bin] = a;
  S.UpdateRange();
  S.Peaks()->Interpolation()->SetMethod(imNone);
}

TEST(PeakInterpolation, RefinesAToneBetweenBins) {
  // Each three-bin method against the NumPy model of its formula, and against the true 100.3
  // where the method is accurate for that window: the ratio methods assume an unwindowed block,
  // the parabola suits the Hann main lobe. The numeric climb is exact for both.
  struct TCase {
    TSignalWindowType Window;
    TInterpolationMethod Method;
    const char* Model;
    double Accuracy;
  };
  TVec x;
  Tone(x, 100.3);
  for (const TCase& c :
       {TCase{wtHanning, imNone, "", 0.3}, TCase{wtHanning, imNumeric, "", 1e-4},
        TCase{wtHanning, imQuadratic, "quadratic", 0.06}, TCase{wtHanning, imBarycentric, "barycentric", 0.1},
        TCase{wtHanning, imJain, "jain", 0.15}, TCase{wtHanning, imQuinnFirst, "quinn1", 0.6},
        TCase{wtHanning, imQuinnSecond, "quinn2", 0.15}, TCase{wtRectangular, imJain, "jain", 0.002},
        TCase{wtRectangular, imQuinnFirst, "quinn1", 0.002}, TCase{wtRectangular, imQuinnSecond, "quinn2", 0.002}}) {
    TSpectrumAnalyzer a(nullptr);
    a.SetWindow(c.Window);
    a.Peaks()->Interpolation()->SetMethod(c.Method);
    a.Process(&x, nullptr, 4096);
    ASSERT_FLOAT_EQ(a.HzRes(), 1);
    const double f = a.Peaks()->RefineFrequency(99);
    const std::string what = std::string(c.Model) + (c.Window == wtHanning ? " hann" : " rect");
    EXPECT_NEAR(f, 100.3, c.Accuracy) << what << c.Method;
    if (c.Method == imNone) {
      EXPECT_EQ(f, 100);
    }
    if (*c.Model) {
      const auto& model = AnalysisRef("frequency_peaks.txt", c.Window == wtHanning ? "hann" : "rect");
      EXPECT_NEAR(f, FieldOf(model, c.Model).Values[0], 2e-4) << what;
    }
    EXPECT_NEAR(a.RefinePeakFrequency(101), f, 1e-6) << what;
  }
}

TEST(PeakInterpolation, FallsBackWhereTheSpectrumDoesNotAllowIt) {
  TVec x;
  Tone(x, 100.3);
  struct TCase {
    TInterpolationMethod Method;
    const char* Setting;
  };
  for (const TCase& c : {TCase{imQuadratic, "padding"}, TCase{imJain, "decibels"}, TCase{imQuadratic, "power"},
                         TCase{imNumeric, "averaged"}, TCase{imQuinnFirst, "averaged"}}) {
    TSpectrumAnalyzer a(nullptr);
    a.SetWindow(wtHanning);
    a.Peaks()->Interpolation()->SetMethod(c.Method);
    const std::string s = c.Setting;
    if (s == "padding") a.SetZeroPadding(2);
    if (s == "decibels") a.SetLogarithmic(true);
    if (s == "power") a.SetSpectrumType(spPower);
    if (s == "averaged") a.Stats()->SetAveraging(avLinearInf);
    a.Process(&x, nullptr, 4096);
    if (s == "averaged") a.Process(&x, nullptr, 4096);
    const double h = a.HzRes();
    const double f = a.Peaks()->RefineFrequency(static_cast<TSample>(100 * (s == "padding" ? 1 : h)));
    EXPECT_NEAR(std::fmod(f / h, 1.0), 0, 1e-4) << s << " " << c.Method;  // a bin frequency
    EXPECT_EQ(a.Peaks()->Interpolation()->Method(), c.Method);
  }
  // A peak on the first or last bin stays there.
  TStaticSpectrumAnalyzer s(nullptr);
  Peaks(s, {{0, 5}, {1, 1}, {62, 1}, {63, 4}});
  s.Peaks()->Interpolation()->SetMethod(imQuadratic);
  EXPECT_EQ(s.Peaks()->RefineFrequency(0), 0);
  EXPECT_EQ(s.Peaks()->RefineFrequency(63), 63);
}

TEST(PeakAnalysis, LargestPeaksAndHarmonics) {
  TStaticSpectrumAnalyzer s(nullptr);
  Peaks(s, {{5, 1}, {12, 5}, {20, 3}, {33, 4}, {50, 2}});
  TSpectrumPeaksAnalyzer& p = *s.Peaks();
  p.SetTraceMethod(ptLargest);
  p.SetLargestCount(3);
  p.Update();
  ASSERT_EQ(s.Marks().Count(), 3);
  const TSample freqs[] = {20, 33, 12}, ampls[] = {3, 4, 5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.Marks().GetItems(i)->Freq, freqs[i]);
    EXPECT_EQ(s.Marks().GetItems(i)->Amplt, ampls[i]);
  }
  // Searching 15..40 Hz only.
  p.NormalizedFreq()->SetDefaultHzRes(1);
  p.SetUseFullBandwidth(false);
  p.SetBandwidthL(15);
  p.SetBandwidthH(40);
  p.Update();
  ASSERT_EQ(s.Marks().Count(), 2);
  EXPECT_EQ(s.Marks().GetItems(1)->Freq, 33);

  // Harmonics of the largest peak up to the band's end: 12, 24, 36, 48, 60 of 5 wanted, 64 Hz
  // band; with f1 = 18 only 18, 36, 54.
  p.SetUseFullBandwidth(true);
  p.SetTraceMethod(ptAmpltHarmonics);
  p.SetHarmonicsCount(5);
  EXPECT_EQ(s.Harmonics(), 5);
  p.Update();
  EXPECT_EQ(s.Marks().Count(), 5);
  Peaks(s, {{18, 5}, {36, 1}});
  p.Update();
  ASSERT_EQ(s.Marks().Count(), 3);
  EXPECT_EQ(s.Marks().GetItems(2)->Freq, 54);
  EXPECT_EQ(s.Marks().GetItems(1)->Amplt, 1);
  // By frequency: the lowest mark, moved to the largest bin nearby, is the fundamental.
  Peaks(s, {{19, 5}, {38, 1}});
  s.Marks().Clear();
  s.Marks().Add(TMarkRecord{40, 0, 0, 0});
  s.Marks().Add(TMarkRecord{17, 0, 0, 0});
  p.SetTraceMethod(ptFreqHarmonics);
  p.SetTraceInterval(10);
  p.Update();
  ASSERT_EQ(s.Marks().Count(), 3);
  EXPECT_EQ(s.Marks().GetItems(0)->Freq, 19);
  EXPECT_EQ(s.Marks().GetItems(1)->Freq, 38);
  EXPECT_EQ(s.Marks().GetItems(0)->Amplt, 5);
}

TEST(PeakAnalysis, MainlobeWidthGrowsWithTheSidelobeAttenuation) {
  struct TCase {
    TSignalWindowType Window;
    TSample Att;
    int Width;
  };
  TVec x;
  Tone(x, 100.3);
  for (const TCase& c : {TCase{wtKaiser, 40, 6}, TCase{wtKaiser, 56, 8}, TCase{wtKaiser, 120, 12},
                         TCase{wtChebyshev, 231, 23}, TCase{wtHanning, 120, 6}}) {
    TSpectrumAnalyzer a(nullptr);
    a.SetWindow(c.Window);
    a.SetSidelobeAtt(c.Att);
    a.Process(&x, nullptr, 4096);
    EXPECT_EQ(a.MainlobeWidth(), c.Width) << c.Att;
  }
}

TEST(PeakAnalysis, PeakFilterRemovesTheMarkedTone) {
  TVec x;
  Tone(x, 100.3);
  TSpectrumAnalyzer a(nullptr);
  a.SetWindow(wtHanning);
  a.Peaks()->SetTraceMethod(ptLargest);
  a.Process(&x, nullptr, 4096);
  ASSERT_EQ(a.Marks().Count(), 1);
  EXPECT_NEAR(a.Marks().GetItems(0)->Freq, 100.3, 1e-3);
  a.PeakFilter(0);
  // What is left is the small tone.
  const TVec& left = *a.Input()->Data();
  EXPECT_LT(std::max(left.Max(), -left.Min()), 0.02f);
  a.Peaks()->Interpolation()->SetMethod(imQuadratic);
  EXPECT_EQ(MessageOf([&] { a.PeakFilter(0); }),
            "Peak interpolation must be numeric and spectrum may not be averaged. Complex spectrum must be available.");
  TStaticSpectrumAnalyzer s(nullptr);
  s.Marks().Add(TMarkRecord{});
  EXPECT_EQ(MessageOf([&] { s.Peaks()->PeakFilter(0); }),
            "TSpectrumPeaksAnalyzer.Filter: TSpectrumAnalyzer is not the Owner!");
}

/// The spectrum of the band fixture: 64 bins at 10 Hz.
void BandSpectrum(TStaticSpectrumAnalyzer& S) {
  S.SetLength(64);
  S.SetSamplingFrequency(1280);
  for (int i = 0; i < 64; ++i)
    S.Amplt()->Values()[i] = static_cast<float>(1 + 0.5 * std::sin(0.3 * i) + 0.01 * i);
}

TEST(SpectrumBands, RmsByTheTrapezoidRule) {
  const auto& ref = AnalysisRef("time_frequency.txt", "bands");
  TStaticSpectrumAnalyzer s(nullptr);
  BandSpectrum(s);
  TSpectrumBands& t = *s.Bands()->Template();
  t.Add(TBandRecord{true, {40, 80, 200, 260}});
  t.Add(TBandRecord{true, {300, 300, 400, 400}});
  t.Add(TBandRecord{true, {100, 100, 100, 100}, 7});  // all four coincide
  // Multiples of marked peak 0 (at 100 Hz): the first band again; peak 1 does not exist.
  t.Add(TBandRecord{true, {0.4f, 0.8f, 2, 2.6f}, 0, 3, false, 0});
  t.Add(TBandRecord{true, {0.4f, 0.8f, 2, 2.6f}, 7, 3, false, 1});
  // Multiples of the sampling frequency.
  t.Add(TBandRecord{true, {40 / 1280.0f, 80 / 1280.0f, 200 / 1280.0f, 260 / 1280.0f}, 0, 1});
  t.Add(TBandRecord{false, {40, 80, 200, 260}, 7});
  s.Marks().Add(TMarkRecord{100, 0, 0, 0});
  s.Update();
  const auto& rms = FieldOf(ref, "rms").Values;
  const double expected[] = {rms[0], rms[1], 0, rms[0], 0, rms[0], 7};
  for (int i = 0; i < t.Count(); ++i) EXPECT_NEAR(t.GetItems(i)->RMS, expected[i], 2e-6 * rms[0]) << i;
  // The padding ratio of the descriptor divides the sum of squares.
  s.Descriptor()->PaddingRatio = 4;
  s.Update();
  EXPECT_NEAR(t.GetItems(0)->RMS, rms[0] / 2, 2e-6 * rms[0]);
  EXPECT_EQ(MessageOf([&] { s.Bands()->SetTemplate(nullptr); }), "Operation not supported!");
}

// A band edge or search edge halfway between two bins goes to the even one.
TEST(SpectrumBands, EdgesHalfwayBetweenBinsGoToTheEvenBin) {
  TStaticSpectrumAnalyzer s(nullptr);
  BandSpectrum(s);
  TSpectrumBands& t = *s.Bands()->Template();
  const std::pair<TBandRecord, TBandRecord> cases[] = {
      {TBandRecord{true, {25, 25, 45, 45}}, TBandRecord{true, {20, 20, 40, 40}}},
      {TBandRecord{true, {35, 35, 55, 55}}, TBandRecord{true, {40, 40, 60, 60}}},
      {TBandRecord{true, {15, 25, 105, 115}}, TBandRecord{true, {20, 20, 100, 120}}},
  };
  for (const auto& [tie, even] : cases) {
    t.Add(tie);
    t.Add(even);
  }
  s.Update();
  for (int i = 0; i < t.Count(); i += 2) EXPECT_EQ(t.GetItems(i)->RMS, t.GetItems(i + 1)->RMS) << i;

  TSpectrumPeaksAnalyzer& p = *s.Peaks();
  p.NormalizedFreq()->SetDefaultHzRes(10);
  p.SetBandwidthL(25);
  p.SetBandwidthH(45);
  EXPECT_EQ(p.LowBin(), 2);
  EXPECT_EQ(p.HighBin(), 4);
}

TEST(SpectrumBands, StreamIsByteExactAndDamageChangesNothing) {
  const auto& bytes = FieldOf(AnalysisRef("time_frequency.txt", "bands"), "stream").Values;
  TSpectrumBands t;
  t.Add(TBandRecord{true, {40, 80, 200, 260}, 1.25f});
  auto* second = new TBandRecord{false, {300, 300, 400, 400}, 0.5f, 3, true, -2};
  t.AddRecord(second);
  TMemoryStream s;
  t.WriteToStream(s);
  ASSERT_EQ(s.Size(), static_cast<int64_t>(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(s.Memory()[i], bytes[i]) << i;

  TSpectrumBands u;
  s.SetPosition(0);
  u.ReadFromStream(s);
  ASSERT_EQ(u.Count(), 2);
  EXPECT_EQ(u.GetItems(1)->K, -2);
  EXPECT_EQ(u.GetItems(1)->Mode, 3);
  EXPECT_TRUE(u.GetItems(1)->UseType);
  EXPECT_FALSE(u.GetItems(1)->Enabled);
  EXPECT_EQ(u.GetItems(0)->Freqs[3], 260);
  // A count beyond the records present.
  s.SetSize(s.Size() - 1);
  s.SetPosition(0);
  EXPECT_NE(MessageOf([&] { u.ReadFromStream(s); }), "no exception");
  EXPECT_EQ(u.Count(), 2);
}

}  // namespace
}  // namespace kalvo
