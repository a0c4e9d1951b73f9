// The cross-spectrum charts on a file whose second channel is the first through a known
// low-pass: the transfer function drawn matches the filter's response from scipy within what the
// coherence allows, for the channel against its filtered copy and the copy against the channel;
// each chart keeps its own choice; the tool-bar boxes set what their chart draws.
#include <gtest/gtest.h>

#include <QComboBox>
#include <cmath>
#include <functional>

#include "analyzer/chartforms/ChartHelpers.h"
#include "tests/analyzer/CrossChartsFixture.h"
#include "tests/visual/FormsFixture.h"

namespace kalvo {
namespace {

class CrossChartsTest : public test::FormsTest, public test::TCrossChartsSetup {};

/// Value of V at the bin of Freq.
double At(const TVec& V, const TSpectrum& S, double Freq) {
  const int bin = static_cast<int>(std::lround((Freq - S.StartFrequency()) / S.HzRes()));
  EXPECT_GE(bin, 0);
  EXPECT_LT(bin, V.Length());
  return V.Values()[bin];
}

/// Degrees A - B brought into (-180, 180].
double AngleDiff(double A, double B) {
  double d = std::fmod(A - B, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

TEST_F(CrossChartsTest, TransferFunctionMatchesTheFilterWithinWhatCoherenceAllows) {
  Form->SetupView(vmCrossSpectrum, Host);
  QWidget* panel = Form->Panel();
  test::PickItem(panel, "CrossSpectrumFSUBox", ctTransferFunction);
  test::PickItem(panel, "CrossSpectrumFSBBox", ctCoherence);
  // Slot 0 is the channel against its filtered copy (H), slot 1 the copy against the channel (1/H).
  for (int slot : {0, 1}) {
    TCrossSpectrumAnalyzer* h = Form->ChartResult(slot, 0);
    TCrossSpectrumAnalyzer* coh = Form->ChartResult(slot, 1);
    ASSERT_TRUE(h && coh);
    ASSERT_FALSE(h->Logarithmic());
    const double blocks = Holder.CrossSpectrumList()->GetItems(slot)->Stats()->Averaged();
    ASSERT_GT(blocks, 50);
    const double sign = slot == 0 ? 1 : -1;
    test::PickItem(panel, "SpectrumTypeFSUBox", 0);
    std::vector<double> tolerance;
    for (const test::TFilterPoint& p : Reference.Points) {
      // Deep in the stop band the window's leakage from the pass band outweighs the response.
      if (p.Magnitude < 2e-3) {
        tolerance.push_back(-1);
        continue;
      }
      const double g2 = At(*coh->Amplt(), *coh, p.Freq);
      ASSERT_GT(g2, 0.9) << p.Freq;
      // Standard error of the estimate from coherence and averages, three times over, with a
      // floor for the leakage of the window.
      const double rel = 3 * std::sqrt((1 - std::min(g2, 1.0)) / (2 * blocks * g2)) + 2e-3;
      tolerance.push_back(rel);
      const double expected = std::pow(p.Magnitude, sign);
      EXPECT_NEAR(At(*h->Amplt(), *h, p.Freq), expected, rel * expected) << "slot " << slot << " at " << p.Freq;
    }
    test::PickItem(panel, "SpectrumTypeFSUBox", FirstPhaseTypeIndex);
    ASSERT_EQ(Form->Charts(0)->SpectrumPart(), sppPhase);
    for (size_t i = 0; i < Reference.Points.size(); ++i) {
      const test::TFilterPoint& p = Reference.Points[i];
      if (tolerance[i] < 0) continue;
      const double degrees = tolerance[i] * 180 / M_PI;
      EXPECT_NEAR(AngleDiff(At(*h->Phase(), *h, p.Freq), sign * p.PhaseDeg), 0, degrees)
          << "slot " << slot << " at " << p.Freq;
    }
  }
  // The charts draw their own results.
  EXPECT_GT(Form->Charts(0)->GetSpectrums()->GetItem(0)->Series()->Count(), 100);
  EXPECT_TRUE(Form->Charts(1)->GetSpectrums()->GetItem(1)->Series()->Active());
}

TEST_F(CrossChartsTest, CoherenceBelowLeavesTheUpperChartAsItWas) {
  Form->SetupView(vmCrossSpectrum, Host);
  QWidget* panel = Form->Panel();
  test::PickItem(panel, "CrossSpectrumFSUBox", ctTransferFunction);
  TCrossSpectrumAnalyzer* upper = Form->ChartResult(0, 0);
  const std::vector<float> before(upper->Amplt()->Values(), upper->Amplt()->Values() + upper->Amplt()->Length());
  test::PickItem(panel, "CrossSpectrumFSBBox", ctCoherence);
  EXPECT_EQ(Form->ChartResult(0, 1)->CrossAnalyzer()->Transform(), ctCoherence);
  EXPECT_EQ(upper->CrossAnalyzer()->Transform(), ctTransferFunction);
  const std::vector<float> after(upper->Amplt()->Values(), upper->Amplt()->Values() + upper->Amplt()->Length());
  EXPECT_EQ(after, before);
  // A new run of the slot reaches both charts, each with its own choice.
  Holder.ComputeCrossSpectrum(0);
  Holder.CrossSpectrumThread().WaitFor();
  Form->UpdateControls();
  EXPECT_EQ(Form->ChartBox(0, "Cross")->currentIndex(), ctTransferFunction);
  EXPECT_EQ(Form->ChartBox(1, "Cross")->currentIndex(), ctCoherence);
  const TVec& coh = *Form->ChartResult(0, 1)->Amplt();
  EXPECT_LE(coh.Values()[coh.Length() / 4], 1.0001f);
  EXPECT_NEAR(upper->Amplt()->Values()[2], 1, 0.05) << "the low-pass passes low frequencies";
}

/// A box of one chart and what its choice sets in that chart.
struct TBoxCase {
  int Chart;
  const char* Box;
  int Index;
  std::function<int(TCrossSpectrumChartsForm&, int Chart)> Setting;
};

TEST_F(CrossChartsTest, BoxesSetTheirOwnChartOnly) {
  Form->SetupView(vmCrossSpectrum, Host);
  auto transform = [](TCrossSpectrumChartsForm& F, int C) { return int(F.ChartResult(0, C)->CrossAnalyzer()->Transform()); };
  auto type = [](TCrossSpectrumChartsForm& F, int C) {
    TCrossSpectrumAnalyzer& a = *F.ChartResult(0, C);
    if (F.Charts(C)->SpectrumPart() == sppAmplt) return int(a.SpectrumType());
    if (a.PhaseMode() == pmPhaseDelay) return 7;
    if (a.PhaseMode() == pmGroupDelay) return 8;
    return a.UnwrapPhase() ? 6 : 5;
  };
  auto span = [](TCrossSpectrumChartsForm& F, int C) { return int(F.ChartResult(0, C)->LogSpan()); };
  auto markMode = [](TCrossSpectrumChartsForm& F, int C) { return int(FindSpectrumMarkTool(F.Charts(C))->MarkMode()); };
  auto markType = [](TCrossSpectrumChartsForm& F, int C) { return int(FindSpectrumMarkTool(F.Charts(C))->MarkType()); };
  const TBoxCase cases[] = {
      {0, "CrossSpectrumFSUBox", ctCoherence, transform},   {1, "CrossSpectrumFSBBox", ctOutputSpectrum, transform},
      {1, "CrossSpectrumFSBBox", ctCrossSpectrum, transform}, {0, "SpectrumTypeFSUBox", 2, type},
      {1, "SpectrumTypeFSBBox", 6, type},                   {0, "SpectrumTypeFSUBox", 8, type},
      {1, "SpectrumTypeFSBBox", 7, type},                   {0, "LogRangeFSUBox", 3, span},
      {1, "LogRangeFSBBox", 6, span},                       {0, "PeakMarkModeFSUBox", 2, markMode},
      {1, "PeakMarkModeFSBBox", 4, markMode},               {0, "MarksDisplayFSUBox", 2, markType},
      {1, "MarksDisplayFSBBox", 1, markType},
  };
  for (const TBoxCase& c : cases) {
    const int other = 1 - c.Chart;
    const int otherBefore = c.Setting(*Form, other);
    test::PickItem(Form->Panel(), c.Box, c.Index);
    EXPECT_EQ(c.Setting(*Form, c.Chart), c.Index) << c.Box << " " << c.Index;
    EXPECT_EQ(c.Setting(*Form, other), otherBefore) << c.Box << " " << c.Index << ": the other chart";
    Form->UpdateControls();
    EXPECT_EQ(test::FindControl<QComboBox>(Form->Panel(), c.Box)->currentIndex(), c.Index) << c.Box << " read back";
  }
}

TEST_F(CrossChartsTest, DelayRaisesTheZeroPaddingOfTheNextRunAndKeepsTheBins) {
  Form->SetupView(vmCrossSpectrum, Host);
  TCrossSpectrumAnalyzer* shown = Form->ChartResult(1, 1);
  const double hzRes = shown->HzRes();
  test::PickItem(Form->Panel(), "SpectrumTypeFSBBox", FirstPhaseTypeIndex + 3);
  EXPECT_EQ(shown->HzRes(), hzRes) << "the results drawn stay on the bins they were computed on";
  for (int slot : {0, 1}) EXPECT_EQ(Holder.CrossSpectrumList()->GetItems(slot)->ZeroPadding(), 16) << slot;
  Holder.ComputeCrossSpectrum(1);
  Holder.CrossSpectrumThread().WaitFor();
  EXPECT_NEAR(shown->HzRes(), hzRes / 8, 1e-6) << "the next run transforms with a padding of 16";
  EXPECT_EQ(Form->ChartBox(1, "SpectrumType")->currentIndex(), FirstPhaseTypeIndex + 3);
}

TEST_F(CrossChartsTest, FlagsDecideWhatEachChartShowsAndOtherViewsDockNothing) {
  Form->SetupView(vmCrossSpectrum, Host);
  EXPECT_EQ(Host.Area.currentWidget(), Form->SpectrumPanel());
  EXPECT_EQ(Form->GetUpperChart(nullptr), Form->Charts(0));
  Form->SetSlotShown(1, 1, false);
  EXPECT_FALSE(Form->SlotShown(1, 1));
  TChartSeries* hidden = Form->Charts(1)->GetSpectrums()->GetItem(1)->Series();
  EXPECT_FALSE(hidden->Active());
  EXPECT_EQ(hidden->Count(), 0);
  EXPECT_TRUE(Form->Charts(0)->GetSpectrums()->GetItem(1)->Series()->Active());
  Form->SetSlotShown(1, 1, true);
  EXPECT_EQ(Form->Charts(1)->GetSpectrums()->GetItem(1)->Series(), hidden) << "the series is made once";
  EXPECT_TRUE(hidden->Active());
  // A slot without valid data stays empty; another view empties the charts and docks nothing.
  Slots.Items(1)->SetHasValidData(false);
  Form->SetupView(vmCrossSpectrum, Host);
  EXPECT_FALSE(Form->Charts(0)->GetSpectrums()->GetItem(1)->Series()->Active());
  const int docks = Host.Docks;
  Form->SetupView(vmFrequencySpectrum, Host);
  EXPECT_EQ(Host.Docks, docks);
  EXPECT_EQ(Form->GetUpperChart(nullptr), nullptr);
  EXPECT_FALSE(Form->Charts(0)->GetSpectrums()->GetItem(0)->Series()->Active());
}

}  // namespace
}  // namespace kalvo
