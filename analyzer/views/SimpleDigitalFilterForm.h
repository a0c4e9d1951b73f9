// The simple digital filter designer (view 13).
#pragma once

#include "analyzer/chartforms/ChartForm.h"

namespace kalvo {

class TSimpleDigitalFilterForm : public TChartForm {
public:
  TSimpleDigitalFilterForm() : TChartForm("TSimpleDigitalFilterForm") {}
  /// The signal the designed filter is tried on (the selected slot's demultiplexer).
  void SetInput(TAnalysis* Value) { FInput = Value; }
  TAnalysis* Input() const { return FInput; }

private:
  TAnalysis* FInput = nullptr;
};

}  // namespace kalvo
