// Base of the chart forms: each shows one or more view modes in a panel that it docks into its
// host's view area. Chart forms never know where data comes from: the host gives them the slot
// list and a callback that returns a slot's signal or spectrum.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QWidget;

namespace kalvo {

class TAnalysis;
class TSlotList;

/// A view mode of the analyzer; the chart forms receive these numbers.
using TViewMode = uint8_t;
enum : TViewMode {
  vmTimeSignal = 0,
  vmFrequencySpectrum = 1,
  vmSignalAndSpectrum = 2,
  vmAveragedSpectrum = 3,
  vmWaterfall = 4,
  vmSpectrogram = 5,
  vmSpectrogramAnalysis = 6,
  vmSpectrogramSurface = 7,
  vmOrbital = 11,
  vmCrossSpectrum = 12,
  vmSimpleFilter = 13,
  vmSignalGenerator = 16,
};

/// The window a chart form docks its panel into.
class TViewHost {
public:
  virtual ~TViewHost() = default;
  /// Shows Panel in the view area in place of the panel shown before.
  virtual void DockViewPanel(QWidget* Panel) = 0;
};

/// Returns the analysis object of a slot: its signal, or its spectrum when Spectrum is set;
/// nullptr when there is none.
using TGetSlotAnalysisEvent = std::function<TAnalysis*(int SlotIndex, bool Spectrum)>;
/// A chart form's controls have changed (the host updates its chart series actions).
using TControlsUpdateEvent = std::function<void()>;

/// A chart form: its panel, the slot list it shows and the view mode it is set up for.
class TChartForm {
public:
  /// Name: the form's class name (the panel's object name).
  explicit TChartForm(const std::string& Name);
  virtual ~TChartForm();
  TChartForm(const TChartForm&) = delete;
  TChartForm& operator=(const TChartForm&) = delete;

  /// The panel the host docks (of the view set up last); owned by the form.
  virtual QWidget* Panel() const { return FPanel; }
  TSlotList* SlotList() const { return FSlotList; }
  void SetSlotList(TSlotList* Value) { FSlotList = Value; }
  TViewMode ViewMode() const { return FViewMode; }
  /// Sets the form up for Mode and docks its panel into Host.
  virtual void SetupView(TViewMode Mode, TViewHost& Host);
  /// Caption of the panel in Mode.
  virtual std::string PanelCaption(TViewMode Mode) const;
  /// The caption of the view set up last.
  virtual std::string Caption() const;

  // Hooks of the host. A form that shows slots overrides them; the others keep these defaults
  // and show their empty panel.
  /// Shows or hides the slot's series in the form's chart ChartIndex.
  virtual void SetSlotShown(int Slot, int ChartIndex, bool Shown) {}
  /// The slot's series is shown in chart ChartIndex.
  virtual bool SlotShown(int Slot, int ChartIndex) const { return false; }
  /// Reads the charts into the form's controls, then tells the host (the controls-updated or
  /// change callback).
  virtual void UpdateControls() {}
  /// The host's selected slot has changed: the form shows what belongs to it.
  virtual void SelectedSlotChanged() {}

protected:
  void SetViewMode(TViewMode Mode) { FViewMode = Mode; }

private:
  QWidget* FPanel;
  QLabel* FCaption;
  TSlotList* FSlotList = nullptr;
  TViewMode FViewMode = vmTimeSignal;
};

/// A chart form that shows slots' analyses: it asks the host for them and tells it when its
/// controls change.
class TSlotChartForm : public TChartForm {
public:
  using TChartForm::TChartForm;
  void SetOnControlsUpdate(TControlsUpdateEvent Value) { FOnControlsUpdate = std::move(Value); }
  void SetOnGetSlotAnalysis(TGetSlotAnalysisEvent Value) { FOnGetSlotAnalysis = std::move(Value); }
  const TControlsUpdateEvent& OnControlsUpdate() const { return FOnControlsUpdate; }
  const TGetSlotAnalysisEvent& OnGetSlotAnalysis() const { return FOnGetSlotAnalysis; }
  /// Tells the host that the controls changed.
  void UpdateControls() override {
    if (FOnControlsUpdate) FOnControlsUpdate();
  }
  void SelectedSlotChanged() override { UpdateControls(); }

private:
  TControlsUpdateEvent FOnControlsUpdate;
  TGetSlotAnalysisEvent FOnGetSlotAnalysis;
};

/// The name of a view mode as the view panels show it; empty for an unused number.
std::string ViewModeName(TViewMode Mode);

}  // namespace kalvo
