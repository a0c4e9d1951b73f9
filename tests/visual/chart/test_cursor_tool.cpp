// The vertical cursor tool: drawn on the screen at its value of the bottom axis, over the series,
// only while active and inside the range; moved without redrawing the series; saved and read
// back with its chart.
#include <QTest>

#include "platform/rtl/Classes.h"
#include "tests/visual/VisualFixture.h"
#include "visual/chart/ChartStream.h"
#include "visual/chart/tools/CursorTool.h"

namespace kalvo::testing {
namespace {

class CursorTool : public VisualTest {};

/// Rows of column X of the plot in the cursor's colour.
int RedRows(const QImage& Img, const QRect& Plot, int X) {
  int n = 0;
  for (int y = Plot.top(); y <= Plot.bottom(); ++y)
    if (Img.pixelColor(X, y) == QColor(Qt::red)) ++n;
  return n;
}

TEST_F(CursorTool, StandsAtItsValueOnTheScreenOnlyWhileActiveAndInRange) {
  TCountingChart chart(400, 300);
  chart.SetLegendVisible(false);
  chart.BottomAxis().SetGridVisible(false);
  chart.LeftAxis().SetGridVisible(false);
  chart.BottomAxis().SetMinMax(0, 10);
  chart.LeftAxis().SetMinMax(-1, 1);
  TLineSeries series(nullptr);
  series.SetSeriesColor(clBlue);
  const std::vector<float> flat(200, 0.0f);  // a line across the middle, under the cursor
  series.SetView(TChartDataView::Equidistant(flat, 0, 0.05));
  chart.AddSeries(&series);
  TCursorTool cursor(nullptr);
  cursor.Pen()->SetColor(clRed);
  chart.AddTool(&cursor);
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart, 60000));
  const QRect plot = chart.ChartRect();
  struct Case {
    double Value;
    bool Active;
    bool Drawn;
  } cases[] = {{2.5, true, true}, {7.25, true, true}, {7.25, false, false}, {12, true, false}, {-1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Value) + (c.Active ? " active" : " inactive"));
    cursor.SetActive(c.Active);
    cursor.SetXValue(c.Value);
    const QImage shot = chart.grab().toImage();
    const int x = chart.BottomAxis().CalcPosValue(c.Value);
    if (c.Drawn) {
      EXPECT_EQ(RedRows(shot, plot, x), plot.height()) << "over the whole plot, the series included";
      EXPECT_EQ(RedRows(shot, plot, x - 3), 0);
      EXPECT_EQ(RedRows(shot, plot, x + 3), 0);
    }
    int anywhere = 0;
    for (int col = plot.left(); col <= plot.right(); ++col) anywhere += RedRows(shot, plot, col);
    EXPECT_EQ(anywhere, c.Drawn ? plot.height() : 0);
  }
  // Moving it draws no series; an export of the chart has no cursor.
  cursor.SetActive(true);
  cursor.SetXValue(5);
  chart.repaint();
  const int changes = chart.Changes;
  cursor.SetXValue(6);
  chart.repaint();
  EXPECT_EQ(chart.Changes, changes);
  const QImage exported = Grab(chart);
  EXPECT_EQ(RedRows(exported, plot, chart.BottomAxis().CalcPosValue(6)), 0);
}

TEST_F(CursorTool, IsSavedAndReadBackWithItsChart) {
  TChart src(nullptr);
  auto* cursor = new TCursorTool(&src);
  cursor->SetName("PlaybackCursor");
  cursor->SetParentChart(&src);
  cursor->SetXValue(12.5);
  cursor->SetActive(false);
  cursor->Pen()->SetColor(clGreen);
  cursor->Pen()->SetWidth(3);
  TMemoryStream stream;
  SaveChartToStream(&src, stream, true);

  TChart dst(nullptr);
  TChart* target = &dst;
  stream.SetPosition(0);
  LoadChartFromStream(target, stream);
  ASSERT_EQ(dst.ToolCount(), 1);
  auto* back = dynamic_cast<TCursorTool*>(dst.Tools(0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Name(), "PlaybackCursor");
  EXPECT_EQ(back->XValue(), 12.5);
  EXPECT_FALSE(back->Active());
  EXPECT_EQ(back->Pen()->Color(), clGreen);
  EXPECT_EQ(back->Pen()->Width(), 3);
}

}  // namespace
}  // namespace kalvo::testing
