// Signal mark tool: the search window follows the zoom, zero crossings are interpolated, marks
// toggle and clear, a wrong chart is refused.
#include <cmath>

#include <QTest>

#include "tests/visual/VisualFixture.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/SignalMarkTool.h"

namespace kalvo::testing {
namespace {

constexpr double kFs = 1000;

struct TSignalMarkFixture {
  TSignalChart Chart{nullptr};
  TSignal Signal{nullptr};
  TLineSeries Line{nullptr};
  TSignalDiscreteSeries Marks{nullptr};
  TSignalMarkTool Tool{nullptr};

  explicit TSignalMarkFixture(const std::vector<TSample>& Data) {
    App();
    Chart.resize(600, 300);
    Chart.SetLegendVisible(false);
    Chart.LeftAxis().SetMinMax(-2, 2);
    Line.SetParentChart(&Chart);
    Marks.SetParentChart(&Chart);
    Signal.SetSamplingFrequency(kFs);
    TVec x;
    x.SetIt(false, std::span<const TSample>(Data));
    Signal.SetData(&x);
    TSignalTeeItem* item = Chart.GetSignals()->Add();
    item->SetSeries(&Line);
    item->SetInput(&Signal);
    Signal.NotifyConsumers();
    Tool.SetSignalChart(&Chart);
    Tool.SetSeries(&Line);
    Tool.SetMarkSeries(&Marks);
    Chart.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Chart, 60000));
    Chart.repaint();
  }
  // Shows Samples samples per pixel from time 0.
  void SamplesPerPixel(double Samples) {
    const double len = Chart.Geometry().Map(asBottom).Length();
    Chart.BottomAxis().SetMinMax(0, Samples * len / kFs);
    Chart.repaint();
  }
  // The pixel column around sample K, and the sample the tool takes there.
  int Pixel(int K, int& Taken) {
    const TAxisMap& h = Chart.Geometry().Map(asBottom);
    const int px = static_cast<int>(std::floor(h.ToPixel(K / kFs)));
    Taken = static_cast<int>(std::nearbyint(h.ToValue(px + 0.5) * kFs));
    return px;
  }
  // Moves there from a pixel beside it: the test driver drops a move to where the mouse was.
  void MoveTo(int Px) {
    QTest::mouseMove(&Chart, QPoint(Px, Chart.ChartRect().center().y() + 3));
    QTest::mouseMove(&Chart, QPoint(Px, Chart.ChartRect().center().y()));
  }
};

class SignalMarkTool : public VisualTest {};

TEST_F(SignalMarkTool, MaximumSearchWindowFollowsTheZoom) {
  // At 10 samples per pixel the window runs from 15 samples before to 14 after the sample
  // under the mouse: a larger peak inside it wins over the small bump there.
  const struct {
    int Offset;
    bool Found;
  } cases[] = {{-15, true}, {14, true}, {-16, false}, {15, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Offset);
    std::vector<TSample> data(4000, 0.0f);
    TSignalMarkFixture f(data);
    f.SamplesPerPixel(10);
    int k;
    const int px = f.Pixel(1000, k);
    f.Signal.Data()->Values()[k] = 0.1f;  // a small bump right under the mouse
    f.Signal.Data()->Values()[k + c.Offset] = 1.0f;
    f.MoveTo(px);
    const int marked = static_cast<int>(std::lround(f.Tool.CurrentMark().Time * kFs));
    EXPECT_EQ(marked, c.Found ? k + c.Offset : k);
  }
}

TEST_F(SignalMarkTool, MinimumWindowKeepsTwoSamplesWhenZoomedIn) {
  std::vector<TSample> data(400, 0.0f);
  TSignalMarkFixture f(data);
  f.Tool.SetMarkMode(tmMinimum);
  f.SamplesPerPixel(0.2);  // five pixels per sample
  int k;
  const int px = f.Pixel(50, k);
  f.Signal.Data()->Values()[k] = -0.1f;
  f.Signal.Data()->Values()[k - 2] = -1.0f;
  f.MoveTo(px);
  EXPECT_EQ(std::lround(f.Tool.CurrentMark().Time * kFs), k - 2);
}

