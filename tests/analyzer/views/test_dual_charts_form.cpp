// The dual-channel chart form driven as its hosts drive it: views set up and docked, one series
// per slot made once and named after its chart, per-chart slot flags, tool-bar boxes and actions
// with their enabling rules, series selection through the slots-to-chart dialog, and the chart
// state kept across forms.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <functional>

#include "analyzer/chartforms/ChartHelpers.h"
#include "analyzer/chartforms/SlotsToChartForm.h"
#include "platform/qt/ModalDialogs.h"
#include "signal/analysis/FrequencyPeaks.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/analyzer/DualChartsFixture.h"
#include "tests/visual/FormsFixture.h"
#include "visual/chart/editor/ChartEditor.h"
#include "visual/chart/series/FastLineSeries.h"

namespace kalvo {
namespace {

using Fixture = test::TDualChartsFixture;

using test::TModalAnswer;

// Goes through the chart's item for the slot, so the result is null while that slot has been given
// no series yet. The cast is unchecked and relies on these charts holding TDSPTeeItem entries in
// slot order. Note the argument order: chart first, then slot.
TChartSeries* SlotSeries(TDualChChartsForm& F, int Chart, int Slot) {
  return static_cast<TDSPTeeItem*>(F.Charts(Chart)->GetItems()->Items(Slot))->Series();
}

// Runs one form through five views in a row, so each row also proves that the previous view's page
// and actions were replaced. An Upper or Lower of -1 marks a view in which no chart counts as
// upper or lower.
TEST(DualChChartsForm, EachViewDocksItsPageWithItsUpperAndLowerChart) {
  Fixture f(2);
  struct TCase {
    TViewMode Mode;
    const char* Panel;
    int Upper, Lower;
    bool FilterActions;
  } cases[] = {
      {vmTimeSignal, "SignalPanel", 0, 1, false},
      {vmFrequencySpectrum, "SpectrumPanel", 2, 3, true},
      {vmSignalAndSpectrum, "SignalSpectrumPanel", 4, 5, false},
      {vmAveragedSpectrum, "SpectrumPanel", 2, 3, false},
      {vmCrossSpectrum, "SpectrumPanel", -1, -1, false},
  };
  for (const TCase& c : cases) {
    f.Form->SetupView(c.Mode, f.Host);
    EXPECT_EQ(f.Form->Panel()->objectName().toStdString(), c.Panel) << int(c.Mode);
    EXPECT_EQ(f.Host.Area.currentWidget(), f.Form->Panel());
    EXPECT_EQ(f.Form->Caption(), ViewModeName(c.Mode));
    // The default handed to GetUpperChart and GetLowerChart is null, so the -1 rows pass only when
    // the form gives that default back.
    TChart* none = nullptr;
    EXPECT_EQ(f.Form->GetUpperChart(none), c.Upper < 0 ? none : f.Form->Charts(c.Upper)) << int(c.Mode);
    EXPECT_EQ(f.Form->GetLowerChart(none), c.Lower < 0 ? none : f.Form->Charts(c.Lower)) << int(c.Mode);
    // Three of the views share SpectrumPanel, but only vmFrequencySpectrum shows the filter
    // actions. The vmAveragedSpectrum row comes later, so it fails if SetupView shows them without
    // hiding them again.
    EXPECT_EQ(f.Form->Action("FilterModeActionFSU")->isVisible(), c.FilterActions) << int(c.Mode);
    EXPECT_EQ(f.Form->Action("FilterMarkedPeaksActionFSB")->isVisible(), c.FilterActions) << int(c.Mode);
    // The item count follows the number of slots, not the view: charts on pages that are not
    // docked have their two items as well.
    for (int i = 0; i < DualChChartCount; ++i) EXPECT_EQ(f.Form->Charts(i)->ItemCount(), 2) << i;
    EXPECT_EQ(f.Form->ChartHandling()->SlotCount(), 2);
  }
  // A view the form does not show docks nothing.
  const int docks = f.Host.Docks;
  // The dock count was taken just before this call, so a second docking of the old page would be
  // noticed too.
  f.Form->SetupView(vmSpectrogram, f.Host);
  EXPECT_EQ(f.Host.Docks, docks);
  EXPECT_EQ(f.Form->GetUpperChart(f.Form->Charts(5)), f.Form->Charts(5)) << "the default comes back";
}

// Follows the series of slot 1 through creation, loss of its signal and return. Colour and
// validity are set before SetupView because that call is what makes the series.
TEST(DualChChartsForm, SeriesAreMadeOncePerSlotNamedAndColouredByTheSlot) {
  Fixture f(3);
  f.Slots.Items(1)->SetColor(0x00AA5500);
  f.Slots.Items(2)->SetHasValidData(false);
  f.Form->SetupView(vmTimeSignal, f.Host);
  TSignalChart* left = static_cast<TSignalChart*>(f.Form->Charts(0));
  TChartSeries* s1 = SlotSeries(*f.Form, 0, 1);
  ASSERT_NE(s1, nullptr);
  // The name is the chart's own name plus the slot index, so the same slot has differently named
  // series in the left and right charts.
  EXPECT_EQ(s1->Name(), "LeftSignalChart_Slot1");
  EXPECT_EQ(SlotSeries(*f.Form, 1, 0)->Name(), "RightSignalChart_Slot0");
  EXPECT_EQ(s1->SeriesColor(), 0x00AA5500);
  EXPECT_EQ(s1->Title(), "Slot1");
  EXPECT_EQ(s1->Count(), 512) << "drawn when the signal notified";
  EXPECT_TRUE(s1->Active());
  EXPECT_EQ(SlotSeries(*f.Form, 0, 2), nullptr) << "a slot without valid data gets no series";
  EXPECT_EQ(left->GetSignals()->GetItem(1)->GetInput(), f.Signals[1].get());

  // The slot the host has nothing for is detached; its series stays but is empty and inactive.
  f.Missing = 1;
  // RefreshSlot takes the slot first and the chart second, the reverse of SlotSeries. Here slot 1
  // is refreshed in chart 0.
  f.Form->RefreshSlot(1, 0);
  // The pointers are compared, not the names: the series object has to outlive the missing signal,
  // since s1 is used again below.
  EXPECT_EQ(SlotSeries(*f.Form, 0, 1), s1);
  EXPECT_EQ(s1->Count(), 0);
  EXPECT_FALSE(s1->Active());
  EXPECT_EQ(left->GetSignals()->GetItem(1)->GetInput(), nullptr);
  f.Missing = -1;
  f.Form->RefreshSlot(1, 0);
  EXPECT_EQ(SlotSeries(*f.Form, 0, 1), s1) << "the same series comes back";
  EXPECT_TRUE(s1->Active());
}

// Slot 1 is shown in both charts at first. The flag belongs to a pair of slot and chart, so
// clearing it for one chart must leave the other chart's points untouched.
TEST(DualChChartsForm, ClearingASlotsFlagForTheLowerChartRemovesItThereOnly) {
  Fixture f(2);
  f.Form->SetupView(vmTimeSignal, f.Host);
  TChartSeries* upper = SlotSeries(*f.Form, 0, 1);
  TChartSeries* lower = SlotSeries(*f.Form, 1, 1);
  // SetSlotShown takes slot then chart, while GetSlotShown takes chart then slot. Both are 1 here,
  // so this call does not reveal the difference; the calls with 0 and 1 further down do.
  f.Form->SetSlotShown(1, 1, false);
  EXPECT_FALSE(f.Form->ChartHandling()->GetSlotShown(1, 1));
  EXPECT_TRUE(upper->Active());
  EXPECT_EQ(upper->Count(), 512);
  EXPECT_FALSE(lower->Active());
  EXPECT_EQ(lower->Count(), 0);
  f.Form->SetSlotShown(1, 1, true);
  EXPECT_EQ(SlotSeries(*f.Form, 1, 1), lower);
  EXPECT_TRUE(lower->Active());
  // No SetupView and no new signal data come in between, so setting the flag must redraw the
  // series by itself.
  EXPECT_EQ(lower->Count(), 512);
  // A flag survives a new set-up of the view.
  f.Form->SetSlotShown(0, 1, false);
  f.Form->SetupView(vmTimeSignal, f.Host);
  // The hidden pair is slot 0 in chart 1. Slot 0 in chart 0 is checked next to it to show that the
  // two indexes were not swapped.
  EXPECT_FALSE(SlotSeries(*f.Form, 1, 0)->Active());
  EXPECT_TRUE(SlotSeries(*f.Form, 0, 0)->Active());
}

// Charts 2 and 3 belong to the spectrum page, 4 and 5 to the combined page. Leaving the first page
// must drop its points but keep its series objects, because the old pointer is read after the
// switch.
TEST(DualChChartsForm, SwitchingFromSpectraToSignalAndSpectrumEmptiesTheSpectrumPageFirst) {
  Fixture f(2);
  f.Form->SetupView(vmFrequencySpectrum, f.Host);
  TChartSeries* spectrum = SlotSeries(*f.Form, 2, 0);
  ASSERT_NE(spectrum, nullptr);
  EXPECT_GT(spectrum->Count(), 0);
  // Slots and items exist for the combined page already, but their series are made by the first
  // SetupView that shows it.
  EXPECT_EQ(SlotSeries(*f.Form, 4, 0), nullptr) << "series come when first shown";
  f.Form->SetupView(vmSignalAndSpectrum, f.Host);
  EXPECT_EQ(spectrum->Count(), 0);
  EXPECT_FALSE(spectrum->Active());
  EXPECT_EQ(SlotSeries(*f.Form, 3, 1)->Count(), 0);
  ASSERT_NE(SlotSeries(*f.Form, 4, 1), nullptr);
  EXPECT_GT(SlotSeries(*f.Form, 4, 1)->Count(), 0);
  // Chart 5 is the time signal of the combined page, so it holds the 512 samples, while chart 4
  // above it holds a spectrum.
  EXPECT_EQ(SlotSeries(*f.Form, 5, 1)->Count(), 512);
  EXPECT_EQ(SlotSeries(*f.Form, 5, 1)->Name(), "SignalChart_Slot1");
}

// The spectrum type box stands for several settings at once: the phase mode, the zero padding and
// the part the chart draws. Picking one entry has to change them together.
TEST(DualChChartsForm, DelayInSamplesRaisesZeroPaddingAndTheBoxShowsItAgain) {
  Fixture f(2);
  // The padding starts at 4, below the 16 that the delay entry asks for, so the rise can be seen.
  for (auto& s : f.Spectra) s->SetZeroPadding(4);
  f.Form->SetupView(vmFrequencySpectrum, f.Host);
  test::PickItem(f.Form->ChartToolBar(3), "SpectrumTypeFSBBox", 8);
  QComboBox* box = f.Form->ChartBox(3, "SpectrumType");
  EXPECT_EQ(box->currentText(), "Delay [samples]");
  // The box belongs to chart 3, yet both slots' spectra are checked: the choice is applied to each
  // spectrum and not just to the first.
  for (auto& s : f.Spectra) {
    EXPECT_EQ(s->ZeroPadding(), 16);
    EXPECT_EQ(s->PhaseMode(), pmGroupDelay);
  }
  // The box is put on another entry from code, without a user's choice. UpdateControls must then
  // find the right entry again from the state of the spectra, not from what the box last showed.
  box->setCurrentIndex(0);
  f.Form->UpdateControls();
  EXPECT_EQ(box->currentText(), "Delay [samples]");
  // Back to an amplitude type: the chart shows amplitudes of that type.
  test::PickItem(f.Form->ChartToolBar(3), "SpectrumTypeFSBBox", 2);
  // Two things change back here: the chart leaves the phase for the amplitude, and the spectrum
  // takes the type of entry 2, spPower.
  EXPECT_EQ(static_cast<TSpectrumChart*>(f.Form->Charts(3))->SpectrumPart(), sppAmplt);
  EXPECT_EQ(f.Spectra[0]->SpectrumType(), spPower);
  // The Signal/Spectrum page has its own spellings.
  EXPECT_EQ(f.Form->ChartBox(4, "SpectrumType")->itemText(3), "Peak to Peak");
  EXPECT_EQ(f.Form->ChartBox(4, "SpectrumType")->itemText(6), "Unwrapp phase");
  EXPECT_EQ(f.Form->ChartBox(2, "SpectrumType")->itemText(6), "Unwrapped phase");
}

// Each row names a checkable action with the boxes and actions that depend on it. They must be
// disabled before the action is triggered and enabled straight after it.
TEST(DualChChartsForm, ToolBarBoxesAreEnabledOnlyWhileTheirActionIsChecked) {
  Fixture f(2);
  f.Form->SetupView(vmFrequencySpectrum, f.Host);
  // The enabled states are worked out in UpdateActions, so it runs once before the starting states
  // are read.
  f.Form->UpdateActions();
  struct TCase {
    int Chart;
    const char* Action;
    std::vector<std::string> Boxes;
    std::vector<std::string> Actions;
  } cases[] = {
      {2, "ActiveSpectrumMarkingActionFSU", {"Mark", "MarksDisplay"}, {"FilterModeActionFSU", "FilterMarkedPeaksActionFSU"}},
      {3, "LogarithmicYAxisActionFSB", {"LogRange"}, {}},
  };
  for (const TCase& c : cases) {
    for (const auto& b : c.Boxes) EXPECT_FALSE(f.Form->ChartBox(c.Chart, b)->isEnabled()) << b;
    for (const auto& a : c.Actions) EXPECT_FALSE(f.Form->Action(a)->isEnabled()) << a;
    ASSERT_TRUE(f.Form->Action(c.Action)->isEnabled()) << c.Action;
    // Triggering toggles the action. No UpdateActions follows, so the handler itself has to bring
    // the dependent controls up to date.
    f.Form->Action(c.Action)->trigger();
    EXPECT_TRUE(f.Form->Action(c.Action)->isChecked()) << c.Action;
    for (const auto& b : c.Boxes) EXPECT_TRUE(f.Form->ChartBox(c.Chart, b)->isEnabled()) << b;
    for (const auto& a : c.Actions) EXPECT_TRUE(f.Form->Action(a)->isEnabled()) << a;
  }
  EXPECT_TRUE(FindSpectrumMarkTool(f.Form->Charts(2))->CursorActive());
  EXPECT_TRUE(f.Spectra[0]->Logarithmic()) << "the log action switched every spectrum of the chart";
  EXPECT_TRUE(f.Spectra[1]->Logarithmic());
  // The second trigger unchecks the action again, which must take the spectra back to a linear
  // scale and, after UpdateActions, disable the range box.
  f.Form->Action("LogarithmicYAxisActionFSB")->trigger();
  EXPECT_FALSE(f.Spectra[0]->Logarithmic());
  f.Form->UpdateActions();
  EXPECT_FALSE(f.Form->ChartBox(3, "LogRange")->isEnabled());

  // The measure actions follow the selected slot's normaliser.
  TMarkRecord m;
  // The mark is put into the first spectrum only. After the action is triggered, the second
  // spectrum's normaliser must be active as well.
  m.Freq = 50;
  m.Amplt = 1;
  f.Spectra[0]->Marks().Add(m);
  f.Form->Action("MeasureFreqActionFSU")->trigger();
  EXPECT_TRUE(f.Spectra[1]->Peaks()->NormalizedFreq()->Active());
  // Only the first spectrum's normaliser is switched off, while the second stays on. The action
  // still has to lose its check, which shows that it reads the selected slot alone.
  f.Spectra[0]->Peaks()->NormalizedFreq()->SetActive(false);
  f.Form->UpdateActions();
  EXPECT_FALSE(f.Form->Action("MeasureFreqActionFSU")->isChecked());

  // A log range chosen reaches every spectrum of its chart.
  test::PickItem(f.Form->ChartToolBar(2), "LogRangeFSUBox", 2);
  EXPECT_EQ(f.Spectra[1]->LogSpan(), ls60);
  test::PickItem(f.Form->ChartToolBar(2), "PeakMarkModeFSUBox", 1);
  EXPECT_EQ(FindSpectrumMarkTool(f.Form->Charts(2))->MarkMode(), mmHarmonic);
}

// Both charts hold both slots, so one complex signal among them is enough to bring up the box in
// each chart.
TEST(DualChChartsForm, ComplexPartBoxShowsOnlyForComplexSignals) {
  Fixture f(2);
  f.Form->SetupView(vmTimeSignal, f.Host);
  EXPECT_FALSE(f.Form->ComplexBoxShown(0));
  f.Signals[1]->SetComplex(true);
  // The data is sized again as complex values, and the view is set up once more before the box is
  // looked for.
  f.Signals[1]->Data()->Size(256, true);
  f.Form->SetupView(vmTimeSignal, f.Host);
  EXPECT_TRUE(f.Form->ComplexBoxShown(0));
  EXPECT_TRUE(f.Form->ComplexBoxShown(1));
  test::PickItem(f.Form->ChartToolBar(0), "ComplexPartUCombo", 2);
  // Entry 2 is the magnitude. The lower chart keeps showing the real part, so the choice is held
  // per chart and not per signal.
  EXPECT_EQ(static_cast<TSignalChart*>(f.Form->Charts(0))->ComplexSignalPart(), cspMagnitude);
  EXPECT_EQ(static_cast<TSignalChart*>(f.Form->Charts(1))->ComplexSignalPart(), cspReal);
}

// Runs the same dialog answer twice, first leaving with Close and then with OK. The changes made
// in the dialog are identical, so only the button decides whether they take effect.
TEST(DualChChartsForm, SeriesSelectionAppliesChecksLegendAndPairedColoursOnlyAfterOK) {
  Fixture f(3);
  f.Slots.Items(0)->SetColor(0x0000FF);
  f.Form->SetupView(vmTimeSignal, f.Host);
  // The lower chart's series get colours of their own, to see them follow the upper chart's.
  for (int slot = 0; slot < 3; ++slot) static_cast<TKalFastLineSeries*>(SlotSeries(*f.Form, 1, slot))->LinePen()->SetColor(0x00FF00);
  // Slot 1 is left out of the list on purpose. The dialog then has two rows, row 0 for slot 2 and
  // row 1 for slot 0, and slot 1 must come through unchanged.
  f.Slots.ListedSlots() = {2, 0};
  bool closeInstead = true;
  std::vector<int> rowSlots;
  // The answer is called each time the dialog opens. It captures closeInstead and rowSlots by
  // reference, so changing the flag between two runs changes which button is clicked.
  TModalAnswer answer([&](QDialog& D) {
    auto& s = static_cast<TSlotsToChartForm&>(D);
    rowSlots.clear();
    for (int r = 0; r < s.RowCount(); ++r) rowSlots.push_back(s.RowSlot(r));
    // This also holds on the second run, because the unchecking done in the first was dropped by
    // Close.
    EXPECT_TRUE(s.RowChecked(0));
    EXPECT_FALSE(s.PairedColorsBox()->isChecked()) << "unchecked on every run";
    s.SetRowChecked(0, false);
    s.LegendIsVisibleBox()->setChecked(true);
    s.PairedColorsBox()->setChecked(true);
    QTest::mouseClick(closeInstead ? s.CloseButton() : s.OKButton(), Qt::LeftButton);
  });
  TChart* lower = f.Form->Charts(1);
  // The legend is switched off first, so that the dialog's tick has a visible effect once it is
  // applied.
  lower->SetLegendVisible(false);
  f.Form->Action("SeriesSelectionActionB")->trigger();
  EXPECT_EQ(rowSlots, (std::vector<int>{2, 0})) << "the listed slots, in the list's order";
  EXPECT_TRUE(f.Form->ChartHandling()->GetSlotShown(1, 2));
  EXPECT_FALSE(lower->LegendVisible());
  EXPECT_EQ(SlotSeries(*f.Form, 1, 0)->SeriesColor(), 0x00FF00);

  closeInstead = false;
  f.Form->Action("SeriesSelectionActionB")->trigger();
  EXPECT_FALSE(f.Form->ChartHandling()->GetSlotShown(1, 2));
  EXPECT_TRUE(f.Form->ChartHandling()->GetSlotShown(0, 2)) << "the upper chart keeps the slot";
  EXPECT_TRUE(lower->LegendVisible());
  // The lower series takes the colour of the upper chart's series for the same slot: slot 0 goes
  // from 0x00FF00 to 0x0000FF.
  EXPECT_EQ(SlotSeries(*f.Form, 1, 0)->SeriesColor(), 0x0000FF) << "listed, with series in both charts";
  EXPECT_EQ(SlotSeries(*f.Form, 1, 1)->SeriesColor(), 0x00FF00) << "not listed";
}

// The stream has to carry the flags, chart titles, tool settings and series. The first fixture
// lives in its own block and is gone before the second is built, so nothing can be picked up from
// live objects.
TEST(DualChChartsForm, ChartStateCarriesFlagsAndChartsIntoAnotherForm) {
  TMemoryStream m;
  {
    Fixture f(2);
    f.Form->SetupView(vmTimeSignal, f.Host);
    f.Form->SetSlotShown(1, 0, false);
    f.Form->Charts(0)->SetTitle("Left title");
    FindSignalMarkTool(f.Form->Charts(1))->SetMarkMode(tmZeroCrossing);
    f.Form->ChartHandling()->SaveToStream(m);
  }
  Fixture g(2);
  // Writing left the position at the end, so the stream is rewound before it is read.
  m.SetPosition(0);
  // Loading comes before SetupView, so that the set-up finds the restored series and flags and
  // works with them.
  g.Form->ChartHandling()->LoadFromStream(m);
  g.Form->SetupView(vmTimeSignal, g.Host);
  EXPECT_FALSE(g.Form->ChartHandling()->GetSlotShown(0, 1));
  EXPECT_EQ(g.Form->Charts(0)->Title(), "Left title");
  EXPECT_EQ(g.Form->ChartBox(1, "Mark")->currentIndex(), tmZeroCrossing) << "the box reads the restored tool";
  TChartSeries* s = SlotSeries(*g.Form, 0, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Name(), "LeftSignalChart_Slot0") << "the stored series is used again";
  // The points are counted only after the set-up, when the restored series is connected to the
  // second fixture's signal.
  EXPECT_EQ(s->Count(), 512);
  EXPECT_FALSE(SlotSeries(*g.Form, 0, 1)->Active());
  EXPECT_NE(FindSignalMarkTool(g.Form->Charts(0))->MarkSeries(), nullptr) << "marks go to the point series again";
}

TEST(DualChChartsForm, ReportPanelAndPeakScaleResetActOnTheirChart) {
  Fixture f(2);
  // Collects the messages the form would show, so that the missing-tool case can be checked by its
  // text.
  test::TMessageRecorder messages;
  f.Form->SetupView(vmFrequencySpectrum, f.Host);
  EXPECT_TRUE(f.Form->ReportPanel(2)->isHidden());
  f.Form->Action("ReportActionFSU")->trigger();
  EXPECT_FALSE(f.Form->ReportPanel(2)->isHidden()) << "checked: the memo shows";
  EXPECT_TRUE(f.Form->ReportPanel(3)->isHidden());
  f.Form->Action("ReportActionFSU")->trigger();
  EXPECT_TRUE(f.Form->ReportPanel(2)->isHidden());

  // The lower set's reset follows the lower chart of the view; a chart without an axis scale
  // tool says so.
  TChart* lower = f.Form->Charts(3);
  // The axis gets a fixed range from 10 to 20, so the reset has something to undo.
  lower->BottomAxis().SetMinMax(10, 20);
  f.Form->Action("PeakScaleResetSSBottomAction")->trigger();
  EXPECT_TRUE(lower->BottomAxis().Automatic());
  EXPECT_TRUE(messages.Requests.empty());
  delete lower->Tools(0);  // the axis scale tool
  // Deleting the tool takes it out of the chart's list and moves the mark tool up to index 0. This
  // check confirms that the axis scale tool was the one deleted.
  ASSERT_EQ(FindSpectrumMarkTool(lower), lower->Tools(0));
  f.Form->Action("PeakScaleResetSSBottomAction")->trigger();
  ASSERT_EQ(messages.Requests.size(), 1u);
  EXPECT_EQ(messages.Requests[0].Text, "TAxisScaleTool not found in RightSpectrumChart.Tools");
}

// Each box is driven on its page, and the setting is read back from the tool, chart or spectrum
// rather than from the box. This catches a box wired to the wrong chart.
TEST(DualChChartsForm, EachToolBarBoxSetsItsOwnChart) {
  Fixture f(2);
  auto markMode = [&](int Chart) { return int(FindSpectrumMarkTool(f.Form->Charts(Chart))->MarkMode()); };
  auto markType = [&](int Chart) { return int(FindSpectrumMarkTool(f.Form->Charts(Chart))->MarkType()); };
  auto valueMode = [&](int Chart) { return int(FindSignalMarkTool(f.Form->Charts(Chart))->MarkMode()); };
  auto complexPart = [&](int Chart) { return int(static_cast<TSignalChart*>(f.Form->Charts(Chart))->ComplexSignalPart()); };
  // Reads the first slot's spectrum only, since the log range is a property of the spectrum and
  // not of the chart.
  auto logSpan = [&](int Chart) { return int(static_cast<TSpectrumAnalyzer*>(GetChartSpectrum(f.Form->Charts(Chart), 0))->LogSpan()); };
  // Index is both the entry picked and the enum value expected. Order matters for the log range:
  // LogRangeFSBBox leaves the shared spectra at 7, so LogRangeSSBox must really change them to
  // reach 1.
  struct TCase {
    TViewMode Mode;
    int Chart;
    const char* Box;
    int Index;
    std::function<int(int)> Setting;
  } cases[] = {
      {vmTimeSignal, 0, "ComboBoxTSU", 2, valueMode},
      {vmTimeSignal, 1, "ComboBoxTSB", 3, valueMode},
      {vmTimeSignal, 0, "ComplexPartUCombo", 1, complexPart},
      {vmTimeSignal, 1, "ComplexPartBCombo", 2, complexPart},
      {vmFrequencySpectrum, 2, "PeakMarkModeFSUBox", 3, markMode},
      {vmFrequencySpectrum, 3, "PeakMarkModeFSBBox", 4, markMode},
      {vmFrequencySpectrum, 2, "MarksDisplayFSUBox", 1, markType},
      {vmFrequencySpectrum, 3, "MarksDisplayFSBBox", 2, markType},
      {vmFrequencySpectrum, 3, "LogRangeFSBBox", 7, logSpan},
      {vmSignalAndSpectrum, 4, "PeakMarkModeSSBox", 2, markMode},
      {vmSignalAndSpectrum, 4, "MarksDisplaySSBox", 1, markType},
      {vmSignalAndSpectrum, 4, "LogRangeSSBox", 1, logSpan},
      {vmSignalAndSpectrum, 5, "ValueMarkingModeSSBox", 2, valueMode},
      {vmSignalAndSpectrum, 5, "ComplexSignalSSBox", 2, complexPart},
  };
  for (const TCase& c : cases) {
    f.Form->SetupView(c.Mode, f.Host);
    // Charts pair up as 0 and 1, 2 and 3, 4 and 5, so chart 3 gives 2 and chart 4 gives 5.
    const int other = c.Chart % 2 == 0 ? c.Chart + 1 : c.Chart - 1;
    // The page's other chart has a box of its own (the spectra themselves are shared by both).
    const bool otherHasIt = c.Chart < 4 && c.Box != std::string("LogRangeFSBBox");
    // Charts 4 and 5 are of different kinds, so a Setting made for one cannot be read from the
    // other. In that case -1 is stored and never compared.
    const int before = otherHasIt ? c.Setting(other) : -1;
    test::PickItem(f.Form->ChartToolBar(c.Chart), c.Box, c.Index);
    EXPECT_EQ(c.Setting(c.Chart), c.Index) << c.Box;
    if (otherHasIt) {
      EXPECT_EQ(c.Setting(other), before) << c.Box << " leaves the paired chart";
    }
  }
}

// The two edit actions are not tied to a fixed chart: they take the lower or upper chart of the
// view that is current when they are triggered.
TEST(DualChChartsForm, EditActionsOpenTheChartEditorOnTheirViewsChart) {
  Fixture f(1);
  f.Form->SetupView(vmSignalAndSpectrum, f.Host);
  f.Form->Action("BottomChartSSActionEditor")->trigger();
  ASSERT_NE(f.Form->ChartEditor()->Form(), nullptr);
  EXPECT_EQ(f.Form->ChartEditor()->Chart(), f.Form->Charts(5));
  EXPECT_EQ(f.Form->ChartEditor()->Form()->windowTitle(), "Editing chart...");
  // The editor is still there from the first action. After the change of view it must turn to
  // chart 0 instead of staying on chart 5.
  f.Form->SetupView(vmTimeSignal, f.Host);
  f.Form->Action("UpperChartSSActionEditor")->trigger();
  EXPECT_EQ(f.Form->ChartEditor()->Chart(), f.Form->Charts(0));
}

}  // namespace
}  // namespace kalvo
