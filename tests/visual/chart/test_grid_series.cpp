// Grid series: cell colours probed on the painted image (every cell, the outer rows and columns,
// a zoomed and an inverted view), the cached image and what rebuilds it, the balance and
// discrete rules, the clicked cell, the legend entries, the setters' errors.
#include <cmath>
#include <functional>
#include <limits>

#include "tests/visual/VisualFixture.h"
#include "numeric/scalar/KalMathText.h"
#include "visual/chart/series/GridSeries.h"

namespace kalvo::testing {
namespace {

class GridSeries : public VisualTest {
protected:
  // A 4 × 5 matrix holding r·5 + c, cells centred at X = 100 + 2c, Y = −1 + 0.5r, drawn from
  // black (0) to white (19) with no balance.
  void SetUp() override {
    VisualTest::SetUp();
    M.Size(4, 5);
    for (int i = 0; i < 20; ++i) M.Values()[i] = static_cast<TSample>(i);
    Chart.SetLegendVisible(false);
    Series.SetParentChart(&Chart);
    Series.SetXOffset(100);
    Series.SetXStep(2);
    Series.SetYOffset(-1);
    Series.SetYStep(0.5f);
    Series.ColorPalette()->SetColorBalance(0);
    Series.ColorPalette()->SetBottomColor(clBlack);
    Series.ColorPalette()->SetTopColor(clWhite);
    Series.SetMatrix(&M);
  }
  // Pixel of the painted chart at the value point (X, Y).
  QRgb At(const QImage& Img, double X, double Y) {
    const TChartGeometry& g = Chart.Geometry();
    return Img.pixel(static_cast<int>(std::floor(g.Map(asBottom).ToPixel(X))),
                     static_cast<int>(std::floor(g.Map(asLeft).ToPixel(Y))));
  }
  // Grey of value x on the black-to-white scale 0 … 19.
  static QRgb Grey(double X) {
    const int c = static_cast<int>(X / 19 * 255);
    return qRgb(c, c, c);
  }
  QApplication& Application = App();  // before any widget
  TKal M;
  TCountingChart Chart{420, 320};
  TKalGridSeries Series{nullptr};
};

TEST_F(GridSeries, EveryCellShowsItsColourAtItsPlace) {
  const QImage img = Grab(Chart);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) {
      const double x = 100 + 2 * c, y = -1 + 0.5 * r;
      EXPECT_EQ(At(img, x, y), Grey(r * 5 + c)) << r << "," << c;
      // Near the cell's corners, inside it.
      EXPECT_EQ(At(img, x - 0.9, y - 0.2), Grey(r * 5 + c)) << r << "," << c;
      EXPECT_EQ(At(img, x + 0.9, y + 0.2), Grey(r * 5 + c)) << r << "," << c;
    }
  // Row 0 at the bottom, column 0 at the left.
  const QRect plot = Chart.ChartRect();
  const QPoint bottomLeft(static_cast<int>(Chart.Geometry().Map(asBottom).ToPixel(99.5)),
                          static_cast<int>(Chart.Geometry().Map(asLeft).ToPixel(-1.1)));
  ASSERT_TRUE(plot.contains(bottomLeft));
  EXPECT_EQ(img.pixel(bottomLeft), Grey(0));
}

TEST_F(GridSeries, ZoomedAndInvertedViews) {
  Chart.BottomAxis().SetMinMax(101.5, 106.5);  // columns 1 … 3, the outer ones partly
  Chart.LeftAxis().SetMinMax(-0.6, 0.1);       // rows 1 … 2, partly
  QImage img = Grab(Chart);
  EXPECT_EQ(Series.BitmapBuilds(), 1);  // a part of the image of the whole matrix
  for (auto [r, c] : {std::pair{1, 1}, {1, 2}, {2, 3}, {2, 1}})
    EXPECT_EQ(At(img, 100 + 2 * c, -1 + 0.5 * r), Grey(r * 5 + c)) << r << "," << c;
  EXPECT_EQ(At(img, 101.6, -0.55), Grey(5 + 1));  // the partly visible edge cells
  EXPECT_EQ(At(img, 106.4, 0.05), Grey(10 + 3));

  Chart.BottomAxis().SetAutomatic(true);
  Chart.LeftAxis().SetAutomatic(true);
  Chart.BottomAxis().SetInverted(true);
  Chart.LeftAxis().SetInverted(true);
  img = Grab(Chart);
  for (auto [r, c] : {std::pair{0, 0}, {0, 4}, {3, 0}, {3, 4}, {2, 1}})
    EXPECT_EQ(At(img, 100 + 2 * c, -1 + 0.5 * r), Grey(r * 5 + c)) << r << "," << c;
}

TEST_F(GridSeries, ImageRebuiltOnlyWhenDataPaletteOrSizeChange) {
  // Without resampling the image covers the whole matrix: views of it draw other parts of it.
  // Resampled images hold one cell per pixel of the view, so the view belongs to them.
  for (bool resample : {false, true}) {
    SCOPED_TRACE(resample ? "resampled" : "whole matrix");
    Series.SetPixelResample(resample);
    Chart.resize(420, 320);
    Chart.BottomAxis().SetAutomatic(true);
    Grab(Chart);
    int builds = Series.BitmapBuilds();
    Grab(Chart);
    Chart.update();
    Grab(Chart);
    EXPECT_EQ(Series.BitmapBuilds(), builds);  // repaints draw the cached image
    struct TCase {
      const char* What;
      std::function<void()> Do;
      bool Rebuilds;
    } cases[] = {
        {"data changed", [&] { M.Values()[7] += 0.5f; Series.DataChanged(); }, true},
        {"palette colour", [&] { Series.ColorPalette()->SetTopColor(Series.ColorPalette()->TopColor() ^ 0xFF); }, true},
        {"palette steps", [&] { Series.ColorPalette()->SetPaletteSteps(Series.ColorPalette()->PaletteSteps() + 1); }, true},
        {"chart resized", [&] { Chart.resize(Chart.width() - 20, 250); }, resample},
        {"view panned", [&] { Chart.BottomAxis().SetMinMax(101, 107); }, resample},
        {"view zoomed", [&] { Chart.BottomAxis().SetMinMax(101, 104); }, resample},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.What);
      c.Do();
      Grab(Chart);
      EXPECT_EQ(Series.BitmapBuilds(), builds + (c.Rebuilds ? 1 : 0));
      Grab(Chart);
      EXPECT_EQ(Series.BitmapBuilds(), builds + (c.Rebuilds ? 1 : 0));
      builds = Series.BitmapBuilds();
    }
  }
}

