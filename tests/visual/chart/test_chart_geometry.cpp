// Geometry and pixels of the chart layer: a layout that depends on its target only, segments cut
// at the plot's edge without bending, samples landing within a pixel of their mapped positions on
// every scale and zoom, reduction per pixel column that keeps every column's extremes and every
// spike, and the screen's cached layers with the overlay pass.
#include <cmath>
#include <random>

#include <QScreen>
#include <QTest>

#include "tests/visual/RecordingCanvas.h"
#include "tests/visual/VisualFixture.h"
#include "visual/chart/ChartPlot.h"

namespace kalvo::testing {
namespace {

class ChartGeometry : public VisualTest {};

QRgb Rgb(TColor C) { return ToQColor(C).rgb(); }

// A chart with no legend and no grid, so that the series' colour is the only red in the plot.
struct TPlainChart {
  explicit TPlainChart(int W, int H) : Chart(W, H), Series(nullptr) {
    Chart.SetLegendVisible(false);
    Chart.LeftAxis().SetGridVisible(false);
    Chart.BottomAxis().SetGridVisible(false);
    Series.SetSeriesColor(clRed);
    Chart.AddSeries(&Series);
  }
  TCountingChart Chart;
  TLineSeries Series;
};

TRecording Record(TChart& Chart, int W, int H) {
  TRecordingCanvas canvas(W, H);
  {
    QPainter p(&canvas);
    Chart.paint(p, QRect(0, 0, W, H));
  }
  return canvas.Rec;
}

// Is there a pixel of colour C within one pixel of (X, Y)?
bool Near(const QImage& Img, double X, double Y, QRgb C) {
  const int x = static_cast<int>(std::floor(X)), y = static_cast<int>(std::floor(Y));
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (Img.valid(x + dx, y + dy) && Img.pixel(x + dx, y + dy) == C) return true;
  return false;
}

TEST_F(ChartGeometry, LayoutDependsOnItsTargetOnly) {
  // Never shown nor laid out: the first paint must make room for the labels it draws, so that
  // the left title stays inside the image and clear of the labels.
  TPlainChart c(400, 300);
  c.Chart.LeftAxis().SetTitle("Level");
  std::vector<double> x{0, 1}, y{0, 1};
  c.Series.XValues().Value = x;
  c.Series.XValues().Count = 2;
  c.Series.YValues().Value = y;
  c.Series.YValues().Count = 2;
  c.Series.DataChanged();
  const TChartGeometry screen = c.Chart.Geometry();
  const TRecording first = Record(c.Chart, 400, 300);
  const auto& texts = first.Texts;
  const auto title = std::find(texts.begin(), texts.end(), "Level") - texts.begin();
  ASSERT_LT(title, static_cast<long>(texts.size()));
  const QFontMetrics m(c.Chart.font());
  // Drawn bottom-up: the glyphs span ascent to the left of the baseline and descent to its right.
  const double titleLeft = first.TextAt[title].x() - m.ascent(), titleRight = first.TextAt[title].x() + m.descent();
  EXPECT_GE(titleLeft, 0);
  const QRect plot = c.Chart.ComputeLayout(QRect(0, 0, 400, 300), m).Plot;
  int leftLabels = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    const QPointF at = first.TextAt[i];
    // Left labels only: left of the plot, above the bottom axis' labels.
    if (static_cast<long>(i) == title || at.x() >= plot.left() || at.y() > plot.bottom() + m.ascent()) continue;
    ++leftLabels;
    EXPECT_GE(at.x(), titleRight) << texts[i];
  }
  EXPECT_GE(leftLabels, 3);

