// Signal series: when a long signal turns from a line into a band, overview pairs, bands down to
// a level, stems and their origin, points left out.
#include <cmath>

#include "tests/visual/RecordingCanvas.h"
#include "tests/visual/VisualFixture.h"
#include "visual/chart/series/SignalSeries.h"

namespace kalvo::testing {
namespace {

class SignalSeries : public VisualTest {};

TRecording Record(TChart& Chart) {
  TRecordingCanvas canvas(Chart.width(), Chart.height());
  {
    QPainter p(&canvas);
    Chart.paint(p, QRect(0, 0, Chart.width(), Chart.height()));
  }
  return canvas.Rec;
}

// What the series alone drew: the recording with it, less the one without it (the frame, axes
// and grid are drawn the same both times).
struct TSeriesDrawing {
  std::vector<int> Polylines;
  std::vector<int> Polygons;
  std::vector<std::pair<QPointF, QPointF>> Lines;
  int Rects = 0;
};

TSeriesDrawing SeriesOnly(TChart& Chart, TChartSeries& Series) {
  Series.SetActive(false);
  const TRecording without = Record(Chart);
  Series.SetActive(true);
  const TRecording with = Record(Chart);
  TSeriesDrawing d;
  // The series is drawn after the background: its calls follow the background's.
  const size_t bg = without.Polylines.size();
  EXPECT_GE(with.Polylines.size(), bg);
  d.Polylines.assign(with.Polylines.begin() + static_cast<long>(std::min(bg, with.Polylines.size())),
                     with.Polylines.end());
  d.Polygons.assign(with.Polygons.begin() + static_cast<long>(without.Polygons.size()), with.Polygons.end());
  d.Lines.assign(with.LineAt.begin() + static_cast<long>(without.LineAt.size()), with.LineAt.end());
  d.Rects = with.Rects - without.Rects;
  return d;
}

// A chart whose bottom axis runs from 0 to 1 (and a hair: the last X of a ramp may round up).
struct TSignalChartFixture {
  TCountingChart Chart{500, 300};
  TSignalHighLowSeries Series{nullptr};
  TSignalChartFixture() {
    Chart.SetLegendVisible(false);
    Chart.BottomAxis().SetMinMax(0, 1 + 1e-9);
    Chart.LeftAxis().SetMinMax(-1, 1);
    Series.SetParentChart(&Chart);
  }
  void AutoAxes() {
    Chart.BottomAxis().SetAutomatic(true);
    Chart.LeftAxis().SetAutomatic(true);
  }
  // Plot columns from 0 to 1.
  int Columns() {
    Chart.Layout(Chart.rect(), Chart.fontMetrics());
    return static_cast<int>(std::lround(Chart.Geometry().Map(asBottom).Length()));
  }
};

void Sine(TVec& V, int32_t N, double Cycles = 7.3) {
  V.Size(N);
  for (int32_t i = 0; i < N; ++i) V.Values()[i] = static_cast<TSample>(std::sin(2 * M_PI * Cycles * i / N));
}

TEST_F(SignalSeries, LineTurnsIntoABandBeyondFourSamplesPerColumn) {
  TSignalChartFixture f;
  const int w = f.Columns();
  ASSERT_GT(w, 100);
  struct TCase {
    int32_t N;
    TSignalSeriesMode Mode;
    bool Band;
  } cases[] = {
      {4 * w, ssmAuto, false},
      {4 * w + 4, ssmAuto, true},
      {40 * w, ssmAuto, true},
      {40 * w, ssmHighLow, false},  // line data under a forced mode stay a line
      {40 * w, ssmLine, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "N=" << c.N << " mode " << int(c.Mode));
    TVec v;
    Sine(v, c.N);
    // The data span the whole fixed axis whatever N.
    f.Series.ViewSignal(v, 0, 1.0 / (c.N - 1));
    f.Series.SetSeriesMode(c.Mode);
    ASSERT_EQ(f.Columns(), w);
    const TSeriesDrawing d = SeriesOnly(f.Chart, f.Series);
    EXPECT_EQ(f.Series.DrewBand(), c.Band);
    if (c.Band) {
      // The fill, a line down each column, then the upper and the lower curve, one point per
      // column.
      ASSERT_EQ(d.Polylines.size(), 2u);
      EXPECT_NEAR(d.Polylines[0], w, 2);
      EXPECT_EQ(d.Polylines[1], d.Polylines[0]);
      EXPECT_EQ(static_cast<int>(d.Lines.size()), d.Polylines[0]);
      for (const auto& [a, b] : d.Lines) EXPECT_EQ(a.x(), b.x());
    } else {
      EXPECT_TRUE(d.Polygons.empty());
      ASSERT_EQ(d.Polylines.size(), 1u);
      // Every sample, or a dense signal reduced to about four points per column.
      if (c.N <= 4 * w)
        EXPECT_EQ(d.Polylines[0], c.N);
      else
        EXPECT_LT(d.Polylines[0], 5 * w);
    }
  }
}

TEST_F(SignalSeries, HighLowPairsOverviewAndLevelBands) {
  TSignalChartFixture f;
  f.AutoAxes();
  // Five (max, min) pairs and a last unpaired sample, which is dropped.
  TVec v;
  v.SetIt(false, {3, -1, 4, -2, 5, -3, 4, -2, 3, -1, 99});
  f.Series.DrawHighLow(v, 10, 2);
  EXPECT_EQ(f.Series.SeriesDataType(), ssdHighLow);
  ASSERT_EQ(f.Series.Count(), 5);
  EXPECT_EQ(f.Series.XValues()[4], 18);
  EXPECT_EQ(f.Series.YValues()[2], 5);
  EXPECT_EQ(f.Series.LowValues()[2], -3);
  double lo, hi;
  ASSERT_TRUE(f.Series.CalcDataRange(false, false, lo, hi));
  EXPECT_EQ(lo, -3);
  EXPECT_EQ(hi, 5);  // not 99
  TSeriesDrawing d = SeriesOnly(f.Chart, f.Series);
  EXPECT_TRUE(f.Series.DrewBand());  // overview pairs are a band however few
  ASSERT_EQ(d.Polygons.size(), 1u);
  EXPECT_EQ(d.Polygons[0], 10);

  // Under ssmLine the axis follows the highs alone.
  f.Series.SetSeriesMode(ssmLine);
  ASSERT_TRUE(f.Series.CalcDataRange(false, false, lo, hi));
  EXPECT_EQ(lo, 3);

  // A spectrum's amplitudes as a band down to 0.
  TVec amplt;
  amplt.SetIt(false, {1, 5, 2, 8});
  DrawHighLowSeries(amplt, f.Series, 0, 100, 0.5);
  ASSERT_EQ(f.Series.Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.Series.LowValues()[i], 0);
  EXPECT_EQ(f.Series.XValues()[3], 101.5);
  ASSERT_TRUE(f.Series.CalcDataRange(false, false, lo, hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 8);
  d = SeriesOnly(f.Chart, f.Series);
  EXPECT_EQ(d.Polygons.size(), 1u);
}

// A band's curves are drawn with the high and the low pen (a pen left at clDefault takes the
// series colour), the fill in the brush colour; a low list that does not hold one value per high
// counts as all 0.
TEST_F(SignalSeries, BandCurvesTakeTheirPensAndAStrayLowListCountsAsZero) {
  TSignalChartFixture f;
  f.Chart.SetColor(clWhite);
  f.Chart.LeftAxis().SetMinMax(-10, 10);
  f.Chart.BottomAxis().SetMinMax(0, 4);
  TVec pairs;
  pairs.SetIt(false, {6, -6, 6, -6, 6, -6, 6, -6, 6, -6});  // five (high, low) pairs at 0 … 4
  f.Series.DrawHighLow(pairs, 0, 1);
  f.Series.SetPixelDownSample(false);
  f.Series.SetSeriesColor(clGreen);
  constexpr TColor clYellow = 0x00FFFF;
  f.Series.SetHighBrushColor(clYellow);
  f.Series.HighPen()->SetColor(clRed);
  f.Series.HighPen()->SetWidth(3);
  f.Series.LowPen()->SetColor(clBlue);
  f.Series.LowPen()->SetWidth(3);
  auto at = [&](const QImage& Img, double X, double Y) {
    const TChartGeometry& g = f.Chart.Geometry();
    return Img.pixel(static_cast<int>(std::floor(g.Map(asBottom).ToPixel(X))),
                     static_cast<int>(std::floor(g.Map(asLeft).ToPixel(Y))));
  };
  const QRgb red = ToQColor(clRed).rgb(), blue = ToQColor(clBlue).rgb(), green = ToQColor(clGreen).rgb(),
             yellow = ToQColor(clYellow).rgb();
  QImage img = Grab(f.Chart);
  EXPECT_EQ(at(img, 2, 6), red);
  EXPECT_EQ(at(img, 2, -6), blue);
  EXPECT_EQ(at(img, 2, 0), yellow);
  // A pen left at the default draws in the series colour.
  f.Series.LowPen()->SetColor(clDefault);
  img = Grab(f.Chart);
  EXPECT_EQ(at(img, 2, -6), green);
  EXPECT_EQ(at(img, 2, 6), red);
  // Three lows for five highs: the lows are 0, not the three values kept and the rest 0.
  f.Series.LowPen()->SetColor(clBlue);
  f.Series.LowValues().Value.resize(3);
  f.Series.LowValues().Count = 3;
  f.Series.DataChanged();
  img = Grab(f.Chart);
  EXPECT_EQ(at(img, 1, 0), blue);
  EXPECT_NE(at(img, 1, -6), blue);
  EXPECT_EQ(at(img, 1, 3), yellow);
}

TEST_F(SignalSeries, ComplexSignalsAreReducedByTheChosenPart) {
  TSignalChartFixture f;
  TVec v;
  v.SetIt(true, {3, 4, 0, -2});  // 3+4i, 0-2i
  const struct {
    TComplexSignalPart Part;
    double Y0, Y1;
  } cases[] = {{cspReal, 3, 0}, {cspImaginary, 4, -2}, {cspMagnitude, 5, 2}};
  for (const auto& c : cases) {
    f.Series.SetComplexSignalPart(c.Part);
    f.Series.DrawSignal(v, 0, 1);
    ASSERT_EQ(f.Series.Count(), 2);
    EXPECT_FLOAT_EQ(f.Series.YValues()[0], c.Y0);
    EXPECT_FLOAT_EQ(f.Series.YValues()[1], c.Y1);
  }
}

TEST_F(SignalSeries, AViewedSignalFollowsZoomWithoutARefill) {
  TSignalChartFixture f;
  const int w = f.Columns();
  f.AutoAxes();
  TVec v;
  Sine(v, 100 * w, 50);
  f.Series.ViewSignal(v, 0, 1);
  EXPECT_TRUE(f.Series.HasView());
  TSeriesDrawing d = SeriesOnly(f.Chart, f.Series);
  EXPECT_TRUE(f.Series.DrewBand());
  // Zoomed to a tenth of a column's worth of samples per pixel: a line.
  f.Chart.BottomAxis().SetMinMax(1000, 1000 + w / 10.0);
  d = SeriesOnly(f.Chart, f.Series);
  EXPECT_FALSE(f.Series.DrewBand());
  ASSERT_EQ(d.Polylines.size(), 1u);
  // Zoomed past the data: nothing.
  f.Chart.BottomAxis().SetMinMax(-50, -10);
  d = SeriesOnly(f.Chart, f.Series);
  EXPECT_TRUE(d.Polylines.empty());
  EXPECT_TRUE(d.Polygons.empty());
}

TEST_F(SignalSeries, StemsStartAtTheBottomOrTheOrigin) {
  TCountingChart chart(400, 300);
  chart.SetLegendVisible(false);
  TSignalDiscreteSeries stems(nullptr);
  stems.SetParentChart(&chart);
  for (double y : {1.0, 3.0, 2.0}) {
    auto& x = stems.XValues();
    auto& yv = stems.YValues();
    x.Value.push_back(x.Count);
    yv.Value.push_back(y);
    ++x.Count;
    ++yv.Count;
  }
  stems.ValueColor() = {clDefault, clNone, clBlue};  // the second point is hidden
  stems.DataChanged();

  TSeriesDrawing d = SeriesOnly(chart, stems);
  const TChartGeometry& g = chart.Geometry();
  ASSERT_EQ(d.Lines.size(), 2u);
  EXPECT_EQ(d.Rects, 2);  // markers of the two shown points
  const double bottom = g.Plot.bottom() + 0.5;
  for (const auto& [a, b] : d.Lines) {
    EXPECT_EQ(a.x(), b.x());  // vertical
    EXPECT_NEAR(std::max(a.y(), b.y()), bottom, 1);
  }

  // An origin above the data: the axis grows to it and the stems hang down from it.
  stems.SetUseYOrigin(true);
  stems.SetYOrigin(5);
  double lo, hi;
  ASSERT_TRUE(stems.CalcDataRange(false, false, lo, hi));
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 5);
  d = SeriesOnly(chart, stems);
  chart.Layout(chart.rect(), chart.fontMetrics());
  const double origin = chart.Geometry().Map(asLeft).ToPixel(5);
  ASSERT_EQ(d.Lines.size(), 2u);
  for (const auto& [a, b] : d.Lines) EXPECT_NEAR(std::min(a.y(), b.y()), origin, 1);
}

TEST_F(SignalSeries, StemPenAndAColourForEachPoint) {
  struct TCase {
    const char* What;
    bool ColorEach;
    int Width;
    bool Visible;
  } cases[] = {
      {"series colour, thin", false, 1, true},
      {"a colour each, wide", true, 3, true},
      {"stems hidden", true, 3, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TCountingChart chart(400, 300);
    chart.SetLegendVisible(false);
    chart.LeftAxis().SetMinMax(0, 4);
    chart.BottomAxis().SetMinMax(0, 4);
    TSignalDiscreteSeries stems(nullptr);
    stems.SetParentChart(&chart);
    stems.SetSeriesColor(clGray);
    stems.XValues().Value = {1, 2, 3};
    stems.YValues().Value = {3, 3, 3};
    stems.XValues().Count = stems.YValues().Count = 3;
    stems.ValueColor() = {clDefault, clDefault, clBlue};  // the last point has its own colour
    stems.DataChanged();
    stems.SetColorEachPoint(c.ColorEach);
    stems.LinePen()->SetWidth(c.Width);
    stems.SetLinesVisible(c.Visible);
    const QImage img = Grab(chart);
    const TChartGeometry& g = chart.Geometry();
    const int row = static_cast<int>(g.Map(asLeft).ToPixel(1.5));
    std::vector<QRgb> colours;
    for (double x : {1.0, 2.0, 3.0}) {
      const int col = static_cast<int>(std::floor(g.Map(asBottom).ToPixel(x)));
      colours.push_back(img.pixel(col, row));
      // The pen's width: the columns beside the stem are painted only by a wide pen.
      const bool wide = colours.back() != QColor(Qt::white).rgb() && img.pixel(col - 1, row) == colours.back() &&
                        img.pixel(col + 1, row) == colours.back();
      EXPECT_EQ(wide, c.Visible && c.Width == 3) << x;
      EXPECT_EQ(img.pixel(col - 3, row), QColor(Qt::white).rgb()) << x;
    }
    if (!c.Visible) {
      for (QRgb p : colours) EXPECT_EQ(p, QColor(Qt::white).rgb());
      continue;
    }
    EXPECT_EQ(colours[2], ToQColor(clBlue).rgb());  // an own colour stays
    if (c.ColorEach) {
      EXPECT_NE(colours[0], colours[1]);
      EXPECT_NE(colours[0], ToQColor(clGray).rgb());
    } else {
      EXPECT_EQ(colours[0], ToQColor(clGray).rgb());
      EXPECT_EQ(colours[1], ToQColor(clGray).rgb());
    }
  }
}

TEST_F(SignalSeries, SeriesSurviveTheirChartAndAnEmptyChart) {
  auto chart = std::make_unique<TCountingChart>(300, 200);
  TSignalHighLowSeries band(nullptr);
  TSignalDiscreteSeries stems(nullptr);
  band.SetParentChart(chart.get());
  stems.SetParentChart(chart.get());
  (void)Record(*chart);  // empty series
  TVec v;
  Sine(v, 5000);
  band.DrawSignal(v, 0, 1);
  (void)Record(*chart);
  chart.reset();
  EXPECT_EQ(band.ParentChart(), nullptr);
  band.DrawSignal(v, 0, 1);  // no chart: data kept, nothing drawn
  EXPECT_EQ(band.Count(), 5000);
}

}  // namespace
}  // namespace kalvo::testing
