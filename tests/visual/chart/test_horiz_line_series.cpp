// The line series on its side: a spectrum drawn with frequency up the vertical axis, the axis
// ranges found from the swapped directions, a hit test on the drawn points, and the class found
// by name for saved charts.
#include <cmath>

#include "platform/rtl/Objects.h"
#include "tests/visual/VisualFixture.h"
#include "visual/chart/VectorDrawing.h"
#include "visual/chart/series/HorizLineSeries.h"

namespace kalvo::testing {
namespace {

class HorizLineSeries : public VisualTest {};

TEST_F(HorizLineSeries, FrequencyRunsUpTheVerticalAxis) {
  TCountingChart chart(300, 400);
  chart.SetLegendVisible(false);
  TKalHorizLineSeries s(nullptr);
  s.SetParentChart(&chart);
  s.SetSeriesColor(clRed);
  // 41 bins at 25 Hz; one peak of 2 at bin 30 (750 Hz) over a floor of 0.5.
  TVec a;
  a.Size(41);
  a.FillValue(0.5f);
  a.Values()[30] = 2;
  DrawVector(a, s, false, 0, 25);
  double lo, hi;
  ASSERT_TRUE(s.CalcDataRange(false, false, lo, hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 1000);
  ASSERT_TRUE(s.CalcDataRange(true, false, lo, hi));
  EXPECT_EQ(lo, 0.5);
  EXPECT_EQ(hi, 2);

  const QImage img = Grab(chart);
  const TChartGeometry& g = chart.Geometry();
  // The peak: a red pixel at the height of 750 Hz, right where amplitude 2 lies.
  const int peakY = static_cast<int>(std::floor(g.Map(asLeft).ToPixel(750)));
  const int peakX = static_cast<int>(std::floor(g.Map(asBottom).ToPixel(2)));
  bool found = false;
  for (int dy = -1; dy <= 1 && !found; ++dy)
    for (int dx = -2; dx <= 0 && !found; ++dx) found = img.pixelColor(peakX + dx, peakY + dy) == QColor(Qt::red);
  EXPECT_TRUE(found);
  // The floor runs vertically at amplitude 0.5: red at 250 Hz there, nothing red at amplitude 1.5.
  const int floorX = static_cast<int>(std::floor(g.Map(asBottom).ToPixel(0.5)));
  const int y250 = static_cast<int>(std::floor(g.Map(asLeft).ToPixel(250)));
  EXPECT_TRUE(img.pixelColor(floorX, y250) == QColor(Qt::red) || img.pixelColor(floorX + 1, y250) == QColor(Qt::red));
  EXPECT_NE(img.pixelColor(static_cast<int>(g.Map(asBottom).ToPixel(1.5)), y250), QColor(Qt::red));

  EXPECT_EQ(s.Clicked(peakX, peakY), 30);
  EXPECT_EQ(s.Clicked(floorX + 40, y250), -1);
  EXPECT_NE(GetClass("TKalHorizLineSeries"), nullptr);
}

}  // namespace
}  // namespace kalvo::testing