TEST_F(SignalMarkTool, ZeroCrossingIsInterpolated) {
  // 7 Hz at 1 kHz: crossings at n/14 s, between samples.
  std::vector<TSample> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<TSample>(std::sin(2 * M_PI * 7 * i / kFs));
  TSignalMarkFixture f(data);
  f.Tool.SetMarkMode(tmZeroCrossing);
  f.SamplesPerPixel(2);
  int k;
  f.MoveTo(f.Pixel(215, k));  // near the crossing at 3/14 s = 214.29 ms
  const double exact = 3.0 / 14;
  EXPECT_NEAR(f.Tool.CurrentMark().Time, exact, 1e-3 / kFs);
  EXPECT_GT(std::abs(f.Tool.CurrentMark().Time * kFs - std::round(f.Tool.CurrentMark().Time * kFs)), 0.1);
  EXPECT_NEAR(f.Tool.CurrentMark().Amplt, 0, 1e-3);
}

TEST_F(SignalMarkTool, ClickTogglesDoubleClickClears) {
  std::vector<TSample> data(2000, 0.0f);
  data[500] = 1.0f;
  data[1500] = 0.5f;
  TSignalMarkFixture f(data);
  f.Chart.BottomAxis().SetTitle("Time [s]");
  f.SamplesPerPixel(4);
  int k;
  const QPoint a(f.Pixel(500, k), f.Chart.ChartRect().center().y());
  QTest::mouseMove(&f.Chart, a);
  QTest::mouseClick(&f.Chart, Qt::LeftButton, {}, a);
  ASSERT_EQ(f.Signal.Marks().Count(), 1);
  EXPECT_FLOAT_EQ(f.Signal.Marks().GetItems(0)->Amplt, 1.0f);
  EXPECT_EQ(f.Marks.Count(), 1);
  EXPECT_EQ(f.Chart.BottomAxis().Title(), "\rTime [s]");
  // The same mark again: removed.
  QTest::mouseClick(&f.Chart, Qt::LeftButton, {}, a);
  EXPECT_EQ(f.Signal.Marks().Count(), 0);
  // A mouse left of time 0 counts as time 0.
  f.Chart.BottomAxis().SetMinMax(-0.5, 2);
  f.Chart.repaint();
  f.Tool.SetMarkMode(tmFreeStyle);
  QTest::mouseMove(&f.Chart, QPoint(f.Chart.ChartRect().left() + 2, a.y()));
  EXPECT_EQ(f.Tool.CurrentMark().Time, 0);
  QTest::mouseClick(&f.Chart, Qt::LeftButton, {}, QPoint(f.Chart.ChartRect().left() + 2, a.y()));
  EXPECT_EQ(f.Signal.Marks().Count(), 1);
  QTest::mouseDClick(&f.Chart, Qt::LeftButton, {}, a);
  QTest::mouseRelease(&f.Chart, Qt::LeftButton, {}, a);
  EXPECT_EQ(f.Signal.Marks().Count(), 0);
  EXPECT_EQ(f.Marks.Count(), 0);
  EXPECT_EQ(f.Chart.BottomAxis().Title(), "Time [s]");
}

TEST_F(SignalMarkTool, ComplexSignalIsMarkedOnItsMagnitude) {
  std::vector<TSample> data(400, 0.0f);  // 200 complex samples
  data[2 * 100] = 3;
  data[2 * 100 + 1] = -4;  // |x| = 5, real part 3
  TSignalMarkFixture f(data);
  f.Signal.Data()->SetComplex(true);
  f.Chart.SetComplexSignalPart(cspMagnitude);
  EXPECT_DOUBLE_EQ(f.Tool.ValueAt(f.Signal, 100), 5);
  EXPECT_EQ(f.Tool.FindMaximumNear(f.Signal, 101), 100);
}

TEST_F(SignalMarkTool, OnlyASignalChartTakesTheTool) {
  TSpectrumChart other(nullptr);
  TSignalMarkTool tool(nullptr);
  EXPECT_THROW(tool.SetParentComponent(&other), EKalvoException);
  EXPECT_EQ(tool.ParentChart(), nullptr);
}

}  // namespace
}  // namespace kalvo::testing
