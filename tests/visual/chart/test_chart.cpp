// The chart layer: value↔pixel mapping, pixels of painted series, gaps and colours, legend,
// tool hooks, mouse zoom/pan/undo, and exports to PNG, SVG and PDF read back.
#include <cmath>

#include <QBuffer>
#include <QFile>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "tests/visual/RecordingCanvas.h"
#include "tests/visual/VisualFixture.h"
#include "visual/chart/ChartExport.h"
#include "visual/chart/VectorDrawing.h"

namespace kalvo::testing {
namespace {

class Chart : public VisualTest {};

// A line series of points (X[i], Y[i]).
void SetPoints(TChartSeries& S, const std::vector<double>& X, const std::vector<double>& Y) {
  S.XValues().Value = X;
  S.XValues().Count = static_cast<int>(X.size());
  S.YValues().Value = Y;
  S.YValues().Count = static_cast<int>(Y.size());
  S.DataChanged();
}

QRgb Rgb(TColor C) { return ToQColor(C).rgb(); }

TEST_F(Chart, MappingRoundTripsOnEveryScale) {
  struct TCase {
    const char* What;
    TAxisSide Side;
    bool Log, Inverted;
    double Min, Max;
  } cases[] = {
      {"bottom linear", asBottom, false, false, -3, 5},
      {"bottom inverted", asBottom, false, true, -3, 5},
      {"left linear", asLeft, false, false, 0.5, 2},
      {"left inverted", asLeft, false, true, 0.5, 2},
      {"left logarithmic", asLeft, true, false, 1e-3, 1e3},
      {"top logarithmic inverted", asTop, true, true, 10, 1e5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TCountingChart chart(400, 300);
    TChartAxis& a = chart.Axis(c.Side);
    a.SetVisible(true);
    a.SetLogarithmic(c.Log);
    a.SetInverted(c.Inverted);
    a.SetMinMax(c.Min, c.Max);
    chart.Layout(chart.rect(), chart.fontMetrics());
    const QRect plot = chart.ChartRect();
    // Minimum at the left (bottom) edge, maximum at the other, swapped when inverted.
    const int lo = a.Horizontal() ? plot.left() : plot.bottom();
    const int hi = a.Horizontal() ? plot.right() : plot.top();
    EXPECT_EQ(a.CalcPosValue(c.Min), c.Inverted ? hi : lo);
    EXPECT_EQ(a.CalcPosValue(c.Max), c.Inverted ? lo : hi);
    for (double f : {0.1, 0.5, 0.77}) {
      const double v = c.Log ? c.Min * std::pow(c.Max / c.Min, f) : c.Min + f * (c.Max - c.Min);
      const double back = a.CalcPosPoint(a.CalcPosValue(v));
      // One pixel of the axis length in value terms.
      const double pixel = c.Log ? v * (std::pow(c.Max / c.Min, 1.0 / std::abs(hi - lo)) - 1)
                                 : (c.Max - c.Min) / std::abs(hi - lo);
      EXPECT_NEAR(back, v, pixel);
    }
    // Far-away values are clamped, not overflowed.
    EXPECT_GT(std::abs(a.CalcPosValue(1e300)), 0);
  }
  // A range wider than the doubles still maps and paints.
  TCountingChart chart(400, 300);
  chart.BottomAxis().SetMinMax(-1.7e308, 1.7e308);
  Grab(chart);
  const QRect plot = chart.ChartRect();
  EXPECT_NEAR(chart.BottomAxis().CalcPosValue(0), (plot.left() + plot.right()) / 2.0, 1);
}

TEST_F(Chart, SeriesPixelsGapsAndColours) {
  TCountingChart chart(400, 300);
  chart.SetLegendVisible(false);
  chart.LeftAxis().SetGridVisible(false);
  chart.BottomAxis().SetGridVisible(false);
  chart.LeftAxis().SetMinMax(0, 1);
  chart.BottomAxis().SetMinMax(0, 10);
  TLineSeries s(nullptr);
  s.SetSeriesColor(clRed);
  chart.AddSeries(&s);
  // A horizontal line at 0.5 from 0 to 10; point 5 is left out, points 8.. are blue.
  std::vector<double> x, y;
  for (int i = 0; i <= 10; ++i) {
    x.push_back(i);
    y.push_back(0.5);
  }
  SetPoints(s, x, y);
  s.ValueColor().assign(11, clDefault);
  s.ValueColor()[5] = clNone;
  for (int i = 8; i <= 10; ++i) s.ValueColor()[static_cast<size_t>(i)] = clBlue;
  const QImage img = Grab(chart);
  const TChartAxis& h = chart.BottomAxis();
  const int row = chart.LeftAxis().CalcPosValue(0.5);
  EXPECT_EQ(img.pixel(h.CalcPosValue(1.5), row), Rgb(clRed));
  EXPECT_EQ(img.pixel(h.CalcPosValue(1.5), row - 3), Rgb(clWhite));  // only the line is coloured
  EXPECT_EQ(img.pixel(h.CalcPosValue(4.5), row), Rgb(clWhite));      // the gap around point 5
  EXPECT_EQ(img.pixel(h.CalcPosValue(5.5), row), Rgb(clWhite));
  EXPECT_EQ(img.pixel(h.CalcPosValue(6.5), row), Rgb(clRed));
  EXPECT_EQ(img.pixel(h.CalcPosValue(9.5), row), Rgb(clBlue));
  // Inactive series are not drawn.
  s.SetActive(false);
  EXPECT_EQ(Grab(chart).pixel(h.CalcPosValue(1.5), row), Rgb(clWhite));
}

TEST_F(Chart, LabelsAreWrittenBesideTheirDrawnPoints) {
  TCountingChart chart(400, 300);
  chart.SetLegendVisible(false);
  TLineSeries s(nullptr);
  chart.AddSeries(&s);
  SetPoints(s, {0, 1, 2, 3}, {1, 2, 1, std::nan("")});
  s.Labels() = {"first", "", "hidden", "not finite"};
  s.ValueColor() = {clDefault, clDefault, clNone, clDefault};
  chart.BottomAxis().SetLabelStyle(talValue);  // the labels beside the points only, not on the axis
  TRecordingCanvas canvas(400, 300);
  {
    QPainter p(&canvas);
    chart.paint(p, QRect(0, 0, 400, 300));
  }
  const auto& texts = canvas.Rec.Texts;
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "first"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "hidden"), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "not finite"), 0);
}

