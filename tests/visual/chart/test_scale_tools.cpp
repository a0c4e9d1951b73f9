// Axis-scale tool (margins, linear spectra from 0, peak hold that never shrinks, automatic axes
// left alone, an analyzer turning to decibels and back), the colour band (visibility, edge
// drags mirrored with Ctrl, box drags) and the colour line dragged along its axis.
#include <functional>

#include <QMouseEvent>
#include <QTest>

#include "signal/analysis/FrequencyPeaks.h"
#include "tests/visual/VisualFixture.h"
#include "tests/visual/chart/SineAnalyzerFixture.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/ColorLineTool.h"
#include "visual/chart/tools/MarkTools.h"
#include "visual/chart/tools/ScaleTools.h"

namespace kalvo::testing {
namespace {

class ScaleTools : public VisualTest {};

void Fill(TChartSeries& S, std::initializer_list<double> Y) {
  S.Clear();
  S.XValues().Value.clear();
  S.YValues().Value.clear();
  int i = 0;
  for (double y : Y) {
    S.XValues().Value.push_back(i++);
    S.YValues().Value.push_back(y);
  }
  S.XValues().Count = S.YValues().Count = i;
  S.DataChanged();
}

void LayOut(TChart& C) { C.Layout(C.rect(), C.fontMetrics()); }

TEST_F(ScaleTools, AutoModeAddsMarginsOfTheSpan) {
  const struct {
    bool Spectrum;
    double Min, Max;
  } cases[] = {{false, 1.5, 12.5}, {true, -0.5, 12.5}};
  for (const auto& c : cases) {
    TSpectrumChart chart(nullptr);
    chart.resize(400, 300);
    TLineSeries s(nullptr);
    s.SetParentChart(&chart);
    Fill(s, {2, 7, 12, 4});
    TAxisScaleTool tool(nullptr);
    tool.SetParentChart(&chart);
    tool.SetAxis(&chart.LeftAxis());
    tool.SetAxisScaleMode(amAuto);
    tool.SetUpperMargin(5);
    tool.SetLowerMargin(5);
    tool.SetDataIsSpectrum(c.Spectrum);
    chart.LeftAxis().SetMinMax(0, 1);  // manual ends: the tool sets them
    LayOut(chart);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Minimum(), c.Min);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum(), c.Max);
    EXPECT_FALSE(chart.LeftAxis().AutomaticMinimum());
  }
}

TEST_F(ScaleTools, PeakHoldNeverShrinksUntilReset) {
  TChart chart(nullptr);
  chart.resize(400, 300);
  TLineSeries s(nullptr);
  s.SetParentChart(&chart);
  TAxisScaleTool tool(nullptr);
  tool.SetParentChart(&chart);
  tool.SetAxis(&chart.LeftAxis());
  tool.SetAxisScaleMode(amPeakHold);
  tool.SetUpperMargin(10);
  chart.LeftAxis().SetMinMax(0, 1);
  double lastMin = 1e300, lastMax = -1e300;
  for (double peak : {5.0, 9.0, 3.0, 8.0, 1.0}) {
    Fill(s, {1, peak, 2});  // a data change against the tool's fixed axis lays the chart out
    const double lo = chart.LeftAxis().Minimum(), hi = chart.LeftAxis().Maximum();
    EXPECT_LE(lo, lastMin);
    EXPECT_GE(hi, lastMax);
    lastMin = lo;
    lastMax = hi;
  }
  EXPECT_DOUBLE_EQ(lastMax, 9 + 0.8);  // 9 and a tenth of the span 1..9
  tool.ResetPeakHold();
  LayOut(chart);
  EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum(), 2 + 0.1);  // the data now: 1 .. 2
  Fill(s, {3, 3});
  EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum(), 3 + 0.1);  // flat data: a span of 1
}

