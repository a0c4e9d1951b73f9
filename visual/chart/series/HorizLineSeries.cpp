/*
 * Draws and hit-tests a line whose points come from the inherited data view with the axes
 * exchanged: Y goes through the horizontal map and X through the vertical one. Range, drawing and
 * clicking must keep the same exchange, or the axes, the line and the hits would disagree.
 */
#include "visual/chart/series/HorizLineSeries.h"

#include <QPainter>
#include <cmath>

#include "visual/chart/Chart.h"
#include "visual/chart/ChartPlot.h"

namespace kalvo {

bool TKalHorizLineSeries::CalcDataRange(bool Horizontal, bool PositiveOnly, double& Min, double& Max) const {
  return TChartSeries::CalcDataRange(!Horizontal, PositiveOnly, Min, Max);
}

void TKalHorizLineSeries::DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const {
  if (!ParentChart()) return;
  const TChartDataView view = View();
  const TAxisMap& h = HorizMap(Geometry);
  const TAxisMap& v = VertMap(Geometry);
  Canvas.setPen(QPen(ToQColor(SeriesColor()), Geometry.PenWidth()));
  TClippedLine line(Canvas, Geometry.ClipRect());
  for (int64_t i = 0; i < view.Count; ++i) {
    const double x = view.Y(i), y = view.X(i);
    if (!std::isfinite(x) || !std::isfinite(y)) {
      line.Break();
      continue;
    }
    line.Add(QPointF(h.ToPixel(x), v.ToPixel(y)));
  }
}

// The distance is taken to the points, not to the line between them. For a point at pixel (100,
// 50) a click at (102, 52) is about 2.83 away and hits.
int TKalHorizLineSeries::Clicked(int X, int Y) const {
  if (!ParentChart()) return -1;
  const TChartGeometry& g = ParentChart()->Geometry();
  const TChartDataView view = View();
  constexpr double kNear = 3;
  int best = -1;
  double bestDistance = kNear;
  for (int64_t i = 0; i < view.Count; ++i) {
    const double d = std::hypot(HorizMap(g).ToPixel(view.Y(i)) - X, VertMap(g).ToPixel(view.X(i)) - Y);
    // Of equally near points the later one wins; a point with a NaN coordinate fails this test.
    if (d <= bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

namespace {

// Saved charts name their series classes.
struct THorizLineSeriesClass {
  THorizLineSeriesClass() { RegisterClasses({&TKalHorizLineSeries::StaticClass()}); }
  ~THorizLineSeriesClass() { UnRegisterClasses({&TKalHorizLineSeries::StaticClass()}); }
} HorizLineSeriesClass;

}  // namespace

}  // namespace kalvo
