/*
 * Holds the points of a chart series, in its own value lists or in a view handed to it, and
 * streams, measures, hit-tests and draws them. Readers go through View(), which hides the source
 * in use; while a view is set it takes precedence and the lists keep their contents. Changes made
 * here to the points end in DataChanged or ViewAppended, which keep the cached extent in step and
 * tell the parent chart. The extent's Sorted flag lets drawing and hit-testing search by X instead
 * of visiting every point. The line series feeds pixel positions to a TClippedLine, which draws
 * with the pen the canvas has when it flushes.
 */
#include "visual/chart/ChartSeries.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "platform/rtl/ComponentStream.h"
#include "platform/rtl/SysUtils.h"
#include "visual/chart/Chart.h"
#include "visual/chart/ChartPlot.h"

namespace kalvo {

TChartSeries::TChartSeries(TComponent* AOwner) : TComponent(AOwner) {
  // The order matters: Extent takes list 0 as X and every further list as Y.
  AddValueList("X");
  AddValueList("Y");
}

TChartSeries::~TChartSeries() {
  if (FParentChart) FParentChart->RemoveSeries(this);
}

void TChartSeries::DeclareProperties(TPropertyBuilder<TChartSeries>& P) {
  P.Int("SeriesColor", &TChartSeries::SeriesColor, &TChartSeries::SetSeriesColor, clRed);
  P.String("Title", &TChartSeries::Title, &TChartSeries::SetTitle);
  P.Bool("Active", &TChartSeries::Active, &TChartSeries::SetActive, true);
  P.Bool("ShowInLegend", &TChartSeries::ShowInLegend, &TChartSeries::SetShowInLegend, true);
  P.Enum("HorizAxis", &TChartSeries::HorizAxis, &TChartSeries::SetHorizAxis, aBottomAxis);
  P.Enum("VertAxis", &TChartSeries::VertAxis, &TChartSeries::SetVertAxis, aLeftAxis);
}

// "SeriesData", little-endian: int32 L, then per value list int32 n and n doubles; int32 C and
// C colours (int32); int32 M and M labels (int32 length, UTF-8 bytes). A series with a view
// writes the view's X and Y; it reads back into its value lists.
void TChartSeries::DefineProperties(TFiler& Filer) {
  TComponent::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      "SeriesData", [this](TStream& S) { ReadData(S); }, [this](TStream& S) { WriteData(S); }, HasData());
}

namespace {

void PutInt32(TStream& Stream, int64_t Value) {
  const int32_t v = static_cast<int32_t>(Value);
  Stream.WriteBuffer(&v, 4);
}

// A count of elements of ElementSize bytes each that the rest of the stream can hold.
int32_t GetCount(TStream& Stream, int64_t ElementSize) {
  int32_t n = 0;
  Stream.ReadBuffer(&n, 4);
  // The product is 64-bit because ElementSize is, so a huge count cannot wrap past the test. With
  // 20 bytes left and 8-byte elements, 2 passes and 3 throws. Callers can therefore size their
  // arrays from the result before reading.
  if (n < 0 || n * ElementSize > Stream.Size() - Stream.Position()) throw EReadError("Stream read error");
  return n;
}

}  // namespace

bool TChartSeries::HasData() const {
  // While a view is set it alone decides; the lists, colours and labels behind it are not
  // consulted.
  if (FHasView) return FView.Count > 0;
  for (const auto& list : FValueLists)
    if (list->Count > 0) return true;
  return !FValueColor.empty() || !FLabels.empty();
}

void TChartSeries::WriteData(TStream& Stream) const {
  if (FHasView) {
    // A view always goes out as two lists, all X first and then all Y, each fetched point by
    // point, so implicit X values are written out in full.
    PutInt32(Stream, 2);
    for (bool x : {true, false}) {
      PutInt32(Stream, FView.Count);
      for (int64_t i = 0; i < FView.Count; ++i) {
        const double v = x ? FView.X(i) : FView.Y(i);
        Stream.WriteBuffer(&v, 8);
      }
    }
  } else {
    PutInt32(Stream, ValueListCount());
    for (const auto& list : FValueLists) {
      // Count and the array can differ in length; the smaller one is written, so the stored number
      // matches the doubles that follow.
      const int64_t n = std::min<int64_t>(list->Count, static_cast<int64_t>(list->Value.size()));
      PutInt32(Stream, n);
      if (n > 0) Stream.WriteBuffer(list->Value.data(), n * 8);
    }
  }
  PutInt32(Stream, static_cast<int64_t>(FValueColor.size()));
  if (!FValueColor.empty()) Stream.WriteBuffer(FValueColor.data(), static_cast<int64_t>(FValueColor.size()) * 4);
  PutInt32(Stream, static_cast<int64_t>(FLabels.size()));
  for (const std::string& label : FLabels) {
    PutInt32(Stream, static_cast<int64_t>(label.size()));
    Stream.WriteBuffer(label.data(), static_cast<int64_t>(label.size()));
  }
}

