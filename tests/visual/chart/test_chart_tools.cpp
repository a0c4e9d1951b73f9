// The tool protocol: which mouse events reach the tools (moves without a button, double clicks
// and the wheel included), the first tool that claims an event, the mouse cursor, the order of
// the painting hooks, the series hit test.
#include <functional>

#include <QTest>
#include <QWheelEvent>

#include "tests/visual/VisualFixture.h"

namespace kalvo::testing {
namespace {

class ChartTools : public VisualTest {};

// A tool that writes down every mouse event it is offered and claims those of kinds in Take.
class TLogTool : public TChartTool {
public:
  TLogTool() : TChartTool(nullptr) {}
  bool ChartMouse(const TChartMouse& M) override {
    static const char* kinds[] = {"down", "move", "up", "wheel"};
    Log += std::string(kinds[M.Event]) + "(" + std::to_string(M.X) + "," + std::to_string(M.Y);
    if (M.Button != Qt::NoButton) Log += " b" + std::to_string(M.Button);
    if (M.Buttons) Log += " held" + std::to_string(M.Buttons.toInt());
    if (M.Shift & Qt::ControlModifier) Log += " ctrl";
    if (M.DoubleClick) Log += " double";
    if (M.WheelDelta) Log += " " + std::to_string(M.WheelDelta);
    Log += ");";
    if (CursorInside.contains(M.X, M.Y) && M.Event == cmeMove) ParentChart()->SetToolCursor(Qt::CrossCursor);
    return Take.find(M.Event) != std::string::npos;
  }
  std::string Log;
  std::string Take;  // the kinds of the events it claims, one character per kind
  QRect CursorInside;
};

TEST_F(ChartTools, ToolsSeeMovesWithoutAButton) {
  TCountingChart chart(400, 300);
  TLogTool tool;
  chart.AddTool(&tool);
  chart.show();
  QTest::mouseMove(&chart, QPoint(120, 90));
  EXPECT_EQ(tool.Log, "move(120,90);");
}

// A cursor that follows the mouse while no button is held, as the mark tools' previews do, and
// draws itself in the overlay.
class THoverCursor : public TChartTool {
public:
  THoverCursor() : TChartTool(nullptr) {}
  bool ChartMouse(const TChartMouse& M) override {
    if (M.Event != cmeMove || M.Buttons) return false;
    const QRect plot = ParentChart()->ChartRect();
    const int old = At;
    At = M.X;
    ParentChart()->InvalidateOverlay(QRect(std::min(old, At), plot.top(), std::abs(At - old) + 1, plot.height()));
    return false;
  }
  void ChartDrawOverlay(QPainter& Canvas, const TChartGeometry& G) override {
    if (At >= 0) {
      Canvas.setPen(QPen(Qt::blue, G.PenWidth()));
      Canvas.drawLine(At, G.Plot.top(), At, G.Plot.bottom());
    }
  }
  int At = -1;
};

TEST_F(ChartTools, HoverPreviewFollowsTheMouseInTheOverlay) {
  TCountingChart chart(400, 300);
  THoverCursor cursor;
  chart.AddTool(&cursor);
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart, 60000));
  chart.repaint();
  const QRect plot = chart.ChartRect();
  const QPoint a = plot.center() - QPoint(60, 0), b = plot.center() + QPoint(40, 0);
  QTest::mouseMove(&chart, a);
  QImage shot = chart.grab().toImage();
  EXPECT_EQ(shot.pixel(a.x(), plot.top() + 5), QColor(Qt::blue).rgb());
  QTest::mouseMove(&chart, b);
  shot = chart.grab().toImage();
  EXPECT_EQ(shot.pixel(b.x(), plot.top() + 5), QColor(Qt::blue).rgb());
  EXPECT_NE(shot.pixel(a.x(), plot.top() + 5), QColor(Qt::blue).rgb());
  // A drag (zooming) does not move the preview.
  QTest::mousePress(&chart, Qt::LeftButton, {}, b);
  QTest::mouseMove(&chart, a);
  EXPECT_EQ(cursor.At, b.x());
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, a);
}

