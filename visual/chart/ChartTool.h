// Chart tools: objects that draw over a chart and react to its mouse (cursors, marks, scalers).
#pragma once

#include <Qt>

#include "platform/rtl/Components.h"
#include "visual/chart/ChartGeometry.h"

class QPainter;

namespace kalvo {

class TChart;

/// The mouse event a tool is offered.
enum TChartMouseEvent { cmeDown, cmeMove, cmeUp };

/// Base of the chart tools. A tool belongs to at most one chart (its parent) and leaves it when
/// freed. The chart calls the hooks of its active tools in the order they were added.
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

  /// Before the series are drawn (after the background, grid and axes), in the layout of the
  /// target being painted. Painting only draws.
  virtual void ChartBeforeDrawSeries(QPainter& Canvas, const TChartGeometry& Geometry) {}
  /// After the series and the legend were drawn. What the tool draws here is kept with the
  /// content and in exports.
  virtual void ChartAfterDraw(QPainter& Canvas, const TChartGeometry& Geometry) {}
  /// Previews on the screen only (a cursor following the mouse, a band being dragged), drawn
  /// over the cached content on every repaint. A tool whose preview changes calls
  /// ParentChart()->InvalidateOverlay with the rectangle of the old and the new preview.
  virtual void ChartDrawOverlay(QPainter& Canvas, const TChartGeometry& Geometry) {}
  /// A mouse event over the chart at pixel X, Y; returns true when the tool took it (the chart
  /// then does not zoom or pan with it).
  virtual bool ChartMouseEvent(TChartMouseEvent Event, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                               int Y) {
    return false;
  }

private:
  friend class TChart;
  TChart* FParentChart = nullptr;
  bool FActive = true;
};

}  // namespace kalvo
