// Geometry and pixels of the chart layer: a layout that depends on its target only, segments cut
// at the plot's edge without bending, samples landing within a pixel of their mapped positions on
// every scale and zoom, reduction per pixel column that keeps every column's extremes and every
// spike, and the screen's cached layers with the overlay pass.
#include <cmath>
#include <random>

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

}  // namespace
}  // namespace kalvo::testing
