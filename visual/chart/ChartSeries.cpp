#include "visual/chart/ChartSeries.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "platform/rtl/SysUtils.h"
#include "visual/chart/Chart.h"

namespace kalvo {

TChartSeries::TChartSeries(TComponent* AOwner) : TComponent(AOwner) {
  AddValueList("X");
  AddValueList("Y");
}

TChartSeries::~TChartSeries() {
  if (FParentChart) FParentChart->RemoveSeries(this);
}

void TChartSeries::DeclareProperties(TPropertyBuilder<TChartSeries>& P) {
  P.Int("SeriesColor", &TChartSeries::SeriesColor, &TChartSeries::SetSeriesColor, clRed);
  P.String("Title", &TChartSeries::Title, &TChartSeries::SetTitle);
  P.Bool("Active", &TChartSeries::Active, &TChartSeries::SetActive, true);
  P.Bool("ShowInLegend", &TChartSeries::ShowInLegend, &TChartSeries::SetShowInLegend, true);
  P.Enum("HorizAxis", &TChartSeries::HorizAxis, &TChartSeries::SetHorizAxis, aBottomAxis);
  P.Enum("VertAxis", &TChartSeries::VertAxis, &TChartSeries::SetVertAxis, aLeftAxis);
}

TComponent* TChartSeries::GetParentComponent() { return FParentChart; }

void TChartSeries::SetParentComponent(TComponent* Value) { SetParentChart(dynamic_cast<TChart*>(Value)); }

TChartValueList& TChartSeries::AddValueList(const std::string& Name) {
  FValueLists.push_back(std::make_unique<TChartValueList>(Name));
  return *FValueLists.back();
}

void TChartSeries::SetParentChart(TChart* Value) {
  if (Value == FParentChart) return;
  if (Value)
    Value->AddSeries(this);
  else
    FParentChart->RemoveSeries(this);
}

TColor TChartSeries::PointColor(int Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FValueColor.size()) return FSeriesColor;
  const TColor c = FValueColor[static_cast<size_t>(Index)];
  return c == clDefault ? FSeriesColor : c;
}

void TChartSeries::Clear() {
  for (auto& list : FValueLists) list->Clear();
  FValueColor.clear();
  FLabels.clear();
  DataChanged();
}

void TChartSeries::DataChanged() {
  if (FParentChart) FParentChart->SeriesChanged(this);
}

void TChartSeries::Repaint() const {
  if (FParentChart) FParentChart->Invalidate();
}

void TChartSeries::SetSeriesColor(TColor Value) {
  FSeriesColor = Value;
  Repaint();
}

void TChartSeries::SetTitle(const std::string& Value) {
  FTitle = Value;
  Repaint();
}

void TChartSeries::SetActive(bool Value) {
  FActive = Value;
  Repaint();
}

void TChartSeries::SetShowInLegend(bool Value) {
  FShowInLegend = Value;
  Repaint();
}

void TChartSeries::SetHorizAxis(THorizAxis Value) {
  FHorizAxis = Value;
  Repaint();
}

void TChartSeries::SetVertAxis(TVertAxis Value) {
  FVertAxis = Value;
  Repaint();
}

TChartAxis* TChartSeries::GetHorizAxis() const {
  if (!FParentChart) return nullptr;
  return &FParentChart->Axis(FHorizAxis == aBottomAxis ? asBottom : asTop);
}

TChartAxis* TChartSeries::GetVertAxis() const {
  if (!FParentChart) return nullptr;
  return &FParentChart->Axis(FVertAxis == aLeftAxis ? asLeft : asRight);
}

bool TChartSeries::CalcDataRange(bool Horizontal, bool PositiveOnly, double& Min, double& Max) const {
  bool any = false;
  for (size_t k = Horizontal ? 0 : 1; k < (Horizontal ? 1 : FValueLists.size()); ++k) {
    const TChartValueList& list = *FValueLists[k];
    const int n = std::min(list.Count, static_cast<int>(list.Value.size()));
    for (int i = 0; i < n; ++i) {
      const double v = list.Value[static_cast<size_t>(i)];
      if (!std::isfinite(v) || (PositiveOnly && v <= 0)) continue;
      if (!any || v < Min) Min = v;
      if (!any || v > Max) Max = v;
      any = true;
    }
  }
  return any;
}

bool TChartSeries::PointPixel(int Index, QPoint& P) const {
  const double x = XValues()[Index], y = YValues()[Index];
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const TChartAxis* h = GetHorizAxis();
  const TChartAxis* v = GetVertAxis();
  if ((h->Logarithmic() && x <= 0) || (v->Logarithmic() && y <= 0)) return false;
  P = QPoint(h->CalcPosValue(x), v->CalcPosValue(y));
  return true;
}

