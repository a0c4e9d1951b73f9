// Chart series: value lists of doubles filled directly (no per-point add), or a view of data held
// elsewhere (nothing copied); per-point colours and labels; ranges kept from one data change to
// the next; and the drawing of the values through the geometry of the target.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPoint>

#include "platform/rtl/Components.h"
#include "visual/chart/ChartColors.h"
#include "visual/chart/ChartData.h"
#include "visual/chart/ChartGeometry.h"

class QPainter;
class QRect;

namespace kalvo {

class TChart;
class TChartAxis;
class TStream;

/// One list of values of a series. The array may be longer than Count (its capacity); writers
/// fill Value directly, then set Count and Modified.
class TChartValueList {
public:
  explicit TChartValueList(std::string AName) : Name(std::move(AName)) {}

  std::string Name;
  std::vector<double> Value;
  int Count = 0;
  bool Modified = false;

  double operator[](int Index) const { return Value[static_cast<size_t>(Index)]; }
  /// Count := 0.
  void Clear() {
    Count = 0;
    Modified = true;
  }
};

/// Which horizontal and vertical axis a series is drawn against.
KALVO_ENUM(THorizAxis, aBottomAxis, aTopAxis)
KALVO_ENUM(TVertAxis, aLeftAxis, aRightAxis)

/// Base of every series: an X list and a Y list (more in multi-value series), colours, labels,
/// title, axes. A series belongs to at most one chart (its parent) and leaves it when freed.
class TChartSeries : public TComponent {
  KALVO_CLASS(TChartSeries, TComponent)

  explicit TChartSeries(TComponent* AOwner);
  /// Leaves the parent chart.
  ~TChartSeries() override;

  static void DeclareProperties(TPropertyBuilder<TChartSeries>& P);
  /// "SeriesData": the points the series draws (its view's, or its value lists), the per-point
  /// colours and the labels, so that a saved chart comes back with its data.
  void DefineProperties(TFiler& Filer) override;
  /// The parent chart, as the component stream attaches a series read back.
  TComponent* GetParentComponent() override;
  void SetParentComponent(TComponent* Value) override;

  TChart* ParentChart() const { return FParentChart; }
  /// Class name of the editor page the chart editor shows for the series (empty: none).
  virtual std::string GetEditorClassName() const { return {}; }
  /// Moves the series into Value's series list (nil: out of any chart).
  void SetParentChart(TChart* Value);

  /// Number of points: the count of the Y list (of the view when the series has one).
  int Count() const;
  TChartValueList& XValues() { return *FValueLists[0]; }
  const TChartValueList& XValues() const { return *FValueLists[0]; }
  TChartValueList& YValues() { return *FValueLists[1]; }
  const TChartValueList& YValues() const { return *FValueLists[1]; }
  /// Value lists in the series' own order: 0 is X, 1 is Y, then further lists.
  int ValueListCount() const { return static_cast<int>(FValueLists.size()); }
  TChartValueList& ValueList(int Index) { return *FValueLists.at(static_cast<size_t>(Index)); }
  /// Per-point colours; an empty list (or a shorter one) means SeriesColor, clNone leaves the
  /// point out, clDefault takes SeriesColor.
  std::vector<TColor>& ValueColor() { return FValueColor; }
  const std::vector<TColor>& ValueColor() const { return FValueColor; }
  /// Per-point labels; a non-empty label is written beside its point.
  std::vector<std::string>& Labels() { return FLabels; }
  const std::vector<std::string>& Labels() const { return FLabels; }
  /// The text written beside point ValueIndex: Text holds its label on entry (a mark tool
  /// writes amplitudes there). Set by the one tool that owns the series' texts.
  std::function<void(int ValueIndex, std::string& Text)> OnGetMarkText;
  /// Colour of point Index: its ValueColor entry, or SeriesColor.
  TColor PointColor(int Index) const;

  /// Empties every value list, the colours and the labels, and tells the chart.
  void Clear();
  /// The data changed (after the value lists were written directly, or the viewed arrays): the
  /// ranges are found again (once, at the next layout) and the chart repaints. Called once per
  /// fill.
  virtual void DataChanged();

  // ---- Data views ----
  /// The series draws View instead of its value lists, copying nothing. The arrays stay the
  /// owner's: alive and unchanged while the series shows them; after a change the owner calls
  /// SetView again (or DataChanged when the view stays the same).
  void SetView(const TChartDataView& View);
  /// The viewed data grew: View holds the points of the view before, unchanged, followed by
  /// new ones. Only the new points are scanned for the ranges.
  void ViewAppended(const TChartDataView& View);
  /// Back to the value lists.
  void ClearView();
  bool HasView() const { return FHasView; }
  /// What the series draws: the view, or one over its X and Y lists.
  TChartDataView View() const;
  /// Ranges of the data and whether X is sorted; found once per data change.
  const TDataExtent& Extent() const;

