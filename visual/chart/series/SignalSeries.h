// Series for signals: a long signal drawn as a line or, when there are many more samples than
// pixel columns, as a filled band between the per-column maxima and minima (also min/max pairs
// of an overview and bands down to a level); and a stem plot whose points hang from an origin.
#pragma once

#include <memory>

#include "numeric/Kalvo.h"
#include "visual/chart/ChartSeries.h"
#include "visual/chart/ChartStyle.h"
#include "visual/chart/VectorDrawing.h"

namespace kalvo {

/// What the value lists hold: two curves (Y the highs, "Low" the lows), or one (Y).
KALVO_ENUM(TSignalSeriesDataType, ssdHighLow, ssdLine)
/// How line data are drawn: ssmAuto switches to a band beyond four samples per pixel column.
KALVO_ENUM(TSignalSeriesMode, ssmHighLow, ssmLine, ssmAuto)
/// How samples are reduced to pixel columns along X.
KALVO_ENUM(TEquidistantSample, eqsXNotEquidistant, eqsXEquidistant, eqsXDownsampled)

/// A signal as a line or a band. The value lists are X, Y (highs) and "Low"; the data are
/// reduced to the pixel columns at every paint, so zooming needs no refill.
class TSignalHighLowSeries : public TChartSeries {
  KALVO_CLASS(TSignalHighLowSeries, TChartSeries)

  explicit TSignalHighLowSeries(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TSignalHighLowSeries>& P);

  TChartValueList& LowValues() { return ValueList(2); }
  const TChartValueList& LowValues() const { return const_cast<TSignalHighLowSeries*>(this)->ValueList(2); }

  /// Vec against Offset + i·Step as line data (copied; a complex Vec reduced by
  /// ComplexSignalPart). Non-finite samples are left out.
  void DrawSignal(const TVec& Vec, double Offset, double Step);
  /// As DrawSignal, but the series views the real Vec without copying it (see ViewVector).
  void ViewSignal(const TVec& Vec, double Offset, double Step);
  /// Vec holds interleaved (high, low) pairs, as an overview holds (maximum, minimum); a last
  /// unpaired sample is ignored. Pair i is drawn at Offset + i·Step.
  void DrawHighLow(const TVec& Vec, double Offset, double Step);

  TComplexSignalPart ComplexSignalPart() const { return FComplexSignalPart; }
  void SetComplexSignalPart(TComplexSignalPart Value) { FComplexSignalPart = Value; }
  TSignalSeriesDataType SeriesDataType() const { return FDataType; }
  void SetSeriesDataType(TSignalSeriesDataType Value) { FDataType = Value; }
  bool PixelDownSample() const { return FPixelDownSample; }
  void SetPixelDownSample(bool Value) { FPixelDownSample = Value; }
  TEquidistantSample EquidistantXSample() const { return FEquidistant; }
  void SetEquidistantXSample(TEquidistantSample Value) { FEquidistant = Value; }
  TSignalSeriesMode SeriesMode() const { return FMode; }
  void SetSeriesMode(TSignalSeriesMode Value);
  /// Kept for saved charts (a 3-D depth); the layer draws flat charts.
  bool ZMiddleDepth() const { return FZMiddleDepth; }
  void SetZMiddleDepth(bool Value) { FZMiddleDepth = Value; }
  /// Colour of the band's fill (clDefault: SeriesColor).
  TColor HighBrushColor() const { return FBrushColor; }
  void SetHighBrushColor(TColor Value);
  /// The pens of a band's upper and lower curve; a pen coloured clDefault draws in SeriesColor.
  TChartPen* HighPen() const { return FHighPen.get(); }
  TChartPen* LowPen() const { return FLowPen.get(); }

  /// Copies SeriesMode from another signal high-low series.
  void Assign(TPersistent* Source) override;
  /// With ssmLine the Y range is that of the highs alone; otherwise of highs and lows.
  bool CalcDataRange(bool Horizontal, bool PositiveOnly, double& Min, double& Max) const override;
  void DataChanged() override;
  void DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const override;

