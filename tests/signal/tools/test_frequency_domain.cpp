// Spectra: bin placement, lookups, amplitude and phase from complex values, differentiation and
// integration, figures from marks, listings and streaming.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/numeric/KalvoTestUtil.h"
#include "tests/signal/tools/GraphFixtures.h"
#include "tests/support/ReferenceCases.h"

namespace kalvo::test {
namespace {

using testing::MessageOf;

struct TField {
  char Kind = 0;
  std::vector<double> Values;
};

TEST(Spectrum, BinPlacement) {
  TSpectrum s(nullptr);
  EXPECT_EQ(s.Length(), 64);
  EXPECT_EQ(s.Phase()->Length(), 64);
  EXPECT_EQ(s.SamplingFrequency(), 1);
  EXPECT_EQ(s.SamplingTime(), 128);
  EXPECT_EQ(s.Dt(), 1);
  EXPECT_EQ(s.BandWidth(), 0.5f);
  EXPECT_EQ(s.HzRes(), 0.0078125f);
  EXPECT_EQ(s.Span(), 2);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(s.Amplt()->Values()[i], 0) << i;
    EXPECT_EQ(s.Phase()->Values()[i], 0) << i;
  }

  s.SetComplex(true);  // both sides: twice the band, same bins and sampling frequency
  EXPECT_EQ(s.Length(), 64);
  EXPECT_EQ(s.BandWidth(), 1);
  EXPECT_EQ(s.SamplingFrequency(), 1);
  s.SetComplex(false);

  // Padding does not move the bins of a spectrum of fixed length: the analyzer pads by making
  // the spectrum longer.
  s.SetLength(512);
  s.SetSamplingFrequency(1024);
  EXPECT_EQ(s.HzRes(), 1);
  s.SetZeroPadding(2);
  EXPECT_EQ(s.ZeroPadding(), 2);
  EXPECT_EQ(s.HzRes(), 1);
  EXPECT_EQ(s.SamplingFrequency(), 1024);
  EXPECT_EQ(s.SamplingTime(), 0.5f);
  s.SetLength(1024);  // twice the bins at the same rate: half the spacing
  EXPECT_EQ(s.HzRes(), 0.5f);
  s.SetZeroPadding(0);
  EXPECT_EQ(s.ZeroPadding(), 1);

  s.SetDt(0.01f);
  EXPECT_FLOAT_EQ(s.SamplingFrequency(), 100);
  s.SetStartFrequency(20);
  EXPECT_FLOAT_EQ(s.StopFrequency(), 70);
  s.SetHzRes(5);  // derived: ignored
  EXPECT_FLOAT_EQ(s.HzRes(), 50.0f / 1024);

  // An emptied phase keeps the bins where they are.
  s.Phase()->SetLength(0);
  EXPECT_FLOAT_EQ(s.HzRes(), 50.0f / 1024);
  s.SetLength(0);
  EXPECT_EQ(s.SamplingTime(), 0);