  TColor SeriesColor() const { return FSeriesColor; }
  virtual void SetSeriesColor(TColor Value);
  /// Name in the legend.
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  /// An inactive series is neither drawn nor counted in the axis ranges.
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  bool ShowInLegend() const { return FShowInLegend; }
  void SetShowInLegend(bool Value);
  THorizAxis HorizAxis() const { return FHorizAxis; }
  void SetHorizAxis(THorizAxis Value);
  TVertAxis VertAxis() const { return FVertAxis; }
  void SetVertAxis(TVertAxis Value);
  /// The axes of the parent chart that the series is drawn against (nil without chart).
  TChartAxis* GetHorizAxis() const;
  TChartAxis* GetVertAxis() const;

  /// Range of the finite values along one direction (X list, or every other list); values <= 0
  /// are left out when PositiveOnly. False when there is none. Read from Extent (no scan).
  virtual bool CalcDataRange(bool Horizontal, bool PositiveOnly, double& Min, double& Max) const;
  /// Room in screen pixels the series needs between its data and the automatic ends of its
  /// axes, so that what it draws at the data's extremes is not cut at the plot's edge.
  virtual int PixelMargin() const { return 0; }
  /// Draws the values through the maps of Geometry, clipped to its plot.
  virtual void DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const = 0;
  /// DrawValues adds every pixel it draws to Geometry.Drawn (the screen then restores only
  /// there for the next data); false for series that do not.
  virtual bool ReportsDrawnArea() const { return false; }
  /// The maps of the series' two axes in Geometry.
  const TAxisMap& HorizMap(const TChartGeometry& Geometry) const;
  const TAxisMap& VertMap(const TChartGeometry& Geometry) const;
  /// Entries of the series in the legend: one (its title and a line in its colour) unless the
  /// series shows several parts.
  virtual int LegendCount() const { return 1; }
  /// Text of legend entry Index: the title, else the name.
  virtual std::string LegendText(int Index) const;
  /// The small sample of legend entry Index drawn in Rect; Scale as in the geometry.
  virtual void DrawLegendSymbol(QPainter& Canvas, const QRect& Rect, int Index, double Scale) const;
  /// Hit test at pixel X, Y of the last layout: the index of the drawn point nearest to it
  /// within a few pixels, -1 when there is none.
  virtual int Clicked(int X, int Y) const;

protected:
  /// A further value list after X and Y (multi-value series add theirs in their constructor).
  TChartValueList& AddValueList(const std::string& Name);
  /// Repaint request to the parent chart.
  void Repaint() const;
  /// Pixel of point Index in Geometry; false when a value is not finite or lies outside a log
  /// axis.
  bool PointPixel(int Index, const TChartGeometry& Geometry, QPointF& P) const;
  /// Hit test of the points and, with Lines, of the segments between them.
  int HitTest(int X, int Y, bool Lines) const;
  /// Draws the non-empty labels beside their points inside the plot.
  void DrawLabels(QPainter& Canvas, const TChartGeometry& Geometry) const;

private:
  friend class TChart;
  void WriteData(TStream& Stream) const;
  void ReadData(TStream& Stream);
  bool HasData() const;

  TChart* FParentChart = nullptr;
  std::vector<std::unique_ptr<TChartValueList>> FValueLists;
  std::vector<TColor> FValueColor;
  std::vector<std::string> FLabels;
  TColor FSeriesColor = clRed;
  std::string FTitle;
  bool FActive = true;
  bool FShowInLegend = true;
  THorizAxis FHorizAxis = aBottomAxis;
  TVertAxis FVertAxis = aLeftAxis;
  TChartDataView FView;
  bool FHasView = false;
  mutable std::optional<TDataExtent> FExtent;
};

/// Series drawn as a line through its points; a point that is left out (clNone, not finite)
/// breaks the line. Each run of points is one polyline in the colour of its points. Without
/// per-point colours, sorted data is drawn from its visible points only, and pixel columns
/// holding more than kDenseColumn points are drawn as their first, lowest, highest and last.
class TLineSeries : public TChartSeries {
  KALVO_CLASS(TLineSeries, TChartSeries)

  explicit TLineSeries(TComponent* AOwner) : TChartSeries(AOwner) {}
  void DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const override;
  /// Unless it writes texts beside its points.
  bool ReportsDrawnArea() const override { return Labels().empty() && !OnGetMarkText; }
  /// Also the lines between drawn points: the nearer end of a segment passing close by.
  int Clicked(int X, int Y) const override;
};

/// One polyline through Points[Index .. Index+Count-1] (Count −1: to the last point); Exception
/// "(Len+Index) > Length(Points)" when the range passes the end of Points.
void DrawPolyline(const std::vector<QPoint>& Points, int Index, int Count, QPainter& Canvas);

}  // namespace kalvo
