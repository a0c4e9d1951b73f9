// The chart control: a title, four axes, series, a legend and tools, zoom, pan and undo-zoom with
// the mouse, and one paint routine that serves the screen, printers, PDF, SVG and PNG alike.
//
// Painting first lays the chart out for its target (ComputeLayout: a pure function of the chart's
// state, the target rectangle and the target's font metrics), giving a geometry: the plot
// rectangle, the value↔pixel map and the ticks of every axis. Everything that draws gets that
// geometry: background, grid and axes; the tools' before-series hook; the series, clipped to the
// plot in floating point; the legend; the tools' after-draw hook. It never pumps events, opens
// dialogs or changes data.
//
// On the screen the chart keeps two layers: the background (frame, title, grid, axes, labels) and
// the content (background plus series, legend and the tools' hooks). A data change that leaves
// the layout as it was draws the content inside the plot only, straight over the background; a
// tool's preview (a cursor, a rubber band) is drawn in the overlay pass over the content layer
// (made again from the content the first time it is needed) and draws no series.
//
// The parts: an axis (TChartAxis) owns a range, a scale and the ticks along one side of the plot;
// a series (TChartSeries) owns value lists or a view of data held elsewhere and draws them through
// its two axes' maps; a tool (TChartTool) draws before and after the series and in the overlay,
// and sees the mouse first. Series and tools are components that other components own; the chart
// only lists them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "numeric/storage/AbstractKalvo.h"
#include "platform/rtl/Components.h"
#include "visual/chart/ChartAxis.h"
#include "visual/chart/ChartColors.h"
#include "visual/chart/ChartGeometry.h"
#include "visual/chart/ChartSeries.h"
#include "visual/chart/ChartTool.h"

namespace kalvo {

/// Style of the frame around the control.
KALVO_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
/// The axes a zoom rectangle changes: the horizontal ones, the vertical ones or both.
KALVO_ENUM(TZoomDirection, tzdHorizontal, tzdVertical, tzdBoth)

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
  /// Percent of the plot's width and height given to depth: the series are drawn one behind
  /// another, the first in front, each moved right and up (a waterfall); 0 for a flat chart.
  /// DepthTitle names the depth along the right edge of that room.
  int DepthPercent() const { return FDepthPercent; }
  void SetDepthPercent(int Value);
  const std::string& DepthTitle() const { return FDepthTitle; }
  void SetDepthTitle(const std::string& Value);
  bool LegendVisible() const { return FLegendVisible; }
  void SetLegendVisible(bool Value);
  /// Smooth (anti-aliased) lines and text on the screen; exports and printing always are.
  bool AntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(bool Value);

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

  /// A series' data changed: its content is redrawn (inside the plot only while the layout
  /// stays as it was).
  virtual void SeriesChanged(TChartSeries* ASeries);
  /// Asks for a repaint of everything (after a change of look, axes, series list or tools).
  void Invalidate();
  /// Asks for a repaint of the overlay only, in Region (the whole control when null): tools call
  /// it when their preview moves, with the union of the old and the new preview's rectangle.
  void InvalidateOverlay(const QRect& Region = QRect());

  // ---- Painting and geometry ----
  /// Lays the chart out in Rect for Canvas's device and draws it there (printer, PDF, SVG or
  /// image); pens and gaps are scaled by Scale (device pixels per screen pixel). The screen
  /// layout and the cached layers stay as they are. No overlay.
  void paint(QPainter& Canvas, const QRect& Rect, double Scale = 1);
  /// The tools' before-layout hooks, then the layout of the chart in Rect for Canvas's device
  /// (ComputeLayout with the device's font metrics).
  TChartGeometry LayoutFor(QPainter& Canvas, const QRect& Rect, double Scale = 1);
  /// Draws the chart laid out as Geometry (from ComputeLayout for this canvas). No overlay.
  void Draw(QPainter& Canvas, const TChartGeometry& Geometry);
  /// As Draw, in three parts on three canvases (or one canvas three times): everything behind
  /// the series, the series (clipped to the plot), and the legend and the tools' after-draw
  /// hooks in front of them. Exports to devices that drop the painter's clip nest the middle
  /// part in a clip of their own.
  void DrawParts(QPainter& Behind, QPainter& Series, QPainter& Front, const TChartGeometry& Geometry);
  /// The layout of the chart in Rect, text measured with Metrics, pens and gaps scaled by Scale
  /// (device pixels per screen pixel). Changes nothing: axis ranges, ticks and the plot
  /// rectangle are found for this target alone (repeated until the ticks stop changing, so that
  /// the room for the labels fits the labels drawn).
  TChartGeometry ComputeLayout(const QRect& Rect, const QFontMetrics& Metrics, double Scale = 1) const;
  /// Lays the chart out for the screen: the axes take the ranges and pixels of this layout (their
  /// CalcPos functions and the mouse work on it) and Geometry returns it.
  void Layout(const QRect& Rect, const QFontMetrics& Metrics);
  /// The geometry of the last screen layout.
  const TChartGeometry& Geometry() const { return FGeometry; }
  /// The plot rectangle of the last screen layout.
  QRect ChartRect() const { return FGeometry.Plot; }
  /// The legend's rectangle of the last screen layout (null when no legend is shown).
  QRect LegendRect() const { return FGeometry.Legend; }