  // A paint at another size in between changes neither the next paint nor the screen layout.
  QImage big(900, 700, QImage::Format_RGB32);
  {
    QPainter p(&big);
    c.Chart.paint(p, big.rect());
  }
  const TRecording again = Record(c.Chart, 400, 300);
  EXPECT_EQ(again.Texts, first.Texts);
  EXPECT_EQ(again.TextAt, first.TextAt);
  EXPECT_EQ(again.PolylinePoints, first.PolylinePoints);
  EXPECT_TRUE(c.Chart.Geometry() == screen);
}

TEST_F(ChartGeometry, SegmentsLeavingThePlotAreCutNotBent) {
  TPlainChart c(400, 300);
  c.Chart.LeftAxis().SetMinMax(0, 1);
  c.Chart.BottomAxis().SetMinMax(0, 1);
  std::vector<double> x{0, 1000}, y{0, 10};
  c.Series.XValues().Value = x;
  c.Series.XValues().Count = 2;
  c.Series.YValues().Value = y;
  c.Series.YValues().Count = 2;
  c.Series.DataChanged();
  const QImage img = Grab(c.Chart);
  const TAxisMap& h = c.Chart.Geometry().Map(asBottom);
  const TAxisMap& v = c.Chart.Geometry().Map(asLeft);
  // y = x / 100: at x = 0.5 the line is at 0.005, a pixel above the bottom, and nowhere higher.
  const int col = h.ToPixelIndex(0.5);
  EXPECT_TRUE(Near(img, col, v.ToPixel(0.005), Rgb(clRed)));
  for (int row = c.Chart.ChartRect().top(); row < v.ToPixel(0.02); ++row)
    EXPECT_NE(img.pixel(col, row), Rgb(clRed)) << row;
  // Segment ends on the recording canvas: both on the line, the far one on the plot's edge.
  const TRecording rec = Record(c.Chart, 400, 300);
  ASSERT_EQ(rec.PolylinePoints.size(), 1u);
  for (const QPointF& p : rec.PolylinePoints[0]) EXPECT_NEAR(p.y(), v.ToPixel(h.ToValue(p.x()) / 100), 1e-6);
  EXPECT_NEAR(rec.PolylinePoints[0].back().x(), c.Chart.Geometry().ClipRect().right(), 1e-6);

  // Liang-Barsky on its own: inside, crossing, outside, touching a corner.
  const QRectF clip(0, 0, 10, 10);
  struct TCase {
    QPointF A, B;
    bool Visible;
    QPointF CutA, CutB;
  } cases[] = {
      {{1, 1}, {9, 9}, true, {1, 1}, {9, 9}},
      {{-10, 5}, {20, 5}, true, {0, 5}, {10, 5}},
      {{5, 5}, {5, 1e300}, true, {5, 5}, {5, 10}},
      {{-1, -1}, {-5, 20}, false, {}, {}},
      {{-5, 5}, {5, 15}, true, {0, 10}, {0, 10}},
  };
  for (const TCase& t : cases) {
    QPointF a = t.A, b = t.B;
    ASSERT_EQ(ClipSegment(clip, a, b), t.Visible) << t.A.x() << "," << t.A.y();
    if (!t.Visible) continue;
    EXPECT_NEAR(a.x(), t.CutA.x(), 1e-9);
    EXPECT_NEAR(a.y(), t.CutA.y(), 1e-9);
    EXPECT_NEAR(b.x(), t.CutB.x(), 1e-9);
    EXPECT_NEAR(b.y(), t.CutB.y(), 1e-9);
  }
}

TEST_F(ChartGeometry, SamplesLandWithinAPixelOnEveryScaleAndZoom) {
  // 1 + sin over X = 1, 1.2, ...; dense enough in the long case that columns are reduced.
  auto signal = [](int32_t N) {
    std::vector<float> y(static_cast<size_t>(N));
    for (int32_t i = 0; i < N; ++i) y[static_cast<size_t>(i)] = static_cast<float>(1.5 + std::sin(0.0131 * i));
    return y;
  };
  struct TCase {
    const char* What;
    int32_t N;
    double Dx;
    bool LogX, LogY, InvX, InvY;
    double X0, X1;  // horizontal zoom (0, 0: whole range)
  } cases[] = {
      {"linear", 5000, 0.2, false, false, false, false, 0, 0},
      {"linear zoomed", 5000, 0.2, false, false, false, false, 300, 340},
      {"inverted both", 5000, 0.2, false, false, true, true, 100, 400},
      {"log X", 5000, 0.2, true, false, false, false, 0, 0},
      {"log X zoomed inside a decade", 5000, 0.2, true, false, false, false, 20, 80},
      {"log Y inverted", 5000, 0.2, false, true, false, true, 0, 0},
      {"reduced columns", 400000, 0.0025, false, false, false, false, 0, 0},
      {"reduced columns zoomed", 400000, 0.0025, false, false, true, false, 250, 600},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.What);
    TPlainChart c(600, 400);
    const std::vector<float> y = signal(t.N);
    c.Series.SetView(TChartDataView::Equidistant(y, 1, t.Dx));
    TChartAxis& h = c.Chart.BottomAxis();
    TChartAxis& v = c.Chart.LeftAxis();
    h.SetLogarithmic(t.LogX);
    v.SetLogarithmic(t.LogY);
    h.SetInverted(t.InvX);
    v.SetInverted(t.InvY);
    if (t.X1 > t.X0) h.SetMinMax(t.X0, t.X1);
    const QImage img = Grab(c.Chart);
    const TChartGeometry& g = c.Chart.Geometry();
    const QRectF inner = QRectF(g.Plot).adjusted(1, 1, -1, -1);
    int checked = 0;
    for (int32_t i = 0; i < t.N; ++i) {
      const double px = g.Map(asBottom).ToPixel(1 + i * t.Dx), py = g.Map(asLeft).ToPixel(y[static_cast<size_t>(i)]);
      if (!inner.contains(px, py)) continue;
      ++checked;
      ASSERT_TRUE(Near(img, px, py, Rgb(clRed))) << "sample " << i << " at " << px << ", " << py;
    }
    EXPECT_GT(checked, 100);
  }
}

