// Axis-scale tool (an axis that follows the data with margins, or holds its peaks) and the colour
// band tool (a rectangle of values drawn over or behind a chart, dragged by its edges or whole).
#pragma once

#include <functional>
#include <memory>

#include "visual/chart/AnalysisChart.h"
#include "visual/chart/ChartStyle.h"
#include "visual/chart/ChartTool.h"

namespace kalvo {

KALVO_ENUM(TAxisScaleMode, amNone, amPeakHold, amAuto)

/// Before every layout, sets the range of an axis whose minimum, maximum or both are manual: to
/// the data range with margins (amAuto) or to the widest such range seen (amPeakHold). An axis
/// with both ends automatic and a zoomed chart are left alone.
class TAxisScaleTool : public TChartTool {
  KALVO_CLASS(TAxisScaleTool, TChartTool)

  explicit TAxisScaleTool(TComponent* AOwner) : TChartTool(AOwner) { ResetPeakHold(); }
  static void DeclareProperties(TPropertyBuilder<TAxisScaleTool>& P);
  /// "AxisID": which of the parent chart's axes Axis is.
  void DefineProperties(TFiler& Filer) override;
  static const char* Description() { return "Axis scale"; }
  static const char* EditorClassName() { return "TAxisScaleToolEditor"; }
  std::string GetEditorClassName() const override { return EditorClassName(); }

  TChartAxis* Axis() const { return FAxis; }
  void SetAxis(TChartAxis* Value);
  TAxisScaleMode AxisScaleMode() const { return FMode; }
  void SetAxisScaleMode(TAxisScaleMode Value);
  /// Room above and below the data, in percent of its span.
  int UpperMargin() const { return FUpperMargin; }
  void SetUpperMargin(int Value);
  int LowerMargin() const { return FLowerMargin; }
  void SetLowerMargin(int Value);
  /// The data are a spectrum: a linear one starts at 0.
  bool DataIsSpectrum() const { return FDataIsSpectrum; }
  void SetDataIsSpectrum(bool Value) { FDataIsSpectrum = Value; }
  /// Forgets the held range.
  void ResetPeakHold();

  void ChartBeforeLayout() override;
  bool FollowsData() const override { return FAxis && FMode != amNone; }
  /// An axis belongs to its chart: a tool that leaves the chart forgets the axis.
  void ChartDetached() override { FAxis = nullptr; }

private:
  /// Side of Axis in the parent chart; −1 without axis or chart.
  int AxisSide() const;
  bool DataRange(double& Min, double& Max) const;
  void ResetHeld();

  TChartAxis* FAxis = nullptr;
  TAxisScaleMode FMode = amNone;
  int FUpperMargin = 0, FLowerMargin = 0;
  bool FDataIsSpectrum = false;
  double FHeldMin = 0, FHeldMax = 0;
  bool FLogarithmic = false;
};

KALVO_ENUM(TLineBorder, lbTop, lbBottom, lbLeft, lbRight)
/// The mouse cursor over a colour band: the chart's own (bcDefault) or one of these.
KALVO_ENUM(TBandCursor, bcDefault, bcArrow, bcCross, bcHandPoint, bcSizeAll, bcDrag, bcIBeam)
/// What the cursor choices are called where the user picks one.
const char* BandCursorName(TBandCursor Cursor);

/// A band between LeftValue and RightValue (bottom axis) and BottomValue and TopValue (left
/// axis). Edges whose Resize is on are dragged with the mouse (Ctrl mirrors the opposite edge
/// about the band's centre); Ctrl-dragging inside moves the whole band.
class TSignalColorBandTool : public TChartTool {
  KALVO_CLASS(TSignalColorBandTool, TChartTool)

  explicit TSignalColorBandTool(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TSignalColorBandTool>& P);
  static const char* Description() { return "Color box"; }
  static const char* EditorClassName() { return "TSignalColorBandToolEditor"; }
  std::string GetEditorClassName() const override { return EditorClassName(); }

