// The views' binding of slots (offscreen): which analysis object each view gives the chart
// forms, the chart series actions per view, the analyzer and pages "Spectrum analyzer..." edits,
// parameters reaching the linked slots, and the generator view stopping file playback.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <map>

#include "analyzer/holders/Processing.h"
#include "analyzer/views/CrossChannelChartsForm.h"
#include "analyzer/views/OrbitalAnalysisForm.h"
#include "analyzer/views/SignalGeneratorUnitForm.h"
#include "analyzer/views/SimpleDigitalFilterForm.h"
#include "platform/audio/FakeAudio.h"
#include "platform/qt/ModalDialogs.h"
#include "tests/analyzer/MainFormFixture.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/forms/EditorForms.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;

// Each test starts with two half-second mono files open in slots 0 and 1, both linked and slot 0
// selected. The expectations below depend on that state, so a change in SetUp shifts what they
// mean.
class ViewBindingTest : public test::TMainFormTest {
protected:
  // The editor forms the program registers at start-up, so that "Spectrum analyzer..." opens one.
  const TVisualRegistrations Registrations;
  // The base set-up runs first because the files are written under its Home directory. At 8000 Hz,
  // 0.5 s gives 4000 samples per file, more than the 2048 that one test expects in the
  // demultiplexer.
  void SetUp() override {
    TMainFormTest::SetUp();
    Form = Start();
    for (const char* name : {"a.wav", "b.wav"}) {
      const std::string f = (Home.Dir.Path / name).string();
      Sox("-n -r 8000 -c 1 -b 16 '" + f + "' synth 0.5 sine 440");
      ASSERT_TRUE(Form->OpenFileInFreeSlot(f));
    }
    // Both rows selected: slots 0 and 1 linked, slot 0 selected.
    QTreeWidget* list = Form->SlotListView();
    // The plain click selects row 0 alone and the Ctrl click then adds row 1. In the opposite
    // order the plain click would drop the earlier selection. visualItemRect gives viewport
    // coordinates, which is why the events go to the viewport and not to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->topLevelItem(1)).center());
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against slots that
    // are not linked.
    ASSERT_EQ(Form->LinkedSlots(), (std::vector<int>{0, 1}));
  }
  // The form is closed and destroyed before the base class takes down the environment it was
  // started in.
  void TearDown() override {
    Form->close();
    Form.reset();
    TMainFormTest::TearDown();
  }
  /// The view action of Mode.
  void Show(TViewMode Mode) {
    // Modes without an entry, such as 8 or 14, make at() throw std::out_of_range, so a new view
    // must be added here before a test can show it.
    static const std::map<int, const char*> actions = {
        {0, "DisplaySignalAction"},       {1, "DisplaySpectrumAction"},     {2, "DisplaySignalAndFrequencyAction"},
        {3, "AveragedSpectrumAction"},    {4, "WaterfallAction"},           {5, "SpectrogramAction"},
        {6, "SpectrogramAnalysisAction"}, {7, "SpectrogramSurfaceAction"},  {11, "OrbitalAnalysisAction"},
        {12, "CrossSpectralAction"},      {13, "PlainAndSimpleDFAction"},   {16, "SignalGeneratorAnaAction"}};
    // The view changes through its action, the way a user would do it. The assertion after it ends
    // only this helper; the calling test goes on.
    Form->Actions()[actions.at(Mode)]->trigger();
    ASSERT_EQ(Form->ViewMode(), Mode);
  }
  QAction* Top() const { return Form->Actions()["TopChartSeriesAction"]; }
  QAction* Bottom() const { return Form->Actions()["BottomChartSeriesAction"]; }

  std::unique_ptr<TOscilanForm> Form;
};