void TChartSeries::ReadData(TStream& Stream) {
  // Everything is read and checked before the series changes.
  const int32_t lists = GetCount(Stream, 4);
  // Fewer lists than the series has are accepted, more are not: there would be nowhere to put
  // them.
  if (lists > ValueListCount()) throw EReadError("Invalid value for property SeriesData");
  std::vector<std::vector<double>> values(static_cast<size_t>(lists));
  for (auto& v : values) {
    v.resize(static_cast<size_t>(GetCount(Stream, 8)));
    if (!v.empty()) Stream.ReadBuffer(v.data(), static_cast<int64_t>(v.size()) * 8);
  }
  std::vector<TColor> colors(static_cast<size_t>(GetCount(Stream, 4)));
  if (!colors.empty()) Stream.ReadBuffer(colors.data(), static_cast<int64_t>(colors.size()) * 4);
  // A label takes at least the 4 bytes of its length, which bounds the number of labels before any
  // of them is read.
  std::vector<std::string> labels(static_cast<size_t>(GetCount(Stream, 4)));
  for (std::string& label : labels) {
    label.resize(static_cast<size_t>(GetCount(Stream, 1)));
    if (!label.empty()) Stream.ReadBuffer(label.data(), static_cast<int64_t>(label.size()));
  }
  // Nothing below reads the stream, so a read error above leaves the old data in place. The loaded
  // points belong to the lists, hence the view has to go.
  FHasView = false;
  for (size_t i = 0; i < FValueLists.size(); ++i) {
    TChartValueList& list = *FValueLists[i];
    // Lists the stream did not contain are emptied, so no old values stay beside the new ones.
    if (i < values.size()) list.Value = std::move(values[i]);
    else list.Value.clear();
    list.Count = static_cast<int>(list.Value.size());
    list.Modified = true;
  }
  FValueColor = std::move(colors);
  FLabels = std::move(labels);
  DataChanged();
}

TComponent* TChartSeries::GetParentComponent() { return FParentChart; }

// A parent that is not a chart becomes null here, which takes the series out of its present chart.
void TChartSeries::SetParentComponent(TComponent* Value) { SetParentChart(dynamic_cast<TChart*>(Value)); }

// The lists are held by pointer, so the returned reference stays good when later lists make the
// vector grow.
TChartValueList& TChartSeries::AddValueList(const std::string& Name) {
  FValueLists.push_back(std::make_unique<TChartValueList>(Name));
  return *FValueLists.back();
}

void TChartSeries::SetParentChart(TChart* Value) {
  // Past this test a null Value means that FParentChart is set, so the call to RemoveSeries below
  // needs no check of its own.
  if (Value == FParentChart) return;
  if (Value)
    Value->AddSeries(this);
  else
    FParentChart->RemoveSeries(this);
}

// Points without an entry in the colour array, and entries of clDefault, take the series colour.
// clNone is passed through: drawing, labels and hit-testing treat it as a hidden point.
TColor TChartSeries::PointColor(int Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FValueColor.size()) return FSeriesColor;
  const TColor c = FValueColor[static_cast<size_t>(Index)];
  return c == clDefault ? FSeriesColor : c;
}

int TChartSeries::Count() const {
  return FHasView ? static_cast<int>(std::min<int64_t>(FView.Count, INT32_MAX)) : YValues().Count;
}

void TChartSeries::Clear() {
  FHasView = false;
  for (auto& list : FValueLists) list->Clear();
  FValueColor.clear();
  FLabels.clear();
  DataChanged();
}

void TChartSeries::DataChanged() {
  // Only dropped here; the next call of Extent() scans again. It goes before the chart is told, so
  // a chart that asks for the range at once gets the new one.
  FExtent.reset();
  if (FParentChart) FParentChart->SeriesChanged(this);
}

void TChartSeries::SetView(const TChartDataView& View) {
  FView = View;
  FHasView = true;
  DataChanged();
}