// The 10M-sample signal of the reduction tests: small noise, and single-sample spikes.
struct TLongSignal {
  TLongSignal() : Y(10'000'000) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    for (float& v : Y) v = noise(rng);
    std::uniform_int_distribution<size_t> at(0, Y.size() - 1);
    for (int k = 0; k < 60; ++k) {
      const size_t i = at(rng);
      Y[i] = k % 2 ? 1.0f - 0.01f * k : -1.0f + 0.01f * k;
      Spikes.push_back(i);
    }
  }
  std::vector<float> Y;
  std::vector<size_t> Spikes;
};

const TLongSignal& LongSignal() {
  static const TLongSignal s;
  return s;
}

TEST_F(ChartGeometry, ReducedPaintKeepsColumnExtremesAndEverySpike) {
  const TLongSignal& s = LongSignal();
  const TChartDataView view = TChartDataView::Equidistant(s.Y, 0, 1e-4);
  // Every spike shows at full zoom-out in a chart 1,000 pixels wide (10,000 samples a column).
  TPlainChart c(1000, 400);
  c.Series.SetView(view);
  const QImage img = Grab(c.Chart);
  const TChartGeometry& g = c.Chart.Geometry();
  for (size_t i : s.Spikes)
    EXPECT_TRUE(Near(img, g.Map(asBottom).ToPixel(view.X(int64_t(i))), g.Map(asLeft).ToPixel(s.Y[i]), Rgb(clRed)))
        << "spike at " << i;

  // Reduced and point-by-point drawings of the same data have the same extremes in every column
  // (within the rounding of the rasteriser).
  auto draw = [&](bool Reduce) {
    QImage out(g.Bounds.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setPen(QPen(Qt::red, 0));
    {
      TClippedLine line(p, g.ClipRect());
      DrawViewLine(view, Reduce, g.Map(asBottom), g.Map(asLeft), line);
    }
    p.end();
    return out;
  };
  const QImage reduced = draw(true), full = draw(false);
  const QRgb red = QColor(Qt::red).rgb();
  for (int x = g.Plot.left(); x <= g.Plot.right(); ++x) {
    int top[2] = {-1, -1}, bottom[2] = {-1, -1};
    for (int k = 0; k < 2; ++k) {
      const QImage& im = k ? full : reduced;
      for (int yy = 0; yy < im.height(); ++yy)
        if (im.pixel(x, yy) == red) {
          if (top[k] < 0) top[k] = yy;
          bottom[k] = yy;
        }
    }
    // The rasteriser may round an end of a segment either way.
    ASSERT_NEAR(top[0], top[1], 1) << "column " << x;
    ASSERT_NEAR(bottom[0], bottom[1], 1) << "column " << x;
  }
}

// Pixels that differ between two images of the same size (inside Within when given).
int DifferentPixels(const QImage& A, const QImage& B, QRect Within = QRect()) {
  if (Within.isNull()) Within = A.rect();
  int n = 0;
  for (int y = Within.top(); y <= Within.bottom(); ++y)
    for (int x = Within.left(); x <= Within.right(); ++x) n += A.pixel(x, y) != B.pixel(x, y);
  return n;
}

TEST_F(ChartGeometry, CrowdedLineDrawnByColumnsCoversThePolylinesPixels) {
  // A 1,900 x 380 plot; the line drawn once through the reduction path (sorted: a view with more
  // points than columns goes column by column) and once point by point as plain polylines (the
  // unsorted path), with the chart's pen: one pixel, cosmetic, no anti-aliasing.
  const QRect plot(10, 10, 1900, 380);
  const TAxisMap h(0, 1, false, 10.5, 1909.5);
  const TAxisMap v(0, 1, false, 389.5, 10.5);
  const QRectF clip = QRectF(plot).adjusted(0, 0, -1.0 / 64, -1.0 / 64);
  const QRgb white = QColor(Qt::white).rgb();
  auto draw = [&](const TChartDataView& View, bool Sorted, bool* Columns = nullptr) {
    QImage out(1920, 400, QImage::Format_RGB32);
    out.fill(white);
    QPainter p(&out);
    p.setPen(QPen(Qt::red, 0));
    TClippedLine line(p, clip);
    DrawViewLine(View, Sorted, h, v, line);
    if (Columns) *Columns = line.DrawsColumns();
    line.Flush();
    return out;
  };
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> uniform(0, 1);
  std::normal_distribution<float> noise(0, 0.02f);
  auto series = [&](int N, auto F) {
    std::vector<float> y(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i) y[static_cast<size_t>(i)] = F(i);
    return y;
  };
  struct TCase {
    const char* What;
    std::vector<float> Y;
    bool Crowded;
  };
  const float nan = std::nanf("");
  TCase cases[] = {
      {"random, 4096 points", series(4096, [&](int) { return uniform(rng); }), true},
      {"spectrum: a peak and a ripple", series(4096, [&](int i) { return 0.3f + 0.5f / (1 + std::abs(i - 100.0f)) + 0.003f * ((i * 7) % 13); }),
       true},
      {"noise on a slow sine, 20,000 points", series(20000, [&](int i) { return 0.5f + 0.3f * std::sin(i * 1e-3f) + noise(rng); }),
       true},
      {"reduced columns, 500,000 points", series(500000, [&](int i) { return 0.5f + 0.3f * std::sin(i * 2e-5f) + noise(rng); }),
       true},
      {"leaving the plot and coming back", series(4096, [&](int i) { return 0.5f + 0.8f * std::sin(i * 0.01f) + 0.1f * uniform(rng); }),
       true},
      {"gaps", series(4096, [&](int i) { return i % 700 < 5 ? nan : uniform(rng); }), true},
      {"sparse, 500 points", series(500, [&](int) { return uniform(rng); }), false},
      {"one point a column", series(1900, [&](int) { return uniform(rng); }), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TChartDataView view = TChartDataView::Equidistant(c.Y, 0, 1.0 / double(c.Y.size() - 1));
    bool columns = false;
    const QImage byColumns = draw(view, true, &columns), polyline = draw(view, false);
    EXPECT_EQ(columns, c.Crowded);
    if (!c.Crowded) {
      // Sparse lines stay polylines.
      EXPECT_EQ(DifferentPixels(byColumns, polyline), 0);
      continue;
    }
    // The same pixels but for one more or less at a run's end where two segments join (the
    // painter's rules for the pixels at a joint are not the column's): a pixel that only one
    // image has lies next to a pixel of the other.
    int line = 0, different = 0;
    for (int x = 0; x < 1920; ++x)
      for (int y = 0; y < 400; ++y) {
        const bool a = byColumns.pixel(x, y) != white, b = polyline.pixel(x, y) != white;
        line += b;
        if (a) {
          ASSERT_TRUE(plot.contains(x, y)) << x << ", " << y;
        }
        if (a == b) continue;
        ++different;
        ASSERT_TRUE(Near(a ? polyline : byColumns, x, y, QColor(Qt::red).rgb())) << x << ", " << y;
      }
    // Measured: 0.2 % of the pixels on random data, up to 2 % on a line of small steps that
    // joins many short segments.
    EXPECT_GT(line, 10000);
    EXPECT_LT(different, line / 25);
  }
}

TEST_F(ChartGeometry, RangesFollowTheDataOncePerChange) {
  // A recording that grows block by block: the ranges after each append are those of a scan of
  // everything, found from the new block alone.
  std::vector<float> y(30000);
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0, 1);
  for (float& v : y) v = noise(rng);
  y[25000] = 40;  // in the last block
  struct TCase {
    const char* What;
    bool ImplicitX;
    float XStep;  // < 0: an X that turns back where the third block starts
  } cases[] = {{"implicit X", true, 0.5f}, {"X array", false, 0.5f}, {"X turning back", false, -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<float> x(y.size());
    for (size_t i = 0; i < x.size(); ++i) x[i] = c.XStep > 0 ? 2 + 0.5f * i : (i == 20000 ? 0.0f : 3.0f * i);
    TPlainChart chart(400, 300);
    for (int64_t n : {10000, 20000, 30000}) {
      const auto part = std::span<const float>(y.data(), static_cast<size_t>(n));
      const TChartDataView view =
          c.ImplicitX ? TChartDataView::Equidistant(part, 2, 0.5)
                      : TChartDataView::XY(std::span<const float>(x.data(), static_cast<size_t>(n)), part);
      chart.Series.ViewAppended(view);
      const TDataExtent& got = chart.Series.Extent();
      const TDataExtent all = ScanView(view);
      EXPECT_EQ(got.Y.Min, all.Y.Min);
      EXPECT_EQ(got.Y.Max, all.Y.Max);
      EXPECT_EQ(got.Y.PositiveMin, all.Y.PositiveMin);
      EXPECT_EQ(got.X.Min, all.X.Min);
      EXPECT_EQ(got.X.Max, all.X.Max);
      EXPECT_EQ(got.Sorted, all.Sorted) << n;
      EXPECT_EQ(chart.Chart.LeftAxis().Maximum(), all.Y.Max);  // the automatic end follows
    }
    EXPECT_EQ(chart.Chart.LeftAxis().Maximum(), 40);
  }
}

// A tool that counts its hooks and draws a cross-hair preview in the overlay.
class TCursorTool : public TChartTool {
public:
  TCursorTool() : TChartTool(nullptr) {}
  void ChartBeforeDrawSeries(QPainter&, const TChartGeometry&) override { ++Content; }
  void ChartDrawOverlay(QPainter& Canvas, const TChartGeometry& G) override {
    ++Overlay;
    Canvas.setPen(QPen(Qt::blue, 0));
    Canvas.drawLine(At, G.Plot.top(), At, G.Plot.bottom());
  }
  void MoveTo(int X) {
    const QRect plot = ParentChart()->ChartRect();
    const int old = At;
    At = X;
    ParentChart()->InvalidateOverlay(QRect(std::min(old, X), plot.top(), std::abs(X - old) + 1, plot.height()));
  }
  int Content = 0, Overlay = 0, At = 0;
};

TEST_F(ChartGeometry, OverlayAndDataChangesRepaintOnlyTheirLayer) {
  TPlainChart c(400, 300);
  std::vector<float> y(1000);
  for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<float>(std::sin(0.01 * double(i)));
  c.Series.SetView(TChartDataView::Equidistant(y, 0, 1));
  c.Chart.LeftAxis().SetMinMax(-2, 2);
  TCursorTool tool;
  c.Chart.AddTool(&tool);
  c.Chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.Chart, 60000));
  c.Chart.repaint();
  tool.At = c.Chart.ChartRect().left() + 10;
  tool.MoveTo(c.Chart.ChartRect().left() + 20);
  c.Chart.repaint(c.Chart.ChartRect());
  const int content = tool.Content;
  EXPECT_GE(content, 1);
  // Moving the cursor draws the overlay over the cached content: the series are not drawn.
  const int overlay = tool.Overlay;
  tool.MoveTo(c.Chart.ChartRect().center().x());
  c.Chart.repaint(c.Chart.ChartRect());
  EXPECT_EQ(tool.Content, content);
  EXPECT_GT(tool.Overlay, overlay);
  QImage shot = c.Chart.grab().toImage();
  EXPECT_EQ(shot.pixel(tool.At, c.Chart.ChartRect().center().y()), QColor(Qt::blue).rgb());
  // New data inside the fixed range redraws the content once; the cursor stays on top.
  for (float& v : y) v = -v;
  c.Series.DataChanged();
  c.Chart.repaint();
  EXPECT_EQ(tool.Content, content + 1);
  shot = c.Chart.grab().toImage();
  EXPECT_EQ(shot.pixel(tool.At, c.Chart.ChartRect().center().y()), QColor(Qt::blue).rgb());
  const int col = static_cast<int>(c.Chart.BottomAxis().CalcPosValue(100));
  EXPECT_TRUE(Near(shot, col, c.Chart.LeftAxis().CalcPosValueF(-std::sin(1.0)), Rgb(clRed)));
}