TEST_F(ScaleTools, AnalyzerTurningToDecibelsResetsTheHoldAndRefreshesTheMarks) {
  // A 100 Hz sine of amplitude 100: a linear peak far above its level in decibels.
  TSineSpectrumChart sine(100, 100);
  TSpectrumAnalyzer& analyzer = sine.Analyzer;
  TSpectrumChart& chart = sine.Chart;
  TSignalDiscreteSeries& stems = sine.Stems;
  // The scale tool comes first: it takes the range before the mark tool's own turn.
  TAxisScaleTool scale(nullptr);
  scale.SetParentChart(&chart);
  scale.SetAxis(&chart.LeftAxis());
  scale.SetAxisScaleMode(amPeakHold);
  scale.SetDataIsSpectrum(true);
  TSpectrumMarkTool marks(nullptr);
  marks.SetSpectrumChart(&chart);
  marks.SetSeries(&sine.Line);
  marks.SetMarkSeries(&stems);
  marks.SetCursorActive(false);
  chart.LeftAxis().SetMinMax(0, 1);
  analyzer.Update();
  TMarkRecord peak;
  peak.Freq = 100;
  peak.Amplt = analyzer.AmpltAt(100);
  analyzer.Marks().Add(peak);
  LayOut(chart);
  LayOut(chart);  // the marks shown
  ASSERT_EQ(stems.Count(), 1);
  const double linearPeak = analyzer.Amplt()->Max();
  EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum(), linearPeak);

  for (bool log : {true, false}) {
    SCOPED_TRACE(log ? "to decibels" : "back to linear");
    analyzer.SetLogarithmic(log);
    analyzer.Update();
    LayOut(chart);
    const double expected = log ? SpectrumValueAt(analyzer, 100) : analyzer.AmpltAt(100);
    EXPECT_FLOAT_EQ(analyzer.Marks().GetItems(0)->Amplt, expected);
    ASSERT_EQ(stems.Count(), 1);
    EXPECT_FLOAT_EQ(stems.YValues()[0], expected);
    // The held range starts again on the new scale: neither the linear peak nor the mark on the
    // old scale stays in it.
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum(), analyzer.Amplt()->Max());
    if (log) {
      EXPECT_LT(chart.LeftAxis().Maximum(), linearPeak / 2);
    }
  }
}

TEST_F(ScaleTools, AutomaticOrZoomedAxesAreLeftAlone) {
  TChart chart(nullptr);
  chart.resize(400, 300);
  TLineSeries s(nullptr);
  s.SetParentChart(&chart);
  Fill(s, {2, 12});
  TAxisScaleTool tool(nullptr);
  tool.SetParentChart(&chart);
  tool.SetAxis(&chart.LeftAxis());
  tool.SetAxisScaleMode(amAuto);
  tool.SetUpperMargin(50);
  LayOut(chart);
  EXPECT_TRUE(chart.LeftAxis().Automatic());
  EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum(), 12);
  // A manual maximum only: the tool sets it, the minimum follows the data.
  chart.LeftAxis().SetAutomaticMaximum(false);
  LayOut(chart);
  EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum(), 17);
  EXPECT_TRUE(chart.LeftAxis().AutomaticMinimum());
  // Zoomed: untouched.
  chart.ZoomRect(chart.ChartRect().adjusted(20, 20, -20, -20));
  const double zoomed = chart.LeftAxis().Maximum();
  Fill(s, {2, 40});
  LayOut(chart);
  EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum(), zoomed);
}

TEST_F(ScaleTools, ToolOutlivesTheChartOfItsAxis) {
  TAxisScaleTool tool(nullptr);
  TLineSeries s(nullptr);
  {
    TChart first(nullptr);
    tool.SetParentChart(&first);
    tool.SetAxis(&first.LeftAxis());
    tool.SetAxisScaleMode(amAuto);
  }
  EXPECT_EQ(tool.ParentChart(), nullptr);
  EXPECT_EQ(tool.Axis(), nullptr);
  TChart second(nullptr);
  second.resize(300, 200);
  s.SetParentChart(&second);
  Fill(s, {2, 12});
  tool.SetParentChart(&second);
  second.LeftAxis().SetMinMax(0, 1);
  LayOut(second);  // the old axis is not this chart's: nothing set
  EXPECT_DOUBLE_EQ(second.LeftAxis().Maximum(), 1);
}