// Takes a longer view whose first points are those of the present one, without scanning them
// again. Going from 1000 to 1200 points, ExtendScan gets the old extent and starts at index 1000.
// Without a cached extent or a present view, or when the count shrank, it falls back to SetView
// and a full scan. Changed values among the old points would go unnoticed, so such a change needs
// SetView.
void TChartSeries::ViewAppended(const TChartDataView& View) {
  const int64_t before = FHasView ? FView.Count : 0;
  if (!FExtent || !FHasView || before > View.Count) {
    SetView(View);
    return;
  }
  FExtent = ExtendScan(*FExtent, View, before);
  FView = View;
  // The chart is told directly: DataChanged would throw away the extent just extended.
  if (FParentChart) FParentChart->SeriesChanged(this);
}

void TChartSeries::ClearView() {
  if (!FHasView) return;
  FHasView = false;
  DataChanged();
}

namespace {

// Points of a value list that can be read: its count, within its array.
int64_t Readable(const TChartValueList& List) {
  // A negative count gives 0, and a count beyond the array gives the array's length.
  return std::clamp<int64_t>(List.Count, 0, static_cast<int64_t>(List.Value.size()));
}

}  // namespace

TChartDataView TChartSeries::View() const {
  if (FHasView) return FView;
  TChartDataView v;
  v.XD = XValues().Value.data();
  v.YD = YValues().Value.data();
  // Only complete pairs count: with 5 X values and 3 Y values the view has 3 points. It points
  // into the lists' arrays, so it must not be kept across a change that reallocates them.
  v.Count = std::min(Readable(XValues()), Readable(YValues()));
  return v;
}

const TDataExtent& TChartSeries::Extent() const {
  if (FExtent) return *FExtent;
  if (FHasView) {
    FExtent = ScanView(FView);
    return *FExtent;
  }
  // The lists: X from list 0, Y from every further list, each over its own count.
  TDataExtent e;
  const TChartValueList& x = XValues();
  TChartDataView xs;
  xs.XD = x.Value.data();
  xs.Count = Readable(x);
  // X and the Sorted flag come from this scan alone; the loop below merges nothing but Y ranges.
  e = ScanView(xs);
  for (size_t k = 1; k < FValueLists.size(); ++k) {
    const TChartValueList& list = *FValueLists[k];
    const auto values = std::span<const double>(list.Value.data(), static_cast<size_t>(Readable(list)));
    // The positions 0, 1, 2... only serve to make a view of the list; their X range is discarded.
    e.Y.Merge(ScanView(TChartDataView::Equidistant(values, 0, 1)).Y);
  }
  FExtent = e;
  return *FExtent;
}

void TChartSeries::Repaint() const {
  // Enough for colour, title, visibility and axis choice: they leave the points alone, so the
  // cached extent stays.
  if (FParentChart) FParentChart->Invalidate();
}

void TChartSeries::SetSeriesColor(TColor Value) {
  FSeriesColor = Value;
  Repaint();
}

void TChartSeries::SetTitle(const std::string& Value) {
  FTitle = Value;
  Repaint();
}

void TChartSeries::SetActive(bool Value) {
  FActive = Value;
  Repaint();
}

void TChartSeries::SetShowInLegend(bool Value) {
  FShowInLegend = Value;
  Repaint();
}

void TChartSeries::SetHorizAxis(THorizAxis Value) {
  FHorizAxis = Value;
  Repaint();
}

void TChartSeries::SetVertAxis(TVertAxis Value) {
  FVertAxis = Value;
  Repaint();
}

TChartAxis* TChartSeries::GetHorizAxis() const {
  if (!FParentChart) return nullptr;
  return &FParentChart->Axis(FHorizAxis == aBottomAxis ? asBottom : asTop);
}

TChartAxis* TChartSeries::GetVertAxis() const {
  if (!FParentChart) return nullptr;
  return &FParentChart->Axis(FVertAxis == aLeftAxis ? asLeft : asRight);
}

bool TChartSeries::CalcDataRange(bool Horizontal, bool PositiveOnly, double& Min, double& Max) const {
  return (Horizontal ? Extent().X : Extent().Y).Get(PositiveOnly, Min, Max);
}

const TAxisMap& TChartSeries::HorizMap(const TChartGeometry& Geometry) const {
  return Geometry.Map(FHorizAxis == aBottomAxis ? asBottom : asTop);
}

const TAxisMap& TChartSeries::VertMap(const TChartGeometry& Geometry) const {
  return Geometry.Map(FVertAxis == aLeftAxis ? asLeft : asRight);
}