TEST_F(GridSeries, BalanceDiscreteAndConstantData) {
  // 0 … 10 over eleven columns.
  M.Size(1, 11);
  for (int i = 0; i < 11; ++i) M.Values()[i] = static_cast<TSample>(i);
  Series.SetXOffset(0);
  Series.SetXStep(1);
  Series.SetYOffset(0);
  Series.SetYStep(1);
  Series.DataChanged();
  TColorPalette& pal = *Series.ColorPalette();
  pal.SetColorBalance(-0.5f);  // the top of the scale is reached at 5
  QImage img = Grab(Chart);
  EXPECT_NE(At(img, 4, 0), qRgb(255, 255, 255));
  for (int x : {5, 6, 10}) EXPECT_EQ(At(img, x, 0), qRgb(255, 255, 255)) << x;
  EXPECT_EQ(pal.MaxValue(), 5);

  // Discrete colours from 51 entries: 10 takes entry 50, 9.99 entry 49.
  pal.SetColorBalance(0);
  pal.SetPaletteStyle(palRangeDiscrete);
  M.Values()[9] = 9.99f;
  Series.DataChanged();
  img = Grab(Chart);
  auto rgb = [&](int e) {
    const TPaletteEntry& p = pal.Table()[static_cast<size_t>(e)];
    return qRgb(p.R, p.G, p.B);
  };
  ASSERT_EQ(pal.Table().size(), 51u);
  EXPECT_EQ(At(img, 10, 0), rgb(50));
  EXPECT_EQ(At(img, 9, 0), rgb(49));
  EXPECT_NE(rgb(49), rgb(50));

  // Constant data: every cell in the bottom colour.
  pal.SetPaletteStyle(palRange);
  for (int i = 0; i < 11; ++i) M.Values()[i] = 4;
  M.Values()[3] = std::numeric_limits<float>::quiet_NaN();  // and a NaN cell draws without harm
  Series.DataChanged();
  img = Grab(Chart);
  for (int x : {0, 3, 10}) EXPECT_EQ(At(img, x, 0), qRgb(0, 0, 0)) << x;
}