TEST_F(Chart, AutomaticEndsFollowTheDataSeparately) {
  TCountingChart chart(400, 300);
  TLineSeries s(nullptr);
  chart.AddSeries(&s);
  SetPoints(s, {0, 1, 2}, {-2, 7, 3});
  chart.Layout(chart.rect(), chart.fontMetrics());
  EXPECT_EQ(chart.LeftAxis().Minimum(), -2);
  EXPECT_EQ(chart.LeftAxis().Maximum(), 7);
  chart.LeftAxis().SetMaximum(20);  // the minimum still follows
  SetPoints(s, {0, 1, 2}, {-5, 7, 3});
  chart.Layout(chart.rect(), chart.fontMetrics());
  EXPECT_EQ(chart.LeftAxis().Minimum(), -5);
  EXPECT_EQ(chart.LeftAxis().Maximum(), 20);
  EXPECT_FALSE(chart.LeftAxis().AutomaticMaximum());
  EXPECT_TRUE(chart.LeftAxis().AutomaticMinimum());
}

TEST_F(Chart, LegendShowsTheSeriesColour) {
  TCountingChart chart(400, 300);
  TLineSeries s(nullptr);
  s.SetSeriesColor(clGreen);
  s.SetTitle("Amplitude");
  chart.AddSeries(&s);
  SetPoints(s, {0, 1}, {0, 1});
  const QImage img = Grab(chart);
  const QRect legend = chart.LegendRect();
  ASSERT_FALSE(legend.isNull());
  EXPECT_GT(legend.left(), chart.ChartRect().right());
  // The symbol is a line across the left part of the first legend row.
  int green = 0;
  for (int yy = legend.top(); yy <= legend.bottom(); ++yy)
    for (int xx = legend.left(); xx < legend.left() + 30; ++xx) green += img.pixel(xx, yy) == Rgb(clGreen);
  EXPECT_GT(green, 10);
  chart.SetLegendVisible(false);
  Grab(chart);
  EXPECT_TRUE(chart.LegendRect().isNull());
}

