// Drawing data into the plot: segments clipped in floating point before they reach the painter
// (a segment that leaves the plot is cut where it leaves, never bent), and long data reduced per
// pixel column at paint time.
#pragma once

#include <vector>

#include <QPointF>
#include <QRect>
#include <QRectF>

#include "visual/chart/ChartData.h"
#include "visual/chart/ChartGeometry.h"

class QPainter;

namespace kalvo {

/// Cuts the segment A-B to the part inside Clip (edges included); false when no part is inside.
bool ClipSegment(const QRectF& Clip, QPointF& A, QPointF& B);

/// The pixels of a one-pixel line as one vertical run per pixel column, picked by the raster
/// painter's rules for cosmetic lines: a steep segment takes in each row whose centre it passes
/// the column it crosses that centre in, a flat one in each column whose centre it passes the
/// row, in the painter's fixed-point steps; square caps at the ends of the line and where it
/// turns back. Where a line crosses a column several times (more points than columns) the
/// column's pixels are one run from its highest to its lowest pixel, so the run drawn as a
/// rectangle covers what the segments would (give or take a pixel at a joint of two segments,
/// where the painter's own rules differ), at a fraction of the painter's work per segment.
class TColumnRuns {
public:
  /// Columns Left .. Left+Width-1, all empty.
  void Reset(int Left, int Width);
  /// Adds the pixels of the polyline Points[0 .. Count-1] (coordinates in pixels).
  void AddPolyline(const QPointF* Points, int Count);
  /// One rectangle per non-empty column, appended to Rects; the columns are emptied.
  void TakeRects(std::vector<QRect>& Rects);
  /// Pixel Row of column Column joins the column's run.
  void Add(int Column, int Row) {
    const int c = Column - FLeft;
    if (c < 0 || c >= static_cast<int>(FTop.size())) return;
    const size_t k = static_cast<size_t>(c);
    if (Row < FTop[k]) FTop[k] = Row;
    if (Row > FBottom[k]) FBottom[k] = Row;
    if (c < FLo) FLo = c;
    if (c > FHi) FHi = c;
  }

private:
  int FLeft = 0;
  std::vector<int> FTop, FBottom;
  int FLo = 0, FHi = -1;  // the columns touched
};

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
  /// For a line crowded with more points than pixel columns: its runs are drawn as one
  /// rectangle per pixel column (TColumnRuns), the polyline's pixels, where the painter draws
  /// that way (raster device, no anti-aliasing, whole-pixel translation only, opaque solid
  /// one-pixel cosmetic pen); elsewhere (exports, smooth lines) as polylines.
  void SetCrowded(bool Value);
  /// The columns are drawn as rectangles (SetCrowded on a painter that allows it).
  bool DrawsColumns() const { return FColumns; }
  /// What is drawn from now on is added to Area (nil: not recorded): the columns' rectangles in
  /// bands of a few columns, a polyline's bounding rectangles every few points.
  void ReportTo(TDrawnArea* Area) { FDrawn = Area; }

private:
  QPainter& FCanvas;
  QRectF FClip;
  std::vector<QPointF> FRun;
  QPointF FLast;
  bool FHasLast = false;
  bool FColumns = false;
  TColumnRuns FRuns;
  std::vector<QRect> FRects;
  TDrawnArea* FDrawn = nullptr;
};

/// The painter draws a line with a cosmetic one-pixel pen into a raster image, without
/// anti-aliasing or any but a whole-pixel translation, opaque and solid: the pixels the pen
/// picks are those TColumnRuns finds.
bool DrawsPixelLines(const QPainter& Canvas);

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
