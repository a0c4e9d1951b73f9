// The spectrogram charts (views 4 to 7: waterfall, spectrogram, its analysis and its surface).
#pragma once

#include "analyzer/chartforms/ChartForm.h"

namespace kalvo {

class TSpectrogramChartsForm : public TChartForm {
public:
  TSpectrogramChartsForm() : TChartForm("TSpectrogramChartsForm") {}
  /// Shows the spectrograms of the slots in view Mode.
  virtual void ShowSpectrograms(TViewMode Mode) {}
};

}  // namespace kalvo
