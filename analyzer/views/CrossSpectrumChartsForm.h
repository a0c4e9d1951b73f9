// The cross-spectrum charts (view 12): cross spectra, coherence and transfer functions of slots.
#pragma once

#include "analyzer/chartforms/ChartForm.h"

namespace kalvo {

// Keeps two callbacks on a chart form: the setters move them in and the getters hand them back by
// const reference. The class itself calls neither, and a reference obtained from it follows later
// replacements and ends with the form.
class TCrossSpectrumChartsForm : public TChartForm {
public:
  TCrossSpectrumChartsForm() : TChartForm("TCrossSpectrumChartsForm") {}
  void SetOnControlsUpdate(TControlsUpdateEvent Value) { FOnControlsUpdate = std::move(Value); }
  void SetOnGetSlotAnalysis(TGetSlotAnalysisEvent Value) { FOnGetSlotAnalysis = std::move(Value); }
  const TControlsUpdateEvent& OnControlsUpdate() const { return FOnControlsUpdate; }
  const TGetSlotAnalysisEvent& OnGetSlotAnalysis() const { return FOnGetSlotAnalysis; }

private:
  TControlsUpdateEvent FOnControlsUpdate;
  TGetSlotAnalysisEvent FOnGetSlotAnalysis;
};

}  // namespace kalvo
