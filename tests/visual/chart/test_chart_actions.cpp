// Chart actions: their enabled and checked state as a table of chart set-ups, refreshed from the
// one update routine and its timer; what each command does to its tools, analyzers and palettes;
// the finding routines; and the chart binding.
#include <cmath>
#include <functional>
#include <memory>

#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include "platform/qt/MessageService.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/analysis/FrequencyPeaks.h"
#include "tests/visual/VisualFixture.h"
#include "visual/chart/actions/ChartActions.h"
#include "visual/chart/editor/ChartEditor.h"
#include "visual/chart/series/GridSeries.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/MarkTools.h"
#include "visual/chart/tools/ScaleTools.h"
#include "visual/chart/tools/SignalMarkTool.h"

namespace kalvo::testing {
namespace {

// Answers message boxes and keeps their texts while it lives.
struct TMessages {
  std::vector<std::string> Texts;
  // The old handler is saved by the same call that installs the new one. The lambda holds this, so
  // the object has to stay where it was created until its destructor runs.
  TMessageHandler Old = SetMessageHandler([this](const TMessageRequest& R) {
    Texts.push_back(R.Text);
    return mrOk;
  });
  // Puts back the handler found at construction; nested instances therefore have to end in reverse
  // order.
  ~TMessages() { SetMessageHandler(Old); }
};

// A sine of the given amplitude at 100 Hz, 1024 samples at 1024 Hz.
void Sine(TSignal& S, TVec& X, double Amplitude) {
  X.Size(1024);
  // The 1024 samples hold exactly 100 periods: at i = 1024 the argument would be 2π·100, the start
  // of a new period, so the block joins its own beginning without a step.
  for (int i = 0; i < 1024; ++i) X.Values()[i] = static_cast<TSample>(Amplitude * std::sin(2 * M_PI * 100 * i / 1024.0));
  S.SetData(&X);
  S.SetSamplingFrequency(1024);
}

// A spectrum chart with two analyzers of one signal, a spectrum mark tool, and two axis scale
// tools (left peak hold, right automatic); a signal chart with a signal mark tool.
struct TActionCharts {
  // Members are destroyed in reverse order: tools and series before their chart, the analyzers
  // after the spectrum chart, and the input signal last. Keep this order when adding members.
  TSignal Input{nullptr};
  TVec X;
  TSpectrumAnalyzer A1{nullptr}, A2{nullptr};
  TSpectrumChart Spectrum{nullptr};
  TLineSeries S1{nullptr}, S2{nullptr};
  TSignalDiscreteSeries Marks{nullptr};
  TSpectrumMarkTool Mark{nullptr};
  TAxisScaleTool Hold{nullptr}, Auto{nullptr};
  TSignalChart Signal{nullptr};
  TLineSeries Trace{nullptr};
  TSignalDiscreteSeries Dots{nullptr};
  TSignalMarkTool SignalMark{nullptr};