TEST_F(GridSeries, CustomTableTakesFirstEntryAtOrAboveTheValue) {
  TColorPalette& pal = *Series.ColorPalette();
  pal.SetPaletteStyle(palCustom);
  pal.Table() = {{5, clRed, 0, 0, 255}, {12, clGreen, 0, 128, 0}};  // ends below the largest value
  const QImage img = Grab(Chart);
  EXPECT_EQ(At(img, 100, -1), qRgb(255, 0, 0));        // 0
  EXPECT_EQ(At(img, 100, -0.5), qRgb(255, 0, 0));      // 5
  EXPECT_EQ(At(img, 102, -0.5), qRgb(0, 128, 0));      // 6
  EXPECT_EQ(At(img, 108, 0.5), qRgb(0, 128, 0));       // 19: the last entry
}

TEST_F(GridSeries, ClickedCellUnderAPixel) {
  Grab(Chart);
  const TChartGeometry& g = Chart.Geometry();
  auto px = [&](double X, double Y) {
    return std::pair{static_cast<int>(std::floor(g.Map(asBottom).ToPixel(X))),
                     static_cast<int>(std::floor(g.Map(asLeft).ToPixel(Y)))};
  };
  struct {
    double X, Y;
    int Expected;
  } cases[] = {
      {100, -1, 0}, {108, -1, 4}, {100, 0.5, 15}, {108.9, 0.7, 19}, {104.2, -0.4, 7},
      {109.2, 0, -1},  // past the last column
      {104, 0.9, -1},  // past the last row
      {98.8, -1, -1},  // before the first column
  };
  for (const auto& c : cases) {
    auto [x, y] = px(c.X, c.Y);
    EXPECT_EQ(Series.Clicked(x, y), c.Expected) << c.X << "," << c.Y;
  }
  // One pixel beyond the last column's right edge.
  auto [edge, y] = px(109, -1);
  EXPECT_EQ(Series.Clicked(edge - 1, y), 4);
  EXPECT_EQ(Series.Clicked(edge + 1, y), -1);
  TKalGridSeries empty(nullptr);
  EXPECT_EQ(empty.Clicked(10, 10), -1);
}

TEST_F(GridSeries, LegendEntriesRunFromTheTopDown) {
  TColorPalette& pal = *Series.ColorPalette();
  Series.SetValueFormat("0.0");
  pal.SetPaletteSteps(21);
  TKalGridSeries fresh(nullptr);
  EXPECT_EQ(fresh.LegendCount(), 1);  // empty table: one entry without colour or text
  EXPECT_EQ(fresh.LegendColor(0), 0);
  EXPECT_EQ(fresh.LegendText(0), "");
  Grab(Chart);  // the table is built at drawing: 0 … 19 in 21 entries
  ASSERT_EQ(Series.LegendCount(), 11);
  // step (21 − 1)/(11 − 1) = 2: entries 20, 18, … 2, then 0.
  for (int i = 0; i < 11; ++i) {
    const TPaletteEntry& e = pal.Table()[static_cast<size_t>(20 - 2 * i)];
    EXPECT_EQ(Series.LegendColor(i), e.Color) << i;
    EXPECT_EQ(Series.LegendText(i), FormatSample("0.0", static_cast<TSample>(e.Value))) << i;
  }
  EXPECT_EQ(Series.LegendText(0), "19.0");
  EXPECT_EQ(Series.LegendText(10), "0.0");
  Series.SetLegendItemsCount(4);  // step 20/3: entries 20, 13, 7, 0
  for (auto [i, e] : {std::pair{0, 20}, {1, 13}, {2, 7}, {3, 0}})
    EXPECT_EQ(Series.LegendColor(i), pal.Table()[static_cast<size_t>(e)].Color) << i;
  Series.SetLegendItemsCount(500);
  EXPECT_EQ(Series.LegendItemsCount(), 200);
  EXPECT_EQ(Series.LegendCount(), 22);
  Series.SetLegendItemsCount(0);
  EXPECT_EQ(Series.LegendItemsCount(), 1);
  EXPECT_EQ(Series.LegendColor(0), pal.Table()[0].Color);
  // The legend of the chart lists the entries.
  Series.SetLegendItemsCount(3);
  Chart.SetLegendVisible(true);
  Grab(Chart);
  EXPECT_FALSE(Chart.Geometry().Legend.isNull());
  // Resampled grids leave the legend.
  Series.SetPixelResample(true);
  Grab(Chart);
  EXPECT_FALSE(Series.ShowInLegend());
  Series.SetShowInLegend(true);
  EXPECT_EQ(Series.LegendCount(), 0);
}

