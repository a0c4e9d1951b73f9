// The tool bars of the dual-channel, cross-spectrum and generator forms as a user meets them:
// each bar's actions, boxes and separators in their order, every action with its icon and its
// check state kind, and a handler's error shown through the message service, never thrown into
// the event loop.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QToolBar>
#include <QWidgetAction>
#include <functional>
#include <string>

#include "analyzer/views/CrossChannelChartsForm.h"
#include "analyzer/views/SignalGeneratorUnitForm.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "tests/analyzer/DualChartsFixture.h"
#include "tests/visual/FormsFixture.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/tools/ScaleTools.h"

namespace kalvo {
namespace {

/// A bar as one line: "|" a separator, "[Name]" a box, otherwise the action's object name with
/// "*" when it checks, "!" when it has no icon and "@" when it sits in a check group.
std::string BarLayout(const QToolBar* Bar) {
  // The bar's action list holds its separators and boxes as well, in display order, so one walk
  // gives the whole layout.
  std::string line;
  for (QAction* a : Bar->actions()) {
    if (!line.empty()) line += ' ';
    if (a->isSeparator()) {
      line += '|';
    } else if (qobject_cast<QWidgetAction*>(a)) {
      // The name comes from the widget the bar shows for this action, not from the action itself.
      // A box skips the check, icon and tool tip tests below.
      line += '[' + Bar->widgetForAction(a)->objectName().toStdString() + ']';
    } else {
      line += a->objectName().toStdString();
      // The marks follow the name in this fixed order, so a checkable action with no icon and no
      // group reads "ReportAction*!", as in the first cross row.
      if (a->isCheckable()) line += '*';
      if (a->icon().isNull()) line += '!';
      if (a->actionGroup()) line += '@';
      // A nonfatal check, because a fatal one needs a void function and this one returns a string.
      // More text may follow the action's own in the tool tip, but the beginning must match.
      EXPECT_TRUE(a->toolTip().startsWith(a->text())) << a->objectName().toStdString();
    }
  }
  return line;
}

/// Deletes the chart's axis scale tool: its peak scale reset then raises.
void RemoveAxisScaleTool(TChart* Chart) {
  for (int i = 0; i < Chart->ToolCount(); ++i)
    if (auto* t = dynamic_cast<TAxisScaleTool*>(Chart->Tools(i))) {
      // Nothing else here takes the tool off the chart's list, so the deletion itself has to do
      // it. Returning at once keeps the loop from going on over a list that has just changed.
      delete t;
      return;
    }
  // This ends only the helper, not the test that called it, which then goes on to its second
  // trigger.
  FAIL() << Chart->Name() << " has no axis scale tool";
}

// The forms are built anew for each test, so a tool deleted or a button switched in one test does
// not reach the next.
class ToolBarActions : public test::FormsTest {
protected:
  // The search covers all descendants of the panel and gives null when no tool bar has that name,
  // so the caller checks the result before use.
  QToolBar* GeneratorBar(const char* Name) const { return Generator.Panel()->findChild<QToolBar*>(Name); }