  TActionCharts() {
    App();
    Spectrum.SetName("SpectrumChart1");
    Spectrum.resize(500, 300);
    Sine(Input, X, 0.5);
    // Both analyzers read the same signal, so one call of Sine changes the data of both; each
    // still needs its own Update.
    for (TSpectrumAnalyzer* a : {&A1, &A2}) a->SetInput(&Input);
    S1.SetParentChart(&Spectrum);
    S2.SetParentChart(&Spectrum);
    Marks.SetParentChart(&Spectrum);
    // Item 0 pairs A1 with S1 and item 1 pairs A2 with S2. The tests rely on this order where the
    // first analyzer or the mark tool's spectrum decides.
    Spectrum.GetSpectrums()->Add()->SetInput(&A1);
    Spectrum.GetSpectrums()->Add()->SetInput(&A2);
    Spectrum.GetSpectrums()->GetItem(0)->SetSeries(&S1);
    Spectrum.GetSpectrums()->GetItem(1)->SetSeries(&S2);
    // The mark tool is attached first, then Hold, then Auto, which makes them tools 0, 1 and 2 of
    // the spectrum chart. The test of the finding routines counts on these positions.
    Mark.SetSpectrumChart(&Spectrum);
    Mark.SetSeries(&S1);
    Mark.SetMarkSeries(&Marks);
    Hold.SetParentChart(&Spectrum);
    Hold.SetAxis(&Spectrum.LeftAxis());
    Hold.SetAxisScaleMode(amPeakHold);
    // With its own automatic scaling off, the left axis gets its range from the peak hold tool, so
    // a held maximum stays visible when the data shrinks.
    Spectrum.LeftAxis().SetAutomatic(false);
    Auto.SetParentChart(&Spectrum);
    Auto.SetAxis(&Spectrum.RightAxis());
    Auto.SetAxisScaleMode(amAuto);
    // The first update comes after the wiring, so each test starts with the spectrum of the 0.5
    // sine.
    A1.Update();
    A2.Update();

    Signal.SetName("SignalChart1");
    Trace.SetParentChart(&Signal);
    Dots.SetParentChart(&Signal);
    // This item gets a series but no input signal; the tests use the signal chart only for its
    // mark tool.
    Signal.GetSignals()->Add()->SetSeries(&Trace);
    SignalMark.SetSignalChart(&Signal);
    SignalMark.SetSeries(&Trace);
    SignalMark.SetMarkSeries(&Dots);
  }
  ~TActionCharts() {
    // The destructor's body runs before any member is destroyed, so the analyzers let go of the
    // input while it still exists.
    for (TSpectrumAnalyzer* a : {&A1, &A2}) a->SetInput(nullptr);
  }
  // The left axis' range after a layout.
  std::pair<double, double> LeftRange() {
    // The ends are settled while the chart is painted; read without the grab they would still be
    // those of the previous painting.
    Grab(Spectrum);
    return {Spectrum.LeftAxis().Minimum(), Spectrum.LeftAxis().Maximum()};
  }
};

class ChartActions : public VisualTest {};

// Enabled and checked state after the update routine, for each action over chart set-ups.
struct TStateCase {
  const char* Name;
  // A factory instead of a finished action, because each case binds to its own set of charts. The
  // caller owns the returned action.
  std::function<TKalAction*(TActionCharts&)> Make;  // the action, bound
  // Runs after the action is bound, so a change made here shows only if the update routine reads
  // the tools and analyzers afresh.
  std::function<void(TActionCharts&)> Setup;
  bool Enabled, Checked;
};

// Takes a pointer to member because no TActionCharts exists yet when the table is built. A is
// named by the caller and C is deduced: Bound<TFilterModeAction>(spectrum) gives C =
// TSpectrumChart.
template <class A, class C> std::function<TKalAction*(TActionCharts&)> Bound(C TActionCharts::*Chart) {
  // Captured by value, as the returned function outlives this call and its parameter.
  return [Chart](TActionCharts& f) -> TKalAction* {
    auto* a = new A(nullptr);
    a->SetChart(&(f.*Chart));
    return a;
  };
}
// The charts are ignored and SetChart is not called, which leaves the action in its state without
// a chart.
template <class A> std::function<TKalAction*(TActionCharts&)> Unbound() {
  return [](TActionCharts&) -> TKalAction* { return new A(nullptr); };
}
void Nothing(TActionCharts&) {}

TEST_F(ChartActions, EnabledAndCheckedFollowTheirToolsAndAnalyzers) {
  const auto spectrum = &TActionCharts::Spectrum;
  const auto signal = &TActionCharts::Signal;
  // The two expected flags are independent: without a mark series the marking action is disabled
  // but still checked, because the cursor is on. With no tool to ask, the action keeps its initial
  // state, enabled and unchecked.
  const TStateCase cases[] = {
      {"marking, cursor on and both series", Bound<TActiveSpectrumMarkingAction>(spectrum), Nothing, true, true},
      {"marking, cursor off", Bound<TActiveSpectrumMarkingAction>(spectrum),
       [](TActionCharts& f) { f.Mark.SetCursorActive(false); }, true, false},
      {"marking, no mark series", Bound<TActiveSpectrumMarkingAction>(spectrum),
       [](TActionCharts& f) { f.Mark.SetMarkSeries(nullptr); }, false, true},
      {"marking, series inactive", Bound<TActiveSpectrumMarkingAction>(spectrum),
       [](TActionCharts& f) { f.S1.SetActive(false); }, false, true},
      {"marking, no tool: left as constructed", Bound<TActiveSpectrumMarkingAction>(spectrum),
       [](TActionCharts& f) { f.Mark.SetParentChart(nullptr); }, true, false},
      {"signal marking, cursor off", Bound<TActiveSignalMarkingAction>(signal),
       [](TActionCharts& f) { f.SignalMark.SetCursorActive(false); }, true, false},
      {"signal marking, no mark series", Bound<TActiveSignalMarkingAction>(signal),
       [](TActionCharts& f) { f.SignalMark.SetMarkSeries(nullptr); }, false, true},
      {"filter mode on", Bound<TFilterModeAction>(spectrum), [](TActionCharts& f) { f.Mark.SetPeakFilterMode(true); },
       true, true},
      {"filter mode off", Bound<TFilterModeAction>(spectrum), Nothing, true, false},
      {"log amplitude: the first analyzer decides", Bound<TLogarithmicYAxisAction>(spectrum),
       [](TActionCharts& f) { f.A1.SetLogarithmic(true); }, true, true},
      {"log amplitude, linear", Bound<TLogarithmicYAxisAction>(spectrum),
       [](TActionCharts& f) { f.A2.SetLogarithmic(true); }, true, false},
      {"single peak keeps the default", Unbound<TMarkPeakAction>(), Nothing, true, false},
      {"copy without chart", Unbound<TChartActionCopyWMF>(), Nothing, false, false},
      {"copy with chart", Bound<TChartActionCopyWMF>(spectrum), Nothing, true, false},
      {"peak reset without chart", Unbound<TPeakScaleResetAction>(), Nothing, false, false},
      {"spectrogram reset with chart", Bound<TSpectrogramPeakScaleAction>(spectrum), Nothing, true, false},
      {"sharp contrast without chart", Unbound<TSharpContrastAction>(), Nothing, false, false},
      {"swap colors with chart", Bound<TSwapColorsAction>(spectrum), Nothing, true, false},
      {"editor without chart", Unbound<TChartActionEditor>(), Nothing, false, false},
  };
  for (const TStateCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Fresh charts for each case keep one set-up from leaking into the next. The action and then
    // the list are declared after them, so the list goes first, then the action, then the charts.
    TActionCharts f;
    std::unique_ptr<TKalAction> action(c.Make(f));
    c.Setup(f);
    TChartActionList list;
    list.Add(action.get());
    list.UpdateActions();
    EXPECT_EQ(action->isEnabled(), c.Enabled);
    EXPECT_EQ(action->isChecked(), c.Checked);
    // The action's own flag and the check mark of the QAction have to agree, so both are compared.
    EXPECT_EQ(action->Checked(), c.Checked);
  }
}

TEST_F(ChartActions, TheListsTimerRefreshesTheStateAndAFreedActionLeavesTheList) {
  TActionCharts f;
  TChartActionList list;
  // Raw pointers, because the test itself deletes both actions while the list still holds them.
  auto* marking = new TActiveSpectrumMarkingAction(nullptr);
  marking->SetChart(&f.Spectrum);
  auto* other = new TFilterModeAction(nullptr);
  list.Add(marking);
  list.Add(other);
  list.UpdateActions();
  ASSERT_TRUE(marking->isChecked());
  // No UpdateActions call follows, so only the timer can bring this change to the action.
  f.Mark.SetCursorActive(false);
  EXPECT_TRUE(list.Timer().isActive());
  // The spy is connected after the list, so at its tick the list has refreshed its actions.
  QSignalSpy tick(&list.Timer(), &QTimer::timeout);
  // Returns at the first tick; the minute is only the limit for a slow machine.
  ASSERT_TRUE(tick.wait(60000));
  EXPECT_FALSE(marking->isChecked());
  delete other;
  EXPECT_EQ(list.Count(), 1);
  delete marking;
  // Updating the emptied list has to pass without touching the deleted actions.
  list.UpdateActions();
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ChartActions, MarkingTogglesTheCursorOnlyWithBothSeries) {
  TActionCharts f;
  TActiveSpectrumMarkingAction a(nullptr);
  a.SetChart(&f.Spectrum);
  a.trigger();  // through the QAction, as a menu or tool button does
  EXPECT_FALSE(f.Mark.CursorActive());
  EXPECT_FALSE(a.isChecked());  // the click does not toggle the check mark by itself
  a.trigger();
  EXPECT_TRUE(f.Mark.CursorActive());
  // Without a mark series the cursor goes off, and the action shows itself disabled.
  f.Mark.SetMarkSeries(nullptr);
  // Two triggers in a row: the first switches the cursor off, and the second must leave it off
  // where a plain toggle would switch it on again.
  a.trigger();
  EXPECT_FALSE(f.Mark.CursorActive());
  a.trigger();
  EXPECT_FALSE(f.Mark.CursorActive());
  // Update comes after the triggers on purpose. It disables the action, and a disabled QAction
  // ignores trigger, so the cursor checks above would then prove nothing.
  a.Update();
  EXPECT_FALSE(a.isEnabled());
  // The signal chart's action does the same on its signal mark tool.
  TActiveSignalMarkingAction s(nullptr);
  s.SetChart(&f.Signal);
  s.trigger();
  EXPECT_FALSE(f.SignalMark.CursorActive());
  s.trigger();
  EXPECT_TRUE(f.SignalMark.CursorActive());
}

TEST_F(ChartActions, SinglePeakAndFilterModeSetTheMarkTool) {
  TActionCharts f;
  // Starts from an inactive tool in another mode, so that both values have to be changed by the
  // action.
  f.Mark.SetActive(false);
  f.Mark.SetMarkMode(mmHarmonic);
  TMarkPeakAction single(nullptr);
  single.SetChart(&f.Spectrum);
  single.trigger();
  EXPECT_TRUE(f.Mark.Active());
  EXPECT_EQ(f.Mark.MarkMode(), mmSingle);

  TFilterModeAction mode(nullptr);
  mode.SetChart(&f.Spectrum);
  // Set to a different method first, so the numeric one found below must come from switching the
  // filter mode on.
  f.A1.Peaks()->Interpolation()->SetMethod(imQuadratic);
  mode.trigger();
  EXPECT_TRUE(f.Mark.PeakFilterMode());
  EXPECT_EQ(f.A1.Peaks()->Interpolation()->Method(), imNumeric);  // the tool's spectrum is item 0's
  EXPECT_FALSE(mode.isChecked());                                  // until the update routine runs
  mode.Update();
  EXPECT_TRUE(mode.isChecked());
  mode.trigger();
  EXPECT_FALSE(f.Mark.PeakFilterMode());
}

TEST_F(ChartActions, LogAmplitudeTwiceReturnsToLinearAndResetsPeakHoldBothTimes) {
  TActionCharts f;
  f.Hold.SetDataIsSpectrum(false);  // only the action resets the held range
  const auto linear = f.LeftRange();
  ASSERT_NEAR(linear.second, 0.5, 0.05);  // the sine's amplitude
  TLogarithmicYAxisAction log(nullptr);
  log.SetChart(&f.Spectrum);

  log.trigger();
  EXPECT_TRUE(f.A1.Logarithmic());
  EXPECT_TRUE(f.A2.Logarithmic());
  // Already checked without a call of Update, unlike the filter mode action, which waits for the
  // update routine.
  EXPECT_TRUE(log.isChecked());
  const auto db = f.LeftRange();
  // Held from the linear spectrum the top would stay at 0.5; reset, it follows the decibels.
  EXPECT_NEAR(db.second, f.A1.Amplt()->Max(), 1e-4);
  // 0.4 lies below the linear top of about 0.5, so a range still held from before fails here. A
  // bottom under -20 shows decibels, as linear amplitudes do not go below 0.
  EXPECT_LT(db.second, 0.4);
  EXPECT_LT(db.first, -20);

  log.trigger();
  EXPECT_FALSE(f.A1.Logarithmic());
  EXPECT_FALSE(f.A2.Logarithmic());
  EXPECT_FALSE(log.isChecked());
  const auto back = f.LeftRange();
  // Held from the decibels the bottom would stay far below 0.
  EXPECT_GE(back.first, -1e-3);
  EXPECT_NEAR(back.second, 0.5, 0.05);
}

TEST_F(ChartActions, PeakScaleResetTouchesPeakHoldToolsAndUndoesTheZoom) {
  TActionCharts f;
  TMessages messages;
  TPeakScaleResetAction reset(nullptr);
  // A chart without any tools: the reset reports this in a message box, which the handler above
  // records.
  TChart bare(nullptr);
  bare.SetName("Bare");
  reset.SetChart(&bare);
  reset.trigger();
  // Asserted, not just expected, because the next line reads element 0.
  ASSERT_EQ(messages.Texts.size(), 1u);
  EXPECT_EQ(messages.Texts[0], "TAxisScaleTool not found in Bare.Tools");

  reset.SetChart(&f.Spectrum);
  EXPECT_NEAR(f.LeftRange().second, 0.5, 0.05);
  // The quieter signal tells holding from following: the top stays near 0.5 until the reset and
  // then drops to 0.1.
  Sine(f.Input, f.X, 0.1);
  f.A1.Update();
  f.A2.Update();
  EXPECT_NEAR(f.LeftRange().second, 0.5, 0.05);  // held
  // A range set by hand is not a zoom, so this covers the reset of an axis that has no zoom to
  // undo.
  f.Spectrum.BottomAxis().SetMinMax(10, 20);
  reset.trigger();
  EXPECT_TRUE(f.Spectrum.BottomAxis().Automatic());  // not zoomed: the bottom axis becomes automatic
  EXPECT_NEAR(f.LeftRange().second, 0.1, 0.01);
  EXPECT_EQ(f.Auto.AxisScaleMode(), amAuto);

  Grab(f.Spectrum);
  const double bottomMax = f.Spectrum.BottomAxis().Maximum();
  // The rectangle is in pixels, 40 by 40, with its upper left corner at the centre of the plot.
  f.Spectrum.ZoomRect(QRect(f.Spectrum.ChartRect().center(), QSize(40, 40)));
  ASSERT_TRUE(f.Spectrum.Zoomed());
  reset.trigger();
  EXPECT_FALSE(f.Spectrum.Zoomed());
  EXPECT_EQ(f.Spectrum.BottomAxis().Maximum(), bottomMax);
  // Still only the message from the bare chart: the later resets found their peak hold tool.
  EXPECT_EQ(messages.Texts.size(), 1u);
}

TEST_F(ChartActions, GridCommandsWorkOnTheFirstGridSeriesAndSharpContrastTogglesWithoutOne) {
  TActionCharts f;
  TChart chart(nullptr);
  TSharpContrastAction sharp(nullptr);
  sharp.SetChart(&chart);
  sharp.trigger();
  EXPECT_TRUE(sharp.isChecked());  // no grid series: the check mark still toggles
  sharp.trigger();
  EXPECT_FALSE(sharp.isChecked());

  TKalGridSeries grid(nullptr);
  grid.SetParentChart(&chart);
  TColorPalette& palette = *grid.ColorPalette();
  // The check mark was left off above, so this trigger turns the contrast on in the palette as
  // well.
  sharp.trigger();
  EXPECT_TRUE(palette.SharpContrast());
  sharp.trigger();
  EXPECT_FALSE(palette.SharpContrast());

  // Both colours are copied before the swap, since the palette they come from is changed in place.
  const TColor bottom = palette.BottomColor(), top = palette.TopColor();
  TSwapColorsAction swap(nullptr);
  swap.SetChart(&chart);
  swap.trigger();
  EXPECT_EQ(palette.BottomColor(), top);
  EXPECT_EQ(palette.TopColor(), bottom);

  palette.SetRange(10, -5);
  TSpectrogramPeakScaleAction range(nullptr);
  range.SetChart(&chart);
  range.trigger();
  // Minimum +infinity and maximum -infinity form an empty range, the neutral start of a running
  // minimum and maximum: a first value of 3 would replace both ends.
  EXPECT_EQ(palette.MinValue(), std::numeric_limits<float>::infinity());
  EXPECT_EQ(palette.MaxValue(), -std::numeric_limits<float>::infinity());
}

TEST_F(ChartActions, CopyLeavesAnActiveCursorActiveAndPutsTheChartOnTheClipboard) {
  TActionCharts f;
  // Cleared before the connection below is made, so the clearing is not taken for the copy.
  QApplication::clipboard()->clear();
  TChartActionCopyWMF copy(nullptr);
  copy.SetChart(&f.Spectrum);
  // Starts as true, so the test also fails if the clipboard never reports a change.
  bool cursorDuringCopy = true;
  // Samples the cursor at the moment the clipboard changes: it has to be off in the middle of the
  // copy and on again afterwards. The chart as context object ends the connection with the chart,
  // as the clipboard lives on.
  QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, &f.Spectrum, [&] { cursorDuringCopy = f.Mark.CursorActive(); });
  copy.trigger();
  EXPECT_TRUE(f.Mark.CursorActive());
  EXPECT_FALSE(cursorDuringCopy);
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasImage());
  EXPECT_TRUE(data->hasFormat("image/svg+xml"));
}