// A series that shows one legend entry per band of colour.
class TBandsSeries : public TLineSeries {
public:
  TBandsSeries() : TLineSeries(nullptr) {}
  int LegendCount() const override { return 3; }
  std::string LegendText(int Index) const override { return "band " + std::to_string(Index); }
  void DrawLegendSymbol(QPainter& Canvas, const QRect& Rect, int Index, double) const override {
    Canvas.fillRect(Rect, ToQColor(Colors[Index]));
  }
  TColor Colors[3] = {clRed, clGreen, clBlue};
};

TEST_F(Chart, SeriesShowSeveralLegendEntries) {
  TCountingChart chart(400, 300);
  TBandsSeries bands;
  TLineSeries plain(nullptr);
  plain.SetTitle("plain");
  chart.AddSeries(&bands);
  chart.AddSeries(&plain);
  TRecordingCanvas canvas(400, 300);
  {
    QPainter p(&canvas);
    chart.paint(p, QRect(0, 0, 400, 300));
  }
  const std::vector<std::string>& texts = canvas.Rec.Texts;
  const auto at = [&](const std::string& T) { return std::find(texts.begin(), texts.end(), T) - texts.begin(); };
  // In order, the plain series after the three bands.
  EXPECT_LT(at("band 0"), at("band 1"));
  EXPECT_LT(at("band 1"), at("band 2"));
  EXPECT_LT(at("band 2"), at("plain"));
  EXPECT_LT(at("plain"), static_cast<std::ptrdiff_t>(texts.size()));
  // Each entry has its row, the symbols their colours.
  const QImage img = Grab(chart);
  const QRect legend = chart.LegendRect();
  const int row = QFontMetrics(chart.font(), &img).height();
  EXPECT_GE(legend.height(), 4 * row);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(img.pixel(legend.left() + 10, legend.top() + 4 + i * row + row / 2), Rgb(bands.Colors[i])) << i;
}

// A tool that records its hooks and takes mouse events with the middle button.
class TProbeTool : public TChartTool {
public:
  TProbeTool() : TChartTool(nullptr) {}
  void ChartBeforeDrawSeries(QPainter& Canvas, const TChartGeometry& G) override {
    Calls += "before;";
    // Fills the plot: the series must come out on top of it.
    Canvas.fillRect(G.Plot, Qt::yellow);
  }
  void ChartAfterDraw(QPainter&, const TChartGeometry&) override { Calls += "after;"; }
  bool ChartMouse(const TChartMouse& M) override {
    Calls += "mouse" + std::to_string(M.Event) + ";";
    return Take;
  }
  std::string Calls;
  bool Take = false;
};

TEST_F(Chart, ToolHooksRunAroundTheSeries) {
  TCountingChart chart(400, 300);
  chart.SetLegendVisible(false);
  chart.LeftAxis().SetMinMax(0, 1);
  chart.BottomAxis().SetMinMax(0, 1);
  TLineSeries s(nullptr);
  s.SetSeriesColor(clBlue);
  chart.AddSeries(&s);
  SetPoints(s, {0, 1}, {0.5, 0.5});
  TProbeTool tool;
  chart.AddTool(&tool);
  const QImage img = Grab(chart);
  EXPECT_EQ(tool.Calls, "before;after;");
  const int row = chart.LeftAxis().CalcPosValue(0.5);
  const int col = chart.BottomAxis().CalcPosValue(0.3);
  EXPECT_EQ(img.pixel(col, row), Rgb(clBlue));
  EXPECT_EQ(img.pixel(col, row + 5), QColor(Qt::yellow).rgb());
  // A tool that takes the mouse keeps the chart from zooming.
  tool.Calls.clear();
  tool.Take = true;
  chart.show();
  QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(100, 80));
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(200, 160));
  EXPECT_EQ(tool.Calls, "mouse0;mouse2;");
  EXPECT_FALSE(chart.Zoomed());
  // A freed tool leaves the chart.
  {
    TProbeTool gone;
    chart.AddTool(&gone);
    EXPECT_EQ(chart.ToolCount(), 2);
  }
  EXPECT_EQ(chart.ToolCount(), 1);
}