TEST_F(GridSeries, ResampledGridKeepsTheCellsInPlace) {
  Series.SetPixelResample(true);
  Series.SetPixelResampleMethod(pdsPeak);
  const QImage img = Grab(Chart);
  EXPECT_NEAR(Series.Bitmap().width(), Chart.ChartRect().width(), 2);
  for (auto [r, c] : {std::pair{0, 0}, {0, 4}, {3, 0}, {3, 4}, {1, 2}})
    EXPECT_EQ(At(img, 100 + 2 * c, -1 + 0.5 * r), Grey(r * 5 + c)) << r << "," << c;
}

TEST_F(GridSeries, NonFiniteOffsetsAndStepsAreRefused) {
  const float inf = std::numeric_limits<float>::infinity();
  struct {
    void (TKalGridSeries::*Set)(float);
    float (TKalGridSeries::*Get)() const;
    const char* Message;
  } cases[] = {
      {&TKalGridSeries::SetXOffset, &TKalGridSeries::XOffset, "TKalGridSeries.SetXOffset: IsNanInf(Value) = true!"},
      {&TKalGridSeries::SetXStep, &TKalGridSeries::XStep, "TKalGridSeries.SetXStep: IsNanInf(Value) = true!"},
      {&TKalGridSeries::SetYOffset, &TKalGridSeries::YOffset, "TKalGridSeries.SetYOffset: IsNanInf(Value) = true!"},
      {&TKalGridSeries::SetYStep, &TKalGridSeries::YStep, "TKalGridSeries.SetYStep: IsNanInf(Value) = true!"},
  };
  for (const auto& c : cases) {
    const float before = (Series.*c.Get)();
    try {
      (Series.*c.Set)(-inf);
      ADD_FAILURE() << c.Message;
    } catch (const EKalvoException& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    EXPECT_EQ((Series.*c.Get)(), before);
  }
}

TEST_F(GridSeries, EmptyAndSingleCellMatrices) {
  M.Size(0, 0);
  Series.DataChanged();
  Grab(Chart);  // nothing drawn, no crash
  EXPECT_EQ(Series.BitmapBuilds(), 0);
  M.Size(1, 1);
  M.Values()[0] = 3;
  Series.DataChanged();
  const QImage img = Grab(Chart);
  EXPECT_EQ(At(img, 100, -1), qRgb(0, 0, 0));  // constant: the bottom colour
}

TEST_F(GridSeries, ColourBarFollowsItsSource) {
  Series.ColorPalette()->SetMidColor(clRed);
  Grab(Chart);  // the source's range: 0 … 19
  TCountingChart barChart(80, 300);
  barChart.SetLegendVisible(false);
  TKalGridSeries bar(&barChart);
  bar.ShowColorBarOf(Series, 0);
  ASSERT_NE(bar.Matrix(), nullptr);
  EXPECT_EQ(bar.Matrix()->Rows(), 2000);
  EXPECT_EQ(bar.YOffset(), 0);
  EXPECT_FLOAT_EQ(bar.YStep(), 19.0f / 2000);
  EXPECT_TRUE(bar.ColorPalette()->UseMidColor());
  EXPECT_EQ(bar.ColorPalette()->ColorBalance(), 0);
  const QImage img = Grab(barChart);
  const TChartGeometry& g = barChart.Geometry();
  const int x = g.Plot.center().x();
  // Red in the middle of the bar, the ends in the bottom and top colours.
  EXPECT_EQ(img.pixel(x, static_cast<int>(g.Map(asLeft).ToPixel(9.5))), qRgb(255, 0, 0));
  const QRgb low = img.pixel(x, static_cast<int>(g.Map(asLeft).ToPixel(0.05)));
  const QRgb high = img.pixel(x, static_cast<int>(g.Map(asLeft).ToPixel(18.95)));
  EXPECT_LE(qRed(low), 2);
  EXPECT_EQ(qGreen(low) + qBlue(low), 0);
  EXPECT_EQ(qRed(high), 255);
  EXPECT_GE(qGreen(high), 250);
}

}  // namespace
}  // namespace kalvo::testing