// Slot 1 is queried, which is linked but not selected, so the result has to follow the index
// passed in and not the selection. Mode 0 comes last to show that the objects return after a run
// of views that give null.
TEST_F(ViewBindingTest, EachViewGivesTheChartFormsItsOwnAnalysisObjects) {
  TProcessing& p = Form->Processing();
  struct Row {
    TViewMode Mode;
    TAnalysis* Signal;
    TAnalysis* Spectrum;
  } rows[] = {
      {1, p.SignalDemuxList()->GetItems(1), p.SpectrumAnalyzerList()->GetItems(1)},
      {2, p.SignalDemuxList()->GetItems(1), p.SpectrumAnalyzerList()->GetItems(1)},
      {3, nullptr, p.AveragedSpectrumList()->GetItems(1)},
      {12, nullptr, p.CrossSpectrumList()->GetItems(1)},
      {4, nullptr, nullptr},  {5, nullptr, nullptr},  {6, nullptr, nullptr}, {7, nullptr, nullptr},
      {11, nullptr, nullptr}, {13, nullptr, nullptr}, {16, nullptr, nullptr},
      {0, p.SignalDemuxList()->GetItems(1), p.SpectrumAnalyzerList()->GetItems(1)},
  };
  for (const Row& r : rows) {
    Show(r.Mode);
    EXPECT_EQ(Form->GetSlotAnalysis(1, false), r.Signal) << int(r.Mode);
    EXPECT_EQ(Form->GetSlotAnalysis(1, true), r.Spectrum) << int(r.Mode);
    // Indexes outside the slots, one below and one above, must give null in each listed view,
    // including those that do have analysis objects.
    EXPECT_EQ(Form->GetSlotAnalysis(-1, true), nullptr) << int(r.Mode);
    EXPECT_EQ(Form->GetSlotAnalysis(32, false), nullptr) << int(r.Mode);
  }
  // The time view read the slot's block: its demultiplexer holds the selected channel's samples.
  EXPECT_EQ(p.SignalDemuxList()->GetItems(0)->Length(), 2048);
}

// The steps build on each other: flags are kept per slot and chart, so what is hidden in one view
// is expected again on returning to it. View 0 uses charts 0 and 1, view 1 uses charts 2 and 3.
TEST_F(ViewBindingTest, ChartSeriesActionsActOnTheLinkedSlotsInTheChartsOfTheView) {
  TDualChChartsForm& dual = Form->DualChChartsForm();
  Show(0);
  EXPECT_TRUE(Top()->isChecked()) << "an opened slot is shown in every chart";
  EXPECT_TRUE(Bottom()->isChecked());
  Top()->trigger();  // unchecks: both linked slots leave the upper chart
  EXPECT_FALSE(dual.SlotShown(0, 0));
  EXPECT_FALSE(dual.SlotShown(1, 0));
  EXPECT_TRUE(dual.SlotShown(0, 1));
  // Hiding the slots in chart 0 must not touch the charts of the other views.
  for (int chart = 2; chart < 6; ++chart) EXPECT_TRUE(dual.SlotShown(0, chart)) << chart;

  Show(1);  // its charts are 2 and 3, which still show the slots
  EXPECT_TRUE(Top()->isChecked());
  // In view 1 the bottom action means chart 3, so chart 2 has to keep the slot.
  Bottom()->trigger();
  EXPECT_FALSE(dual.SlotShown(0, 3));
  EXPECT_TRUE(dual.SlotShown(0, 2));

  // This view has no chart series to switch, so the whole menu disappears along with its two
  // actions.
  Show(5);
  EXPECT_FALSE(Top()->isVisible());
  EXPECT_FALSE(Bottom()->isVisible());
  EXPECT_FALSE(Form->Actions().Menu("&Display")->menuAction()->isVisible());

  Show(12);
  EXPECT_TRUE(Top()->isVisible());
  EXPECT_TRUE(Top()->isChecked()) << "the cross charts show every slot at first";
  Top()->trigger();  // unchecks: both linked slots leave the upper cross chart
  // The cross charts number their own charts from 0 and keep their own flags: slot 0 was already
  // hidden in chart 0 of the dual form, yet this view started out checked.
  EXPECT_FALSE(Form->CrossSpectrumChartsForm().SlotShown(0, 0));
  EXPECT_FALSE(Form->CrossSpectrumChartsForm().SlotShown(1, 0));
  EXPECT_TRUE(Form->CrossSpectrumChartsForm().SlotShown(0, 1));

  Show(11);
  EXPECT_FALSE(Bottom()->isVisible()) << "the orbital chart is one chart";
  EXPECT_TRUE(Top()->isChecked()) << "the opened slots are in the orbital chart";
  Top()->trigger();
  EXPECT_FALSE(Form->OrbitalAnalysisForm().SlotShown(0, 0));

  // Back in view 0 the actions show again and follow the flags of the selected slot.
  Show(0);
  // Top is still unchecked from the first step and Bottom still checked, although other views
  // switched their own charts in between.
  EXPECT_TRUE(Top()->isVisible());
  EXPECT_TRUE(Bottom()->isVisible());
  EXPECT_FALSE(Top()->isChecked());
  EXPECT_TRUE(Bottom()->isChecked());
  // A double click on a row toggles both for the linked slots.
  QTreeWidget* list = Form->SlotListView();
  // Exactly one signal matters, because a second toggle would undo the first and leave the flags
  // as they were.
  QSignalSpy spy(list, &QTreeWidget::itemDoubleClicked);
  const QPoint row0 = list->visualItemRect(list->topLevelItem(0)).center();
  // Qt's item views report a double click only on the index that was last pressed. The last press,
  // in SetUp, was on row 1, so row 0 needs a press of its own first.
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row0);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row0);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row0);
  EXPECT_EQ(spy.count(), 1);
  // Each chart's flag is inverted separately: chart 0 goes from hidden to shown and chart 1 from
  // shown to hidden.
  EXPECT_TRUE(dual.SlotShown(0, 0));
  EXPECT_FALSE(dual.SlotShown(0, 1));
}

