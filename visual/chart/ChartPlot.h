// Drawing data into the plot: segments clipped in floating point before they reach the painter
// (a segment that leaves the plot is cut where it leaves, never bent), and long data reduced per
// pixel column at paint time.
#pragma once

#include <vector>

#include <QPointF>
#include <QRectF>

#include "visual/chart/ChartData.h"
#include "visual/chart/ChartGeometry.h"

class QPainter;

namespace kalvo {

/// Cuts the segment A-B to the part inside Clip (edges included); false when no part is inside.
bool ClipSegment(const QRectF& Clip, QPointF& A, QPointF& B);

/// A line through points given in pixels, handed to the painter as polylines of the parts that
/// lie inside the clip rectangle. A point with a NaN coordinate breaks the line; a run of one
/// point is drawn as a point. The painter's pen and brush are used as they are.
class TClippedLine {
public:
  TClippedLine(QPainter& Canvas, const QRectF& Clip) : FCanvas(Canvas), FClip(Clip) {}
  ~TClippedLine() { Flush(); }
  TClippedLine(const TClippedLine&) = delete;
  TClippedLine& operator=(const TClippedLine&) = delete;

  void Add(const QPointF& P);
  /// Ends the line here: the next point starts a new one.
  void Break();
  /// Draws what was collected (also done by Break and the destructor).
  void Flush();

private:
  QPainter& FCanvas;
  QRectF FClip;
  std::vector<QPointF> FRun;
  QPointF FLast;
  bool FHasLast = false;
};

/// The points of View (X never decreasing) with X in XLo .. XHi, and one neighbour on either
/// side: First .. Last (Last < First when View is empty). By binary search, or by arithmetic for
/// implicit X.
void VisibleRange(const TChartDataView& View, double XLo, double XHi, int64_t& First, int64_t& Last);

/// Pixel columns holding more points than this are reduced to their first, lowest, highest and
/// last point. Above what the fill-time rules of DrawVector leave per column, so that data
/// reduced when filled is drawn point for point.
constexpr int kDenseColumn = 32;

/// Draws the points of View as one line through H (horizontal) and V (vertical) into Line. When
/// Sorted (X never decreases) only the visible points and one neighbour on either side are
/// visited, and columns holding more than kDenseColumn points are reduced; otherwise every
/// point is drawn.
void DrawViewLine(const TChartDataView& View, bool Sorted, const TAxisMap& H, const TAxisMap& V, TClippedLine& Line);

}  // namespace kalvo