  /// What the last paint drew (for the mode rules): true for a band.
  bool DrewBand() const { return FDrewBand; }

private:
  /// Reduces a complex Vec by ComplexSignalPart into Dst; a real one is copied.
  void RealData(const TVec& Vec, TVec& Dst) const;
  /// The Qt pen of a band curve.
  QPen CurvePen(const TChartPen& Pen, double Scale) const;

  TComplexSignalPart FComplexSignalPart = cspReal;
  TSignalSeriesDataType FDataType = ssdLine;
  bool FPixelDownSample = true;
  TEquidistantSample FEquidistant = eqsXEquidistant;
  TSignalSeriesMode FMode = ssmAuto;
  bool FZMiddleDepth = false;
  TColor FBrushColor = clDefault;
  std::unique_ptr<TChartPen> FHighPen, FLowPen;
  mutable bool FDrewBand = false;
  mutable std::optional<TValueRange> FHighRange;
};

/// Vec as a band from its values down to Level (a spectrum's amplitudes down to 0, say),
/// against Offset + i·Step.
void DrawHighLowSeries(const TVec& Vec, TSignalHighLowSeries& Series, double Level, double Offset, double Step);

/// Marker shape of a discrete series' points.
KALVO_ENUM(TPointerStyle, psRectangle, psCircle, psNothing)

/// A stem plot: every point a vertical line from the origin level to the point, with its marker
/// on top. Points coloured clNone get neither.
class TSignalDiscreteSeries : public TChartSeries {
  KALVO_CLASS(TSignalDiscreteSeries, TChartSeries)

  explicit TSignalDiscreteSeries(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TSignalDiscreteSeries>& P);

  /// Stems start at YOrigin instead of the bottom of the plot.
  bool UseYOrigin() const { return FUseYOrigin; }
  void SetUseYOrigin(bool Value);
  double YOrigin() const { return FYOrigin; }
  void SetYOrigin(double Value);
  /// Stems drawn (in each point's colour): the visibility of LinePen.
  bool LinesVisible() const { return FLinePen->Visible(); }
  void SetLinesVisible(bool Value) { FLinePen->SetVisible(Value); }
  /// Width, style and visibility of the stems (their colour is the point's).
  TChartPen* LinePen() const { return FLinePen.get(); }
  /// Points without a colour of their own each take the next colour of a fixed cycle, in place
  /// of SeriesColor.
  bool ColorEachPoint() const { return FColorEachPoint; }
  void SetColorEachPoint(bool Value);
  /// The colour point Index is drawn in (clNone: not drawn).
  TColor DrawnColor(int Index) const;
  TPointerStyle PointerStyle() const { return FPointerStyle; }
  void SetPointerStyle(TPointerStyle Value);
  /// Half the marker's size in screen pixels.
  int PointerSize() const { return FPointerSize; }
  void SetPointerSize(int Value);
  /// Kept for saved charts: the depth the mark tools ask for (−1 none); flat charts ignore it.
  int ForcedDepth() const { return FForcedDepth; }
  void SetForcedDepth(int Value) { FForcedDepth = Value; }

  /// Copies UseYOrigin and YOrigin from another discrete series.
  void Assign(TPersistent* Source) override;
  /// The Y range widened to YOrigin when UseYOrigin is on.
  bool CalcDataRange(bool Horizontal, bool PositiveOnly, double& Min, double& Max) const override;
  void DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const override;
  void DrawLegendSymbol(QPainter& Canvas, const QRect& Rect, int Index, double Scale) const override;
  /// The name of the editor page of this series.
  static const char* EditorClassName() { return "TSignalDiscreteSeriesEditor"; }
  std::string GetEditorClassName() const override { return EditorClassName(); }

private:
  bool FUseYOrigin = false;
  double FYOrigin = 0;
  std::unique_ptr<TChartPen> FLinePen;
  bool FColorEachPoint = false;
  TPointerStyle FPointerStyle = psRectangle;
  int FPointerSize = 3;
  int FForcedDepth = -1;
};

}  // namespace kalvo
