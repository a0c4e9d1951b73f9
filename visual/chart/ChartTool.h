// Chart tools: objects that draw over a chart and react to its mouse (cursors, marks, scalers).
#pragma once

#include <Qt>
#include <string>

#include "platform/rtl/Components.h"
#include "visual/chart/ChartGeometry.h"

class QPainter;

namespace kalvo {

class TChart;

/// The mouse event a tool is offered: a press, a movement (with or without buttons held), a
/// release, a turn of the wheel.
enum TChartMouseEvent { cmeDown, cmeMove, cmeUp, cmeWheel };

/// One mouse event over the chart, at a pixel of the chart.
struct TChartMouse {
  TChartMouseEvent Event = cmeMove;
  /// The button pressed or released; NoButton for movements and the wheel.
  Qt::MouseButton Button = Qt::NoButton;
  /// The buttons held during the event (a press counts its own button, a release not).
  Qt::MouseButtons Buttons;
  Qt::KeyboardModifiers Shift;
  int X = 0;
  int Y = 0;
  /// The press is the second of a double click; so is the release that follows it.
  bool DoubleClick = false;
  /// Wheel: the turn in eighths of a degree, positive away from the user (one notch is 120).
  int WheelDelta = 0;
};

/// Base of the chart tools. A tool belongs to at most one chart (its parent) and leaves it when
/// freed. The chart calls the hooks of its active tools in the order they were added.
///
/// Painting, in order: ChartBeforeLayout (the tool may change axis ranges; nothing is drawn),
/// then after the background ChartBeforeDrawAxes (drawing behind grid and axes), after the axes
/// ChartBeforeDrawSeries, and after the series and the legend ChartAfterDraw; on the screen,
/// ChartDrawOverlay last, over the cached picture. Every painting hook gets the geometry of the
/// target being painted (plot rectangle, axis maps, scale) and only draws.
///
/// Mouse: every event goes to the tools first, in order, until one returns true; that tool
/// consumed it and the chart does not zoom or pan with it. Movements reach the tools also
/// without a button held (hover). While handling a movement a tool may set the chart's mouse
/// cursor (TChart::SetToolCursor); without that the chart's own cursor comes back. The pixel's
/// axis values come from the screen geometry (ParentChart()->Geometry().Map(Side).ToValue(X +
/// 0.5), the pixel's centre), the series under it from TChart::SeriesAt.
class TChartTool : public TComponent {
  KALVO_CLASS(TChartTool, TComponent)

  explicit TChartTool(TComponent* AOwner) : TComponent(AOwner) {}
  /// Leaves the parent chart.
  ~TChartTool() override;

  static void DeclareProperties(TPropertyBuilder<TChartTool>& P);
  /// The parent chart, as the component stream attaches a tool read back.
  TComponent* GetParentComponent() override;
  void SetParentComponent(TComponent* Value) override;

  TChart* ParentChart() const { return FParentChart; }
  /// Moves the tool into Value's tool list (nil: out of any chart).
  void SetParentChart(TChart* Value);
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  /// Class name of the editor page the chart editor shows for the tool (empty: none).
  virtual std::string GetEditorClassName() const { return {}; }

  /// Before the chart lays itself out for painting (or for the mouse): the place to set axis
  /// ranges. Nothing is drawn.
  virtual void ChartBeforeLayout() {}
  /// The tool sets axis ranges from the data in ChartBeforeLayout: a data change lays the chart
  /// out again even when its axes are fixed.
  virtual bool FollowsData() const { return false; }
  /// The tool left its chart (taken out, or the chart was freed): drop what points into that chart.
  virtual void ChartDetached() {}
  /// After the background, before the grid and the axes, in the layout of the target being
  /// painted ("draw behind the axes"). On the screen this is kept with the background.
  virtual void ChartBeforeDrawAxes(QPainter& Canvas, const TChartGeometry& Geometry) {}
  /// Before the series are drawn (after the background, grid and axes).
  virtual void ChartBeforeDrawSeries(QPainter& Canvas, const TChartGeometry& Geometry) {}
  /// After the series and the legend were drawn. What the tool draws here is kept with the
  /// content and in exports.
  virtual void ChartAfterDraw(QPainter& Canvas, const TChartGeometry& Geometry) {}
  /// The tool may draw in ChartBeforeDrawSeries or ChartAfterDraw (then the screen repaints the
  /// whole plot for new data); false for a tool that draws in the overlay only.
  virtual bool DrawsContent() const { return true; }
  /// Previews on the screen only (a cursor following the mouse, a band being dragged), drawn
  /// over the cached content on every repaint. A tool whose preview changes calls
  /// ParentChart()->InvalidateOverlay with the rectangle of the old and the new preview.
  virtual void ChartDrawOverlay(QPainter& Canvas, const TChartGeometry& Geometry) {}
  /// A mouse event over the chart; true when the tool took it.
  virtual bool ChartMouse(const TChartMouse& Mouse) { return false; }

private:
  friend class TChart;
  TChart* FParentChart = nullptr;
  bool FActive = true;
};

}  // namespace kalvo