  // ---- Zoom and pan ----
  bool AllowZoom() const { return FAllowZoom; }
  void SetAllowZoom(bool Value) { FAllowZoom = Value; }
  TZoomDirection ZoomDirection() const { return FZoomDirection; }
  void SetZoomDirection(TZoomDirection Value) { FZoomDirection = Value; }
  bool AllowPanning() const { return FAllowPanning; }
  void SetAllowPanning(bool Value) { FAllowPanning = Value; }
  /// Every axis of the zoom direction shows the values inside the pixel rectangle R (of the last
  /// layout); the axes' state before the first zoom or pan is kept for UndoZoom.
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
  /// Frame, title, grid, plot frame, axes and labels.
  void DrawBackground(QPainter& Canvas, const TChartGeometry& G) const;
  /// The tools' before-series hooks, the series, the legend and the tools' after-draw hooks.
  void DrawContent(QPainter& Canvas, const TChartGeometry& G) const;
  void DrawContent(QPainter& Behind, QPainter& Series, QPainter& Front, const TChartGeometry& G) const;
  /// The tools' previews and the zoom rectangle.
  void DrawOverlay(QPainter& Canvas, const TChartGeometry& G) const;
  void DrawAxis(QPainter& Canvas, const TChartGeometry& G, const TChartAxis& Axis) const;
  void DrawGrid(QPainter& Canvas, const TChartGeometry& G, const TChartAxis& Axis) const;
  void DrawLegend(QPainter& Canvas, const TChartGeometry& G) const;
  /// The tools' before-layout hooks.
  void BeforeLayout();

  std::string FTitle;
  TColor FColor = clWhite;
  TBevelCut FBevelOuter = bvLowered;
  bool FView3D = false;
  int FDepthPercent = 0;
  std::string FDepthTitle;
  bool FLegendVisible = true;
  bool FAntiAlias = false;
  std::array<std::unique_ptr<TChartAxis>, 4> FAxes;
  std::vector<TChartSeries*> FSeries;
  std::vector<TChartTool*> FTools;
  TChartGeometry FGeometry;
  // The screen layout holds (nothing changed since it was made).
  bool FLayoutValid = false;
  // Cached layers of the screen: the background, and the background with the content. Valid for
  // FLayerGeometry. FContentDirty: content to draw anew (straight onto the screen, after which
  // the content layer is stale until an overlay repaint makes it again).
  QImage FBackground;
  QImage FContent;
  TChartGeometry FLayerGeometry;
  bool FLayersValid = false;
  QRect FContentDirty;
  bool FContentStale = true;
  // Where the last repaint drew content on FDrawnOn (the device it painted: the screen, or an
  // image a grab paints) and where the content layer's content was drawn, for the next repaint
  // of new data to renew those places only; FOverlayChanged: an overlay preview changed since.
  TDrawnArea FDrawn;
  TDrawnArea FContentDrawn;
  const void* FDrawnOn = nullptr;
  bool FOverlayChanged = false;
  // Inside paintEvent: what the before-layout hooks change is drawn by this paint, not another.
  bool FPainting = false;
  bool FAllowZoom = true;
  TZoomDirection FZoomDirection = tzdBoth;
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
  // The cursor shown is a tool's (the chart's own comes back when no tool sets one).
  bool FToolCursorShown = false;
};

}  // namespace kalvo
