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

/// Range, scale and look of one axis, and its value↔pixel mapping. Saved with its chart.
class TChartAxis : public TPersistent {
  KALVO_CLASS(TChartAxis, TPersistent)

  TChartAxis(TChart* Chart, TAxisSide Side);
  static void DeclareProperties(TPropertyBuilder<TChartAxis>& P);

  TChart* ParentChart() const { return FChart; }
  TAxisSide Side() const { return FSide; }
  bool Horizontal() const { return FSide == asBottom || FSide == asTop; }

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
  /// Distance between labelled ticks (a factor between decades on a logarithmic axis);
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
  /// Format mask of the tick labels (FormatFloat masks such as "0.00" or "#,##0.###").
  const std::string& ValueFormat() const { return FValueFormat; }
  void SetValueFormat(const std::string& Value);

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
  /// Values of the labelled ticks within the current range.
  std::vector<double> TickValues() const;
  /// Label text of a tick value.
  std::string LabelText(double Value) const;

  /// Range the chart found from its series for this axis; the automatic ends take it.
  void ApplyDataRange(bool HasData, double DataMin, double DataMax);
  /// Places the axis along pixels Start .. End.
  void SetPixels(int Start, int End);

  // ---- For the layout (change nothing) ----

  /// The range the axis shows when its series span DataMin .. DataMax (HasData false: no data):
  /// the automatic ends take the data, and the range is made drawable.
  void ResolveRange(bool HasData, double DataMin, double DataMax, double& Min, double& Max) const;
  /// The map of the range Min .. Max along pixels Start .. End (left/top end first; the ends
  /// on their centres), for the axis' side, scale and direction.
  TAxisMap MakeMap(double Min, double Max, double Start, double End) const;
  /// The ticks of the axis laid out as Map, with their labels.
  std::vector<TAxisTick> Ticks(const TAxisMap& Map) const;
  /// The map of the last layout for the screen.
  TAxisMap Map() const { return MakeMap(FMinimum, FMaximum, FStartPos, FEndPos); }

private:
  void Changed();

  TChart* FChart;
  TAxisSide FSide;
  double FMinimum = 0;
  double FMaximum = 1;
  bool FAutomaticMinimum = true;
  bool FAutomaticMaximum = true;
  double FIncrement = 0;
  bool FInverted = false;
  bool FLogarithmic = false;
  bool FVisible = true;
  bool FGridVisible = true;
  std::string FTitle;
  std::string FValueFormat = "0.###";
  int FStartPos = 0;
  int FEndPos = 1;
};

}  // namespace kalvo