// A line series that notes the kind of device it was last drawn on (the screen, or the
// chart's content image).
class TDeviceLineSeries : public TLineSeries {
public:
  TDeviceLineSeries() : TLineSeries(nullptr) {}
  void DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const override {
    OnImage = Canvas.device()->devType() == QInternal::Image;
    TLineSeries::DrawValues(Canvas, Geometry);
  }
  mutable bool OnImage = false;
};

// An overlay of a half-transparent band and an opaque line across the plot: drawn twice over
// the same pixels, the band would darken them.
class TBandTool : public TChartTool {
public:
  TBandTool() : TChartTool(nullptr) {}
  void ChartDrawOverlay(QPainter& Canvas, const TChartGeometry& G) override {
    Canvas.fillRect(QRect(At, G.Plot.top(), 60, G.Plot.height()), QColor(0, 0, 255, 60));
    Canvas.setPen(QPen(Qt::darkGreen, 0));
    Canvas.drawLine(G.Plot.left(), Y, G.Plot.right(), Y);
  }
  bool DrawsContent() const override { return false; }
  void MoveTo(int X) {
    const QRect plot = ParentChart()->ChartRect();
    const int old = At;
    At = X;
    ParentChart()->InvalidateOverlay(QRect(std::min(old, X), plot.top(), std::abs(X - old) + 60, plot.height()));
  }
  int At = 0, Y = 0;
};