namespace kalvo::testing {
namespace {

// The continuous colouring of the range style and the palette table are two forms of one scale:
// a cell holding an entry's level takes the entry's colour to within one (the table rounds, the
// cells truncate).
TEST_F(GridSeries, ContinuousColoursFollowTheTable) {
  M.Size(1, 51);
  for (int i = 0; i < 51; ++i) M.Values()[i] = static_cast<TSample>(i);
  Series.SetXOffset(0);
  Series.SetXStep(1);
  Series.SetYOffset(0);
  Series.SetYStep(1);
  Series.DataChanged();
  Chart.resize(51 * 12 + 80, 120);
  struct TCase {
    const char* What;
    TColor Mid;
    int Rainbow;  // 1 bottom-to-mid, 2 mid-to-top, 4 bottom-to-top
    float BalanceMid;
  } cases[] = {
      {"two colours", clNone, 0, 0},
      {"three colours", 0x00A0FF, 0, 0},
      {"three colours, middle low", 0x00A0FF, 0, -0.4f},
      {"rainbow bottom to top", clNone, 4, 0},
      {"rainbow halves", 0x00A0FF, 3, 0},
  };
  TColorPalette& pal = *Series.ColorPalette();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    pal.SetMidColor(c.Mid);
    pal.SetColorBalanceMid(c.BalanceMid);
    pal.Rainbow()->SetBottomToMid(c.Rainbow & 1);
    pal.Rainbow()->SetMidToTop(c.Rainbow & 2);
    pal.Rainbow()->SetBottomToTop(c.Rainbow & 4);
    for (int i = 0; i < 51; ++i) M.Values()[i] = static_cast<TSample>(i);
    Series.DataChanged();
    Grab(Chart);  // the table over 0 … 50
    ASSERT_EQ(pal.Table().size(), 51u);
    // Cell i holds the level of entry i (the ends stay 0 and 50, and with them the table).
    for (int i = 0; i < 51; ++i) M.Values()[i] = static_cast<TSample>(pal.Table()[static_cast<size_t>(i)].Value);
    Series.DataChanged();
    const QImage img = Grab(Chart);
    int worst = 0;
    for (int i = 0; i < 51; ++i) {
      const TPaletteEntry& e = pal.Table()[static_cast<size_t>(i)];
      const QRgb p = At(img, i, 0);
      worst = std::max({worst, std::abs(qRed(p) - e.R), std::abs(qGreen(p) - e.G), std::abs(qBlue(p) - e.B)});
    }
    EXPECT_LE(worst, 1);
  }
}

}  // namespace
}  // namespace kalvo::testing