TEST_F(ChartActions, FindingRoutinesRefuseANilChartAndEnumerateTheScaleTools) {
  struct TNil {
    std::function<void()> Call;
    const char* Message;
  };
  // Declared before the table because FindAxisScaleTool takes the position by reference, as both
  // start and result.
  int pos = 0;
  const TNil nils[] = {
      {[] { FindCursorMarkTool(nullptr); }, "TCursorMarkTool.Chart = nil"},
      {[&] { FindAxisScaleTool(nullptr, pos); }, "TAxisScaleTool.Chart = nil"},
      {[] { FindGridSeries(nullptr); }, "TChartAction.Chart = nil"},
  };
  for (const TNil& n : nils) {
    try {
      n.Call();
      ADD_FAILURE() << n.Message;
    } catch (const EKalvoException& e) {
      EXPECT_EQ(e.Message(), n.Message);
    }
  }
  TActionCharts f;
  // A negative position searches from the first tool. Hold is tool 1, so the position becomes 2;
  // the next call starts there and finds Auto, and the third finds nothing.
  pos = -5;
  EXPECT_EQ(FindAxisScaleTool(&f.Spectrum, pos), &f.Hold);
  EXPECT_EQ(pos, 2);  // just past it: the mark tool is tool 0
  EXPECT_EQ(FindAxisScaleTool(&f.Spectrum, pos), &f.Auto);
  EXPECT_EQ(FindAxisScaleTool(&f.Spectrum, pos), nullptr);
  EXPECT_EQ(FindCursorMarkTool(&f.Spectrum), &f.Mark);
  // A chart without a grid series gives a null result; only a null chart raises the exception
  // tested above.
  EXPECT_EQ(FindGridSeries(&f.Spectrum), nullptr);
}

