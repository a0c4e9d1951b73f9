// The orbital X-Y chart (view 11).
#pragma once

#include "analyzer/chartforms/ChartForm.h"

namespace kalvo {

class TOrbitalAnalysisForm : public TChartForm {
public:
  TOrbitalAnalysisForm() : TChartForm("TOrbitalAnalysisForm") {}
  /// Called after the form's controls changed a slot's flags.
  void SetOnChange(TControlsUpdateEvent Value) { FOnChange = std::move(Value); }
  const TControlsUpdateEvent& OnChange() const { return FOnChange; }

private:
  TControlsUpdateEvent FOnChange;
};

}  // namespace kalvo