TEST_F(Chart, MouseZoomPanAndUndo) {
  TCountingChart chart(400, 300);
  TLineSeries s(nullptr);
  chart.AddSeries(&s);
  SetPoints(s, {0, 10}, {0, 100});
  chart.show();
  chart.Layout(chart.rect(), chart.fontMetrics());
  TChartAxis& h = chart.BottomAxis();
  TChartAxis& v = chart.LeftAxis();
  const double h0 = h.Minimum(), h1 = h.Maximum(), v0 = v.Minimum(), v1 = v.Maximum();
  // Drag from (2, 80) to (6, 20) in values: the axes show that rectangle.
  const QPoint a(h.CalcPosValue(2), v.CalcPosValue(80)), b(h.CalcPosValue(6), v.CalcPosValue(20));
  QTest::mousePress(&chart, Qt::LeftButton, {}, a);
  QTest::mouseMove(&chart, (a + b) / 2);
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, b);
  ASSERT_TRUE(chart.Zoomed());
  const double px = (h1 - h0) / (h.IEndPos() - h.IStartPos());
  const double py = (v1 - v0) / (v.IEndPos() - v.IStartPos());
  EXPECT_NEAR(h.Minimum(), 2, px);
  EXPECT_NEAR(h.Maximum(), 6, px);
  EXPECT_NEAR(v.Minimum(), 20, py);
  EXPECT_NEAR(v.Maximum(), 80, py);
  // A right drag of 50 pixels to the right moves the content right: smaller values come in.
  chart.Layout(chart.rect(), chart.fontMetrics());
  const double zmin = h.Minimum(), zmax = h.Maximum();
  const double step = (zmax - zmin) / (h.IEndPos() - h.IStartPos());
  const QPoint c = chart.ChartRect().center();
  QTest::mousePress(&chart, Qt::RightButton, {}, c);
  QTest::mouseMove(&chart, c + QPoint(50, 0));
  QTest::mouseRelease(&chart, Qt::RightButton, {}, c + QPoint(50, 0));
  EXPECT_NEAR(h.Minimum(), zmin - 50 * step, 1e-9 * (zmax - zmin) + 1e-12);
  EXPECT_NEAR(h.Maximum(), zmax - 50 * step, 1e-9 * (zmax - zmin) + 1e-12);
  // A left drag towards the upper left undoes zoom and pan: the axes follow the data again.
  QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(300, 200));
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(200, 100));
  EXPECT_FALSE(chart.Zoomed());
  EXPECT_TRUE(h.Automatic());
  chart.Layout(chart.rect(), chart.fontMetrics());
  EXPECT_EQ(h.Minimum(), h0);
  EXPECT_EQ(h.Maximum(), h1);
  // A click is no zoom.
  QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(150, 150));
  EXPECT_FALSE(chart.Zoomed());
  // Zooming in one direction leaves the other direction's axes as they were.
  for (TZoomDirection d : {tzdHorizontal, tzdVertical}) {
    chart.SetZoomDirection(d);
    chart.Layout(chart.rect(), chart.fontMetrics());
    QTest::mousePress(&chart, Qt::LeftButton, {}, a);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, b);
    ASSERT_TRUE(chart.Zoomed());
    EXPECT_NEAR(h.Minimum(), d == tzdHorizontal ? 2 : h0, px) << d;
    EXPECT_NEAR(v.Maximum(), d == tzdVertical ? 80 : v1, py) << d;
    EXPECT_EQ(h.Automatic(), d == tzdVertical) << d;
    EXPECT_EQ(v.Automatic(), d == tzdHorizontal) << d;
    chart.UndoZoom();
  }
}

// The number of <polyline> elements of more than two points drawn in Stroke (an SVG colour such
// as "#ff0000"); the stroke is an attribute of the element or of a group around it. Lines of two
// points (ticks, frames, legend symbols) are not counted.
int SvgPolylines(const QByteArray& Svg, const QString& Stroke) {
  QXmlStreamReader xml(Svg);
  std::vector<QString> strokes{QString()};
  int n = 0;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      const QString own = xml.attributes().value("stroke").toString();
      strokes.push_back(own.isEmpty() ? strokes.back() : own);
      const auto points = xml.attributes().value("points").trimmed().split(u' ', Qt::SkipEmptyParts);
      if (xml.name() == QStringLiteral("polyline") && strokes.back() == Stroke && points.size() > 2) ++n;
    } else if (token == QXmlStreamReader::EndElement) {
      strokes.pop_back();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return n;
}

