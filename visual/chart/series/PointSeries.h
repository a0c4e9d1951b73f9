// A series drawn as a pointer (a circle) at every point, with its texts beside the points: the
// series the mark tools show their marks in.
#pragma once

#include "visual/chart/ChartSeries.h"

namespace kalvo {

class TPointSeries : public TChartSeries {
  KALVO_CLASS(TPointSeries, TChartSeries)

  explicit TPointSeries(TComponent* AOwner) : TChartSeries(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TPointSeries>& P);

  /// Radius of the circles in pixels.
  int PointerSize() const { return FPointerSize; }
  void SetPointerSize(int Value);
  /// The texts beside the points are drawn.
  bool MarksVisible() const { return FMarksVisible; }
  void SetMarksVisible(bool Value);

  void DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const override;
  void DrawLegendSymbol(QPainter& Canvas, const QRect& Rect, int Index, double Scale) const override;

private:
  int FPointerSize = 4;
  bool FMarksVisible = true;
};

}  // namespace kalvo
