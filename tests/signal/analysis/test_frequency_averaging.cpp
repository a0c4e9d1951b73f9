// Averaging of spectra against a NumPy model of every mode, standard deviations and confidence
// limits, restarts and block mode.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "signal/SignalAnalysis.h"
#include "tests/signal/analysis/AnalysisFixture.h"

namespace kalvo {
namespace {

using testing::AnalysisRef;
using testing::ExpectNear;
using testing::FieldOf;
using testing::Load;

// Feeds fixture spectra one at a time into a statistics object and compares the running average,
// the deviations and the limits with the model's figures. Feed overwrites the bench's one spectrum
// and calls Update, so the state that carries over from step to step lives in Stats. Options are
// set before the spectra they apply to, because a changed setting can restart the count. In block
// mode the averaged spectrum holds plain sums until Finish is called.
const char* kFile = "frequency_averaging.txt";

/// A spectrum whose amplitude and phase are taken from the fixture in turn.
struct TStatsBench {
  // A fixed rate keeps successive spectra in one format, so that they accumulate. The restart test
  // changes it to 32 to force a new average.
  TStatsBench() {
    Spectrum.SetSamplingFrequency(16);
  }
  /// Makes spectrum I of the fixture current and lets Stats combine it.
  void Feed(int I) {
    const auto& in = AnalysisRef(kFile, "input");
    // Both vectors must be in place before Update, which takes no argument and reads the spectrum
    // through the pointer given to Stats.
    Load(*Spectrum.Amplt(), FieldOf(in, "amplt" + std::to_string(I)));
    Load(*Spectrum.Phase(), FieldOf(in, "phase" + std::to_string(I)));
    Stats.Update();
  }
  TSpectrum Spectrum{nullptr};
  // Declared after Spectrum because it is built from its address. Members are destroyed in reverse
  // order, so Stats goes before the spectrum it points to.
  TSpectrumStats Stats{&Spectrum};
};

// Name serves twice, as the fixture section to look up and as the suffix of the test's name, so it
// must match the section exactly and be a valid gtest name.
struct TModeCase {
  TAveraging Mode;
  const char* Name;
};

class SpectrumStatsModes : public ::testing::TestWithParam<TModeCase> {};

TEST_P(SpectrumStatsModes, FollowTheModelSpectrumBySpectrum) {
  const auto& ref = AnalysisRef(kFile, GetParam().Name);
  TStatsBench b;
  b.Stats.SetAveraging(GetParam().Mode);
  // Element 0 of params is the number of averages and element 1 the decay, the settings the model
  // used for this mode.
  b.Stats.SetAverages(static_cast<uint32_t>(FieldOf(ref, "params").Values[0]));
  b.Stats.SetExpDecay(static_cast<int>(FieldOf(ref, "params").Values[1]));
  for (int j = 0; j < 4; ++j) {
    b.Feed(j);
    const std::string step = std::to_string(j);
    ExpectNear(*b.Stats.AveragedSpectrum()->Amplt(), FieldOf(ref, "amplt" + step), 1e-6, false, "amplt" + step);
    ExpectNear(*b.Stats.AveragedSpectrum()->Phase(), FieldOf(ref, "phase" + step), 1e-6, false, "phase" + step);
    // In each listed mode the count grows by one per spectrum: 1 after j = 0, 4 after j = 3.
    EXPECT_EQ(b.Stats.Averaged(), static_cast<uint32_t>(j + 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SpectrumStatsModes,
                         ::testing::Values(TModeCase{avLinearInf, "avLinearInf"}, TModeCase{avLinear, "avLinear"},
                                           TModeCase{avExponentInf, "avExponentInf"},
                                           TModeCase{avPeakHold, "avPeakHold"},
                                           TModeCase{avPeakHoldInf, "avPeakHoldInf"},
                                           TModeCase{avPeakAndDecay, "avPeakAndDecay"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

/// Mean, standard deviation and limits of the four spectra, recursively and in block mode.
TEST(SpectrumStats, DeviationsAndLimitsMatchTheSampleStatistics) {
  for (const bool recursive : {true, false}) {
    const auto& ref = AnalysisRef(kFile, recursive ? "stddev/recursive" : "stddev/block");
    TStatsBench b;
    b.Stats.SetAveraging(avLinearInf);
    b.Stats.SetRecursive(recursive);
    b.Stats.SetCalcStdDev(true);
    b.Stats.SetCalcLimits(true);
    // Checked before a spectrum is fed: the factor follows from the confidence interval alone,
    // here the default one.
    EXPECT_NEAR(b.Stats.LimitFactor(), FieldOf(ref, "z").Values[0], 1e-5);
    for (int j = 0; j < 4; ++j) b.Feed(j);
    // The recursive form has a current mean after each spectrum. The block form still holds sums
    // here, and reading it without Finish would compare sums with means.
    if (!recursive) b.Stats.Finish();
    const std::string what = recursive ? "recursive " : "block ";
    const TSpectrum& m = *b.Stats.AveragedSpectrum();
    ExpectNear(*m.Amplt(), FieldOf(ref, "mean_a"), 1e-6, false, what + "mean_a");
    ExpectNear(*m.Phase(), FieldOf(ref, "mean_p"), 1e-6, false, what + "mean_p");
    // Item 0 belongs to the amplitude and item 1 to the phase. The assertion stops the test before
    // a shorter list could be indexed below.
    ASSERT_EQ(b.Stats.StdDev()->Count(), 2);
    // Deviations from sums of squares lose digits to cancellation: compared to the mean's scale.
    ExpectNear(*b.Stats.StdDev()->Items(0), FieldOf(ref, "std_a"), 2e-5, false, what + "std_a");
    ExpectNear(*b.Stats.StdDev()->Items(1), FieldOf(ref, "std_p"), 2e-4, false, what + "std_p");
    ExpectNear(*b.Stats.UpperLimit()->Items(0), FieldOf(ref, "upper_a"), 2e-5, false, what + "upper_a");
    ExpectNear(*b.Stats.LowerLimit()->Items(0), FieldOf(ref, "lower_a"), 2e-5, false, what + "lower_a");
    ExpectNear(*b.Stats.UpperLimit()->Items(1), FieldOf(ref, "upper_p"), 2e-4, false, what + "upper_p");
    ExpectNear(*b.Stats.LowerLimit()->Items(1), FieldOf(ref, "lower_p"), 2e-4, false, what + "lower_p");
  }
}

TEST(SpectrumStats, IdenticalSpectraHaveNoDeviationAndLimitsAtTheMean) {
  TStatsBench b;
  b.Stats.SetAveraging(avLinear);
  b.Stats.SetCalcStdDev(true);
  b.Stats.SetCalcLimits(true);
  // The same spectrum twice: the mean is that spectrum, the deviation is 0, and mean plus or minus
  // factor times 0 is the mean again. That is why the checks ask for exact equality.
  b.Feed(2);
  b.Feed(2);
  const TVec& mean = *b.Stats.AveragedSpectrum()->Amplt();
  for (int i = 0; i < mean.Length(); ++i) {
    EXPECT_EQ(b.Stats.StdDev()->Items(0)->Values()[i], 0) << i;
    EXPECT_EQ(b.Stats.UpperLimit()->Items(0)->Values()[i], mean.Values()[i]) << i;
    EXPECT_EQ(b.Stats.LowerLimit()->Items(0)->Values()[i], mean.Values()[i]) << i;
  }
  // Without deviations the lists are emptied on the next spectrum.
  b.Stats.SetCalcStdDev(false);
  b.Feed(1);
  EXPECT_EQ(b.Stats.StdDev()->Count(), 0);
  // SetCalcLimits is still on, yet this list is empty too: limits are only kept while deviations
  // are calculated.
  EXPECT_EQ(b.Stats.UpperLimit()->Count(), 0);
}

TEST(SpectrumStats, BlockModeSumsUntilFinish) {
  TStatsBench b;
  b.Stats.SetAveraging(avLinear);
  b.Stats.SetRecursive(false);
  b.Feed(0);
  b.Feed(1);
  const auto& in = AnalysisRef(kFile, "input");
  // Bin 3 of spectra 0 and 1 added without division. Finish then divides by the count of 2, which
  // gives sum3 / 2.
  const float sum3 = static_cast<float>(FieldOf(in, "amplt0").Values[3] + FieldOf(in, "amplt1").Values[3]);
  EXPECT_FLOAT_EQ(b.Stats.AveragedSpectrum()->Amplt()->Values()[3], sum3);
  b.Stats.Finish();
  EXPECT_FLOAT_EQ(b.Stats.AveragedSpectrum()->Amplt()->Values()[3], sum3 / 2);
  // Modes without a block form count nothing.
  for (const TAveraging mode : {avExponentInf, avPeakHold, avPeakAndDecay, avNone}) {
    // Recursive is still off from above, so each mode in the list is tried in its block form.
    b.Stats.SetAveraging(mode);
    b.Feed(0);
    EXPECT_EQ(b.Stats.Averaged(), 0u) << mode;
  }
}

TEST(SpectrumStats, RestartsOnSettingsAndFormat) {
  TStatsBench b;
  b.Stats.SetAveraging(avLinearInf);
  b.Feed(0);
  b.Feed(1);
  ASSERT_EQ(b.Stats.Averaged(), 2u);
  b.Stats.SetExpDecay(0);  // stored as 1, restarts
  EXPECT_EQ(b.Stats.ExpDecay(), 1);
  EXPECT_EQ(b.Stats.Averaged(), 0u);
  // Brings the count back to 2, so that the restart shows: a continued average would read 3 after
  // the next spectrum, not 1.
  b.Feed(0);
  b.Feed(1);
  // A new sampling frequency starts a new average with the current spectrum.
  b.Spectrum.SetSamplingFrequency(32);
  b.Feed(3);
  EXPECT_EQ(b.Stats.Averaged(), 1u);
  EXPECT_EQ(b.Stats.AveragedSpectrum()->SamplingFrequency(), 32);
  // An average of one spectrum is that spectrum, so bin 5 is exactly the amplitude of spectrum 3,
  // with nothing left of spectra 0 and 1.
  EXPECT_EQ(b.Stats.AveragedSpectrum()->Amplt()->Values()[5], 4);
  // A change of length restarts too.
  b.Feed(0);
  // Update is called directly after this, since Feed would load the fixture's amplitudes over the
  // shortened spectrum.
  b.Spectrum.SetLength(4);
  b.Stats.Update();
  EXPECT_EQ(b.Stats.Averaged(), 1u);
  EXPECT_EQ(b.Stats.AveragedSpectrum()->Length(), 4);
  // A count at the largest value wraps.
  b.Stats.SetAveraged(0xFFFFFFFFu);
  // The count is an unsigned 32-bit number, so 0xFFFFFFFF + 1 gives 0.
  b.Stats.Update();
  EXPECT_EQ(b.Stats.Averaged(), 0u);
}

TEST(SpectrumStats, ResetClearsTheHeldPeaks) {
  TStatsBench b;
  b.Stats.SetAveraging(avPeakHold);
  b.Feed(0);
  b.Stats.Reset();
  EXPECT_EQ(b.Stats.Averaged(), 0u);
  EXPECT_EQ(b.Stats.AveragedSpectrum()->Amplt()->Values()[3], 0);
  b.Feed(1);
  // A peak surviving from spectrum 0 would show here wherever it was the larger one. After Reset
  // the held value is that of spectrum 1 alone.
  EXPECT_FLOAT_EQ(b.Stats.AveragedSpectrum()->Amplt()->Values()[3],
                  static_cast<float>(FieldOf(AnalysisRef(kFile, "input"), "amplt1").Values[3]));
}

TEST(SpectrumStats, ConfidenceIntervalIsClampedAndGivesTheNormalQuantile) {
  const auto& ref = AnalysisRef(kFile, "confidence");
  // The fields set, stored and z run in parallel: entry i is the value requested, the value kept
  // after clamping, and the factor that results.
  for (size_t i = 0; i < FieldOf(ref, "set").Values.size(); ++i) {
    TStatsBench b;
    const auto value = static_cast<float>(FieldOf(ref, "set").Values[i]);
    b.Stats.SetConfidenceInterval(value);
    EXPECT_FLOAT_EQ(b.Stats.ConfidenceInterval(), static_cast<float>(FieldOf(ref, "stored").Values[i])) << value;
    const double z = FieldOf(ref, "z").Values[i];
    // The single-precision quantile loses digits in the far tail (2P - 1 rounds near -1).
    EXPECT_NEAR(b.Stats.LimitFactor(), z, (z > 5 ? 1e-2 : 1e-4) * z) << value;
  }
}

}  // namespace
}  // namespace kalvo