// Row order counts. Mode 11 expects the same list and pages as mode 6 just before it, and the
// final check relies on the list that mode 11 leaves in the dialog.
TEST_F(ViewBindingTest, SpectrumAnalyzerEditsTheViewsAnalyzersWithTheViewsPages) {
  TProcessing& p = Form->Processing();
  struct Row {
    TViewMode Mode;
    TAnalysisList* List;
    bool Averaging, Measurement, Phase, Bands;
  } rows[] = {
      {1, p.SpectrumAnalyzerList(), true, true, true, true},
      {3, p.AveragedSpectrumList(), false, true, false, true},
      {0, Form->SpectrogramProcessing().SpectrumAnalyzerList(), true, false, false, false},
      {2, p.SpectrumAnalyzerList(), true, true, true, true},
      {6, Form->SpectrogramProcessing().SpectrumAnalyzerList(), true, false, false, false},
      {11, Form->SpectrogramProcessing().SpectrumAnalyzerList(), true, false, false, false},  // as last time
  };
  TSpectrumAnalyzerDialog* d = p.SpectrumAnalyzerDialog();
  // Each edit shows the editor modally; it is closed at once.
  int shown = 0;
  // The handler returns immediately, so trigger() comes back and the dialog can be inspected; the
  // count shows how many editors were opened.
  const TModalFormHandler old = SetModalFormHandler([&](QWidget&) { ++shown; });
  for (const Row& r : rows) {
    Show(r.Mode);
    Form->Actions()["EditSpectrumAction"]->trigger();
    EXPECT_EQ(d->GetSourceList(), r.List) << int(r.Mode);
    EXPECT_EQ(d->SourceListIndex(), 0) << "the selected slot";
    EXPECT_EQ(d->TabsVisible()->Averaging(), r.Averaging) << int(r.Mode);
    EXPECT_EQ(d->TabsVisible()->Measurement(), r.Measurement) << int(r.Mode);
    EXPECT_EQ(d->TabsVisible()->Phase(), r.Phase) << int(r.Mode);
    EXPECT_EQ(d->TabsVisible()->Bands(), r.Bands) << int(r.Mode);
  }
  // The cross view edits through a dialog of its own, so d keeps the source list from the last
  // row.
  Show(12);
  Form->Actions()["EditSpectrumAction"]->trigger();
  EXPECT_EQ(p.CrossSpectrumAnalyzerDialog()->GetSourceList(), p.CrossSpectrumList());
  EXPECT_FALSE(p.CrossSpectrumAnalyzerDialog()->TabsVisible()->Averaging());

  // Without a selected slot nothing happens.
  Show(1);
  // View 1 is chosen because an edit there would switch d to another list, as the first row
  // showed; an unchanged list therefore proves that nothing was opened.
  Form->SlotListView()->clear();
  AppState->SlotList()->SetSelectedIndex(-1);
  Form->Actions()["EditSpectrumAction"]->trigger();
  EXPECT_EQ(d->GetSourceList(), Form->SpectrogramProcessing().SpectrumAnalyzerList()) << "left as it was";
  SetModalFormHandler(old);
  // Six rows plus the cross view make seven; the trigger without a selected slot adds none.
  EXPECT_EQ(shown, 7);
}