namespace kalvo::testing {
namespace {

// A one-cell-wide line (one row, one column) of a matrix with many more cells than pixels stays
// in the picture however far it is zoomed out or in: the cells falling on a pixel give it their
// largest value, without resampling too. Far zoomed-out views start from column reductions built
// once per data change.
TEST_F(GridSeries, OneCellWideLinesSurviveTheReductionToPixels) {
  constexpr int kRows = 700, kCols = 100000, kLineRow = 333, kLineCol = 54321;
  M.Size(kRows, kCols);
  M.SetZero();
  for (int c = 0; c < kCols; ++c) M.Values()[int64_t{kLineRow} * kCols + c] = 1;
  for (int r = 0; r < kRows; ++r) M.Values()[int64_t{r} * kCols + kLineCol] = 1;
  M.Values()[0] = 0.25f;  // keeps the range when a view holds the lines only
  Series.SetXOffset(0);
  Series.SetXStep(1);
  Series.SetYOffset(0);
  Series.SetYStep(1);
  Series.DataChanged();
  const QRgb white = qRgb(255, 255, 255);
  struct TCase {
    const char* What;
    bool Resample;
    double X0, X1, Y0, Y1;  // the view (NaN: automatic)
    int Width, Height;
  } cases[] = {
      {"whole matrix", false, NAN, NAN, NAN, NAN, 420, 320},
      {"whole matrix, small chart", false, NAN, NAN, NAN, NAN, 160, 120},
      {"whole matrix, peak resampling", true, NAN, NAN, NAN, NAN, 420, 320},
      {"a tenth", false, 50000, 60000, NAN, NAN, 420, 320},
      {"a thousand columns", false, 53900.5, 54900.5, 100, 600, 420, 320},
      {"fewer cells than pixels", false, 54300, 54400, 320, 350, 420, 320},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Series.SetPixelResampleMethod(pdsPeak);
    Series.SetPixelResample(c.Resample);
    Chart.resize(c.Width, c.Height);
    if (std::isnan(c.X0)) Chart.BottomAxis().SetAutomatic(true);
    else Chart.BottomAxis().SetMinMax(c.X0, c.X1);
    if (std::isnan(c.Y0)) Chart.LeftAxis().SetAutomatic(true);
    else Chart.LeftAxis().SetMinMax(c.Y0, c.Y1);
    const QImage img = Grab(Chart);
    const TChartGeometry& g = Chart.Geometry();
    const QRect plot = g.Plot.adjusted(1, 1, -2, -2);
    // The pixel row of the line row and the pixel column of the line column are white from end
    // to end (within a pixel of the line's place).
    const int y = static_cast<int>(std::floor(g.Map(asLeft).ToPixel(kLineRow)));
    const int x = static_cast<int>(std::floor(g.Map(asBottom).ToPixel(kLineCol)));
    auto whiteRow = [&](int Y) {
      for (int px = plot.left(); px <= plot.right(); ++px)
        if (img.pixel(px, Y) != white) return false;
      return true;
    };
    auto whiteCol = [&](int X) {
      for (int py = plot.top(); py <= plot.bottom(); ++py)
        if (img.pixel(X, py) != white) return false;
      return true;
    };
    EXPECT_TRUE(whiteRow(y) || whiteRow(y - 1) || whiteRow(y + 1));
    EXPECT_TRUE(whiteCol(x) || whiteCol(x - 1) || whiteCol(x + 1));
    // Away from the lines the picture is dark.
    EXPECT_EQ(img.pixel(plot.left() + 3, plot.top() + 3), qRgb(0, 0, 0));
  }
  // Repaints of a view reuse the reductions: none is built again until the data change.
  Chart.resize(420, 320);
  Chart.BottomAxis().SetAutomatic(true);
  Chart.LeftAxis().SetAutomatic(true);
  Series.SetPixelResample(false);
  Grab(Chart);
  const int levels = Series.ColumnLevelCount();
  EXPECT_GT(levels, 0);
  Series.ColorPalette()->SetTopColor(clRed);
  Grab(Chart);
  EXPECT_EQ(Series.ColumnLevelCount(), levels);
  Series.DataChanged();
  EXPECT_EQ(Series.ColumnLevelCount(), 0);
}

// Averaged resampling gives each pixel the mean of its cells: a block of equal cells keeps its
// value, a lone bright cell among many is diluted.
TEST_F(GridSeries, AveragedResamplingTakesTheMeanOfEachPixelsCells) {
  constexpr int kRows = 10, kCols = 40000;
  M.Size(kRows, kCols);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) M.Values()[int64_t{r} * kCols + c] = c < kCols / 2 ? 19.0f : 0.0f;
  M.Values()[int64_t{5} * kCols + 30000] = 19;  // a lone cell in the dark half
  Series.SetXOffset(0);
  Series.SetXStep(1);
  Series.SetYOffset(0);
  Series.SetYStep(1);
  Series.SetPixelResampleMethod(pdsAverage);
  Series.SetPixelResample(true);
  Series.DataChanged();
  const QImage img = Grab(Chart);
  const TChartGeometry& g = Chart.Geometry();
  const int y = static_cast<int>(g.Map(asLeft).ToPixel(5));
  EXPECT_EQ(img.pixel(static_cast<int>(g.Map(asBottom).ToPixel(10000)), y), qRgb(255, 255, 255));
  // About a hundred cells per pixel: the lone cell gives its pixel a hundredth of the range.
  const int x = static_cast<int>(g.Map(asBottom).ToPixel(30000));
  int brightest = 0;
  for (int dx = -2; dx <= 2; ++dx) brightest = std::max(brightest, qRed(img.pixel(x + dx, y)));
  EXPECT_GT(brightest, 0);
  EXPECT_LE(brightest, 4);
}

// Each resampling method reduces the cells of a pixel as it says: the magnitude methods and the
// pattern look at |x| and at x ≠ 0, not at the signed values. Three column regions: A
// alternates +1 and −1, B holds −2, C holds 0; their signed and magnitude reductions differ.
// The whole view reduces through the column levels, a zoomed one (a few cells per pixel)
// straight from the matrix; the palette follows the reduced values of each view.
TEST_F(GridSeries, ResamplingMethodsReduceSignedValuesOrMagnitudes) {
  constexpr int kRows = 10, kCols = 30000, kBStart = 10000, kCStart = 10600;
  M.Size(kRows, kCols);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      M.Values()[int64_t{r} * kCols + c] = c < kBStart ? (c % 2 ? -1.0f : 1.0f) : c < kCStart ? -2.0f : 0.0f;
  Series.SetXOffset(0);
  Series.SetXStep(1);
  Series.SetYOffset(0);
  Series.SetYStep(1);
  Series.SetPixelResample(true);
  Series.DataChanged();
  struct TCase {
    TPixelDownSample Method;
    double A, B, C;  // the reduced value of each region
    bool Zoomed;     // checked in the zoomed view too (a signed mean of a few alternating cells is not 0)
  } cases[] = {
      {pdsPattern, 1, 1, 0, true},         {pdsAverage, 0, -2, 0, false}, {pdsAverageMagnitude, 1, 2, 0, true},
      {pdsPeak, 1, -2, 0, true},           {pdsPeakMagnitude, 1, 2, 0, true},
  };
  struct TView {
    const char* What;
    double X0, X1;
  } views[] = {{"whole matrix", -0.5, kCols - 0.5}, {"zoomed", 9500, 11500}};
  for (const TView& view : views) {
    Chart.BottomAxis().SetMinMax(view.X0, view.X1);
    for (const TCase& c : cases) {
      if (view.X0 > 0 && !c.Zoomed) continue;
      SCOPED_TRACE(std::string(view.What) + ", method " + std::to_string(c.Method));
      Series.SetPixelResampleMethod(c.Method);
      const QImage img = Grab(Chart);
      const TChartGeometry& g = Chart.Geometry();
      ASSERT_LT(g.Map(asBottom).ToPixel(view.X1) - g.Map(asBottom).ToPixel(view.X0), (view.X1 - view.X0) / 4);
      const double lo = std::min({c.A, c.B, c.C}), hi = std::max({c.A, c.B, c.C});
      const int y = static_cast<int>(g.Map(asLeft).ToPixel(5));
      const std::pair<double, double> probes[] = {{(view.X0 > 0 ? 9700 : 5000), c.A}, {10300, c.B}, {(view.X0 > 0 ? 11300 : 20000), c.C}};
      for (auto [x, v] : probes) {
        const int grey = static_cast<int>((v - lo) / (hi - lo) * 255);
        const QRgb px = img.pixel(static_cast<int>(g.Map(asBottom).ToPixel(x)), y);
        EXPECT_NEAR(qRed(px), grey, 1) << "at column " << x;
        EXPECT_EQ(qRed(px), qBlue(px)) << "at column " << x;
      }
    }
  }
}

}  // namespace
}  // namespace kalvo::testing
