/*
 * Keeps a tool's membership in a chart by leaving both joining and leaving to TChart, which as a
 * friend can write the tool's parent pointer.
 */
#include "visual/chart/ChartTool.h"

#include "visual/chart/Chart.h"

namespace kalvo {

TChartTool::~TChartTool() {
  if (FParentChart) FParentChart->RemoveTool(this);
}

void TChartTool::DeclareProperties(TPropertyBuilder<TChartTool>& P) {
  P.Bool("Active", &TChartTool::Active, &TChartTool::SetActive, true);
}

TComponent* TChartTool::GetParentComponent() { return FParentChart; }

void TChartTool::SetParentComponent(TComponent* Value) { SetParentChart(dynamic_cast<TChart*>(Value)); }

void TChartTool::SetParentChart(TChart* Value) {
  if (Value == FParentChart) return;
  // A null Value here implies a current parent, since equal pointers returned above.
  if (Value)
    Value->AddTool(this);
  else
    FParentChart->RemoveTool(this);
}

void TChartTool::SetActive(bool Value) {
  FActive = Value;
  if (FParentChart) FParentChart->Invalidate();
}

}  // namespace kalvo