  for (int w : {1, 2, 50, 100, 101}) {
    s.SetMainlobeWidth(w);
    EXPECT_EQ(s.MainlobeWidth(), std::clamp(w, 2, 100));
  }
}

TEST(Spectrum, LookupsClampToTheBins) {
  TSpectrum s(nullptr);
  s.SetLength(8);
  s.SetSamplingFrequency(16);  // 1 Hz per bin
  s.SetStartFrequency(100);
  s.Amplt()->Ramp(10, 1);
  s.Phase()->Ramp(-4, 1);
  EXPECT_EQ(s.AmpltAt(50), 10);    // below the start: bin 0
  EXPECT_EQ(s.AmpltAt(102.4f), 12);
  EXPECT_EQ(s.AmpltAt(102.5f), 12);  // halves to even
  EXPECT_EQ(s.AmpltAt(103.5f), 14);
  EXPECT_EQ(s.AmpltAt(500), 17);   // beyond the last bin: the last
  EXPECT_EQ(s.PhaseAt(101), -3);
  EXPECT_EQ(s.FindPeakFrequency(102), 107);

  TVec freqs, dst;
  freqs.SetIt(false, {0, 101, 103.4f, 1000});
  s.AmpltAtFreqs(freqs, dst);
  ASSERT_EQ(dst.Length(), 4);
  EXPECT_EQ(dst.Values()[0], 10);
  EXPECT_EQ(dst.Values()[1], 11);
  EXPECT_EQ(dst.Values()[2], 13);
  EXPECT_EQ(dst.Values()[3], 17);  // clipped to the last bin
  s.SetPhaseMode(pmIgnore);
  dst.SetZero();
  s.PhaseAtFreqs(freqs, dst);
  EXPECT_EQ(dst.Values()[1], 0);  // untouched

  TSpectrum empty(nullptr);
  empty.SetLength(0);
  EXPECT_EQ(empty.AmpltAt(3), 0);
  EXPECT_EQ(empty.PhaseAt(3), 0);
}

TEST(Spectrum, AmplitudeAndPhaseFromComplexValues) {
  TVec x;
  x.SetIt(std::initializer_list<TCplx>{{3, 4}, {0, -2}, {-1, 0}});
  TSpectrum s(nullptr);
  s.SetFromComplex(x);
  ASSERT_EQ(s.Length(), 3);
  EXPECT_EQ(s.Amplt()->Values()[0], 5);
  EXPECT_FLOAT_EQ(s.Phase()->Values()[1], -90);
  EXPECT_FLOAT_EQ(s.Phase()->Values()[2], 180);
  s.SetPhaseUnits(puRad);
  s.SetFromComplexRMS(x);
  EXPECT_FLOAT_EQ(s.Amplt()->Values()[0], 5 / std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(s.Phase()->Values()[1], -M_PI / 2);
  s.SetAmpltPhase(x);
  EXPECT_FLOAT_EQ(s.Amplt()->Values()[0], 25);
  EXPECT_FLOAT_EQ(s.Phase()->Values()[0], std::atan2(4.0f, 3.0f));

  s.SetPhaseMode(pmIgnore);
  s.SetFromComplex(x);
  EXPECT_EQ(s.Phase()->Length(), 0);
  EXPECT_EQ(s.Length(), 3);

  s.SetPhaseMode(pmGroupDelay);
  EXPECT_EQ(MessageOf([&] { s.SetFromComplex(x); }), "Not implemented!");
  s.SetPhaseMode(pmPhaseDelay);
  EXPECT_EQ(MessageOf([&] { s.SetFromComplex(x); }), "Not implemented");
  EXPECT_EQ(MessageOf([&] { s.PeakFilter(0); }), "Peak filter method not supported!");
  EXPECT_EQ(s.AmpltOf({-6, 8}), 10);
  EXPECT_EQ(s.RefinePeakFrequency(12.5f), 12.5f);
}

TEST(Spectrum, PhaseOfAValueIsReferredToTheBlockStart) {
  TSpectrum s(nullptr);
  s.SetLength(64);
  s.SetSamplingFrequency(128);  // 1 Hz per bin
  s.SetPhaseUnits(puRad);
  // The angle of the value plus a quarter turn (cosine to sine), on a bin or between bins.
  EXPECT_FLOAT_EQ(s.PhaseOf({1, 0}, 5), M_PI / 2);
  EXPECT_FLOAT_EQ(s.PhaseOf({1, 0}, 5.25f), M_PI / 2);
  EXPECT_NEAR(s.PhaseOf({-1, -1e-6f}, 5.5f), -M_PI / 2, 1e-5);
  EXPECT_NEAR(s.PhaseOf({0, -1}, 7.75f), 0, 1e-6);
  s.SetPhaseUnits(puDeg);
  s.SetPhaseRange(prZeroTwoPi);
  EXPECT_NEAR(s.PhaseOf({1, 0}, 5), 90 * 57.29578 / (180 / M_PI) + 180, 1e-3);
  s.SetPhaseMode(pmIgnore);
  EXPECT_EQ(s.PhaseOf({1, 0}, 5), 0);
}

TEST(Spectrum, DifferentiateAndIntegrateByTheAngularFrequency) {
  TSpectrum s(nullptr);
  s.SetLength(8);
  s.SetSamplingFrequency(16);  // 1 Hz per bin
  s.Amplt()->FillValue(1);
  s.Integrate();
  EXPECT_EQ(s.Amplt()->Values()[0], 1);  // zero frequency is left alone
  EXPECT_FLOAT_EQ(s.Amplt()->Values()[3], 1 / (2 * M_PI * 3));
  s.Differentiate();
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(s.Amplt()->Values()[i], i == 0 ? 0 : 1) << i;

  // Two-sided, zero in the middle: the mirror bins take the positive side's values.
  s.SetConjExtend(true);
  s.Amplt()->FillValue(1);
  s.Differentiate();
  const float w1 = static_cast<float>(2 * M_PI);
  EXPECT_FLOAT_EQ(s.Amplt()->Values()[1], w1);
  EXPECT_FLOAT_EQ(s.Amplt()->Values()[7], w1);
  EXPECT_FLOAT_EQ(s.Amplt()->Values()[5], 3 * w1);
  // Transform order: bin h + j is scaled and bin h − j mirrors it.
  s.SetConjFlip(false);
  s.Amplt()->FillValue(1);
  s.Differentiate();
  EXPECT_FLOAT_EQ(s.Amplt()->Values()[5], 5 * w1);
  EXPECT_FLOAT_EQ(s.Amplt()->Values()[3], 5 * w1);
}

TEST(Spectrum, ArithmeticOnSpectra) {
  TSpectrum a(nullptr), b(nullptr);
  a.SetLength(2);
  b.SetLength(2);
  a.Amplt()->SetIt(false, {2, 6});
  a.Phase()->SetIt(false, {10, 20});
  b.Amplt()->SetIt(false, {4, 3});
  b.Phase()->SetIt(false, {1, 2});
  a.Divide(b);
  EXPECT_EQ(a.Amplt()->Values()[0], 0.5f);
  EXPECT_EQ(a.Amplt()->Values()[1], 2);
  EXPECT_EQ(a.Phase()->Values()[1], 18);
  a.AddSpectrum(b);
  EXPECT_EQ(a.Amplt()->Values()[1], 5);
  a.Scale(2);
  EXPECT_EQ(a.Phase()->Values()[0], 20);
  a.Sqr(b);
  EXPECT_EQ(a.Amplt()->Values()[0], 16);
  EXPECT_EQ(a.Phase()->Values()[1], 4);
  a.SetPhaseMode(pmIgnore);
  a.Clear();
  EXPECT_EQ(a.Amplt()->Values()[0], 0);
  EXPECT_EQ(a.Phase()->Values()[1], 4);

  b.SetZeroPadding(4);
  b.SetSamplingFrequency(300);
  b.SetStartFrequency(7);
  a.CopyFrom(b);
  EXPECT_EQ(a.ZeroPadding(), 4);
  EXPECT_EQ(a.SamplingFrequency(), 300);
  EXPECT_EQ(a.StartFrequency(), 7);
  EXPECT_EQ(a.Amplt()->Values()[1], 3);
  EXPECT_EQ(a.Phase()->Values()[1], 4);  // phase ignored: not copied

  b.UpdateRange();
  EXPECT_EQ(b.MaxAmplt(), 4);
  EXPECT_EQ(b.MaxIndex(), 0);
  EXPECT_EQ(b.MinAmplt(), 3);
  EXPECT_EQ(b.MaxPhase(), 2);
  EXPECT_EQ(b.MinPhase(), 1);
}

TEST(Spectrum, DecibelScale) {
  TSpectrum s(nullptr);
  s.SetLength(3);
  s.Amplt()->SetIt(false, {2, 0, 20});
  EXPECT_EQ(s.AmpltToLog(true, 10, 100, 2), -100);
  EXPECT_NEAR(s.Amplt()->Values()[0], 0, 1e-5);
  EXPECT_NEAR(s.Amplt()->Values()[1], -100, 1e-3);
  EXPECT_NEAR(s.Amplt()->Values()[2], 20, 1e-4);
  s.Amplt()->SetIt(false, {2, 0, 20});
  EXPECT_NEAR(s.AmpltToLog(false, 10, 60, 20), 26.0206 - 60, 1e-4);  // floor 20·log10(20) − 60
  EXPECT_NEAR(s.Amplt()->Values()[0], 6.0206, 1e-4);
  EXPECT_NEAR(s.Amplt()->Values()[1], 26.0206 - 60, 1e-4);
  EXPECT_EQ(s.AmpltToLog(true, 10, 50, 0), -50);
  EXPECT_EQ(s.Amplt()->Values()[2], -50);
}

/// Marks in the order the reference lists them.
void AddMarks(TSpectrum& s, const std::vector<double>& FreqAmplt) {
  for (size_t i = 0; i + 1 < FreqAmplt.size(); i += 2)
    s.Marks().Add({static_cast<TSample>(FreqAmplt[i]), static_cast<TSample>(FreqAmplt[i + 1]), 0, 0});
}

TEST(Spectrum, FiguresMatchTheReferenceModel) {
  const auto cases = kalvo::testing::LoadReferenceCases<TField>("frequency_figures.txt");
  ASSERT_EQ(cases.size(), 5u);
  const char* names[] = {"NF", "SFDR", "SINAD", "SNR", "RMS", "THD", "THDN"};
  for (const auto& [name, c] : cases) {
    SCOPED_TRACE(name);
    const auto& amplt = c.at("amplt").Values;
    const auto& p = c.at("params").Values;
    TSpectrum s(nullptr);
    s.SetLength(static_cast<int>(amplt.size()));
    for (size_t i = 0; i < amplt.size(); ++i) s.Amplt()->Values()[i] = static_cast<TSample>(amplt[i]);
    s.SetStartFrequency(static_cast<TSample>(p[0]));
    s.SetSamplingFrequency(static_cast<TSample>(p[1]));
    s.SetMainlobeWidth(static_cast<int>(p[2]));
    s.SetHarmonics(static_cast<int>(p[3]));
    const auto r = static_cast<TSample>(p[4]);
    const auto& want = c.at("figures").Values;
    const auto& marks = c.at("marks").Values;
    // Every figure starts from the marks in the reference's order.
    const std::function<TSample()> figures[] = {
        [&] { return s.NF(r); },  [&] { return s.SFDR(); }, [&] { return s.SINAD(r); }, [&] { return s.SNR(r); },
        [&] { return s.RMS(r); }, [&] { return s.THD(); },  [&] { return s.THDN(r); },
    };
    for (int k = 0; k < 7; ++k) {
      s.Marks().Clear();
      AddMarks(s, marks);
      const TSample got = figures[k]();
      if (want[k] == 0) EXPECT_EQ(got, 0) << names[k];
      else EXPECT_NEAR(got, want[k], 2e-5 * std::fabs(want[k])) << names[k];  // single-precision result
    }
  }
}

TEST(Spectrum, FiguresOnSimpleMarksAndTheOrderTheyLeave) {
  TSpectrum s(nullptr);
  s.SetLength(256);
  s.SetSamplingFrequency(512);  // 1 Hz per bin
  s.Marks().Add({20, 0.1f, 0, 0});
  s.Marks().Add({10, 1, 0, 0});
  s.Marks().Add({30, 0.1f, 0, 0});
  EXPECT_NEAR(s.THD(), 14.142136, 1e-4);
  s.SetHarmonics(2);
  EXPECT_NEAR(s.THD(), 10, 1e-5);
  EXPECT_NEAR(s.SFDR(), 20, 1e-5);
  EXPECT_EQ(s.Marks().GetItems(0)->Freq, 10);  // sorted by frequency again
  EXPECT_EQ(s.Marks().GetItems(2)->Freq, 30);
  s.NF(1);
  EXPECT_EQ(s.Marks().GetItems(2)->Amplt, 1);  // left sorted by amplitude
}

TEST(Spectrum, FiguresWithoutMarks) {
  TSpectrum s(nullptr);
  s.SetLength(4);
  s.Amplt()->SetIt(false, {1, 2, 2, 1});
  EXPECT_EQ(s.NF(1), 0);
  EXPECT_EQ(s.SFDR(), 0);
  EXPECT_EQ(s.SINAD(1), 0);
  EXPECT_EQ(s.SNR(1), 0);
  EXPECT_EQ(s.THD(), 0);
  EXPECT_EQ(s.THDN(1), 0);
  // RMS of the whole spectrum taken as peak amplitudes, scaled by the padding ratio.
  EXPECT_FLOAT_EQ(s.RMS(1), std::sqrt(10.0f / 2));
  EXPECT_FLOAT_EQ(s.RMS(4), std::sqrt(10.0f / 2) / 2);
}

TEST(Spectrum, TextListings) {
  TSpectrum s(nullptr);
  s.SetLength(2);
  s.SetSamplingFrequency(8);  // 2 Hz per bin
  s.SetStartFrequency(100);   // not part of the listed frequency
  s.Amplt()->SetIt(false, {1.5f, 0.25f});
  s.Phase()->SetIt(false, {90, -45});
  TStringList l;
  s.ValuesToStrings(l, "", "0.00", "", "Frequency [Hz]", "Amplitude", "Phase", true);
  ASSERT_EQ(l.Count(), 3);
  EXPECT_EQ(l.Strings(0), "Frequency [Hz]    Amplitude         Phase");
  EXPECT_EQ(l.Strings(2), "2                 0.25              -45");
  s.ValuesToStrings(l, "", "", "", "", "", "", false);
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l.Strings(0), "0                 1.5               ");

  s.Marks().Add({12.5f, 3, 7, 0});
  s.SetPhaseMode(pmIgnore);
  s.MarksToStrings(l, "0.0", "", "", "F", "A", "P", true);
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l.Strings(0), "F                 A                 ");
  EXPECT_EQ(l.Strings(1), "12.5              3                 ");
}

