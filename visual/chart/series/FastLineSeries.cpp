/*
 * Draws a series as one connected polyline and thins the data first when it is much denser than
 * the pixels. Drawing narrows the data to the visible index range, copies it into temporary
 * vectors, reduces these if needed, and maps the result to integer pixels. The pen and the series
 * hold the same colour: a change of either is passed to the other, and a comparison ends the
 * exchange.
 */
#include "visual/chart/series/FastLineSeries.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "numeric/Kalvo.h"

namespace kalvo {

TKalFastLineSeries::TKalFastLineSeries(TComponent* AOwner)
    : TChartSeries(AOwner), FLinePen(std::make_unique<TChartPen>()) {
  // The pen gets its colour before the handler is attached, so construction does not set the
  // colour back or repaint.
  FLinePen->SetColor(SeriesColor());
  FLinePen->OnChange = [this](TObject*) {
    SetSeriesColor(FLinePen->Color());
    Repaint();
  };
}

void TKalFastLineSeries::DeclareProperties(TPropertyBuilder<TKalFastLineSeries>& P) {
  P.Bool("PixelDownSample", &TKalFastLineSeries::PixelDownSample, &TKalFastLineSeries::SetPixelDownSample, true);
  P.Object("LinePen", &TKalFastLineSeries::LinePen);
}

void TKalFastLineSeries::Assign(TPersistent* Source) {
  // A source of another class leaves the flag as it is; the base Assign runs in either case.
  if (auto* s = dynamic_cast<TKalFastLineSeries*>(Source)) FPixelDownSample = s->FPixelDownSample;
  TChartSeries::Assign(Source);
}

void TKalFastLineSeries::SetSeriesColor(TColor Value) {
  TChartSeries::SetSeriesColor(Value);
  // The pen's change event sets the series colour from the pen: not again for this one.
  if (FLinePen->Color() != Value) FLinePen->SetColor(Value);
}

int TKalFastLineSeries::PixelMargin() const {
  const int w = FLinePen->Width();
  // The division is in integers: a width of 1 gives 1, 2 gives 2, 5 gives 4 and 10 gives 6.
  return w - (w - 2) / 2;
}

void TKalFastLineSeries::DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const {
  const TChartDataView view = View();
  const int64_t total = view.Count;
  if (total == 0) return;
  const TAxisMap& h = HorizMap(Geometry);
  const TAxisMap& v = VertMap(Geometry);
  const int64_t W = std::max<int64_t>(0, std::llround(h.Length()));
  // Visible points: those within the axis range (found by binary search when X is in order).
  int64_t first = 0, last = total - 1;
  // The first search finds the first X not below lo, the second the first X above hi. With X =
  // 0..9 and a range of 2.5 to 5.5 they stop at 3 and 6, so points 3 to 5 are visible. When none
  // is, last is first - 1 and n is 0. Minimum and maximum are ordered first, as an axis may run
  // backwards.
  if (Extent().Sorted) {
    const double lo = std::min(h.Minimum(), h.Maximum()), hi = std::max(h.Minimum(), h.Maximum());
    int64_t a = 0, b = total;
    while (a < b) {
      const int64_t m = (a + b) / 2;
      if (view.X(m) < lo) a = m + 1;
      else b = m;
    }
    first = a;
    b = total;
    while (a < b) {
      const int64_t m = (a + b) / 2;
      if (view.X(m) <= hi) a = m + 1;
      else b = m;
    }
    last = a - 1;
  }
  const int64_t n = std::max<int64_t>(0, last - first + 1);
  const bool reduce = FPixelDownSample && !h.Logarithmic();
  // Starting one point early lets the line enter from beyond the plot's edge.
  int64_t start = std::max<int64_t>(first - 1, 0);
  // Blocks start at multiples of their length, so that they stay the same while the view scrolls.
  if (reduce && n / 3.0 > double(W) && W > 0) start = first / (n / W) * (n / W);
  const int64_t count = std::clamp<int64_t>(n + 3, 0, total - start);
  if (count <= 0) return;

  auto [x, y, rx, ry] = CreateTemps<TVec, TVec, TVec, TVec>();
  x->Size(static_cast<int32_t>(count));
  y->Size(static_cast<int32_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    x->Values()[i] = static_cast<TSample>(view.X(start + i));
    y->Values()[i] = static_cast<TSample>(view.Y(start + i));
  }
  const TVec* px = x;
  const TVec* py = y;
  // The test is repeated on the points really copied. At 300 pixels, 900 points are drawn as they
  // are and 901 are reduced.
  if (reduce && W > 0 && count / 3.0 > double(W)) {
    kalvo::PixelDownSample(*ry, static_cast<int32_t>(W), *y, x, rx, 1);
    px = rx;
    py = ry;
  }
  std::vector<QPoint> points;
  points.reserve(static_cast<size_t>(py->Length()));
  for (int32_t i = 0; i < py->Length(); ++i) {
    const double X = h.ToPixel(px->Values()[i]), Y = v.ToPixel(py->Values()[i]);
    // A skipped point leaves no gap: its neighbours become adjacent in the polyline.
    if (!std::isfinite(X) || !std::isfinite(Y)) continue;
    // Far outside stays far outside, within what a device coordinate holds.
    points.emplace_back(static_cast<int>(std::clamp(std::floor(X), -1e6, 1e6)),
                        static_cast<int>(std::clamp(std::floor(Y), -1e6, 1e6)));
  }
  if (FLinePen->Style() != psSolid) {
    // The pen stays solid afterwards; quietly, as this is painting.
    TNotifyEvent keep = std::move(FLinePen->OnChange);
    // A moved-from event need not be empty, so it is cleared before SetStyle could fire it.
    FLinePen->OnChange = nullptr;
    FLinePen->SetStyle(psSolid);
    FLinePen->OnChange = std::move(keep);
  }
  QPen pen = FLinePen->ToQPen(Geometry.Scale);
  pen.setColor(TransparentColor(SeriesColor(), FLinePen->Transparency()));
  Canvas.setPen(pen);
  if (!points.empty()) DrawPolyline(points, 0, static_cast<int>(points.size()), Canvas);
}

void TKalFastLineSeries::DrawLegendSymbol(QPainter& Canvas, const QRect& Rect, int, double Scale) const {
  // The sample line takes the series colour but not the pen's transparency.
  QPen pen = FLinePen->ToQPen(Scale);
  pen.setColor(ToQColor(SeriesColor()));
  Canvas.setPen(pen);
  Canvas.setBrush(Qt::NoBrush);
  const int y = (Rect.top() + Rect.bottom()) / 2;
  Canvas.drawLine(Rect.left(), y, Rect.right(), y);
}

namespace {

// Saved charts name their series classes.
struct TFastLineClasses {
  TFastLineClasses() { RegisterClasses({&TKalFastLineSeries::StaticClass()}); }
  ~TFastLineClasses() { UnRegisterClasses({&TKalFastLineSeries::StaticClass()}); }
} FastLineClasses;

}  // namespace

}  // namespace kalvo
