// A line series for very long data: when far more points are visible than the horizontal axis
// has pixels, each block of points is drawn as its maximum and minimum, and everything is one
// polyline.
#pragma once

#include <memory>

#include "visual/chart/ChartSeries.h"
#include "visual/chart/ChartStyle.h"

namespace kalvo {

class TKalFastLineSeries : public TChartSeries {
  KALVO_CLASS(TKalFastLineSeries, TChartSeries)

  explicit TKalFastLineSeries(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TKalFastLineSeries>& P);
  void Assign(TPersistent* Source) override;
  static const char* EditorClassName() { return "TKalFastLineSeriesEditor"; }
  std::string GetEditorClassName() const override { return EditorClassName(); }

  /// Reduce to two points per block when the visible points outnumber the axis pixels three
  /// times over (never on a logarithmic horizontal axis).
  bool PixelDownSample() const { return FPixelDownSample; }
  void SetPixelDownSample(bool Value) { FPixelDownSample = Value; }
  /// The line: its width and transparency; a change of its colour becomes the series colour,
  /// which the line is drawn in. Drawn solid whatever its style says.
  TChartPen* LinePen() const { return FLinePen.get(); }
  /// The line takes the colour too.
  void SetSeriesColor(TColor Value) override;

  /// A wide line needs room at the plot's edges: w − (w − 2)/2 pixels for a pen w pixels wide.
  int PixelMargin() const override;
  void DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const override;
  void DrawLegendSymbol(QPainter& Canvas, const QRect& Rect, int Index, double Scale) const override;
  int Clicked(int X, int Y) const override { return HitTest(X, Y, true); }

private:
  bool FPixelDownSample = true;
  std::unique_ptr<TChartPen> FLinePen;
};

}  // namespace kalvo
