// Layout and painting of the chart.
#include <algorithm>
#include <cmath>

#include <QPaintEvent>
#include <QPainter>

#include "visual/chart/Chart.h"

namespace kalvo {

namespace {

// Space between the parts of the layout, in pixels.
constexpr int kGap = 4;
// Length of the tick marks outside the plot (as the axes draw them).
constexpr int kTick = 4;
// Width of the line sample in the legend.
constexpr int kLegendSymbol = 20;

QString Text(const std::string& S) { return QString::fromStdString(S); }

// Range of the finite values of the active series drawn against Axis.
bool DataRange(const TChart& Chart, const TChartAxis& Axis, double& Min, double& Max) {
  bool any = false;
  for (int i = 0; i < Chart.SeriesCount(); ++i) {
    const TChartSeries* s = Chart.Series(i);
    if (!s->Active() || (Axis.Horizontal() ? s->GetHorizAxis() : s->GetVertAxis()) != &Axis) continue;
    double lo, hi;
    if (!s->CalcDataRange(Axis.Horizontal(), Axis.Logarithmic(), lo, hi)) continue;
    Min = any ? std::min(Min, lo) : lo;
    Max = any ? std::max(Max, hi) : hi;
    any = true;
  }
  return any;
}

// Widest tick label of a vertical axis.
int LabelWidth(const TChartAxis& Axis, const QFontMetrics& Metrics) {
  int w = 0;
  for (double v : Axis.TickValues()) w = std::max(w, Metrics.horizontalAdvance(Text(Axis.LabelText(v))));
  return w;
}

bool InLegend(const TChartSeries* S) { return S->Active() && S->ShowInLegend(); }

}  // namespace

void TChart::Layout(const QRect& Rect, const QFontMetrics& Metrics) {
  for (auto& axis : FAxes) {
    double lo = 0, hi = 0;
    const bool has = DataRange(*this, *axis, lo, hi);
    axis->ApplyDataRange(has, lo, hi);
  }
  const int lineH = Metrics.height();
  QRect r = Rect.adjusted(kGap, kGap, -kGap, -kGap);
  if (!FTitle.empty()) r.setTop(r.top() + lineH + kGap);

  // Legend at the right: one line per series shown in it.
  FLegendRect = QRect();
  if (FLegendVisible) {
    int w = 0, n = 0;
    for (const TChartSeries* s : FSeries)
      if (InLegend(s)) {
        w = std::max(w, Metrics.horizontalAdvance(Text(s->Title().empty() ? s->Name() : s->Title())));
        ++n;
      }
    if (n > 0) {
      const int lw = w + kLegendSymbol + 3 * kGap;
      FLegendRect = QRect(r.right() - lw + 1, r.top(), lw, n * lineH + 2 * kGap);
      r.setRight(r.right() - lw - kGap);
    }
  }

  // Axis labels and titles take their room outside the plot.
  auto side = [&](TAxisSide s) -> int {
    const TChartAxis& a = *FAxes[s];
    if (!a.Visible()) return 0;
    const int title = a.Title().empty() ? 0 : lineH + kGap;
    return (a.Horizontal() ? lineH : LabelWidth(a, Metrics)) + kTick + kGap + title;
  };
  // Labels at the ends of the horizontal axes stick out by half their width.
  const int half = Metrics.horizontalAdvance(QStringLiteral("0000")) / 2;
  QRect plot = r.adjusted(std::max(side(asLeft), half), std::max(side(asTop), lineH / 2),
                          -std::max(side(asRight), half), -std::max(side(asBottom), lineH / 2));
  if (plot.width() < 2) plot.setWidth(2);
  if (plot.height() < 2) plot.setHeight(2);
  FChartRect = plot;
  FAxes[asLeft]->SetPixels(plot.top(), plot.bottom());
  FAxes[asRight]->SetPixels(plot.top(), plot.bottom());
  FAxes[asBottom]->SetPixels(plot.left(), plot.right());
  FAxes[asTop]->SetPixels(plot.left(), plot.right());
}

void TChart::paint(QPainter& Canvas, const QRect& Rect) {
  for (TChartTool* t : FTools)
    if (t->Active()) t->ChartBeforeLayout();
  Canvas.save();
  Canvas.setFont(font());
  const QFontMetrics metrics(Canvas.font(), Canvas.device());
  Layout(Rect, metrics);

  Canvas.fillRect(Rect, ToQColor(FColor));
  if (FBevelOuter != bvNone && FBevelOuter != bvSpace) {
    const bool lowered = FBevelOuter == bvLowered;
    const QRect b = Rect.adjusted(0, 0, -1, -1);
    Canvas.setPen(lowered ? QColor(Qt::gray) : QColor(Qt::white));
    Canvas.drawLine(b.topLeft(), b.topRight());
    Canvas.drawLine(b.topLeft(), b.bottomLeft());
    Canvas.setPen(lowered ? QColor(Qt::white) : QColor(Qt::gray));
    Canvas.drawLine(b.bottomLeft(), b.bottomRight());
    Canvas.drawLine(b.topRight(), b.bottomRight());
  }
  if (!FTitle.empty()) {
    Canvas.setPen(Qt::black);
    Canvas.drawText(QRect(Rect.left(), Rect.top() + kGap, Rect.width(), metrics.height()), Qt::AlignHCenter,
                    Text(FTitle));
  }
  for (TChartTool* t : FTools)
    if (t->Active()) t->ChartBeforeDrawAxes(Canvas);
  for (auto& axis : FAxes)
    if (axis->Visible() && axis->GridVisible()) axis->DrawGrid(Canvas, FChartRect);
  Canvas.setPen(Qt::black);
  Canvas.setBrush(Qt::NoBrush);
  Canvas.drawRect(FChartRect.adjusted(0, 0, -1, -1));
  for (auto& axis : FAxes)
    if (axis->Visible()) axis->Draw(Canvas, FChartRect, metrics);

  for (TChartTool* t : FTools)
    if (t->Active()) t->ChartBeforeDrawSeries(Canvas);
  Canvas.save();
  Canvas.setClipRect(FChartRect);
  for (const TChartSeries* s : FSeries)
    if (s->Active()) s->DrawValues(Canvas);
  if (FDrag == 1) {
    Canvas.setPen(QPen(Qt::black, 0, Qt::DashLine));
    Canvas.setBrush(Qt::NoBrush);
    Canvas.drawRect(QRect(FDragStart, FDragLast).normalized());
  }
  Canvas.restore();
  if (!FLegendRect.isNull()) DrawLegend(Canvas, metrics);
  for (TChartTool* t : FTools)
    if (t->Active()) t->ChartAfterDraw(Canvas);
  Canvas.restore();
}

void TChart::DrawLegend(QPainter& Canvas, const QFontMetrics& Metrics) const {
  Canvas.setPen(Qt::black);
  Canvas.setBrush(Qt::white);
  Canvas.drawRect(FLegendRect.adjusted(0, 0, -1, -1));
  const int h = Metrics.height();
  int y = FLegendRect.top() + kGap;
  for (const TChartSeries* s : FSeries) {
    if (!InLegend(s)) continue;
    const QRect symbol(FLegendRect.left() + kGap, y, kLegendSymbol, h);
    s->DrawLegendSymbol(Canvas, symbol);
    Canvas.setPen(Qt::black);
    Canvas.drawText(QRect(symbol.right() + kGap, y, FLegendRect.right() - symbol.right() - kGap, h), Qt::AlignLeft,
                    Text(s->Title().empty() ? s->Name() : s->Title()));
    y += h;
  }
}

void TChart::paintEvent(QPaintEvent*) {
  QPainter canvas(this);
  paint(canvas, rect());
}

}  // namespace kalvo