  test::TDualChartsFixture Dual{2};
  TCrossSpectrumChartsForm Cross;
  TSignalGeneratorUnitForm Generator;
};

// In the dual form bars 0, 2 and 4 share the same entries up to the second separator, and so do
// bars 1, 3 and 5; a change to a shared action therefore touches several rows.
TEST_F(ToolBarActions, EachBarKeepsItsActionsBoxesAndSeparatorsInOrder) {
  struct TCase {
    const char* Form;
    // A function, so that each bar is asked for when its row runs and not while the table is
    // built.
    std::function<QToolBar*()> Bar;
    // Adjacent literals join into one string, so the space that ends a piece is the one BarLayout
    // puts between two entries.
    const char* Layout;
  } cases[] = {
      {"dual", [&] { return Dual.Form->ChartToolBar(0); },
       "SeriesSelectionActionU | ChartActionCopyWMF ChartActionSave ChartActionPrint UpperChartSSActionEditor "
       "PeakScaleResetAction | ActiveSignalMarkingActionU* [ComboBoxTSU] [ComplexPartUCombo]"},
      {"dual", [&] { return Dual.Form->ChartToolBar(1); },
       "SeriesSelectionActionB | CopyBottomSSChart SaveBottomSSChart PrintBottomSSChart BottomChartSSActionEditor "
       "PeakScaleResetSSBottomAction | ActiveSignalMarkingActionB* [ComboBoxTSB] [ComplexPartBCombo]"},
      {"dual", [&] { return Dual.Form->ChartToolBar(2); },
       "SeriesSelectionActionU | ChartActionCopyWMF ChartActionSave ChartActionPrint UpperChartSSActionEditor "
       "PeakScaleResetAction | LogarithmicYAxisActionFSU* [LogRangeFSUBox] ActiveSpectrumMarkingActionFSU* "
       "[PeakMarkModeFSUBox] [MarksDisplayFSUBox] FilterModeActionFSU* FilterMarkedPeaksActionFSU | "
       "MeasureFreqActionFSU* MeasureAmpltActionFSU* [SpectrumTypeFSUBox] ReportActionFSU*"},
      {"dual", [&] { return Dual.Form->ChartToolBar(3); },
       "SeriesSelectionActionB | CopyBottomSSChart SaveBottomSSChart PrintBottomSSChart BottomChartSSActionEditor "
       "PeakScaleResetSSBottomAction | LogarithmicYAxisActionFSB* [LogRangeFSBBox] ActiveSpectrumMarkingActionFSB* "
       "[PeakMarkModeFSBBox] [MarksDisplayFSBBox] FilterModeActionFSB* FilterMarkedPeaksActionFSB | "
       "MeasureFreqActionFSB* MeasureAmpltActionFSB* [SpectrumTypeFSBBox] ReportActionFSB*"},
      {"dual", [&] { return Dual.Form->ChartToolBar(4); },
       "SeriesSelectionActionU | ChartActionCopyWMF ChartActionSave ChartActionPrint UpperChartSSActionEditor "
       "PeakScaleResetAction | LogarithmicYAxisActionSS* [LogRangeSSBox] ActiveSpectrumMarkingActionSS* "
       "[PeakMarkModeSSBox] [MarksDisplaySSBox] FilterModeActionSS* FilterMarkedPeaksActionSS | "
       "MeasureFreqAction* MeasureAmpltAction* [SpectrumTypeSSBox] ReportAction*"},
      {"dual", [&] { return Dual.Form->ChartToolBar(5); },
       "SeriesSelectionActionB | CopyBottomSSChart SaveBottomSSChart PrintBottomSSChart BottomChartSSActionEditor "
       "PeakScaleResetSSBottomAction | ActiveSignalMarkingActionSSBottom* [ValueMarkingModeSSBox] "
       "[ComplexSignalSSBox]"},
      {"cross", [&] { return Cross.ChartToolBar(0); },
       "SeriesSelectionActionU | ChartActionCopyWMF ChartActionSave ChartActionPrint UpperChartSSActionEditor "
       "PeakScaleResetAction | LogarithmicYAxisActionFSU* [LogRangeFSUBox] ActiveSpectrumMarkingActionFSU* "
       "[PeakMarkModeFSUBox] [MarksDisplayFSUBox] FilterModeActionFSU* FilterMarkedPeaksActionFSU | "
       "MeasureFreqActionFSU* MeasureAmpltActionFSU* [CrossSpectrumFSUBox] [SpectrumTypeFSUBox] ReportAction*!"},
      {"cross", [&] { return Cross.ChartToolBar(1); },
       "SeriesSelectionActionB | CopyBottomSSChart SaveBottomSSChart PrintBottomSSChart BottomChartSSActionEditor "
       "PeakScaleResetSSBottomAction | LogarithmicYAxisActionFSB* [LogRangeFSBBox] ActiveSpectrumMarkingActionFSB* "
       "[PeakMarkModeFSBBox] [MarksDisplayFSBBox] FilterModeActionFSB* FilterMarkedPeaksActionFSB | "
       "MeasureFreqActionFSB* MeasureAmpltActionFSB* [CrossSpectrumFSBBox] [SpectrumTypeFSBBox] "
       "BottomChartSSReportAction*!"},
      {"generator", [&] { return GeneratorBar("SpectrumToolBar"); },
       "ChartActionCopy ChartActionSave ChartActionPrint ChartActionEdit PeakScaleResetAction | "
       "LogarithmicYAxisAction* [LogRangeSSBox] ActiveSpectrumMarkingAction* [PeakMarkModeSSBox] | "
       "SignalGeneratorEditorAction"},
      {"generator", [&] { return GeneratorBar("SignalToolBar"); },
       "ChartActionCopySS ChartActionSaveSS ChartActionPrintSS ChartActionEditSS PeakScaleResetSSBottomAction | "
       "ActiveSignalMarkingSSAction* [ValueMarkingModeSSBox]"},
  };
  for (const TCase& c : cases) {
    QToolBar* bar = c.Bar();
    // Fatal, since BarLayout dereferences the bar; the layout check after it is not, so one wrong
    // bar does not hide the others.
    ASSERT_NE(bar, nullptr) << c.Form;
    EXPECT_EQ(BarLayout(bar), c.Layout) << c.Form << " " << bar->objectName().toStdString();
  }
}

TEST_F(ToolBarActions, AHandlersErrorIsShownAsAMessage) {
  Dual.Form->SetupView(vmTimeSignal, Dual.Host);  // binds the upper set to the left signal chart
  struct TCase {
    const char* Form;
    TChartForm* Owner;
    // This must be the chart the action works on: with the tool removed from another chart the
    // reset would still succeed and no message would come.
    TChart* Chart;
    const char* Action;
  } cases[] = {
      {"dual", Dual.Form.get(), Dual.Form->Charts(0), "PeakScaleResetAction"},
      {"cross", &Cross, Cross.Charts(0), "PeakScaleResetAction"},
      {"generator", &Generator, Generator.SignalChart(), "PeakScaleResetSSBottomAction"},
  };
  for (const TCase& c : cases) {
    QAction* reset = c.Owner->Action(c.Action);
    ASSERT_NE(reset, nullptr) << c.Form;
    // The first trigger is the control: it passes quietly with the tool in place, so the later
    // message can only come from the removal.
    reset->trigger();
    EXPECT_TRUE(Messages.Requests.empty()) << c.Form << ": a chart with its scale tool resets quietly";
    RemoveAxisScaleTool(c.Chart);
    // trigger() runs directly connected handlers before it returns, so an exception that escaped
    // one would surface here.
    EXPECT_NO_THROW(reset->trigger()) << c.Form;
    // Fatal, because the next checks index the first request.
    ASSERT_EQ(Messages.Requests.size(), 1u) << c.Form;
    EXPECT_EQ(Messages.Requests[0].Text, "TAxisScaleTool not found in " + c.Chart->Name() + ".Tools") << c.Form;
    EXPECT_EQ(Messages.Requests[0].DlgType, mtError) << c.Form;
    // All three forms report to the same recorder, so it is emptied before the next row expects
    // silence.
    Messages.Requests.clear();
  }
}

TEST_F(ToolBarActions, GeneratorLogButtonSwitchesItsSpectraAndRangeBox) {
  Generator.RebuildChannels();
  QAction* log = Generator.Action("LogarithmicYAxisAction");
  auto* range = Generator.Panel()->findChild<QComboBox*>("LogRangeSSBox");
  ASSERT_NE(range, nullptr);
  EXPECT_FALSE(range->isEnabled());
  ASSERT_EQ(Generator.SpectrumAnalyzerList()->GetCount(), 2);
  // Each trigger flips the button. The range box was disabled at the start, so the first pass must
  // switch everything on and the second must switch it off again.
  for (bool on : {true, false}) {
    log->trigger();
    EXPECT_EQ(log->isChecked(), on);
    EXPECT_EQ(range->isEnabled(), on);
    for (int i = 0; i < Generator.SpectrumAnalyzerList()->GetCount(); ++i)
      EXPECT_EQ(Generator.SpectrumAnalyzerList()->GetItems(i)->Logarithmic(), on) << i;
  }
  // A failing handler shows a message instead of throwing, so only an empty list proves that both
  // switches ran without error.
  EXPECT_TRUE(Messages.Requests.empty());
}

}  // namespace
}  // namespace kalvo