struct TBandFixture {
  TCountingChart Chart{500, 400};
  TSignalColorBandTool Band{nullptr};
  int Boxes = 0, Lines = 0, Ends = 0;
  TBandFixture() {
    Chart.SetLegendVisible(false);
    Chart.BottomAxis().SetMinMax(0, 10);
    Chart.LeftAxis().SetMinMax(0, 10);
    Band.SetParentChart(&Chart);
    Band.SetLeftValue(3);
    Band.SetRightValue(7);
    Band.SetBottomValue(3);
    Band.SetTopValue(7);  // centre 5
    Band.SetColor(0x00FFFF);  // yellow (blue-green-red)
    Band.OnDragBox = [this](TSignalColorBandTool*) { ++Boxes; };
    Band.OnDragLine = [this](TSignalColorBandTool*, TLineBorder) { ++Lines; };
    Band.OnEndDragLine = [this](TSignalColorBandTool*, TLineBorder) { ++Ends; };
    Chart.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Chart, 60000));
    Chart.repaint();
  }
  QPoint At(double X, double Y) {
    const TChartGeometry& g = Chart.Geometry();
    return QPoint(int(std::floor(g.Map(asBottom).ToPixel(X))), int(std::floor(g.Map(asLeft).ToPixel(Y))));
  }
  // Value of a pixel's centre along the left axis.
  double YAt(int Py) { return Chart.Geometry().Map(asLeft).ToValue(Py + 0.5); }
};

TEST_F(ScaleTools, CtrlDraggingAnEdgeMirrorsTheOppositeEdge) {
  TBandFixture f;
  f.Band.SetResize(lbTop, true);
  f.Chart.repaint();
  const QPoint from = f.At(5, 7), to = f.At(5, 8);
  QTest::mousePress(&f.Chart, Qt::LeftButton, {}, from);
  QTest::mouseMove(&f.Chart, to);
  // The move carries Ctrl as a key held during the drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), f.Chart.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::ControlModifier);
  QApplication::sendEvent(&f.Chart, &move);
  QTest::mouseRelease(&f.Chart, Qt::LeftButton, Qt::ControlModifier, to);
  EXPECT_NEAR(f.Band.TopValue(), 8, 0.05);
  EXPECT_DOUBLE_EQ(f.Band.TopValue(), f.YAt(to.y()));
  EXPECT_DOUBLE_EQ(f.Band.BottomValue(), 10 - f.Band.TopValue());  // 2·5 − top
  EXPECT_GE(f.Lines, 1);
  EXPECT_EQ(f.Ends, 1);
  EXPECT_FALSE(f.Chart.Zoomed());  // the drag was the band's, not a zoom

  // Without Ctrl only the dragged edge moves; an edge that may not be dragged is not taken.
  const double bottom = f.Band.BottomValue();
  QTest::mousePress(&f.Chart, Qt::LeftButton, {}, f.At(5, f.Band.TopValue()));
  QTest::mouseMove(&f.Chart, f.At(5, 9));
  QTest::mouseRelease(&f.Chart, Qt::LeftButton, {}, f.At(5, 9));
  EXPECT_NEAR(f.Band.TopValue(), 9, 0.05);
  EXPECT_EQ(f.Band.BottomValue(), bottom);
}