TEST_F(Chart, ExportsReadBack) {
  TCountingChart chart(500, 300);
  chart.SetTitle("Export");
  chart.LeftAxis().SetGridVisible(false);
  chart.BottomAxis().SetGridVisible(false);
  TLineSeries a(nullptr), b(nullptr);
  a.SetSeriesColor(clRed);
  b.SetSeriesColor(clBlue);
  chart.AddSeries(&a);
  chart.AddSeries(&b);
  TVec v;
  v.Size(100);
  for (int i = 0; i < 100; ++i) v.Values()[i] = static_cast<TSample>(std::sin(0.1 * i));
  DrawVector(v, a, false, 0, 1);
  for (int i = 0; i < 100; ++i) v.Values()[i] = static_cast<TSample>(std::cos(0.1 * i));
  DrawVector(v, b, false, 0, 1);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string base = dir.path().toStdString() + "/chart";

  SaveChartToSvg(chart, base + ".svg");
  QFile svg(QString::fromStdString(base + ".svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray doc = svg.readAll();
  EXPECT_EQ(SvgPolylines(doc, "#ff0000"), 1);  // one line per series
  EXPECT_EQ(SvgPolylines(doc, "#0000ff"), 1);

  SaveChartToPng(chart, base + ".png");
  QImage png(QString::fromStdString(base + ".png"));
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.size(), chart.size());
  // Both series are in it (anti-aliased: the pure colour at least along their flat parts).
  int red = 0, blue = 0;
  for (int y = 0; y < png.height(); ++y)
    for (int x = 0; x < png.width(); ++x) {
      red += png.pixel(x, y) == Rgb(clRed);
      blue += png.pixel(x, y) == Rgb(clBlue);
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(blue, 20);

  SaveChartToPdf(chart, base + ".pdf");
  QFile pdf(QString::fromStdString(base + ".pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);

  // A file that cannot be written is an error, with the name in it.
  try {
    SaveChartToSvg(chart, "/nonexistent-folder/x.svg");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("/nonexistent-folder/x.svg"), std::string::npos);
  }
}

}  // namespace
}  // namespace kalvo::testing

namespace kalvo::testing {
namespace {

// Depth: the plot gives its share to the back plane; the first series is drawn at the front,
// the last on the back plane, those between at even steps; the rest of the chart stays flat.
TEST(ChartDepth, SeriesStandOneBehindAnother) {
  App();
  TCountingChart chart(400, 300);
  chart.SetLegendVisible(false);
  chart.LeftAxis().SetGridVisible(false);
  chart.BottomAxis().SetGridVisible(false);
  chart.LeftAxis().SetMinMax(0, 1);
  chart.BottomAxis().SetMinMax(0, 10);
  const TColor colours[] = {clRed, clBlue, clGreen};
  std::vector<std::unique_ptr<TLineSeries>> series;
  for (TColor c : colours) {
    series.push_back(std::make_unique<TLineSeries>(nullptr));
    series.back()->SetSeriesColor(c);
    chart.AddSeries(series.back().get());
    SetPoints(*series.back(), {0, 10}, {0.5, 0.5});
  }
  Grab(chart);
  const QRect flat = chart.ChartRect();
  EXPECT_TRUE(chart.Geometry().Depth.isNull());
  chart.SetDepthPercent(20);
  const QImage img = Grab(chart);
  const TChartGeometry& g = chart.Geometry();
  EXPECT_EQ(g.Depth, QPoint(flat.width() * 20 / 100, -flat.height() * 20 / 100));
  EXPECT_EQ(g.Plot.width(), flat.width() - g.Depth.x());
  EXPECT_EQ(g.Plot.height(), flat.height() + g.Depth.y());
  const int x = chart.BottomAxis().CalcPosValue(2), y = chart.LeftAxis().CalcPosValue(0.5);
  for (int i = 0; i < 3; ++i) {
    const QPointF d = g.DepthOffset(i, 3);
    EXPECT_EQ(img.pixel(x + qRound(d.x()), y + qRound(d.y())), Rgb(colours[i])) << i;
  }
  EXPECT_EQ(g.DepthOffset(2, 3), QPointF(g.Depth));
  // The back series reaches beyond the front plane, inside the series area.
  const int beyond = g.Plot.right() + g.Depth.x() / 2;
  EXPECT_TRUE(g.SeriesArea().contains(beyond, y + g.Depth.y()));
  EXPECT_EQ(img.pixel(beyond, y + g.Depth.y()), Rgb(clGreen));
  chart.SetDepthPercent(0);
  Grab(chart);
  EXPECT_EQ(chart.ChartRect(), flat);
}

}  // namespace
}  // namespace kalvo::testing
