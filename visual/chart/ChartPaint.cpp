// Layout and painting of the chart, and the cached layers of the screen.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <QPaintEngine>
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

// Lines of a label or title: a CR, an LF or a CR LF breaks the line. A leading break leaves the
// first line empty (the text stands on the second line).
std::vector<QString> Lines(const std::string& S) {
  std::vector<QString> lines(1);
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\r' || S[i] == '\n') {
      if (S[i] == '\r' && i + 1 < S.size() && S[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      // Collect runs of ordinary bytes, so that multi-byte characters stay whole.
      const size_t end = S.find_first_of("\r\n", i);
      const size_t stop = end == std::string::npos ? S.size() : end;
      lines.back() += QString::fromUtf8(S.data() + i, static_cast<qsizetype>(stop - i));
      i = stop - 1;
    }
  }
  return lines;
}

// Empty lines in front of a title's text (each makes room for a further line of labels), and
// the text's own lines.
void TitleLines(const std::string& Title, int& Blank, std::vector<QString>& Text) {
  std::vector<QString> lines = Lines(Title);
  Blank = 0;
  while (Blank < static_cast<int>(lines.size()) && lines[static_cast<size_t>(Blank)].isEmpty()) ++Blank;
  Text.assign(lines.begin() + Blank, lines.end());
}

// Widest line of the labels of a set of ticks.
int LabelWidth(const std::vector<TAxisTick>& Ticks, const QFontMetrics& Metrics) {
  int w = 0;
  for (const TAxisTick& t : Ticks)
    for (const QString& line : Lines(t.Label)) w = std::max(w, Metrics.horizontalAdvance(line));
  return w;
}

// Most lines a label of the ticks spans (at least one).
int LabelRows(const std::vector<TAxisTick>& Ticks) {
  size_t rows = 1;
  for (const TAxisTick& t : Ticks) rows = std::max(rows, Lines(t.Label).size());
  return static_cast<int>(rows);
}