TEST_F(ScaleTools, CtrlDraggingInsideMovesTheWholeBand) {
  TBandFixture f;
  const QPoint from = f.At(5, 5), to = f.At(6, 4);
  QTest::mousePress(&f.Chart, Qt::LeftButton, Qt::ControlModifier, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), f.Chart.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::ControlModifier);
  QApplication::sendEvent(&f.Chart, &move);
  QTest::mouseRelease(&f.Chart, Qt::LeftButton, Qt::ControlModifier, to);
  const double dx = f.Band.LeftValue() - 3, dy = f.Band.BottomValue() - 3;
  EXPECT_NEAR(dx, 1, 0.05);
  EXPECT_NEAR(dy, -1, 0.05);
  EXPECT_DOUBLE_EQ(f.Band.RightValue(), 7 + dx);
  EXPECT_DOUBLE_EQ(f.Band.TopValue(), 7 + dy);
  EXPECT_EQ(f.Boxes, 1);
  EXPECT_FALSE(f.Chart.Zoomed());
}

// A Ctrl-press makes the band's cursor the drag cursor, shown while the box is dragged; the
// release gives back the cursor the band had.
TEST_F(ScaleTools, CtrlPressSetsTheDragCursorUntilTheRelease) {
  TBandFixture f;
  f.Band.SetCursor(bcHandPoint);
  const QPoint from = f.At(5, 5), to = f.At(6, 5);
  QTest::mousePress(&f.Chart, Qt::LeftButton, Qt::ControlModifier, from);
  EXPECT_EQ(f.Band.Cursor(), bcDrag);
  EXPECT_EQ(f.Chart.cursor().shape(), Qt::ClosedHandCursor);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), f.Chart.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::ControlModifier);
  QApplication::sendEvent(&f.Chart, &move);
  EXPECT_EQ(f.Band.Cursor(), bcDrag);
  EXPECT_EQ(f.Chart.cursor().shape(), Qt::ClosedHandCursor);
  QTest::mouseRelease(&f.Chart, Qt::LeftButton, Qt::ControlModifier, to);
  EXPECT_EQ(f.Band.Cursor(), bcHandPoint);
  // A press without Ctrl leaves the cursor alone.
  QTest::mousePress(&f.Chart, Qt::LeftButton, {}, f.At(5, 5));
  EXPECT_EQ(f.Band.Cursor(), bcHandPoint);
  QTest::mouseRelease(&f.Chart, Qt::LeftButton, {}, f.At(5, 5));
  EXPECT_EQ(f.Band.Cursor(), bcHandPoint);
}

