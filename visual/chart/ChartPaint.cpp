// Layout and painting of the chart, and the cached layers of the screen.
#include <algorithm>
#include <cmath>

#include <QPaintEvent>
#include <QPainter>

#include "visual/chart/Chart.h"

namespace kalvo {

namespace {

// Space between the parts of the layout, in screen pixels.
constexpr int kGap = 4;
// Length of the tick marks outside the plot.
constexpr int kTick = 4;
// Width of the line sample in the legend.
constexpr int kLegendSymbol = 20;
// Layout passes at most: the ticks settle in two or three.
constexpr int kLayoutPasses = 6;

QString Text(const std::string& S) { return QString::fromStdString(S); }

// Range of the finite values of the active series drawn against Axis (from the series' cached
// extents: no scan), and the widest pixel margin those series ask for.
bool DataRange(const TChart& Chart, const TChartAxis& Axis, double& Min, double& Max, int* Margin = nullptr) {
  bool any = false;
  if (Margin) *Margin = 0;
  for (int i = 0; i < Chart.SeriesCount(); ++i) {
    const TChartSeries* s = Chart.Series(i);
    if (!s->Active() || (Axis.Horizontal() ? s->GetHorizAxis() : s->GetVertAxis()) != &Axis) continue;
    double lo, hi;
    if (!s->CalcDataRange(Axis.Horizontal(), Axis.Logarithmic(), lo, hi)) continue;
    Min = any ? std::min(Min, lo) : lo;
    Max = any ? std::max(Max, hi) : hi;
    any = true;
    if (Margin) *Margin = std::max(*Margin, s->PixelMargin());
  }
  return any;
}

// Widest label of a set of ticks.
int LabelWidth(const std::vector<TAxisTick>& Ticks, const QFontMetrics& Metrics) {
  int w = 0;
  for (const TAxisTick& t : Ticks) w = std::max(w, Metrics.horizontalAdvance(Text(t.Label)));
  return w;
}

bool InLegend(const TChartSeries* S) { return S->Active() && S->ShowInLegend(); }


// Anti-aliasing on or off; on, one-pixel lines at whole coordinates are moved onto the pixel
// centres, where they are crisp as without it.
void SmoothLines(QPainter& Canvas, bool On) {
  Canvas.setRenderHint(QPainter::Antialiasing, On);
  Canvas.setRenderHint(QPainter::TextAntialiasing, On);
  if (On) Canvas.translate(0.5, 0.5);
}

int Scaled(int Pixels, double Scale) { return static_cast<int>(std::lround(Pixels * Scale)); }

}  // namespace

TChartGeometry TChart::ComputeLayout(const QRect& Rect, const QFontMetrics& Metrics, double Scale) const {
  TChartGeometry g;
  g.Bounds = Rect;
  g.Scale = Scale;
  const int gap = Scaled(kGap, Scale), tick = Scaled(kTick, Scale);
  std::array<double, 4> min{}, max{};
  std::array<int, 4> margin{};
  for (size_t i = 0; i < FAxes.size(); ++i) {
    double lo = 0, hi = 0;
    const bool has = DataRange(*this, *FAxes[i], lo, hi, &margin[i]);
    FAxes[i]->ResolveRange(has, lo, hi, min[i], max[i]);
  }
  const int lineH = Metrics.height();
  QRect r = Rect.adjusted(gap, gap, -gap, -gap);
  if (!FTitle.empty()) r.setTop(r.top() + lineH + gap);

  // Legend at the right: one line per series shown in it.
  if (FLegendVisible) {
    int w = 0, n = 0;
    for (const TChartSeries* s : FSeries)
      if (InLegend(s))
        for (int i = 0; i < s->LegendCount(); ++i) {
          w = std::max(w, Metrics.horizontalAdvance(Text(s->LegendText(i))));
          ++n;
        }
    if (n > 0) {
      const int lw = w + Scaled(kLegendSymbol, Scale) + 3 * gap;
      g.Legend = QRect(r.right() - lw + 1, r.top(), lw, n * lineH + 2 * gap);
      r.setRight(r.right() - lw - gap);
    }
  }

  // Labels at the ends of the horizontal axes stick out by half their width.
  const int half = Metrics.horizontalAdvance(QStringLiteral("0000")) / 2;
  // The plot for the labels of the last pass, the maps for that plot and the ticks they give;
  // again until the ticks stay the same.
  for (int pass = 0; pass < kLayoutPasses; ++pass) {
    // Axis labels and titles take their room outside the plot.
    auto side = [&](TAxisSide s) -> int {
      const TChartAxis& a = *FAxes[s];
      if (!a.Visible()) return 0;
      const int title = a.Title().empty() ? 0 : lineH + gap;
      return (a.Horizontal() ? lineH : LabelWidth(g.Ticks[s], Metrics)) + tick + gap + title;
    };
    QRect plot = r.adjusted(std::max(side(asLeft), half), std::max(side(asTop), lineH / 2),
                            -std::max(side(asRight), half), -std::max(side(asBottom), lineH / 2));
    if (plot.width() < 2) plot.setWidth(2);
    if (plot.height() < 2) plot.setHeight(2);
    g.Plot = plot;
    std::array<std::vector<TAxisTick>, 4> ticks;
    for (size_t i = 0; i < FAxes.size(); ++i) {
      const TChartAxis& a = *FAxes[i];
      // The pixel margins depend on the plot's length, so they are applied afresh each pass.
      double lo = min[i], hi = max[i];
      a.WidenByPixels(lo, hi, margin[i] * Scale, a.Horizontal() ? plot.width() - 1 : plot.height() - 1);
      g.Maps[i] = a.Horizontal() ? a.MakeMap(lo, hi, plot.left(), plot.right())
                                 : a.MakeMap(lo, hi, plot.top(), plot.bottom());
      if (a.Visible()) ticks[i] = a.Ticks(g.Maps[i], Scale);
    }
    const bool settled = ticks == g.Ticks;
    g.Ticks = std::move(ticks);
    if (settled) break;
  }
  return g;
}

void TChart::BeforeLayout() {
  const std::vector<TChartTool*> tools = FTools;
  for (TChartTool* t : tools)
    if (t->FParentChart == this && t->Active()) t->ChartBeforeLayout();
}

void TChart::Layout(const QRect& Rect, const QFontMetrics& Metrics) {
  BeforeLayout();
  FLayoutValid = true;
  for (auto& axis : FAxes) {
    double lo = 0, hi = 0;
    const bool has = DataRange(*this, *axis, lo, hi);
    axis->ApplyDataRange(has, lo, hi);
  }
  FGeometry = ComputeLayout(Rect, Metrics);
  for (size_t i = 0; i < FAxes.size(); ++i) FAxes[i]->ShowRange(FGeometry.Maps[i].Minimum(), FGeometry.Maps[i].Maximum());
  const QRect& plot = FGeometry.Plot;
  FAxes[asLeft]->SetPixels(plot.top(), plot.bottom());
  FAxes[asRight]->SetPixels(plot.top(), plot.bottom());
  FAxes[asBottom]->SetPixels(plot.left(), plot.right());
  FAxes[asTop]->SetPixels(plot.left(), plot.right());
}

TChartGeometry TChart::LayoutFor(QPainter& Canvas, const QRect& Rect, double Scale) {
  BeforeLayout();
  return ComputeLayout(Rect, QFontMetrics(font(), Canvas.device()), Scale);
}

void TChart::paint(QPainter& Canvas, const QRect& Rect, double Scale) {
  const TChartGeometry g = LayoutFor(Canvas, Rect, Scale);
  Draw(Canvas, g);
}

void TChart::Draw(QPainter& Canvas, const TChartGeometry& Geometry) {
  DrawBackground(Canvas, Geometry);
  DrawContent(Canvas, Geometry);
}

void TChart::DrawBackground(QPainter& Canvas, const TChartGeometry& G) const {
  Canvas.save();
  Canvas.setFont(font());
  const QRect& rect = G.Bounds;
  Canvas.fillRect(rect, ToQColor(FColor));
  if (FBevelOuter != bvNone && FBevelOuter != bvSpace) {
    const bool lowered = FBevelOuter == bvLowered;
    const QRect b = rect.adjusted(0, 0, -1, -1);
    Canvas.setPen(QPen(lowered ? QColor(Qt::gray) : QColor(Qt::white), G.PenWidth()));
    Canvas.drawLine(b.topLeft(), b.topRight());
    Canvas.drawLine(b.topLeft(), b.bottomLeft());
    Canvas.setPen(QPen(lowered ? QColor(Qt::white) : QColor(Qt::gray), G.PenWidth()));
    Canvas.drawLine(b.bottomLeft(), b.bottomRight());
    Canvas.drawLine(b.topRight(), b.bottomRight());
  }
  const QFontMetrics metrics(Canvas.font(), Canvas.device());
  if (!FTitle.empty()) {
    Canvas.setPen(Qt::black);
    Canvas.drawText(QRect(rect.left(), rect.top() + Scaled(kGap, G.Scale), rect.width(), metrics.height()),
                    Qt::AlignHCenter, Text(FTitle));
  }
  for (TChartTool* t : FTools)
    if (t->Active()) t->ChartBeforeDrawAxes(Canvas, G);
  for (const auto& axis : FAxes)
    if (axis->Visible() && axis->GridVisible()) DrawGrid(Canvas, G, *axis);
  Canvas.setPen(QPen(Qt::black, G.PenWidth()));
  Canvas.setBrush(Qt::NoBrush);
  Canvas.drawRect(G.Plot.adjusted(0, 0, -1, -1));
  for (const auto& axis : FAxes)
    if (axis->Visible()) DrawAxis(Canvas, G, *axis);
  Canvas.restore();
}

void TChart::DrawContent(QPainter& Canvas, const TChartGeometry& G) const { DrawContent(Canvas, Canvas, Canvas, G); }

void TChart::DrawParts(QPainter& Behind, QPainter& Series, QPainter& Front, const TChartGeometry& G) {
  DrawBackground(Behind, G);
  DrawContent(Behind, Series, Front, G);
}

void TChart::DrawContent(QPainter& Behind, QPainter& Series, QPainter& Front, const TChartGeometry& G) const {
  for (QPainter* p : {&Behind, &Series, &Front}) {
    p->save();
    p->setFont(font());
  }
  for (TChartTool* t : FTools)
    if (t->Active()) t->ChartBeforeDrawSeries(Behind, G);
  // The series clip themselves in floating point; the painter's clip keeps wide pens and
  // labels inside too (on devices that honour it).
  Series.save();
  Series.setClipRect(G.Plot, Qt::IntersectClip);
  // Series coordinates lie on pixel centres already: a half-pixel shift that the painter holds
  // for lines at whole coordinates is taken back.
  const QTransform t = Series.worldTransform();
  if (t.type() == QTransform::TxTranslate && std::abs(t.dx() - std::floor(t.dx()) - 0.5) < 1e-9 &&
      std::abs(t.dy() - std::floor(t.dy()) - 0.5) < 1e-9)
    Series.translate(-0.5, -0.5);
  for (const TChartSeries* s : FSeries)
    if (s->Active()) s->DrawValues(Series, G);
  Series.restore();
  if (!G.Legend.isNull()) DrawLegend(Front, G);
  for (TChartTool* t : FTools)
    if (t->Active()) t->ChartAfterDraw(Front, G);
  // Restored in the reverse order, as one painter may stand for all three.
  for (QPainter* p : {&Front, &Series, &Behind}) p->restore();
}

void TChart::DrawOverlay(QPainter& Canvas, const TChartGeometry& G) const {
  for (TChartTool* t : FTools)
    if (t->Active()) t->ChartDrawOverlay(Canvas, G);
  if (FDrag == 1) {
    Canvas.save();
    Canvas.setClipRect(G.Plot);
    Canvas.setPen(QPen(Qt::black, 0, Qt::DashLine));
    Canvas.setBrush(Qt::NoBrush);
    Canvas.drawRect(QRect(FDragStart, FDragLast).normalized());
    Canvas.restore();
  }
}

void TChart::DrawGrid(QPainter& Canvas, const TChartGeometry& G, const TChartAxis& Axis) const {
  Canvas.setPen(QPen(QColor(Qt::lightGray), G.PenWidth(), Qt::DotLine));
  const TAxisMap& map = G.Map(Axis.Side());
  const QRect& c = G.Plot;
  for (const TAxisTick& t : G.Ticks[Axis.Side()]) {
    if (t.Minor) continue;
    const int p = map.ToPixelIndex(t.Value);
    if (Axis.Horizontal())
      Canvas.drawLine(p, c.top(), p, c.bottom());
    else
      Canvas.drawLine(c.left(), p, c.right(), p);
  }
}

void TChart::DrawAxis(QPainter& Canvas, const TChartGeometry& G, const TChartAxis& Axis) const {
  Canvas.setPen(QPen(Qt::black, G.PenWidth()));
  const QFontMetrics metrics(Canvas.font(), Canvas.device());
  const TAxisMap& map = G.Map(Axis.Side());
  const QRect& c = G.Plot;
  const int h = metrics.height();
  const int gap = Scaled(kGap, G.Scale);
  const int tick = Scaled(kTick, G.Scale);
  int extent = 0;  // how far the labels reach from the plot
  QRect last;      // the label drawn before: a label that would overlap it is left out
  for (const TAxisTick& t : G.Ticks[Axis.Side()]) {
    const int p = map.ToPixelIndex(t.Value);
    const int len = t.Minor ? tick / 2 : tick;
    switch (Axis.Side()) {
      case asLeft: Canvas.drawLine(c.left() - len, p, c.left(), p); break;
      case asRight: Canvas.drawLine(c.right(), p, c.right() + len, p); break;
      case asBottom: Canvas.drawLine(p, c.bottom(), p, c.bottom() + len); break;
      case asTop: Canvas.drawLine(p, c.top() - len, p, c.top()); break;
    }
    if (t.Label.empty()) continue;
    const QString label = Text(t.Label);
    const int w = metrics.horizontalAdvance(label);
    QRect r;
    switch (Axis.Side()) {
      case asLeft: r = QRect(c.left() - tick - gap - w, p - h / 2, w, h); break;
      case asRight: r = QRect(c.right() + tick + gap, p - h / 2, w, h); break;
      case asBottom: r = QRect(p - w / 2, c.bottom() + tick + 1, w, h); break;
      case asTop: r = QRect(p - w / 2, c.top() - tick - h - 1, w, h); break;
    }
    if (!last.isNull() && r.intersects(Axis.Horizontal() ? last.adjusted(-gap, 0, gap, 0) : last)) continue;
    const int align = Axis.Horizontal() ? Qt::AlignHCenter : Axis.Side() == asLeft ? Qt::AlignRight : Qt::AlignLeft;
    Canvas.drawText(r, align, label);
    last = r;
    extent = Axis.Horizontal() ? h : std::max(extent, w);
  }
  if (Axis.Title().empty()) return;
  const QString title = Text(Axis.Title());
  const int off = tick + gap + extent + gap;
  switch (Axis.Side()) {
    case asBottom:
      Canvas.drawText(QRect(c.left(), c.bottom() + off, c.width(), h), Qt::AlignHCenter, title);
      break;
    case asTop:
      Canvas.drawText(QRect(c.left(), c.top() - off - h, c.width(), h), Qt::AlignHCenter, title);
      break;
    case asLeft:
    case asRight: {
      // Vertical titles read bottom-up on the left, top-down on the right.
      Canvas.save();
      const int x = Axis.Side() == asLeft ? c.left() - off - h : c.right() + off + h;
      Canvas.translate(x, c.center().y());
      Canvas.rotate(Axis.Side() == asLeft ? -90 : 90);
      Canvas.drawText(QRect(-c.height() / 2, 0, c.height(), h), Qt::AlignHCenter, title);
      Canvas.restore();
      break;
    }
  }
}

void TChart::DrawLegend(QPainter& Canvas, const TChartGeometry& G) const {
  const QRect& legend = G.Legend;
  Canvas.setPen(QPen(Qt::black, G.PenWidth()));
  Canvas.setBrush(Qt::white);
  Canvas.drawRect(legend.adjusted(0, 0, -1, -1));
  const QFontMetrics metrics(Canvas.font(), Canvas.device());
  const int h = metrics.height();
  const int gap = Scaled(kGap, G.Scale);
  int y = legend.top() + gap;
  for (const TChartSeries* s : FSeries) {
    if (!InLegend(s)) continue;
    for (int i = 0; i < s->LegendCount(); ++i) {
      const QRect symbol(legend.left() + gap, y, Scaled(kLegendSymbol, G.Scale), h);
      s->DrawLegendSymbol(Canvas, symbol, i, G.Scale);
      Canvas.setPen(Qt::black);
      Canvas.drawText(QRect(symbol.right() + gap, y, legend.right() - symbol.right() - gap, h), Qt::AlignLeft,
                      Text(s->LegendText(i)));
      y += h;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The screen: cached layers and the overlay

void TChart::Invalidate() {
  FLayersValid = false;
  FLayoutValid = false;
  if (!FPainting) update();
}

void TChart::SeriesChanged(TChartSeries* ASeries) {
  // New data may move the automatic axis ends: then everything is drawn again, otherwise only
  // the content inside the plot. Data against fixed axes cannot move them.
  const auto fixed = [](const TChartAxis* A) { return A && !A->AutomaticMinimum() && !A->AutomaticMaximum(); };
  const bool follows = std::any_of(FTools.begin(), FTools.end(), [](const TChartTool* T) { return T->Active() && T->FollowsData(); });
  const bool moves = !ASeries || !ASeries->Active() || !fixed(ASeries->GetHorizAxis()) || !fixed(ASeries->GetVertAxis()) ||
                     follows;
  if (moves || !FLayoutValid || FGeometry.Bounds != rect()) Layout(rect(), fontMetrics());
  if (!FLayersValid || !(FGeometry == FLayerGeometry)) {
    Invalidate();
    return;
  }
  FContentDirty |= FGeometry.Plot;
  update(FGeometry.Plot);
}

void TChart::InvalidateOverlay(const QRect& Region) { update(Region.isNull() ? rect() : Region); }

void TChart::paintEvent(QPaintEvent* Event) {
  FPainting = true;
  if (!FLayoutValid || FGeometry.Bounds != rect()) Layout(rect(), fontMetrics());
  FPainting = false;
  const qreal dpr = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * dpr).toSize();
  auto fresh = [&](QImage& Image) {
    if (Image.size() != pixels) Image = QImage(pixels, QImage::Format_RGB32);
    Image.setDevicePixelRatio(dpr);
  };
  if (!FLayersValid || !(FGeometry == FLayerGeometry) || FBackground.size() != pixels) {
    fresh(FBackground);
    {
      FBackground.fill(ToQColor(FColor));
      QPainter p(&FBackground);
      SmoothLines(p, FAntiAlias);
      DrawBackground(p, FGeometry);
    }
    FLayerGeometry = FGeometry;
    FLayersValid = true;
    FContentDirty = rect();
  }
  QPainter canvas(this);
  auto blit = [&](const QImage& Layer) {
    for (const QRect& r : Event->region())
      canvas.drawImage(QRectF(r), Layer, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
  };
  if (!FContentDirty.isEmpty()) {
    // New content (data or layout): drawn straight over the background, once. The content
    // layer is made from it only when an overlay repaint needs it.
    blit(FBackground);
    canvas.save();
    canvas.setClipRegion(Event->region());
    SmoothLines(canvas, FAntiAlias);
    DrawContent(canvas, FGeometry);
    canvas.restore();
    FContentDirty = QRect();
    FContentStale = true;
  } else {
    if (FContentStale) {
      fresh(FContent);
      QPainter p(&FContent);
      p.drawImage(0, 0, FBackground);
      SmoothLines(p, FAntiAlias);
      DrawContent(p, FGeometry);
      FContentStale = false;
    }
    blit(FContent);
  }
  canvas.setClipRegion(Event->region());
  SmoothLines(canvas, FAntiAlias);
  DrawOverlay(canvas, FGeometry);
}

}  // namespace kalvo