bool TChartSeries::PointPixel(int Index, const TChartGeometry& Geometry, QPointF& P) const {
  const TChartDataView v = View();
  // The view's count is the limit, which for lists of unequal length is below Count().
  if (Index < 0 || Index >= v.Count) return false;
  P = QPointF(HorizMap(Geometry).ToPixel(v.X(Index)), VertMap(Geometry).ToPixel(v.Y(Index)));
  // A NaN value, or one the axis cannot place, has no pixel. P has been overwritten by then, so
  // callers must look at the result first.
  return std::isfinite(P.x()) && std::isfinite(P.y());
}

void TChartSeries::DrawLabels(QPainter& Canvas, const TChartGeometry& Geometry) const {
  const int n = std::min(Count(), static_cast<int>(FLabels.size()));
  const QRectF clip = Geometry.ClipRect();
  // With a handler every point is asked for its text, even those past the last stored label;
  // without one only labelled points are visited.
  const int shown = OnGetMarkText ? Count() : n;
  for (int i = 0; i < shown; ++i) {
    QPointF p;
    std::string text = i < n ? FLabels[static_cast<size_t>(i)] : std::string();
    if (OnGetMarkText) OnGetMarkText(i, text);
    // Tested after the handler has run, so it is called for hidden points and for those outside
    // the plot too.
    if (text.empty() || PointColor(i) == clNone || !PointPixel(i, Geometry, p) || !clip.contains(p)) continue;
    Canvas.setPen(Qt::black);
    Canvas.drawText(p + QPointF(3, -3), QString::fromStdString(text));
  }
}

std::string TChartSeries::LegendText(int) const { return FTitle.empty() ? Name() : FTitle; }

void TChartSeries::DrawLegendSymbol(QPainter& Canvas, const QRect& Rect, int, double Scale) const {
  Canvas.setPen(QPen(ToQColor(FSeriesColor), 2 * Scale));
  Canvas.drawLine(Rect.left(), Rect.center().y(), Rect.right(), Rect.center().y());
}

namespace {

// Pixels within which a point or a line counts as hit.
constexpr double kHitDistance = 3;

// Squared distance of P from the segment A-B.
double SegmentDistance2(QPointF P, QPointF A, QPointF B) {
  const QPointF ab = B - A;
  const double len2 = QPointF::dotProduct(ab, ab);
  // The projection of P onto the line, held between the ends. For A (0,0), B (10,0), P (12,1), t
  // is 120/100, cut to 1, and the result is 2² + 1² = 5. When A equals B, t is 0 and the result is
  // the distance to that point, which HitTest uses for single points.
  const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(P - A, ab) / len2, 0.0, 1.0) : 0.0;
  const QPointF d = P - (A + t * ab);
  return QPointF::dotProduct(d, d);
}

}  // namespace

int TChartSeries::Clicked(int X, int Y) const { return HitTest(X, Y, false); }