TEST_F(ChartActions, AFreedChartLeavesItsActionsAndTheEditorActionOpensTheEditor) {
  // Held by pointer so that the chart can be freed in the middle of the test, while the actions,
  // the dialog and the open editor still refer to it.
  auto chart = std::make_unique<TSpectrumChart>(nullptr);
  chart->SetName("Gone");
  TLogarithmicYAxisAction log(nullptr);
  TChartActionEditor edit(nullptr);
  TSignalSeriesDialog dialog(nullptr);
  log.SetChart(chart.get());
  edit.SetChart(chart.get());
  dialog.SetAnalysisChart(chart.get());
  EXPECT_TRUE(log.HandlesTarget(chart.get()));
  EXPECT_FALSE(log.HandlesTarget(&edit));

  // The editor is application modal, yet trigger returns while it is open; a blocking call would
  // never reach the checks below.
  edit.trigger();
  QWidget* window = nullptr;
  // The editor is recognised by its type and by the chart it edits, so other top-level windows do
  // not disturb the search.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = dynamic_cast<TChartEditorForm*>(w); form && form->Chart() == chart.get()) window = w;
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(window->windowTitle(), "Editing Gone");

  chart.reset();
  EXPECT_EQ(log.Chart(), nullptr);
  EXPECT_EQ(edit.Chart(), nullptr);
  EXPECT_EQ(dialog.AnalysisChart(), nullptr);
  log.trigger();  // nothing to act on
  edit.Update();
  EXPECT_FALSE(edit.isEnabled());
  // The editor has to vanish with its chart, which may need the event loop, hence the wait. The
  // window pointer may dangle by now, so it is only compared and not dereferenced.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::topLevelWidgets().indexOf(window) < 0; }, 60000));
}

}  // namespace
}  // namespace kalvo::testing
