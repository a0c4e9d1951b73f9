// A vertical cursor across the plot at a value of the bottom axis: a position the program shows
// (where a playback is), not one the mouse drags.
#pragma once

#include <memory>

#include "visual/chart/ChartStyle.h"
#include "visual/chart/ChartTool.h"

namespace kalvo {

/// Drawn over the chart on the screen only, so that moving it repaints no series; nothing is
/// drawn while inactive or outside the bottom axis' range.
class TCursorTool : public TChartTool {
  KALVO_CLASS(TCursorTool, TChartTool)

  explicit TCursorTool(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TCursorTool>& P);
  static const char* Description() { return "Cursor"; }

  /// Value of the bottom axis the cursor stands at.
  double XValue() const { return FXValue; }
  void SetXValue(double Value);
  TChartPen* Pen() const { return FPen.get(); }

  void ChartDrawOverlay(QPainter& Canvas, const TChartGeometry& Geometry) override;
  bool DrawsContent() const override { return false; }

private:
  /// The columns the line covers on the screen now (empty when it is not drawn).
  QRect LineRect() const;
  void Repaint();

  std::unique_ptr<TChartPen> FPen;
  double FXValue = 0;
};

}  // namespace kalvo
