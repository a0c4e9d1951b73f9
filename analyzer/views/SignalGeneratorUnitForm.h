// The signal generator view (view 16).
#pragma once

#include "analyzer/chartforms/ChartForm.h"

namespace kalvo {

class TSignalGeneratorUnitForm : public TChartForm {
public:
  TSignalGeneratorUnitForm() : TChartForm("TSignalGeneratorUnitForm") {}
};

}  // namespace kalvo
