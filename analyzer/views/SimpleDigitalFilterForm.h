// The simple digital filter designer (view 13).
#pragma once

#include "analyzer/chartforms/ChartForm.h"

namespace kalvo {

class TSimpleDigitalFilterForm : public TChartForm {
public:
  TSimpleDigitalFilterForm() : TChartForm("TSimpleDigitalFilterForm") {}
};

}  // namespace kalvo