TEST_F(ChartTools, MouseEventsReachTheToolsAsTheyHappen) {
  const QPoint a(120, 90), b(200, 150);
  struct TCase {
    const char* What;
    std::function<void(TChart&)> Do;
    const char* Expected;
  } cases[] = {
      {"a left drag", [&](TChart& c) {
         QTest::mousePress(&c, Qt::LeftButton, {}, a);
         QTest::mouseMove(&c, b);
         QTest::mouseRelease(&c, Qt::LeftButton, {}, b);
       },
       "down(120,90 b1 held1);move(200,150 held1);up(200,150 b1);"},
      {"a right click with Ctrl", [&](TChart& c) { QTest::mouseClick(&c, Qt::RightButton, Qt::ControlModifier, a); },
       "down(120,90 b2 held2 ctrl);up(120,90 b2 ctrl);"},
      {"a double click marks its second press and release", [&](TChart& c) {
         // As the window system delivers it: press, release, double-click press, release.
         QTest::mouseClick(&c, Qt::LeftButton, {}, a);
         QTest::mouseDClick(&c, Qt::LeftButton, {}, a);
         QTest::mouseRelease(&c, Qt::LeftButton, {}, a);
       },
       "down(120,90 b1 held1);up(120,90 b1);down(120,90 b1 held1 double);up(120,90 b1 double);"},
      {"the wheel, one notch away", [&](TChart& c) {
         QWheelEvent e(QPointF(a), QPointF(c.mapToGlobal(a)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
         QApplication::sendEvent(&c, &e);
       },
       "wheel(120,90 120);"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TCountingChart chart(400, 300);
    TLogTool tool;
    chart.AddTool(&tool);
    chart.show();
    c.Do(chart);
    EXPECT_EQ(tool.Log, c.Expected);
  }
}

TEST_F(ChartTools, TheFirstToolThatClaimsAnEventConsumesIt) {
  TCountingChart chart(400, 300);
  TLogTool inactive, first, second;
  inactive.SetActive(false);
  first.Take = {char(cmeDown), char(cmeUp)};
  for (TLogTool* t : {&inactive, &first, &second}) chart.AddTool(t);
  chart.show();
  // A zoom drag: the first tool takes press and release, so the chart does not zoom; the
  // movement between goes on to the second tool.
  QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(100, 80));
  QTest::mouseMove(&chart, QPoint(200, 160));
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(200, 160));
  EXPECT_EQ(inactive.Log, "");
  EXPECT_EQ(first.Log, "down(100,80 b1 held1);move(200,160 held1);up(200,160 b1);");
  EXPECT_EQ(second.Log, "move(200,160 held1);");
  EXPECT_FALSE(chart.Zoomed());
  // Unclaimed, the same drag zooms.
  first.Take.clear();
  QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(100, 80));
  QTest::mouseMove(&chart, QPoint(200, 160));
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(200, 160));
  EXPECT_TRUE(chart.Zoomed());
}

TEST_F(ChartTools, ToolSetsTheCursorWhileTheMouseIsOverItsArea) {
  TCountingChart chart(400, 300);
  TLogTool tool;
  tool.CursorInside = QRect(100, 100, 50, 50);
  chart.AddTool(&tool);
  chart.show();
  QTest::mouseMove(&chart, QPoint(120, 120));
  EXPECT_EQ(chart.cursor().shape(), Qt::CrossCursor);
  QTest::mouseMove(&chart, QPoint(300, 250));
  EXPECT_EQ(chart.cursor().shape(), Qt::ArrowCursor);
}

