// Fast line series: how many points reach the canvas as one polyline, with and without per-block
// reduction, block alignment while scrolling, and the pen it draws with.
#include <cmath>
#include <vector>

#include <QPainter>

#include "tests/visual/RecordingCanvas.h"
#include "tests/visual/VisualFixture.h"
#include "visual/chart/series/FastLineSeries.h"

namespace kalvo::testing {
namespace {

class FastLineSeries : public VisualTest {};

// Geometry of a plot whose horizontal axis spans Pixels pixels over [XMin, XMax].
TChartGeometry Plot(double XMin, double XMax, int Pixels, bool Log = false) {
  TChartGeometry g;
  g.Plot = QRect(0, 0, Pixels + 1, 300);
  g.Bounds = g.Plot;
  g.Maps[asBottom] = TAxisMap(XMin, XMax, Log, 0, Pixels);
  g.Maps[asLeft] = TAxisMap(-2, 2, false, 300, 0);
  return g;
}

TRecording Draw(const TKalFastLineSeries& S, const TChartGeometry& G) {
  TRecordingCanvas canvas(G.Plot.width(), G.Plot.height());
  {
    QPainter p(&canvas);
    S.DrawValues(p, G);
  }
  return canvas.Rec;
}

TEST_F(FastLineSeries, PointsReachingTheCanvas) {
  struct TCase {
    const char* What;
    int Points;
    double XMin, XMax;  // the visible X (the points lie at X = 1, 2, … Points)
    int Pixels;
    bool DownSample, Log;
    int Expected;
  } cases[] = {
      {"10 000 on 500 px: blocks of 20", 10000, 1, 10000, 500, true, false, 1000},
      {"1 600 of 2 000 on 500 px: Count 1 603, blocks of 3", 2000, 1, 1600, 500, true, false, 1070},
      {"1 500 on 500 px: n/3 = W, no reduction", 1500, 1, 1500, 500, true, false, 1500},
      {"reduction off: the visible ones, one before, two after", 10000, 1001, 3000, 500, false, false, 2003},
      {"logarithmic axis: no reduction", 10000, 1, 10000, 500, true, true, 10000},
      {"axis of 0 pixels: every point", 10000, 1, 10000, 0, true, false, 10000},
      {"a view near the end: the neighbours run out", 10000, 9001, 10000, 500, false, false, 1001},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TKalFastLineSeries s(nullptr);
    std::vector<double> x(static_cast<size_t>(c.Points)), y(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      x[i] = double(i + 1);
      y[i] = std::sin(0.01 * double(i)) + 0.3 * std::sin(1.7 * double(i));
    }
    s.SetView(TChartDataView::XY(x, y));
    s.SetPixelDownSample(c.DownSample);
    const TRecording rec = Draw(s, Plot(c.XMin, c.XMax, c.Pixels, c.Log));
    ASSERT_EQ(rec.Polylines.size(), 1u);  // one polyline call
    EXPECT_EQ(rec.Polylines[0], c.Expected);
  }
}

TEST_F(FastLineSeries, BlocksStayAlignedWhileScrolling) {
  TKalFastLineSeries s(nullptr);
  std::vector<float> y(10000);
  for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<float>(std::sin(0.37 * double(i)));
  s.SetView(TChartDataView::Equidistant(y, 0, 1));
  // 5 000 visible points on 500 px: blocks of 10; the first visible index 1 013 starts the
  // first block at 1 010, and scrolling by 3 points keeps the blocks.
  for (double first : {1013.0, 1016.0}) {
    const TChartGeometry g = Plot(first, first + 4999, 500);
    const TRecording rec = Draw(s, g);
    ASSERT_EQ(rec.Polylines.size(), 1u);
    ASSERT_GE(rec.PolylinePoints[0].size(), 2u);
    EXPECT_EQ(rec.PolylinePoints[0][0].x(), std::floor(g.Map(asBottom).ToPixel(1010))) << first;
    // The first block's maximum and minimum.
    float mx = y[1010], mn = y[1010];
    for (int i = 1010; i < 1020; ++i) mx = std::max(mx, y[i]), mn = std::min(mn, y[i]);
    EXPECT_EQ(rec.PolylinePoints[0][0].y(), std::floor(g.Map(asLeft).ToPixel(mx)));
    EXPECT_EQ(rec.PolylinePoints[0][1].y(), std::floor(g.Map(asLeft).ToPixel(mn)));
  }
}

TEST_F(FastLineSeries, PenTurnsSolidAndGivesTheColour) {
  TKalFastLineSeries s(nullptr);
  std::vector<float> y = {0, 1, 0.5f, -1};
  s.SetView(TChartDataView::Equidistant(y, 0, 1));
  s.LinePen()->SetStyle(psDash);
  s.SetSeriesColor(clGreen);
  EXPECT_EQ(s.LinePen()->Color(), clGreen);
  s.LinePen()->SetColor(clBlue);
  EXPECT_EQ(s.SeriesColor(), clBlue);
  const TChartGeometry g = Plot(0, 3, 200);
  QImage img(g.Plot.size(), QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    s.DrawValues(p, g);
  }
  EXPECT_EQ(s.LinePen()->Style(), psSolid);
  // Drawn in the series colour, without gaps of a dash: every pixel column of the line holds it.
  for (int x = 1; x < g.Plot.width() - 1; ++x) {
    bool blue = false;
    for (int yy = 0; yy < img.height() && !blue; ++yy) blue = img.pixel(x, yy) == QColor(Qt::blue).rgb();
    EXPECT_TRUE(blue) << x;
  }
}

// A wide pen keeps room at the plot's edges: the data's ends lie w − (w − 2)/2 pixels inside the
// automatic ends of both axes; fixed ends take no room.
TEST_F(FastLineSeries, WidePensKeepRoomAtThePlotEdges) {
  const struct {
    int Width, Margin;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 4}, {9, 6}};
  std::vector<float> y = {-1, 3, 2, 5};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Width);
    TCountingChart chart(400, 300);
    TKalFastLineSeries s(nullptr);
    s.SetView(TChartDataView::Equidistant(y, 10, 2));  // X 10 … 16
    s.LinePen()->SetWidth(c.Width);
    chart.AddSeries(&s);
    chart.Layout(chart.rect(), chart.fontMetrics());
    const QRect plot = chart.ChartRect();
    const TAxisMap& h = chart.Geometry().Map(asBottom);
    const TAxisMap& v = chart.Geometry().Map(asLeft);
    // Pixel centres of the plot's first and last columns and rows.
    EXPECT_NEAR(h.ToPixel(10), plot.left() + 0.5 + c.Margin, 1e-6);
    EXPECT_NEAR(h.ToPixel(16), plot.right() + 0.5 - c.Margin, 1e-6);
    EXPECT_NEAR(v.ToPixel(5), plot.top() + 0.5 + c.Margin, 1e-6);
    EXPECT_NEAR(v.ToPixel(-1), plot.bottom() + 0.5 - c.Margin, 1e-6);
    // The axes show the widened range too (the mouse works on it).
    EXPECT_DOUBLE_EQ(chart.BottomAxis().Minimum(), h.Minimum());
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum(), v.Maximum());
  }
  // A fixed horizontal range and a fixed bottom end stay exactly where they were set.
  TCountingChart chart(400, 300);
  TKalFastLineSeries s(nullptr);
  s.SetView(TChartDataView::Equidistant(y, 10, 2));
  s.LinePen()->SetWidth(5);
  chart.AddSeries(&s);
  chart.BottomAxis().SetMinMax(10, 16);
  chart.LeftAxis().SetMinimum(-1);
  chart.Layout(chart.rect(), chart.fontMetrics());
  const QRect plot = chart.ChartRect();
  EXPECT_NEAR(chart.Geometry().Map(asBottom).ToPixel(10), plot.left() + 0.5, 1e-6);
  EXPECT_NEAR(chart.Geometry().Map(asBottom).ToPixel(16), plot.right() + 0.5, 1e-6);
  EXPECT_NEAR(chart.Geometry().Map(asLeft).ToPixel(-1), plot.bottom() + 0.5, 1e-6);
  // Only the automatic top moved: both 4 pixels' room go there.
  EXPECT_NEAR(chart.Geometry().Map(asLeft).ToPixel(5), plot.top() + 0.5 + 4, 1e-6);
}

}  // namespace
}  // namespace kalvo::testing