TEST_F(ScaleTools, BandFillOutlineEdgesAndCursor) {
  const QRgb yellow = QColor(Qt::yellow).rgb(), white = QColor(Qt::white).rgb(), black = QColor(Qt::black).rgb();
  struct TCase {
    const char* What;
    std::function<void(TSignalColorBandTool&)> Set;
    QRgb Inside, LeftEdge, TopEdge;
  } cases[] = {
      {"fill and outline", [](TSignalColorBandTool&) {}, yellow, black, black},
      {"no outline", [](TSignalColorBandTool& B) { B.Pen()->SetVisible(false); }, yellow, yellow, yellow},
      {"clear brush", [](TSignalColorBandTool& B) {
         B.Brush()->SetStyle(bsClear);
         B.Pen()->SetVisible(false);
       }, white, white, white},
      {"outline in red", [](TSignalColorBandTool& B) { B.Pen()->SetColor(clRed); }, yellow, ToQColor(clRed).rgb(),
       ToQColor(clRed).rgb()},
      {"left edge draggable, in its own pen", [](TSignalColorBandTool& B) {
         B.SetResize(lbLeft, true);
         B.LeftLinePen()->SetColor(clBlue);
       }, yellow, ToQColor(clBlue).rgb(), black},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TBandFixture f;
    f.Chart.SetColor(clWhite);
    c.Set(f.Band);
    const QImage shot = Grab(f.Chart);
    const QRect r = f.Band.BandRect(f.Chart.Geometry());
    EXPECT_EQ(shot.pixel(r.center()), c.Inside);
    EXPECT_EQ(shot.pixel(r.left(), r.center().y()), c.LeftEdge);
    EXPECT_EQ(shot.pixel(r.center().x(), r.top()), c.TopEdge);
  }
  // The band's cursor while the mouse is over it.
  TBandFixture f;
  f.Band.SetCursor(bcHandPoint);
  // Sent as it stands: QTest would repeat the modifiers of earlier tests' Ctrl drags.
  const QPointF at = f.At(5, 5);
  QMouseEvent move(QEvent::MouseMove, at, f.Chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&f.Chart, &move);
  EXPECT_EQ(f.Chart.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ScaleTools, BandIsDrawnWhereItLiesAndNowhereElse) {
  TBandFixture f;
  QImage shot = Grab(f.Chart);
  EXPECT_EQ(shot.pixel(f.At(5, 5)), QColor(Qt::yellow).rgb());
  EXPECT_NE(shot.pixel(f.At(8, 8)), QColor(Qt::yellow).rgb());
  // Outside the visible range: nothing drawn, no clicks taken.
  int clicks = 0;
  f.Band.OnClick = [&](TSignalColorBandTool*, const TChartMouse&) { ++clicks; };
  f.Band.SetLeftValue(20);
  f.Band.SetRightValue(30);
  EXPECT_TRUE(f.Band.BandRect(f.Chart.Geometry()).isEmpty());
  shot = Grab(f.Chart);
  EXPECT_NE(shot.pixel(f.At(5, 5)), QColor(Qt::yellow).rgb());
  QTest::mouseClick(&f.Chart, Qt::LeftButton, {}, f.Chart.ChartRect().center());
  EXPECT_EQ(clicks, 0);
}

// A line on each axis of the band's chart: taken only near it and only when it may be dragged;
// dragged along its own axis, kept inside the axis range, with one end event per drag.
TEST_F(ScaleTools, ColorLinesAreDraggedAlongTheirAxisWhenAllowed) {
  TBandFixture f;
  f.Band.SetParentChart(nullptr);
  TColorLineTool time(nullptr), level(nullptr);
  time.SetAxis(asBottom);
  time.SetValue(4);
  level.SetAxis(asLeft);
  level.SetValue(2);
  int drags = 0, ends = 0;
  for (TColorLineTool* l : {&time, &level}) {
    l->SetParentChart(&f.Chart);
    l->OnDragLine = [&](TColorLineTool*) { ++drags; };
    l->OnEndDragLine = [&](TColorLineTool*) { ++ends; };
  }
  f.Chart.repaint();
  const auto drag = [&](QPoint From, QPoint To) {
    QTest::mousePress(&f.Chart, Qt::LeftButton, {}, From);
    QTest::mouseMove(&f.Chart, To);
    QTest::mouseRelease(&f.Chart, Qt::LeftButton, {}, To);
  };
  drag(f.At(4, 5), f.At(6, 5));  // not allowed: a zoom of the chart instead
  EXPECT_EQ(time.Value(), 4);
  EXPECT_EQ(drags, 0);
  f.Chart.UndoZoom();
  f.Chart.repaint();

  time.SetAllowDrag(true);
  level.SetAllowDrag(true);
  drag(f.At(4, 5), f.At(6, 5));
  EXPECT_NEAR(time.Value(), 6, 0.05);
  EXPECT_EQ(level.Value(), 2);
  EXPECT_GE(drags, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(f.Chart.Zoomed());
  drag(f.At(3, 2), f.At(3, 20));  // past the top: held at the axis maximum
  EXPECT_DOUBLE_EQ(level.Value(), 10);
  EXPECT_EQ(ends, 2);
  // A press a few pixels off the line is not the line's.
  const QPoint off = f.At(6, 5) + QPoint(8, 0);
  drag(off, off + QPoint(30, 30));
  EXPECT_NEAR(time.Value(), 6, 0.05);
  EXPECT_EQ(ends, 2);
}

}  // namespace
}  // namespace kalvo::testing
