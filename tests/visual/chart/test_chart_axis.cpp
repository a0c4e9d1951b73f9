// Ticks and labels of the chart axes: labels that read back as their ticks and never repeat,
// logarithmic axes zoomed inside a decade, minor ticks, margins of the automatic ends.
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/rtl/FloatFormat.h"
#include "tests/visual/RecordingCanvas.h"
#include "tests/visual/VisualFixture.h"

namespace kalvo::testing {
namespace {

class ChartAxisTicks : public VisualTest {};

// The texts a chart draws when painted on the recording canvas.
std::vector<std::string> PaintedTexts(TChart& Chart) {
  TRecordingCanvas canvas(Chart.width(), Chart.height());
  {
    QPainter p(&canvas);
    Chart.paint(p, QRect(0, 0, Chart.width(), Chart.height()));
  }
  return canvas.Rec.Texts;
}

TEST_F(ChartAxisTicks, LabelsReadBackAsTheirTicksAndNeverRepeat) {
  struct TCase {
    const char* What;
    TAxisSide Side;
    bool Log;
    double Min, Max;
    int Width, Height;
  } cases[] = {
      {"0-5 ms, wide", asBottom, false, 0, 0.005, 900, 300},
      {"0-5 ms, narrow", asBottom, false, 0, 0.005, 250, 300},
      {"0-5 ms, tall left axis", asLeft, false, 0, 0.005, 400, 900},
      {"a small span far from zero", asBottom, false, 1000, 1000.01, 700, 300},
      {"tiny values around zero", asLeft, false, -2e-7, 3e-7, 400, 600},
      {"huge values", asBottom, false, 0, 4e12, 700, 300},
      {"a large offset, small span", asBottom, false, 1e9, 1e9 + 1000, 700, 300},
      {"negative values", asLeft, false, -12.5, -11.9, 400, 500},
      {"logarithmic, 200-800 Hz", asBottom, true, 200, 800, 600, 300},
      {"logarithmic, 200-800 Hz, narrow", asBottom, true, 200, 800, 250, 300},
      {"logarithmic, 200-230 Hz", asBottom, true, 200, 230, 600, 300},
      {"logarithmic, two decades", asLeft, true, 0.02, 5, 400, 600},
      {"logarithmic, eighteen decades", asBottom, true, 1e-9, 1e9, 500, 300},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TCountingChart chart(c.Width, c.Height);
    chart.SetLegendVisible(false);
    TChartAxis& a = chart.Axis(c.Side);
    a.SetLogarithmic(c.Log);
    a.SetMinMax(c.Min, c.Max);
    chart.Layout(chart.rect(), chart.fontMetrics());
    const std::vector<double> ticks = a.TickValues();
    ASSERT_GE(ticks.size(), 2u);
    double gap = INFINITY;
    for (size_t i = 1; i < ticks.size(); ++i) gap = std::min(gap, ticks[i] - ticks[i - 1]);
    std::set<std::string> seen;
    const double slack = (c.Max - c.Min) * 1e-9;
    for (double t : ticks) {
      EXPECT_GE(t, c.Min - slack);
      EXPECT_LE(t, c.Max + slack);
      const std::string label = a.LabelText(t);
      EXPECT_TRUE(seen.insert(label).second) << "repeated label " << label;
      long double back = 0;
      ASSERT_TRUE(TryStrToFloat(label, back)) << label;
      EXPECT_NEAR(double(back), t, gap / 4) << label;
    }
    // The labels reach the canvas (the log axis inside a decade once drew none).
    const std::vector<std::string> texts = PaintedTexts(chart);
    int drawn = 0;
    for (const std::string& l : seen) drawn += std::count(texts.begin(), texts.end(), l) > 0;
    EXPECT_GE(drawn, 2);
  }
}

}  // namespace
}  // namespace kalvo::testing
