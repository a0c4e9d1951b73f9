// The orbital X-Y chart (view 11): for every slot it is set to show, the slot's current block as an
// orbit on a polar chart, angle against magnitude of a complex signal. The complex signal is the
// file's own samples when the file is complex; two neighbouring channels (X + jY) with the
// two-channel data format; otherwise one real channel and its Hilbert transform, so that a pure
// tone draws a circle. A reference circle whose radius follows the largest magnitude seen (a peak
// hold) gives the scale. The orbit signals come from the form's TOrbitalProcessing holder. The
// panel is docked into the host; the form is never a window.
#pragma once

#include <QPointer>
#include <map>
#include <memory>
#include <string>

#include "analyzer/chartforms/ChartForm.h"
#include "analyzer/chartforms/ChartHandling.h"
#include "analyzer/holders/OrbitalProcessing.h"

class QAction;
class QToolBar;

namespace kalvo {

class TChart;
class TChartEditor;
class TKalFloatEdit;
class TPolarSeries;
class TSignalChart;
class TSlotsToChartForm;

/// Ring increment of a polar plot whose outer ring is V: 2·g when V <= 10·g, else 5·g, with
/// g = 10^floor(log10(V / 5)) (found by dividing or multiplying by ten; an exact power of ten
/// above 1 gives one less). V <= 0 counts as 1.
double OrbitRingIncrement(double V);

class TOrbitalAnalysisForm : public TChartForm {
public:
  /// Builds the panel and its chart and binds the chart as chart 0 of the chart state.
  TOrbitalAnalysisForm();
  ~TOrbitalAnalysisForm() override;

  /// The host's control-refresh routine, called by NotifyChange.
  void SetOnChange(TControlsUpdateEvent Value) { FOnChange = std::move(Value); }
  const TControlsUpdateEvent& OnChange() const { return FOnChange; }

  /// Docks the panel into Host, binds SlotList, sizes the items, signals and flags to its slots,
  /// fixes the axes' minimum at 0, draws the circle and every shown slot.
  void SetupView(TViewHost& Host, TSlotList* SlotList);
  /// The chart forms' common entry: SetupView(Host, the bound slot list).
  void SetupView(TViewMode Mode, TViewHost& Host) override;
  QWidget* Panel() const override;
  std::string Caption() const override { return ViewModeName(vmOrbital); }

  /// Reads the slot's block and makes its orbit signal (complex file, two channels, or one
  /// channel and its Hilbert transform; 4x interpolated when asked), then draws it.
  void ComputeSlotSignal(int Slot);
  /// Sets the slot's show flag.
  void ShowSlot(int Slot);
  /// Sets the flag, draws or clears the slot, then NotifyChange.
  void SetSlotShown(int Slot, bool Shown);
  /// The host's hook: SetSlotShown(Slot, Shown) for chart 0, the form's one chart.
  void SetSlotShown(int Slot, int ChartIndex, bool Shown) override;
  /// The slot's flag in chart 0. A slot beyond the flags' count is shown: the next set-up gives
  /// the flags the slot list's count, which shows every slot.
  bool SlotShown(int Slot, int ChartIndex) const override;
  /// The host's hook: NotifyChange.
  void UpdateControls() override { NotifyChange(); }
  void SelectedSlotChanged() override { NotifyChange(); }
  /// Calls OnChange.
  void NotifyChange();
  /// Draws every shown slot and clears the others; then NotifyChange.
  void RefreshAll();
  /// Draws the slot's orbit signal into its polar series (made once per slot) and lets the
  /// circle's radius grow to 1.1 times the largest magnitude.
  void DrawOrbit(int Slot);
  /// The reference circle of the radius in CircleRadiusEdit, the axes' ends and the rings.
  void DrawCircle();
  /// After a settings load: CircleRadiusEdit := 0, so the peak hold starts again, without
  /// drawing. The circle and the axes' ends are drawn when the view is set up (a load sets up
  /// the view in use again); drawn now into a chart not on show, they would be saved with it
  /// and the chart would not save back what it loaded.
  void RestartPeakHold();
  /// Empties and deactivates the slot's series.
  void ClearSlotSeries(int Slot);
  /// The slots-to-chart dialog on the chart's flags; after OK the changed rows are shown or
  /// hidden and the legend follows the box.
  void SelectSeries(int ChartIndex, TChart* Chart);

  TSignalChart* Chart() const { return FChart; }
  /// The reference circle's series (found again by its name after the chart was read back).
  TPolarSeries* CircleSeries() const;
  TKalFloatEdit* CircleRadiusEdit() const { return FCircleRadiusEdit; }
  TChartHandling* ChartHandling() const { return FChartHandling.get(); }
  /// The holder that makes the orbit signals.
  TOrbitalProcessing* Processing() const { return FProcessing.get(); }
  TSignalList* SignalList() const { return FProcessing->SignalList(); }
  /// The polar series of a slot (nil before it was first drawn).
  TPolarSeries* SlotSeries(int Slot) const;
  const TVec& HilbertTaps() const { return FProcessing->HilbertTaps(); }
  TSignalRateConverter* RateConverter() const { return FProcessing->RateConverter(); }
  QToolBar* ToolBar() const { return FToolBar; }
  TSlotsToChartForm* SlotsToChartForm() const { return FSlotsToChart.get(); }

private:
  void BuildPanel();
  int SlotCount() const;
  bool SlotInRange(int Slot) const;
  void ResetPeakScale();
  void DrawCircleToggled();
  void RecomputeAll();

  std::unique_ptr<TChartHandling> FChartHandling;
  TControlsUpdateEvent FOnChange;

  QPointer<QWidget> FPanel;
  QToolBar* FToolBar = nullptr;
  TSignalChart* FChart = nullptr;
  mutable TPolarSeries* FCircleSeries = nullptr;
  TKalFloatEdit* FCircleRadiusEdit = nullptr;
  QAction* FDataFormatAction = nullptr;
  QAction* FInterpolationAction = nullptr;
  QAction* FDrawCircleAction = nullptr;
  std::unique_ptr<TChartEditor> FChartEditor;
  std::unique_ptr<TSlotsToChartForm> FSlotsToChart;
  std::unique_ptr<TOrbitalProcessing> FProcessing;
};

}  // namespace kalvo
