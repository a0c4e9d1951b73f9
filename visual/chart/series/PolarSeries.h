// A series of points in polar form: X is the angle in degrees (0 to the right, counter-clockwise)
// and Y the radius. The polar plot stands in the middle of the plot rectangle; the radius runs
// from the horizontal axis' minimum at the centre to its maximum at the outer ring. The first
// active polar series of a chart draws the polar grid behind all series: rings every
// RadiusIncrement with their radius written beside them, spokes every AngleIncrement, and with
// CircleLabels the angles around the outer ring.
#pragma once

#include <QPointF>
#include <QRectF>

#include "visual/chart/ChartSeries.h"

namespace kalvo {

/// Where a polar plot stands in one geometry: its centre, the pixel radii of the outer ring and
/// the radius values at the centre and at the outer ring.
struct TPolarFrame {
  QPointF Centre;
  double RadiusX = 0, RadiusY = 0;
  double Minimum = 0, Maximum = 1;
  /// False when the plot has no room or the radius range is empty.
  bool Valid = false;
  /// Pixel of the point at Angle degrees and Radius; false for non-finite values.
  bool ToPixel(double Angle, double Radius, QPointF& P) const;
};

class TPolarSeries : public TChartSeries {
  KALVO_CLASS(TPolarSeries, TChartSeries)

  explicit TPolarSeries(TComponent* AOwner) : TChartSeries(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TPolarSeries>& P);

  /// The plot is round (the same pixel radius both ways); else it fills the plot rectangle.
  bool Circled() const { return FCircled; }
  void SetCircled(bool Value);
  /// Degrees between the spokes of the grid (0: none).
  double AngleIncrement() const { return FAngleIncrement; }
  void SetAngleIncrement(double Value);
  /// Radius step between the rings of the grid; 0 chooses one of 1, 2 or 5 times a power of ten.
  double RadiusIncrement() const { return FRadiusIncrement; }
  void SetRadiusIncrement(double Value);
  /// The angles of the spokes are written around the outer ring.
  bool CircleLabels() const { return FCircleLabels; }
  void SetCircleLabels(bool Value);
  /// The line goes on from the last point back to the first.
  bool CloseCircle() const { return FCloseCircle; }
  void SetCloseCircle(bool Value);
  /// A small circle is drawn at every point.
  bool PointerVisible() const { return FPointerVisible; }
  void SetPointerVisible(bool Value);

  /// The rings' step the grid uses between the radius values Minimum and Maximum.
  double RingStep(double Minimum, double Maximum) const;
  /// The polar plot of the series in Geometry.
  TPolarFrame Frame(const TChartGeometry& Geometry) const;
  /// Both directions: from 0 (or the smallest radius when negative) to the largest radius.
  bool CalcDataRange(bool Horizontal, bool PositiveOnly, double& Min, double& Max) const override;
  void DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const override;
  int Clicked(int X, int Y) const override;

private:
  void DrawGrid(QPainter& Canvas, const TChartGeometry& Geometry, const TPolarFrame& F) const;
  /// This is the first active polar series of its chart.
  bool DrawsGrid() const;

  bool FCircled = true;
  double FAngleIncrement = 15;
  double FRadiusIncrement = 0;
  bool FCircleLabels = false;
  bool FCloseCircle = true;
  bool FPointerVisible = false;
};

}  // namespace kalvo
