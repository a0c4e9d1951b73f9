// The orbital X-Y view on files sox makes: a tone in quadrature on two channels, and one channel
// with its Hilbert transform, draw circles of the tone's amplitude; the reference circle holds the
// peak; 4x interpolation keeps the instant and the amplitude; the rings follow the circle; the
// flags, the series selection and the chart state.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <cmath>
#include <numbers>

#include "analyzer/chartforms/SlotsToChartForm.h"
#include "analyzer/views/OrbitalAnalysisForm.h"
#include "platform/rtl/Classes.h"
#include "signal/processing/RateConverter.h"
#include "signalio/writer/SignalWrite.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/analyzer/ViewsFixture.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/series/PolarSeries.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {
namespace {

using OrbitalForm = test::ViewsTest;
using test::kViewFs;
using test::kViewTone;

constexpr double kAmplitude = 0.5;
constexpr int kPosition = 4000;

struct TOrbitStats {
  int Count = 0;
  double MinRadius = 1e30, MaxRadius = 0;
};

TOrbitStats Stats(const TChartSeries& S) {
  TOrbitStats r;
  r.Count = S.Count();
  for (int i = 0; i < S.Count(); ++i) {
    r.MinRadius = std::min(r.MinRadius, S.YValues()[i]);
    r.MaxRadius = std::max(r.MaxRadius, S.YValues()[i]);
  }
  return r;
}

/// Difference of two angles in degrees, folded into -180 .. 180.
double AngleDifference(double A, double B) { return std::remainder(A - B, 360.0); }

/// The edit set to zero as the user types it (the main form does so after loading settings).
void ClearRadius(TOrbitalAnalysisForm& F) { test::TypeInto(F.Panel(), "CircleRadiusEdit", "0"); }

TEST_F(OrbitalForm, ChannelsInQuadratureDrawACircleOfTheirAmplitudeAndTheRadiusHoldsItsPeak) {
  PutSlot(0, ToneFile("quad.wav", kAmplitude, 25), kPosition);
  TOrbitalAnalysisForm f;
  int changes = 0;
  f.SetOnChange([&] { ++changes; });
  f.SetupView(Host, &Slots);
  EXPECT_EQ(Host.Area.currentWidget(), f.Panel());
  EXPECT_GT(changes, 0) << "the set-up reports a change";
  ClearRadius(f);
  f.Action("DataFormatAction")->trigger();
  ASSERT_NE(f.SlotSeries(0), nullptr);
  const TOrbitStats s = Stats(*f.SlotSeries(0));
  EXPECT_EQ(s.Count, Slots.Items(0)->SamplesToAnalyze());
  EXPECT_NEAR(s.MinRadius, kAmplitude, 2e-3);
  EXPECT_NEAR(s.MaxRadius, kAmplitude, 2e-3);
  EXPECT_NEAR(f.CircleRadiusEdit()->Position(), 1.1 * s.MaxRadius, 1e-5);
  EXPECT_EQ(f.SlotSeries(0)->Name(), "Chart_Slot0");
  EXPECT_EQ(f.SlotSeries(0)->Title(), Slots.Items(0)->Name());
  EXPECT_EQ(f.SlotSeries(0)->SeriesColor(), Slots.Items(0)->Color());

  // The radius is a peak hold: a quieter slot leaves it; "Reset peak scale..." shrinks it to the
  // selected slot once the loud one is hidden.
  PutSlot(1, ToneFile("quiet.wav", kAmplitude / 4, 25), kPosition);
  f.SetupView(Host, &Slots);
  f.ComputeSlotSignal(0);
  f.ComputeSlotSignal(1);
  EXPECT_NEAR(f.CircleRadiusEdit()->Position(), 1.1 * kAmplitude, 2e-3);
  f.SetSlotShown(0, false);
  EXPECT_FALSE(f.SlotSeries(0)->Active());
  EXPECT_EQ(f.SlotSeries(0)->Count(), 0);
  Slots.SetSelectedIndex(1);
  f.Action("ResetPeakScaleAction")->trigger();
  EXPECT_NEAR(f.CircleRadiusEdit()->Position(), 1.1 * kAmplitude / 4, 1e-3);
}

TEST_F(OrbitalForm, EqualChannelsDrawALineThroughTheCentre) {
  PutSlot(0, ToneFile("equal.wav", kAmplitude, 0), kPosition);
  TOrbitalAnalysisForm f;
  f.SetupView(Host, &Slots);
  f.Action("DataFormatAction")->trigger();
  const TChartSeries& s = *f.SlotSeries(0);
  ASSERT_GT(s.Count(), 100);
  int off = 0;
  for (int i = 0; i < s.Count(); ++i)
    if (s.YValues()[i] > 1e-3 && std::fabs(AngleDifference(s.XValues()[i], 135)) > 1e-2 &&
        std::fabs(AngleDifference(s.XValues()[i], -45)) > 1e-2)
      ++off;
  EXPECT_EQ(off, 0) << "every point on the diagonal through the centre";
  EXPECT_NEAR(Stats(s).MaxRadius, kAmplitude * std::sqrt(2.0), 2e-3);
}

TEST_F(OrbitalForm, OneChannelAndItsHilbertTransformDrawTheSameCircleFromTheBlocksFirstSample) {
  PutSlot(0, ToneFile("quad.wav", kAmplitude, 25), kPosition);
  TOrbitalAnalysisForm f;
  f.SetupView(Host, &Slots);
  ClearRadius(f);
  f.ComputeSlotSignal(0);
  const TChartSeries& s = *f.SlotSeries(0);
  const TOrbitStats st = Stats(s);
  EXPECT_EQ(st.Count, Slots.Items(0)->SamplesToAnalyze()) << "the pre-roll and the delay are cut off";
  EXPECT_NEAR(st.MinRadius, kAmplitude, 2e-3);
  EXPECT_NEAR(st.MaxRadius, kAmplitude, 2e-3);
  EXPECT_NEAR(f.CircleRadiusEdit()->Position(), 1.1 * st.MaxRadius, 1e-5);
  // The analytic signal of sin(wn) is -j e^(jwn): drawn at the angle wn (phase + 90 degrees).
  auto expected = [](double Sample) { return 360 * kViewTone * Sample / kViewFs; };
  for (int i : {0, 1, 777, st.Count - 1})
    EXPECT_NEAR(AngleDifference(s.XValues()[i], expected(kPosition + i)), 0, 0.2) << i;

  // 4x interpolation: four times the points, from the same instant, of the same amplitude.
  f.Action("InterpolationAction")->trigger();
  const TOrbitStats fine = Stats(s);
  EXPECT_NEAR(fine.Count, 4 * st.Count, 4);
  EXPECT_NEAR(fine.MinRadius, kAmplitude, 5e-3);
  EXPECT_NEAR(fine.MaxRadius, kAmplitude, 5e-3);
  EXPECT_NEAR(AngleDifference(s.XValues()[0], expected(kPosition)), 0, 360 * kViewTone / kViewFs)
      << "within one input sample of the block's start";
  EXPECT_NEAR(AngleDifference(s.XValues()[400], expected(kPosition + 100)), 0, 360 * kViewTone / kViewFs);
  EXPECT_NEAR(f.RateConverter()->Factor(), 4, 0);
}

TEST_F(OrbitalForm, AComplexFileIsDrawnAsItStands) {
  // A complex record of A·e^(jwn), written by the signal writer.
  const std::string path = (Dir.Path / "phasor.dat").string();
  {
    TSignal phasor(nullptr);
    phasor.SetSamplingFrequency(float(kViewFs));
    phasor.Data()->Size(16384, true);
    for (int i = 0; i < 16384; ++i) {
      const double w = 2 * std::numbers::pi * kViewTone * i / kViewFs;
      phasor.Data()->CValues()[i] = TCplx{float(kAmplitude * std::cos(w)), float(kAmplitude * std::sin(w))};
    }
    TSignalWrite writer(nullptr);
    writer.SetFileName(path);
    writer.SetInput(&phasor);
    writer.Update();
    writer.CloseFile();
  }
  PutSlot(0, path, kPosition);
  TOrbitalAnalysisForm f;
  f.SetupView(Host, &Slots);
  f.ComputeSlotSignal(0);
  ASSERT_TRUE(Slots.Items(0)->Complex());
  const TChartSeries& s = *f.SlotSeries(0);
  ASSERT_EQ(s.Count(), Slots.Items(0)->SamplesToAnalyze());
  for (int i : {0, 1, 1000, s.Count() - 1}) {
    EXPECT_NEAR(s.YValues()[i], kAmplitude, 1e-5) << i;
    EXPECT_NEAR(AngleDifference(s.XValues()[i], 360 * kViewTone * (kPosition + i) / kViewFs + 90), 0, 1e-2) << i;
  }
}

TEST_F(OrbitalForm, AtTheFilesStartTheOrbitBeginsWhereTheTransformerHasItsWholeSupport) {
  PutSlot(0, ToneFile("quad.wav", kAmplitude, 25), 0);
  TOrbitalAnalysisForm f;
  f.SetupView(Host, &Slots);
  f.ComputeSlotSignal(0);
  const int h = f.HilbertTaps().Length() / 2;
  EXPECT_EQ(f.HilbertTaps().Length() % 2, 1);
  EXPECT_EQ(f.SlotSeries(0)->Count(), Slots.Items(0)->SamplesToAnalyze() - h);
  EXPECT_NEAR(AngleDifference(f.SlotSeries(0)->XValues()[0], 360 * kViewTone * h / kViewFs), 0, 0.2);
}

TEST_F(OrbitalForm, RingsFollowTheCircle) {
  struct TCase {
    double V, Increment;
  } cases[] = {{44, 5}, {8, 2}, {50, 5}, {1, 0.2}, {0.3, 0.05}, {0, 0.2}, {-3, 0.2}, {1000, 200}, {1001, 500}};
  for (const TCase& c : cases) EXPECT_DOUBLE_EQ(OrbitRingIncrement(c.V), c.Increment) << c.V;

  // Through the edit: a radius of 40 gives axes up to 44 and rings every 5.
  TOrbitalAnalysisForm f;
  f.SetupView(Host, &Slots);
  test::TypeInto(f.Panel(), "CircleRadiusEdit", "40");
  EXPECT_DOUBLE_EQ(f.CircleSeries()->RadiusIncrement(), 5);
  EXPECT_NEAR(f.Chart()->BottomAxis().Maximum(), 44, 1e-9);
  EXPECT_FALSE(f.Chart()->LeftAxis().AutomaticMaximum());
  EXPECT_EQ(f.CircleSeries()->Count(), 4096);
  EXPECT_NEAR(Stats(*f.CircleSeries()).MaxRadius, 40, 1e-4);
  EXPECT_NEAR(Stats(*f.CircleSeries()).MinRadius, 40, 1e-4);
  // Unchecking "Draw a circle" empties it and lets the axes follow the data.
  f.Action("DrawCircleAction")->trigger();
  EXPECT_EQ(f.CircleSeries()->Count(), 0);
  EXPECT_FALSE(f.CircleSeries()->Active());
  EXPECT_TRUE(f.Chart()->BottomAxis().AutomaticMaximum());
  f.Action("DrawCircleAction")->trigger();
  EXPECT_TRUE(f.CircleSeries()->Active());
  EXPECT_EQ(f.CircleSeries()->Count(), 4096);
}

TEST_F(OrbitalForm, SlotsWithoutDataOrOutsideTheListDrawNothing) {
  PutSlot(0, ToneFile("quad.wav", kAmplitude, 25), kPosition);
  TOrbitalAnalysisForm f;
  f.ComputeSlotSignal(0);  // no slot list bound yet
  f.SetSlotShown(0, true);
  f.ShowSlot(0);
  Slots.Items(0)->SetHasValidData(false);
  f.SetupView(Host, &Slots);
  f.ComputeSlotSignal(0);
  EXPECT_EQ(f.SlotSeries(0), nullptr);
  EXPECT_EQ(f.SignalList()->GetItems(0)->Length(), 0);
  for (int bad : {-1, 1, 40}) {
    f.ComputeSlotSignal(bad);
    f.SetSlotShown(bad, true);
    f.ShowSlot(bad);
  }
  EXPECT_EQ(f.ChartHandling()->SlotCount(), 1);
  // A file that has gone leaves the slot empty.
  Slots.Items(0)->SetHasValidData(true);
  Slots.Items(0)->SetFileName((Dir.Path / "gone.wav").string());
  f.ComputeSlotSignal(0);
  ASSERT_NE(f.SlotSeries(0), nullptr);
  EXPECT_EQ(f.SlotSeries(0)->Count(), 0);
}

TEST_F(OrbitalForm, SeriesSelectionShowsAndHidesSlotsAndTheLegend) {
  PutSlot(0, ToneFile("a.wav", kAmplitude, 25), kPosition);
  PutSlot(1, ToneFile("b.wav", kAmplitude / 2, 25), kPosition);
  TOrbitalAnalysisForm f;
  f.SetupView(Host, &Slots);
  f.ComputeSlotSignal(0);
  f.ComputeSlotSignal(1);
  int changes = 0;
  f.SetOnChange([&] { ++changes; });
  bool pairedHidden = false;
  test::TModalAnswer answer([&](QDialog&) {
    TSlotsToChartForm& d = *f.SlotsToChartForm();
    pairedHidden = d.PairedColorsBox()->isHidden();
    EXPECT_EQ(d.RowCount(), 2);
    d.SetRowChecked(1, false);
    d.LegendIsVisibleBox()->setChecked(false);
    d.OKButton()->click();
  });
  f.Action("SeriesSelectionAction")->trigger();
  EXPECT_TRUE(pairedHidden);
  EXPECT_FALSE(f.ChartHandling()->GetSlotShown(0, 1));
  EXPECT_TRUE(f.ChartHandling()->GetSlotShown(0, 0));
  EXPECT_FALSE(f.SlotSeries(1)->Active());
  EXPECT_TRUE(f.SlotSeries(0)->Active());
  EXPECT_FALSE(f.Chart()->LegendVisible());
  EXPECT_EQ(changes, 1);
}

TEST_F(OrbitalForm, TheChartStateKeepsThePolarSeriesAndTheFlags) {
  PutSlot(0, ToneFile("a.wav", kAmplitude, 25), kPosition);
  PutSlot(1, ToneFile("b.wav", kAmplitude, 25), kPosition);
  TMemoryStream stream;
  {
    TOrbitalAnalysisForm f;
    f.SetupView(Host, &Slots);
    f.ComputeSlotSignal(0);
    f.SetSlotShown(1, false);
    f.ChartHandling()->SaveToStream(stream);
  }
  TOrbitalAnalysisForm g;
  stream.SetPosition(0);
  g.ChartHandling()->LoadFromStream(stream);
  EXPECT_TRUE(g.ChartHandling()->GetSlotShown(0, 0));
  EXPECT_FALSE(g.ChartHandling()->GetSlotShown(0, 1));
  auto* circle = dynamic_cast<TPolarSeries*>(g.Chart()->Series(0));
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->Name(), "CircleSeries");
  EXPECT_TRUE(circle->CircleLabels());
  EXPECT_FALSE(circle->CloseCircle());
  EXPECT_DOUBLE_EQ(circle->AngleIncrement(), 15);
  ASSERT_NE(g.SlotSeries(0), nullptr) << "the item finds its series again by name";
  EXPECT_EQ(g.SlotSeries(0)->Count(), Slots.Items(0)->SamplesToAnalyze());
  // Set up again, the form finds its circle series among the chart's series.
  g.SetupView(Host, &Slots);
  EXPECT_EQ(g.CircleSeries()->Count(), 4096);
}

}  // namespace
}  // namespace kalvo