// Fills the plot in one hook and records the order of all hooks; sets the bottom axis range
// before the layout.
class THookTool : public TChartTool {
public:
  THookTool() : TChartTool(nullptr) {}
  void ChartBeforeLayout() override {
    Calls += "layout;";
    ParentChart()->BottomAxis().SetMinMax(10, 20);
  }
  void ChartBeforeDrawAxes(QPainter& Canvas, const TChartGeometry& G) override {
    Hook(Canvas, G, "axes;", FillBehindAxes);
  }
  void ChartBeforeDrawSeries(QPainter& Canvas, const TChartGeometry& G) override {
    Hook(Canvas, G, "series;", !FillBehindAxes);
  }
  void ChartAfterDraw(QPainter&, const TChartGeometry&) override { Calls += "after;"; }
  void Hook(QPainter& Canvas, const TChartGeometry& G, const char* Name, bool Fill) {
    Calls += Name;
    if (Fill) Canvas.fillRect(G.Plot, Qt::yellow);
  }
  std::string Calls;
  bool FillBehindAxes = true;
};

TEST_F(ChartTools, PaintingHooksRunInOrderAndDrawBehindTheAxes) {
  TCountingChart chart(400, 300);
  chart.SetLegendVisible(false);
  chart.LeftAxis().SetMinMax(0, 1);
  THookTool tool;
  chart.AddTool(&tool);
  QImage img(chart.size(), QImage::Format_RGB32);
  {
    QPainter p(&img);
    chart.paint(p, chart.rect());
  }
  EXPECT_EQ(tool.Calls, "layout;axes;series;after;");
  img = Grab(chart);
  // The range set before the layout is the one painted.
  EXPECT_EQ(chart.BottomAxis().TickValues().front(), 10);
  // Behind the axes, the grid line of a tick stays on top of the fill; before the series it
  // is covered.
  const int x = chart.BottomAxis().CalcPosValue(chart.BottomAxis().TickValues()[1]);
  const int y = chart.ChartRect().center().y();
  // The dotted grid line: look along it for a grid pixel.
  const auto gridSeen = [&](const QImage& I) {
    for (int yy = y; yy < y + 4; ++yy)
      if (I.pixel(x, yy) != QColor(Qt::yellow).rgb()) return true;
    return false;
  };
  EXPECT_TRUE(gridSeen(img));
  tool.FillBehindAxes = false;
  img = Grab(chart);
  EXPECT_FALSE(gridSeen(img));
}

TEST_F(ChartTools, SeriesHitTestFindsTheTopmostSeriesNearThePointer) {
  TCountingChart chart(400, 300);
  chart.SetLegendVisible(false);
  chart.BottomAxis().SetMinMax(0, 10);
  chart.LeftAxis().SetMinMax(0, 10);
  TLineSeries low(nullptr), high(nullptr);
  chart.AddSeries(&low);
  chart.AddSeries(&high);
  for (TLineSeries* s : {&low, &high}) {
    s->XValues().Value = {0, 4, 10};
    s->XValues().Count = 3;
    s->YValues().Count = 3;
  }
  low.YValues().Value = {2, 2, 2};
  high.YValues().Value = {2, 8, 8};  // shares the first point with low
  Grab(chart);
  const TChartAxis& h = chart.BottomAxis();
  const TChartAxis& v = chart.LeftAxis();
  int index = -2;
  struct TCase {
    const char* What;
    double X, Y;
    int DY;  // pixels off the line
    const TChartSeries* Series;
    int Index;
  } cases[] = {
      {"on the shared point: the topmost series", 0, 2, 0, &high, 0},
      {"on low's line, nearer its middle point", 5, 2, 2, &low, 1},
      {"on high's flat part, nearer its last point", 8, 8, -2, &high, 2},
      {"off every line", 8, 5, 0, nullptr, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(chart.SeriesAt(h.CalcPosValue(c.X), v.CalcPosValue(c.Y) + c.DY, &index), c.Series);
    EXPECT_EQ(index, c.Index);
  }
  high.SetActive(false);
  EXPECT_EQ(chart.SeriesAt(h.CalcPosValue(0), v.CalcPosValue(2), &index), &low);
}

}  // namespace
}  // namespace kalvo::testing
