// The chart control: a title, four axes, series, a legend and tools, zoom, pan and undo-zoom with
// the mouse, and one paint routine that serves the screen, printers, PDF, SVG and PNG alike.
//
// Painting lays the chart out in the rectangle it is given (axis ranges from the series, the plot
// rectangle between the axis labels, the legend), then draws: background, grid and axes, the
// tools' before-series hook, the series clipped to the plot, the legend, the tools' after-draw
// hook. It never pumps events, opens dialogs or changes data.
//
// The parts: an axis (TChartAxis) owns a range, a scale and the value↔pixel mapping along one
// side of the plot; a series (TChartSeries) owns value lists that writers fill directly and draws
// them through its two axes; a tool (TChartTool) draws before and after the series and sees the
// mouse first. Series and tools are components that other components own; the chart only lists
// them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "numeric/storage/AbstractKalvo.h"
#include "platform/rtl/Components.h"
#include "visual/chart/ChartAxis.h"
#include "visual/chart/ChartColors.h"
#include "visual/chart/ChartSeries.h"
#include "visual/chart/ChartTool.h"

namespace kalvo {

/// Style of the frame around the control.
KALVO_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)

/// Chart control. Series and tools are referenced, not owned: whoever owns them frees them, and
/// a freed series or tool leaves the chart on its own.
class TChart : public QWidget, public TComponent {
  KALVO_CLASS(TChart, TComponent)

  explicit TChart(TComponent* AOwner, QWidget* Parent = nullptr);
  /// Frees the components it owns, then lets go of the other series and tools.
  ~TChart() override;

  static void DeclareProperties(TPropertyBuilder<TChart>& P);

  // ---- Look ----
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  /// Background colour of the control.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  /// Kept for saved charts; the layer draws flat charts only.
  bool View3D() const { return FView3D; }
  void SetView3D(bool Value) { FView3D = Value; }
  bool LegendVisible() const { return FLegendVisible; }
  void SetLegendVisible(bool Value);

  TChartAxis& LeftAxis() { return *FAxes[asLeft]; }
  TChartAxis& BottomAxis() { return *FAxes[asBottom]; }
  TChartAxis& RightAxis() { return *FAxes[asRight]; }
  TChartAxis& TopAxis() { return *FAxes[asTop]; }
  TChartAxis& Axis(TAxisSide Side) { return *FAxes[Side]; }
  /// The axes as the property table reaches them.
  TChartAxis* GetLeftAxis() const { return FAxes[asLeft].get(); }
  TChartAxis* GetBottomAxis() const { return FAxes[asBottom].get(); }
  TChartAxis* GetRightAxis() const { return FAxes[asRight].get(); }
  TChartAxis* GetTopAxis() const { return FAxes[asTop].get(); }

  // ---- Series and tools ----
  int SeriesCount() const { return static_cast<int>(FSeries.size()); }
  /// Series Index; EListError outside 0..SeriesCount-1.
  TChartSeries* Series(int Index) const;
  /// Appends the series (it leaves the chart it was in).
  void AddSeries(TChartSeries* ASeries);
  /// Takes the series out (not freed).
  void RemoveSeries(TChartSeries* ASeries);
  int ToolCount() const { return static_cast<int>(FTools.size()); }
  TChartTool* Tools(int Index) const;
  void AddTool(TChartTool* ATool);
  void RemoveTool(TChartTool* ATool);
  /// Frees every series.
  void FreeAllSeries();
  /// Takes every tool out; those the chart owns are freed.
  void ClearTools();
  /// The series, then the tools: what a saved chart holds besides its properties.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  /// A series' data changed: the chart repaints (axis ranges follow at the next layout).
  virtual void SeriesChanged(TChartSeries* ASeries);
  /// Asks for a repaint of the control.
  void Invalidate();

  // ---- Painting and geometry ----
  /// Lays the chart out in Rect and draws it on Canvas (screen, printer, PDF, SVG or image).
  void paint(QPainter& Canvas, const QRect& Rect);
  /// Axis ranges and positions, the plot rectangle and the legend for a chart drawn in Rect.
  void Layout(const QRect& Rect, const QFontMetrics& Metrics);
  /// The plot rectangle of the last layout.
  QRect ChartRect() const { return FChartRect; }
  /// The legend's rectangle of the last layout (null when no legend is shown).
  QRect LegendRect() const { return FLegendRect; }

  // ---- Zoom and pan ----
  bool AllowZoom() const { return FAllowZoom; }
  void SetAllowZoom(bool Value) { FAllowZoom = Value; }
  bool AllowPanning() const { return FAllowPanning; }
  void SetAllowPanning(bool Value) { FAllowPanning = Value; }
  /// Every axis shows the values inside the pixel rectangle R (of the last layout); the axes'
  /// state before the first zoom or pan is kept for UndoZoom.
  void ZoomRect(const QRect& R);
  /// Moves every axis range so that the content moves by Dx, Dy pixels.
  void PanBy(int Dx, int Dy);
  /// Puts the axes back as they were before the first zoom or pan.
  void UndoZoom();
  /// A zoom or pan is in effect.
  bool Zoomed() const { return FZoomUndo != nullptr; }

  // ---- Mouse ----
  /// The topmost active series with a point or line within a few pixels of X, Y (nil when
  /// none), and in Index the point nearest to it.
  TChartSeries* SeriesAt(int X, int Y, int* Index = nullptr) const;
  /// Called by a tool while it handles a mouse movement: the mouse cursor over the chart until
  /// the next movement.
  void SetToolCursor(Qt::CursorShape Shape);

  /// After ZoomRect, PanBy (per mouse move) and UndoZoom.
  TNotifyEvent OnZoom;
  TNotifyEvent OnScroll;
  TNotifyEvent OnUndoZoom;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;

private:
  struct TAxisState {
    double Minimum, Maximum;
    bool AutomaticMinimum, AutomaticMaximum;
  };
  /// Offers a mouse event to the active tools; true when one took it.
  bool ToolsMouse(const TChartMouse& Mouse);
  /// A press (or the second press of a double click): the tools, else zoom or pan starts.
  void Press(QMouseEvent* Event, bool DoubleClick);
  void SaveZoomUndo();
  void DrawLegend(QPainter& Canvas, const QFontMetrics& Metrics) const;

  std::string FTitle;
  TColor FColor = clWhite;
  TBevelCut FBevelOuter = bvLowered;
  bool FView3D = false;
  bool FLegendVisible = true;
  std::array<std::unique_ptr<TChartAxis>, 4> FAxes;
  std::vector<TChartSeries*> FSeries;
  std::vector<TChartTool*> FTools;
  QRect FChartRect;
  QRect FLegendRect;
  bool FAllowZoom = true;
  bool FAllowPanning = true;
  std::unique_ptr<std::array<TAxisState, 4>> FZoomUndo;
  // Mouse drag in progress: 0 none, 1 zoom rectangle, 2 pan.
  int FDrag = 0;
  QPoint FDragStart;
  QPoint FDragLast;
  // The last press was the second of a double click (its release says so too).
  bool FDoubleClickPress = false;
  // A tool set the cursor during the movement being handled.
  bool FToolCursorSet = false;
};

}  // namespace kalvo