// Slot 0 is edited, slot 1 is linked and must follow, and slot 2 is not linked and must not.
TEST_F(ViewBindingTest, EditedParametersReachEveryLinkedSlot) {
  Show(1);
  TSpectrumAnalyzerList* list = Form->Processing().SpectrumAnalyzerList();
  TSpectrumAnalyzer* edited = list->GetItems(0);
  // Taken before the edit as the yardstick. Padding rises from 2 to 8, so the length should grow
  // about fourfold; the check asks for more than threefold, which leaves room for a few extra
  // points.
  const int before = list->GetItems(1)->Length();
  // While the editor is open (modal) on the view's list.
  const TModalFormHandler old = SetModalFormHandler([&](QWidget&) {
    edited->SetWindow(wtBlackman);
    edited->SetZeroPadding(8);
    // The hook is tested while the editor is open, since calling an empty one would fail.
    ASSERT_TRUE(edited->OnParameterUpdate);
    edited->OnParameterUpdate(edited);  // as the editor reports a change
  });
  // The handler runs inside trigger(), so the edits are complete when it returns.
  Form->Actions()["EditSpectrumAction"]->trigger();
  SetModalFormHandler(old);
  EXPECT_EQ(list->GetItems(1)->Window(), wtBlackman);
  EXPECT_EQ(list->GetItems(1)->ZeroPadding(), 8);
  EXPECT_EQ(list->GetItems(2)->ZeroPadding(), 2) << "a slot that is not linked keeps its own";
  EXPECT_GT(list->GetItems(1)->Length(), 3 * before) << "recomputed with the new padding";
  EXPECT_EQ(list->GetItems(1)->Length(), edited->Length());
}

TEST_F(ViewBindingTest, TheAveragedViewDrawsTheWorkersResultFromTheGuiThreadOnly) {
  Show(3);
  // The counter is static and may already be above zero, so the test compares it with this
  // starting value.
  const int foreign = TAnalysisChart::ForeignThreadNotifications();
  TSpectrumAnalyzer& averaged = *Form->Processing().AveragedSpectrumList()->GetItems(0);
  Form->Processing().ComputeAveragedSpectrum(0);
  // Waiting for the worker ends its writes before the result is read here. No messages are
  // processed afterwards, so the drawing must be finished by the time this returns.
  Form->Processing().ComputeAverageThread().WaitFor();
  // Without this check, an empty result and an empty series would agree in length and pass.
  ASSERT_GT(averaged.Stats()->Averaged(), 0u);
  TChartSeries* s = static_cast<TDSPTeeItem*>(Form->DualChChartsForm().Charts(2)->GetItems()->Items(0))->Series();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Count(), averaged.Length()) << "drawn once, at the end";
  EXPECT_EQ(TAnalysisChart::ForeignThreadNotifications(), foreign) << "no chart heard from the worker";
}

TEST_F(ViewBindingTest, TheGeneratorViewStopsFilePlaybackAndTheFilterViewTakesTheSelectedSlot) {
  // The fake is a local object, so the previous backend must be put back before the test ends.
  // Pending messages are processed first, while the fake is still installed.
  TFakeAudioBackend fake;
  TAudioBackend* previous = SetAudioBackend(&fake);
  Form->Actions()["StartAction"]->trigger();
  ASSERT_TRUE(Form->PlaybackRunning());
  Show(16);
  EXPECT_FALSE(Form->PlaybackRunning());
  // Stopping must also release the start button, not just the sound.
  EXPECT_FALSE(Form->Actions()["StartAction"]->isChecked());
  ProcessMessages();
  SetAudioBackend(previous);
  Show(13);
  // Slot 0 is the selected one, and the filter must read that slot's own demultiplexer object.
  EXPECT_EQ(Form->SimpleDigitalFilterForm().Input(), Form->Processing().SignalDemuxList()->GetItems(0));
}

// The generator view's own output: Stop stops it, and leaving the view while it sounds does too.
TEST_F(ViewBindingTest, LeavingTheGeneratorViewStopsItsSound) {
  TFakeAudioBackend fake;
  TAudioBackend* old = SetAudioBackend(&fake);
  Show(16);
  TSignalGeneratorUnitForm& g = Form->SignalGeneratorUnitForm();
  // Stop is triggered with the generator view still showing, while the display action leaves it.
  // Each pass shows view 16 and starts the sound again, so neither depends on how the other ended.
  for (const char* action : {"StopAction", "DisplaySignalAction"}) {
    Show(16);
    g.StartPlayback();
    ASSERT_TRUE(g.SoundActive()) << action;
    Form->Actions()[action]->trigger();
    EXPECT_FALSE(g.SoundActive()) << action;
    EXPECT_FALSE(Form->Actions()["StartAction"]->isChecked()) << action;
  }
  ProcessMessages();
  SetAudioBackend(old);
}

}  // namespace
}  // namespace kalvo
