#include "visual/chart/series/PolarSeries.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "visual/chart/Chart.h"

namespace kalvo {

namespace {

constexpr double kDegree = std::numbers::pi / 180;
// Pixels between the outer ring and the angle labels.
constexpr double kLabelGap = 4;
constexpr int kHitDistance = 4;

const QColor kRingColor(200, 200, 200);
const QColor kGridColor(205, 205, 205);

// The text of a ring's radius: as many decimals as the step needs.
QString RadiusText(double Value, double Step) {
  if (Value != 0 && (std::fabs(Value) >= 1e6 || std::fabs(Value) < 1e-4)) return QString::number(Value, 'g', 4);
  const int decimals = Step >= 1 ? 0 : std::min(8, static_cast<int>(std::ceil(-std::log10(Step) - 1e-9)));
  return QString::number(Value, 'f', decimals);
}

QString AngleText(double Degrees) { return QString::number(Degrees, 'g', 6) + QChar(0x00B0); }

}  // namespace

bool TPolarFrame::ToPixel(double Angle, double Radius, QPointF& P) const {
  if (!std::isfinite(Angle) || !std::isfinite(Radius)) return false;
  const double t = (Radius - Minimum) / (Maximum - Minimum);
  const double a = Angle * kDegree;
  P = QPointF(Centre.x() + t * RadiusX * std::cos(a), Centre.y() - t * RadiusY * std::sin(a));
  return std::isfinite(P.x()) && std::isfinite(P.y());
}

void TPolarSeries::DeclareProperties(TPropertyBuilder<TPolarSeries>& P) {
  P.Bool("Circled", &TPolarSeries::Circled, &TPolarSeries::SetCircled, true);
  P.Double("AngleIncrement", &TPolarSeries::AngleIncrement, &TPolarSeries::SetAngleIncrement);
  P.Double("RadiusIncrement", &TPolarSeries::RadiusIncrement, &TPolarSeries::SetRadiusIncrement);
  P.Bool("CircleLabels", &TPolarSeries::CircleLabels, &TPolarSeries::SetCircleLabels, false);
  P.Bool("CloseCircle", &TPolarSeries::CloseCircle, &TPolarSeries::SetCloseCircle, true);
  P.Bool("PointerVisible", &TPolarSeries::PointerVisible, &TPolarSeries::SetPointerVisible, false);
}

void TPolarSeries::SetCircled(bool Value) {
  FCircled = Value;
  Repaint();
}

void TPolarSeries::SetAngleIncrement(double Value) {
  FAngleIncrement = std::isfinite(Value) && Value > 0 ? Value : 0;
  Repaint();
}

void TPolarSeries::SetRadiusIncrement(double Value) {
  FRadiusIncrement = std::isfinite(Value) && Value > 0 ? Value : 0;
  Repaint();
}

void TPolarSeries::SetCircleLabels(bool Value) {
  FCircleLabels = Value;
  Repaint();
}

void TPolarSeries::SetCloseCircle(bool Value) {
  FCloseCircle = Value;
  Repaint();
}

void TPolarSeries::SetPointerVisible(bool Value) {
  FPointerVisible = Value;
  Repaint();
}

double TPolarSeries::RingStep(double Minimum, double Maximum) const {
  const double span = Maximum - Minimum;
  // A given step that would crowd more than a hundred rings is not used.
  if (FRadiusIncrement > 0 && span / FRadiusIncrement <= 100) return FRadiusIncrement;
  if (!(span > 0) || !std::isfinite(span)) return 0;
  // About five rings: 1, 2 or 5 times a power of ten.
  const double raw = span / 5;
  const double g = std::pow(10.0, std::floor(std::log10(raw)));
  const double m = raw / g;
  return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * g;
}

TPolarFrame TPolarSeries::Frame(const TChartGeometry& Geometry) const {
  TPolarFrame f;
  const TAxisMap& map = HorizMap(Geometry);
  f.Minimum = map.Minimum();
  f.Maximum = map.Maximum();
  const QRectF plot = QRectF(Geometry.Plot).adjusted(0, 0, -1, -1);
  f.Centre = plot.center();
  double room = 2 * Geometry.Scale;
  if (FCircleLabels && ParentChart()) {
    const QFontMetricsF m(ParentChart()->font());
    room = (std::max(m.horizontalAdvance(AngleText(345)), m.height()) + kLabelGap + 2) * Geometry.Scale;
  }
  f.RadiusX = plot.width() / 2 - room;
  f.RadiusY = plot.height() / 2 - room;
  if (FCircled) f.RadiusX = f.RadiusY = std::min(f.RadiusX, f.RadiusY);
  f.Valid = f.RadiusX > 2 && f.RadiusY > 2 && f.Maximum > f.Minimum && std::isfinite(f.Maximum - f.Minimum);
  return f;
}

bool TPolarSeries::CalcDataRange(bool, bool PositiveOnly, double& Min, double& Max) const {
  double lo, hi;
  if (!Extent().Y.Get(PositiveOnly, lo, hi)) return false;
  Min = PositiveOnly ? lo : std::min(lo, 0.0);
  Max = hi;
  return true;
}

bool TPolarSeries::DrawsGrid() const {
  if (!ParentChart()) return false;
  for (int i = 0; i < ParentChart()->SeriesCount(); ++i) {
    const TChartSeries* s = ParentChart()->Series(i);
    if (s->Active() && dynamic_cast<const TPolarSeries*>(s)) return s == this;
  }
  return false;
}

void TPolarSeries::DrawGrid(QPainter& Canvas, const TChartGeometry& Geometry, const TPolarFrame& F) const {
  Canvas.save();
  Canvas.setBrush(Qt::NoBrush);
  // Spokes from the centre to the outer ring.
  Canvas.setPen(QPen(kGridColor, Geometry.PenWidth(), Qt::DotLine));
  const int spokes = FAngleIncrement > 0 ? static_cast<int>(std::floor(360 / FAngleIncrement + 1e-9)) : 0;
  for (int k = 0; k < spokes; ++k) {
    QPointF p;
    if (F.ToPixel(k * FAngleIncrement, F.Maximum, p)) Canvas.drawLine(F.Centre, p);
  }
  // Rings, each with its radius written inside it beside the spoke at 90 degrees, on the chart's
  // ground so that no grid line runs through it; a label that would touch the one below it, or
  // reach the outer ring, is left out.
  const double step = RingStep(F.Minimum, F.Maximum);
  const QFontMetricsF metrics(Canvas.font(), Canvas.device());
  if (step > 0) {
    const double first = std::floor(F.Minimum / step + 1) * step;
    const double gap = 2 * Geometry.Scale;
    double clearAbove = 1e30;  // the top of the label drawn last
    // A ring closer to the outer ring than a quarter step would only double it.
    for (double v = first; v < F.Maximum - 0.25 * step; v += step) {
      const double t = (v - F.Minimum) / (F.Maximum - F.Minimum);
      Canvas.setPen(QPen(kGridColor, Geometry.PenWidth(), Qt::DotLine));
      Canvas.drawEllipse(F.Centre, t * F.RadiusX, t * F.RadiusY);
      const QString text = RadiusText(v, step);
      const QRectF box(F.Centre.x() + gap, F.Centre.y() - t * F.RadiusY + gap, metrics.horizontalAdvance(text),
                       metrics.height());
      if (box.bottom() + gap > clearAbove || box.top() < F.Centre.y() - F.RadiusY + gap) continue;
      Canvas.fillRect(box, ToQColor(ParentChart()->Color()));
      Canvas.setPen(QColor(90, 90, 90));
      Canvas.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
      clearAbove = box.top();
    }
  }
  // The outer ring, solid.
  Canvas.setPen(QPen(kRingColor, Geometry.PenWidth()));
  Canvas.drawEllipse(F.Centre, F.RadiusX, F.RadiusY);
  // The angles around it; every second (or more) one where they would crowd.
  if (FCircleLabels && spokes > 0) {
    const double textWidth = metrics.horizontalAdvance(AngleText(345)) + 4 * Geometry.Scale;
    const double arc = 2 * std::numbers::pi * std::min(F.RadiusX, F.RadiusY) / spokes;
    const int every = std::max(1, static_cast<int>(std::ceil(textWidth / std::max(arc, 1.0))));
    Canvas.setPen(Qt::black);
    for (int k = 0; k < spokes; k += every) {
      const double angle = k * FAngleIncrement;
      const double a = angle * kDegree;
      const QString text = AngleText(angle);
      const double w = metrics.horizontalAdvance(text), h = metrics.height();
      const double gap = kLabelGap * Geometry.Scale;
      // The label's box touches the ring's circumscribed box of gap pixels more, on the side
      // that faces the centre.
      const double cx = F.Centre.x() + (F.RadiusX + gap + w / 2) * std::cos(a);
      const double cy = F.Centre.y() - (F.RadiusY + gap + h / 2) * std::sin(a);
      Canvas.drawText(QRectF(cx - w / 2, cy - h / 2, w, h), Qt::AlignCenter, text);
    }
  }
  Canvas.restore();
}

void TPolarSeries::DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const {
  if (!ParentChart()) return;
  const TPolarFrame f = Frame(Geometry);
  if (!f.Valid) return;
  if (DrawsGrid()) DrawGrid(Canvas, Geometry, f);
  const TChartDataView view = View();
  const QColor colour = ToQColor(SeriesColor());
  Canvas.save();
  Canvas.setPen(QPen(colour, Geometry.PenWidth()));
  Canvas.setBrush(Qt::NoBrush);
  // Runs of drawable points are polylines; a point left out breaks the line.
  QPainterPath path;
  bool open = false;
  QPointF first;
  bool whole = true;
  for (int64_t i = 0; i < view.Count; ++i) {
    QPointF p;
    const TColor c = PointColor(static_cast<int>(i));
    if (c == clNone || !f.ToPixel(view.X(i), view.Y(i), p)) {
      open = false;
      whole = false;
      continue;
    }
    if (i == 0) first = p;
    if (open) path.lineTo(p);
    else path.moveTo(p);
    open = true;
  }
  if (FCloseCircle && whole && view.Count > 2) path.lineTo(first);
  Canvas.drawPath(path);
  if (FPointerVisible) {
    const double r = 2.5 * Geometry.Scale;
    for (int64_t i = 0; i < view.Count; ++i) {
      QPointF p;
      if (PointColor(static_cast<int>(i)) != clNone && f.ToPixel(view.X(i), view.Y(i), p)) Canvas.drawEllipse(p, r, r);
    }
  }
  Canvas.restore();
}

int TPolarSeries::Clicked(int X, int Y) const {
  if (!ParentChart()) return -1;
  const TPolarFrame f = Frame(ParentChart()->Geometry());
  if (!f.Valid) return -1;
  const TChartDataView view = View();
  int best = -1;
  double bestDistance = kHitDistance * kHitDistance + 1e-9;
  for (int64_t i = 0; i < view.Count; ++i) {
    QPointF p;
    if (!f.ToPixel(view.X(i), view.Y(i), p)) continue;
    const double dx = p.x() - X, dy = p.y() - Y, d = dx * dx + dy * dy;
    if (d <= bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

namespace {
// Saved charts name their series classes.
struct TPolarSeriesClasses {
  TPolarSeriesClasses() { RegisterClasses({&TPolarSeries::StaticClass()}); }
  ~TPolarSeriesClasses() { UnRegisterClasses({&TPolarSeries::StaticClass()}); }
} PolarSeriesClasses;
}  // namespace

}  // namespace kalvo
