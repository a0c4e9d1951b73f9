// Time-domain analyzer: block preparation, transforms against NumPy/SciPy references, the
// correlation lag rules and the display names.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "signal/SignalAnalysis.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/signal/utils/FilterTestUtil.h"

namespace kalvo {
namespace {

using testing::ExpectNear;
using testing::FieldToVec;
using testing::TField;

// Runs the time-domain analyzer on fixture signals and on simple synthetic blocks, and checks its
// output, its lag limits, the state it carries between updates and the display names. Reference
// copies a field of the loaded cases into a vector, and Rig uses it to fill two sources and wire
// them to an analyzer. A test then sets its options and calls Update, which leaves the result in
// Data.
const std::map<std::string, std::map<std::string, TField>>& Cases() {
  // A function-local static: the file is read on the first call only, and the reference returned
  // stays valid for the rest of the run.
  static const auto cases = testing::LoadReferenceCases<TField>("time_analysis.txt");
  return cases;
}

// Looking up with at() makes a misspelled case or field throw instead of yielding an empty
// reference.
void Reference(const std::string& Case, const std::string& Field, TVec& V) { FieldToVec(Cases().at(Case).at(Field), V); }

/// An analyzer on one or two source signals of the fixture's inputs.
struct Rig {
  TSignal X{nullptr}, Y{nullptr};
  // Declared after X and Y, so the analyzer is destroyed while its sources still exist.
  TOscilan Osc{nullptr};
  explicit Rig(int Inputs) {
    Reference("input", "x", *X.Data());
    Reference("input", "y", *Y.Data());
    X.SetSamplingFrequency(64);
    Y.SetSamplingFrequency(64);
    // The name becomes the prefix of error messages, which the lag test expects as "Osc: ".
    Osc.SetName("Osc");
    Osc.Inputs()->SetCount(Inputs);
    // The third input repeats X. Inputs may be 3 at most, the size of this array.
    TSignal* src[] = {&X, &Y, &X};
    for (int i = 0; i < Inputs; ++i) static_cast<TSignalItem*>(Osc.Inputs()->Items(i))->SetInput(src[i]);
  }
};

TEST(Oscilan, TransformsMatchReferences) {
  struct Case {
    const char* Name;
    TTimeTransform Transform;
    TAutoCorrType Corr;
    TSignalWindowType Window;
    float Scale;
    int Rotation;
  };
  const Case cases[] = {
      {"autocorr normal", ttAutoCorr, ctNormal, wtRectangular, 1, 0},
      {"autocorr biased", ttAutoCorr, ctBiased, wtRectangular, 1, 0},
      {"autocorr unbiased", ttAutoCorr, ctUnbiased, wtRectangular, 1, 0},
      {"crosscorr", ttCrossCorr, ctNormal, wtRectangular, 1, 0},
      {"dct", ttDct, ctNormal, wtRectangular, 1, 0},
      {"idct", ttInverseDct, ctNormal, wtRectangular, 1, 0},
      {"hann", ttWindow, ctNormal, wtHanning, 2.5f, 0},
      {"rotated", ttWindow, ctNormal, wtRectangular, 1, 3},
  };
  for (const Case& c : cases) {
    Rig r(2);
    // Set before CorrTaps2, because the first lag count limits the second: 5 fits under both 11
    // and 12.
    r.Osc.SetCorrTaps1(c.Transform == ttCrossCorr ? 12 : 11);
    r.Osc.SetCorrTaps2(5);
    r.Osc.SetTransform(c.Transform);
    r.Osc.SetAutoCorrType(c.Corr);
    r.Osc.SetWindow(c.Window);
    r.Osc.SetScaleFactor(c.Scale);
    r.Osc.SetRotation(c.Rotation);
    EXPECT_EQ(r.Osc.Update(), pipeOK);
    TVec want;
    Reference(c.Name, "y", want);
    if (c.Transform == ttAutoCorr) want.Resize(11);  // the fixture holds one lag more
    // The tolerance grows with the largest reference value: a maximum of 99 allows 2e-3.
    ExpectNear(*r.Osc.Data(), want, 2e-5 * (1 + std::fabs(want.Max())), c.Name);
  }
}

TEST(Oscilan, CorrelationLagsConstrainEachOther) {
  Rig two(2);
  // CorrTaps1 has a floor of 2, so a request for 1 is stored as 2.
  two.Osc.SetCorrTaps1(1);
  EXPECT_EQ(two.Osc.CorrTaps1(), 2);
  two.Osc.SetCorrTaps1(100);
  two.Osc.SetCorrTaps2(50);
  // CorrTaps2 may be at most CorrTaps1 - 1. Lowering the first to 40 pulls the second from 50 down
  // to 39, and asking for 40 afterwards is cut to 39 as well.
  two.Osc.SetCorrTaps1(40);
  EXPECT_EQ(two.Osc.CorrTaps2(), 39);
  two.Osc.SetCorrTaps2(40);
  EXPECT_EQ(two.Osc.CorrTaps2(), 39);
  two.Osc.SetCorrTaps2(-4);
  EXPECT_EQ(two.Osc.CorrTaps2(), 0);

  // One input: CorrTaps2 is ignored and the cross-correlation is CorrTaps1 zeros.
  Rig one(1);
  one.Osc.SetCorrTaps2(7);
  EXPECT_EQ(one.Osc.CorrTaps2(), 0);
  one.Osc.SetCorrTaps1(9);
  one.Osc.SetTransform(ttCrossCorr);
  one.Osc.Update();
  ASSERT_EQ(one.Osc.Length(), 9);
  EXPECT_EQ(one.Osc.Data()->Max(), 0);
  EXPECT_EQ(one.Osc.Data()->Min(), 0);

  // Three inputs: only the first two are prepared.
  Rig three(3);
  three.Osc.Update();
  EXPECT_EQ(three.Osc.Blocks().Count(), 2);
  // Lags past the data propagate with the component's name.
  two.Osc.SetCorrTaps1(64);
  two.Osc.SetTransform(ttCrossCorr);
  // Update throws here instead of returning a state. The vector routine's own message follows the
  // component's name.
  EXPECT_EQ(testing::MessageOf([&] { two.Osc.Update(); }), "Osc: TVec.CrossCorr: HiLag >= Vec2.Length");
}

TEST(Oscilan, IntegrationContinuesAcrossBlocks) {
  TSignal src(nullptr);
  src.SetLength(50);
  // With a constant 2 at 10 Hz, Dt is 0.1, so the integral grows by 0.2 per sample and by 10 per
  // block of 50.
  src.Data()->FillValue(2);
  src.SetSamplingFrequency(10);
  TOscilan osc(nullptr);
  osc.SetInput(&src);
  osc.SetIntegration(inOnce);
  osc.Update();
  TVec first;
  // A copy is needed, since the next Update overwrites the analyzer's data.
  first.Copy(*osc.Data());
  osc.Update();
  const TVec& second = *osc.Data();
  // Simpson's rule of a constant c: after the start-up each step adds c·Dt.
  const double step = 2 * 0.1;
  // The first sample of the second block lies one step above the last of the first, which holds
  // only if the integrator keeps its state between updates.
  EXPECT_NEAR(second.Values()[0] - first.Values()[49], step, 1e-4);
  for (int i = 1; i < 50; ++i) ASSERT_NEAR(second.Values()[i] - second.Values()[i - 1], step, 1e-4) << i;
  EXPECT_NEAR(second.Values()[49], first.Values()[49] + 50 * step, 1e-3);

  // Differentiating the ramp gives the constant back (one sample late at the very start).
  TOscilan diff(nullptr);
  diff.SetInput(&osc);
  diff.SetIntegration(diffOnce);
  // This first pass takes the differentiator through its start-up. The source then moves on one
  // block, and the second pass sees a ramp of 0.2 per 0.1 s throughout, which is a slope of 2.
  diff.Update();
  osc.Update();
  diff.Update();
  for (int i = 0; i < 50; ++i) ASSERT_NEAR(diff.Data()->Values()[i], 2, 1e-3) << i;
}

TEST(Oscilan, CepstraSetSamplingFrequencyTwo) {
  for (TTimeTransform t : {ttRealCepstrum, ttCplxCepstrum}) {
    Rig r(1);
    r.Osc.SetTransform(t);
    r.Osc.Update();
    // The sources run at 64 Hz, so the 2 comes from the transform and is not inherited from the
    // input.
    EXPECT_EQ(r.Osc.SamplingFrequency(), 2);
    EXPECT_GT(r.Osc.Length(), 0);
  }
}

TEST(AnalysisNames, TablesVerbatim) {
  // Starts with text in it, to show that the name replaces the old contents and is not appended.
  std::string s = "kept";
  TimeTransformName(ttWindow, s);
  EXPECT_EQ(s, "Window");
  TimeTransformName(ttAutoCorr, s);
  EXPECT_EQ(s, "Autocorreation");
  // A value without a name empties the string, so the previous name does not linger.
  TimeTransformName(static_cast<TTimeTransform>(9), s);
  EXPECT_EQ(s, "");
  InterpolationMethodName(imQuinnFirst, s);
  EXPECT_EQ(s, "Quinn''s first");
  InterpolationMethodName(static_cast<TInterpolationMethod>(20), s);
  EXPECT_EQ(s, "Quinn''s first");
  // The labels leave out the Inf part of a mode: avPeakHoldInf reads simply "Peak-hold".
  const std::pair<TAveraging, const char*> avg[] = {{avLinear, "Linear"},
                                                    {avPeakHoldInf, "Peak-hold"},
                                                    {avCplxLinearInf, "Complex linear"},
                                                    {avCplxExponentInf, "Complex exponential"}};
  for (auto [a, text] : avg) {
    AveragingName(a, s);
    EXPECT_EQ(s, text);
  }
  InterpolationPrecisionName(ip6, s);
  EXPECT_EQ(s, "1E-6");
  SpectrumMethodName(smCZT, s);
  EXPECT_EQ(s, "Chirp-Z transform");
  IntegrationName(diffTwice, s);
  EXPECT_EQ(s, "Differentiate 2x");
  AutoCorrTypeName(ctUnbiased, s);
  EXPECT_EQ(s, "Unbiased");
}

}  // namespace
}  // namespace kalvo