void FillSpectrum(TSpectrum& s) {
  s.SetLength(5);
  s.Amplt()->SetIt(false, {1, 2, 3, 4, 5});
  s.Phase()->SetIt(false, {-1, 0, 1, 2, 3});
  s.SetSamplingFrequency(22050);
  s.SetZeroPadding(2);
  s.SetPhaseMode(pmIgnore);
  s.SetPhaseRange(prZeroTwoPi);
  s.SetHarmonics(3);
  s.Marks().Add({100, 0.5f, 45, 0});
}

TEST(Spectrum, ComponentStreamRoundTripsValuesAndMarks) {
  TSpectrum src(nullptr);
  FillSpectrum(src);
  TSpectrum dst(nullptr);
  Load(dst, Save(src));
  EXPECT_EQ(Save(dst), Save(src));
  EXPECT_EQ(dst.Length(), 5);
  EXPECT_EQ(dst.Phase()->Values()[4], 3);
  EXPECT_EQ(dst.SamplingFrequency(), 22050);
  EXPECT_EQ(dst.ZeroPadding(), 2);
  EXPECT_EQ(dst.HzRes(), src.HzRes());
  EXPECT_EQ(dst.PhaseMode(), pmIgnore);
  EXPECT_EQ(dst.PhaseRange(), prZeroTwoPi);
  ASSERT_EQ(dst.Marks().Count(), 1);
  EXPECT_EQ(dst.Marks().GetItems(0)->Phase, 45);

  TMemoryStream t;
  src.SaveTemplateToStream(t);
  EXPECT_FALSE(Contains(Bytes(t), "SpectrumBinaryData"));
  EXPECT_FALSE(Contains(Bytes(t), "Amplt.DataValues"));
}

