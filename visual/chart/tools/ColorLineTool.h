// A fixed line across the plot at one value of an axis: a horizontal line for a vertical axis, a
// vertical one for a horizontal axis. It marks levels and band edges; it is not dragged.
#pragma once

#include <memory>

#include "visual/chart/ChartStyle.h"
#include "visual/chart/ChartTool.h"

namespace kalvo {

class TColorLineTool : public TChartTool {
  KALVO_CLASS(TColorLineTool, TChartTool)

  explicit TColorLineTool(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TColorLineTool>& P);

  double Value() const { return FValue; }
  void SetValue(double Value);
  /// The axis Value belongs to (asLeft by default).
  TAxisSide Axis() const { return FAxis; }
  void SetAxis(TAxisSide Value);
  TChartPen* Pen() const { return FPen.get(); }

  /// Drawn over the series, clipped to the plot; nothing when Value lies outside the axis range.
  void ChartAfterDraw(QPainter& Canvas, const TChartGeometry& Geometry) override;

private:
  void Repaint();
  int AxisIndex() const { return FAxis; }
  void SetAxisIndex(int Value) { SetAxis(static_cast<TAxisSide>(Value)); }

  std::unique_ptr<TChartPen> FPen;
  double FValue = 0;
  TAxisSide FAxis = asLeft;
};

}  // namespace kalvo
