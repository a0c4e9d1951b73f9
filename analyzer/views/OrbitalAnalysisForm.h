// The orbital X-Y chart (view 11). Until the chart is built the form shows its empty panel and
// keeps the shown flag of each slot (its one chart is chart 0).
#pragma once

#include <map>

#include "analyzer/chartforms/ChartForm.h"

namespace kalvo {

class TOrbitalAnalysisForm : public TChartForm {
public:
  TOrbitalAnalysisForm() : TChartForm("TOrbitalAnalysisForm") {}
  /// Called after the form's controls changed a slot's flags.
  void SetOnChange(TControlsUpdateEvent Value) { FOnChange = std::move(Value); }
  const TControlsUpdateEvent& OnChange() const { return FOnChange; }

  /// Docks the panel, then reports the change (the host's actions follow the form's flags).
  void SetupView(TViewMode Mode, TViewHost& Host) override {
    TChartForm::SetupView(Mode, Host);
    NotifyChange();
  }
  /// The slot's orbit is shown (a file was just opened into it).
  void ShowSlot(int Slot) { SetSlotShown(Slot, 0, true); }
  void SetSlotShown(int Slot, int ChartIndex, bool Shown) override {
    if (ChartIndex != 0) return;
    FShown[Slot] = Shown;
    NotifyChange();
  }
  bool SlotShown(int Slot, int ChartIndex) const override {
    auto it = FShown.find(Slot);
    return ChartIndex == 0 && it != FShown.end() && it->second;
  }
  /// Recomputes the slot's orbit signal from the slot's reader.
  void ComputeSlotSignal(int Slot) {}
  /// Reports a change to the host.
  void NotifyChange() {
    if (FOnChange) FOnChange();
  }
  void UpdateControls() override { NotifyChange(); }

private:
  TControlsUpdateEvent FOnChange;
  std::map<int, bool> FShown;
};

}  // namespace kalvo
