/*
 * Turns clicks on menu items and buttons into operations on a bound chart, and keeps check marks
 * and enabled states in step with it. A click runs Execute and a timer in the action list runs
 * Update; both give way to an assigned handler and otherwise ask Target and HandlesTarget before
 * they reach ExecuteTarget or UpdateTarget. The concrete actions look up the tool or series they
 * need on every call instead of keeping it. Pointers to charts and editors are cleared through
 * component notifications when their object goes.
 */
#include "visual/chart/actions/ChartActions.h"

#include <algorithm>

#include "numeric/KalMath.h"
#include "platform/qt/HandleException.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/analysis/FrequencyPeaks.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/ChartExport.h"
#include "visual/chart/editor/ChartEditor.h"
#include "visual/chart/series/GridSeries.h"
#include "visual/chart/tools/MarkTools.h"
#include "visual/chart/tools/ScaleTools.h"
#include "visual/chart/tools/SignalMarkTool.h"

namespace kalvo {

// ---------------------------------------------------------------------------------------------
// TKalAction

TKalAction::TKalAction(TComponent* AOwner) : QAction(nullptr), TComponent(AOwner) {
  // A checkable QAction toggles itself before triggered arrives; the action's own code decides
  // its check mark, so the toggle is undone first.
  connect(this, &QAction::triggered, this, [this] {
    // FChecked is the state last given to SetChecked. If it is false, Qt's toggle to true is put
    // back to false here, so Execute sees the state from before the click.
    QAction::setChecked(FChecked);
    RunGuarded([this] { Execute(); });
  });
}

void TKalAction::DeclareProperties(TPropertyBuilder<TKalAction>& P) {
  P.String("Caption", &TKalAction::Caption, &TKalAction::SetCaption);
  P.String("Category", &TKalAction::Category, &TKalAction::SetCategory);
  P.Bool("Checked", &TKalAction::Checked, &TKalAction::SetChecked, false);
  P.Bool("Enabled", &TKalAction::Enabled, &TKalAction::SetEnabled, true);
  P.String("Hint", &TKalAction::Hint, &TKalAction::SetHint);
  P.Bool("Visible", &TKalAction::Visible, &TKalAction::SetVisible, true);
  P.Event("OnExecute");
  P.Event("OnUpdate");
}

void TKalAction::SetHint(const std::string& Value) {
  setToolTip(QString::fromStdString(Value));
  setStatusTip(QString::fromStdString(Value));
}

// Passing true also makes the action checkable, before the mark is set, because Qt shows no mark
// on an action that is not checkable. Passing false leaves it checkable. FChecked has to follow
// every change, since the triggered handler restores the mark from it.
void TKalAction::SetChecked(bool Value) {
  FChecked = Value;
  if (Value) setCheckable(true);
  QAction::setChecked(Value);
}

// An OnUpdate handler replaces the built-in update. Without an accepted target UpdateTarget still
// runs, with null, so that an action can grey itself; overrides must therefore cope with a missing
// chart.
void TKalAction::Update() {
  if (OnUpdate) {
    OnUpdate(this);
    return;
  }
  TObject* target = Target();
  if (target && HandlesTarget(target)) UpdateTarget(target);
  else UpdateTarget(nullptr);
}

// Unlike Update, this does nothing without an accepted target. ExecuteTarget of a chart-bound
// action can therefore use its chart without testing it for null.
void TKalAction::Execute() {
  if (OnExecute) {
    OnExecute(this);
    return;
  }
  TObject* target = Target();
  if (target && HandlesTarget(target)) ExecuteTarget(target);
}

// ---------------------------------------------------------------------------------------------
// TChartActionList

TChartActionList::TChartActionList(QObject* Parent) : QObject(Parent) {
  FTimer.setInterval(kUpdateInterval);
  connect(&FTimer, &QTimer::timeout, this, [this] { UpdateActions(); });
  FTimer.start();
}

void TChartActionList::Add(TKalAction* Action) {
  FActions.push_back(Action);
  // The signal comes from the QObject destructor, when the TKalAction part is already gone, so the
  // pointer is only compared and not dereferenced. The list does not own its actions; an action
  // added twice loses both entries here.
  connect(Action, &QObject::destroyed, this, [this, Action] { std::erase(FActions, Action); });
}

void TChartActionList::UpdateActions() {
  const std::vector<TKalAction*> actions = FActions;  // an update may free an action
  // The copy keeps the iteration valid while FActions changes. An action freed earlier in this
  // pass has already left FActions, so the search skips its dangling pointer in the copy. Actions
  // added during the pass wait for the next tick.
  for (TKalAction* a : actions)
    if (std::find(FActions.begin(), FActions.end(), a) != FActions.end()) RunGuarded([a] { a->Update(); });
}

// ---------------------------------------------------------------------------------------------
// Chart binding

TChartBoundAction::~TChartBoundAction() { BindChart(nullptr); }

TObject* TChartBoundAction::Target() const { return FChart; }

// True only for the bound chart itself, which makes an action without a chart refuse every target,
// null included.
bool TChartBoundAction::HandlesTarget(TObject* Target) { return FChart && Target == FChart; }

// Each binding is paired with one registration: the old chart forgets this action before the new
// one is told to report its destruction. The destructor binds null, so that a chart outliving the
// action does not notify a freed object.
void TChartBoundAction::BindChart(TChart* Value) {
  if (Value == FChart) return;
  if (FChart) FChart->RemoveFreeNotification(this);
  FChart = Value;
  if (FChart) FChart->FreeNotification(this);
}

void TChartBoundAction::Notification(TComponent* AComponent, TOperation Operation) {
  TKalAction::Notification(AComponent, Operation);
  // The chart is being destroyed, so only the pointer is dropped; BindChart would call back into
  // it.
  if (Operation == opRemove && AComponent == FChart) FChart = nullptr;
}

void TChartAction::DeclareProperties(TPropertyBuilder<TChartAction>& P) {
  P.Component("Chart", &TChartAction::Chart, &TChartAction::SetChart);
}

// Also called with a null Target, which is how the action gets disabled once its chart is gone.
void TChartAction::UpdateTarget(TObject* Target) { setEnabled(Chart() != nullptr); }

void TSpectrumChartAction::DeclareProperties(TPropertyBuilder<TSpectrumChartAction>& P) {
  P.Component("Chart", &TSpectrumChartAction::Chart, &TSpectrumChartAction::SetChart);
}

// The unchecked downcast relies on SetChart being the way in, as it accepts nothing but a
// TSpectrumChart. Binding another kind of chart through BindChart would break it.
TSpectrumChart* TSpectrumChartAction::Chart() const { return static_cast<TSpectrumChart*>(BoundChart()); }

void TSpectrumChartAction::SetChart(TSpectrumChart* Value) { BindChart(Value); }

void TSignalChartAction::DeclareProperties(TPropertyBuilder<TSignalChartAction>& P) {
  P.Component("Chart", &TSignalChartAction::Chart, &TSignalChartAction::SetChart);
}

TSignalChart* TSignalChartAction::Chart() const { return static_cast<TSignalChart*>(BoundChart()); }

void TSignalChartAction::SetChart(TSignalChart* Value) { BindChart(Value); }

// ---------------------------------------------------------------------------------------------
// Finding routines

namespace {

// The first tool in list order that is a T or derived from it. A null chart gives null instead of
// an error, because the update path asks for tools also while no chart is bound.
template <class T> T* FirstTool(const TChart* Chart) {
  if (!Chart) return nullptr;
  for (int i = 0; i < Chart->ToolCount(); ++i)
    if (auto* t = dynamic_cast<T*>(Chart->Tools(i))) return t;
  return nullptr;
}

void SetCaptionAndHint(TKalAction& A, const char* Caption, const char* Hint) {
  A.SetCaption(Caption);
  A.SetHint(Hint);
}

// The mark cursor on or off (off without the two series it needs), as both mark actions do it.
void ToggleCursor(TCursorMarkTool* Tool) {
  if (!Tool) return;
  // Without both series the result is off whatever the cursor was; with both it flips.
  const bool ready = Tool->Series() && Tool->MarkSeries();
  Tool->SetCursorActive(ready && !Tool->CursorActive());
}

// Enabling is stricter than ToggleCursor: the marked series must also be active. Without a tool
// the check mark and the enabled state stay as they were.
void ShowCursorState(TKalAction& A, TCursorMarkTool* Tool) {
  if (!Tool) return;
  A.SetChecked(Tool->CursorActive());
  A.setEnabled(Tool->Series() && Tool->Series()->Active() && Tool->MarkSeries());
}

// The spectrum analyzer an item shows, nil when its source is none.
TSpectrumAnalyzer* ItemAnalyzer(TSpectrumTeeItem& Item) { return dynamic_cast<TSpectrumAnalyzer*>(Item.Source()); }

// Every axis scale tool of Chart in peak-hold mode starts again.
void ResetPeakHoldTools(TChart* Chart) {
  int pos = 0;
  // FindAxisScaleTool leaves pos just past its hit, so each round continues behind the last tool
  // found and the loop ends at the first null. A null Chart raises there.
  while (TAxisScaleTool* t = FindAxisScaleTool(Chart, pos))
    if (t->AxisScaleMode() == amPeakHold) t->ResetPeakHold();
}

}  // namespace

// Raises for a null chart, where FirstTool would return null; a chart without such a tool still
// gives null.
TCursorMarkTool* FindCursorMarkTool(TChart* Chart) {
  if (!Chart) RaiseKalvoError("TCursorMarkTool.Chart = nil");
  return FirstTool<TCursorMarkTool>(Chart);
}

// Pos is both the start index and the place to resume. With scale tools at 1 and 3 of four tools,
// a start at 0 returns the first and sets Pos to 2, the next call returns the second and sets it
// to 4, and a third returns null. A negative Pos counts as 0.
TAxisScaleTool* FindAxisScaleTool(TChart* Chart, int& Pos) {
  if (!Chart) RaiseKalvoError("TAxisScaleTool.Chart = nil");
  if (Pos < 0) Pos = 0;
  for (; Pos < Chart->ToolCount(); ++Pos)
    if (auto* t = dynamic_cast<TAxisScaleTool*>(Chart->Tools(Pos))) {
      ++Pos;
      return t;
    }
  return nullptr;
}

// Only the first grid series in series order is found, so the palette actions below leave further
// ones in the same chart alone.
TKalGridSeries* FindGridSeries(TChart* Chart) {
  if (!Chart) RaiseKalvoError("TChartAction.Chart = nil");
  for (int i = 0; i < Chart->SeriesCount(); ++i)
    if (auto* s = dynamic_cast<TKalGridSeries*>(Chart->Series(i))) return s;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Spectrum chart actions

TMarkPeakAction::TMarkPeakAction(TComponent* AOwner) : TSpectrumChartAction(AOwner) {
  SetCaptionAndHint(*this, "Single peak", "Marks a single peak when clicking on it with the marker.");
}

// Searched afresh at each call, so tools may be added to or removed from the chart between two
// runs. Null without a chart or without a spectrum mark tool.
TSpectrumMarkTool* TMarkPeakAction::GetMarkTool() const { return FirstTool<TSpectrumMarkTool>(Chart()); }

void TMarkPeakAction::ExecuteTarget(TObject* Target) {
  if (TSpectrumMarkTool* tool = GetMarkTool()) {
    tool->SetActive(true);
    tool->SetMarkMode(mmSingle);
  }
}

TActiveSpectrumMarkingAction::TActiveSpectrumMarkingAction(TComponent* AOwner) : TMarkPeakAction(AOwner) {
  setCheckable(true);
  // Replaces the caption and hint that the TMarkPeakAction constructor has just set.
  SetCaptionAndHint(*this, "Mark values", "Enables value marking cursor");
}

void TActiveSpectrumMarkingAction::ExecuteTarget(TObject* Target) { ToggleCursor(GetMarkTool()); }

void TActiveSpectrumMarkingAction::UpdateTarget(TObject* Target) { ShowCursorState(*this, GetMarkTool()); }

TFilterMarkedPeaksAction::TFilterMarkedPeaksAction(TComponent* AOwner) : TMarkPeakAction(AOwner) {
  SetCaptionAndHint(*this, "Filter peaks", "Filter all marked peaks.");
}

void TFilterMarkedPeaksAction::ExecuteTarget(TObject* Target) {
  if (TSpectrumMarkTool* tool = GetMarkTool()) tool->FilterMarkedPeaks();
}

TFilterModeAction::TFilterModeAction(TComponent* AOwner) : TMarkPeakAction(AOwner) {
  setCheckable(true);
  SetCaptionAndHint(*this, "Filter peak", "Filters the selected peak from the time signal.");
}

void TFilterModeAction::ExecuteTarget(TObject* Target) {
  TSpectrumMarkTool* tool = GetMarkTool();
  if (!tool) return;
  // The check mark is not touched here; it follows the tool's mode at the next Update.
  tool->SetPeakFilterMode(!tool->PeakFilterMode());
  // Runs when the mode is switched off as well as on, and only if the tool's spectrum is a
  // TStaticSpectrumAnalyzer; a null spectrum fails the cast and is skipped.
  if (auto* analyzer = dynamic_cast<TStaticSpectrumAnalyzer*>(tool->GetSpectrum()))
    analyzer->Peaks()->Interpolation()->SetMethod(imNumeric);
}

void TFilterModeAction::UpdateTarget(TObject* Target) {
  if (TSpectrumMarkTool* tool = GetMarkTool()) SetChecked(tool->PeakFilterMode());
}

TLogarithmicYAxisAction::TLogarithmicYAxisAction(TComponent* AOwner) : TSpectrumChartAction(AOwner) {
  setCheckable(true);
  SetCaptionAndHint(*this, "Log amplitude", "Show amplitude in [dB]");
}

// All analyzers get the opposite of the action's check mark, not of their own setting. With the
// mark off, one logarithmic and one linear analyzer both end up logarithmic. The mark is flipped
// last because the loop reads it in every round.
void TLogarithmicYAxisAction::ExecuteTarget(TObject* Target) {
  TSpectrumChart* chart = Chart();
  TSpectrumTeeCollection* items = chart->GetSpectrums();
  for (int i = 0; i < items->Count(); ++i)
    if (TSpectrumAnalyzer* a = ItemAnalyzer(*items->GetItem(i))) {
      a->SetLogarithmic(!Checked());
      a->Recalculate();
    }
  // Follows the recalculation of all spectra, since a peak held on the linear scale does not fit
  // one in decibels, nor the reverse.
  ResetPeakHoldTools(chart);
  SetChecked(!Checked());
}

// The first item with a spectrum analyzer decides the mark for the whole chart. If there is none,
// the mark keeps its last state.
void TLogarithmicYAxisAction::UpdateTarget(TObject* Target) {
  if (!Chart()) return;
  TSpectrumTeeCollection* items = Chart()->GetSpectrums();
  for (int i = 0; i < items->Count(); ++i)
    if (TSpectrumAnalyzer* a = ItemAnalyzer(*items->GetItem(i))) {
      SetChecked(a->Logarithmic());
      return;
    }
}

// ---------------------------------------------------------------------------------------------
// Signal chart actions

TActiveSignalMarkingAction::TActiveSignalMarkingAction(TComponent* AOwner) : TSignalMarkAction(AOwner) {
  setCheckable(true);
  SetCaptionAndHint(*this, "Mark values", "Enables value marking cursor");
}

TSignalMarkTool* TActiveSignalMarkingAction::GetMarkTool() const { return FirstTool<TSignalMarkTool>(Chart()); }

void TActiveSignalMarkingAction::ExecuteTarget(TObject* Target) { ToggleCursor(GetMarkTool()); }

void TActiveSignalMarkingAction::UpdateTarget(TObject* Target) { ShowCursorState(*this, GetMarkTool()); }

// ---------------------------------------------------------------------------------------------
// Chart pack actions

TChartActionCopyWMF::TChartActionCopyWMF(TComponent* AOwner) : TChartAction(AOwner) {
  SetCaptionAndHint(*this, "Copy", "Copy chart to clipboard");
}

void TChartActionCopyWMF::ExecuteTarget(TObject* Target) {
  TChart* chart = Chart();
  TCursorMarkTool* tool = FindCursorMarkTool(chart);
  // The cursor's state is remembered so that one already off stays off after the copy. A chart
  // without a cursor mark tool is copied as it is.
  const bool active = tool && tool->CursorActive();
  if (tool) tool->SetCursorActive(false);
  CopyChartToClipboard(*chart);  // an error leaves the cursor off, as the copy found it
  if (tool) tool->SetCursorActive(active);
}

TPeakScaleResetAction::TPeakScaleResetAction(TComponent* AOwner) : TChartAction(AOwner) {
  SetCaptionAndHint(*this, "Reset peak scale", "Reset left axis, if auto peak scaled.");
}

void TPeakScaleResetAction::ExecuteTarget(TObject* Target) {
  TChart* chart = Chart();
  int pos = 0;
  // Serves only as a test, before anything is changed: a scale tool of any mode passes, while the
  // reset below touches just those in peak-hold mode. That reset counts from its own position, so
  // pos is not used again.
  if (!FindAxisScaleTool(chart, pos)) RaiseKalvoError("TAxisScaleTool not found in " + chart->Name() + ".Tools");
  ResetPeakHoldTools(chart);
  // A zoomed chart gets its zoom undone; the bottom axis is set to automatic only when there is no
  // zoom to undo.
  if (chart->Zoomed()) chart->UndoZoom();
  else chart->BottomAxis().SetAutomatic(true);
  chart->Invalidate();
}

TSpectrogramPeakScaleAction::TSpectrogramPeakScaleAction(TComponent* AOwner) : TChartAction(AOwner) {
  SetCaptionAndHint(*this, "Reset peak scale", "Reset peak-scale, if auto peak scaled.");
}

void TSpectrogramPeakScaleAction::ExecuteTarget(TObject* Target) {
  if (TKalGridSeries* grid = FindGridSeries(Chart())) grid->ColorPalette()->ResetRange();
}

TSharpContrastAction::TSharpContrastAction(TComponent* AOwner) : TChartAction(AOwner) {
  SetCaptionAndHint(*this, "Sharp contrast", "Enables sharp color transitions for three color model.");
  setCheckable(true);
}

void TSharpContrastAction::ExecuteTarget(TObject* Target) {
  // The action's own mark is the source of the state, not the palette. It is flipped first so that
  // the next line passes on the new value: from off, the palette receives true. The mark flips
  // even if the chart has no grid series.
  SetChecked(!Checked());
  if (TKalGridSeries* grid = FindGridSeries(Chart())) grid->ColorPalette()->SetSharpContrast(Checked());
}

TSwapColorsAction::TSwapColorsAction(TComponent* AOwner) : TChartAction(AOwner) {
  SetCaptionAndHint(*this, "Swap colors", "Swaps top and bottom colors.");
}

void TSwapColorsAction::ExecuteTarget(TObject* Target) {
  if (TKalGridSeries* grid = FindGridSeries(Chart())) grid->ColorPalette()->SwapColors();
}

TChartActionEditor::TChartActionEditor(TComponent* AOwner) : TChartAction(AOwner) {
  SetCaptionAndHint(*this, "Edit chart...", "Edit chart");
}

void TChartActionEditor::DeclareProperties(TPropertyBuilder<TChartActionEditor>& P) {
  P.Component("ChartEditor", &TChartActionEditor::ChartEditor, &TChartActionEditor::SetChartEditor);
}

// Assigns an editor owned elsewhere, so it is watched for destruction but not freed here. It takes
// precedence over the action's own editor.
void TChartActionEditor::SetChartEditor(TChartEditor* Value) {
  if (Value == FChartEditor) return;
  if (FChartEditor) FChartEditor->RemoveFreeNotification(this);
  FChartEditor = Value;
  if (FChartEditor) FChartEditor->FreeNotification(this);
}

void TChartActionEditor::Notification(TComponent* AComponent, TOperation Operation) {
  TChartAction::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FChartEditor) FChartEditor = nullptr;
  // FOwnEditor is not registered with FreeNotification in this code; clearing it rests on the
  // notification an owner receives when a component it owns is removed.
  if (AComponent == FOwnEditor) FOwnEditor = nullptr;
}

void TChartActionEditor::ExecuteTarget(TObject* Target) {
  TChartEditor* editor = FChartEditor;
  if (!editor) {
    // Created at the first run without an assigned editor, then reused. The action is its owner.
    if (!FOwnEditor) FOwnEditor = new TChartEditor(this);
    editor = FOwnEditor;
  }
  // Set on every run, because the action may have been bound to another chart since the last one
  // and an assigned editor may serve several actions.
  editor->SetChart(Chart());
  editor->Execute();
}

// ---------------------------------------------------------------------------------------------
// TSignalSeriesDialog

TSignalSeriesDialog::~TSignalSeriesDialog() { SetAnalysisChart(nullptr); }

void TSignalSeriesDialog::DeclareProperties(TPropertyBuilder<TSignalSeriesDialog>& P) {
  P.Component("AnalysisChart", &TSignalSeriesDialog::AnalysisChart, &TSignalSeriesDialog::SetAnalysisChart);
}

// Follows the same pairing of registration and removal as BindChart; the destructor passes null to
// withdraw the last registration.
void TSignalSeriesDialog::SetAnalysisChart(TAnalysisChart* Value) {
  if (Value == FAnalysisChart) return;
  if (FAnalysisChart) FAnalysisChart->RemoveFreeNotification(this);
  FAnalysisChart = Value;
  if (FAnalysisChart) FAnalysisChart->FreeNotification(this);
}

void TSignalSeriesDialog::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Comparing with the current chart matters, as notifications can also arrive for other
  // components.
  if (Operation == opRemove && AComponent == FAnalysisChart) FAnalysisChart = nullptr;
}

}  // namespace kalvo