  double LeftValue() const { return FValue[lbLeft]; }
  void SetLeftValue(double Value) { SetValue(lbLeft, Value); }
  double RightValue() const { return FValue[lbRight]; }
  void SetRightValue(double Value) { SetValue(lbRight, Value); }
  double TopValue() const { return FValue[lbTop]; }
  void SetTopValue(double Value) { SetValue(lbTop, Value); }
  double BottomValue() const { return FValue[lbBottom]; }
  void SetBottomValue(double Value) { SetValue(lbBottom, Value); }
  bool Resize(TLineBorder Edge) const { return FResize[Edge]; }
  void SetResize(TLineBorder Edge, bool Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  /// 0 (opaque) .. 100 (invisible).
  int Transparency() const { return FTransparency; }
  void SetTransparency(int Value);
  bool DrawBehind() const { return FDrawBehind; }
  void SetDrawBehind(bool Value);
  bool DrawBehindAxes() const { return FDrawBehindAxes; }
  void SetDrawBehindAxes(bool Value);
  /// Pattern of the fill (its colour and transparency are Color and Transparency).
  TChartBrush* Brush() const { return FBrush.get(); }
  /// A visible gradient fills the band in place of the brush.
  TChartGradient* Gradient() const { return FGradient.get(); }
  /// Outline of the band.
  TChartPen* Pen() const { return FPen.get(); }
  /// The line of an edge, drawn while the edge can be dragged.
  TChartPen* LinePen(TLineBorder Edge) const { return FLinePens[Edge].get(); }
  TChartPen* LeftLinePen() const { return LinePen(lbLeft); }
  TChartPen* RightLinePen() const { return LinePen(lbRight); }
  TChartPen* TopLinePen() const { return LinePen(lbTop); }
  TChartPen* BottomLinePen() const { return LinePen(lbBottom); }
  /// The cursor while the mouse is over the band.
  TBandCursor Cursor() const { return FCursor; }
  void SetCursor(TBandCursor Value) { FCursor = Value; }

  /// The band in pixels of Geometry; empty when it lies outside the visible range.
  QRect BandRect(const TChartGeometry& Geometry) const;
  /// The edge that can be dragged within a few pixels of X, Y of the chart's last layout (a
  /// TLineBorder); −1 none.
  int EdgeAt(int X, int Y) const;

  std::function<void(TSignalColorBandTool*)> OnDragBox;
  std::function<void(TSignalColorBandTool*, TLineBorder)> OnDragLine, OnEndDragLine;
  std::function<void(TSignalColorBandTool*, const TChartMouse&)> OnClick;

  void ChartBeforeDrawAxes(QPainter& Canvas, const TChartGeometry& Geometry) override;
  void ChartBeforeDrawSeries(QPainter& Canvas, const TChartGeometry& Geometry) override;
  void ChartAfterDraw(QPainter& Canvas, const TChartGeometry& Geometry) override;
  bool ChartMouse(const TChartMouse& Mouse) override;

protected:
  /// A band streamed as it was kept before it had a gradient of its own (the gradient in its
  /// brush) gets that gradient as its own.
  void Loaded() override;

private:
  void SetValue(TLineBorder Edge, double Value);
  void Draw(QPainter& Canvas, const TChartGeometry& Geometry) const;
  /// The band rectangle shrunk by 3 pixels contains X, Y.
  bool Inside(int X, int Y) const;
  void Repaint();

  std::unique_ptr<TChartBrush> FBrush;
  std::unique_ptr<TChartGradient> FGradient;
  std::unique_ptr<TChartPen> FPen;
  std::unique_ptr<TChartPen> FLinePens[4];
  TBandCursor FCursor = bcDefault;
  TBandCursor FCursorBeforeDrag = bcDefault;  // the cursor a Ctrl-press replaced by the drag cursor
  bool FDragCursor = false;
  double FValue[4] = {0, 0, 0, 0};
  bool FResize[4] = {false, false, false, false};
  TColor FColor = clWhite;
  int FTransparency = 0;
  bool FDrawBehind = true;
  bool FDrawBehindAxes = false;
  // Mouse: the edge being dragged (−1 none), a box drag, the centre and values at the press.
  int FDragEdge = -1;
  bool FDragBox = false;
  double FCentreX = 0, FCentreY = 0;
  double FPressValue[4] = {0, 0, 0, 0};
  double FPressX = 0, FPressY = 0;
};

}  // namespace kalvo
