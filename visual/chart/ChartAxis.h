// One axis of a chart: its value range (fixed or found from the series), the scale (linear or
// logarithmic, normal or inverted), ticks, grid, title and label format, and the mapping between
// values and pixels along the side of the plot rectangle it belongs to.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "visual/chart/ChartGeometry.h"

namespace kalvo {

class TChart;

/// What the labels of an axis show: talAuto the labels of the first active series on the axis
/// that has point labels (each at its point's X), the values of the ticks when none has;
/// talValue always the tick values; talText only series labels; talNone none. Points are
/// labelled along X: a vertical axis shows values under talAuto and nothing under talText.
KALVO_ENUM(TAxisLabelStyle, talAuto, talNone, talValue, talText)

/// Range, scale and look of one axis, and its value↔pixel mapping. Saved with its chart.
class TChartAxis : public TPersistent {
  KALVO_CLASS(TChartAxis, TPersistent)

  TChartAxis(TChart* Chart, TAxisSide Side);
  static void DeclareProperties(TPropertyBuilder<TChartAxis>& P);

  TChart* ParentChart() const { return FChart; }
  TAxisSide Side() const { return FSide; }
  bool Horizontal() const { return FSide == asBottom || FSide == asTop; }

  /// The ends as set; an automatic end holds the range of the last layout. A fixed range that
  /// cannot be drawn as it stands (empty, not finite, not positive on a logarithmic axis) is
  /// widened for drawing only: the ends keep what was set.
  double Minimum() const { return FMinimum; }
  double Maximum() const { return FMaximum; }
  /// Sets a fixed range: both automatic flags go off. Min > Max is swapped.
  void SetMinMax(double Min, double Max);
  /// Fixed minimum; AutomaticMinimum goes off.
  void SetMinimum(double Value);
  /// Fixed maximum; AutomaticMaximum goes off.
  void SetMaximum(double Value);
  /// Both ends follow the series.
  bool Automatic() const { return FAutomaticMinimum && FAutomaticMaximum; }
  void SetAutomatic(bool Value);
  bool AutomaticMinimum() const { return FAutomaticMinimum; }
  void SetAutomaticMinimum(bool Value);
  bool AutomaticMaximum() const { return FAutomaticMaximum; }
  void SetAutomaticMaximum(bool Value);
  /// Smallest distance between labelled ticks (a factor between decades on a logarithmic
  /// axis): the labels sit on its multiples, spread out where they would crowd; minor ticks too.
  /// 0 chooses one that fits the length of the axis.
  double Increment() const { return FIncrement; }
  void SetIncrement(double Value);
  /// Values grow right-to-left (horizontal) or top-to-bottom (vertical).
  bool Inverted() const { return FInverted; }
  void SetInverted(bool Value);
  /// Logarithmic scale; values <= 0 lie outside it and are not drawn.
  bool Logarithmic() const { return FLogarithmic; }
  void SetLogarithmic(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  /// Grid lines across the plot at every labelled tick.
  bool GridVisible() const { return FGridVisible; }
  void SetGridVisible(bool Value);
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  /// Format mask of the tick labels (FormatFloat masks such as "0.00" or "#,##0.###"). A mask
  /// with fewer decimals than the tick step needs gets more, so that no two labels are equal.
  const std::string& ValueFormat() const { return FValueFormat; }
  void SetValueFormat(const std::string& Value);
  /// Short unlabelled ticks between the labelled ones.
  bool MinorTickVisible() const { return FMinorTickVisible; }
  void SetMinorTickVisible(bool Value);
  /// Room between the data and an automatic end, in percent of the data span (of its decades on
  /// a logarithmic axis); fixed ends take none.
  double MinimumMargin() const { return FMinimumMargin; }
  void SetMinimumMargin(double Value);
  double MaximumMargin() const { return FMaximumMargin; }
  void SetMaximumMargin(double Value);
  TAxisLabelStyle LabelStyle() const { return FLabelStyle; }
  void SetLabelStyle(TAxisLabelStyle Value);
  /// Room a label keeps from its drawn neighbours, in percent of its width (never less than the
  /// layout's gap); a label that would come closer is left out. 0: every label is drawn, even
  /// over its neighbours.
  int LabelsSeparation() const { return FLabelsSeparation; }
  void SetLabelsSeparation(int Value);

  // ---- Mapping (valid after the chart laid itself out for painting or for the mouse) ----

  /// First and last pixel of the axis along its side (left/top end first).
  int IStartPos() const { return FStartPos; }
  int IEndPos() const { return FEndPos; }
  /// Pixel of Value; values far outside the axis are clamped to a few axis lengths beyond it.
  int CalcPosValue(double Value) const;
  /// Pixel coordinate of Value without rounding or clamping (NaN for values a log axis cannot
  /// show); pixel i covers [i, i+1).
  double CalcPosValueF(double Value) const;
  /// Value at the centre of a pixel.
  double CalcPosPoint(int Pixel) const;
  /// Values of the labelled ticks within the current range, ascending. On a logarithmic axis:
  /// every n-th decade, or 1-2-5 or 1..9 times the decades when few decades are shown, or
  /// evenly spaced values when the range lies inside one decade step.
  std::vector<double> TickValues() const;
  /// Values of the minor ticks between the labelled ones, ascending (none when they would be
  /// closer than a few pixels).
  std::vector<double> MinorTickValues() const;
  /// Label text of a tick value: as many decimals as the step between the ticks needs,
  /// scientific notation for very large or very small values.
  std::string LabelText(double Value) const;

  /// Range the chart found from its series for this axis; the automatic ends take it, and the
  /// axis draws it made drawable.
  void ApplyDataRange(bool HasData, double DataMin, double DataMax);
  /// Places the axis along pixels Start .. End.
  void SetPixels(int Start, int End);

  // ---- For the layout (change nothing) ----

  /// The range the axis shows when its series span DataMin .. DataMax (HasData false: no data):
  /// the automatic ends take the data, and the range is made drawable.
  void ResolveRange(bool HasData, double DataMin, double DataMax, double& Min, double& Max) const;
  /// Moves the automatic ends of Min .. Max outwards so that, on an axis Length pixels long, the
  /// data keeps Pixels pixels from each of them (room for a wide pen at the plot's edge).
  void WidenByPixels(double& Min, double& Max, double Pixels, double Length) const;
  /// Takes the range of a layout to draw (the automatic ends widened by the series' pixel
  /// margins); the automatic ends keep it, fixed ends stay as they were set.
  void ShowRange(double Min, double Max);
  /// The map of the range Min .. Max along pixels Start .. End (left/top end first; the ends
  /// on their centres), for the axis' side, scale and direction.
  TAxisMap MakeMap(double Min, double Max, double Start, double End) const;
  /// The ticks of the axis laid out as Map, with their labels, and the minor ticks between them
  /// when MinorTickVisible; in increasing value. Scale: device pixels per screen pixel of the
  /// target (ticks are spaced in screen pixels).
  std::vector<TAxisTick> Ticks(const TAxisMap& Map, double Scale = 1) const;
  /// The ticks the axis shows as Map by its LabelStyle: the labelled points of the series that
  /// lends its labels (one tick per point inside the range, labels may hold line breaks), else
  /// Ticks.
  std::vector<TAxisTick> LabelTicks(const TAxisMap& Map, double Scale = 1) const;
  /// The map of the last layout for the screen.
  TAxisMap Map() const { return MakeMap(FDrawnMinimum, FDrawnMaximum, FStartPos, FEndPos); }

private:
  struct TTickSet {
    // What the ticks were computed from.
    double Minimum = 0, Maximum = 0, Increment = 0;
    int Length = 0;
    bool Logarithmic = false;
    std::string Format;
    std::vector<double> Major, Minor;
    // Labels: each by its own decade (logarithmic ticks at decade multiples), else by Step
    // (scientific, or fixed with Mask).
    bool PerValue = false;
    bool Scientific = false;
    double Step = 1;
    std::string Mask;
  };
  /// The ticks of a map (the last one is kept: layout and painting ask again and again).
  const TTickSet& TickSet(const TAxisMap& Map, double Scale = 1) const;
  /// Label of Value among the ticks of Set.
  std::string Label(const TTickSet& Set, double Value) const;
  void Changed();
  /// The drawn range after a change of the ends: the ends made drawable.
  void EndsChanged();

  TChart* FChart;
  TAxisSide FSide;
  double FMinimum = 0;
  double FMaximum = 1;
  // The range drawn: the ends, made drawable, as of the last layout or change of the ends.
  double FDrawnMinimum = 0;
  double FDrawnMaximum = 1;
  bool FAutomaticMinimum = true;
  bool FAutomaticMaximum = true;
  double FIncrement = 0;
  bool FInverted = false;
  bool FLogarithmic = false;
  bool FVisible = true;
  bool FGridVisible = true;
  std::string FTitle;
  std::string FValueFormat = "0.###";
  bool FMinorTickVisible = true;
  double FMinimumMargin = 0;
  double FMaximumMargin = 0;
  TAxisLabelStyle FLabelStyle = talAuto;
  int FLabelsSeparation = 10;
  int FStartPos = 0;
  int FEndPos = 1;
  mutable TTickSet FTickSet;
  mutable bool FTickSetValid = false;
};

}  // namespace kalvo