// Rows from the labels' first line to the title's text below (or above) a horizontal axis: the
// labels' rows, or one row and the title's empty leading lines when those reach further.
int TitleRow(int LabelRows, int Blank) { return std::max(LabelRows, LabelRows > 0 ? 1 + Blank : Blank); }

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
      if (!a.Horizontal()) return LabelWidth(g.Ticks[s], Metrics) + tick + gap + (a.Title().empty() ? 0 : lineH + gap);
      int blank = 0;
      std::vector<QString> title;
      TitleLines(a.Title(), blank, title);
      const int rows = a.Title().empty() ? LabelRows(g.Ticks[s]) : TitleRow(LabelRows(g.Ticks[s]), blank);
      return rows * lineH + tick + gap + (title.empty() ? 0 : static_cast<int>(title.size()) * lineH + gap);
    };
    QRect plot = r.adjusted(std::max(side(asLeft), half), std::max(side(asTop), lineH / 2),
                            -std::max(side(asRight), half), -std::max(side(asBottom), lineH / 2));
    if (FDepthPercent > 0) {
      // The back plane takes its share of the plot at the right and the top.
      g.Depth = QPoint(plot.width() * FDepthPercent / 100, -plot.height() * FDepthPercent / 100);
      plot.adjust(0, -g.Depth.y(), -g.Depth.x(), 0);
    }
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
      if (a.Visible()) ticks[i] = a.LabelTicks(g.Maps[i], Scale);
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
  if (!G.Depth.isNull()) {
    // The back plane, the floor's and the side's edges towards it, and the depth's title.
    const QRect front = G.Plot.adjusted(0, 0, -1, -1), back = front.translated(G.Depth);
    Canvas.setPen(QPen(Qt::gray, G.PenWidth()));
    Canvas.drawRect(back);
    for (const QPoint& corner : {front.bottomLeft(), front.bottomRight(), front.topRight(), front.topLeft()})
      Canvas.drawLine(corner, corner + G.Depth);
    Canvas.setPen(QPen(Qt::black, G.PenWidth()));
    if (!FDepthTitle.empty()) {
      const QPoint a = front.bottomRight(), b = a + G.Depth;
      Canvas.save();
      Canvas.translate((a + b) / 2);
      Canvas.rotate(std::atan2(G.Depth.y(), G.Depth.x()) * 180 / M_PI);
      const QFontMetrics metrics(Canvas.font(), Canvas.device());
      Canvas.drawText(QRect(-200, Scaled(kGap, G.Scale), 400, metrics.height()), Qt::AlignHCenter,
                      Text(FDepthTitle));
      Canvas.restore();
    }
  }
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
  if (G.Drawn) {
    // Only the series say where they draw.
    G.Drawn->Known = G.Drawn->Known && G.Depth.isNull() &&
                     std::none_of(FTools.begin(), FTools.end(), [](const TChartTool* T) { return T->Active() && T->DrawsContent(); });
    for (const TChartSeries* s : FSeries)
      if (s->Active() && !s->ReportsDrawnArea()) G.Drawn->Known = false;
  }
  for (TChartTool* t : FTools)
    if (t->Active()) t->ChartBeforeDrawSeries(Behind, G);
  // The series clip themselves in floating point; the painter's clip keeps wide pens and
  // labels inside too (on devices that honour it).
  Series.save();
  Series.setClipRect(G.SeriesArea(), Qt::IntersectClip);
  // Series coordinates lie on pixel centres already: a half-pixel shift that the painter holds
  // for lines at whole coordinates is taken back.
  const QTransform t = Series.worldTransform();
  if (t.type() == QTransform::TxTranslate && std::abs(t.dx() - std::floor(t.dx()) - 0.5) < 1e-9 &&
      std::abs(t.dy() - std::floor(t.dy()) - 0.5) < 1e-9)
    Series.translate(-0.5, -0.5);
  if (G.Depth.isNull()) {
    for (const TChartSeries* s : FSeries)
      if (s->Active()) s->DrawValues(Series, G);
  } else {
    // From the back to the front, each in its depth.
    const int n = static_cast<int>(FSeries.size());
    for (int i = n - 1; i >= 0; --i)
      if (FSeries[static_cast<size_t>(i)]->Active()) {
        Series.save();
        Series.translate(G.DepthOffset(i, n));
        FSeries[static_cast<size_t>(i)]->DrawValues(Series, G);
        Series.restore();
      }
  }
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
  const int separation = Axis.LabelsSeparation();
  int extent = 0;             // how far the labels reach from the plot (pixels beside, rows below)
  std::vector<QRect> drawn;   // labels drawn so far: a label that would come too close is left out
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
    const std::vector<QString> lines = Lines(t.Label);
    const int rows = static_cast<int>(lines.size());
    int first = 0;
    while (first < rows && lines[static_cast<size_t>(first)].isEmpty()) ++first;
    if (first == rows) continue;
    int w = 0;
    for (const QString& line : lines) w = std::max(w, metrics.horizontalAdvance(line));
    // The rectangle of the label's text lines (empty leading lines move it away from the plot).
    QRect r;
    switch (Axis.Side()) {
      case asLeft: r = QRect(c.left() - tick - gap - w, p - rows * h / 2 + first * h, w, (rows - first) * h); break;
      case asRight: r = QRect(c.right() + tick + gap, p - rows * h / 2 + first * h, w, (rows - first) * h); break;
      case asBottom: r = QRect(p - w / 2, c.bottom() + tick + 1 + first * h, w, (rows - first) * h); break;
      case asTop: r = QRect(p - w / 2, c.top() - tick - 1 - (rows - first) * h, w, (rows - first) * h); break;
    }
    if (separation > 0) {
      const int room = Axis.Horizontal() ? std::max(gap, w * separation / 100) : 0;
      const QRect near = r.adjusted(-room, 0, room, 0);
      if (std::any_of(drawn.begin(), drawn.end(), [&](const QRect& D) { return D.intersects(near); })) continue;
    }
    const int align = Axis.Horizontal() ? Qt::AlignHCenter : Axis.Side() == asLeft ? Qt::AlignRight : Qt::AlignLeft;
    for (int k = first; k < rows; ++k)
      if (!lines[static_cast<size_t>(k)].isEmpty())
        Canvas.drawText(QRect(r.left(), r.top() + (k - first) * h, w, h), align, lines[static_cast<size_t>(k)]);
    drawn.push_back(r);
    extent = Axis.Horizontal() ? std::max(extent, rows) : std::max(extent, w);
  }
  if (Axis.Title().empty()) return;
  int blank = 0;
  std::vector<QString> title;
  TitleLines(Axis.Title(), blank, title);
  if (title.empty()) return;
  switch (Axis.Side()) {
    case asBottom:
    case asTop: {
      // Below the labels; the title's empty leading lines make room for labels on further lines.
      const int off = tick + gap + TitleRow(extent, blank) * h + gap;
      const int n = static_cast<int>(title.size());
      for (int k = 0; k < n; ++k) {
        const int y = Axis.Side() == asBottom ? c.bottom() + off + k * h : c.top() - off - (n - k) * h;
        Canvas.drawText(QRect(c.left(), y, c.width(), h), Qt::AlignHCenter, title[static_cast<size_t>(k)]);
      }
      break;
    }
    case asLeft:
    case asRight: {
      // Vertical titles read bottom-up on the left, top-down on the right, on one line.
      const int off = tick + gap + extent + gap;
      QStringList parts(title.begin(), title.end());
      Canvas.save();
      const int x = Axis.Side() == asLeft ? c.left() - off - h : c.right() + off + h;
      Canvas.translate(x, c.center().y());
      Canvas.rotate(Axis.Side() == asLeft ? -90 : 90);
      Canvas.drawText(QRect(-c.height() / 2, 0, c.height(), h), Qt::AlignHCenter, parts.join(QLatin1Char(' ')));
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
  FContentDirty |= FGeometry.SeriesArea();
  update(FGeometry.SeriesArea());
}

void TChart::InvalidateOverlay(const QRect& Region) {
  FOverlayChanged = true;
  update(Region.isNull() ? rect() : Region);
}

namespace {

// Columns per rectangle the screen takes from the content layer after new data: few rectangles,
// little copied beside the lines.
constexpr int kCopyBand = 64;

// Copies the pixels of Rects from one image to another of the same size and format.
void CopyPixels(const QImage& From, QImage& To, const std::vector<QRect>& Rects) {
  const QRect all = To.rect();
  uchar* to = To.bits();
  const uchar* from = From.constBits();
  const qsizetype toLine = To.bytesPerLine(), fromLine = From.bytesPerLine();
  for (QRect r : Rects) {
    r &= all;
    if (r.isEmpty()) continue;
    const size_t bytes = size_t(r.width()) * 4, left = size_t(r.left()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y) std::memcpy(to + y * toLine + left, from + y * fromLine + left, bytes);
  }
}

// The rectangles of two drawn areas merged into one per band of kCopyBand columns.
std::vector<QRect> Bands(const TDrawnArea& A, const TDrawnArea& B, const QRect& Within) {
  std::vector<QRect> bands(static_cast<size_t>(Within.width() / kCopyBand + 2));
  for (const TDrawnArea* area : {&A, &B})
    for (const QRect& r : area->Rects) {
      const QRect in = r & Within;
      if (in.isEmpty()) continue;
      QRect& band = bands[static_cast<size_t>((in.left() - Within.left()) / kCopyBand)];
      band = band.isNull() ? in : band | in;
    }
  std::erase_if(bands, [](const QRect& R) { return R.isNull(); });
  return bands;
}

}  // namespace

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
    FContentStale = true;
  }
  QPainter canvas(this);
  auto blit = [&](const QImage& Layer, const auto& Rects) {
    for (const QRect& r : Rects)
      canvas.drawImage(QRectF(r), Layer, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
  };
  // The content layer made afresh, or, when only the data changed since it was made, its old
  // content wiped (the background put back where it was drawn) and the new drawn over.
  auto makeContent = [&](bool Incremental) {
    fresh(FContent);
    if (Incremental && FContentDrawn.Known)
      CopyPixels(FBackground, FContent, FContentDrawn.Rects);
    else
      FContent = FBackground.copy();
    FContentDrawn = TDrawnArea();
    TChartGeometry g = FGeometry;
    g.Drawn = &FContentDrawn;
    QPainter p(&FContent);
    if (Incremental) p.setClipRect(FGeometry.SeriesArea());
    SmoothLines(p, FAntiAlias);
    DrawContent(p, g);
    FContentStale = false;
  };
  // The device the screen's painter paints (the window's store, or an image a grab paints).
  const void* target = canvas.paintEngine() ? canvas.paintEngine()->paintDevice() : nullptr;
  QRegion overlayClip = Event->region();
  // New data alone (the layers and the overlay as they were), on the device that still shows
  // the last content, with the known places it was drawn: the content layer is updated there
  // and where the new content goes, and only those bands are copied to the screen; the overlay
  // is drawn again there only (elsewhere it stands over unchanged content).
  const bool onlyData = !FContentDirty.isEmpty() && FDrawn.Known && FDrawnOn && target == FDrawnOn && dpr == 1 &&
                        !FOverlayChanged && FDrag == 0 && Event->region() == QRegion(FGeometry.SeriesArea());
  if (onlyData) {
    makeContent(!FContentStale);
    if (FContentDrawn.Known) {
      const std::vector<QRect> bands = Bands(FDrawn, FContentDrawn, FGeometry.SeriesArea());
      blit(FContent, bands);
      overlayClip = QRegion();
      for (const QRect& r : bands) overlayClip += r;
    } else {
      blit(FContent, Event->region());  // the new content went somewhere unknown
    }
    FDrawn = FContentDrawn;
    FContentDirty = QRect();
  } else if (!FContentDirty.isEmpty()) {
    // New content (data or layout): drawn straight over the background, once. The content
    // layer is made from it only when an overlay repaint or new data need it.
    blit(FBackground, Event->region());
    TDrawnArea drawn;
    TChartGeometry g = FGeometry;
    g.Drawn = &drawn;
    canvas.save();
    canvas.setClipRegion(Event->region());
    SmoothLines(canvas, FAntiAlias);
    DrawContent(canvas, g);
    canvas.restore();
    // What was drawn outside this paint's region is not on the device: unknown.
    drawn.Known = drawn.Known && (QRegion(FGeometry.SeriesArea()) - Event->region()).isEmpty();
    FDrawn = std::move(drawn);
    FDrawnOn = target;
    FContentDirty = QRect();
    FContentStale = true;
  } else {
    if (FContentStale) makeContent(false);
    blit(FContent, Event->region());
    // The screen shows the content layer there: where it drew is known on this device only.
    if (target != FDrawnOn) FDrawnOn = nullptr;
  }
  FOverlayChanged = false;
  canvas.setClipRegion(overlayClip);
  SmoothLines(canvas, FAntiAlias);
  DrawOverlay(canvas, FGeometry);
}

}  // namespace kalvo
