/*
 * Draws each visible point as an unfilled circle plus optional labels, draws a matching legend
 * symbol, and registers the class during static initialisation.
 */
#include "visual/chart/series/PointSeries.h"

#include <QPainter>

namespace kalvo {

void TPointSeries::DeclareProperties(TPropertyBuilder<TPointSeries>& P) {
  // The defaults here repeat the field initialisers in the header; change both together.
  P.Int("PointerSize", &TPointSeries::PointerSize, &TPointSeries::SetPointerSize, 4);
  P.Bool("MarksVisible", &TPointSeries::MarksVisible, &TPointSeries::SetMarksVisible, true);
}

void TPointSeries::SetPointerSize(int Value) {
  // Sizes below 1 become 1, so 0 or -3 still gives a visible circle.
  FPointerSize = Value < 1 ? 1 : Value;
  Repaint();
}

void TPointSeries::SetMarksVisible(bool Value) {
  FMarksVisible = Value;
  Repaint();
}

void TPointSeries::DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const {
  if (!ParentChart()) return;
  const double r = FPointerSize * Geometry.Scale;
  const QRectF clip = Geometry.ClipRect();
  Canvas.setBrush(Qt::NoBrush);
  for (int i = 0; i < Count(); ++i) {
    QPointF p;
    const TColor c = PointColor(i);
    // PointPixel must run before the clip test, which reads the p it fills; only the centre is
    // tested, so a circle may overlap the clip edge.
    if (c == clNone || !PointPixel(i, Geometry, p) || !clip.contains(p)) continue;
    Canvas.setPen(QPen(ToQColor(c), Geometry.PenWidth(1.5)));
    Canvas.drawEllipse(p, r, r);
  }
  if (FMarksVisible) DrawLabels(Canvas, Geometry);
}

void TPointSeries::DrawLegendSymbol(QPainter& Canvas, const QRect& Rect, int, double Scale) const {
  Canvas.setPen(QPen(ToQColor(SeriesColor()), 1.5 * Scale));
  Canvas.setBrush(Qt::NoBrush);
  // Scaled as in DrawValues: size 4 at Scale 2 gives radius 8.
  const double r = FPointerSize * Scale;
  Canvas.drawEllipse(QPointF(Rect.center()), r, r);
}

namespace {
struct TPointSeriesClasses {
  TPointSeriesClasses() { RegisterClasses({&TPointSeries::StaticClass()}); }
  ~TPointSeriesClasses() { UnRegisterClasses({&TPointSeries::StaticClass()}); }
} PointSeriesClasses;
}  // namespace

}  // namespace kalvo
