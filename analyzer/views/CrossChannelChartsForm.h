// The cross-spectrum charts (view 12): cross spectra, coherence and transfer functions of slots.
// Until the charts are built the form shows its empty panel and keeps the shown flags of its
// upper (0) and lower (1) chart.
#pragma once

#include <map>
#include <utility>

#include "analyzer/chartforms/ChartForm.h"

namespace kalvo {

class TCrossSpectrumChartsForm : public TSlotChartForm {
public:
  TCrossSpectrumChartsForm() : TSlotChartForm("TCrossSpectrumChartsForm") {}
  void SetSlotShown(int Slot, int ChartIndex, bool Shown) override {
    FShown[{Slot, ChartIndex}] = Shown;
    UpdateControls();
  }
  bool SlotShown(int Slot, int ChartIndex) const override {
    auto it = FShown.find({Slot, ChartIndex});
    return it != FShown.end() && it->second;
  }

private:
  std::map<std::pair<int, int>, bool> FShown;
};

}  // namespace kalvo