TEST_F(ChartGeometry, NewDataRepaintsMatchAWholeFreshPaint) {
  // A crowded line (drawn by columns), a sparse one (a polyline) and the overlay tool on a shown
  // chart with fixed axes; each frame new data reach the screen by the repaint the chart asks
  // for. The window's pixels then equal those of a whole paint of the same state.
  TPlainChart c(900, 400);
  c.Chart.RemoveSeries(&c.Series);
  TDeviceLineSeries crowded, sparse;
  crowded.SetSeriesColor(clRed);
  sparse.SetSeriesColor(clBlue);
  c.Chart.AddSeries(&crowded);
  c.Chart.AddSeries(&sparse);
  c.Chart.LeftAxis().SetMinMax(-1.5, 1.5);
  c.Chart.BottomAxis().SetMinMax(0, 1);
  TBandTool tool;
  c.Chart.AddTool(&tool);
  std::vector<float> many(4096), few(60);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> uniform(-1, 1);
  bool spike = false;
  auto fill = [&](int Frame) {
    for (size_t i = 0; i < many.size(); ++i)
      many[i] = 0.9f / (1 + std::abs(float(i) - 300 - 40 * Frame)) + 0.15f * uniform(rng);
    if (spike) many[2000] = 1.2f;
    for (float& v : few) v = uniform(rng);
    crowded.SetView(TChartDataView::Equidistant(many, 0, 1.0 / 4095));
    sparse.SetView(TChartDataView::Equidistant(few, 0, 1.0 / 59));
  };
  fill(0);
  c.Chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.Chart));
  tool.At = c.Chart.ChartRect().left() + 100;
  tool.Y = c.Chart.ChartRect().center().y();
  c.Chart.repaint();
  auto screen = [&] { return c.Chart.screen()->grabWindow(c.Chart.winId()).toImage().convertToFormat(QImage::Format_RGB32); };
  auto fresh = [&] {
    // The chart painted whole into an image as on the screen (no smoothing of lines or texts),
    // and the overlay over it: what the window must show.
    QImage img(c.Chart.size(), QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    c.Chart.paint(p, img.rect());
    tool.ChartDrawOverlay(p, c.Chart.Geometry());
    return img;
  };
  for (int frame = 1; frame <= 8; ++frame) {
    SCOPED_TRACE(frame);
    fill(frame);
    if (frame == 5) tool.MoveTo(tool.At + 150);  // an overlay change with the data
    QApplication::processEvents();
    // New data alone are drawn into the content image; with an overlay change the whole plot
    // is repainted on the screen.
    EXPECT_EQ(crowded.OnImage, frame != 5);
    if (frame == 3 || frame == 8) {
      const QImage shown = screen();
      ASSERT_EQ(shown.size(), c.Chart.size());
      EXPECT_EQ(DifferentPixels(shown, fresh()), 0);
    }
  }
  // Texts beside the points: where they go is unknown. The first such content is drawn into
  // the content image and the whole plot copied; the next data repaint the plot on the screen.
  crowded.Labels().assign(4096, "");
  crowded.Labels()[2000] = "peak";
  spike = true;  // the text stands above the line
  for (int frame = 9; frame <= 10; ++frame) {
    SCOPED_TRACE(frame);
    fill(frame);
    QApplication::processEvents();
    EXPECT_EQ(crowded.OnImage, frame == 9);
    EXPECT_EQ(DifferentPixels(screen(), fresh(), c.Chart.ChartRect()), 0);
  }
}

}  // namespace
}  // namespace kalvo::testing