void TChartSeries::DrawLabels(QPainter& Canvas) const {
  const int n = std::min(Count(), static_cast<int>(FLabels.size()));
  for (int i = 0; i < n; ++i) {
    QPoint p;
    if (FLabels[static_cast<size_t>(i)].empty() || PointColor(i) == clNone || !PointPixel(i, p)) continue;
    Canvas.setPen(Qt::black);
    Canvas.drawText(p + QPoint(3, -3), QString::fromStdString(FLabels[static_cast<size_t>(i)]));
  }
}

void TChartSeries::DrawLegendSymbol(QPainter& Canvas, const QRect& Rect) const {
  Canvas.setPen(QPen(ToQColor(FSeriesColor), 2));
  Canvas.drawLine(Rect.left(), Rect.center().y(), Rect.right(), Rect.center().y());
}

namespace {

// Pixels within which a point or a line counts as hit.
constexpr double kHitDistance = 3;

// Squared distance of P from the segment A-B.
double SegmentDistance2(QPointF P, QPointF A, QPointF B) {
  const QPointF ab = B - A;
  const double len2 = QPointF::dotProduct(ab, ab);
  const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(P - A, ab) / len2, 0.0, 1.0) : 0.0;
  const QPointF d = P - (A + t * ab);
  return QPointF::dotProduct(d, d);
}

}  // namespace

int TChartSeries::Clicked(int X, int Y) const {
  if (!FParentChart) return -1;
  int best = -1;
  double bestD2 = kHitDistance * kHitDistance;
  const int n = std::min(Count(), XValues().Count);
  for (int i = 0; i < n; ++i) {
    QPoint p;
    if (PointColor(i) == clNone || !PointPixel(i, p)) continue;
    const double d2 = SegmentDistance2(QPointF(X, Y), p, p);
    if (d2 <= bestD2) {
      bestD2 = d2;
      best = i;
    }
  }
  return best;
}

int TLineSeries::Clicked(int X, int Y) const {
  const int onPoint = TChartSeries::Clicked(X, Y);
  if (onPoint >= 0 || !ParentChart()) return onPoint;
  int best = -1;
  double bestD2 = kHitDistance * kHitDistance;
  const int n = std::min(Count(), XValues().Count);
  const QPointF m(X, Y);
  QPoint prev;
  bool hasPrev = false;
  for (int i = 0; i < n; ++i) {
    QPoint p;
    if (PointColor(i) == clNone || !PointPixel(i, p)) {
      hasPrev = false;
      continue;
    }
    if (hasPrev) {
      const double d2 = SegmentDistance2(m, prev, p);
      if (d2 <= bestD2) {
        bestD2 = d2;
        const QPointF a = m - QPointF(prev), b = m - QPointF(p);
        best = QPointF::dotProduct(a, a) <= QPointF::dotProduct(b, b) ? i - 1 : i;
      }
    }
    prev = p;
    hasPrev = true;
  }
  return best;
}

void TLineSeries::DrawValues(QPainter& Canvas) const {
  if (!ParentChart()) return;
  const int n = std::min({Count(), XValues().Count, static_cast<int>(XValues().Value.size()),
                          static_cast<int>(YValues().Value.size())});
  std::vector<QPoint> run;
  run.reserve(static_cast<size_t>(n));
  TColor runColor = SeriesColor();
  auto flush = [&] {
    if (run.size() >= 2) {
      Canvas.setPen(QPen(ToQColor(runColor), 0));
      DrawPolyline(run, 0, -1, Canvas);
    } else if (run.size() == 1) {
      Canvas.setPen(QPen(ToQColor(runColor), 0));
      Canvas.drawPoint(run[0]);
    }
    run.clear();
  };
  for (int i = 0; i < n; ++i) {
    const TColor c = PointColor(i);
    QPoint p;
    if (c == clNone || !PointPixel(i, p)) {
      flush();
      continue;
    }
    if (c != runColor && !run.empty()) {
      // A colour change starts a new line at the last point, so that the line stays unbroken.
      const QPoint last = run.back();
      flush();
      run.push_back(last);
    }
    runColor = c;
    run.push_back(p);
  }
  flush();
  DrawLabels(Canvas);
}

namespace {

// Saved charts name their series classes.
struct TSeriesClasses {
  TSeriesClasses() { RegisterClasses({&TLineSeries::StaticClass()}); }
  ~TSeriesClasses() { UnRegisterClasses({&TLineSeries::StaticClass()}); }
} SeriesClasses;

}  // namespace

void DrawPolyline(const std::vector<QPoint>& Points, int Index, int Count, QPainter& Canvas) {
  const int64_t len = static_cast<int64_t>(Points.size());
  if (Count == -1) Count = static_cast<int>(len - Index);
  if (Index < 0 || Count < 0 || int64_t{Index} + Count > len) throw Exception("(Len+Index) > Length(Points)");
  if (Count > 0) Canvas.drawPolyline(Points.data() + Index, Count);
}

}  // namespace kalvo
