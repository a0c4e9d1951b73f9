// A line series lying on its side: X values run along the vertical axis and Y values along the
// horizontal one, so that a spectrum filled as usual (X frequency, Y amplitude) is drawn with the
// frequency running upwards beside a chart whose vertical axis is frequency.
#pragma once

#include "visual/chart/ChartSeries.h"

namespace kalvo {

class TKalHorizLineSeries : public TChartSeries {
  KALVO_CLASS(TKalHorizLineSeries, TChartSeries)

  explicit TKalHorizLineSeries(TComponent* AOwner) : TChartSeries(AOwner) {}

  /// The vertical axis holds the X values, the horizontal one the Y values.
  bool CalcDataRange(bool Horizontal, bool PositiveOnly, double& Min, double& Max) const override;
  /// One line through the points in their order; a point that is not finite breaks it.
  void DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const override;
  int Clicked(int X, int Y) const override;
};

}  // namespace kalvo