int TChartSeries::HitTest(int X, int Y, bool Lines) const {
  if (!FParentChart) return -1;
  const TChartGeometry& g = FParentChart->Geometry();
  const TChartDataView view = View();
  const TAxisMap& h = HorizMap(g);
  // With X in order only the points near pixel column X can be hit (and, for lines, the one
  // before and after them).
  int64_t first = 0, last = view.Count;
  if (Extent().Sorted && view.Count > 0) {
    // One pixel more than the hit distance on either side, in axis values. On a reversed axis the
    // two come out the wrong way round, hence the swap.
    double a = h.ToValue(X - kHitDistance - 1), b = h.ToValue(X + kHitDistance + 1);
    if (a > b) std::swap(a, b);
    int64_t lo = 0, hi = view.Count;
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      (view.X(mid) < a ? lo : hi) = mid + (view.X(mid) < a ? 1 : 0);
    }
    // For X values 0 to 9, a = 3.5 and b = 5.5, the first search ends at 4 and the second, going
    // on from there, at 6. One neighbour either side gives first = 3 and last = 7 (exclusive), so
    // a line is found even where no point lies near the mouse.
    first = std::max<int64_t>(0, lo - 1);
    hi = view.Count;
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      (view.X(mid) <= b ? lo : hi) = mid + (view.X(mid) <= b ? 1 : 0);
    }
    last = std::min<int64_t>(view.Count, lo + 1);
  }
  int best = -1;
  // Squared, like all distances below, which saves the square roots.
  double bestD2 = kHitDistance * kHitDistance;
  const QPointF m(X + 0.5, Y + 0.5);  // the centre of the pixel
  QPointF prev;
  bool hasPrev = false;
  for (int64_t i = first; i < last; ++i) {
    QPointF p;
    const int k = static_cast<int>(i);
    if (PointColor(k) == clNone || !PointPixel(k, g, p)) {
      // A hidden or unplottable point is a gap: no segment is tested across it.
      hasPrev = false;
      continue;
    }
    double d2 = SegmentDistance2(m, p, p);
    int at = k;
    if (Lines && hasPrev) {
      const double s2 = SegmentDistance2(m, prev, p);
      // Points first: a line passing close by counts when no point is closer.
      if (s2 < d2 && s2 <= bestD2 && best != k - 1) {
        d2 = s2;
        // A hit on the line is reported as its nearer end, the earlier one on a tie. With ends
        // (0,0) and (20,0) and the mouse at (8,2), the segment is 4 away squared, the ends 68 and
        // 148, so k - 1 is returned.
        at = SegmentDistance2(m, prev, prev) <= SegmentDistance2(m, p, p) ? k - 1 : k;
      }
    }
    // The first hit may lie exactly at the limit; after that only a strictly closer one replaces
    // it, so among equals the earliest point wins.
    if (d2 <= bestD2 && (d2 < bestD2 || best < 0)) {
      bestD2 = d2;
      best = at;
    }
    prev = p;
    hasPrev = true;
  }
  return static_cast<int>(best);
}

int TLineSeries::Clicked(int X, int Y) const { return HitTest(X, Y, true); }

void TLineSeries::DrawValues(QPainter& Canvas, const TChartGeometry& Geometry) const {
  if (!ParentChart()) return;
  const TChartDataView view = View();
  const TAxisMap& h = HorizMap(Geometry);
  const TAxisMap& v = VertMap(Geometry);
  TClippedLine line(Canvas, Geometry.ClipRect());
  line.ReportTo(Geometry.Drawn);
  if (ValueColor().empty()) {
    // Set before DrawViewLine, since SetCrowded looks at the pen to decide whether columns may be
    // drawn as rectangles.
    Canvas.setPen(QPen(ToQColor(SeriesColor()), Geometry.PenWidth()));
    DrawViewLine(view, Extent().Sorted, h, v, line);
  } else {
    // Point by point: a colour change ends the run drawn so far and goes on from its last point.
    TColor runColor = clNone;
    for (int64_t i = 0; i < view.Count; ++i) {
      const TColor c = PointColor(static_cast<int>(i));
      if (c == clNone) {
        line.Break();
        continue;
      }
      if (c != runColor) {
        // The run collected so far must be drawn before the pen changes. Flush keeps the last
        // point, so the next segment starts there in the new colour: with red, red, blue, the
        // segment from the second point to the third is blue.
        line.Flush();
        Canvas.setPen(QPen(ToQColor(c), Geometry.PenWidth()));
        runColor = c;
      }
      line.Add(QPointF(h.ToPixel(view.X(i)), v.ToPixel(view.Y(i))));
    }
  }
  // Needed before the labels: DrawLabels sets a black pen, and a run still waiting would be drawn
  // with it. The labels also come out on top of the line.
  line.Flush();
  DrawLabels(Canvas, Geometry);
}

namespace {

// Saved charts name their series classes.
struct TSeriesClasses {
  // Registered while the program's static objects are set up and taken back when they are
  // destroyed, so no other code has to do it.
  TSeriesClasses() { RegisterClasses({&TLineSeries::StaticClass()}); }
  ~TSeriesClasses() { UnRegisterClasses({&TLineSeries::StaticClass()}); }
} SeriesClasses;

}  // namespace

void DrawPolyline(const std::vector<QPoint>& Points, int Index, int Count, QPainter& Canvas) {
  const int64_t len = static_cast<int64_t>(Points.size());
  // -1 means up to the end: 10 points from Index 4 give 6. An Index beyond the end makes Count
  // negative, which the next test rejects.
  if (Count == -1) Count = static_cast<int>(len - Index);
  // Added in 64 bits so that a large Index and Count cannot overflow and slip under the limit.
  if (Index < 0 || Count < 0 || int64_t{Index} + Count > len) throw Exception("(Len+Index) > Length(Points)");
  if (Count > 0) Canvas.drawPolyline(Points.data() + Index, Count);
}

}  // namespace kalvo
