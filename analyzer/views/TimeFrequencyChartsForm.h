// The spectrogram charts (views 4 to 7: waterfall, spectrogram, its analysis and its surface).
#pragma once

#include "analyzer/chartforms/ChartForm.h"

namespace kalvo {

class TSpectrogramChartsForm : public TChartForm {
public:
  TSpectrogramChartsForm() : TChartForm("TSpectrogramChartsForm") {}
};

}  // namespace kalvo