// Without a sampling frequency there is no spacing either. Loading sets every float to 0 before
// it reads (Dt last of the four): a stream that holds none of them, as a spectrum saved without a
// sampling frequency writes, must not leave an infinite rate behind, nor come back at 1 Hz.
TEST(Spectrum, NoSamplingFrequencyLeavesNoSpacingAndSurvivesItsOwnSave) {
  auto expectNoTiming = [](const TSpectrum& s) {
    EXPECT_EQ(s.SamplingFrequency(), 0);
    EXPECT_EQ(s.SamplingTime(), 0);
    EXPECT_EQ(s.Dt(), 0);
    EXPECT_EQ(s.BandWidth(), 0);
    EXPECT_EQ(s.HzRes(), 0);
  };
  TSpectrum s(nullptr);
  s.SetSamplingFrequency(0);
  expectNoTiming(s);
  for (float dt : {0.0f, -1.0f}) {
    s.SetSamplingFrequency(8000);
    s.SetDt(dt);
    expectNoTiming(s);
  }
  s.SetDt(0.5f);
  EXPECT_EQ(s.SamplingFrequency(), 2);

  TSpectrum timeless(nullptr);
  timeless.SetSamplingFrequency(0);
  TSpectrum dst(nullptr);
  FillSpectrum(dst);
  Load(dst, Save(timeless));
  expectNoTiming(dst);
  TSpectrum again(nullptr);
  Load(again, Save(dst));
  expectNoTiming(again);
}

TEST(Spectrum, DamagedStreamsRaiseAndLeaveTheSpectrumAsItWas) {
  TSpectrum src(nullptr);
  FillSpectrum(src);
  ExpectDamageIsRejected<TSpectrum>(src, [](TSpectrum& t) {
    t.SetLength(3);
    t.SetSamplingFrequency(10);
    t.Marks().Add({1, 2, 3, 4});
  });
}

TEST(Spectrum, InputParametersComeFromTheInputSignal) {
  TSignal src(nullptr);
  src.SetComplex(true);
  src.SetSamplingFrequency(1000);
  src.SetStartFrequency(-500);
  TSpectrum s(nullptr);
  s.SetInput(&src);
  s.SetUsesInputs(true);
  s.Update();
  EXPECT_TRUE(s.Complex());
  EXPECT_EQ(s.StartFrequency(), -500);
  EXPECT_EQ(s.SamplingFrequency(), 1000);
  EXPECT_FLOAT_EQ(s.BandWidth(), 1000);
}

}  // namespace
}  // namespace kalvo::test
