// The cross-spectrum charts (view 12): cross spectra, coherence and transfer functions of slots.
#pragma once

#include "analyzer/chartforms/ChartForm.h"

namespace kalvo {

class TCrossSpectrumChartsForm : public TSlotChartForm {
public:
  TCrossSpectrumChartsForm() : TSlotChartForm("TCrossSpectrumChartsForm") {}
};

}  // namespace kalvo
