// Chart actions: the menu and tool-bar commands the programs put next to their charts (the mark
// cursor, single-peak marking, peak filtering, decibels, peak-hold resets, copying, the chart
// editor and the colour-grid commands). Each finds the tool or series it works on in its chart
// when it runs, so it keeps working when tools come and go.
//
// An action is a QAction and a component: triggering it runs Execute (OnExecute when set, else
// ExecuteTarget on its chart), errors shown through the message service; Update (OnUpdate when
// set, else UpdateTarget) sets its enabled and checked state, and a TChartActionList runs the
// Update of all its actions from one routine on a short timer. The checked state is the action's
// own: triggering never toggles it, only the action's code does.
#pragma once

#include <QAction>
#include <QTimer>
#include <string>
#include <vector>

#include "numeric/storage/AbstractKalvo.h"
#include "platform/rtl/Components.h"

namespace kalvo {

class TAnalysisChart;
class TAxisScaleTool;
class TChart;
class TChartEditor;
class TCursorMarkTool;
class TKalGridSeries;
class TSignalChart;
class TSignalMarkTool;
class TSpectrumChart;
class TSpectrumMarkTool;

/// The class library's action: caption, hint, checked, enabled, visible, category and the two
/// events, over a QAction.
class TKalAction : public QAction, public TComponent {
  KALVO_CLASS(TKalAction, TComponent)

  explicit TKalAction(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TKalAction>& P);

  std::string Caption() const { return text().toStdString(); }
  void SetCaption(const std::string& Value) { setText(QString::fromStdString(Value)); }
  std::string Hint() const { return toolTip().toStdString(); }
  void SetHint(const std::string& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool Value) { setEnabled(Value); }
  bool Visible() const { return isVisible(); }
  void SetVisible(bool Value) { setVisible(Value); }
  const std::string& Category() const { return FCategory; }
  void SetCategory(const std::string& Value) { FCategory = Value; }

  /// The target the action works on (its chart); nil when none.
  virtual TObject* Target() const { return nullptr; }
  /// Target is the one this action works on.
  virtual bool HandlesTarget(TObject* Target) { return false; }
  /// Enabled and checked state for Target; nothing in the base.
  virtual void UpdateTarget(TObject* Target) {}
  /// The command on Target; nothing in the base.
  virtual void ExecuteTarget(TObject* Target) {}
  /// OnUpdate when set, else UpdateTarget of a target the action handles.
  void Update();
  /// OnExecute when set, else ExecuteTarget of a target the action handles. Errors pass on.
  void Execute();

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

private:
  bool FChecked = false;
  std::string FCategory;
};

/// Actions updated together from one routine, on a timer while the list lives (the class
/// library's idle-time update).
class TChartActionList : public QObject {
public:
  /// Interval of the update timer in milliseconds.
  static constexpr int kUpdateInterval = 150;

  explicit TChartActionList(QObject* Parent = nullptr);
  /// Adds Action (not owned; a freed action leaves the list).
  void Add(TKalAction* Action);
  int Count() const { return static_cast<int>(FActions.size()); }
  TKalAction* Actions(int Index) const { return FActions.at(static_cast<size_t>(Index)); }
  /// Update of every action, in order: the one routine that sets their state.
  void UpdateActions();
  QTimer& Timer() { return FTimer; }

private:
  std::vector<TKalAction*> FActions;
  QTimer FTimer;
};

/// An action bound to one chart, cleared when that chart is freed. Typed subclasses publish it
/// as their Chart.
class TChartBoundAction : public TKalAction {
  KALVO_CLASS(TChartBoundAction, TKalAction)

  explicit TChartBoundAction(TComponent* AOwner) : TKalAction(AOwner) {}
  ~TChartBoundAction() override;
  TObject* Target() const override;
  /// Chart assigned and Target is it.
  bool HandlesTarget(TObject* Target) override;

protected:
  TChart* BoundChart() const { return FChart; }
  void BindChart(TChart* Value);
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TChart* FChart = nullptr;
};

/// The chart pack's chart action: any chart; enabled while it has one.
class TChartAction : public TChartBoundAction {
  KALVO_CLASS(TChartAction, TChartBoundAction)

  explicit TChartAction(TComponent* AOwner) : TChartBoundAction(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TChartAction>& P);
  TChart* Chart() const { return BoundChart(); }
  void SetChart(TChart* Value) { BindChart(Value); }
  /// Enabled := Chart assigned.
  void UpdateTarget(TObject* Target) override;
};

/// Action on a spectrum chart.
class TSpectrumChartAction : public TChartBoundAction {
  KALVO_CLASS(TSpectrumChartAction, TChartBoundAction)

  explicit TSpectrumChartAction(TComponent* AOwner) : TChartBoundAction(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSpectrumChartAction>& P);
  TSpectrumChart* Chart() const;
  void SetChart(TSpectrumChart* Value);
};

/// Action on a signal chart.
class TSignalChartAction : public TChartBoundAction {
  KALVO_CLASS(TSignalChartAction, TChartBoundAction)

  explicit TSignalChartAction(TComponent* AOwner) : TChartBoundAction(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalChartAction>& P);
  TSignalChart* Chart() const;
  void SetChart(TSignalChart* Value);
};

/// "Single peak": the spectrum mark tool becomes active and marks single peaks.
class TMarkPeakAction : public TSpectrumChartAction {
  KALVO_CLASS(TMarkPeakAction, TSpectrumChartAction)

