// A line across the plot at one value of an axis: a horizontal line for a vertical axis, a
// vertical one for a horizontal axis. It marks levels, band edges and cursors; with AllowDrag on
// the mouse drags it along its axis (within the axis range).
#pragma once

#include <functional>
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
  /// The left button drags the line (pressed within a few pixels of it); off by default.
  bool AllowDrag() const { return FAllowDrag; }
  void SetAllowDrag(bool Value) { FAllowDrag = Value; }
  /// The line is being dragged.
  bool Dragging() const { return FDragging; }

  /// After each move of a drag (Value already set), and once when the drag ends.
  std::function<void(TColorLineTool*)> OnDragLine, OnEndDragLine;

  /// Drawn over the series, clipped to the plot; nothing when Value lies outside the axis range.
  void ChartAfterDraw(QPainter& Canvas, const TChartGeometry& Geometry) override;
  bool ChartMouse(const TChartMouse& Mouse) override;

private:
  /// Pixel X, Y lies within a few pixels of the drawn line.
  bool Near(int X, int Y) const;
  void Repaint();
  int AxisIndex() const { return FAxis; }
  void SetAxisIndex(int Value) { SetAxis(static_cast<TAxisSide>(Value)); }

  std::unique_ptr<TChartPen> FPen;
  double FValue = 0;
  TAxisSide FAxis = asLeft;
  bool FAllowDrag = false;
  bool FDragging = false;
};

}  // namespace kalvo