  explicit TMarkPeakAction(TComponent* AOwner);
  /// The first spectrum mark tool of Chart; nil without chart or tool.
  TSpectrumMarkTool* GetMarkTool() const;
  void ExecuteTarget(TObject* Target) override;
};

/// "Mark values": the spectrum mark tool's cursor on and off.
class TActiveSpectrumMarkingAction : public TMarkPeakAction {
  KALVO_CLASS(TActiveSpectrumMarkingAction, TMarkPeakAction)

  explicit TActiveSpectrumMarkingAction(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
  /// Checked := CursorActive; enabled with an active Series and a MarkSeries.
  void UpdateTarget(TObject* Target) override;
};

/// "Filter peaks": filters every marked peak.
class TFilterMarkedPeaksAction : public TMarkPeakAction {
  KALVO_CLASS(TFilterMarkedPeaksAction, TMarkPeakAction)

  explicit TFilterMarkedPeaksAction(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
};

/// "Filter peak": the mark tool's peak-filter mode on and off.
class TFilterModeAction : public TMarkPeakAction {
  KALVO_CLASS(TFilterModeAction, TMarkPeakAction)

  explicit TFilterModeAction(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

/// "Log amplitude": the chart's spectrum analyzers between linear and decibel amplitudes.
class TLogarithmicYAxisAction : public TSpectrumChartAction {
  KALVO_CLASS(TLogarithmicYAxisAction, TSpectrumChartAction)

  explicit TLogarithmicYAxisAction(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

/// Base of the signal chart's mark actions.
class TSignalMarkAction : public TSignalChartAction {
  KALVO_CLASS(TSignalMarkAction, TSignalChartAction)

  explicit TSignalMarkAction(TComponent* AOwner) : TSignalChartAction(AOwner) {}
};

/// "Mark values": the signal mark tool's cursor on and off.
class TActiveSignalMarkingAction : public TSignalMarkAction {
  KALVO_CLASS(TActiveSignalMarkingAction, TSignalMarkAction)

  explicit TActiveSignalMarkingAction(TComponent* AOwner);
  /// The first signal mark tool of Chart; nil without chart or tool.
  TSignalMarkTool* GetMarkTool() const;
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

/// "Copy": the chart on the clipboard (SVG and image), without the mark cursor's preview.
class TChartActionCopyWMF : public TChartAction {
  KALVO_CLASS(TChartActionCopyWMF, TChartAction)

  explicit TChartActionCopyWMF(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
};

/// "Reset peak scale": the peak-hold axis tools start again; the zoom is undone, or else the
/// bottom axis made automatic.
class TPeakScaleResetAction : public TChartAction {
  KALVO_CLASS(TPeakScaleResetAction, TChartAction)

  explicit TPeakScaleResetAction(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
};

/// "Reset peak scale" of a colour grid: its palette restarts its running range.
class TSpectrogramPeakScaleAction : public TChartAction {
  KALVO_CLASS(TSpectrogramPeakScaleAction, TChartAction)

  explicit TSpectrogramPeakScaleAction(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
};

/// "Sharp contrast": toggles its check mark and the grid palette's sharp contrast.
class TSharpContrastAction : public TChartAction {
  KALVO_CLASS(TSharpContrastAction, TChartAction)

  explicit TSharpContrastAction(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
};

/// "Swap colors": the grid palette's bottom and top colours change places.
class TSwapColorsAction : public TChartAction {
  KALVO_CLASS(TSwapColorsAction, TChartAction)

  explicit TSwapColorsAction(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
};

/// "Edit chart...": opens the chart editor on the chart. Without a ChartEditor of its own
/// choosing the action uses one it owns.
class TChartActionEditor : public TChartAction {
  KALVO_CLASS(TChartActionEditor, TChartAction)

  explicit TChartActionEditor(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TChartActionEditor>& P);
  TChartEditor* ChartEditor() const { return FChartEditor; }
  void SetChartEditor(TChartEditor* Value);
  void ExecuteTarget(TObject* Target) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TChartEditor* FChartEditor = nullptr;
  TChartEditor* FOwnEditor = nullptr;
};

/// Holds an analysis chart for the series dialogs of the programs.
class TSignalSeriesDialog : public TComponent {
  KALVO_CLASS(TSignalSeriesDialog, TComponent)

  explicit TSignalSeriesDialog(TComponent* AOwner) : TComponent(AOwner) {}
  ~TSignalSeriesDialog() override;
  static void DeclareProperties(TPropertyBuilder<TSignalSeriesDialog>& P);
  TAnalysisChart* AnalysisChart() const { return FAnalysisChart; }
  void SetAnalysisChart(TAnalysisChart* Value);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TAnalysisChart* FAnalysisChart = nullptr;
};

/// The first cursor mark tool of Chart (nil when none); EKalvoException
/// "TCursorMarkTool.Chart = nil" for a nil chart.
TCursorMarkTool* FindCursorMarkTool(TChart* Chart);
/// The next axis scale tool of Chart from position Pos (raised to 0 when negative); on success
/// Pos is just past it, so repeated calls go through all of them; nil when none is left.
/// EKalvoException "TAxisScaleTool.Chart = nil" for a nil chart.
TAxisScaleTool* FindAxisScaleTool(TChart* Chart, int& Pos);
/// The first grid series of Chart (nil when none); EKalvoException "TChartAction.Chart = nil"
/// for a nil chart.
TKalGridSeries* FindGridSeries(TChart* Chart);

}  // namespace kalvo
